// UTF-8 validity, repair, display width and Latin-1 conversion; UUID text;
// the '*' wildcard matcher; errno texts.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "plat/Exception.h"
#include "plat/String.h"

namespace plat {

// Bad UTF-8 input; type name "BadUtf8". With the hidden "_BadUtf8Assert"
// parameter on, constructing one is a fatal assertion instead.
class BadUtf8 : public Exception {
public:
  explicit BadUtf8(const char* message);
  BadUtf8(int, const char* format, ...) PLAT_PRINTF(3, 4);
};

// Decodes the rest of a sequence whose lead byte was already read; `cursor`
// points after it and advances over accepted continuation bytes. `maxLen`
// counts the lead byte. -1 for anything invalid (and for a lead below 0x80).
int utf8DecodeTail(unsigned char leadByte, const char*& cursor, int maxLen);

// The character at the cursor of a text that ends at `end` (null: at its NUL,
// which the caller has not reached yet): its code point, or 0xFFFFFFFF for a
// malformed sequence. The cursor moves past the bytes used, at least one.
uint32_t utf8Next(const char*& cursor, const char* end);

// Writes the UTF-8 bytes of a code point and advances the cursor (one byte
// below 0x80). Throws "Unicode out of range" above 0x10FFFF.
void utf8Encode(uint32_t codePoint, char*& cursor);

// Moves back to the first byte of the previous character, never below limit
// (null limit: at most four bytes back).
void utf8Back(const char*& cursor, const char* limit);

// True when every sequence up to `end` (or the NUL) is valid.
bool isValidUtf8(const char* s, const char* end = nullptr);

// Display width in columns of the calling thread's locale.
int utf8Width(const char* s, const char* end = nullptr);

// Clamps start (and len, when given; negative: to the end) to character
// boundaries of s.
void utf8ClampRange(const char* s, int& start, int* len = nullptr);

// Copy with invalid sequences replaced by U+FFFD, at most maxBytes bytes
// (negative: no limit) without splitting a character.
String utf8Sanitize(const char* s, const char* end = nullptr, int maxBytes = -1);

// Copy for log output: controls and invalid bytes written visibly with `escape`.
String makePrintable(const char* s, char escape);

struct Latin1Buf {
  int length = 0;
  std::vector<unsigned char> bytes;
};
String utf8ToLatin1(const char* s, int len, int* outLen);
Latin1Buf utf8ToLatin1Buf(int len, const char* s);
String latin1ToUtf8(const char* s, int len, int* outLen);
Latin1Buf latin1ToUtf8Buf(int len, const char* s);

struct Uuid {
  std::array<uint8_t, 16> bytes{};
  auto operator<=>(const Uuid&) const = default;
};
using UuidSet = std::set<Uuid>;

bool parseUuid(Uuid& out, const char* s);
void parseUuidOrThrow(Uuid& out, const char* s);
String uuidToString(const Uuid& uuid, bool dashed);
UuidSet parseUuidSet(const char* text);
UuidSet uuidSetFromStrings(const std::vector<std::string>& list);
String uuidSetToString(const UuidSet& set);

// '*' matches any run of characters; null pattern or text never matches.
bool globMatch(const char* pattern, const char* text, bool caseSensitive);

// The XSI strerror_r text of err; false (and an empty buffer) on failure.
bool strerrorText(int err, char* buf, size_t size);

}  // namespace plat
