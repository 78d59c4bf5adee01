#include "wylpermissionscreator/InvalidText.h"

#include <algorithm>
#include <cstring>

#include "plat/SettingsMap.h"
#include "sysauth/SecurityPrincipal.h"

namespace wylpermissionscreator {

namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Moves pos back by up to n characters; answers how many it could not.
size_t backChars(std::string_view text, size_t& pos, size_t n) {
  for (; n > 0 && pos > 0; --n) {
    --pos;
    while (pos > 0 && isContinuation(text[pos]))
      --pos;
  }
  return n;
}

// Moves pos forward by up to n characters; answers how many it could not.
size_t forwardChars(std::string_view text, size_t& pos, size_t n) {
  for (; n > 0 && pos < text.size(); --n) {
    ++pos;
    while (pos < text.size() && isContinuation(text[pos]))
      ++pos;
  }
  return n;
}

}  // namespace

std::string textExcerpt(std::string_view text, size_t at, size_t chars, size_t context) {
  size_t start = at < text.size() ? at : 0;
  while (start > 0 && isContinuation(text[start]))
    --start;
  backChars(text, start, context);
  size_t end = start;
  // What the end of the text leaves unused goes before the start.
  backChars(text, start, forwardChars(text, end, chars));
  std::string out;
  out.reserve(end - start + 2 * kEllipsis.size());
  if (start > 0)
    out += kEllipsis;
  out += text.substr(start, end - start);
  if (end < text.size())
    out += kEllipsis;
  return out;
}

size_t firstUnreadableEntry(std::string_view boxText) {
  std::string text(boxText);
  plat::strUnescape(text.data());
  text.resize(std::strlen(text.c_str()));
  const size_t bad = sysauth::SecurityPrincipalList::firstUnreadable(text);
  if (bad == std::string::npos)
    return std::string_view::npos;
  // Undoing the escapes and trimming the ends removes no comma, so the n-th
  // entry of the loaded text is the n-th of the text box.
  size_t index = static_cast<size_t>(std::count(text.begin(), text.begin() + static_cast<long>(bad), ','));
  size_t offset = 0;
  for (; index > 0; --index) {
    const size_t comma = boxText.find(',', offset);
    if (comma == std::string_view::npos)
      return std::string_view::npos;
    offset = comma + 1;
  }
  // Leading blanks, trimmed when loading, are no part of the entry.
  if (offset == 0)
    offset = std::min(boxText.find_first_not_of(" \t\r\n"), boxText.size());
  return offset;
}

}  // namespace wylpermissionscreator
