/*
 * Builds owned String texts: a bounded malloc'ed copy, or a printf-style result formatted into a
 * DString and handed over.
 */
#include "plat/String.h"

#include <cstdarg>
#include <cstring>
#include <new>

#include "plat/DString.h"

namespace plat {

String String::copy(const char* text, int length) {
  if (!text)
    return String();
  size_t n = length < 0 ? strlen(text) : strnlen(text, static_cast<size_t>(length));
  char* p = static_cast<char*>(malloc(n + 1));
  // Failure throws rather than returning a null String, which therefore means only a null input.
  if (!p)
    throw std::bad_alloc();
  memcpy(p, text, n);
  p[n] = '\0';
  return String(p);
}

String String::format(const char* format, ...) {
  DString s;
  s.appendRaw("");
  va_list args;
  va_start(args, format);
  try {
    s.vappendf(format, args);
  } catch (...) {
    // va_end still runs when formatting throws.
    va_end(args);
    throw;
  }
  va_end(args);
  return s.release();
}

}  // namespace plat
