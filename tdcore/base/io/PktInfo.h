// Packet information of datagram sockets: the IP_PKTINFO / IPV6_PKTINFO
// control data through which a socket learns the local address a packet came
// to, and chooses the one a reply leaves from.
#pragma once

#include <sys/socket.h>

#include <cstdint>
#include <span>

namespace io {

class PktInfo {
public:
  // Asks the socket for packet information (family AF_INET or AF_INET6; other
  // families are ignored). Throws plat::SystemException
  // "setsockopt(IP_PKTINFO)" or "setsockopt(IPV6_RECVPKTINFO)".
  static void enable(int fd, int family, bool on);
  // Throws "getsockopt(IP_PKTINFO)" or "getsockopt(IPV6_RECVPKTINFO)".
  static bool isEnabled(int fd, int family);
  // Control-buffer bytes one packet's information takes: 40 for AF_INET6, 32
  // for AF_INET, 0 otherwise.
  static int controlSpace(int family);

  // Takes the first packet information of a received message; false when it
  // carries none. Malformed control data ends the search.
  bool fromMessage(const msghdr& msg);
  // Writes one control message choosing the stored local address into msg's
  // control buffer, which must hold controlSpace(family()) bytes, and sets
  // msg_controllen.
  void toMessage(msghdr& msg) const;

  // 0 before fromMessage found anything.
  int family() const { return family_; }
  unsigned interfaceIndex() const;
  // The packet's local address: 4 or 16 bytes.
  std::span<const uint8_t> localAddress() const;
  bool equals(const PktInfo& other) const;

private:
  int family_ = 0;
  // An in_pktinfo (12 bytes) or in6_pktinfo (20 bytes).
  alignas(8) uint8_t data_[20] = {};
};

}  // namespace io
