/*
 * Tests io::PktInfo, which picks the local address and interface out of a received message's
 * IP_PKTINFO or IPV6_PKTINFO control data and writes them back as a reply's control data. Control
 * builds control buffers by hand, including malformed headers, so parsing edge cases can be
 * checked without a socket. v4 and v6 build the packet-information payloads, and addressText
 * prints the address bytes PktInfo returns. The last test runs the same path over a real loopback
 * socket, with io::IpInfo supplying the bound address and port.
 */
#include "io/PktInfo.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "io/IpInfo.h"

namespace {

// A control buffer assembled from raw control messages.
class Control {
public:
  // Appends a message with `payload` bytes of data, aligned as the kernel
  // aligns them; `declared` replaces the header's length when not 0.
  void add(int level, int type, const void* data, size_t payload, size_t declared = 0) {
    // Each message starts at the current end and takes CMSG_SPACE bytes, so the next one begins on
    // the aligned boundary the header walk expects. resize zero-fills the padding.
    size_t at = bytes_.size();
    bytes_.resize(at + CMSG_SPACE(payload));
    cmsghdr header{};
    // A non-zero `declared` writes a length the payload does not match, such as 8 (less than a
    // header) or 4096 (past the buffer).
    header.cmsg_len = declared ? declared : CMSG_LEN(payload);
    header.cmsg_level = level;
    header.cmsg_type = type;
    memcpy(bytes_.data() + at, &header, sizeof header);
    // The payload is copied right after the header. memcpy puts no alignment demand on the byte
    // vector.
    memcpy(bytes_.data() + at + sizeof header, data, payload);
  }
  // add() may reallocate the vector, so take the message only after the last add, and don't add
  // while the message is in use.
  msghdr message() {
    msghdr msg{};
    msg.msg_control = bytes_.data();
    msg.msg_controllen = bytes_.size();
    return msg;
  }

private:
  std::vector<uint8_t> bytes_;
};

in_pktinfo v4(const char* address, int ifindex) {
  in_pktinfo info{};
  info.ipi_ifindex = ifindex;
  inet_pton(AF_INET, address, &info.ipi_addr);
  return info;
}

in6_pktinfo v6(const char* address, unsigned ifindex) {
  in6_pktinfo info{};
  info.ipi6_ifindex = ifindex;
  inet_pton(AF_INET6, address, &info.ipi6_addr);
  return info;
}

// The address the bytes hold, in its printed form.
std::string addressText(std::span<const uint8_t> bytes) {
  char out[64] = {};
  // Four bytes mean an IPv4 address and any other size IPv6. 64 characters hold the longest IPv6
  // text.
  inet_ntop(bytes.size() == 4 ? AF_INET : AF_INET6, bytes.data(), out, sizeof out);
  return out;
}

TEST(PktInfo, ControlSpaceFollowsTheFamily) {
  // The expected sizes are CMSG_SPACE of in6_pktinfo and of in_pktinfo. A family without packet
  // information needs no space.
  EXPECT_EQ(io::PktInfo::controlSpace(AF_INET6), 40);
  EXPECT_EQ(io::PktInfo::controlSpace(AF_INET), 32);
  EXPECT_EQ(io::PktInfo::controlSpace(AF_UNIX), 0);
}

TEST(PktInfo, TakesTheFirstPacketInformationAfterOtherMessages) {
  Control control;
  int ttl = 64;
  // The TTL message comes first so the search has to step over it. The later IPv6 message must be
  // ignored, because the first packet information wins.
  control.add(IPPROTO_IP, IP_TTL, &ttl, sizeof ttl);
  in_pktinfo first = v4("10.1.2.3", 4);
  control.add(IPPROTO_IP, IP_PKTINFO, &first, sizeof first);
  in6_pktinfo second = v6("::1", 1);
  control.add(IPPROTO_IPV6, IPV6_PKTINFO, &second, sizeof second);
  msghdr msg = control.message();
  io::PktInfo info;
  ASSERT_TRUE(info.fromMessage(msg));
  EXPECT_EQ(info.family(), AF_INET);
  EXPECT_EQ(addressText(info.localAddress()), "10.1.2.3");
  EXPECT_EQ(info.interfaceIndex(), 4u);
}

TEST(PktInfo, MalformedControlDataEndsTheSearch) {
  in_pktinfo good = v4("10.1.2.3", 4);
  int ttl = 1;
  {
    Control control;  // a header claiming fewer bytes than a header
    // 8 bytes is shorter than cmsghdr, so the walk cannot step to the next header and never
    // reaches the valid IP_PKTINFO after it.
    control.add(IPPROTO_IP, IP_TTL, &ttl, sizeof ttl, 8);
    control.add(IPPROTO_IP, IP_PKTINFO, &good, sizeof good);
    msghdr msg = control.message();
    EXPECT_FALSE(io::PktInfo().fromMessage(msg));
  }
  {
    Control control;  // a header running past the end
    // With 4096 the header claims more than the buffer holds, which also stops the search.
    control.add(IPPROTO_IP, IP_TTL, &ttl, sizeof ttl, 4096);
    control.add(IPPROTO_IP, IP_PKTINFO, &good, sizeof good);
    msghdr msg = control.message();
    EXPECT_FALSE(io::PktInfo().fromMessage(msg));
  }
  {
    Control control;  // a packet information of the wrong length is passed over
    // Eight bytes is too short for in_pktinfo, so this message is skipped rather than ending the
    // search.
    control.add(IPPROTO_IP, IP_PKTINFO, &good, sizeof good - 4);
    control.add(IPPROTO_IP, IP_PKTINFO, &good, sizeof good);
    msghdr msg = control.message();
    io::PktInfo info;
    EXPECT_TRUE(info.fromMessage(msg));
    EXPECT_EQ(addressText(info.localAddress()), "10.1.2.3");
  }
  msghdr empty{};
  // A message with no control buffer at all, and one with a 10-byte buffer smaller than a header,
  // both find nothing.
  EXPECT_FALSE(io::PktInfo().fromMessage(empty));
  uint8_t shortBuffer[10] = {};
  msghdr tooShort{};
  tooShort.msg_control = shortBuffer;
  tooShort.msg_controllen = sizeof shortBuffer;
  EXPECT_FALSE(io::PktInfo().fromMessage(tooShort));
}

TEST(PktInfo, RepliesChooseTheReceivedLocalAddress) {
  Control received;
  in_pktinfo in4 = v4("192.168.5.6", 2);
  received.add(IPPROTO_IP, IP_PKTINFO, &in4, sizeof in4);
  msghdr msg = received.message();
  io::PktInfo info;
  ASSERT_TRUE(info.fromMessage(msg));
  alignas(cmsghdr) uint8_t out[64];
  // The non-zero fill makes any field that toMessage leaves unwritten show up in the checks below.
  memset(out, 0xAA, sizeof out);
  msghdr reply{};
  reply.msg_control = out;
  reply.msg_controllen = sizeof out;
  info.toMessage(reply);
  // toMessage sets msg_controllen to the space it used: one IPv4 message of 28 bytes (a 16-byte
  // header plus a 12-byte in_pktinfo), padded to 32.
  EXPECT_EQ(reply.msg_controllen, 32u);
  cmsghdr* header = CMSG_FIRSTHDR(&reply);
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->cmsg_len, 28u);
  EXPECT_EQ(header->cmsg_level, IPPROTO_IP);
  EXPECT_EQ(header->cmsg_type, IP_PKTINFO);
  in_pktinfo sent;
  memcpy(&sent, CMSG_DATA(header), sizeof sent);
  // For IPv4 the received address goes into ipi_spec_dst, while the interface index and ipi_addr
  // stay 0.
  EXPECT_EQ(sent.ipi_ifindex, 0);
  EXPECT_EQ(sent.ipi_spec_dst.s_addr, in4.ipi_addr.s_addr);
  EXPECT_EQ(sent.ipi_addr.s_addr, 0u);

  const struct {
    const char* address;
    unsigned ifindex;
    unsigned sentIndex;
  } sixes[] = {{"fe80::9", 7, 7}, {"2001:db8::9", 7, 0}};
  for (const auto& s : sixes) {
    Control control6;
    in6_pktinfo in6 = v6(s.address, s.ifindex);
    control6.add(IPPROTO_IPV6, IPV6_PKTINFO, &in6, sizeof in6);
    msghdr msg6 = control6.message();
    io::PktInfo info6;
    ASSERT_TRUE(info6.fromMessage(msg6));
    // The previous toMessage shrank msg_controllen to 32, so it is reset to the whole buffer
    // before each reuse.
    reply.msg_controllen = sizeof out;
    info6.toMessage(reply);
    EXPECT_EQ(reply.msg_controllen, 40u);
    header = CMSG_FIRSTHDR(&reply);
    // A 16-byte header plus a 20-byte in6_pktinfo gives 36, padded to the 40 checked above.
    EXPECT_EQ(header->cmsg_len, 36u);
    EXPECT_EQ(header->cmsg_type, IPV6_PKTINFO);
    in6_pktinfo sent6;
    memcpy(&sent6, CMSG_DATA(header), sizeof sent6);
    EXPECT_EQ(sent6.ipi6_ifindex, s.sentIndex) << s.address;
    EXPECT_EQ(memcmp(&sent6.ipi6_addr, &in6.ipi6_addr, 16), 0);
    // What is written reads back as the same information.
    io::PktInfo back;
    // Reading the reply back confirms that toMessage wrote a header fromMessage accepts.
    ASSERT_TRUE(back.fromMessage(reply));
    EXPECT_EQ(addressText(back.localAddress()), s.address);
  }

  // A control buffer too small for the message is refused.
  uint8_t small[16];
  msghdr tight{};
  tight.msg_control = small;
  tight.msg_controllen = sizeof small;
  // 16 bytes cannot hold the 32 an IPv4 message needs. A PktInfo that never parsed anything has
  // nothing to write or report. Each of these cases raises plat::AssertionFail.
  EXPECT_THROW(info.toMessage(tight), plat::AssertionFail);
  EXPECT_THROW(io::PktInfo().toMessage(reply), plat::AssertionFail);
  EXPECT_THROW(io::PktInfo().localAddress(), plat::AssertionFail);
}

TEST(PktInfo, EqualityComparesFamilyInterfaceAndAddress) {
  auto make = [](int family, const char* address, unsigned ifindex) {
    Control control;
    if (family == AF_INET) {
      in_pktinfo i = v4(address, static_cast<int>(ifindex));
      control.add(IPPROTO_IP, IP_PKTINFO, &i, sizeof i);
    } else {
      in6_pktinfo i = v6(address, ifindex);
      control.add(IPPROTO_IPV6, IPV6_PKTINFO, &i, sizeof i);
    }
    msghdr msg = control.message();
    io::PktInfo info;
    info.fromMessage(msg);
    return info;
  };
  EXPECT_TRUE(make(AF_INET, "1.2.3.4", 1).equals(make(AF_INET, "1.2.3.4", 1)));
  EXPECT_FALSE(make(AF_INET, "1.2.3.4", 1).equals(make(AF_INET, "1.2.3.4", 2)));
  EXPECT_FALSE(make(AF_INET, "1.2.3.4", 1).equals(make(AF_INET, "1.2.3.5", 1)));
  EXPECT_TRUE(make(AF_INET6, "::1", 1).equals(make(AF_INET6, "::1", 1)));
  EXPECT_FALSE(make(AF_INET6, "::1", 1).equals(make(AF_INET, "1.2.3.4", 1)));
}

TEST(PktInfo, SocketsReportTheLocalAddressOfALoopbackPacket) {
  int receiver = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(receiver, 0);
  // A fresh socket has packet information off. Enabling it for AF_INET does not make it report as
  // enabled for another family.
  EXPECT_FALSE(io::PktInfo::isEnabled(receiver, AF_INET));
  io::PktInfo::enable(receiver, AF_INET, true);
  EXPECT_TRUE(io::PktInfo::isEnabled(receiver, AF_INET));
  EXPECT_FALSE(io::PktInfo::isEnabled(receiver, AF_UNIX));
  io::IpInfo local;
  // Port 0 lets the kernel pick a free port. setFromSocket then reads the bound address back, so
  // local holds the real port for sendto and for the comparison below.
  local.resolveNumeric("127.0.0.1", 0);
  ASSERT_EQ(bind(receiver, local.sockAddr(), static_cast<socklen_t>(local.length())), 0);
  local.setFromSocket(receiver, true);

  int sender = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ASSERT_EQ(sendto(sender, "x", 1, 0, local.sockAddr(), static_cast<socklen_t>(local.length())), 1);
  char data[4];
  iovec iov{data, sizeof data};
  alignas(cmsghdr) uint8_t control[64];
  msghdr msg{};
  msg.msg_iov = &iov;
  msg.msg_iovlen = 1;
  msg.msg_control = control;
  msg.msg_controllen = sizeof control;
  // The 64-byte control buffer is aligned for cmsghdr and has room for the IP_PKTINFO the kernel
  // adds once the option is enabled.
  ASSERT_EQ(recvmsg(receiver, &msg, 0), 1);
  io::PktInfo info;
  ASSERT_TRUE(info.fromMessage(msg));
  EXPECT_EQ(addressText(info.localAddress()), "127.0.0.1");
  io::IpInfo from;
  // Packet information carries no port, so the bound port is passed separately before comparing
  // with the bound address.
  from.setFromPktInfo(info, local.port());
  EXPECT_TRUE(from.sameAddressAndPort(local));

  try {
    // Enabling the IPv6 option on an IPv4 socket fails in setsockopt, and the exception's message
    // names the option that failed.
    io::PktInfo::enable(receiver, AF_INET6, true);  // an IPv4 socket
    FAIL() << "no exception";
  } catch (const plat::SystemException& e) {
    EXPECT_NE(std::string(e.message()).find("setsockopt(IPV6_RECVPKTINFO)"), std::string::npos);
  }
  close(sender);
  close(receiver);
}

}  // namespace
