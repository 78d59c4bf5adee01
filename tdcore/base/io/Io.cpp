/*
 * Implements IoOwner's moves and resets, which shut down any Io they let go of.
 */
#include "io/Io.h"

#include "plat/Exception.h"

namespace io {

void Io::markReadable() {
  PLAT_ASSERT_MSG(false, "Io::markReadable() not implemented for this Io");
}

IoOwner& IoOwner::operator=(IoOwner&& other) noexcept {
  if (this != &other) {
    // Read before reset, because the reset shuts down the old Io with this owner's previous flags.
    bool otherFlush = other.flush, otherTell = other.tellHandler;
    reset(other.release());
    flush = otherFlush;
    tellHandler = otherTell;
  }
  return *this;
}

void IoOwner::reset(Io* io) {
  Io* old = io_;
  io_ = io;
  if (old && old != io)
    old->shutdown(flush, tellHandler);
}

}  // namespace io
