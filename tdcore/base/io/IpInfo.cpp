/*
 * Stores one IPv4 or IPv6 socket address in a zero-filled storage, with its length and lazily
 * cached numeric host and endpoint texts. Each setter goes through set(), which replaces the bytes
 * and drops the caches. Resolution goes through replaceable getaddrinfo and freeaddrinfo pointers.
 * Its results are filtered to IPv4 and IPv6 and copied into IpInfo values, and resolver failures
 * become GetAddrInfoException with catalogue texts for the common codes.
 */
#include "io/IpInfo.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include "io/EndpointName.h"
#include "io/IoCatalogue.h"
#include "io/PktInfo.h"
#include "loc/Localize.h"
#include "plat/StrUtil.h"

namespace io {

namespace {

// Registers the message catalogue during static initialisation, so translatedMessage has its
// texts.
const bool catalogueRegistered = (registerTranslations(), true);

// setResolver can replace these; a null argument restores the system function.
GetAddrInfoFn getAddrInfoFn = &::getaddrinfo;
FreeAddrInfoFn freeAddrInfoFn = &::freeaddrinfo;

bool knownFamily(int family) { return family == AF_INET || family == AF_INET6; }

// Frees a resolver result on every path.
class AddrInfoHolder {
public:
  // Frees the result on every exit from its scope, also when an exception leaves resolveAddresses.
  ~AddrInfoHolder() {
    if (result)
      callFreeAddrInfo(result);
  }
  addrinfo* result = nullptr;
};

}  // namespace

// Message form: the call name, gai_strerror's text in quotes, then the numeric code in
// parentheses.
GetAddrInfoException::GetAddrInfoException(const char* call, int code) : code_(code) {
  appendMessage(call);
  appendMessage(": '");
  appendMessage(gai_strerror(code));
  appendMessage("' (");
  appendMessage(std::to_string(code).c_str());
  appendMessage(")");
  setTypeName("GetAddrInfo");
}

// Three codes map to catalogue texts; every other code falls back to the untranslated message.
std::string GetAddrInfoException::translatedMessage() const {
  switch (code_) {
    case EAI_AGAIN:
      return LOC_TR("io_error_eai_again");
    case EAI_NONAME:
      return LOC_TR("io_error_eai_noname");
    case EAI_NODATA:
      return LOC_TR("io_error_eai_nodata");
    default:
      return message();
  }
}

void setResolver(GetAddrInfoFn getFn, FreeAddrInfoFn freeFn) {
  getAddrInfoFn = getFn ? getFn : &::getaddrinfo;
  freeAddrInfoFn = freeFn ? freeFn : &::freeaddrinfo;
}

int callGetAddrInfo(const char* node, const char* service, const addrinfo* hints, addrinfo** result) {
  return getAddrInfoFn(node, service, hints, result);
}

void callFreeAddrInfo(addrinfo* result) { freeAddrInfoFn(result); }

// Copies go through set(), so the copy starts with no cached texts and rebuilds them on first use.
IpInfo::IpInfo(const IpInfo& other) { set(&other.address_, other.length_); }

IpInfo& IpInfo::operator=(const IpInfo& other) {
  if (this != &other)
    set(&other.address_, other.length_);
  return *this;
}

IpInfo::~IpInfo() {
  if (wipe_)
    plat::secureZero(&address_, sizeof address_);
}

void IpInfo::forgetTexts() {
  hostText_.clear();
  endpointName_.clear();
}

// The storage is zeroed before the copy, so bytes past the length are always 0. A length of 0 or
// less leaves an empty address whose family() is 0.
void IpInfo::set(const void* address, int length) {
  if (wipe_)
    plat::secureZero(&address_, sizeof address_);
  memset(&address_, 0, sizeof address_);
  if (length > 0)
    memcpy(&address_, address, static_cast<size_t>(length));
  length_ = length;
  forgetTexts();
}

// Any family other than AF_INET is treated as the IPv6 layout; writable view used by
// setRawAddress.
uint8_t* IpInfo::bytes() {
  if (address_.ss_family == AF_INET)
    return reinterpret_cast<uint8_t*>(&reinterpret_cast<sockaddr_in*>(&address_)->sin_addr);
  return reinterpret_cast<uint8_t*>(&reinterpret_cast<sockaddr_in6*>(&address_)->sin6_addr);
}

// The length must match the family: IPv4 only with the IPv4 length, IPv6 only with the IPv6
// length.
void IpInfo::setAddress(const sockaddr* address, int len) {
  PLAT_ASSERT_THROW(len == sizeof(sockaddr_in) || ((len) == sizeof(sockaddr_in6)));
  PLAT_ASSERT_THROW(address && knownFamily(address->sa_family));
  PLAT_ASSERT_THROW((address->sa_family == AF_INET) == (len == sizeof(sockaddr_in)));
  set(address, len);
}

void IpInfo::setAny(int family, int port) {
  PLAT_ASSERT_THROW(family == 2 || ((family) == 10));
  if (family == AF_INET) {
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_port = htons(static_cast<uint16_t>(port));
    sin.sin_addr.s_addr = htonl(INADDR_ANY);
    set(&sin, sizeof sin);
  } else {
    sockaddr_in6 sin6{};
    sin6.sin6_family = AF_INET6;
    sin6.sin6_port = htons(static_cast<uint16_t>(port));
    sin6.sin6_addr = in6addr_any;
    set(&sin6, sizeof sin6);
  }
}

// Four bytes give IPv4 and sixteen give IPv6. setAny fills family and port, and the given bytes
// then replace the wildcard address.
void IpInfo::setRawAddress(std::span<const uint8_t> binAddr, int port) {
  PLAT_ASSERT_THROW(binAddr.size() == 4 || ((binAddr.size()) == 16));
  setAny(binAddr.size() == 4 ? AF_INET : AF_INET6, port);
  memcpy(bytes(), binAddr.data(), binAddr.size());
}

// A link-local IPv6 address also gets the packet's interface index as its scope id.
void IpInfo::setFromPktInfo(const PktInfo& info, int port) {
  std::span<const uint8_t> local = info.localAddress();
  setRawAddress(local, port);
  if (family() == AF_INET6 && isLinkLocal())
    reinterpret_cast<sockaddr_in6*>(&address_)->sin6_scope_id = info.interfaceIndex();
}

// local reads the socket's own address, otherwise the peer's; only IPv4 and IPv6 results are
// accepted.
void IpInfo::setFromSocket(int fd, bool local) {
  sockaddr_storage address{};
  socklen_t slen = sizeof address;
  int rv = local ? getsockname(fd, reinterpret_cast<sockaddr*>(&address), &slen)
                 : getpeername(fd, reinterpret_cast<sockaddr*>(&address), &slen);
  if (rv != 0)
    throw plat::SystemException(local ? "getsockname" : "getpeername", errno);
  PLAT_ASSERT_THROW(slen == sizeof(sockaddr_in) || ((slen) == sizeof(sockaddr_in6)));
  setAddress(reinterpret_cast<const sockaddr*>(&address), static_cast<int>(slen));
}

// AI_NUMERICHOST keeps this from doing any name lookup. The first result is taken, and an empty
// list throws as EAI_NONAME.
void IpInfo::resolveNumeric(const char* host, int port) {
  AddressList list = resolveAddresses(host, port, AF_UNSPEC, 0, AI_NUMERICHOST);
  if (list.addresses.empty())
    throw GetAddrInfoException("getaddrinfo", EAI_NONAME);
  *this = list.addresses.front();
}

// An empty address reports family 0, so port() and addressBytes() give 0 and an empty span.
int IpInfo::family() const { return length_ > 0 ? address_.ss_family : 0; }

int IpInfo::port() const {
  switch (family()) {
    case AF_INET:
      return ntohs(reinterpret_cast<const sockaddr_in*>(&address_)->sin_port);
    case AF_INET6:
      return ntohs(reinterpret_cast<const sockaddr_in6*>(&address_)->sin6_port);
    default:
      return 0;
  }
}

// The span points into this object and is valid only until the next set.
std::span<const uint8_t> IpInfo::addressBytes() const {
  switch (family()) {
    case AF_INET:
      return {reinterpret_cast<const uint8_t*>(&reinterpret_cast<const sockaddr_in*>(&address_)->sin_addr), 4};
    case AF_INET6:
      return {reinterpret_cast<const uint8_t*>(&reinterpret_cast<const sockaddr_in6*>(&address_)->sin6_addr), 16};
    default:
      return {};
  }
}

// Ports are ignored. An empty address never matches, not even another empty one, and IPv6 also
// needs equal scope ids and flow info.
bool IpInfo::sameAddress(const IpInfo& other) const {
  if (family() != other.family() || family() == 0)
    return false;
  std::span<const uint8_t> a = addressBytes(), b = other.addressBytes();
  if (memcmp(a.data(), b.data(), a.size()) != 0)
    return false;
  if (family() == AF_INET6) {
    const auto* x = reinterpret_cast<const sockaddr_in6*>(&address_);
    const auto* y = reinterpret_cast<const sockaddr_in6*>(&other.address_);
    return x->sin6_scope_id == y->sin6_scope_id && x->sin6_flowinfo == y->sin6_flowinfo;
  }
  return true;
}

bool IpInfo::sameAddressAndPort(const IpInfo& other) const { return sameAddress(other) && port() == other.port(); }

// True only for an address whose bytes are all 0; an empty address is not "any".
bool IpInfo::isAny() const {
  std::span<const uint8_t> a = addressBytes();
  if (a.empty())
    return false;
  for (uint8_t byte : a) {
    if (byte != 0)
      return false;
  }
  return true;
}

bool IpInfo::isLoopback() const {
  std::span<const uint8_t> a = addressBytes();
  if (a.size() == 4)
    return a[0] == 127 && a[1] == 0 && a[2] == 0 && a[3] == 1;
  if (a.size() == 16) {
    for (size_t i = 0; i < 15; i++) {
      if (a[i] != 0)
        return false;
    }
    return a[15] == 1;
  }
  return false;
}

bool IpInfo::isLinkLocal() const {
  std::span<const uint8_t> a = addressBytes();
  if (a.size() == 4)
    return a[0] == 169 && a[1] == 254;
  // fe80::/10: the mask keeps the top two bits of the second byte. For example, 0x80 and 0xBF
  // match, and 0xC0 does not.
  if (a.size() == 16)
    return a[0] == 0xFE && (a[1] & 0xC0) == 0x80;
  return false;
}

// Numeric only, with no reverse lookup. Cached until the address changes; a failure throws and
// caches nothing.
const char* IpInfo::hostText() const {
  if (hostText_.empty()) {
    char host[1025];
    int rv = getnameinfo(sockAddr(), static_cast<socklen_t>(length_), host, sizeof host, nullptr, 0, NI_NUMERICHOST);
    if (rv != 0)
      throw GetAddrInfoException("getnameinfo", rv);
    hostText_ = bracketHost(host).c_str();
  }
  return hostText_.c_str();
}

// Built from hostText and the port, and cached like it; the first call may throw through hostText.
const char* IpInfo::endpointName() const {
  if (endpointName_.empty())
    endpointName_ = formatEndpointName(hostText(), port(), -1, 0).c_str();
  return endpointName_.c_str();
}

// A null hostName takes the unbracketed numeric host. For example, host "h", port 5900 and text
// "x" give "h::5900 (x)", and a null text gives "h::5900 ()".
std::string IpInfo::describe(const char* hostName, const char* text) const {
  std::string host = hostName ? hostName : unbracketHost(hostText()).c_str();
  return host + "::" + std::to_string(port()) + " (" + (text ? text : "") + ")";
}

// Compares every pair and stops at the first one with the same address and port.
bool anyMatch(const AddressList& a, const AddressList& b) {
  for (const IpInfo& x : a.addresses) {
    for (const IpInfo& y : b.addresses) {
      if (x.sameAddressAndPort(y))
        return true;
    }
  }
  return false;
}

// The list keeps the bracketed host name, while getaddrinfo gets the unbracketed one with the port
// as its service text. Results that are not IPv4 or IPv6, or have an unexpected length, are
// skipped, so the list may come back empty without an error.
AddressList resolveAddresses(const char* host, int port, int family, int socketType, int flags) {
  AddressList list;
  list.hostName = bracketHost(host).c_str();
  plat::String bare = unbracketHost(host);
  addrinfo hints{};
  hints.ai_family = family;
  hints.ai_socktype = socketType;
  hints.ai_flags = flags;
  std::string service = std::to_string(port);
  AddrInfoHolder holder;
  int rv = callGetAddrInfo(bare.get(), service.c_str(), &hints, &holder.result);
  if (rv != 0)
    throw GetAddrInfoException("getaddrinfo", rv);
  for (addrinfo* ai = holder.result; ai; ai = ai->ai_next) {
    if (!ai->ai_addr || !knownFamily(ai->ai_addr->sa_family))
      continue;
    if (ai->ai_addrlen != sizeof(sockaddr_in) && ai->ai_addrlen != sizeof(sockaddr_in6))
      continue;
    IpInfo info;
    info.setAddress(ai->ai_addr, static_cast<int>(ai->ai_addrlen));
    list.addresses.push_back(info);
  }
  return list;
}

}  // namespace io
