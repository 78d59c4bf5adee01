/*
 * Tests of io::IpInfo, which holds one IPv4 or IPv6 socket address with its port and derived
 * texts, and of resolveAddresses and anyMatch. Most cases build an address with numeric(), which
 * resolves without a name lookup, and then compare family, port, length, texts and address
 * classes. Failed checks inside IpInfo throw plat::AssertionFail, which assertionOf turns into the
 * failed expression's text. The resolver tests use the real lookup for localhost and numeric
 * hosts, and a lookup installed through setResolver to produce chosen error codes.
 */
#include "io/IpInfo.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "io/PktInfo.h"
#include "loc/LocaleSetter.h"

namespace {

io::IpInfo numeric(const char* host, int port) {
  io::IpInfo info;
  info.resolveNumeric(host, port);
  return info;
}

template <typename F>
std::string assertionOf(F&& f) {
  try {
    f();
  } catch (const plat::AssertionFail& e) {
    return e.expression();
  }
  return "";
}

TEST(IpInfo, NumericHostsResolveWithoutALookUp) {
  const struct {
    const char* host;
    int port;
    int family;
    const char* text;
    const char* name;
  } cases[] = {
      {"10.0.0.1", 5900, AF_INET, "10.0.0.1", "10.0.0.1::5900"},
      {"::1", 22, AF_INET6, "[::1]", "[::1]::22"},
      {"[::1]", 22, AF_INET6, "[::1]", "[::1]::22"},
      {"fe80::1:2", 1, AF_INET6, "[fe80::1:2]", "[fe80::1:2]::1"},
      {"0.0.0.0", 0, AF_INET, "0.0.0.0", "0.0.0.0::0"},
  };
  // The lengths are the sizes of sockaddr_in and sockaddr_in6. IPv6 text is bracketed, and the
  // endpoint name joins text and port with two colons, so ::1 with port 22 gives [::1]::22.
  for (const auto& c : cases) {
    io::IpInfo info = numeric(c.host, c.port);
    EXPECT_EQ(info.family(), c.family) << c.host;
    EXPECT_EQ(info.port(), c.port) << c.host;
    EXPECT_EQ(info.length(), c.family == AF_INET ? 16 : 28) << c.host;
    EXPECT_STREQ(info.hostText(), c.text);
    EXPECT_STREQ(info.endpointName(), c.name);
  }
}

TEST(IpInfo, NamesAreNotLookedUpByResolveNumeric) {
  try {
    numeric("localhost", 1);
    FAIL() << "no exception";
  } catch (const io::GetAddrInfoException& e) {
    EXPECT_EQ(e.code(), EAI_NONAME);
    EXPECT_STREQ(e.typeName(), "GetAddrInfo");
    // The message quotes gai_strerror's text and then the code in parentheses.
    std::string expected = std::string("getaddrinfo: '") + gai_strerror(EAI_NONAME) + "' (" +
                           std::to_string(EAI_NONAME) + ")";
    EXPECT_EQ(e.message(), expected);
  }
}

TEST(IpInfo, AddressClassesAreRecognised) {
  const struct {
    const char* host;
    bool any, loopback, linkLocal;
  } cases[] = {
      {"127.0.0.1", false, true, false},   {"127.0.0.2", false, false, false}, {"::1", false, true, false},
      {"0.0.0.0", true, false, false},     {"::", true, false, false},         {"169.254.3.4", false, false, true},
      {"169.255.0.1", false, false, false}, {"fe80::1", false, false, true},   {"febf::1", false, false, true},
      {"fec0::1", false, false, false},    {"10.1.2.3", false, false, false},  {"::2", false, false, false},
  };
  for (const auto& c : cases) {
    io::IpInfo info = numeric(c.host, 1);
    EXPECT_EQ(info.isAny(), c.any) << c.host;
    EXPECT_EQ(info.isLoopback(), c.loopback) << c.host;
    EXPECT_EQ(info.isLinkLocal(), c.linkLocal) << c.host;
  }
}

TEST(IpInfo, ComparesAddressesWithAndWithoutPorts) {
  EXPECT_TRUE(numeric("10.0.0.1", 1).sameAddress(numeric("10.0.0.1", 2)));
  EXPECT_FALSE(numeric("10.0.0.1", 1).sameAddressAndPort(numeric("10.0.0.1", 2)));
  EXPECT_TRUE(numeric("10.0.0.1", 1).sameAddressAndPort(numeric("10.0.0.1", 1)));
  EXPECT_FALSE(numeric("10.0.0.1", 1).sameAddress(numeric("10.0.0.2", 1)));
  // A v4-mapped IPv6 address does not match the plain IPv4 one.
  EXPECT_FALSE(numeric("::ffff:10.0.0.1", 1).sameAddress(numeric("10.0.0.1", 1)));
  // A scope id makes two otherwise equal link-local addresses differ.
  EXPECT_FALSE(numeric("fe80::1%1", 1).sameAddress(numeric("fe80::1", 1)));
  // Two empty IpInfo objects never count as the same address.
  EXPECT_FALSE(io::IpInfo().sameAddress(io::IpInfo()));
}

TEST(IpInfo, SettersBuildTheSameAddresses) {
  io::IpInfo any;
  any.setAny(AF_INET6, 7);
  EXPECT_TRUE(any.isAny());
  EXPECT_EQ(any.port(), 7);
  EXPECT_STREQ(any.endpointName(), "[::]::7");
  const uint8_t v4[] = {192, 168, 1, 2};
  io::IpInfo raw;
  raw.setRawAddress(v4, 80);
  EXPECT_TRUE(raw.sameAddressAndPort(numeric("192.168.1.2", 80)));
  EXPECT_EQ(std::vector<uint8_t>(raw.addressBytes().begin(), raw.addressBytes().end()),
            std::vector<uint8_t>(v4, v4 + 4));
  io::IpInfo copy = raw;
  EXPECT_TRUE(copy.sameAddressAndPort(raw));
  copy.setAddress(numeric("::1", 9).sockAddr(), 28);
  EXPECT_STREQ(copy.endpointName(), "[::1]::9");  // the old texts are forgotten
  // describe gives the host text without brackets, then the port, then the second argument in
  // parentheses; a given name replaces the address.
  EXPECT_EQ(raw.describe(nullptr, "test"), "192.168.1.2::80 (test)");
  EXPECT_EQ(numeric("::1", 5).describe(nullptr, "x"), "::1::5 (x)");
  EXPECT_EQ(raw.describe("router", "x"), "router::80 (x)");
}

TEST(IpInfo, IpAddressChecksThrow) {
  sockaddr_in6 six{};
  six.sin6_family = AF_INET6;
  io::IpInfo info;
  // A 20-byte length fits neither sockaddr_in nor sockaddr_in6.
  EXPECT_EQ(assertionOf([&] { info.setAddress(reinterpret_cast<sockaddr*>(&six), 20); }),
            "len == sizeof(sockaddr_in) || ((len) == sizeof(sockaddr_in6))");
  sockaddr_in6 unix6{};
  unix6.sin6_family = AF_UNIX;
  // The length is right, but the family is not an IP family.
  EXPECT_NE(assertionOf([&] { info.setAddress(reinterpret_cast<sockaddr*>(&unix6), 28); }), "");
  // setAny rejects any family other than the two IP ones.
  EXPECT_EQ(assertionOf([&] { info.setAny(AF_UNIX, 1); }), "family == 2 || ((family) == 10)");
  const uint8_t five[5] = {};
  EXPECT_NE(assertionOf([&] { info.setRawAddress(five, 1); }), "");
  // The failed calls leave info empty, with family 0.
  EXPECT_EQ(info.family(), 0);
}

TEST(IpInfo, SocketAddressesAreReadFromBothEnds) {
  int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(server, 0);
  io::IpInfo bindTo = numeric("127.0.0.1", 0);
  // Port 0 lets the system pick one; setFromSocket(server, true) then reads back the bound address
  // and its real port.
  ASSERT_EQ(bind(server, bindTo.sockAddr(), static_cast<socklen_t>(bindTo.length())), 0);
  ASSERT_EQ(listen(server, 1), 0);
  io::IpInfo local;
  local.setFromSocket(server, true);
  EXPECT_TRUE(local.isLoopback());
  EXPECT_GT(local.port(), 0);
  int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_EQ(connect(client, local.sockAddr(), static_cast<socklen_t>(local.length())), 0);
  io::IpInfo peer;
  // With false, the peer's address is read, which is the listener's bound address.
  peer.setFromSocket(client, false);
  EXPECT_TRUE(peer.sameAddressAndPort(local));
  close(client);
  close(server);
  try {
    // server is already closed, so reading its address fails with EBADF as a SystemException.
    peer.setFromSocket(server, false);
    FAIL() << "no exception";
  } catch (const plat::SystemException& e) {
    EXPECT_EQ(e.error(), EBADF);
  }
  int unixSocket = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // An AF_UNIX socket has no IP address, so setFromSocket's check fails.
  EXPECT_NE(assertionOf([&] { peer.setFromSocket(unixSocket, true); }), "");
  close(unixSocket);
}

TEST(IpInfo, PacketInformationGivesTheLocalAddress) {
  // A received IPv6 packet on interface 3 to fe80::5.
  alignas(cmsghdr) uint8_t control[64] = {};
  cmsghdr header{};
  // The control buffer holds one header followed by an in6_pktinfo, laid out by hand the way a
  // received message carries it.
  header.cmsg_len = CMSG_LEN(sizeof(in6_pktinfo));
  header.cmsg_level = IPPROTO_IPV6;
  header.cmsg_type = IPV6_PKTINFO;
  in6_pktinfo info{};
  inet_pton(AF_INET6, "fe80::5", &info.ipi6_addr);
  info.ipi6_ifindex = 3;
  memcpy(control, &header, sizeof header);
  memcpy(control + sizeof header, &info, sizeof info);
  msghdr msg{};
  msg.msg_control = control;
  // CMSG_SPACE gives the padded size, so the parser sees just this one control message.
  msg.msg_controllen = CMSG_SPACE(sizeof info);
  io::PktInfo pkt;
  ASSERT_TRUE(pkt.fromMessage(msg));
  io::IpInfo address;
  address.setFromPktInfo(pkt, 99);
  // The link-local address takes interface 3 as its scope id.
  EXPECT_EQ(reinterpret_cast<const sockaddr_in6*>(address.sockAddr())->sin6_scope_id, 3u);
  EXPECT_EQ(address.port(), 99);
  EXPECT_TRUE(address.isLinkLocal());
  // A global address does not take the interface as its scope.
  inet_pton(AF_INET6, "2001:db8::5", &info.ipi6_addr);
  memcpy(control + sizeof header, &info, sizeof info);
  ASSERT_TRUE(pkt.fromMessage(msg));
  address.setFromPktInfo(pkt, 99);
  EXPECT_EQ(reinterpret_cast<const sockaddr_in6*>(address.sockAddr())->sin6_scope_id, 0u);
  EXPECT_STREQ(address.endpointName(), "[2001:db8::5]::99");
}

TEST(ResolveAddresses, LoopbackNamesResolveWithoutANetwork) {
  io::AddressList list = io::resolveAddresses("localhost", 5900, AF_INET, SOCK_STREAM, 0);
  // localhost resolves through the system lookup without needing a network.
  ASSERT_FALSE(list.addresses.empty());
  EXPECT_EQ(list.hostName, "localhost");
  for (const io::IpInfo& info : list.addresses) {
    EXPECT_EQ(info.port(), 5900);
    EXPECT_EQ(info.family(), AF_INET);
  }
  io::AddressList numericList = io::resolveAddresses("::1", 22, AF_UNSPEC, SOCK_STREAM, AI_NUMERICHOST);
  ASSERT_EQ(numericList.addresses.size(), 1u);
  // For a numeric IPv6 host, hostName is the bracketed text.
  EXPECT_EQ(numericList.hostName, "[::1]");
  EXPECT_TRUE(numericList.addresses[0].isLoopback());
  // With no host and AI_PASSIVE, the result is the any address, as used for binding.
  io::AddressList passive = io::resolveAddresses(nullptr, 7, AF_INET, SOCK_STREAM, AI_PASSIVE);
  ASSERT_FALSE(passive.addresses.empty());
  EXPECT_TRUE(passive.addresses[0].isAny());
}

TEST(ResolveAddresses, AnyMatchLooksForACommonAddressAndPort) {
  io::AddressList a = io::resolveAddresses("127.0.0.1", 80, AF_INET, SOCK_STREAM, AI_NUMERICHOST);
  io::AddressList b = io::resolveAddresses("127.0.0.1", 80, AF_INET, SOCK_STREAM, AI_NUMERICHOST);
  io::AddressList otherPort = io::resolveAddresses("127.0.0.1", 81, AF_INET, SOCK_STREAM, AI_NUMERICHOST);
  io::AddressList otherHost = io::resolveAddresses("127.0.0.2", 80, AF_INET, SOCK_STREAM, AI_NUMERICHOST);
  EXPECT_TRUE(io::anyMatch(a, b));
  EXPECT_FALSE(io::anyMatch(a, otherPort));
  EXPECT_FALSE(io::anyMatch(a, otherHost));
  // A non-matching address placed first still gives a match, so the search goes past b's first
  // entry.
  b.addresses.insert(b.addresses.begin(), otherHost.addresses.begin(), otherHost.addresses.end());
  EXPECT_TRUE(io::anyMatch(a, b));
  EXPECT_FALSE(io::anyMatch(a, io::AddressList{}));
}

int failingCode = 0;
// Gives no result and returns the code the test chose, so each error path runs without a real
// lookup.
int failingLookup(const char*, const char*, const addrinfo*, addrinfo** result) {
  *result = nullptr;
  return failingCode;
}

TEST(ResolveAddresses, FailuresCarryTheirCodeAndTranslatedText) {
  // Makes the translated messages come out in English.
  loc::LocaleSetter english("en");
  const struct {
    int code;
    const char* translated;
  } cases[] = {
      {EAI_NONAME, "No such host is known"},
      {EAI_AGAIN, "Temporary name lookup failure"},
      {EAI_NODATA, "The requested name does not have an IP address"},
  };
  io::setResolver(&failingLookup, nullptr);
  for (const auto& c : cases) {
    failingCode = c.code;
    try {
      io::resolveAddresses("somewhere", 1, AF_UNSPEC, SOCK_STREAM, 0);
      ADD_FAILURE() << "no exception for " << c.code;
    } catch (const io::GetAddrInfoException& e) {
      EXPECT_EQ(e.code(), c.code);
      EXPECT_EQ(e.translatedMessage(), c.translated);
    }
  }
  // For EAI_FAIL, the translated text equals the untranslated message.
  failingCode = EAI_FAIL;
  try {
    io::resolveAddresses("somewhere", 1, AF_UNSPEC, SOCK_STREAM, 0);
  } catch (const io::GetAddrInfoException& e) {
    EXPECT_EQ(e.translatedMessage(), e.message());
  }
  // Clearing the resolver brings back the normal lookup, as the numeric resolution that follows
  // shows.
  io::setResolver(nullptr, nullptr);
  EXPECT_FALSE(io::resolveAddresses("127.0.0.1", 1, AF_INET, SOCK_STREAM, AI_NUMERICHOST).addresses.empty());
}

}  // namespace
