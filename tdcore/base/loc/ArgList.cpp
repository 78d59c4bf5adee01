/*
 * Expands a translated text's %S, %D and %X directives from an ArgList. formatArgs scans for '%',
 * turns "%%" into one '%', and hands every other directive to expandDirective. expandDirective
 * reads the flags, picks the argument and checks that its type fits the conversion. A malformed
 * directive is kept as text and logged, and in strictMode it aborts the process.
 */
#include "loc/ArgList.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "loc/Localize.h"
#include "plat/LogSrc.h"
#include "plat/Utf8.h"

namespace loc {

namespace {

// Reads a decimal number greater than 0 at p; null when there is none (or it
// overflows), else the first character after it.
const char* readCount(const char* p, int& value) {
  if (*p < '0' || *p > '9')
    return nullptr;
  long long v = 0;
  while (*p >= '0' && *p <= '9') {
    v = v * 10 + (*p - '0');
    // The 1000000000 cap keeps the value inside int and turns longer digit runs into a failure.
    if (v > 1000000000)
      return nullptr;
    p++;
  }
  // Zero is rejected, so ".0" or "0$" make the directive malformed.
  if (v == 0)
    return nullptr;
  value = static_cast<int>(v);
  return p;
}

// Expands the directive after the '%' at `p`; false when it is malformed.
// On success `p` moves past the conversion letter.
bool expandDirective(std::string& out, const char*& p, const ArgList& args) {
  const char* cursor = p + 1;
  bool plus = false;
  int precision = 0;
  int position = 0;
  // Each flag is taken at most once, in any order. A repeat falls through to the conversion check
  // and fails, as in "%++D" or "%.2.3S".
  for (;;) {
    if (*cursor == '+' && !plus) {
      plus = true;
      cursor++;
    } else if (*cursor == '.' && precision == 0) {
      cursor = readCount(cursor + 1, precision);
      if (!cursor)
        return false;
    } else if (*cursor >= '0' && *cursor <= '9' && position == 0) {
      cursor = readCount(cursor, position);
      // Digits must end with '$': "%2$D" picks the second argument, while "%2D" is malformed.
      if (!cursor || *cursor != '$')
        return false;
      cursor++;
    } else {
      break;
    }
  }
  char conversion = *cursor;
  if (conversion != 'S' && conversion != 'D' && conversion != 'X')
    return false;

  const ArgList::Arg* arg = nullptr;
  if (position > 0) {
    if (static_cast<size_t>(position) > args.size())
      return false;
    arg = &args[position - 1];
  } else {
    // Without a position, the text must have exactly one argument.
    if (args.size() != 1)
      return false;
    arg = &args[0];
  }

  char number[16];
  switch (conversion) {
  case 'S':
    if (arg->type != ArgList::Text || plus)
      return false;
    if (precision > 0) {
      // The precision is passed to utf8Sanitize as its limit, and a null text gives an empty
      // string.
      plat::String cut = plat::utf8Sanitize(arg->str ? arg->str : "", nullptr, precision);
      out += cut.c_str();
    } else if (arg->str) {
      out += arg->str;
    }
    break;
  case 'D':
    if (precision > 0)
      return false;
    // '+' applies only to signed values. number[16] holds the longest int, "-2147483648".
    if (arg->type == ArgList::Signed)
      std::snprintf(number, sizeof number, plus ? "%+d" : "%d", static_cast<int>(arg->sval));
    else if (arg->type == ArgList::Unsigned && !plus)
      std::snprintf(number, sizeof number, "%u", static_cast<unsigned>(arg->uval));
    else
      return false;
    out += number;
    break;
  default:  // 'X'
    if (precision > 0 || plus || arg->type != ArgList::Unsigned)
      return false;
    std::snprintf(number, sizeof number, "%x", static_cast<unsigned>(arg->uval));
    out += number;
    break;
  }
  p = cursor + 1;
  return true;
}

}  // namespace

plat::String formatArgs(const char* text, const ArgList& args) {
  std::string out;
  bool bad = false;
  const char* p = text;
  while (*p) {
    const char* percent = std::strchr(p, '%');
    if (!percent) {
      out += p;
      break;
    }
    out.append(p, percent - p);
    p = percent;
    if (p[1] == '%') {
      out += '%';
      p += 2;
    } else if (!expandDirective(out, p, args)) {
      // The rest of the directive is copied as plain text.
      out += "%%";
      // Only the '%' is consumed, so "%Q" yields "%%Q", and a '%' at the very end of the text
      // yields "%%".
      p++;
      bad = true;
    }
  }
  if (bad) {
    Localize::log().error("Bad loc string for args - %s", text);
    if (strictMode) {
      char line[1024];
      std::snprintf(line, sizeof line, "Bad loc string for args - %s", text);
      std::fprintf(stderr, "%s\nAborting\n", line);
      std::abort();
    }
  }
  // The result is copied into a malloc buffer for plat::String, and std::bad_alloc is thrown when
  // allocation fails.
  char* heap = static_cast<char*>(std::malloc(out.size() + 1));
  if (!heap)
    throw std::bad_alloc();
  std::memcpy(heap, out.c_str(), out.size() + 1);
  return plat::String(heap);
}

void formatArgs(plat::String& out, const char* text, const ArgList& args) {
  out = formatArgs(text, args);
}

}  // namespace loc
