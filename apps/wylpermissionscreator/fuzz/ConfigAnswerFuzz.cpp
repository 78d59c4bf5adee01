// Fuzzes reading a server's "-getconfig" answer as it comes over the
// exchange's socket: any bytes give the value (what follows the first '=',
// blanks, tabs, CR and LF trimmed) or a clear refusal (nothing, no '=', a NUL
// byte), never a crash or a value cut short; a value written back in the
// server's form reads as itself.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "io/FdIo.h"
#include "plat/fuzz/FuzzSupport.h"
#include "wylpermissionscreator/LiveExchange.h"

namespace {

namespace wpc = wylpermissionscreator;

constexpr const char* kTrimmed = " \t\r\n";

// The value by the answer format, written independently of the reader.
std::optional<std::string> expectedValue(const std::string& answer) {
  if (answer.empty() || answer.find('\0') != std::string::npos)
    return std::nullopt;
  size_t equals = answer.find('=');
  if (equals == std::string::npos)
    return std::nullopt;
  std::string rest = answer.substr(equals + 1);
  size_t first = rest.find_first_not_of(kTrimmed);
  if (first == std::string::npos)
    return std::string();
  size_t last = rest.find_last_not_of(kTrimmed);
  return rest.substr(first, last - first + 1);
}

// The answer sent through a socket pair and read back as the exchange does.
std::optional<std::string> readThroughSocket(const std::string& answer) {
  int fds[2];
  FUZZ_CHECK(socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0);
  size_t sent = 0;
  while (sent < answer.size()) {
    ssize_t n = send(fds[0], answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
    FUZZ_CHECK(n > 0);
    sent += static_cast<size_t>(n);
  }
  close(fds[0]);
  io::IoOwner io(new io::FdIo(fds[1], true, false, -1, -1, true));
  return wpc::readConfigAnswer(*io);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (fuzz::quietLogging(), true);
  (void)quiet;
  std::string answer(reinterpret_cast<const char*>(data), size);

  std::optional<std::string> value = readThroughSocket(answer);
  FUZZ_CHECK(value == expectedValue(answer));
  FUZZ_CHECK(wpc::parseConfigAnswer(answer) == value);
  if (!value)
    return 0;
  // Whole: the value stands in the answer after the first '=', with nothing
  // but trimmed bytes around it.
  FUZZ_CHECK(value->find('\0') == std::string::npos);
  FUZZ_CHECK(answer.find(*value, answer.find('=') + 1) != std::string::npos);
  if (!value->empty()) {
    FUZZ_CHECK(std::string(kTrimmed).find(value->front()) == std::string::npos);
    FUZZ_CHECK(std::string(kTrimmed).find(value->back()) == std::string::npos);
  }
  FUZZ_CHECK(wpc::parseConfigAnswer("Permissions=" + *value + "\n") == value);
  return 0;
}
