// Arguments of a translated text and their expansion into its %S, %D and %X
// directives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plat/String.h"

namespace loc {

class ArgList {
public:
  enum Type : uint32_t { Signed = 0, Unsigned = 1, Text = 2 };
  struct Arg {
    Type type;
    int32_t sval;
    uint32_t uval;
    const char* str;
  };

  ArgList() = default;
  // ArgList{"name", 5, 7u}: each value appended by the overloads below.
  template <typename... T>
  explicit ArgList(const T&... values) {
    args_.reserve(sizeof...(values));
    (add(values), ...);
  }

  ArgList& add(int32_t value) { return push({Signed, value, 0, nullptr}); }
  ArgList& add(uint32_t value) { return push({Unsigned, 0, value, nullptr}); }
  // The text is referenced, not copied: it must outlive the expansion.
  ArgList& add(const char* value) { return push({Text, 0, 0, value}); }
  ArgList& add(const std::string& value) { return add(value.c_str()); }
  ArgList& add(const plat::String& value) { return add(value.c_str()); }

  size_t size() const { return args_.size(); }
  const Arg& operator[](size_t i) const { return args_[i]; }

private:
  ArgList& push(Arg arg) {
    args_.push_back(arg);
    return *this;
  }

  std::vector<Arg> args_;
};

// Expands the directives of a raw text: "%%" gives "%"; "%" with an optional
// "+", ".<precision>" and "<position>$" (any order) then S, D or X takes an
// argument. A malformed directive leaves "%%" in the output and is logged as
// "Bad loc string for args - <text>".
void formatArgs(plat::String& out, const char* text, const ArgList& args);
plat::String formatArgs(const char* text, const ArgList& args);

}  // namespace loc
