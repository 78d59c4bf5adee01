// Endpoints as users and configuration write them: endpoint URIs (scheme,
// credentials, host, path, query, fragment) and endpoint names ("host",
// "host:n" with n an offset from a base port such as a display number,
// "host::port"), with their escapes. Bad text is io::EndpointInvalid with a
// translated message.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "plat/Exception.h"
#include "plat/String.h"

namespace io {

// The message is the translated text of one of the io_error_endpoint keys.
class EndpointInvalid : public plat::Exception {
public:
  explicit EndpointInvalid(const char* key);
  const char* key() const { return key_; }

private:
  const char* key_;
};

// Query parameters: names in byte order, a null name first; a value may be
// null (written without "=").
using QueryParams = std::map<std::optional<std::string>, std::optional<std::string>>;

class EndpointUri {
public:
  EndpointUri() = default;
  // The password is wiped.
  ~EndpointUri();
  EndpointUri(EndpointUri&&) = default;
  // The password replaced is wiped.
  EndpointUri& operator=(EndpointUri&& other) noexcept;

  // Replaces every field from text (null: all absent). The scheme is
  // lower-cased; user and password are percent-decoded; host (with its
  // brackets and port), path (without its leading slashes), query and
  // fragment are kept as written.
  void parse(const char* text);

  // "/" and the path (without a second leading "/"), then "?" and the query
  // when it is not empty.
  plat::String pathAndQuery() const;
  // The path as above, then "?name=value&..." with names and values
  // percent-encoded (bytes from 0x80 up kept).
  static plat::String pathWithParams(const char* path, const QueryParams& params);

  // Each null when absent.
  plat::String scheme, user, host, path, query, fragment;

  const char* password() const { return password_.get(); }
  // Wipes the old password.
  void setPassword(plat::String password);

private:
  void clear();

  plat::String password_;
};

// Splits text at '&' and ';' into name=value pairs, each decoded; a later
// name replaces an earlier one. A piece without '=' after at least one
// character is "io_error_endpoint_general".
QueryParams parseQuery(const char* text, bool plusIsSpace);

// Percent-decoding ("io_error_endpoint_badescape" for a bad escape), invalid
// UTF-8 replaced by U+FFFD.
plat::String decodeComponent(const char* text, bool plusIsSpace);

// Keeps letters, digits, bytes of 0x80 and above, the space and
// ~!$&'()*+,-.;=_ as they are; every other byte becomes "%XX" (upper-case
// hex). A null text gives the empty one.
std::string escapeName(const char* text);

// "[host]" for a host with a ':' that is not bracketed yet.
plat::String bracketHost(const char* host);
// Strips one pair of enclosing brackets; "[" without "]" at the end is
// "io_error_endpoint_bracket".
plat::String unbracketHost(const char* host);

// Parses "host", "host:n" and "host::port". basePort below 0 means none;
// with a base port, an n below displayRange (0: none) is an offset from it.
// port may be null when no port is wanted. The host keeps its brackets; an
// empty host is "localhost".
void parseEndpointName(const char* text, plat::String* host, int* port, int basePort, int displayRange);
// The inverse: nothing for the base port, ":n" for a port in the display
// range, "::port" otherwise (":port" with a base port and no range).
plat::String formatEndpointName(const char* host, int port, int basePort, int displayRange);
// The host alone for the default port, else "host:port".
plat::String canonicalEndpointName(const char* text, int defaultPort);

}  // namespace io
