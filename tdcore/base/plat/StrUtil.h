// Bounded operations on fixed character arrays and other small text utilities:
// owned copies and secrets, comparison, tokenisers, trimming, labels and
// percent-encoding. A cut never leaves an incomplete UTF-8 sequence behind.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "plat/Exception.h"
#include "plat/String.h"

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

// strAppendf for a whole array (16, 32, 64, 256 bytes...); returns the array.
template <size_t N>
char* strAppendf(char (&array)[N], const char* format, ...) PLAT_PRINTF(2, 3);

template <size_t N>
char* strAppendf(char (&array)[N], const char* format, ...) {
  va_list args;
  va_start(args, format);
  strAppendVf(array, N, format, args);
  va_end(args);
  return array;
}

// Appends `count` copies of a code point, as many whole characters as fit;
// nothing for a code point above U+10FFFF.
void strAppendRepeat(char* array, size_t size, uint32_t codePoint, int count);

// Copies at most size - 1 bytes (a plain byte cut); returns strlen(text), 0
// for null.
int strCopy(char* array, const char* text, size_t size);

// ---- Owned texts and secrets

// Heap copy of at most `length` bytes (-1: all); null in, null out.
[[nodiscard]] String strDup(const char* text, int length = -1);
// malloc'ed copy for interfaces that release with free(); null in, null out.
[[nodiscard]] char* strDupMalloc(const char* text);
size_t strLen(const char* text);
// At most `max` (negative: no limit).
size_t strLenMax(const char* text, long max);

// Byte-by-byte loops the optimiser must keep: wiping really writes, and the
// comparison time does not depend on where the bytes differ.
void secureZero(void* pointer, size_t n);
void secureCopy(void* target, const void* source, size_t n);
[[nodiscard]] bool secureCompare(const void* a, const void* b, size_t n);

// Zeroes the held text over its length, frees it, then holds `newText`.
void strWipeReplace(String& holder, String newText);
// The same, then holds a copy of at most `length` bytes of `text`.
void strWipeAssign(String& holder, const char* text, int length = -1);

// ---- Comparison and search

// Byte-wise; null sorts before any text.
int strCompare(const char* a, const char* b);
// A null prefix or suffix is true; a null text matches only an empty one.
bool strStartsWith(const char* text, const char* prefix);
bool strStartsWithNoCase(const char* text, const char* prefix);
bool strEndsWith(const char* text, const char* suffix);
bool strEndsWithNoCase(const char* text, const char* suffix);
// First ASCII-case-insensitive occurrence; a null or empty needle, or a null
// haystack, gives the haystack.
const char* strCaseStr(const char* haystack, const char* needle);
// Whether `byte` occurs before `end` (null: before the NUL).
bool strHasCharBefore(const char* start, const char* end, char byte);
// 64-bit FNV-1a.
uint64_t strHash(const char* text);
// Some byte other than space, tab, LF, CR.
bool strIsNotBlank(const char* text);

// ---- Tokenisers: tokens are cut in place; the cursor becomes null after
// the last one. With skipRepeats, runs of delimiters count as one and
// leading or trailing ones yield no empty tokens.

char* strTok(char*& cursor, char delimiter, bool skipRepeats);
// Any byte of `delimiters` ends a token; `found` gets it (0 at the end).
char* strTokAny(char*& cursor, const char* delimiters, char* found, bool skipRepeats);
char* strTokStr(char*& cursor, const char* separator, bool skipRepeats);
// Cuts at the last `byte` and returns what follows; without one returns the
// whole text and sets the cursor to null.
char* strSplitLast(char*& cursor, char byte);

// Owned texts in byte-wise order.
class StringSet : public std::set<std::string> {
public:
  StringSet() = default;
  // Every item between delimiters, empty ones included.
  StringSet(const char* text, char delimiter);
};
void strSplitToSet(const char* text, StringSet& set, char delimiter);

// Appends a copy unless an equal text (a null for a null) is present.
void addUnique(std::vector<String>& list, const char* text);

// ---- Trimming and case (in place)

void strTrimLeft(char* text);
void strTrimRight(char* text);
void strRemoveChars(char* text, const char* set);
void strToUpperAscii(char* text);
void strToLowerAscii(char* text);
// The locale's toupper and tolower, byte by byte.
void strToUpper(char* text);
void strToLower(char* text);
// Inserts `byte` after every n-th character (not after the last one).
void strInsertEvery(String& holder, char byte, int n);

// ---- Labels

// Removes the '&' markers of a label in place ("&&" leaves one '&') and
// returns the code point after the first single one (0: none), with
// `position` pointing at it in the result.
uint32_t extractMnemonic(char* text, char** position = nullptr);

// ---- Percent-encoding; null in, null out.

// Every byte but A-Z, a-z, 0-9, '*', '-', '.', '_' as "%XX"; bytes from 0x80
// up only when `escapeHighBytes`.
[[nodiscard]] String urlEncode(const char* text, bool escapeHighBytes);
// Throws "Bad percent encoding" for '%' without two hexadecimal digits, and
// for "%00", which would cut the text.
[[nodiscard]] String urlDecode(const char* text, bool plusIsSpace);

}  // namespace plat
