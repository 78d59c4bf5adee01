/*
 * Keeps a stack of X error traps: each ErrorCatcher saves the previous innermost trap and Xlib
 * handler and restores both on destruction. The static handler stores each error's code in the
 * innermost trap and logs it, and check() throws any stored code as XErrorException.
 */
#include "tx/ErrorCatcher.h"

#include <cstdio>

#include "plat/LogSrc.h"
#include "plat/StrUtil.h"
#include "tx/TXDisplay.h"

namespace tx {

namespace {

plat::LogSrc vlog("ErrorCatcher");

// The innermost trap.
ErrorCatcher* curr = nullptr;

}  // namespace

XErrorException::XErrorException(int code, const char* what) : plat::Exception(what ? what : ""), code_(code) {
  setTypeName("XError");
  // Example: what "X Error" with code 3 gives "X Error: <server text> (3)"; with no display the
  // server text is empty.
  if (*message_)
    appendMessage(": ");
  char text[kTextSize] = "";
  if (display)
    XGetErrorText(display, code, text, sizeof text);
  appendMessage(text);
  char number[16];
  snprintf(number, sizeof number, " (%d)", code);
  appendMessage(number);
}

bool hasOutstandingRequests(Display* d) { return NextRequest(d) - 1 != LastKnownRequestProcessed(d); }

ErrorCatcher::ErrorCatcher(int logLevel) : previous_(curr), logLevel_(logLevel) {
  // Syncing before installing sends errors of earlier requests to the previous handler, not to
  // this trap.
  if (display && hasOutstandingRequests(display))
    XSync(display, False);
  curr = this;
  savedHandler_ = XSetErrorHandler(&ErrorCatcher::handler);
}

ErrorCatcher::~ErrorCatcher() {
  PLAT_ASSERT(curr == this);
  if (syncOnDestroy_ && display && hasOutstandingRequests(display))
    XSync(display, False);
  curr = previous_;
  XSetErrorHandler(savedHandler_);
}

void ErrorCatcher::check(const char* what, bool syncOnDestroy) {
  // Without this sync, an error from a request still in flight could arrive after errorCode_ is
  // tested and be missed.
  if (display && hasOutstandingRequests(display))
    XSync(display, False);
  syncOnDestroy_ = syncOnDestroy;
  if (errorCode_)
    throw XErrorException(errorCode_, what);
}

int ErrorCatcher::handler(Display*, XErrorEvent* event) {
  if (!curr)
    return 0;
  curr->errorCode_ = event->error_code;
  XErrorException e(event->error_code, "X Error");
  vlog.writef(curr->logLevel_, "%s", e.message());
  return 0;
}

}  // namespace tx
