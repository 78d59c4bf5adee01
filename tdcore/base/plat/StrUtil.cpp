#include "plat/StrUtil.h"

#include <cstdio>
#include <cstring>

namespace plat {

void utf8TrimIncomplete(char* start, size_t length) {
  if (!start || length < 2)
    return;
  size_t end = length - 1;  // position of the terminating NUL
  size_t first = end >= 4 ? end - 4 : 0;
  for (size_t p = end; p-- > first;) {
    unsigned char c = static_cast<unsigned char>(start[p]);
    if ((c & 0xC0) == 0x80)
      continue;  // continuation byte: keep looking for its lead
    int need = 0;
    if ((c & 0xE0) == 0xC0)
      need = 2;
    else if ((c & 0xF0) == 0xE0)
      need = 3;
    else if ((c & 0xF8) == 0xF0)
      need = 4;
    if (need && p + need - 1 >= end)
      start[p] = '\0';
    return;
  }
}

void strAppend(char* array, size_t size, const char* text, int length) {
  if (!array || size == 0)
    return;
  size_t used = strnlen(array, size - 1);
  array[used] = '\0';
  if (!text)
    return;
  size_t want = length < 0 ? strlen(text) : strnlen(text, static_cast<size_t>(length));
  size_t room = size - 1 - used;
  if (want <= room) {
    memcpy(array + used, text, want);
    array[used + want] = '\0';
    return;
  }
  memcpy(array + used, text, room);
  array[size - 1] = '\0';
  utf8TrimIncomplete(array, size);
}

void strAppendVf(char* array, size_t size, const char* format, va_list args) {
  if (!array || size == 0)
    return;
  size_t used = strnlen(array, size - 1);
  array[used] = '\0';
  if (!format)
    return;
  int n = vsnprintf(array + used, size - used, format, args);
  if (n < 0) {
    array[used] = '\0';
    return;
  }
  if (static_cast<size_t>(n) >= size - used)
    utf8TrimIncomplete(array, size);
}

void strAppendf(char* array, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  strAppendVf(array, size, format, args);
  va_end(args);
}

}  // namespace plat
