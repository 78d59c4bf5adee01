// Test helper for any library's catalogue: checks through the store that the
// keys with a prefix exist in all five locales, that every placeholder of the
// English text is kept, and that no translation is a copy of the English text
// unless listed as the same word in that language.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "loc/Localize.h"

namespace loc::testing {

// {locale, key} pairs whose text is rightly the same as the English one.
using SameAsEnglish = std::set<std::pair<std::string, std::string>>;

inline std::vector<std::string> placeholders(const std::string& text) {
  static const std::regex directive("%(%|[+.0-9$]*[SDX])");
  std::vector<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), directive); it != std::sregex_iterator(); ++it)
    found.push_back(it->str());
  std::sort(found.begin(), found.end());
  return found;
}

inline std::map<std::string, std::string> catalogueTexts(const char* locale, const std::string& prefix) {
  std::map<std::string, std::string> texts;
  std::lock_guard<std::recursive_mutex> lock(Localize::mutex());
  if (const Localize::KeyMap* keys = Localize::instance().keyMap(locale)) {
    for (const auto& [key, translation] : *keys) {
      if (std::string(key).rfind(prefix, 0) == 0)
        texts.emplace(key, translation.text());
    }
  }
  return texts;
}

inline void checkCatalogue(const std::string& prefix, const SameAsEnglish& same, size_t expectedKeys) {
  std::map<std::string, std::string> english = catalogueTexts("en", prefix);
  EXPECT_EQ(english.size(), expectedKeys) << prefix;
  for (const char* locale : {"de", "es", "fr", "pt"}) {
    std::map<std::string, std::string> texts = catalogueTexts(locale, prefix);
    EXPECT_EQ(texts.size(), english.size()) << locale;
    for (const auto& [key, text] : english) {
      auto it = texts.find(key);
      if (it == texts.end()) {
        ADD_FAILURE() << locale << " lacks " << key;
        continue;
      }
      EXPECT_EQ(placeholders(it->second), placeholders(text)) << locale << " " << key;
      bool allowed = same.count({locale, key}) != 0;
      if (allowed)
        EXPECT_EQ(it->second, text) << locale << " " << key << " is listed as the same text";
      else
        EXPECT_NE(it->second, text) << locale << " " << key << " copies the English text";
    }
  }
}

}  // namespace loc::testing
