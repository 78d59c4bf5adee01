/*
 * Creates and adjusts descriptors so that child processes started with exec do not inherit them
 * unless a caller asks, and prepares the process for descriptor I/O. Each creator first tries the
 * atomic close-on-exec form (SOCK_CLOEXEC, F_DUPFD_CLOEXEC, dup3, pipe2, accept4). When the system
 * rejects it, the creator falls back to the plain call followed by setInheritableNoThrow, and
 * file-level flags remember the rejection so later calls go straight to the fallback.
 * initProcessForFds saves the descriptor limit that restoreProcessForFds later sets back in a
 * forked child. A process-wide DSCP value from setDscp is applied to sockets as they are bound
 * (datagram), accepted or connected (non-stream).
 */
#include "os/SocketUtil.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "plat/DynFn.h"
#include "plat/Exception.h"
#include "plat/LogSrc.h"

namespace {

plat::LogSrc vlog("SocketUtil");

// Set by the first initProcessForFds even when the limit calls fail, so ensureProcessForFds runs
// it only once.
bool processReady = false;
// The RLIMIT_NOFILE values seen before lowering; restoreProcessForFds puts back only the soft
// part.
bool limitSaved = false;
rlimit savedLimit{};
// Cleared after the first SOCK_CLOEXEC rejection (EINVAL or EPROTONOSUPPORT); shared by
// socketNoInherit and socketPairNoInherit.
bool cloexecFlagsWork = true;
// Cleared once F_DUPFD_CLOEXEC proves unusable, after which dupNoInherit goes straight to dup plus
// fcntl.
bool dupfdCloexecWorks = true;
// A value of 0 or below makes applyDscp leave sockets unmarked.
int dscp = 0;

using Accept4Fn = int (*)(int, sockaddr*, socklen_t*, int);
using Pipe2Fn = int (*)(int*, int);

// Looked up once, on first use; a null result from as<...>() selects the plain-call fallback in
// the callers.
plat::DynFn& accept4Fn() {
  static plat::DynFn fn("c[6,7]", "accept4");
  return fn;
}

plat::DynFn& pipe2Fn() {
  static plat::DynFn fn("c[6,7]", "pipe2");
  return fn;
}

// Closes fd keeping errno.
void closeKeepErrno(int fd) {
  // Keeps errno so that a caller's exception reports the failing fcntl rather than anything close
  // sets.
  int saved = errno;
  close(fd);
  errno = saved;
}

}  // namespace

namespace os {

void initProcessForFds() {
  struct sigaction current {};
  // Only a default SIGPIPE disposition is replaced; a handler or an earlier SIG_IGN is left alone.
  // Once SIGPIPE is ignored, a write to a closed peer fails with EPIPE instead of killing the
  // process.
  if (sigaction(SIGPIPE, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO) &&
      current.sa_handler == SIG_DFL) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
  }
  // Marked before the limit work, so a failing getrlimit does not make ensureProcessForFds retry.
  processReady = true;
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) {
    vlog.error("%s", plat::SystemException("getrlimit(RLIMIT_NOFILE)", errno).message());
    return;
  }
  savedLimit = limit;
  limitSaved = true;
  // Only the soft limit is lowered and the hard limit stays: a soft limit of 1048576 becomes 1024,
  // while 256 is kept as it is.
  if (limit.rlim_cur <= 1024)
    return;
  limit.rlim_cur = 1024;
  if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
    vlog.error("%s", plat::SystemException("setrlimit(RLIMIT_NOFILE)", errno).message());
}

void ensureProcessForFds() {
  if (!processReady)
    initProcessForFds();
}

void restoreProcessForFds(bool restoreLimit) {
  // Unconditional: the child gets the default SIGPIPE action even if the parent's was never
  // changed.
  signal(SIGPIPE, SIG_DFL);
  if (restoreLimit && limitSaved) {
    rlimit limit{};
    // Reads the current limits so that only the soft value is set back and the hard value now in
    // force is kept.
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
      limit.rlim_cur = savedLimit.rlim_cur;
      setrlimit(RLIMIT_NOFILE, &limit);
    }
  }
}

bool setInheritableNoThrow(int fd, bool inheritable, bool closeOnFailure) {
  int flags = fcntl(fd, F_GETFD);
  if (flags >= 0) {
    // Only FD_CLOEXEC changes; other descriptor flags are preserved.
    flags = inheritable ? (flags & ~FD_CLOEXEC) : (flags | FD_CLOEXEC);
    if (fcntl(fd, F_SETFD, flags) == 0)
      return true;
  }
  // With closeOnFailure the descriptor is closed, so after a false result the caller must neither
  // use nor close it; errno still holds the fcntl error.
  if (closeOnFailure)
    closeKeepErrno(fd);
  return false;
}

void setInheritable(int fd, bool inheritable, bool closeOnFailure) {
  if (!setInheritableNoThrow(fd, inheritable, closeOnFailure))
    throw plat::SystemException("setInheritable", errno);
}

bool getInheritable(int fd) {
  int flags = fcntl(fd, F_GETFD);
  if (flags < 0)
    throw plat::SystemException("getInheritable", errno);
  return !(flags & FD_CLOEXEC);
}

void setBlocking(int fd, bool blocking) {
  if (fcntl(fd, F_SETFL, blocking ? 0 : O_NONBLOCK) < 0)
    throw plat::SystemException("setBlocking", errno);
}

int dupNoInherit(int fd) {
  // The body runs at most once. On EBADF a plain dup is tried: if it succeeds, the command is
  // treated as unusable; if it also fails, the EBADF is thrown. EINVAL also disables the command
  // and falls through to the dup below.
  while (dupfdCloexecWorks) {
    int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy >= 0)
      return copy;
    int err = errno;
    if (err == EBADF) {
      int plain = dup(fd);
      if (plain >= 0) {
        setInheritable(plain, false, true);
        dupfdCloexecWorks = false;
        return plain;
      }
      errno = err;
    }
    if (err != EINVAL)
      throw plat::SystemException("fcntl(F_DUPFD_CLOEXEC)", err);
    dupfdCloexecWorks = false;
  }
  int copy = dup(fd);
  if (copy < 0)
    throw plat::SystemException("dup", errno);
  setInheritable(copy, false, true);
  return copy;
}

bool dup2NoInheritNoThrow(int oldFd, int newFd) {
  // Equal descriptors are rejected with EINVAL, as dup3 does, instead of being a no-op as with
  // dup2.
  if (oldFd == newFd) {
    errno = EINVAL;
    return false;
  }
  // Called through syscall() so that a kernel without dup3 answers ENOSYS, the only error that
  // selects the dup2 fallback.
  if (syscall(SYS_dup3, oldFd, newFd, O_CLOEXEC) >= 0)
    return true;
  if (errno != ENOSYS)
    return false;
  if (dup2(oldFd, newFd) < 0)
    return false;
  // newFd is closed when close-on-exec cannot be set on it.
  return setInheritableNoThrow(newFd, false, true);
}

void dup2NoInherit(int oldFd, int newFd) {
  if (!dup2NoInheritNoThrow(oldFd, newFd))
    throw plat::SystemException("dup2", errno);
}

int closeFd(int fd) { return close(fd); }

}  // namespace os

namespace io {

int socketNoInherit(int domain, int type, int protocol) {
  os::ensureProcessForFds();
  // Any other socket() error returns -1 with errno intact and leaves the flag set.
  if (cloexecFlagsWork) {
    int fd = socket(domain, type | SOCK_CLOEXEC, protocol);
    if (fd >= 0)
      return fd;
    if (errno != EINVAL && errno != EPROTONOSUPPORT)
      return -1;
    cloexecFlagsWork = false;
  }
  int fd = socket(domain, type, protocol);
  if (fd < 0)
    return -1;
  // The helper closes fd on failure, so a -1 result never leaves a descriptor open.
  if (!os::setInheritableNoThrow(fd, false, true))
    return -1;
  return fd;
}

void socketPairNoInherit(int sv[2]) {
  if (cloexecFlagsWork) {
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) == 0)
      return;
    if (errno != EINVAL && errno != EPROTONOSUPPORT)
      throw plat::SystemException("socketpair", errno);
    cloexecFlagsWork = false;
  }
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0)
    throw plat::SystemException("socketpair", errno);
  // closeOnFailure is false so that both ends are closed together below, after errno is saved.
  if (!os::setInheritableNoThrow(sv[0], false, false) || !os::setInheritableNoThrow(sv[1], false, false)) {
    int err = errno;
    close(sv[0]);
    close(sv[1]);
    throw plat::SystemException("setInheritable", err);
  }
}

void pipeNoInherit(int fds[2]) {
  // pipe2 with O_CLOEXEC when the symbol was found; otherwise pipe followed by an fcntl on each
  // end.
  if (auto fn = pipe2Fn().as<Pipe2Fn>()) {
    if (fn(fds, O_CLOEXEC) != 0)
      throw plat::SystemException("pipe2", errno);
    return;
  }
  if (pipe(fds) != 0)
    throw plat::SystemException("pipe", errno);
  if (!os::setInheritableNoThrow(fds[0], false, false) || !os::setInheritableNoThrow(fds[1], false, false)) {
    int err = errno;
    close(fds[0]);
    close(fds[1]);
    throw plat::SystemException("setInheritable", err);
  }
}

int acceptNoInherit(int listenFd) {
  auto fn = accept4Fn().as<Accept4Fn>();
  while (true) {
    int fd;
    // accept4 sets close-on-exec atomically. Otherwise the peer address is read into a 128-byte
    // buffer and discarded, and setInheritable closes the new socket and throws if fcntl fails.
    if (fn) {
      fd = fn(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    } else {
      alignas(sockaddr_storage) unsigned char address[128];
      socklen_t length = sizeof address;
      fd = accept(listenFd, reinterpret_cast<sockaddr*>(address), &length);
      if (fd >= 0)
        os::setInheritable(fd, false, true);
    }
    if (fd >= 0) {
      // Accepted sockets are where stream connections get their DSCP marking.
      applyDscp(fd);
      return fd;
    }
    // An interrupted call retries; the three "nothing to take" errors return -1; any other error
    // throws.
    if (errno == EINTR)
      continue;
    if (errno == EAGAIN || errno == ECONNABORTED || errno == EPERM)
      return -1;
    throw plat::SystemException("accept", errno);
  }
}

int bindSocket(const sockaddr* address, socklen_t length, int type, bool reusePort) {
  int fd = socketNoInherit(address->sa_family, type, 0);
  if (fd < 0)
    throw plat::SystemException("socket", errno);
  // Saves errno before close so the thrown error is that of the failing call.
  auto fail = [fd](const char* call) {
    int err = errno;
    close(fd);
    throw plat::SystemException(call, err);
  };
  int one = 1;
  // SO_REUSEADDR is set only for stream sockets, so a listener can rebind while old connections
  // linger in TIME_WAIT.
  if (type == SOCK_STREAM && setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0)
    fail("setsockopt");
  if (reusePort && setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one) != 0)
    fail("setsockopt");
  // Restricts IPv6 sockets to IPv6; a failure is only logged and binding goes on.
  if (address->sa_family == AF_INET6 && setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one) != 0)
    vlog.debug("%s", plat::SystemException("setsockopt(IPV6_V6ONLY)", errno).message());
  if (bind(fd, address, length) != 0)
    fail("bind");
  // Datagram sockets are marked at bind; stream sockets are marked by acceptNoInherit as
  // connections arrive.
  if (type == SOCK_DGRAM)
    applyDscp(fd);
  return fd;
}

void connectSocket(int fd, const sockaddr* address, socklen_t length, int type) {
  // EINTR restarts connect. EINPROGRESS from a non-blocking socket counts as success, and the
  // caller learns the outcome when the socket becomes writable.
  while (connect(fd, address, length) != 0) {
    if (errno == EINTR)
      continue;
    if (errno == EINPROGRESS)
      break;
    throw plat::SystemException("connect", errno);
  }
  // Stream sockets are not marked here.
  if (type != SOCK_STREAM)
    applyDscp(fd);
}

int connectNew(const sockaddr* address, socklen_t length, int type, bool blocking) {
  int fd = socketNoInherit(address->sa_family, type, 0);
  if (fd < 0)
    throw plat::SystemException("socket", errno);
  // Any failure after socket() closes the new descriptor before the exception leaves.
  try {
    if (!blocking && fcntl(fd, F_SETFL, O_NONBLOCK) < 0)
      throw plat::SystemException("setBlocking", errno);
    connectSocket(fd, address, length, type);
  } catch (...) {
    close(fd);
    throw;
  }
  return fd;
}

int setSocketBufferSize(int fd, int wanted, int option, const char* optionName) {
  auto current = [&]() {
    int size = 0;
    socklen_t len = sizeof size;
    if (getsockopt(fd, SOL_SOCKET, option, &size, &len) != 0)
      throw plat::SystemExceptionFmt("getsockopt(%s)", errno, optionName);
    return size;
  };
  int now = current();
  // A size already at or above wanted, or a reading of 0 or below, is returned unchanged.
  if (now >= wanted || now <= 0)
    return now;
  while (setsockopt(fd, SOL_SOCKET, option, &wanted, sizeof wanted) != 0) {
    if (errno != ENOBUFS && errno != ENOMEM)
      throw plat::SystemExceptionFmt("setsockopt(%s)", errno, optionName);
    // On ENOBUFS or ENOMEM the request shrinks by a fifth per try. With wanted 1000000 and now
    // 65536 the tries are 800000, 640000, 512000 and so on, giving up with now once the request
    // falls to 65536 or below.
    wanted = wanted / 5 * 4;
    if (wanted <= now)
      return now;
  }
  // Returns the size read back, which the kernel may report differently from the value set.
  return current();
}

void setRecvBufferSize(int fd, int wanted) {
  int size = setSocketBufferSize(fd, wanted, SO_RCVBUF, "SO_RCVBUF");
  // Integer division: a size below 1024 is logged as 0 KiB.
  vlog.debug("Using receive buffer size of %d KiB", size / 1024);
}

void setSendBufferSize(int fd, int wanted) {
  int size = setSocketBufferSize(fd, wanted, SO_SNDBUF, "SO_SNDBUF");
  vlog.debug("Using send buffer size of %d KiB", size / 1024);
}

bool setPathMtuDiscovery(int fd, int family, bool discover) {
  bool v6 = family == AF_INET6;
  int level = v6 ? IPPROTO_IPV6 : IPPROTO_IP;
  int option = v6 ? IPV6_MTU_DISCOVER : IP_MTU_DISCOVER;
  struct Try {
    int value;
    const char* name;
  };
  // When discovery is wanted, PROBE is tried before DO; the first that succeeds returns true.
  const Try v6Discover[] = {{IPV6_PMTUDISC_PROBE, "IPV6_PMTUDISC_PROBE"}, {IPV6_PMTUDISC_DO, "IPV6_PMTUDISC_DO"}};
  const Try v4Discover[] = {{IP_PMTUDISC_PROBE, "IP_PMTUDISC_PROBE"}, {IP_PMTUDISC_DO, "IP_PMTUDISC_DO"}};
  const Try v6Dont[] = {{IPV6_PMTUDISC_DONT, "IPV6_PMTUDISC_DONT"}};
  const Try v4Dont[] = {{IP_PMTUDISC_DONT, "IP_PMTUDISC_DONT"}};
  const Try* tries = discover ? (v6 ? v6Discover : v4Discover) : (v6 ? v6Dont : v4Dont);
  int count = discover ? 2 : 1;
  for (int i = 0; i < count; i++) {
    if (setsockopt(fd, level, option, &tries[i].value, sizeof tries[i].value) == 0)
      return true;
  }
  // When every try fails, the last name tried is logged and the result is true for IPv6 and false
  // otherwise.
  int err = errno;
  vlog.debug(v6 ? "setsockopt(IPV6_MTU_DISCOVER,%s): %s" : "setsockopt(IP_MTU_DISCOVER,%s): %s",
             tries[count - 1].name, strerror(err));
  return v6;
}

void setDscp(int value) { dscp = value; }

void applyDscp(int fd) {
  if (dscp <= 0)
    return;
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  // The family is read from the socket itself. A getsockname failure, or any family other than
  // IPv4 and IPv6 (Unix sockets, for instance), leaves the socket unmarked.
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return;
  // DSCP fills the upper six bits of the TOS or traffic-class byte, so a DSCP of 46 is written as
  // 184.
  int value = dscp * 4;
  int rc = 0;
  if (address.ss_family == AF_INET)
    rc = setsockopt(fd, IPPROTO_IP, IP_TOS, &value, sizeof value);
  else if (address.ss_family == AF_INET6)
    rc = setsockopt(fd, IPPROTO_IPV6, IPV6_TCLASS, &value, sizeof value);
  else
    return;
  // A failed marking is only logged at debug level.
  if (rc != 0)
    vlog.debug("setsockopt(DSCP, %d): %s", dscp, strerror(errno));
}

void applyDscpIfValid(int fd) {
  if (fd >= 0)
    applyDscp(fd);
}

}  // namespace io
