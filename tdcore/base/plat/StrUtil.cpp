/*
 * Implements the bounded-array, owned-text, comparison, tokenising, trimming, label and
 * percent-encoding helpers declared in the header. Each append first re-terminates the array at
 * its current text, writes what fits, and passes any cut to utf8TrimIncomplete so the tail holds
 * no partial UTF-8 sequence. The three tokenisers share one template and differ only in the
 * delimiter matcher they pass to it; tokens are cut in place through a caller-held cursor. Owned
 * results are built in a std::string and then copied once into a malloc'ed String.
 */
#include "plat/Hex.h"
#include "plat/StrUtil.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "plat/Utf8.h"

namespace plat {

void utf8TrimIncomplete(char* start, size_t length) {
  if (!start || length < 2)
    return;
  size_t end = length - 1;  // position of the terminating NUL
  // A UTF-8 sequence is at most four bytes, so only a lead among the last four bytes before the
  // NUL can need bytes past it.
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
    // Example: length 8 puts the NUL at 7, and a three-byte lead at 5 needs bytes 5 to 7; since 5
    // + 3 - 1 = 7 reaches the NUL, the lead is overwritten and six bytes remain. The first byte
    // that is not a continuation byte decides: an ASCII byte or a complete sequence leaves the
    // text unchanged.
    if (need && p + need - 1 >= end)
      start[p] = '\0';
    return;
  }
}

void strAppend(char* array, size_t size, const char* text, int length) {
  if (!array || size == 0)
    return;
  // Re-terminating at the first NUL within size - 1 bytes means an array with no NUL is treated as
  // full and gets its NUL at size - 1.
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
  // Example: size 10 holding six bytes leaves room 3; a five-byte text copies three bytes, the NUL
  // goes at 9, and the trim then drops any lead byte cut off from its continuation bytes.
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
  // vsnprintf is given the remaining space including the NUL slot and returns the length it
  // wanted, so a result of size - used or more means the output was cut.
  int n = vsnprintf(array + used, size - used, format, args);
  if (n < 0) {
    // On a formatting error the array is restored to its text from before the call.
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

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool equalNoCase(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (lowerAscii(a[i]) != lowerAscii(b[i]))
      return false;
  return true;
}

String ownedCopy(const std::string& s) { return String::copy(s.c_str(), static_cast<int>(s.size())); }

}  // namespace

void strAppendRepeat(char* array, size_t size, uint32_t codePoint, int count) {
  if (!array || size == 0)
    return;
  size_t used = strnlen(array, size - 1);
  array[used] = '\0';
  if (codePoint > 0x10FFFF || count < 1)
    return;
  char bytes[4];
  char* w = bytes;
  utf8Encode(codePoint, w);
  // utf8Encode advances w past the bytes it wrote, so the difference is the encoded length of one
  // character.
  size_t each = static_cast<size_t>(w - bytes);
  // Example: size 8, an empty array, a three-byte character and count 5 give copies at 0 and 3; a
  // third would end at 9, past 7, so six bytes are written and no partial character is.
  for (int i = 0; i < count && used + each <= size - 1; ++i, used += each)
    memcpy(array + used, bytes, each);
  array[used] = '\0';
}

int strCopy(char* array, const char* text, size_t size) {
  size_t len = text ? strlen(text) : 0;
  if (array && size > 0) {
    // Returning the full source length lets a caller detect a cut: a result of size or more means
    // the copy was shortened.
    size_t n = len < size - 1 ? len : size - 1;
    if (n)
      memcpy(array, text, n);
    array[n] = '\0';
  }
  return static_cast<int>(len);
}

String strDup(const char* text, int length) { return String::copy(text, length); }

char* strDupMalloc(const char* text) {
  if (!text)
    return nullptr;
  size_t n = strlen(text) + 1;
  char* p = static_cast<char*>(malloc(n));
  // A failed allocation throws, so a null result means only a null input.
  if (!p)
    throw std::bad_alloc();
  memcpy(p, text, n);
  return p;
}

size_t strLen(const char* text) { return text ? strlen(text) : 0; }

size_t strLenMax(const char* text, long max) {
  if (!text)
    return 0;
  return max < 0 ? strlen(text) : strnlen(text, static_cast<size_t>(max));
}

void secureZero(void* pointer, size_t n) {
  volatile unsigned char* p = static_cast<volatile unsigned char*>(pointer);
  for (size_t i = 0; i < n; ++i)
    p[i] = 0;
}

void secureCopy(void* target, const void* source, size_t n) {
  volatile unsigned char* t = static_cast<volatile unsigned char*>(target);
  const volatile unsigned char* s = static_cast<const volatile unsigned char*>(source);
  for (size_t i = 0; i < n; ++i)
    t[i] = s[i];
}

bool secureCompare(const void* a, const void* b, size_t n) {
  const volatile unsigned char* x = static_cast<const volatile unsigned char*>(a);
  const volatile unsigned char* y = static_cast<const volatile unsigned char*>(b);
  volatile unsigned char diff = 0;
  for (size_t i = 0; i < n; ++i)
    diff = diff | (x[i] ^ y[i]);
  return diff == 0;
}

void strWipeReplace(String& holder, String newText) {
  // The old text is zeroed before the move assignment frees it, so the freed block no longer holds
  // it.
  if (char* old = holder.data())
    secureZero(old, strlen(old));
  holder = std::move(newText);
}

void strWipeAssign(String& holder, const char* text, int length) {
  // Copy first: the text may be the one about to be wiped.
  String copy = String::copy(text, length);
  strWipeReplace(holder, std::move(copy));
}

int strCompare(const char* a, const char* b) {
  if (!a || !b)
    return (a ? 1 : 0) - (b ? 1 : 0);
  return strcmp(a, b);
}

bool strStartsWith(const char* text, const char* prefix) {
  if (!prefix)
    return true;
  if (!text)
    return !*prefix;
  return strncmp(text, prefix, strlen(prefix)) == 0;
}

bool strStartsWithNoCase(const char* text, const char* prefix) {
  if (!prefix)
    return true;
  if (!text)
    return !*prefix;
  size_t n = strlen(prefix);
  // strnlen confirms the text has at least n bytes before the byte-by-byte comparison.
  return strnlen(text, n) == n && equalNoCase(text, prefix, n);
}

bool strEndsWith(const char* text, const char* suffix) {
  if (!suffix)
    return true;
  if (!text)
    return !*suffix;
  size_t t = strlen(text), s = strlen(suffix);
  return s <= t && memcmp(text + t - s, suffix, s) == 0;
}

bool strEndsWithNoCase(const char* text, const char* suffix) {
  if (!suffix)
    return true;
  if (!text)
    return !*suffix;
  size_t t = strlen(text), s = strlen(suffix);
  return s <= t && equalNoCase(text + t - s, suffix, s);
}

const char* strCaseStr(const char* haystack, const char* needle) {
  if (!haystack || !needle || !*needle)
    return haystack;
  size_t n = strlen(needle);
  for (const char* p = haystack; *p; ++p)
    if (lowerAscii(*p) == lowerAscii(*needle) && strnlen(p, n) == n && equalNoCase(p, needle, n))
      return p;
  return nullptr;
}

bool strHasCharBefore(const char* start, const char* end, char byte) {
  if (!start)
    return false;
  for (const char* p = start; (!end || p < end) && *p; ++p)
    if (*p == byte)
      return true;
  return false;
}

uint64_t strHash(const char* text) {
  // FNV-1a starts from its 64-bit offset basis; each byte is XOR-ed in and then multiplied by the
  // FNV prime, wrapping modulo 2^64. A null text hashes like an empty one.
  uint64_t hash = 14695981039346656037ULL;
  if (text)
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
      hash ^= *p;
      hash *= 1099511628211ULL;
    }
  return hash;
}

bool strIsNotBlank(const char* text) {
  if (!text)
    return false;
  for (; *text; ++text)
    if (!isBlank(*text))
      return true;
  return false;
}

namespace {

// The shared tokeniser: `match` returns the length of a delimiter starting at
// p (0: none); `found` gets the delimiter's first byte.
template <typename Match>
char* tokenise(char*& cursor, bool skipRepeats, char* found, Match match) {
  // Cleared up front so it reads 0 whenever no delimiter ends the returned token.
  if (found)
    *found = '\0';
  if (!cursor)
    return nullptr;
  char* p = cursor;
  // Leading delimiters are skipped; if nothing else remains, the cursor ends and no token is
  // returned.
  if (skipRepeats) {
    while (size_t n = match(p))
      p += n;
    if (!*p) {
      cursor = nullptr;
      return nullptr;
    }
  }
  char* token = p;
  size_t n = 0;
  // Example without skipRepeats on "a,,b": successive calls return "a", then "" because the second
  // comma ends a token at once, then "b" with the cursor set to null.
  while (*p && !(n = match(p)))
    ++p;
  // No delimiter before the NUL: this is the last token.
  if (!*p) {
    cursor = nullptr;
    return token;
  }
  if (found)
    *found = *p;
  *p = '\0';
  p += n;
  // Consuming trailing delimiters here makes "a," end after "a", whereas without skipRepeats a
  // further call yields an empty last token.
  if (skipRepeats) {
    while (size_t more = match(p))
      p += more;
    if (!*p) {
      cursor = nullptr;
      return token;
    }
  }
  cursor = p;
  return token;
}

}  // namespace

char* strTok(char*& cursor, char delimiter, bool skipRepeats) {
  return tokenise(cursor, skipRepeats, nullptr, [delimiter](const char* p) -> size_t {
    return *p && *p == delimiter ? 1 : 0;
  });
}

char* strTokAny(char*& cursor, const char* delimiters, char* found, bool skipRepeats) {
  const char* set = delimiters ? delimiters : "";
  return tokenise(cursor, skipRepeats, found, [set](const char* p) -> size_t {
    // The *p test is needed because strchr also finds the set's terminating NUL.
    return *p && strchr(set, *p) ? 1 : 0;
  });
}

char* strTokStr(char*& cursor, const char* separator, bool skipRepeats) {
  size_t len = separator ? strlen(separator) : 0;
  return tokenise(cursor, skipRepeats, nullptr, [separator, len](const char* p) -> size_t {
    // An empty or null separator matches nowhere, so the whole text becomes one token.
    return len && strncmp(p, separator, len) == 0 ? len : 0;
  });
}

char* strSplitLast(char*& cursor, char byte) {
  if (!cursor)
    return nullptr;
  char* last = strrchr(cursor, byte);
  // A NUL byte counts as absent, because strrchr would find the terminator for it.
  if (!last || !byte) {
    char* all = cursor;
    cursor = nullptr;
    return all;
  }
  *last = '\0';
  return last + 1;
}

StringSet::StringSet(const char* text, char delimiter) { strSplitToSet(text, *this, delimiter); }

void strSplitToSet(const char* text, StringSet& set, char delimiter) {
  if (!text)
    return;
  const char* p = text;
  for (;;) {
    // A NUL delimiter splits nothing, so the whole text is one item; an empty text gives one empty
    // item, and repeated items collapse because the set keeps each text once.
    const char* stop = delimiter ? strchr(p, delimiter) : nullptr;
    if (!stop) {
      set.emplace(p);
      return;
    }
    set.emplace(p, stop);
    p = stop + 1;
  }
}

void addUnique(std::vector<String>& list, const char* text) {
  for (const auto& item : list) {
    // A null entry equals only a null text, so nulls never reach strcmp and a null text is
    // appended once, as a null String.
    if (!item.get() || !text) {
      if (!item.get() && !text)
        return;
      continue;
    }
    if (strcmp(item.get(), text) == 0)
      return;
  }
  list.push_back(String::copy(text));
}

void strTrimLeft(char* text) {
  if (!text)
    return;
  char* p = text;
  while (isBlank(*p))
    ++p;
  if (p != text)
    memmove(text, p, strlen(p) + 1);
}

void strTrimRight(char* text) {
  if (!text)
    return;
  size_t n = strlen(text);
  while (n > 0 && isBlank(text[n - 1]))
    --n;
  text[n] = '\0';
}

void strRemoveChars(char* text, const char* set) {
  if (!text || !set || !*set)
    return;
  // The write cursor never passes the read cursor, so the removal compacts in place.
  char* w = text;
  for (const char* r = text; *r; ++r)
    if (!strchr(set, *r))
      *w++ = *r;
  *w = '\0';
}

void strToUpperAscii(char* text) {
  for (char* p = text; p && *p; ++p)
    *p = upperAscii(*p);
}

void strToLowerAscii(char* text) {
  for (char* p = text; p && *p; ++p)
    *p = lowerAscii(*p);
}

void strToUpper(char* text) {
  for (char* p = text; p && *p; ++p)
    *p = static_cast<char>(toupper(static_cast<unsigned char>(*p)));
}

void strToLower(char* text) {
  for (char* p = text; p && *p; ++p)
    *p = static_cast<char>(tolower(static_cast<unsigned char>(*p)));
}

void strInsertEvery(String& holder, char byte, int n) {
  if (n <= 0 || !holder.get())
    return;
  std::string out;
  int inCharacter = 0;  // characters since the last insertion
  for (const char* p = holder.get(); *p;) {
    // One character: a byte and the continuation bytes that follow it.
    const char* next = p + 1;
    // The terminator is not a continuation byte, so this scan stops at the end.
    while ((static_cast<unsigned char>(*next) & 0xC0) == 0x80)
      ++next;
    // Example with n 2 on "abcde": the byte goes before the third and fifth characters, giving
    // "ab-cd-e"; a multi-byte character counts as one.
    if (inCharacter == n) {
      out += byte;
      inCharacter = 0;
    }
    out.append(p, next);
    ++inCharacter;
    p = next;
  }
  holder = ownedCopy(out);
}

uint32_t extractMnemonic(char* text, char** position) {
  if (position)
    *position = nullptr;
  if (!text)
    return 0;
  uint32_t accelerator = 0;
  bool seen = false;
  char* w = text;
  for (char* r = text; *r;) {
    if (*r != '&') {
      *w++ = *r++;
      continue;
    }
    // A doubled marker writes one literal '&' and is never taken as a mnemonic.
    if (r[1] == '&') {
      *w++ = '&';
      r += 2;
      continue;
    }
    ++r;  // a single marker: dropped
    // Only the first single marker is considered; seen is set even when decoding yields no code
    // point, so later markers are only dropped. The position is w, where the marked character is
    // written next. Example: "Save &As" becomes "Save As" and returns 'A'; a trailing '&' is
    // dropped with no mnemonic.
    if (!seen && *r) {
      seen = true;
      const char* after = r + 1;
      unsigned char lead = static_cast<unsigned char>(*r);
      int cp = lead < 0x80 ? lead : utf8DecodeTail(lead, after, 4);
      if (cp > 0) {
        accelerator = static_cast<uint32_t>(cp);
        if (position)
          *position = w;
      }
    }
  }
  *w = '\0';
  return accelerator;
}

String urlEncode(const char* text, bool escapeHighBytes) {
  if (!text)
    return String();
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    unsigned char c = *p;
    // Space and all other punctuation are escaped, so "a b" gives "a%20b".
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 c == '*' || c == '-' || c == '.' || c == '_' || (c >= 0x80 && !escapeHighBytes);
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return ownedCopy(out);
}

String urlDecode(const char* text, bool plusIsSpace) {
  if (!text)
    return String();
  std::string out;
  for (const char* p = text; *p; ++p) {
    if (*p == '%') {
      int hi = hexDigitValue(p[1]);
      // p[2] is read only after p[1] has given a digit value.
      int lo = hi < 0 ? -1 : hexDigitValue(p[2]);
      if (lo < 0 || (hi == 0 && lo == 0))
        throw Exception("Bad percent encoding");
      // Example: "%41" gives 'A', and p then skips the two digits.
      out += static_cast<char>(hi << 4 | lo);
      p += 2;
    } else if (*p == '+' && plusIsSpace) {
      out += ' ';
    } else {
      out += *p;
    }
  }
  return ownedCopy(out);
}

}  // namespace plat
