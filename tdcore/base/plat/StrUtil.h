// Bounded operations on fixed character arrays and other small text utilities.
// A cut never leaves an incomplete UTF-8 sequence behind.
#pragma once

#include <cstdarg>
#include <cstddef>

#include "plat/Exception.h"

namespace plat {

// Appends at most `length` bytes of `text` (-1: all) after the array's current
// text; what does not fit is cut at size - 1 on a UTF-8 boundary.
void strAppend(char* array, size_t size, const char* text, int length = -1);

// printf-style append after the array's current text, cut like strAppend.
void strAppendVf(char* array, size_t size, const char* format, va_list args);
void strAppendf(char* array, size_t size, const char* format, ...) PLAT_PRINTF(3, 4);

// Removes an incomplete UTF-8 sequence that ends the first `length` - 1 bytes:
// when a lead byte among the last four would need bytes at or after position
// length - 1, a NUL is written over it.
void utf8TrimIncomplete(char* start, size_t length);

}  // namespace plat
