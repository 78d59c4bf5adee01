/*
 * Constructors of the stream exceptions. Each passes its message to plat::Exception and records a
 * type name with setTypeName, except BlockException, which sets none.
 */
#include "rdr/Exceptions.h"

namespace rdr {

EndOfStream::EndOfStream(const char* message) : plat::Exception(message) { setTypeName("EndOfStream"); }

EndOfStream::EndOfStream() { setTypeName("EndOfStream"); }

// Starts from the protected EndOfStream constructor, which takes no message, and then appends its
// own message.
ZlibEndOfStream::ZlibEndOfStream() {
  appendMessage("End of zlib stream");
  setTypeName("ZlibEndOfStream");
}

EndOfMsg::EndOfMsg() : plat::Exception("End of message") { setTypeName("EndOfMsg"); }

BlockException::BlockException() : plat::Exception("Reading from InStream would block") {}

StringTooLongException::StringTooLongException() : plat::Exception("String exceeds maximum length") {
  setTypeName("StringTooLongException");
}

FrameException::FrameException(const char* message) : plat::Exception(message) {
  setTypeName("FrameException");
}

OutStreamFull::OutStreamFull() : plat::Exception("OutStream full") { setTypeName("OutStreamFull"); }

}  // namespace rdr
