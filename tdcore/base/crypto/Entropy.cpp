/*
 * Fills a caller's buffer with kernel randomness, first through the getrandom system call and,
 * only when the kernel lacks that call, by reading the urandom device, or the random device if
 * urandom does not exist. The sources arrive as a Sources value: getEntropy passes the system
 * ones, while getEntropyFrom accepts any other call and paths.
 */
#include "crypto/Entropy.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "os/FdCloser.h"
#include "plat/Exception.h"

namespace os {

namespace entropy_detail {

namespace {

long systemGetrandom(void* buf, size_t len, unsigned flags) { return syscall(SYS_getrandom, buf, len, flags); }

}  // namespace

const Sources& systemSources() {
  static const Sources sources{&systemGetrandom, "/dev/urandom", "/dev/random"};
  return sources;
}

void getEntropyFrom(const Sources& sources, rdr::u8* buf, int len) {
  PLAT_ASSERT(len >= 0);
  size_t want = static_cast<size_t>(len);
  size_t got = 0;
  long rv = 0;
  // Large requests may come back short when a signal arrives: the rest is
  // asked for again.
  while (got < want) {
    // Flags are 0, and each call asks only for the bytes still missing, written after those
    // already received.
    rv = sources.getrandom(buf + got, want - got, 0);
    if (rv > 0) {
      got += static_cast<size_t>(rv);
      continue;
    }
    if (rv < 0 && errno == EINTR)
      continue;
    break;
  }
  if (got == want)
    return;
  // Only a kernel without the system call (ENOSYS) may fall through to the devices; any other
  // failure stops at this assertion.
  PLAT_ASSERT(rv == -1 && errno == ENOSYS);

  const char* path = sources.urandomPath;
  int fd = open(path, O_RDONLY | O_NOCTTY | O_CLOEXEC);
  // Only a missing urandom (ENOENT) moves on to random; any other open error is thrown with the
  // urandom path.
  if (fd < 0 && errno == ENOENT) {
    path = sources.randomPath;
    fd = open(path, O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT)
      throw plat::Exception("/dev/random not supported");
  }
  if (fd < 0)
    throw plat::SystemExceptionFmt("open(%s)", errno, path);
  FdCloser closer(fd);
  while (got < want) {
    ssize_t n = read(fd, buf + got, want - got);
    if (n > 0) {
      got += static_cast<size_t>(n);
    } else if (n == 0) {
      throw plat::Exception("no bytes from read(random)");
    } else if (errno != EINTR) {
      throw plat::SystemException("read(random)", errno);
    }
  }
}

}  // namespace entropy_detail

void getEntropy(rdr::u8* buf, int len) { entropy_detail::getEntropyFrom(entropy_detail::systemSources(), buf, len); }

}  // namespace os
