// Helpers of the launch-pipe tests, which play the connecting child: reading
// the listener's token and computing the digest the child checks it against.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "crypto/Sha.h"
#include "plat/Hex.h"
#include "rdr/Types.h"

namespace testutil {

// The lower-case hex SHA-256 of bytes, as the "-hash" argument carries it.
inline std::string sha256Hex(const std::string& bytes) {
  crypto::Sha sha(256, false);
  sha.update(static_cast<int>(bytes.size()), reinterpret_cast<const rdr::u8*>(bytes.data()));
  rdr::u8 digest[32];
  sha.finish(digest, sizeof digest);
  return plat::binToHex(32, digest).c_str();
}

// Reads n bytes from fd; fewer when the input ends or fails first.
inline std::string readN(int fd, size_t n) {
  std::string out;
  char buf[64];
  while (out.size() < n) {
    ssize_t got = read(fd, buf, std::min(sizeof buf, n - out.size()));
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      break;
    out.append(buf, static_cast<size_t>(got));
  }
  return out;
}

}  // namespace testutil
