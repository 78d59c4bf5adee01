// plat::String: an owned, NUL-terminated heap text released with free().
#pragma once

#include <cstddef>
#include <cstdlib>
#include <utility>

#include "plat/Exception.h"

namespace plat {

class String {
public:
  String() = default;
  // Takes ownership of a malloc'ed text (may be null).
  explicit String(char* owned) : text_(owned) {}
  String(const String&) = delete;
  String& operator=(const String&) = delete;
  String(String&& other) noexcept : text_(std::exchange(other.text_, nullptr)) {}
  String& operator=(String&& other) noexcept {
    if (this != &other)
      reset(std::exchange(other.text_, nullptr));
    return *this;
  }
  ~String() { free(text_); }

  // A heap copy of at most `length` bytes of `text` (-1: all); null stays null.
  static String copy(const char* text, int length = -1);
  // printf-style.
  static String format(const char* format, ...) PLAT_PRINTF(1, 2);

  const char* get() const { return text_; }
  char* data() { return text_; }
  const char* c_str() const { return text_ ? text_ : ""; }
  explicit operator bool() const { return text_ != nullptr; }

  char* release() { return std::exchange(text_, nullptr); }
  void reset(char* owned = nullptr) {
    if (owned != text_)
      free(std::exchange(text_, owned));
  }

private:
  char* text_ = nullptr;
};

}  // namespace plat
