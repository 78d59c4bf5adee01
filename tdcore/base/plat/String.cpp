#include "plat/String.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

namespace plat {

String String::copy(const char* text, int length) {
  if (!text)
    return String();
  size_t n = length < 0 ? strlen(text) : strnlen(text, static_cast<size_t>(length));
  char* p = static_cast<char*>(malloc(n + 1));
  if (!p)
    throw std::bad_alloc();
  memcpy(p, text, n);
  p[n] = '\0';
  return String(p);
}

String String::format(const char* format, ...) {
  if (!format)
    return String();
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  int n = vsnprintf(nullptr, 0, format, args);
  va_end(args);
  if (n < 0) {
    va_end(again);
    throw Exception(1, "Failed to format text '%s'", format);
  }
  char* p = static_cast<char*>(malloc(static_cast<size_t>(n) + 1));
  if (!p) {
    va_end(again);
    throw std::bad_alloc();
  }
  vsnprintf(p, static_cast<size_t>(n) + 1, format, again);
  va_end(again);
  return String(p);
}

}  // namespace plat
