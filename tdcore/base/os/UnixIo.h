// Connections over Unix-domain sockets: connecting to a socket path, wrapping
// an accepted connection, the peer's user id from the kernel, and whether a
// socket path has a live listener.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "io/FdIo.h"

namespace os {

// A new socket connected to path. A path of 108 bytes or more throws
// plat::SystemException "UnixIo" (ENAMETOOLONG) before any socket is made;
// otherwise failures throw "socket", "setBlocking" or "connect" (the socket
// is closed first).
int connectUnix(const char* path, bool datagram, bool nonBlocking);

// "[unix:<path>]" with each component of the path escaped for display.
std::string unixDisplayName(const char* path);

// Whether something listens on path: false when nobody does (refused, no such
// file); true for a stream listener whose queue is full. Other failures throw.
bool isUnixSocketAlive(const char* path, bool datagram);

class UnixIo : public io::FdIo {
public:
  // fd below 0: connects to path as a client; otherwise takes fd (a server's
  // accepted connection; path may then be null). The socket is owned and
  // non-blocking, without time-outs. Named "<unix-client-/path-uid-N>" or
  // "<unix-server-anon-uid-N>" (the uid part when the peer's is known).
  UnixIo(const char* path, int fd, bool datagram);

  // The peer's socket path in display form; empty for an unnamed or abstract
  // peer.
  const char* getPeerName() override;
  // The peer's effective user id (SO_PEERCRED); throws plat::SystemException
  // "getPeerEuid".
  uid_t getPeerEuid();
  // Throws plat::Exception "namedPipeCredCheck: uid mismatch" when the peer
  // runs as another user.
  void checkPeerUid(uid_t uid);

protected:
  ~UnixIo() override = default;

private:
  std::optional<std::string> peerName_;
};

}  // namespace os
