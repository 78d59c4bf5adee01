/*
 * Opens and wraps connections on Unix-domain sockets. connectUnix builds the address and connects.
 * UnixIo hands the descriptor to io::FdIo and names the connection after the path and the peer's
 * user id. isUnixSocketAlive probes a path by connecting and sorting the resulting error. The
 * peer's path and credentials are read from the kernel on request, and the display form of the
 * path is cached per connection.
 */
#include "os/UnixIo.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

#include "io/EndpointName.h"
#include "os/SocketUtil.h"
#include "plat/Exception.h"

namespace os {

namespace {

constexpr size_t kPathMax = sizeof(sockaddr_un::sun_path);  // 108

}  // namespace

int connectUnix(const char* path, bool datagram, bool nonBlocking) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path must leave room for a terminating NUL in sun_path, which the zeroed address supplies.
  size_t length = strnlen(path, kPathMax);
  if (length >= kPathMax)
    throw plat::SystemException("UnixIo", ENAMETOOLONG);
  memcpy(address.sun_path, path, length);

  int fd = io::socketNoInherit(AF_UNIX, datagram ? SOCK_DGRAM : SOCK_STREAM, 0);
  if (fd < 0)
    throw plat::SystemException("socket", errno);
  try {
    if (nonBlocking)
      setBlocking(fd, false);
  } catch (...) {
    close(fd);
    throw;
  }
  // EINTR retries. Any other error, EAGAIN or EINPROGRESS on a non-blocking socket included,
  // closes the socket and throws with that error.
  while (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    int error = errno;
    if (error == EINTR)
      continue;
    close(fd);
    throw plat::SystemException("connect", error);
  }
  return fd;
}

std::string unixDisplayName(const char* path) {
  std::string out = "[unix:";
  const char* p = path ? path : "";
  while (true) {
    const char* slash = strchr(p, '/');
    // Each component is escaped separately so the '/' separators stay as they are; a null path is
    // treated as empty.
    std::string component(p, slash ? static_cast<size_t>(slash - p) : strlen(p));
    out += io::escapeName(component.c_str());
    if (!slash)
      break;
    out += '/';
    p = slash + 1;
  }
  out += ']';
  return out;
}

bool isUnixSocketAlive(const char* path, bool datagram) {
  try {
    // Stream probes are non-blocking, so a full listen queue shows up as EAGAIN instead of a wait;
    // datagram probes connect blocking.
    int fd = connectUnix(path, datagram, !datagram);
    (new UnixIo(path, fd, datagram))->shutdown(false, false);
    return true;
  } catch (const plat::SystemException& e) {
    int error = e.error();
    // A name that is too long, and any other error, is rethrown to the caller.
    if (error == ECONNREFUSED || error == ENOENT || error == EDESTADDRREQ)
      return false;
    if (!datagram && error == EAGAIN)
      return true;
    throw;
  }
}

// A negative fd connects here, blocking, before the base class is built.
UnixIo::UnixIo(const char* path, int fd, bool datagram)
    : io::FdIo(fd < 0 ? connectUnix(path, datagram, false) : fd, true, false, -1, -1, true) {
  name = "<unix-";
  name += fd < 0 ? "client-" : "server-";
  name += path ? path : "anon";
  try {
    // Credentials are optional for the name: a failing SO_PEERCRED only leaves out the uid part.
    name += "-uid-" + std::to_string(getPeerEuid());
  } catch (const plat::SystemException&) {
    // the peer's credentials are not known: the name goes without them
  }
  name += ">";
  flags.insert("secureTransport");
}

const char* UnixIo::getPeerName() {
  // Computed once; an empty result is cached too, so later calls do not ask again.
  if (!peerName_) {
    peerName_.emplace();
    sockaddr_un address{};
    socklen_t length = sizeof(address);
    // At least 3 bytes and a leading '/' mean a pathname peer; an unnamed peer reports only the
    // family field, and an abstract one starts with NUL.
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0 && length >= 3 &&
        address.sun_path[0] == '/') {
      // The reported length minus the family field, capped at sun_path's size. For "/tmp/sock" the
      // kernel reports 12, giving 10 bytes, and strnlen drops the trailing NUL to leave 9.
      size_t pathBytes = std::min<size_t>(length - offsetof(sockaddr_un, sun_path), kPathMax);
      std::string path(address.sun_path, strnlen(address.sun_path, pathBytes));
      *peerName_ = unixDisplayName(path.c_str());
    }
  }
  return peerName_->c_str();
}

uid_t UnixIo::getPeerEuid() {
  ucred credentials{};
  socklen_t length = sizeof(credentials);
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
    throw plat::SystemException("getPeerEuid", errno);
  // struct ucred holds three 32-bit values (pid, uid, gid); any other size is refused with EINVAL.
  if (length != 12)
    throw plat::SystemException("getPeerEuid", EINVAL);
  return credentials.uid;
}

void UnixIo::checkPeerUid(uid_t uid) {
  if (getPeerEuid() != uid)
    throw plat::Exception("namedPipeCredCheck: uid mismatch");
}

}  // namespace os
