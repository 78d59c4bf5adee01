/*
 * Completes what the user types from a stored list. setCompletions orders the list so that each
 * string sits before any entry it is a prefix of. keyEvent lets the base edit handle the key
 * first. Then, when the cursor ends a text that reaches past the old selection start and nothing
 * is selected, it replaces the text with the first matching entry and selects the added tail.
 */
#include "wvw/WEditAutocomplete.h"

#include <strings.h>

#include <cstring>

namespace wvw {

WEditAutocomplete::WEditAutocomplete(int maxLength, bool contextMenu) : WEdit(maxLength, nullptr, contextMenu) {}

WEditAutocomplete::~WEditAutocomplete() = default;

bool WEditAutocomplete::prefixEquals(const char* a, const char* b, size_t n) const {
  return (caseSensitive_ ? strncmp(a, b, n) : strncasecmp(a, b, n)) == 0;
}

void WEditAutocomplete::setCompletions(const std::vector<std::string>& strings, bool caseSensitive) {
  caseSensitive_ = caseSensitive;
  completions_.clear();
  for (const std::string& s : strings) {
    auto at = completions_.begin();
    for (; at != completions_.end(); ++at) {
      // Compares s.size() bytes, so s lands before any entry it prefixes: given {"abc", "ab"},
      // "ab" goes first, and typing "a" completes to "ab".
      if (prefixEquals(s.c_str(), at->c_str(), s.size()))
        break;
    }
    completions_.insert(at, s);
  }
}

bool WEditAutocomplete::keyEvent(rfb::u32 keysym, bool down, Widget* target) {
  if (!down)
    return WEdit::keyEvent(keysym, down, target);
  // Taken before the key runs. Backspace over a selected tail ("ab" typed, "c" selected from 2)
  // leaves length 2, equal to this start, so the completion does not come straight back.
  const int oldStart = selectionStart();
  const bool result = WEdit::keyEvent(keysym, down, target);
  const int length = textLength();
  // A read-only edit is not completed either: only moving the cursor to the
  // end could have asked for it.
  if (isReadOnly() || oldStart >= length || hasSelection() || getCursor() != length || completions_.empty())
    return result;
  const std::string typed = getText();
  for (const std::string& entry : completions_) {
    if (entry.size() >= typed.size() && prefixEquals(entry.c_str(), typed.c_str(), typed.size())) {
      setText(entry.c_str(), true);
      // Selects from the typed length to the end, so the next typed character replaces only the
      // completed part.
      setSelection(length, -1);
      break;
    }
  }
  return result;
}

}  // namespace wvw
