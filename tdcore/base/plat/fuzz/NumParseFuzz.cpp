// Fuzzes number parsing: every form of every width agrees with the C
// library's conversion under the documented rules (whole consumption, range,
// no minus sign for unsigned values, overflow), never changes errno, moves
// the cursor only on success, and every value printed parses back to itself.
#include <fuzzer/FuzzedDataProvider.h>

#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "plat/NumParse.h"
#include "plat/fuzz/FuzzSupport.h"

namespace {

// What the C library gives, with the checks the parsers add.
struct Reference {
  bool ok = false;
  const char* end = nullptr;
  long long s = 0;
  unsigned long long u = 0;
};

// Takes strtoll's result with the parser's rules added: something consumed, no ERANGE, and the
// value within [min, max]. For example, "3000000000" reads under strtoll but is out of int range,
// so ok is false.
Reference signedRef(const char* text, int base, long long min, long long max) {
  Reference r;
  errno = 0;
  char* end = nullptr;
  long long v = strtoll(text, &end, base);
  bool overflow = errno == ERANGE;
  r.end = end;
  r.ok = end != text && !overflow && v >= min && v <= max;
  r.s = v;
  return r;
}

// As signedRef, but a '-' within the consumed text also fails. strtoull reads "-1" as ULLONG_MAX,
// whereas the parsers refuse the minus sign.
Reference unsignedRef(const char* text, int base, unsigned long long max) {
  Reference r;
  errno = 0;
  char* end = nullptr;
  unsigned long long v = strtoull(text, &end, base);
  bool overflow = errno == ERANGE;
  r.end = end;
  r.ok = end != text && !overflow && v <= max && !memchr(text, '-', static_cast<size_t>(end - text));
  r.u = v;
  return r;
}

// Checks the attempt, cursor and whole-text forms of one width against the same reference. errno
// holds a marker value that each form must leave unchanged.
template <typename T, typename Attempt, typename Next, typename Strict>
void checkForm(const char* text, int base, const Reference& ref, T refValue, Attempt attempt, Next next,
               Strict strict) {
  // Attempt form.
  errno = 4711;
  // value starts at 1, so a failed attempt that leaves it unzeroed is caught.
  T value = 1;
  const char* cursor = text;
  bool ok = attempt(value, cursor, base);
  FUZZ_CHECK(errno == 4711);
  FUZZ_CHECK(ok == ref.ok);
  if (ok) {
    FUZZ_CHECK(value == refValue);
    FUZZ_CHECK(cursor == ref.end);
  } else {
    FUZZ_CHECK(value == 0);
    FUZZ_CHECK(cursor == text);
  }
  // Throwing cursor form.
  cursor = text;
  try {
    T v = next(cursor, base);
    // A value from the cursor form must match the attempt form's success, value and end.
    FUZZ_CHECK(ok && v == refValue && cursor == ref.end);
  } catch (const plat::BadNum&) {
    FUZZ_CHECK(!ok);
  }
  FUZZ_CHECK(errno == 4711);
  // Whole-text form.
  bool whole = ok && *ref.end == '\0';
  try {
    T v = strict(text, base);
    FUZZ_CHECK(whole && v == refValue);
  } catch (const plat::BadNum&) {
    FUZZ_CHECK(!whole);
  }
  FUZZ_CHECK(errno == 4711);
  errno = 0;
}

void checkText(const char* text, int base) {
  Reference i = signedRef(text, base, INT_MIN, INT_MAX);
  // The lambdas fix a null message and the full type range, so the strict forms fit the
  // two-argument call.
  checkForm<int>(text, base, i, static_cast<int>(i.s), plat::parseInt, plat::parseIntNext,
                 [](const char* t, int b) { return plat::parseIntStrict(t, b, nullptr, INT_MIN, INT_MAX); });
  Reference u = unsignedRef(text, base, UINT_MAX);
  checkForm<unsigned>(text, base, u, static_cast<unsigned>(u.u), plat::parseUnsigned, plat::parseUnsignedNext,
                      [](const char* t, int b) { return plat::parseUnsignedStrict(t, b, nullptr, 0, UINT_MAX); });
  Reference s64 = signedRef(text, base, LLONG_MIN, LLONG_MAX);
  checkForm<int64_t>(text, base, s64, static_cast<int64_t>(s64.s), plat::parseS64, plat::parseS64Next,
                     plat::parseS64Strict);
  Reference u64 = unsignedRef(text, base, ULLONG_MAX);
  checkForm<uint64_t>(text, base, u64, static_cast<uint64_t>(u64.u), plat::parseU64, plat::parseU64Next,
                      plat::parseU64Strict);

  // The range of the 32-bit whole-text forms, with the caller's message.
  if (i.ok && *i.end == '\0') {
    int v = static_cast<int>(i.s);
    try {
      // A lower bound of v + 1 excludes v, so parsing must throw with the caller's message. At
      // INT_MAX the range [INT_MAX, INT_MAX] is used instead, which holds v and avoids overflow,
      // so it must not throw.
      plat::parseIntStrict(text, base, "out of range", v == INT_MAX ? v : v + 1, INT_MAX);
      FUZZ_CHECK(v == INT_MAX);
    } catch (const plat::BadNum& e) {
      FUZZ_CHECK(strcmp(e.message(), "out of range") == 0);
    }
  }
}

// Values printed by snprintf must parse back: decimal in base 10 and base 0, "0x" hex under base
// 0, and a leading-zero octal under base 0.
void roundTrip(FuzzedDataProvider& input) {
  int64_t s = input.ConsumeIntegral<int64_t>();
  uint64_t u = input.ConsumeIntegral<uint64_t>();
  char text[64];
  snprintf(text, sizeof text, "%" PRId64, s);
  FUZZ_CHECK(plat::parseS64Strict(text, 10) == s);
  snprintf(text, sizeof text, "%" PRIu64, u);
  FUZZ_CHECK(plat::parseU64Strict(text, 0) == u);
  snprintf(text, sizeof text, "0x%" PRIx64, u);
  FUZZ_CHECK(plat::parseU64Strict(text, 0) == u);
  snprintf(text, sizeof text, "%d", static_cast<int>(s));
  FUZZ_CHECK(plat::parseIntStrict(text, 10, nullptr, INT_MIN, INT_MAX) == static_cast<int>(s));
  // "0%o" gives a leading 0, so base 0 reads it as octal. Zero prints as "00".
  snprintf(text, sizeof text, "0%o", static_cast<unsigned>(u));
  FUZZ_CHECK(plat::parseUnsignedStrict(text, 0, nullptr, 0, UINT_MAX) == static_cast<unsigned>(u));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  // Base 0 lets the prefix choose the base, and 36 is the largest base strtoll accepts.
  static const int bases[] = {0, 10, 16, 8, 2, 36};
  int base = bases[input.ConsumeIntegralInRange<int>(0, 5)];
  std::string text = input.ConsumeRandomLengthString(64);
  checkText(text.c_str(), base);
  // roundTrip uses the bytes left after the text. When none remain, the provider gives zeros.
  roundTrip(input);
  return 0;
}
