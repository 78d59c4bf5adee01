// IPv4 and IPv6 socket addresses as values (io::IpInfo) with their numeric
// host text and endpoint name, lists of them from name resolution, and the
// resolver's errors (io::GetAddrInfoException). Only the families AF_INET and
// AF_INET6 are held; other input fails an IP address check, which throws
// plat::AssertionFail.
#pragma once

#include <sys/socket.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "plat/Exception.h"

struct addrinfo;

namespace io {

class PktInfo;

// A failed getaddrinfo or getnameinfo: "<call>: '<text of the code>' (<code>)".
class GetAddrInfoException : public plat::Exception {
public:
  GetAddrInfoException(const char* call, int code);
  int code() const { return code_; }
  // The user's text: translated for EAI_AGAIN, EAI_NONAME and EAI_NODATA,
  // else the message.
  std::string translatedMessage() const;

private:
  int code_;
};

class IpInfo {
public:
  IpInfo() = default;
  IpInfo(const IpInfo& other);
  IpInfo& operator=(const IpInfo& other);
  // Wiped when asked for.
  ~IpInfo();

  // A copy of a socket address of 16 (IPv4) or 28 (IPv6) bytes.
  void setAddress(const sockaddr* address, int length);
  // The wildcard address of family (AF_INET or AF_INET6) with port.
  void setAny(int family, int port);
  // 4 or 16 address bytes.
  void setRawAddress(std::span<const uint8_t> bytes, int port);
  // A packet's local address; an IPv6 link-local one gets the packet's
  // interface as its scope.
  void setFromPktInfo(const PktInfo& info, int port);
  // The socket's own (local) or its peer's address; throws
  // plat::SystemException "getsockname" or "getpeername".
  void setFromSocket(int fd, bool local);
  // A numeric host (brackets allowed) and port, without any name look-up;
  // throws GetAddrInfoException "getaddrinfo".
  void resolveNumeric(const char* host, int port);

  // Same family and address bytes; for IPv6 also scope and flow label.
  bool sameAddress(const IpInfo& other) const;
  bool sameAddressAndPort(const IpInfo& other) const;
  bool isAny() const;
  // Exactly 127.0.0.1 or ::1.
  bool isLoopback() const;
  // 169.254.0.0/16 or fe80::/10.
  bool isLinkLocal() const;

  // 0 when nothing is held.
  int family() const;
  int port() const;
  std::span<const uint8_t> addressBytes() const;
  int length() const { return length_; }
  const sockaddr* sockAddr() const { return reinterpret_cast<const sockaddr*>(&address_); }

  // The numeric host, bracketed when it holds ':'; throws
  // GetAddrInfoException "getnameinfo".
  const char* hostText() const;
  // The host text, "::" and the port.
  const char* endpointName() const;
  // "<host>::<port> (<text>)" with hostName, or the host text without
  // brackets when hostName is null.
  std::string describe(const char* hostName, const char* text) const;

  // Overwrite the address with zeros before it goes.
  void setWipe(bool wipe) { wipe_ = wipe; }

private:
  void set(const void* address, int length);
  void forgetTexts();
  uint8_t* bytes();

  sockaddr_storage address_{};
  int length_ = 0;
  bool wipe_ = false;
  mutable std::string hostText_;
  mutable std::string endpointName_;
};

// Resolved addresses with the host name they came from (bracketed when it
// holds ':').
struct AddressList {
  std::string hostName;
  std::vector<IpInfo> addresses;
};

// Whether an entry of a and one of b have the same port and address.
bool anyMatch(const AddressList& a, const AddressList& b);

// getaddrinfo for host and port (decimal service text) with the given family
// (AF_UNSPEC for both), socket type and flags (AI_PASSIVE, AI_NUMERICHOST...);
// entries of other families are left out. Throws GetAddrInfoException.
AddressList resolveAddresses(const char* host, int port, int family, int socketType, int flags);

// The resolver calls, replaceable for tests.
using GetAddrInfoFn = int (*)(const char* node, const char* service, const addrinfo* hints, addrinfo** result);
using FreeAddrInfoFn = void (*)(addrinfo* result);
void setResolver(GetAddrInfoFn getFn, FreeAddrInfoFn freeFn);
int callGetAddrInfo(const char* node, const char* service, const addrinfo* hints, addrinfo** result);
void callFreeAddrInfo(addrinfo* result);

}  // namespace io
