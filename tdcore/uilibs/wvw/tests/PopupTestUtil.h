// Shared pieces of the tests of menus and the widgets that pop them up: a
// screen root whose popups are in-memory hosts (each attaches its widget as
// the popup window would and can paint it), and a handler that logs the
// notifications a menu's rows send.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "WvwTestUtil.h"
#include "wvw/WMenu.h"

namespace wvwtest {

class PopupRoot;

// A host whose root is a PopupRoot and whose origin is its place on the screen.
class PopupHost : public FakeHost {
public:
  PopupHost(Point size, wvw::WRoot* root, Point origin) : FakeHost(size), screenRoot(root) { this->origin = origin; }
  wvw::WRoot* getRoot(Point* offset) override {
    if (offset)
      *offset = origin;
    return screenRoot;
  }
  wvw::WRoot* screenRoot;
};

// The screen: popups are hosts attached to their widgets while shown.
class PopupRoot : public wvw::WRoot {
public:
  struct Shown {
    Point pos;
    bool grab = false;
  };

  Rect getScreenRect() override { return screen; }
  void showPopup(wvw::Widget* w, bool show, bool grab, const Point& pos) override {
    log.push_back(std::string(show ? "show " : "hide ") + std::to_string(pos.x) + "," + std::to_string(pos.y));
    if (!show) {
      auto found = popups.find(w);
      if (found != popups.end()) {
        // The window goes, the widget stays with its owner. As with the real
        // root, the closed window outlives the call that closed it.
        if (w->getParent() == found->second.get())
          found->second->detach();
        closed.push_back(std::move(found->second));
        popups.erase(found);
      }
      return;
    }
    std::unique_ptr<PopupHost>& host = popups[w];
    if (!host)
      host = std::make_unique<PopupHost>(Point(std::max(w->width(), 1), std::max(w->height(), 1)), this, pos);
    host->origin = pos;
    shown[w] = {pos, grab};
    if (w->getParent() != host.get()) {
      w->setVisible(true);
      host->attach(w);
    }
  }

  bool isShown(const wvw::Widget* w) const { return popups.count(const_cast<wvw::Widget*>(w)) != 0; }
  PopupHost* host(const wvw::Widget* w) {
    auto found = popups.find(const_cast<wvw::Widget*>(w));
    return found == popups.end() ? nullptr : found->second.get();
  }

  Rect screen{0, 0, 1920, 1080};
  std::map<wvw::Widget*, std::unique_ptr<PopupHost>> popups;
  std::vector<std::unique_ptr<PopupHost>> closed;
  std::map<wvw::Widget*, Shown> shown;
  std::vector<std::string> log;
};

// Logs the activations and changes that reach it, naming rows by caption.
struct RowLog : wvw::WInputHandler {
  static std::string name(wvw::Widget* w) {
    if (auto* row = dynamic_cast<wvw::WMenuItem*>(w))
      return row->isSeparator() ? "-" : row->caption().getText();
    return "?";
  }
  bool activated(wvw::Widget* target) override {
    entries.push_back("activated " + name(target));
    return handles;
  }
  bool keyEvent(rfb::u32 keysym, bool down, wvw::Widget*) override {
    if (down) {
      char buf[32];
      snprintf(buf, sizeof buf, "key 0x%x", keysym);
      entries.push_back(buf);
    }
    return false;
  }
  std::vector<std::string> entries;
  bool handles = false;
};

}  // namespace wvwtest
