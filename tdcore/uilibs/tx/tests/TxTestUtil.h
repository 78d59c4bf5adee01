// Shared pieces of the X11 layer's tests: the layer's display opened on a
// test Xvfb of the wanted kind, a second client connection for reading back
// what the layer did, and small event helpers.
#pragma once

// GoogleTest comes before Xlib, whose macros (None, Bool) break its names.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "os/AppInfo.h"
#include "testsupport/SelectionReply.h"
#include "testsupport/XvfbServer.h"
#include "tx/TXDisplay.h"
#include "tx/TXEvent.h"
#include "tx/TXWindow.h"

namespace txtest {

// Opens the layer's display on the shared server of that kind (reopening it
// when the last test used another kind). Also names the application, so
// that the default WM_CLASS is "acme-WylTool".
inline void useServer(const testsupport::XvfbOptions& options = {}) {
  static std::optional<testsupport::XvfbOptions> current;
  static bool named = false;
  if (!named) {
    os::setAppInfo("WylTool", "ACME", "acme", nullptr, nullptr);
    named = true;
  }
  testsupport::XvfbServer& server = testsupport::XvfbServer::shared(options);
  if (tx::display && current == options)
    return;
  tx::resetDisplayForTests();
  // A server that listens on TCP is used over TCP, as a remote client would.
  tx::initDisplay(options.listenTcp ? server.tcpDisplayName().c_str() : server.displayName().c_str());
  current = options;
}

// The fixture of tests that need the layer's display.
class XTest : public ::testing::Test {
protected:
  void SetUp() override { useServer(); }
  void TearDown() override {
    if (tx::display)
      tx::processPendingEvents();
  }
};

// A second client on the layer's server.
class Peer {
public:
  Peer() : display(XOpenDisplay(DisplayString(tx::display))) {
    if (display)
      root = DefaultRootWindow(display);
  }
  ~Peer() {
    if (display)
      XCloseDisplay(display);
  }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  Atom atom(const char* name) { return XInternAtom(display, name, False); }

  // The property's raw value: its type, format and items (format-32 items
  // one long each, as Xlib hands them over).
  struct Property {
    Atom type = 0;
    int format = 0;
    std::vector<long> longs;
    std::string bytes;
    bool exists() const { return type != 0; }
  };
  Property property(Window w, Atom property) {
    XSync(tx::display, False);
    Property p;
    unsigned char* data = nullptr;
    unsigned long n = 0, after = 0;
    if (XGetWindowProperty(display, w, property, 0, 1 << 20, False, AnyPropertyType, &p.type, &p.format, &n, &after,
                           &data) != Success)
      return p;
    if (data) {
      if (p.format == 32)
        p.longs.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + n);
      else if (p.format == 8)
        p.bytes.assign(reinterpret_cast<char*>(data), n);
      XFree(data);
    }
    return p;
  }
  Property property(Window w, const char* name) { return property(w, atom(name)); }

  // Waits up to timeoutMs for an event that pred accepts, pumping the
  // layer's own connection meanwhile with `pump` (when given).
  bool waitFor(XEvent* out, const std::function<bool(const XEvent&)>& pred, int timeoutMs = 2000,
               const std::function<void()>& pump = nullptr) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
      while (XPending(display)) {
        XNextEvent(display, out);
        if (pred(*out))
          return true;
      }
      if (pump)
        pump();
      if (std::chrono::steady_clock::now() >= deadline)
        return false;
      pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {ConnectionNumber(tx::display), POLLIN, 0}};
      poll(fds, pump ? 2 : 1, 10);
    }
  }

  Display* display;
  Window root = 0;
};

// Completes the layer's requests and dispatches what has arrived.
inline void sync() {
  XSync(tx::display, False);
  tx::processPendingEvents();
}

// Runs the layer's dispatch until cond holds or timeoutMs passes.
inline bool pumpUntil(const std::function<bool()>& cond, int timeoutMs = 2000) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (true) {
    tx::processPendingEvents();
    if (cond())
      return true;
    if (std::chrono::steady_clock::now() >= deadline)
      return false;
    pollfd fd{ConnectionNumber(tx::display), POLLIN, 0};
    poll(&fd, 1, 10);
  }
}

// Another client's event loop on a thread of its own: `handle` sees every
// event of the connection until stop() or the end of the object. The
// connection belongs to the caller and is used by this thread alone meanwhile.
class ClientThread {
public:
  ClientThread(Display* display, std::function<void(const XEvent&)> handle)
      : display_(display), handle_(std::move(handle)) {
    if (pipe(stop_) != 0)
      ADD_FAILURE() << "pipe";
    thread_ = std::thread([this] { run(); });
  }
  ~ClientThread() {
    stop();
    close(stop_[0]);
    close(stop_[1]);
  }
  ClientThread(const ClientThread&) = delete;
  ClientThread& operator=(const ClientThread&) = delete;

  void stop() {
    if (!thread_.joinable())
      return;
    char c = 0;
    if (write(stop_[1], &c, 1) != 1)
      ADD_FAILURE() << "write";
    thread_.join();
  }

private:
  void run() {
    pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {stop_[0], POLLIN, 0}};
    while (true) {
      while (XPending(display_)) {
        XEvent e;
        XNextEvent(display_, &e);
        handle_(e);
        XFlush(display_);
      }
      poll(fds, 2, 100);
      if (fds[1].revents & POLLIN)
        return;
    }
  }

  Display* display_;
  std::function<void(const XEvent&)> handle_;
  int stop_[2] = {-1, -1};
  std::thread thread_;
};

// The selection limits of the process set for a scope, and those before
// put back after it: tests of the rules that use them choose limits and
// rates far from their edges, whatever the load of the machine.
class SelectionLimitsScope {
public:
  explicit SelectionLimitsScope(const tx::SelectionLimits& limits) : saved_(tx::TXWindow::selectionLimits()) {
    tx::TXWindow::setSelectionLimits(limits);
  }
  ~SelectionLimitsScope() { tx::TXWindow::setSelectionLimits(saved_); }
  SelectionLimitsScope(const SelectionLimitsScope&) = delete;
  SelectionLimitsScope& operator=(const SelectionLimitsScope&) = delete;

private:
  tx::SelectionLimits saved_;
};

// Records the events it sees and answers `consume`.
struct RecordingHandler : tx::TXEventHandler {
  explicit RecordingHandler(std::vector<std::string>* log = nullptr, std::string name = "", bool consume = false)
      : log(log), name(std::move(name)), consume(consume) {}
  bool handleEvent(XEvent* event) override {
    events.push_back(*event);
    if (log)
      log->push_back(name);
    if (onEvent)
      onEvent(event);
    return consume;
  }
  int count(int type) const {
    int n = 0;
    for (const XEvent& e : events)
      n += e.type == type;
    return n;
  }
  std::vector<XEvent> events;
  std::vector<std::string>* log;
  std::string name;
  bool consume;
  std::function<void(XEvent*)> onEvent;
};

}  // namespace txtest
