/*
 * Decodes, checks, measures, repairs and converts UTF-8 text, and also parses and formats UUID
 * text, matches '*' wildcards and looks up errno texts. Every scan goes through decodeAt, which
 * reads one character with utf8DecodeTail and moves at least one byte, so loops over text ending
 * at an `end` pointer or at a NUL cannot stall. Functions that build text collect bytes in a
 * std::string and return them as a String through toString. BadUtf8 reads the _BadUtf8Assert
 * parameter on each construction, which is why that parameter is created on first use.
 */
#include "plat/Hex.h"
#include "plat/Utf8.h"

#include <cctype>
#include <cstdarg>
#include <cstring>
#include <cwchar>

#include "plat/ConfigParameter.h"

// The XSI strerror_r; g++ defines _GNU_SOURCE, which selects the GNU form.
extern "C" int __xpg_strerror_r(int err, char* buf, size_t size);

namespace plat {

namespace {

// Built on first use so that bad UTF-8 met during another file's static
// initialisation still finds it; registered at start-up for usage and dumps.
BoolParameter& badUtf8AssertParam() {
  static BoolParameter param("_BadUtf8Assert",
                             "Make bad UTF-8 cause an assertion failure for debugging", false, true);
  return param;
}
[[maybe_unused]] BoolParameter& badUtf8AssertRegistered = badUtf8AssertParam();

// Read at every BadUtf8 construction, so a change to the parameter takes effect for the next
// error.
bool badUtf8AssertOn() { return badUtf8AssertParam().getValue(); }

[[noreturn]] void badUtf8Fatal(const char* message) {
  // Goes through the assertion machinery with the exception's message, so a debug run stops where
  // the bad text was met.
  assertionFailed(AssertionFail("!badUtf8Assert", __FILE__, __LINE__).withMsg("%s", message));
}

// Continuation bytes have the form 10xxxxxx: 0xA9 passes and 0xC3 does not.
constexpr bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Sequence length announced by a lead byte: 1 for ASCII, 2 to 4 for a lead,
// 0 for a continuation byte or 0xF8-0xFF.
int sequenceLength(unsigned char c) {
  if (c < 0x80)
    return 1;
  // 0xC0 and 0xC1 still count as two-byte leads here; utf8DecodeTail rejects what they produce as
  // overlong.
  if ((c & 0xE0) == 0xC0)
    return 2;
  if ((c & 0xF0) == 0xE0)
    return 3;
  // 0xF5 to 0xF7 pass here too and are rejected later, because their values reach 0x110000 or
  // more.
  if ((c & 0xF8) == 0xF0)
    return 4;
  return 0;
}

// Bytes available from p (counting p) for the decoder: up to end, or four
// when the text is NUL-terminated (the NUL stops the decoder anyway).
int bytesLeft(const char* p, const char* end) {
  if (!end)
    return 4;
  ptrdiff_t n = end - p;
  // With two bytes before end this gives 2, so a three-byte lead there fails at its third byte
  // instead of reading past end.
  return n > 4 ? 4 : static_cast<int>(n);
}

// One step of a scan: decodes the character at p. Returns the code point or
// -1 for an invalid sequence; `next` is set past the bytes used (at least one).
int decodeAt(const char* p, const char* end, const char*& next) {
  unsigned char c = static_cast<unsigned char>(*p);
  // Set before decoding so that an invalid lead still consumes its one byte; utf8DecodeTail then
  // moves next over each continuation byte it accepts.
  next = p + 1;
  if (c < 0x80)
    return c;
  return utf8DecodeTail(c, next, bytesLeft(p, end));
}

// When end is given, embedded NULs are decoded like any other character; without it, the NUL is
// the end.
bool atEnd(const char* p, const char* end) { return end ? p >= end : *p == '\0'; }

void appendCodePoint(std::string& out, uint32_t cp) {
  // Four bytes hold the longest encoding. The callers in this file pass only 0xFFFD, 0x20AC or
  // values up to 0xFF, so utf8Encode never throws here.
  char buf[4];
  char* w = buf;
  utf8Encode(cp, w);
  out.append(buf, static_cast<size_t>(w - buf));
}

String toString(const std::string& s) {
  // A malloc'd, NUL-terminated copy; allocation failure throws std::bad_alloc.
  char* p = static_cast<char*>(malloc(s.size() + 1));
  if (!p)
    throw std::bad_alloc();
  memcpy(p, s.data(), s.size());
  p[s.size()] = '\0';
  return String(p);
}

}  // namespace

BadUtf8::BadUtf8(const char* message) : Exception(message) {
  // The check runs before setTypeName, so with _BadUtf8Assert on, the process stops before the
  // exception is finished.
  if (badUtf8AssertOn())
    badUtf8Fatal(message_);
  setTypeName("BadUtf8");
}

BadUtf8::BadUtf8(int, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The message is formatted first, so the fatal assertion reports the finished text.
  appendMessageVf(format, args);
  va_end(args);
  if (badUtf8AssertOn())
    badUtf8Fatal(message_);
  setTypeName("BadUtf8");
}

int utf8DecodeTail(unsigned char leadByte, const char*& cursor, int maxLen) {
  int len = sequenceLength(leadByte);
  if (len < 2)
    return -1;
  // 0x7F >> len keeps the payload bits of the lead: for 0xE2 (len 3) the mask is 0x0F and value
  // starts at 2.
  uint32_t value = leadByte & (0x7F >> len);
  for (int i = 1; i < len; ++i) {
    // i counts the lead byte, so maxLen 2 allows only one continuation byte; running out of bytes
    // counts as invalid.
    if (i >= maxLen)
      return -1;
    unsigned char c = static_cast<unsigned char>(*cursor);
    if (!isContinuation(c))
      return -1;
    // Continuing the example, 0x82 then 0xAC give (2<<6|0x02)<<6|0x2C = 0x20AC.
    value = (value << 6) | (c & 0x3F);
    // The cursor passes only accepted bytes. A missing continuation byte leaves the cursor on the
    // byte that broke the sequence, and the next step reads that byte as a new character.
    ++cursor;
  }
  // The smallest value each length may encode; C0 80 decodes to 0 and is refused as overlong.
  static constexpr uint32_t kShortest[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kShortest[len] || value >= 0x110000)
    return -1;
  // Surrogate code points are refused even though their bit pattern decodes.
  if (value >= 0xD800 && value <= 0xDFFF)
    return -1;
  // U+FDD0 to U+FDEF are refused, and the mask below also refuses the last two code points of
  // every plane (U+FFFE, U+FFFF, U+1FFFE and so on).
  if (value >= 0xFDD0 && value <= 0xFDEF)
    return -1;
  if ((value & 0xFFFE) == 0xFFFE)
    return -1;
  return static_cast<int>(value);
}

uint32_t utf8Next(const char*& cursor, const char* end) {
  const char* next;
  int cp = decodeAt(cursor, end, next);
  cursor = next;
  // -1 becomes 0xFFFFFFFF, which no valid code point reaches; the cursor has moved either way.
  return cp < 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(cp);
}

void utf8Encode(uint32_t codePoint, char*& cursor) {
  // The caller must leave room for up to four bytes; nothing here checks the space.
  auto put = [&cursor](uint32_t b) { *cursor++ = static_cast<char>(b); };
  if (codePoint < 0x80) {
    put(codePoint);
  } else if (codePoint < 0x800) {
    // U+00E9 gives 0xC3 0xA9.
    put(0xC0 | (codePoint >> 6));
    put(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    put(0xE0 | (codePoint >> 12));
    put(0x80 | ((codePoint >> 6) & 0x3F));
    put(0x80 | (codePoint & 0x3F));
  } else if (codePoint <= 0x10FFFF) {
    put(0xF0 | (codePoint >> 18));
    put(0x80 | ((codePoint >> 12) & 0x3F));
    put(0x80 | ((codePoint >> 6) & 0x3F));
    put(0x80 | (codePoint & 0x3F));
  } else {
    throw Exception("Unicode out of range");
  }
}

void utf8Back(const char*& cursor, const char* limit) {
  // A null cursor, or one already at or below limit, is left unchanged.
  if (!cursor || (limit && cursor <= limit))
    return;
  // Look for the lead byte among the (at most four) bytes before the cursor.
  const char* p = cursor - 1;
  int steps = 1;
  // Stops at the first byte that is not a continuation, after four bytes, or at limit.
  while (isContinuation(static_cast<unsigned char>(*p)) && steps < 4 && (!limit || p > limit)) {
    --p;
    ++steps;
  }
  // A lead whose sequence reaches the cursor starts the previous character;
  // anything else (stray continuation bytes) steps back a single byte.
  if (sequenceLength(static_cast<unsigned char>(*p)) >= steps)
    cursor = p;
  else
    cursor = cursor - 1;
}

bool isValidUtf8(const char* s, const char* end) {
  // A null text counts as valid, and so does an empty one.
  if (!s)
    return true;
  const char* p = s;
  while (!atEnd(p, end)) {
    const char* next;
    // The first invalid sequence settles the answer; later bytes are not read.
    if (decodeAt(p, end, next) < 0)
      return false;
    p = next;
  }
  return true;
}

int utf8Width(const char* s, const char* end) {
  if (!s)
    return 0;
  int width = 0;
  const char* p = s;
  while (!atEnd(p, end)) {
    const char* next;
    int cp = decodeAt(p, end, next);
    // Counting stops at the first invalid sequence, so only the valid prefix is measured.
    if (cp < 0)
      break;
    // wcwidth follows the LC_CTYPE locale. Its -1 for non-printable characters is counted as one
    // column, and 0 for combining marks adds nothing.
    int w = wcwidth(static_cast<wchar_t>(cp));
    width += w < 0 ? 1 : w;
    p = next;
  }
  return width;
}

void utf8ClampRange(const char* s, int& start, int* len) {
  size_t n0 = s ? strlen(s) : 0;
  // Lengths above INT32_MAX are cut to it so that positions fit in int.
  int n = n0 > static_cast<size_t>(INT32_MAX) ? INT32_MAX : static_cast<int>(n0);
  if (start < 0)
    start = 0;
  if (start > n)
    start = n;
  // A start inside a character moves forward to the next boundary: in 61 C3 A9, a start of 2
  // becomes 3.
  while (start < n && isContinuation(static_cast<unsigned char>(s[start])))
    ++start;
  if (!len)
    return;
  // A negative or too-long length reaches the end. Otherwise stop is also pushed forward to a
  // boundary, so start 0 with len 2 in the same text gives len 3.
  int stop = (*len < 0 || *len > n - start) ? n : start + *len;
  while (stop < n && isContinuation(static_cast<unsigned char>(s[stop])))
    ++stop;
  *len = stop - start;
}

String utf8Sanitize(const char* s, const char* end, int maxBytes) {
  std::string out;
  const char* p = s;
  while (p && !atEnd(p, end)) {
    const char* next;
    int cp = decodeAt(p, end, next);
    // An invalid sequence costs three bytes because U+FFFD encodes as EF BF BD; a valid character
    // keeps its own bytes.
    size_t add = cp < 0 ? 3 : static_cast<size_t>(next - p);
    // The limit is tested before appending, so the copy ends before a character that would not fit
    // rather than splitting it. maxBytes 0 gives an empty copy, and so does a null text.
    if (maxBytes >= 0 && out.size() + add > static_cast<size_t>(maxBytes))
      break;
    if (cp < 0)
      appendCodePoint(out, 0xFFFD);
    else
      out.append(p, add);
    p = next;
  }
  return toString(out);
}

String makePrintable(const char* s, char escape) {
  std::string out;
  const char* p = s;
  while (p && *p) {
    const char* next;
    int cp = decodeAt(p, nullptr, next);
    if (cp < 0) {
      // Each byte of the rejected span is escaped on its own: the high bit shows as 'M', followed
      // by '-' and the byte, or by '^' and the byte xor 0x40. With escape '\', 0xC3 becomes \M-C
      // and 0xFF becomes \M^?.
      for (const char* b = p; b < next; ++b) {
        unsigned c = static_cast<unsigned char>(*b);
        out += escape;
        if (c >= 0x80) {
          out += 'M';
          c &= 0x7F;
        }
        if (c >= 0x21 && c <= 0x7E) {
          out += '-';
          out += static_cast<char>(c);
        } else {
          out += '^';
          out += static_cast<char>(c ^ 0x40);
        }
      }
    } else if (cp == static_cast<unsigned char>(escape)) {
      out += escape;
      out += escape;
    } else if (cp < 0x20 || cp == 0x7F) {
      out += escape;
      out += '^';
      out += static_cast<char>(cp ^ 0x40);
    } else {
      out.append(p, static_cast<size_t>(next - p));
    }
    p = next;
  }
  return toString(out);
}

namespace {

std::string utf8ToLatin1Bytes(const char* s, int len) {
  std::string out;
  if (!s)
    return out;
  const char* end = len >= 0 ? s + len : nullptr;
  const char* p = s;
  // Stops at end or at a NUL, whichever comes first.
  while (!atEnd(p, end) && *p) {
    const char* next;
    int cp = decodeAt(p, end, next);
    // Code points up to 0xFF are their own Latin-1 bytes, and U+20AC maps to 0x80, matching
    // latin1ToUtf8Bytes. Any other character, or invalid sequence, becomes one '?'.
    if (cp >= 0 && cp <= 0xFF)
      out += static_cast<char>(cp);
    else if (cp == 0x20AC)
      out += '\x80';
    else
      out += '?';
    p = next;
  }
  return out;
}

std::string latin1ToUtf8Bytes(const char* s, int len) {
  std::string out;
  if (!s)
    return out;
  for (int i = 0; (len < 0 || i < len) && s[i]; ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // Byte 0x80 becomes the euro sign (E2 82 AC) and other bytes become their own code point, so
    // each byte from 0x80 up takes two or three output bytes.
    appendCodePoint(out, c == 0x80 ? 0x20AC : c);
  }
  return out;
}

Latin1Buf toBuf(const std::string& s) {
  Latin1Buf buf;
  // length equals bytes.size(); no terminator is added.
  buf.length = static_cast<int>(s.size());
  buf.bytes.assign(s.begin(), s.end());
  return buf;
}

}  // namespace

String utf8ToLatin1(const char* s, int len, int* outLen) {
  std::string out = utf8ToLatin1Bytes(s, len);
  if (outLen)
    *outLen = static_cast<int>(out.size());
  return toString(out);
}

Latin1Buf utf8ToLatin1Buf(int len, const char* s) { return toBuf(utf8ToLatin1Bytes(s, len)); }

String latin1ToUtf8(const char* s, int len, int* outLen) {
  std::string out = latin1ToUtf8Bytes(s, len);
  if (outLen)
    *outLen = static_cast<int>(out.size());
  return toString(out);
}

Latin1Buf latin1ToUtf8Buf(int len, const char* s) { return toBuf(latin1ToUtf8Bytes(s, len)); }

bool parseUuid(Uuid& out, const char* s) {
  // A null or empty text gives a value-initialised Uuid and counts as success.
  if (!s || !*s) {
    out = Uuid{};
    return true;
  }
  Uuid u;
  const char* p = s;
  for (auto& byte : u.bytes) {
    // At most one '-' is skipped before each byte pair, so dashes may sit between any pairs, as in
    // the 8-4-4-4-12 layout. A trailing dash fails the end check.
    if (*p == '-')
      ++p;
    int hi = hexDigitValue(p[0]);
    if (hi < 0)
      return false;
    // p[1] is read only after p[0] proved to be a hex digit, so a NUL stops parsing without
    // reading past it.
    int lo = hexDigitValue(p[1]);
    if (lo < 0)
      return false;
    byte = static_cast<uint8_t>(hi << 4 | lo);
    p += 2;
  }
  // Exactly 32 hex digits are needed; extra text fails, and out keeps its old value on any
  // failure.
  if (*p != '\0')
    return false;
  out = u;
  return true;
}

void parseUuidOrThrow(Uuid& out, const char* s) {
  if (!parseUuid(out, s))
    throw Exception(1, "Invalid Uuid '%s'", s);
}

String uuidToString(const Uuid& uuid, bool dashed) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < uuid.bytes.size(); ++i) {
    // Dashes before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 layout, in lower case.
    if (dashed && (i == 4 || i == 6 || i == 8 || i == 10))
      out += '-';
    out += kDigits[uuid.bytes[i] >> 4];
    out += kDigits[uuid.bytes[i] & 0xF];
  }
  return toString(out);
}

UuidSet parseUuidSet(const char* text) {
  UuidSet set;
  if (!text)
    return set;
  const char* p = text;
  while (true) {
    const char* comma = strchr(p, ',');
    // Items lie between commas. An empty item, from ',,' or a trailing comma, is skipped, and one
    // bad item throws for the whole set.
    std::string item = comma ? std::string(p, comma) : std::string(p);
    if (!item.empty()) {
      Uuid u;
      parseUuidOrThrow(u, item.c_str());
      // Duplicates collapse, and the set orders by bytes through the defaulted comparison.
      set.insert(u);
    }
    if (!comma)
      break;
    p = comma + 1;
  }
  return set;
}

UuidSet uuidSetFromStrings(const std::vector<std::string>& list) {
  UuidSet set;
  for (const auto& item : list) {
    if (item.empty())
      continue;
    Uuid u;
    parseUuidOrThrow(u, item.c_str());
    set.insert(u);
  }
  return set;
}

String uuidSetToString(const UuidSet& set) {
  std::string out;
  // Output follows the set's byte order: dashed, joined by commas without spaces, so parseUuidSet
  // reads it back.
  for (const auto& u : set) {
    if (!out.empty())
      out += ',';
    out += uuidToString(u, true).get();
  }
  return toString(out);
}

bool globMatch(const char* pattern, const char* text, bool caseSensitive) {
  if (!pattern || !text)
    return false;
  // tolower works on single bytes, so folding never spans a multi-byte character.
  auto same = [caseSensitive](char a, char b) {
    if (caseSensitive)
      return a == b;
    return tolower(static_cast<unsigned char>(a)) == tolower(static_cast<unsigned char>(b));
  };
  // Backtracking to the last '*' only: a later '*' can absorb whatever an
  // earlier one would, so this finds a match exactly when one exists, in
  // time proportional to pattern length times text length.
  const char* p = pattern;
  const char* t = text;
  const char* star = nullptr;
  const char* starText = nullptr;
  // '*' is the only special character; every other pattern character matches itself.
  while (*t) {
    if (*p == '*') {
      star = p++;
      starText = t;
    } else if (*p && same(*p, *t)) {
      ++p;
      ++t;
    } else if (star) {
      // On a mismatch after a '*', the star absorbs one more text character and matching resumes
      // just after it.
      p = star + 1;
      t = ++starText;
    } else {
      return false;
    }
  }
  // Once the text is used up, only trailing stars may remain, so "ab*" matches "ab".
  while (*p == '*')
    ++p;
  return *p == '\0';
}

bool strerrorText(int err, char* buf, size_t size) {
  if (!buf || size == 0)
    return false;
  // The XSI form returns an error number and writes the text into buf, unlike the GNU form, which
  // may return a static string instead.
  if (__xpg_strerror_r(err, buf, size) != 0) {
    buf[0] = '\0';
    return false;
  }
  // Terminated again at the last byte, whatever the call wrote.
  buf[size - 1] = '\0';
  return true;
}

}  // namespace plat
