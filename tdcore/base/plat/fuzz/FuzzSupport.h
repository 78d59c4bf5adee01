// Helpers shared by the libFuzzer targets of every library.
#pragma once

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "plat/LogSrc.h"

// A failed property of the code under test: the condition and its line on
// standard error, then abort, which the fuzzer reports with the input.
#define FUZZ_CHECK(cond)                                                 \
  do {                                                                   \
    if (!(cond)) {                                                       \
      fprintf(stderr, "check failed at line %d: %s\n", __LINE__, #cond); \
      abort();                                                           \
    }                                                                    \
  } while (0)

namespace fuzz {

// Log lines go nowhere, and start-up logging ends so that nothing piles up in
// the start-up store: for targets whose refused inputs are logged.
inline void quietLogging() {
  plat::setLogSetting("");
  plat::logStartupComplete();
}

// The input as a C string would see it: its bytes up to the first NUL.
inline std::string textUpToNul(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
}

// The '*' wildcard match by its definition ('*' matches any run, every other
// byte itself, without regard to ASCII case unless asked), by dynamic
// programming so that patterns of many stars take no time.
inline bool globReference(const char* pattern, const char* text, bool caseSensitive) {
  size_t np = strlen(pattern), nt = strlen(text);
  std::vector<std::vector<char>> m(np + 1, std::vector<char>(nt + 1, 0));
  m[np][nt] = 1;
  for (size_t i = np; i-- > 0;) {
    for (size_t j = nt + 1; j-- > 0;) {
      if (pattern[i] == '*') {
        m[i][j] = m[i + 1][j] || (j < nt && m[i][j + 1]);
      } else if (j < nt) {
        unsigned char p = static_cast<unsigned char>(pattern[i]), t = static_cast<unsigned char>(text[j]);
        bool same = caseSensitive ? p == t : tolower(p) == tolower(t);
        m[i][j] = same && m[i + 1][j + 1];
      }
    }
  }
  return m[0][0];
}

}  // namespace fuzz
