/*
 * Parses int, unsigned and 64-bit signed and unsigned integers from C strings in three families:
 * parse* returns false, *Next throws BadNum, and *Strict also throws unless the digits run to the
 * terminating NUL. All of them go through convertAt, which checks the base, isolates errno and
 * rejects texts without digits, negative unsigned texts and overflow. On success the cursor moves
 * past the digits. On failure it stays put, and the parse* outputs are set to 0.
 */
#include "plat/NumParse.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace plat {

namespace {

// Both unsigned 32-bit paths reuse the int message rather than a message of their own.
constexpr const char* kIntMessage = "Failed to parse integer";
constexpr const char* kS64Message = "Failed to parse S64 integer";
constexpr const char* kU64Message = "Failed to parse U64 integer";

// Keeps the caller's errno across a library conversion and clears it for the
// conversion, so that ERANGE seen afterwards is the conversion's own.
class ErrnoKeeper {
public:
  ErrnoKeeper() : saved_(errno) { errno = 0; }
  ~ErrnoKeeper() { errno = saved_; }
  ErrnoKeeper(const ErrnoKeeper&) = delete;
  ErrnoKeeper& operator=(const ErrnoKeeper&) = delete;

private:
  int saved_;
};

// strtoull accepts a sign and negates the value, so "-1" would come back as ULLONG_MAX. Digits
// never include '-', so any minus in the consumed span is that sign.
bool hasMinus(const char* begin, const char* end) {
  return memchr(begin, '-', static_cast<size_t>(end - begin)) != nullptr;
}

// The library conversions all share one shape; these adapt them so that one
// template can apply the checks.
struct SignedConv {
  using Value = long long;
  static Value convert(const char* s, char** end, int base) { return strtoll(s, end, base); }
  // Overflow counts only when ERANGE comes with one of these extreme values.
  static bool isExtreme(Value v) { return v == LLONG_MIN || v == LLONG_MAX; }
  static constexpr bool kUnsigned = false;
};

struct UnsignedConv {
  using Value = unsigned long long;
  static Value convert(const char* s, char** end, int base) { return strtoull(s, end, base); }
  static bool isExtreme(Value v) { return v == 0 || v == ULLONG_MAX; }
  static constexpr bool kUnsigned = true;
};

// Converts at the cursor; on success stores the value, and the end of the
// digits in `end`. Nothing else is changed on failure.
template <typename Conv>
bool convertAt(typename Conv::Value& out, const char* text, const char*& end, int base) {
  // The library refuses other bases too, but not every build of it leaves the
  // end pointer usable when it does.
  if (!text || base < 0 || base == 1 || base > 36)
    return false;
  ErrnoKeeper keeper;
  char* stop = nullptr;
  typename Conv::Value v = Conv::convert(text, &stop, base);
  // An end equal to the start means no digits were consumed, as with "", "  " or "x12". This
  // returns false before out or end is touched.
  if (!stop || stop == text)
    return false;
  if (Conv::kUnsigned && hasMinus(text, stop))
    return false;
  if (errno == ERANGE && Conv::isExtreme(v))
    return false;
  out = v;
  end = stop;
  return true;
}

bool convertInt(int& out, const char*& cursor, int base) {
  out = 0;
  long long v = 0;
  const char* end = nullptr;
  // strtoll accepts "3000000000", but it exceeds INT_MAX, so the call fails with out 0 and the
  // cursor unchanged.
  if (!convertAt<SignedConv>(v, cursor, end, base) || v < INT_MIN || v > INT_MAX)
    return false;
  out = static_cast<int>(v);
  cursor = end;
  return true;
}

bool convertUnsigned(unsigned& out, const char*& cursor, int base) {
  out = 0;
  unsigned long long v = 0;
  const char* end = nullptr;
  // "4294967296" is UINT_MAX + 1: strtoull takes it, and this check rejects it.
  if (!convertAt<UnsignedConv>(v, cursor, end, base) || v > UINT_MAX)
    return false;
  out = static_cast<unsigned>(v);
  cursor = end;
  return true;
}

bool convertS64(int64_t& out, const char*& cursor, int base) {
  out = 0;
  long long v = 0;
  const char* end = nullptr;
  if (!convertAt<SignedConv>(v, cursor, end, base))
    return false;
  out = static_cast<int64_t>(v);
  cursor = end;
  return true;
}

bool convertU64(uint64_t& out, const char*& cursor, int base) {
  out = 0;
  unsigned long long v = 0;
  const char* end = nullptr;
  if (!convertAt<UnsignedConv>(v, cursor, end, base))
    return false;
  out = static_cast<uint64_t>(v);
  cursor = end;
  return true;
}

}  // namespace

bool parseInt(int& out, const char*& cursor, int base) { return convertInt(out, cursor, base); }

bool parseUnsigned(unsigned& out, const char*& cursor, int base) {
  return convertUnsigned(out, cursor, base);
}

bool parseS64(int64_t& out, const char*& cursor, int base) { return convertS64(out, cursor, base); }

bool parseU64(uint64_t& out, const char*& cursor, int base) { return convertU64(out, cursor, base); }

// On success the cursor advances past the digits. On failure BadNum is thrown before the cursor
// moves.
int parseIntNext(const char*& cursor, int base) {
  int v;
  if (!convertInt(v, cursor, base))
    throw BadNum(kIntMessage);
  return v;
}

unsigned parseUnsignedNext(const char*& cursor, int base) {
  unsigned v;
  if (!convertUnsigned(v, cursor, base))
    throw BadNum(kIntMessage);
  return v;
}

int64_t parseS64Next(const char*& cursor, int base) {
  int64_t v;
  if (!convertS64(v, cursor, base))
    throw BadNum(kS64Message);
  return v;
}

uint64_t parseU64Next(const char*& cursor, int base) {
  uint64_t v;
  if (!convertU64(v, cursor, base))
    throw BadNum(kU64Message);
  return v;
}

// minimum and maximum are inclusive. Leading blanks are skipped by the conversion, but anything
// after the digits fails: with "12 " or "12abc" the cursor stops on a character other than NUL, so
// BadNum is thrown.
int parseIntStrict(const char* text, int base, const char* message, int minimum, int maximum) {
  const char* cursor = text;
  int v;
  if (!convertInt(v, cursor, base) || *cursor != '\0' || v < minimum || v > maximum)
    throw BadNum(message ? message : kIntMessage);
  return v;
}

unsigned parseUnsignedStrict(const char* text, int base, const char* message, unsigned minimum,
                             unsigned maximum) {
  const char* cursor = text;
  unsigned v;
  if (!convertUnsigned(v, cursor, base) || *cursor != '\0' || v < minimum || v > maximum)
    throw BadNum(message ? message : kIntMessage);
  return v;
}

// The same full-text rule applies as for int, with no range beyond what int64_t can hold.
int64_t parseS64Strict(const char* text, int base) {
  const char* cursor = text;
  int64_t v;
  if (!convertS64(v, cursor, base) || *cursor != '\0')
    throw BadNum(kS64Message);
  return v;
}

// "-5" fails here because of the minus check in convertAt, not because of the range.
uint64_t parseU64Strict(const char* text, int base) {
  const char* cursor = text;
  uint64_t v;
  if (!convertU64(v, cursor, base) || *cursor != '\0')
    throw BadNum(kU64Message);
  return v;
}

}  // namespace plat
