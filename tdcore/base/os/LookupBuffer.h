// The buffer that the re-entrant user and group database calls fill with a
// record's strings: 1024 bytes at the start of every lookup, doubled while the
// call reports ERANGE, and wiped before release or shrinking when secure.
#pragma once

#include <cstddef>
#include <vector>

namespace os {

class LookupBuffer {
public:
  LookupBuffer() = default;
  ~LookupBuffer();
  LookupBuffer(const LookupBuffer&) = delete;
  LookupBuffer& operator=(const LookupBuffer&) = delete;

  // Back to 1024 bytes: a buffer of 1024 to 2049 bytes is cut (its tail wiped
  // when secure); any other size is replaced.
  void reset();
  // Twice the size; the old contents are wiped when secure.
  void grow();

  char* data() { return bytes_.data(); }
  size_t size() const { return bytes_.size(); }

  bool secure = false;

private:
  void replace(size_t size);

  std::vector<char> bytes_;
};

}  // namespace os
