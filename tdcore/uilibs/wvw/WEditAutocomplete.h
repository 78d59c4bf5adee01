// wvw::WEditAutocomplete: an edit that completes what the user types from a
// list of strings. The completed tail is selected, so the next typed
// character replaces it and Backspace removes it. A read-only one completes
// nothing.
#pragma once

#include <string>
#include <vector>

#include "wvw/WEdit.h"

namespace wvw {

class WEditAutocomplete : public WEdit {
public:
  WEditAutocomplete(int maxLength, bool contextMenu);
  ~WEditAutocomplete() override;

  // Replaces the list with copies of the strings; a string goes before the
  // first entry it is a prefix of, otherwise to the end. Case is ignored in
  // matching unless caseSensitive. An empty list switches completion off.
  void setCompletions(const std::vector<std::string>& strings, bool caseSensitive);
  // In match order.
  const std::vector<std::string>& getCompletions() const { return completions_; }
  bool isCaseSensitive() const { return caseSensitive_; }

  bool keyEvent(rfb::u32 keysym, bool down, Widget* target) override;

private:
  // Whether the first n bytes of a and b agree (strncmp or strncasecmp).
  bool prefixEquals(const char* a, const char* b, size_t n) const;

  std::vector<std::string> completions_;
  bool caseSensitive_ = false;
};

}  // namespace wvw
