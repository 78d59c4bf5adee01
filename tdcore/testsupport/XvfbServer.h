// An Xvfb server for tests: started on a free display number (-displayfd),
// waited for, and killed when the object goes. Tests never use the
// developer's DISPLAY; they open the display this object names.
//
//   auto& server = testsupport::XvfbServer::shared();            // 1920x1080x24
//   auto& low = testsupport::XvfbServer::shared(testsupport::XvfbOptions::depth8());
//   Display* d = XOpenDisplay(server.displayName().c_str());
//
// shared() keeps one server per set of options for the rest of the test
// binary, so a suite starts each kind of server at most once. The server dies
// with the thread that started it (start it from the main thread).
#pragma once

#include <sys/types.h>

#include <compare>
#include <string>

namespace testsupport {

struct XvfbOptions {
  int width = 1920;
  int height = 1080;
  int depth = 24;
  // False starts the server without the MIT shared-memory extension.
  bool shm = true;
  // Also accept TCP connections ("localhost:<n>"): clients that connect so
  // look remote to the server.
  bool listenTcp = false;

  static XvfbOptions depth16() { return {1920, 1080, 16, true, false}; }
  static XvfbOptions depth8() { return {1920, 1080, 8, true, false}; }
  static XvfbOptions noShm() { return {1920, 1080, 24, false, false}; }
  static XvfbOptions tcp() { return {1920, 1080, 24, true, true}; }

  auto operator<=>(const XvfbOptions&) const = default;
};

class XvfbServer {
public:
  // Starts the server and waits until it accepts connections; throws
  // std::runtime_error when it cannot be started.
  explicit XvfbServer(const XvfbOptions& options = {});
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  // The server for `options`, started on first use and killed at exit.
  static XvfbServer& shared(const XvfbOptions& options = {});

  // ":<n>".
  const std::string& displayName() const { return displayName_; }
  // "localhost:<n>" (only useful with listenTcp).
  std::string tcpDisplayName() const;
  int displayNumber() const { return number_; }
  const XvfbOptions& options() const { return options_; }
  pid_t pid() const { return pid_; }

  // Sets DISPLAY of this process to the server, for child programs.
  void exportDisplay() const;

private:
  XvfbOptions options_;
  pid_t pid_ = -1;
  int number_ = -1;
  std::string displayName_;
};

}  // namespace testsupport
