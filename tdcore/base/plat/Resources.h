// Files carried inside the program: byte blobs registered under file-like
// names before main and looked up later instead of opening a file.
#pragma once

#include <cstdint>
#include <map>

#include "plat/String.h"

namespace plat {

struct Resource {
  uint64_t size = 0;
  const void* data = nullptr;  // not owned; stays valid for the process
};

// Byte-wise order of names; a null name sorts before every other one.
struct ResourceNameLess {
  using is_transparent = void;
  static bool less(const char* a, const char* b);
  bool operator()(const String& a, const String& b) const { return less(a.get(), b.get()); }
  bool operator()(const String& a, const char* b) const { return less(a.get(), b); }
  bool operator()(const char* a, const String& b) const { return less(a, b.get()); }
};

using ResourceMap = std::map<String, Resource, ResourceNameLess>;

// The process-wide registry, created on first use (also by other static
// initialisers). Filled before main, only read afterwards: no lock.
ResourceMap& resourceRegistry();

// Registers (or re-registers) a blob under a copy of `name`.
void addResource(const char* name, uint64_t size, const void* data);

// The blob registered under exactly `name`, or {0, null}.
Resource findResource(const char* name);

}  // namespace plat
