// os::FdCloser: closes a descriptor when it goes out of scope, unless the
// descriptor was released.
#pragma once

#include <unistd.h>

#include <utility>

namespace os {

class FdCloser {
public:
  explicit FdCloser(int fd) : fd_(fd) {}
  ~FdCloser() {
    if (fd_ >= 0)
      close(fd_);
  }
  FdCloser(const FdCloser&) = delete;
  FdCloser& operator=(const FdCloser&) = delete;

  int fd() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

private:
  int fd_;
};

}  // namespace os
