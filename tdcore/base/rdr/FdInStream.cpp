/*
 * Buffered byte streams over a raw file descriptor, for reading and for writing. When the
 * descriptor would block, a blocking stream waits in selectFd, which retries select() after signal
 * interruptions until a time-out runs out. FdInStream::readData returns 0 only in non-blocking
 * mode; a zero-byte read is the end of the stream. FdOutStream::writeData either waits for the
 * descriptor, or reports a would-block to its optional Callback and returns 0, depending on
 * needWrite. Each stream closes its descriptor on destruction only when ownsFd is set.
 */
#include "rdr/FdInStream.h"

#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "plat/Exception.h"
#include "plat/LogSrc.h"
#include "plat/Time.h"

namespace rdr {

namespace {

plat::LogSrc vlog("FdOutStream");

constexpr int kDefaultInBufSize = 16800;

}  // namespace

bool selectFd(int fd, int timeoutMs, bool forRead, bool forWrite) {
  // FD_SET beyond FD_SETSIZE would write outside the fd_set, so such descriptors are refused
  // before any set is touched.
  if (fd < 0 || fd >= FD_SETSIZE)
    throw plat::SystemException("select", EMFILE);
  int64_t start = plat::getMonotonicTime();
  int left = timeoutMs;
  while (true) {
    // select() overwrites the sets and may change the time-out, so all of them are rebuilt on
    // every pass.
    fd_set readSet, writeSet;
    FD_ZERO(&readSet);
    FD_ZERO(&writeSet);
    if (forRead)
      FD_SET(fd, &readSet);
    if (forWrite)
      FD_SET(fd, &writeSet);
    timeval tv{};
    timeval* limit = nullptr;
    if (left >= 0) {
      // A positive finite limit waits one extra millisecond; INT_MAX is left as it is so the
      // addition cannot overflow, and 0 stays a pure poll. Example: left 1500 gives ms 1501, so tv
      // is 1 s and 501000 µs.
      int ms = left > 0 && left < INT_MAX ? left + 1 : left;
      tv.tv_sec = ms / 1000;
      tv.tv_usec = (ms % 1000) * 1000;
      limit = &tv;
    }
    int n = select(fd + 1, &readSet, &writeSet, nullptr, limit);
    if (n > 0)
      return true;
    if (n == 0)
      return false;
    if (errno != EINTR)
      throw plat::SystemException("select", errno);
    if (timeoutMs >= 0) {
      // After EINTR the deadline stays start + timeoutMs*10000 clock units, and the remainder is
      // rounded up to whole steps of 10000. Example: 123400 units left gives (123400 + 9999) /
      // 10000 = 13. A negative time-out skips this and keeps waiting without limit.
      int64_t remaining = (start + static_cast<int64_t>(timeoutMs) * 10000 + 9999 - plat::getMonotonicTime()) / 10000;
      left = static_cast<int>(std::clamp<int64_t>(remaining, 0, INT_MAX));
    }
  }
}

FdInStream::FdInStream(int fd, int bufSize)
    : BufferedNonBlockableInStream(bufSize < 0 ? kDefaultInBufSize : bufSize), fd_(fd) {}

FdInStream::FdInStream(FdInStream&& other) noexcept
    : BufferedNonBlockableInStream(std::move(other)),
      timeoutMs(other.timeoutMs),
      ownsFd(other.ownsFd),
      timedOut(other.timedOut),
      fd_(other.fd_) {
  // The moved-from stream is left with fd_ -1, so its destructor never closes the descriptor that
  // now belongs to this stream.
  other.fd_ = -1;
}

FdInStream::~FdInStream() {
  if (ownsFd && fd_ >= 0)
    close(fd_);
}

int FdInStream::readData(u8* dest, int max) {
  // Once the owner has marked a time-out, no read is attempted at all.
  if (timedOut)
    throw plat::TimedOut();
  while (true) {
    ssize_t n = read(fd_, dest, static_cast<size_t>(max));
    if (n > 0)
      return static_cast<int>(n);
    if (n == 0)
      throw EndOfStream("End of IO stream");
    if (errno == EINTR)
      continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK)
      throw plat::SystemException("read", errno);
    if (nonBlocking_)
      return 0;
    // Blocking mode only: wait until the descriptor is readable, then retry the read.
    if (!selectFd(fd_, timeoutMs, true, false))
      throw plat::TimedOut();
  }
}

FdOutStream::FdOutStream(int fd, int maxBufSize) : BufferedLazyOutStream(16384, maxBufSize), fd_(fd) {}

FdOutStream::~FdOutStream() {
  // The callback is dropped first, so the final flush makes no calls into an owner that may
  // already be going away; flush errors are swallowed.
  callback = nullptr;
  try {
    flushAll(false);
  } catch (const plat::Exception&) {
  }
  if (ownsFd && fd_ >= 0)
    close(fd_);
}

bool FdOutStream::shutdownWrite() {
  // With bytes still buffered the socket is not half-closed here; the callback is told in both
  // cases.
  if (unflushedBytes() == 0 && shutdown(fd_, SHUT_WR) != 0)
    throw plat::SystemException("shutdown(SHUT_WR)", errno);
  if (callback)
    callback->writeShutdown(this);
  return true;
}

int FdOutStream::writeData(const u8* data, int len, bool needWrite) {
  while (true) {
    ssize_t n = write(fd_, data, static_cast<size_t>(len));
    if (n >= 0) {
      // A write that took no bytes counts as blocked.
      if (callback)
        callback->outputBlocked(this, n == 0);
      return static_cast<int>(n);
    }
    if (errno == EINTR)
      continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // When the caller does not require progress, a would-block is reported to the callback and 0
      // bytes are returned.
      if (!needWrite) {
        if (callback)
          callback->outputBlocked(this, true);
        return 0;
      }
      if (selectFd(fd_, writeTimeoutMs_, false, true))
        continue;
      PLAT_ASSERT(doesThrowErrors());
      throw plat::TimedOut();
    }
    plat::SystemException e("write", errno);
    // When errors are not thrown, the failure is only logged and reported as 0 bytes written.
    if (doesThrowErrors())
      throw e;
    PLAT_ASSERT(!needWrite);
    vlog.debug("%s", e.message());
    return 0;
  }
}

}  // namespace rdr
