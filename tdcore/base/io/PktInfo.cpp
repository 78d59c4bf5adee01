/*
 * Enables and queries per-packet address information on IP datagram sockets, extracts it from a
 * received message's control data and writes the control message a reply needs. The raw in_pktinfo
 * or in6_pktinfo bytes live in data_, tagged by family_, which stays 0 until fromMessage finds an
 * entry of the exact expected size. toMessage and localAddress check family_ with
 * PLAT_ASSERT_THROW before using data_, so fromMessage has to succeed first.
 */
#include "io/PktInfo.h"

#include <netinet/in.h>

#include <cerrno>
#include <cstring>

#include "plat/Exception.h"

namespace io {

namespace {

constexpr size_t kHeaderSize = sizeof(cmsghdr);  // 16
// Rounds up to a multiple of 8, the step between control messages: an IPv4 entry of 16 + 12 = 28
// bytes advances 32, an IPv6 entry of 16 + 20 = 36 bytes advances 40.
constexpr size_t align8(size_t n) { return (n + 7) & ~size_t(7); }

}  // namespace

void PktInfo::enable(int fd, int family, bool on) {
  int value = on ? 1 : 0;
  if (family == AF_INET) {
    if (setsockopt(fd, IPPROTO_IP, IP_PKTINFO, &value, sizeof value) != 0)
      throw plat::SystemException("setsockopt(IP_PKTINFO)", errno);
  } else if (family == AF_INET6) {
    if (setsockopt(fd, IPPROTO_IPV6, IPV6_RECVPKTINFO, &value, sizeof value) != 0)
      throw plat::SystemException("setsockopt(IPV6_RECVPKTINFO)", errno);
  }
}

bool PktInfo::isEnabled(int fd, int family) {
  int value = 0;
  socklen_t length = sizeof value;
  if (family == AF_INET) {
    if (getsockopt(fd, IPPROTO_IP, IP_PKTINFO, &value, &length) != 0)
      throw plat::SystemException("getsockopt(IP_PKTINFO)", errno);
    return value != 0;
  }
  if (family == AF_INET6) {
    if (getsockopt(fd, IPPROTO_IPV6, IPV6_RECVPKTINFO, &value, &length) != 0)
      throw plat::SystemException("getsockopt(IPV6_RECVPKTINFO)", errno);
    return value != 0;
  }
  return false;
}

int PktInfo::controlSpace(int family) {
  if (family == AF_INET6)
    return CMSG_SPACE(sizeof(in6_pktinfo));
  if (family == AF_INET)
    return CMSG_SPACE(sizeof(in_pktinfo));
  return 0;
}

bool PktInfo::fromMessage(const msghdr& msg) {
  // A null msg_control is read as an empty buffer, and headers are copied out with memcpy so the
  // buffer need not be aligned.
  const uint8_t* control = static_cast<const uint8_t*>(msg.msg_control);
  size_t total = control ? msg.msg_controllen : 0;
  size_t offset = 0;
  while (offset + kHeaderSize <= total) {
    cmsghdr header;
    memcpy(&header, control + offset, kHeaderSize);
    size_t length = header.cmsg_len;
    // The loop test guarantees offset + kHeaderSize <= total, so total - offset cannot wrap; a
    // length shorter than a header or running past the buffer ends the walk.
    if (length < kHeaderSize || length > total - offset)
      break;
    // Only an entry of exactly the expected payload size matches; when nothing matches, data_ and
    // family_ keep what an earlier call stored.
    if (header.cmsg_level == IPPROTO_IPV6 && header.cmsg_type == IPV6_PKTINFO &&
        length == kHeaderSize + sizeof(in6_pktinfo)) {
      memcpy(data_, control + offset + kHeaderSize, sizeof(in6_pktinfo));
      family_ = AF_INET6;
      return true;
    }
    if (header.cmsg_level == IPPROTO_IP && header.cmsg_type == IP_PKTINFO &&
        length == kHeaderSize + sizeof(in_pktinfo)) {
      memcpy(data_, control + offset + kHeaderSize, sizeof(in_pktinfo));
      family_ = AF_INET;
      return true;
    }
    offset += align8(length);
  }
  return false;
}

void PktInfo::toMessage(msghdr& msg) const {
  PLAT_ASSERT_THROW(family_ == 2 || ((family_) == 10));
  size_t space = static_cast<size_t>(controlSpace(family_));
  PLAT_ASSERT_THROW(msg.msg_control && msg.msg_controllen >= space);
  uint8_t* control = static_cast<uint8_t*>(msg.msg_control);
  memset(control, 0, space);
  cmsghdr header{};
  if (family_ == AF_INET6) {
    in6_pktinfo info;
    memcpy(&info, data_, sizeof info);
    // The received interface index is kept only for a link-local destination; otherwise 0 leaves
    // the choice of interface to the kernel.
    if (!IN6_IS_ADDR_LINKLOCAL(&info.ipi6_addr))
      info.ipi6_ifindex = 0;
    header.cmsg_len = kHeaderSize + sizeof info;
    header.cmsg_level = IPPROTO_IPV6;
    header.cmsg_type = IPV6_PKTINFO;
    memcpy(control + kHeaderSize, &info, sizeof info);
  } else {
    in_pktinfo received;
    memcpy(&received, data_, sizeof received);
    in_pktinfo info{};
    info.ipi_ifindex = 0;
    // The address the packet arrived at becomes ipi_spec_dst, the local source for the reply,
    // while the interface index and ipi_addr are cleared.
    info.ipi_spec_dst = received.ipi_addr;
    info.ipi_addr.s_addr = 0;
    header.cmsg_len = kHeaderSize + sizeof info;
    header.cmsg_level = IPPROTO_IP;
    header.cmsg_type = IP_PKTINFO;
    memcpy(control + kHeaderSize, &info, sizeof info);
  }
  memcpy(control, &header, kHeaderSize);
  // msg_controllen covers the padded space, for example 32 for IPv4 although cmsg_len is 28.
  msg.msg_controllen = space;
}

unsigned PktInfo::interfaceIndex() const {
  if (family_ == AF_INET6) {
    in6_pktinfo info;
    memcpy(&info, data_, sizeof info);
    return info.ipi6_ifindex;
  }
  if (family_ == AF_INET) {
    in_pktinfo info;
    memcpy(&info, data_, sizeof info);
    return static_cast<unsigned>(info.ipi_ifindex);
  }
  return 0;
}

std::span<const uint8_t> PktInfo::localAddress() const {
  PLAT_ASSERT_THROW(family_ == 2 || ((family_) == 10));
  if (family_ == AF_INET6)
    return {data_ + offsetof(in6_pktinfo, ipi6_addr), 16};
  return {data_ + offsetof(in_pktinfo, ipi_addr), 4};
}

// Two empty objects are equal; otherwise family, interface index and local address must all match,
// and other pktinfo fields are ignored.
bool PktInfo::equals(const PktInfo& other) const {
  if (family_ != other.family_)
    return false;
  if (family_ == 0)
    return true;
  std::span<const uint8_t> a = localAddress(), b = other.localAddress();
  return interfaceIndex() == other.interfaceIndex() && memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace io
