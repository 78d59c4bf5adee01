// Fuzzes the endpoint URI and endpoint name parsers: any text gives its parts
// or io::EndpointInvalid, and a parsed endpoint name written back parses to
// the same host and port.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "io/EndpointName.h"

namespace {

void check(bool condition) {
  if (!condition)
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.c_str();  // the parsers take C texts

  io::EndpointUri uri;
  try {
    uri.parse(text.c_str());
    uri.pathAndQuery();
    if (uri.query)
      io::EndpointUri::pathWithParams(uri.path.get(), io::parseQuery(uri.query.get(), true));
  } catch (const io::EndpointInvalid&) {
  }
  io::escapeName(text.c_str());
  io::bracketHost(text.c_str());

  const int bases[][2] = {{-1, 0}, {5900, 100}, {5900, 0}, {0, 1}, {65535, 2147483647}};
  for (const auto& base : bases) {
    plat::String host;
    int port = 0;
    try {
      io::parseEndpointName(text.c_str(), &host, &port, base[0], base[1]);
    } catch (const io::EndpointInvalid&) {
      continue;
    }
    check(host && port >= 1 && port <= 65535);
    plat::String written = io::formatEndpointName(host.get(), port, base[0], base[1]);
    plat::String again;
    int againPort = 0;
    io::parseEndpointName(written.get(), &again, &againPort, base[0], base[1]);
    check(againPort == port);
    check(strcmp(again.get(), host.get()) == 0);
    try {
      io::canonicalEndpointName(text.c_str(), base[0] > 0 ? base[0] : 5900);
    } catch (const io::EndpointInvalid&) {
    }
  }
  return 0;
}
