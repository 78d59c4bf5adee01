// The errors of the byte-stream library: end of data, would-block, over-long
// strings, framing and full output streams.
#pragma once

#include "plat/Exception.h"

namespace rdr {

// The end of the input: "End of in-memory input stream", "End of IO stream",
// "End of file".
class EndOfStream : public plat::Exception {
public:
  explicit EndOfStream(const char* message);

protected:
  EndOfStream();
};

// The end of the inflated data of a zlib stream.
class ZlibEndOfStream : public EndOfStream {
public:
  ZlibEndOfStream();
};

// The end of a framed message.
class EndOfMsg : public plat::Exception {
public:
  EndOfMsg();
};

// "Reading from InStream would block"; has no type name.
class BlockException : public plat::Exception {
public:
  BlockException();
};

// "String exceeds maximum length".
class StringTooLongException : public plat::Exception {
public:
  StringTooLongException();
};

// A malformed or oversized frame.
class FrameException : public plat::Exception {
public:
  explicit FrameException(const char* message);
};

// "OutStream full".
class OutStreamFull : public plat::Exception {
public:
  OutStreamFull();
};

}  // namespace rdr
