// rdr::StrWriter: appends text to an output stream (usually a MemOutStream)
// and keeps a 0 byte after the data, so the buffer always holds a C string.
#pragma once

#include "plat/Exception.h"
#include "rdr/OutStream.h"

namespace rdr {

class StrWriter {
public:
  explicit StrWriter(OutStream* os) : os_(os) {}

  // len below 0: the whole text; otherwise at most len bytes, never past the
  // text's first 0 byte. A null text appends nothing.
  StrWriter& append(const char* s, int len = -1);
  StrWriter& appendf(const char* format, ...) PLAT_PRINTF(2, 3);
  StrWriter& appendVf(const char* format, va_list args);
  // count copies of the code point, UTF-8 encoded; nothing for count below 1.
  StrWriter& appendChar(int codePoint, int count = 1);

  OutStream* stream() const { return os_; }

private:
  // Writes the 0 byte after the data without counting it.
  void terminate();
  // Makes the window at least `size` bytes long.
  void reserve(int size);

  OutStream* os_;
};

}  // namespace rdr
