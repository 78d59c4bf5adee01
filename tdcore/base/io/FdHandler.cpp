/*
 * Closes the descriptor on destruction only when it is owned and 0 or more.
 */
#include "io/FdHandler.h"

#include <unistd.h>

namespace io {

FdHandler::~FdHandler() {
  if (ownFd && fd >= 0)
    close(fd);
}

}  // namespace io
