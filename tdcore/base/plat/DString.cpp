/*
 * Keeps UTF-8 text in a malloc'd array whose capacity is a power of two of at least 8 bytes, or in
 * no array at all, which reads as empty. Every growth path goes through ensureRoom, then reserve,
 * then grow, so the 1 GiB cap and the rounding apply everywhere. The length is recounted with
 * strlen on each call, so the text always ends at its first NUL. Whole-text rewrites (replaceAll,
 * makeValidUtf8, wordWrap) build a fresh DString and move it over this one.
 */
#include "plat/DString.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "plat/Utf8.h"

namespace plat {

namespace {

// Largest array a DString allocates; beyond it growth fails like an
// exhausted heap.
constexpr int kMaxCapacity = 1 << 30;

// A printf append whose vsnprintf keeps failing gives up after this many
// doubled guesses.
constexpr int kMaxFormatRetries = 8;

// Bytes allowed in an unbraced "$NAME": ASCII letters, digits and underscore.
bool isNameByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

// Copies the whole capacity, not just the text, so the copy keeps the same array size; a source
// with no array gives a copy with no array.
DString::DString(const DString& other) {
  if (other.buffer_) {
    buffer_ = static_cast<char*>(malloc(static_cast<size_t>(other.capacity_)));
    if (!buffer_)
      throw std::bad_alloc();
    memcpy(buffer_, other.buffer_, static_cast<size_t>(other.capacity_));
    capacity_ = other.capacity_;
  }
}

DString::DString(DString&& other) noexcept
    : buffer_(std::exchange(other.buffer_, nullptr)), capacity_(std::exchange(other.capacity_, 0)) {}

// Copy first, then move in: if the allocation throws, this string is left unchanged.
DString& DString::operator=(const DString& other) {
  if (this != &other) {
    DString copy(other);
    *this = std::move(copy);
  }
  return *this;
}

// Frees the old array before taking the other's, and leaves the other with no array and capacity
// 0.
DString& DString::operator=(DString&& other) noexcept {
  if (this != &other) {
    free(buffer_);
    buffer_ = std::exchange(other.buffer_, nullptr);
    capacity_ = std::exchange(other.capacity_, 0);
  }
  return *this;
}

DString::~DString() { free(buffer_); }

// Example: size 100 doubles 8, 16, 32, 64, 128 and returns 128. The cap check comes first, so the
// doubling never goes past 1 << 30 and cannot overflow.
int DString::roundCapacity(int size) {
  if (size > kMaxCapacity)
    throw std::bad_alloc();
  int capacity = 8;
  while (capacity < size)
    capacity *= 2;
  return capacity;
}

// Copies at most size - 1 bytes of the old text and terminates both there and at the last usable
// byte, so the new array always holds a terminated string even when it is smaller than the old
// text.
void DString::grow(int size) {
  if (size < 1)
    size = 1;
  int capacity = roundCapacity(size);
  char* array = static_cast<char*>(malloc(static_cast<size_t>(capacity)));
  if (!array)
    throw std::bad_alloc();
  size_t keep = 0;
  if (buffer_)
    keep = strnlen(buffer_, static_cast<size_t>(size - 1));
  if (keep)
    memcpy(array, buffer_, keep);
  array[keep] = '\0';
  array[size - 1] = '\0';
  free(buffer_);
  buffer_ = array;
  capacity_ = capacity;
}

void DString::reserve(int size) {
  if (size <= 0)
    return;
  if (!buffer_ || capacity_ < size)
    grow(size);
}

// Adds in 64 bits so that a huge extra fails with bad_alloc instead of wrapping to a small int.
void DString::ensureRoom(int64_t used, int64_t extra) {
  int64_t need = used + extra;
  if (need > kMaxCapacity)
    throw std::bad_alloc();
  reserve(static_cast<int>(need));
}

int DString::length() const { return buffer_ ? static_cast<int>(strlen(buffer_)) : 0; }

void DString::clear() {
  if (buffer_)
    buffer_[0] = '\0';
}

String DString::release() {
  capacity_ = 0;
  return String(std::exchange(buffer_, nullptr));
}

// A null text adds nothing but still reaches ensureRoom, so afterwards there is always an array
// holding at least an empty string.
void DString::appendRaw(const char* text, int length) {
  size_t add = 0;
  if (text)
    add = length < 0 ? strlen(text) : strnlen(text, static_cast<size_t>(length));
  // The text may be part of this string's own array, which growing frees.
  bool inside = text && buffer_ && text >= buffer_ && text < buffer_ + capacity_;
  // Keeps an offset rather than a pointer, because ensureRoom may move the text; the pointer is
  // rebuilt from the new array afterwards.
  ptrdiff_t offset = inside ? text - buffer_ : 0;
  int used = this->length();
  ensureRoom(used, static_cast<int64_t>(add) + 1);
  if (inside)
    text = buffer_ + offset;
  // memmove because, when no growth happens, the source may overlap the destination.
  if (add)
    memmove(buffer_ + used, text, add);
  buffer_[used + add] = '\0';
}

void DString::append(const char* text, int length) {
  if (!text)
    return;
  appendRaw(text, length);
}

// Guesses the output size from the format length and retries with room for the exact count
// vsnprintf reports. Example: 10 bytes used and "%d items" (8 bytes) reserve 19, so the capacity
// becomes 32 and the room 22. A negative result doubles the guess (64 at least) and gives up after
// kMaxFormatRetries.
void DString::vappendf(const char* format, va_list args) {
  if (!format)
    return;
  int used = length();
  int64_t guess = static_cast<int64_t>(strlen(format));
  int failures = 0;
  for (;;) {
    ensureRoom(used, guess + 1);
    size_t room = static_cast<size_t>(capacity_ - used);
    va_list attempt;
    // Each attempt formats from a fresh copy of args, because vsnprintf consumes the list it is
    // given.
    va_copy(attempt, args);
    int n = vsnprintf(buffer_ + used, room, format, attempt);
    va_end(attempt);
    if (n < 0) {
      // Undoes any partial output before retrying.
      buffer_[used] = '\0';
      if (++failures > kMaxFormatRetries)
        throw Exception("Failed to format text");
      guess = guess < 32 ? 64 : guess * 2;
      continue;
    }
    if (static_cast<size_t>(n) < room)
      return;
    guess = n;
  }
}

void DString::appendf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The catch calls va_end before rethrowing, so the variadic list is closed even when formatting
  // throws.
  try {
    vappendf(format, args);
  } catch (...) {
    va_end(args);
    throw;
  }
  va_end(args);
}

DString DString::format(const char* format, ...) {
  DString s;
  va_list args;
  va_start(args, format);
  try {
    s.vappendf(format, args);
  } catch (...) {
    va_end(args);
    throw;
  }
  va_end(args);
  return s;
}

void DString::replace(int start, int end, const char* text, int length) {
  int total = this->length();
  if (start < 0 || start > end || end > total)
    return;
  std::string with;
  if (text)
    with.assign(text, length < 0 ? strlen(text) : strnlen(text, static_cast<size_t>(length)));
  // The tail is copied out before ensureRoom, because growth may free the array it lives in; the
  // new text is also held in its own string for the same reason.
  std::string tail(c_str() + end);
  ensureRoom(start, static_cast<int64_t>(with.size() + tail.size()) + 1);
  memcpy(buffer_ + start, with.data(), with.size());
  memcpy(buffer_ + start + with.size(), tail.c_str(), tail.size() + 1);
}

// The code point is encoded before count is checked, so an out-of-range value throws even when
// count is below 1.
void DString::appendRepeat(uint32_t codePoint, int count) {
  char bytes[4];
  char* w = bytes;
  utf8Encode(codePoint, w);
  if (count < 1)
    return;
  int64_t each = w - bytes;
  int used = length();
  ensureRoom(used, each * count + 1);
  char* out = buffer_ + used;
  for (int i = 0; i < count; ++i, out += each)
    memcpy(out, bytes, static_cast<size_t>(each));
  *out = '\0';
}

// The assertion runs before the null check, so an empty find fails even with no text. Example:
// "a.b.c" with find "." and with "::" appends "a::b::c". The result is built in a separate string,
// so text may point into this string's own array.
void DString::appendReplacingAll(const char* text, const char* find, const char* with) {
  size_t findLen = find ? strlen(find) : 0;
  PLAT_ASSERT(findLen);
  if (!text)
    return;
  std::string out;
  size_t withLen = with ? strlen(with) : 0;
  const char* p = text;
  while (const char* hit = strstr(p, find)) {
    out.append(p, hit);
    out.append(with ? with : "", withLen);
    p = hit + findLen;
  }
  out.append(p);
  append(out.c_str(), static_cast<int>(out.size()));
}

void DString::replaceAll(const char* find, const char* with) {
  if (!buffer_)
    return;
  DString result;
  // Gives the result an array first, so a text that is removed completely still leaves an empty
  // string rather than no array.
  result.appendRaw("");
  result.appendReplacingAll(buffer_, find, with);
  *this = std::move(result);
}

bool DString::makeValidUtf8() {
  // With no array, or with text that is already valid, the string is not touched.
  if (!buffer_ || isValidUtf8(buffer_))
    return false;
  String clean = utf8Sanitize(buffer_);
  DString result;
  result.append(clean.get());
  *this = std::move(result);
  return true;
}

// A word moves to a new line only when the line already holds a word, so a single word wider than
// width stays on its line. Pending spaces are emitted only before the next word on the same line
// or before a newline, and they are dropped at a wrap. Example: with width 10 and indent 2, "aaaa
// bbbb cccc" becomes "aaaa bbbb" and then "  cccc".
void DString::wordWrap(int width, int indent) {
  if (!buffer_)
    return;
  if (indent < 0)
    indent = 0;
  std::string out;
  std::string spaces;  // spaces seen since the last word on this line
  int column = 0;
  bool lineHasWord = false;
  const char* p = buffer_;
  while (*p) {
    if (*p == '\n') {
      out += spaces;
      out += '\n';
      spaces.clear();
      column = 0;
      lineHasWord = false;
      ++p;
    } else if (*p == ' ') {
      spaces += ' ';
      ++p;
    } else {
      const char* start = p;
      while (*p && *p != ' ' && *p != '\n')
        ++p;
      int wordWidth = utf8Width(start, p);
      int spaceWidth = static_cast<int>(spaces.size());
      if (lineHasWord && column + spaceWidth + wordWidth > width) {
        out += '\n';
        out.append(static_cast<size_t>(indent), ' ');
        column = indent;
      } else {
        out += spaces;
        column += spaceWidth;
      }
      spaces.clear();
      out.append(start, p);
      column += wordWidth;
      lineHasWord = true;
    }
  }
  DString result;
  result.appendRaw(out.c_str(), static_cast<int>(out.size()));
  *this = std::move(result);
}

// Lookup order is names, then the environment, then strict; a non-strict unknown name expands to
// nothing. "${}" gives "$", "$$" gives "$", and a "$" followed by any other byte is dropped. An
// unclosed "${" takes the rest of the text as the name.
DString DString::expandVars(const char* text, const NameMap* names, bool strict,
                            bool useEnvironment) {
  DString out;
  out.appendRaw("");
  if (!text)
    return out;
  const char* p = text;
  while (*p) {
    const char* dollar = strchr(p, '$');
    if (!dollar) {
      out.append(p);
      break;
    }
    out.append(p, static_cast<int>(dollar - p));
    p = dollar + 1;
    std::string name;
    if (*p == '{') {
      const char* close = strchr(p + 1, '}');
      const char* stop = close ? close : p + 1 + strlen(p + 1);
      name.assign(p + 1, stop);
      p = close ? close + 1 : stop;
      if (name.empty()) {
        out.append("$");
        continue;
      }
    } else {
      const char* start = p;
      while (isNameByte(*p))
        ++p;
      name.assign(start, p);
      if (name.empty()) {
        if (*p == '$') {
          out.append("$");
          ++p;
        }
        continue;
      }
    }
    if (names) {
      auto it = names->find(name);
      if (it != names->end()) {
        out.append(it->second.c_str(), static_cast<int>(it->second.size()));
        continue;
      }
    }
    if (useEnvironment) {
      if (const char* value = getenv(name.c_str())) {
        out.append(value);
        continue;
      }
    }
    if (strict)
      throw Exception(1, "unknown environment variable: %s", name.c_str());
  }
  return out;
}

}  // namespace plat
