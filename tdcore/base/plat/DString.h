// plat::DString: the growable, NUL-terminated UTF-8 text buffer used to build
// owned strings, with printf appends, replacement, wrapping and $-expansion.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <map>
#include <string>

#include "plat/Exception.h"
#include "plat/String.h"

namespace plat {

class DString {
public:
  using NameMap = std::map<std::string, std::string>;

  DString() = default;
  explicit DString(const char* text) { append(text); }
  DString(const DString& other);
  DString(DString&& other) noexcept;
  DString& operator=(const DString& other);
  DString& operator=(DString&& other) noexcept;
  ~DString();

  // The smallest power of two that is at least `size`, and at least 8.
  static int roundCapacity(int size);

  // New array of roundCapacity(size) bytes holding the old text (cut to
  // size - 1 bytes when it was longer).
  void grow(int size);
  // Grows when there is no array or it is smaller than `size`; 0 does nothing.
  void reserve(int size);

  // Append at most `length` bytes of `text` (-1: up to its NUL). appendRaw
  // with a null text still makes sure there is an (empty) text.
  void appendRaw(const char* text, int length = -1);
  void append(const char* text, int length = -1);
  void vappendf(const char* format, va_list args);
  void appendf(const char* format, ...) PLAT_PRINTF(2, 3);
  [[nodiscard]] static DString format(const char* format, ...) PLAT_PRINTF(1, 2);

  // Replaces bytes [start, end) by `length` bytes of `text` (-1: all);
  // ignored unless 0 <= start <= end <= length().
  void replace(int start, int end, const char* text, int length = -1);
  // Appends `count` copies of a code point; "Unicode out of range" above U+10FFFF.
  void appendRepeat(uint32_t codePoint, int count);
  // Appends `text` with every occurrence of `find` replaced by `with` (null:
  // removed). An empty `find` is a fatal assertion.
  void appendReplacingAll(const char* text, const char* find, const char* with);
  void replaceAll(const char* find, const char* with);
  // Replaces invalid UTF-8 by U+FFFD; true when something was replaced.
  bool makeValidUtf8();
  // Re-flows the text to `width` display columns; wrapped lines start with
  // `indent` spaces.
  void wordWrap(int width, int indent);

  // "$NAME", "${NAME}" and "$$" expanded from `names`, then (when asked) the
  // environment; strict: an unknown name throws.
  [[nodiscard]] static DString expandVars(const char* text, const NameMap* names, bool strict,
                                          bool useEnvironment);

  // The text, or null when there is no array yet.
  const char* get() const { return buffer_; }
  char* data() { return buffer_; }
  const char* c_str() const { return buffer_ ? buffer_ : ""; }
  int length() const;
  int capacity() const { return capacity_; }
  bool empty() const { return !buffer_ || !*buffer_; }
  // Keeps the array, empties the text.
  void clear();
  // Hands the heap text over; the DString is left without an array.
  [[nodiscard]] String release();

private:
  // Makes room for `extra` more bytes after a text of `used` bytes.
  void ensureRoom(int64_t used, int64_t extra);

  char* buffer_ = nullptr;
  int capacity_ = 0;
};

}  // namespace plat
