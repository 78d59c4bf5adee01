// Shared pieces of the widget tests: a host that stands in for the window (a
// WParent with key state, clipboard, bell and a screen root, collecting
// damage and painting it into an in-memory buffer), widgets that paint a
// solid colour and log what reaches them, a click listener, and a timer
// manager on a clock the test moves by hand.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "plat/Time.h"
#include "plat/Utf8.h"
#include "plat/Timer.h"
#include "rfb/FullFramePixelBuffer.h"
#include "rfb/Graphics.h"
#include "rfb/Keysyms.h"
#include "rfb/ManagedPixelBuffer.h"
#include "rfb/PixelFormat.h"
#include "rfb/Region.h"
#include "testsupport/Screenshot.h"
#include "wvw/WLayout.h"
#include "wvw/Widget.h"
#include "wvw/WidgetStyle.h"

namespace wvwtest {

using rfb::Point;
using rfb::Rect;

// A manager on a clock that the test moves by hand; nested over any manager
// the thread already has.
class FakeClockManager : public plat::TimerManager {
public:
  FakeClockManager() : plat::TimerManager(true) {}
  // Moves the clock and runs what is due.
  void advanceMs(int64_t ms) {
    now += ms * plat::kTicksPerMs;
    processTimers();
  }
  int64_t now = 1000000 * plat::kTicksPerMs;

protected:
  int64_t readClock(int64_t, bool* jumped) override {
    if (jumped)
      *jumped = false;
    return now;
  }
};

inline std::string rectString(const Rect& r) {
  char buf[64];
  snprintf(buf, sizeof buf, "%d,%d-%d,%d", r.x1, r.y1, r.x2, r.y2);
  return buf;
}

inline std::string regionString(const rfb::Region& region) {
  std::string s;
  for (const Rect& r : region.rects())
    s += (s.empty() ? "" : " ") + rectString(r);
  return s;
}

struct FakeRoot : wvw::WRoot {
  Rect getScreenRect() override { return {0, 0, 1920, 1080}; }
  void showPopup(wvw::Widget* w, bool show, bool grab, const Point& pos) override {
    (void)w;
    (void)grab;
    log.push_back(std::string(show ? "show " : "hide ") + std::to_string(pos.x) + "," + std::to_string(pos.y));
  }
  std::vector<std::string> log;
};

// Stands in for the host window: the parent, key handler and mouse handler of
// one content widget, which it paints into a 24-bit buffer.
class FakeHost : public wvw::WParent, public wvw::WInputHandler, public wvw::WMouseInputHandler {
public:
  explicit FakeHost(Point size = {200, 150}) : buffer(rfb::PixelFormat::rgb888(), Rect(0, 0, size.x, size.y)) {
    rfb::fillRect(buffer, buffer.getRect(), 0);
  }
  ~FakeHost() override {
    if (content && content->getParent() == this)
      content->clearParent();
  }

  void attach(wvw::Widget* w) {
    content = w;
    w->setParent(this, this, this);
  }
  void detach() {
    content->clearParent();
    content = nullptr;
  }

  // Paints every damaged rectangle as the window does: the content keeps its
  // coordinates, the rectangle clips. Returns the damage that was painted.
  rfb::Region repaint() {
    rfb::Region painted = damaged;
    painted.intersect(buffer.getRect());
    for (const Rect& r : painted.rects())
      paintRect(r);
    damaged = rfb::Region();
    return painted;
  }
  void paintRect(const Rect& r) {
    int stride = 0;
    rfb::u8* data = buffer.getPixelsRW(r, &stride);
    rfb::FullFramePixelBuffer view(buffer.getPf(), r, nullptr, data, stride);
    content->paint(view);
  }
  void paintAll() { paintRect(buffer.getRect()); }

  // 0xRRGGBB of a pixel.
  rfb::u32 pixel(int x, int y) const { return buffer.getPixel({x, y}) & 0xffffff; }
  std::string savePng(const std::string& name) const {
    testsupport::Screenshot shot;
    shot.width = buffer.width();
    shot.height = buffer.height();
    for (int y = 0; y < shot.height; y++)
      for (int x = 0; x < shot.width; x++)
        shot.pixels.push_back(pixel(x, y));
    return testsupport::savePng(shot, name);
  }

  // WParent
  void damageChild(wvw::Widget* child, const rfb::Region& region) override {
    EXPECT_EQ(child, content);
    damaged.unite(region);
    damageCalls++;
  }
  void bell() override { bells++; }
  void setFocus(wvw::Widget* child) override { focusRequests.push_back(child); }
  bool isFocused(wvw::Widget* child) override { return child == content && focused; }
  bool focusNext() override {
    log.push_back("host focusNext");
    return false;
  }
  bool focusPrev() override {
    log.push_back("host focusPrev");
    return false;
  }
  bool isKeyDown(rfb::u32 keysym) override { return keysDown.count(keysym) != 0; }
  std::string_view getClipboard() override { return clipboard; }
  void setClipboard(const char* text) override { clipboard = text ? text : ""; }
  wvw::WRoot* getRoot(Point* offset) override {
    if (offset)
      *offset = origin;
    return &root;
  }
  void makeVisible(wvw::Widget* child, const Rect& r) override {
    (void)child;
    log.push_back("makeVisible " + rectString(r));
  }

  // The end of the handler chains: logs and answers `handles`.
  bool keyEvent(rfb::u32 keysym, bool down, wvw::Widget* target) override {
    char buf[64];
    snprintf(buf, sizeof buf, "host key 0x%x %d", keysym, down);
    return note(buf, target);
  }
  bool focusChanged(rfb::u8 direction, wvw::Widget* target) override {
    return note("host focusChanged " + std::to_string(direction), target);
  }
  bool activated(wvw::Widget* target) override { return note("host activated", target); }
  bool changed(wvw::Widget* target) override { return note("host changed", target); }
  bool visibilityChanged(wvw::Widget* target) override { return note("host visibilityChanged", target); }
  bool attached(wvw::Widget* target) override { return note("host attached", target); }
  bool detached(wvw::Widget* target) override { return note("host detached", target); }
  bool enabledChanged(wvw::Widget* target) override { return note("host enabledChanged", target); }
  bool sizeChanged(wvw::Widget* target) override { return note("host sizeChanged", target); }
  bool paste(wvw::Widget* target) override { return note("host paste", target); }
  bool copy(wvw::Widget* target) override { return note("host copy", target); }
  bool pointerMove(const Point& pos, wvw::Widget* target) override {
    return note("host move " + std::to_string(pos.x) + "," + std::to_string(pos.y), target);
  }
  bool buttonDown(rfb::u8 button, wvw::Widget* target) override {
    return note("host down " + std::to_string(button), target);
  }
  bool buttonUp(rfb::u8 button, wvw::Widget* target) override {
    return note("host up " + std::to_string(button), target);
  }
  bool pointerLeft(wvw::Widget* target) override { return note("host left", target); }

  bool note(const std::string& what, wvw::Widget* target) {
    log.push_back(what + (target ? " " + targetName(target) : ""));
    return handles;
  }
  // Names widgets for the log; unnamed ones are "?".
  std::function<std::string(wvw::Widget*)> targetName = [](wvw::Widget*) { return std::string("?"); };

  rfb::ManagedPixelBuffer buffer;
  wvw::Widget* content = nullptr;
  rfb::Region damaged;
  int damageCalls = 0;
  int bells = 0;
  bool focused = true;
  bool handles = false;
  std::vector<wvw::Widget*> focusRequests;
  std::set<rfb::u32> keysDown;
  std::string clipboard;
  Point origin{100, 50};
  FakeRoot root;
  std::vector<std::string> log;
};

// Presses and releases a key on the widget.
inline void pressKey(wvw::Widget& w, rfb::u32 keysym) {
  w.handleKey(keysym, true);
  w.handleKey(keysym, false);
}

// Presses a key on the widget with modifiers held in its host.
inline void chordKey(FakeHost& host, wvw::Widget& w, std::initializer_list<unsigned> modifiers, rfb::u32 keysym) {
  for (unsigned m : modifiers)
    host.keysDown.insert(m);
  pressKey(w, keysym);
  for (unsigned m : modifiers)
    host.keysDown.erase(m);
}

// Types UTF-8 text into the widget, one key per character.
inline void typeText(wvw::Widget& w, const char* utf8) {
  for (const char* p = utf8; *p;)
    pressKey(w, rfb::unicodeToKeysym(plat::utf8Next(p, nullptr)));
}

// A leaf that fills its area with one colour and logs what reaches it into a
// log shared with other probes.
class Probe : public wvw::Widget {
public:
  Probe(std::string name, std::vector<std::string>* log, rfb::u32 rgb = 0x808080, wvw::WLayout* layout = nullptr)
      : wvw::Widget(layout), name(std::move(name)), log(log), rgb(rgb) {}

  void paint(rfb::WritablePixelBuffer& pb) override {
    paints++;
    lastPaintBounds = pb.getRect();
    const rfb::u32 c[3] = {(rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff};
    rfb::fillRect(pb, Rect(0, 0, width(), height()), pb.pixelFromRGB(c));
  }
  wvw::Size preferredSize() override { return preferred; }
  bool acceptsFocus() override { return focusable && wvw::Widget::acceptsFocus(); }

  bool keyEvent(rfb::u32 keysym, bool down, wvw::Widget* target) override {
    char buf[64];
    snprintf(buf, sizeof buf, "%s key 0x%x %d", name.c_str(), keysym, down);
    add(buf);
    return wvw::Widget::keyEvent(keysym, down, target);
  }
  bool focusChanged(rfb::u8 direction, wvw::Widget* target) override {
    if (target == this)
      add(name + (hasFocus() ? " gained" : " lost"));
    return wvw::Widget::focusChanged(direction, target);
  }
  void pointerEvent(const Point& pos, rfb::u32 mask) override {
    add(name + " pointer " + std::to_string(pos.x) + "," + std::to_string(pos.y) + " " + std::to_string(mask));
    wvw::Widget::pointerEvent(pos, mask);
  }
  void pointerLeave() override {
    add(name + " leave");
    wvw::Widget::pointerLeave();
  }
  bool dragOver(tdutil::DragDropData*, const Point& p) override {
    add(name + " dragOver " + std::to_string(p.x) + "," + std::to_string(p.y));
    return acceptDrag;
  }
  void drop(tdutil::DragDropData*, const Point& p) override {
    add(name + " drop " + std::to_string(p.x) + "," + std::to_string(p.y));
  }
  void dragEnded() override { add(name + " dragEnded"); }
  bool acceptsDrop(const std::vector<char*>&) override { return acceptDrag; }
  void styleChanged() override {
    add(name + " styleChanged");
    wvw::Widget::styleChanged();
  }

  void add(const std::string& s) {
    if (log)
      log->push_back(s);
  }

  std::string name;
  std::vector<std::string>* log;
  rfb::u32 rgb;
  wvw::Size preferred{10, 10};
  bool focusable = true;
  bool acceptDrag = false;
  int paints = 0;
  Rect lastPaintBounds;
};

// A layout that logs like a probe.
class LoggingLayout : public wvw::WLayout {
public:
  LoggingLayout(std::string name, std::vector<std::string>* log, bool dispatch = true)
      : wvw::WLayout(dispatch), name(std::move(name)), log(log) {}
  bool focusChanged(rfb::u8 direction, wvw::Widget* target) override {
    if (target == this && log)
      log->push_back(name + (hasFocus() ? " gained" : " lost"));
    return wvw::WLayout::focusChanged(direction, target);
  }
  void pointerLeave() override {
    if (log)
      log->push_back(name + " leave");
    wvw::WLayout::pointerLeave();
  }
  std::string name;
  std::vector<std::string>* log;
};

// Records the reports of a widget.
struct ClickRecorder : tdutil::MouseCallback {
  bool widgetEvent(const wvw::WidgetEvent* e) override {
    events.push_back(*e);
    return answer;
  }
  std::vector<rfb::u32> kinds() const {
    std::vector<rfb::u32> k;
    for (const wvw::WidgetEvent& e : events)
      k.push_back(e.kind);
    return k;
  }
  std::vector<wvw::WidgetEvent> events;
  bool answer = false;
};

}  // namespace wvwtest
