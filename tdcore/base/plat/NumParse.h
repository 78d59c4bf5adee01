// Integer parsing with range checks, refusal of '-' for unsigned values,
// overflow detection, and errno left as the caller had it.
#pragma once

#include <cstdint>

#include "plat/Exception.h"

namespace plat {

// "Failed to parse integer", "Failed to parse S64 integer", "Failed to parse
// U64 integer" or the caller's text.
class BadNum : public Exception {
public:
  explicit BadNum(const char* message) : Exception(message) {}
};

// Attempts: out = 0 first; on success the cursor moves past the digits.
bool parseInt(int& out, const char*& cursor, int base);
bool parseUnsigned(unsigned& out, const char*& cursor, int base);
bool parseS64(int64_t& out, const char*& cursor, int base);
bool parseU64(uint64_t& out, const char*& cursor, int base);

// Throwing, cursor forms.
int parseIntNext(const char*& cursor, int base);
unsigned parseUnsignedNext(const char*& cursor, int base);
int64_t parseS64Next(const char*& cursor, int base);
uint64_t parseU64Next(const char*& cursor, int base);

// Throwing, whole-text forms.
int parseIntStrict(const char* text, int base, const char* message, int minimum, int maximum);
unsigned parseUnsignedStrict(const char* text, int base, const char* message, unsigned minimum,
                             unsigned maximum);
int64_t parseS64Strict(const char* text, int base);
uint64_t parseU64Strict(const char* text, int base);

}  // namespace plat
