// A small window manager of our own for tests: another client on the
// layer's server that holds SubstructureRedirect on the root, maps and
// configures windows as asked, publishes the EWMH root properties it is
// given, and records the client messages sent to the root.
#pragma once

#include "TxTestUtil.h"

#include <memory>
#include <mutex>
#include <optional>

namespace txtest {

class FakeWindowManager {
public:
  struct Options {
    // Publish _NET_SUPPORTING_WM_CHECK on the root and on a check window.
    bool checkWindow = true;
    // Names for _NET_SUPPORTED.
    std::vector<std::string> supported;
    // _NET_WORKAREA items (4 per desktop) and _NET_CURRENT_DESKTOP.
    std::vector<long> workArea;
    std::optional<long> currentDesktop;
  };

  explicit FakeWindowManager(const Options& options) {
    display_ = XOpenDisplay(DisplayString(tx::display));
    root_ = DefaultRootWindow(display_);
    XSelectInput(display_, root_, SubstructureRedirectMask | SubstructureNotifyMask);
    if (options.checkWindow) {
      check_ = XCreateSimpleWindow(display_, root_, -10, -10, 1, 1, 0, 0, 0);
      long id = static_cast<long>(check_);
      setRootLongs("_NET_SUPPORTING_WM_CHECK", XA_WINDOW, {id});
      XChangeProperty(display_, check_, atom("_NET_SUPPORTING_WM_CHECK"), XA_WINDOW, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(&id), 1);
    }
    if (!options.supported.empty()) {
      std::vector<long> atoms;
      for (const std::string& name : options.supported)
        atoms.push_back(static_cast<long>(atom(name.c_str())));
      setRootLongs("_NET_SUPPORTED", XA_ATOM, atoms);
    }
    if (!options.workArea.empty())
      setRootLongs("_NET_WORKAREA", XA_CARDINAL, options.workArea);
    if (options.currentDesktop)
      setRootLongs("_NET_CURRENT_DESKTOP", XA_CARDINAL, {*options.currentDesktop});
    XSync(display_, False);
    thread_ = std::make_unique<ClientThread>(display_, [this](const XEvent& e) { handle(e); });
  }

  ~FakeWindowManager() {
    thread_.reset();
    for (const char* name : {"_NET_SUPPORTING_WM_CHECK", "_NET_SUPPORTED", "_NET_WORKAREA", "_NET_CURRENT_DESKTOP"})
      XDeleteProperty(display_, root_, atom(name));
    XCloseDisplay(display_);
  }

  FakeWindowManager(const FakeWindowManager&) = delete;
  FakeWindowManager& operator=(const FakeWindowManager&) = delete;

  Window checkWindow() const { return check_; }

  std::vector<XClientMessageEvent> messages() {
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_;
  }

  // Serves the layer's events until a client message of that type has come.
  bool waitForMessage(Atom type, int timeoutMs = 2000) {
    return pumpUntil(
        [&] {
          for (const XClientMessageEvent& m : messages())
            if (m.message_type == type)
              return true;
          return false;
        },
        timeoutMs);
  }

private:
  Atom atom(const char* name) { return XInternAtom(display_, name, False); }

  void setRootLongs(const char* name, Atom type, std::vector<long> items) {
    XChangeProperty(display_, root_, atom(name), type, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(items.data()), static_cast<int>(items.size()));
  }

  void handle(const XEvent& e) {
    switch (e.type) {
      case MapRequest:
        XMapWindow(display_, e.xmaprequest.window);
        break;
      case ConfigureRequest: {
        XWindowChanges changes{};
        changes.x = e.xconfigurerequest.x;
        changes.y = e.xconfigurerequest.y;
        changes.width = e.xconfigurerequest.width;
        changes.height = e.xconfigurerequest.height;
        changes.border_width = e.xconfigurerequest.border_width;
        changes.sibling = e.xconfigurerequest.above;
        changes.stack_mode = e.xconfigurerequest.detail;
        XConfigureWindow(display_, e.xconfigurerequest.window,
                         static_cast<unsigned>(e.xconfigurerequest.value_mask), &changes);
        break;
      }
      case ClientMessage: {
        std::lock_guard<std::mutex> lock(mutex_);
        messages_.push_back(e.xclient);
        break;
      }
      default:
        break;
    }
  }

  Display* display_;
  Window root_;
  Window check_ = 0;
  std::mutex mutex_;
  std::vector<XClientMessageEvent> messages_;
  std::unique_ptr<ClientThread> thread_;
};

}  // namespace txtest
