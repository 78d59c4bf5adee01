/*
 * Starts with a descriptor object that has no descriptor (-1). open() opens the display and points
 * the object at the X connection, and destruction shuts the object down without closing that
 * connection.
 */
#include "ui/TXDisplayManager.h"

#include "io/FdIo.h"
#include "tx/TXDisplay.h"

namespace tx {

TXDisplayManager::TXDisplayManager() : fdIo_(new io::FdIo(-1, false, false, -1, -1, false)) {}

TXDisplayManager::~TXDisplayManager() { fdIo_->shutdown(flushOnShutdown_, tellOnShutdown_); }

void TXDisplayManager::open() {
  initDisplay(nullptr);
  fdIo_->setFd(ConnectionNumber(display), false, -1, -1, false);
  fdIo_->setHandler(this, true);
}

}  // namespace tx
