/*
 * Parses and formats endpoint text. EndpointUri::parse splits a URI left to right into scheme,
 * credentials, host, path, query and fragment. parseEndpointName and formatEndpointName convert
 * between host-and-port text and a host plus a numeric port, and canonicalEndpointName chains
 * parse, unbracketHost and format. Percent-escapes are decoded through decodeComponent and encoded
 * by escapeName and pathWithParams. Bad input throws EndpointInvalid built from one of the message
 * keys below, whose translations are registered while this file's statics are initialised.
 * Passwords and the raw credential text are wiped when replaced or dropped.
 */
#include "io/EndpointName.h"

#include <cctype>
#include <climits>
#include <cstring>
#include <string>

#include "io/IoCatalogue.h"
#include "loc/ArgList.h"
#include "loc/Localize.h"
#include "plat/StrUtil.h"
#include "plat/Utf8.h"

namespace io {

namespace {

// The comma expression calls registerTranslations during static initialisation. The bool is always
// true and exists only to hold that call.
const bool catalogueRegistered = (registerTranslations(), true);

// Message keys passed to EndpointInvalid, one per kind of error.
constexpr const char* kGeneral = "io_error_endpoint_general";
constexpr const char* kBracket = "io_error_endpoint_bracket";
constexpr const char* kEmpty = "io_error_endpoint_empty";
constexpr const char* kBadPort = "io_error_endpoint_badport";
constexpr const char* kBadEscape = "io_error_endpoint_badescape";

// True for the bytes escapeName copies unchanged. The '\0' test is needed because strchr finds the
// set's own terminator and would report a match.
bool keptAsIs(unsigned char c) {
  if (c >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
    return true;
  return c != '\0' && strchr("~ !$&'()*+,-.;=_", c) != nullptr;
}

// Copies s into a plat::String, giving the length explicitly rather than relying on a terminator.
plat::String copyOf(const std::string& s) { return plat::String::copy(s.c_str(), static_cast<int>(s.size())); }

// "/" and the path, without doubling a leading slash.
std::string slashPath(const char* path) {
  std::string out;
  // Examples: "a/b" gives "/a/b", "/a" stays "/a", and a null path gives "/".
  if (!path || path[0] != '/')
    out = "/";
  if (path)
    out += path;
  return out;
}

// A decimal number of digits only that fits an int.
bool parseDecimal(const std::string& text, int* out) {
  // Empty text fails, so "host::" with no digits is refused as a bad port. Signs are not accepted
  // either.
  if (text.empty())
    return false;
  long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9')
      return false;
    value = value * 10 + (c - '0');
    // The check after each digit keeps value from overflowing long long. For example, "2147483648"
    // fails on its last digit.
    if (value > INT_MAX)
      return false;
  }
  *out = static_cast<int>(value);
  return true;
}

}  // namespace

// The text is used raw and expanded here, so that its "%%" becomes "%".
EndpointInvalid::EndpointInvalid(const char* key)
    : plat::Exception(loc::formatArgs(LOC_TR_RAW(key), loc::ArgList()).c_str()), key_(key) {
  // key_ keeps the untranslated key pointer, so callers can test key() whatever the language. The
  // constants above are string literals, so the pointer stays valid.
  setTypeName("EndpointInvalid");
}

// Setting an empty password sends the old one through setPassword's wipe before the members are
// destroyed.
EndpointUri::~EndpointUri() { setPassword(plat::String()); }

EndpointUri& EndpointUri::operator=(EndpointUri&& other) noexcept {
  if (this != &other) {
    scheme = std::move(other.scheme);
    user = std::move(other.user);
    host = std::move(other.host);
    path = std::move(other.path);
    query = std::move(other.query);
    fragment = std::move(other.fragment);
    // The password goes through setPassword so that the one this object held is wiped, while the
    // other fields are moved plainly.
    setPassword(std::move(other.password_));
  }
  return *this;
}

void EndpointUri::setPassword(plat::String password) { plat::strWipeReplace(password_, std::move(password)); }

void EndpointUri::clear() {
  scheme.reset();
  user.reset();
  host.reset();
  path.reset();
  query.reset();
  fragment.reset();
  setPassword(plat::String());
}

void EndpointUri::parse(const char* text) {
  // Every field is reset first. A null text therefore leaves all fields absent, and a throw
  // partway through keeps only the fields set before it.
  clear();
  if (!text)
    return;
  const char* p = text;

  if (isalpha(static_cast<unsigned char>(*p))) {
    const char* run = p + 1;
    while (isalnum(static_cast<unsigned char>(*run)) || *run == '+' || *run == '-' || *run == '.')
      run++;
    if (strncmp(run, "://", 3) == 0) {
      std::string s(p, static_cast<size_t>(run - p));
      for (char& c : s)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
      scheme = copyOf(s);
      p = run + 3;
    }
  }

  // Credentials exist only when an '@' comes before any of / ? # [ ]. An '@' later on, such as in
  // the path, is not a separator.
  const char* special = p + strcspn(p, "/?#[]@");
  if (*special == '@') {
    // The credentials are wiped on every way out.
    std::string info(p, static_cast<size_t>(special - p));
    size_t colon = info.find(':');
    try {
      // More than one ':' in the user info is refused, so a ':' inside the password must be
      // written as an escape.
      if (colon != std::string::npos && info.find(':', colon + 1) != std::string::npos)
        throw EndpointInvalid(kGeneral);
      // With no colon, substr(0, npos) takes all of info as the user, and the password stays
      // absent.
      user = decodeComponent(info.substr(0, colon).c_str(), false);
      if (colon != std::string::npos)
        setPassword(decodeComponent(info.c_str() + colon + 1, false));
    } catch (...) {
      // The raw credential copy is zeroed before the exception leaves, just as it is on success
      // below.
      plat::secureZero(info.data(), info.size());
      throw;
    }
    plat::secureZero(info.data(), info.size());
    p = special + 1;
  }

  const char* hostEnd = p;
  // The end of the host is searched for only after the ']', so a bracketed host may hold ':'. For
  // example, "[::1]:5900/x" gives host "[::1]:5900" and path "x".
  if (*p == '[') {
    const char* close = strchr(p, ']');
    if (!close)
      throw EndpointInvalid(kBracket);
    hostEnd = close + 1;
  }
  hostEnd += strcspn(hostEnd, "/?#");
  host = plat::String::copy(p, static_cast<int>(hostEnd - p));
  p = hostEnd;

  if (*p == '/') {
    // All leading slashes are dropped, so "h//a" and "h/a" both give path "a". With no '/' at all,
    // the path is present but empty.
    while (*p == '/')
      p++;
    const char* pathEnd = p + strcspn(p, "?#");
    path = plat::String::copy(p, static_cast<int>(pathEnd - p));
    p = pathEnd;
  } else {
    path = plat::String::copy("");
  }
  if (*p == '?') {
    p++;
    const char* queryEnd = p + strcspn(p, "#");
    query = plat::String::copy(p, static_cast<int>(queryEnd - p));
    p = queryEnd;
  }
  // The fragment is everything after '#' to the end, any '?' included.
  if (*p == '#')
    fragment = plat::String::copy(p + 1);
}

// For example, path "a" and query "x=1" give "/a?x=1", while an empty or absent query adds
// nothing.
plat::String EndpointUri::pathAndQuery() const {
  std::string out = slashPath(path.get());
  if (query && *query.get())
    out += std::string("?") + query.get();
  return copyOf(out);
}

// An absent name writes nothing before "=", and an absent value drops the "=". For example, path
// "p" with {"a": "1", "b": null} gives "/p?a=1&b".
plat::String EndpointUri::pathWithParams(const char* path, const QueryParams& params) {
  std::string out = slashPath(path);
  bool first = true;
  for (const auto& [name, value] : params) {
    out += first ? '?' : '&';
    first = false;
    if (name)
      out += plat::urlEncode(name->c_str(), false).c_str();
    if (value) {
      out += '=';
      out += plat::urlEncode(value->c_str(), false).c_str();
    }
  }
  return copyOf(out);
}

plat::String decodeComponent(const char* text, bool plusIsSpace) {
  plat::String decoded;
  try {
    decoded = plat::urlDecode(text, plusIsSpace);
  } catch (const plat::Exception&) {
    // Any plat::Exception from urlDecode becomes the bad-escape error.
    throw EndpointInvalid(kBadEscape);
  }
  if (decoded && !plat::isValidUtf8(decoded.get())) {
    plat::String clean = plat::utf8Sanitize(decoded.get());
    // The sanitized copy replaces the decoded text, and the invalid original is wiped.
    plat::strWipeReplace(decoded, std::move(clean));
  }
  return decoded;
}

QueryParams parseQuery(const char* text, bool plusIsSpace) {
  QueryParams params;
  if (!text)
    return params;
  std::string all = text;
  size_t start = 0;
  for (;;) {
    // Splits at both '&' and ';'. An empty text, a trailing separator or "a&&b" each yield an
    // empty piece with no '=', which throws kGeneral.
    size_t end = all.find_first_of("&;", start);
    std::string piece = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
    size_t eq = piece.find('=');
    if (eq == std::string::npos || eq == 0)
      throw EndpointInvalid(kGeneral);
    plat::String name = decodeComponent(piece.substr(0, eq).c_str(), plusIsSpace);
    plat::String value = decodeComponent(piece.substr(eq + 1).c_str(), plusIsSpace);
    // Assignment means a repeated name keeps its last value. The key is always an engaged
    // optional, so parsing never fills the null-name entry.
    params[std::string(name.c_str())] = std::string(value.c_str());
    if (end == std::string::npos)
      break;
    start = end + 1;
  }
  return params;
}

std::string escapeName(const char* text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  if (!text)
    return out;
  // Bytes are read unsigned, so those of 0x80 and up reach keptAsIs as they are and index kHex
  // correctly. For example, "a/b" gives "a%2Fb".
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; p++) {
    if (keptAsIs(*p)) {
      out += static_cast<char>(*p);
    } else {
      out += '%';
      out += kHex[*p >> 4];
      out += kHex[*p & 0x0F];
    }
  }
  return out;
}

plat::String bracketHost(const char* host) {
  // For example, "::1" gives "[::1]", while "host" and "[::1]" are copied unchanged.
  if (host && strchr(host, ':') && host[0] != '[')
    return plat::String::format("[%s]", host);
  return plat::String::copy(host);
}

plat::String unbracketHost(const char* host) {
  if (!host || host[0] != '[')
    return plat::String::copy(host);
  size_t len = strlen(host);
  // A lone "[" has length 1 and is refused, while "[]" gives an empty host.
  if (len < 2 || host[len - 1] != ']')
    throw EndpointInvalid(kBracket);
  return plat::String::copy(host + 1, static_cast<int>(len - 2));
}

void parseEndpointName(const char* text, plat::String* host, int* port, int basePort, int displayRange) {
  // Cleared first, so host is left null on any throw below. *port is written only at the very end.
  host->reset();
  std::string all = text ? text : "";
  // Empty text is allowed only when a base port can stand in for the port. The host then becomes
  // localhost.
  if (all.empty() && basePort < 0)
    throw EndpointInvalid(kEmpty);

  std::string hostPart, rest;
  // A bracketed host ends at the first ']', and only a ':' may follow it.
  if (!all.empty() && all[0] == '[') {
    size_t close = all.find(']');
    if (close == std::string::npos)
      throw EndpointInvalid(kBracket);
    if (close == 1)
      throw EndpointInvalid(kEmpty);
    hostPart = all.substr(0, close + 1);
    rest = all.substr(close + 1);
    if (!rest.empty() && rest[0] != ':')
      throw EndpointInvalid(kGeneral);
  } else {
    size_t colon = all.find(':');
    hostPart = all.substr(0, colon);
    // Unbracketed, the host ends at the first ':', so "h::5900" leaves rest "::5900".
    rest = colon == std::string::npos ? std::string() : all.substr(colon);
  }

  bool havePort = false;
  long long value = 0;
  // A rest of only ":" counts as no port. With base 5900 and range 100, "h:1" gives 5901, "h:5901"
  // gives 5901, and "h::1" gives port 1.
  if (rest.size() > 1) {
    bool portForm = rest[1] == ':';
    int number = 0;
    // Port text is refused when the caller passed no port pointer to receive it.
    if (!parseDecimal(rest.substr(portForm ? 2 : 1), &number) || !port)
      throw EndpointInvalid(kBadPort);
    value = number;
    if (!portForm && basePort >= 0 && number < displayRange)
      value = static_cast<long long>(basePort) + number;
    havePort = true;
  }
  // With no port written, the base port is used. If there is no base port and a port is wanted,
  // the error is a bad port.
  if (!havePort && port) {
    if (basePort < 0)
      throw EndpointInvalid(kBadPort);
    value = basePort;
    havePort = true;
  }
  // Applies to all three sources of a port, so an offset pushing the result past 65535 is refused
  // too.
  if (havePort && (value < 1 || value > 65535))
    throw EndpointInvalid(kBadPort);

  if (hostPart.empty())
    hostPart = "localhost";
  size_t innerStart = hostPart[0] == '[' ? 1 : 0;
  size_t innerEnd = innerStart ? hostPart.size() - 1 : hostPart.size();
  // A '[' or ']' inside the host is refused. For "[x]", only "x" is checked.
  if (hostPart.substr(innerStart, innerEnd - innerStart).find_first_of("[]") != std::string::npos)
    throw EndpointInvalid(kGeneral);

  *host = copyOf(hostPart);
  if (port && havePort)
    *port = static_cast<int>(value);
}

plat::String formatEndpointName(const char* host, int port, int basePort, int displayRange) {
  std::string out = bracketHost(host).c_str();
  // With base 5900 and range 100, port 5900 gives "h", 5901 gives "h:1", and 6100 gives "h::6100".
  // With range 0, port 22 gives "h:22". With base -1, any port gives "h::port".
  if (port != basePort) {
    // The sum is taken in long long so that basePort + displayRange cannot overflow.
    if (basePort >= 0 && displayRange > 0 && port >= basePort && static_cast<long long>(port) < static_cast<long long>(basePort) + displayRange)
      out += ":" + std::to_string(port - basePort);
    else if (displayRange > 0 || basePort < 0)
      out += "::" + std::to_string(port);
    else
      out += ":" + std::to_string(port);
  }
  return copyOf(out);
}

plat::String canonicalEndpointName(const char* text, int defaultPort) {
  plat::String host;
  int port = 0;
  // Range 0 makes ":n" a literal port, so "h:22" with default 5900 stays "h:22", and "h::5900"
  // becomes "h".
  parseEndpointName(text, &host, &port, defaultPort, 0);
  // Unbracketed first so that bracketHost adds the brackets back exactly once. For example,
  // "[::1]" stays "[::1]".
  plat::String bare = unbracketHost(host.get());
  return formatEndpointName(bare.get(), port, defaultPort, 0);
}

}  // namespace io
