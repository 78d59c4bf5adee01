// A descriptor served by the thread's descriptor manager.
#pragma once

namespace io {

class FdHandler {
public:
  explicit FdHandler(int fd = -1, bool ownFd = true) : fd(fd), ownFd(ownFd) {}
  // Closes the descriptor when owned.
  virtual ~FdHandler();
  FdHandler(const FdHandler&) = delete;
  FdHandler& operator=(const FdHandler&) = delete;

  // Readable, in an exceptional state, or marked readable.
  virtual void handleReadable() = 0;
  // Writable, or marked writable.
  virtual void handleWritable() {}
  virtual void handleError(int /*error*/) {}
  virtual void handleOther() {}
  // The manager this handler is registered with is going away.
  virtual void managerDestroyed() {}

  int fd;
  bool ownFd;
};

}  // namespace io
