// Test helper for any library's catalogue: checks through the store that the
// keys with a prefix exist in all five locales, that every placeholder of the
// English text is kept, and that no translation is a copy of the English text
// unless listed as the same word in that language; checkCatalogueTable adds
// the library's own table of keys, valid UTF-8, kept mnemonics and the
// expansion of every formatted text through loc::formatArgs.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "loc/ArgList.h"
#include "loc/Localize.h"
#include "plat/Utf8.h"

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

// The number of mnemonic marks: single '&', not the "&&" of a literal one.
inline int mnemonicCount(const std::string& text) {
  int count = 0;
  for (size_t i = 0; i < text.size(); i++) {
    if (text[i] != '&')
      continue;
    if (i + 1 < text.size() && text[i + 1] == '&')
      i++;
    else
      count++;
  }
  return count;
}

// Expands a text's directives with arguments made from the directives
// themselves: the n-th string argument is "<arg n>", the n-th number 9000+n.
// Every argument must appear in the result and no directive may be left.
inline void checkExpansion(const std::string& where, const std::string& text) {
  static const std::regex directive("%(%|([+.0-9]*)(?:([0-9]+)\\$)?([SDX]))");
  std::vector<char> slots;  // the directive letter of each argument, 0 for a gap
  size_t next = 0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), directive); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    if (m.str(1) == "%")
      continue;
    size_t index = m[3].matched ? std::stoul(m.str(3)) - 1 : next++;
    if (slots.size() <= index)
      slots.resize(index + 1);
    slots[index] = m.str(4)[0];
  }
  if (slots.empty())
    return;
  std::vector<std::string> values;
  ArgList args;
  for (size_t i = 0; i < slots.size(); i++)
    values.push_back(slots[i] == 'S' ? "<arg " + std::to_string(i + 1) + ">" : std::to_string(9001 + i));
  for (size_t i = 0; i < slots.size(); i++) {
    if (slots[i] == 'S')
      args.add(values[i].c_str());
    else if (slots[i] == 'X')
      args.add(static_cast<uint32_t>(9001 + i));
    else
      args.add(static_cast<int32_t>(9001 + i));
  }
  std::string expanded = formatArgs(text.c_str(), args).c_str();
  for (size_t i = 0; i < slots.size(); i++) {
    if (slots[i] == 0) {
      ADD_FAILURE() << where << ": argument " << i + 1 << " is never used: " << text;
    } else if (slots[i] != 'X') {
      EXPECT_NE(expanded.find(values[i]), std::string::npos) << where << ": " << expanded;
    }
  }
  if (std::regex_replace(text, directive, "").find('%') == std::string::npos) {
    EXPECT_EQ(expanded.find('%'), std::string::npos) << where << " leaves a directive: " << expanded;
  }
}

// A library's catalogue against its table of keys: exactly these keys with
// the prefix, each in every locale with valid UTF-8, the English mnemonic
// count and placeholders, and texts that expand through formatArgs.
inline void checkCatalogueTable(const std::string& prefix, const std::vector<std::string>& keys,
                                const SameAsEnglish& same = {}) {
  checkCatalogue(prefix, same, keys.size());
  std::map<std::string, std::string> english = catalogueTexts("en", prefix);
  for (const char* locale : {"de", "es", "fr", "en", "pt"}) {
    std::map<std::string, std::string> texts = catalogueTexts(locale, prefix);
    for (const std::string& key : keys) {
      auto it = texts.find(key);
      if (it == texts.end()) {
        ADD_FAILURE() << locale << " lacks " << key;
        continue;
      }
      const std::string& text = it->second;
      std::string where = std::string(locale) + " " + key;
      EXPECT_FALSE(text.empty()) << where;
      EXPECT_TRUE(plat::isValidUtf8(text.c_str())) << where;
      EXPECT_EQ(mnemonicCount(text), mnemonicCount(english[key])) << where << ": " << text;
      checkExpansion(where, text);
    }
    std::set<std::string> listed(keys.begin(), keys.end());
    for (const auto& [key, text] : texts)
      EXPECT_EQ(listed.count(key), 1u) << locale << " has " << key << ", which the table lacks";
  }
}

}  // namespace loc::testing
