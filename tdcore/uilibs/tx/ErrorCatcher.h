// Scoped trap for X protocol errors. While an ErrorCatcher exists, X errors
// are recorded and logged instead of ending the process; check() turns a
// recorded error into an XErrorException. Traps nest: the innermost one gets
// the errors, and they must end in reverse order of creation.
//
//   tx::ErrorCatcher ec(100);
//   XShmAttach(tx::display, &info);
//   ec.check("XShmAttach failed", false);   // throws on an error
#pragma once

#include <X11/Xlib.h>

#include "plat/Exception.h"

namespace tx {

// An X protocol error: "<what>: <server's error text> (<code>)"; type name "XError".
class XErrorException : public plat::Exception {
public:
  XErrorException(int code, const char* what);

  int code() const { return code_; }

private:
  int code_;
};

class ErrorCatcher {
public:
  // Completes the requests already issued (their errors are not charged to
  // this trap), then installs the trap. Caught errors are logged at logLevel.
  explicit ErrorCatcher(int logLevel);
  ~ErrorCatcher();
  ErrorCatcher(const ErrorCatcher&) = delete;
  ErrorCatcher& operator=(const ErrorCatcher&) = delete;

  // Completes the outstanding requests; throws XErrorException(code, what)
  // when an error was caught. syncOnDestroy says whether the destructor
  // completes requests issued after this call.
  void check(const char* what, bool syncOnDestroy);

  // The code of the last error caught, 0 while none.
  int errorCode() const { return errorCode_; }

private:
  static int handler(Display* display, XErrorEvent* event);

  ErrorCatcher* previous_;
  XErrorHandler savedHandler_ = nullptr;
  int errorCode_ = 0;
  int logLevel_;
  bool syncOnDestroy_ = true;
};

// Whether requests have been sent whose replies or errors have not been read.
bool hasOutstandingRequests(Display* display);

}  // namespace tx
