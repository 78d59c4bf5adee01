// Shared pieces of the control tests: a style whose twelve colours are all
// different, the default style in light or dark mode, a reference canvas to draw the expected picture into, pixel
// comparisons and searches, a stand-in edit menu, and a key-state helper.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "WvwTestUtil.h"
#include "plat/Color.h"
#include "plat/Configuration.h"
#include "rfb/Graphics.h"
#include "rfb/ManagedPixelBuffer.h"
#include "rfb/RectOps.h"
#include "tdutil/Font.h"
#include "wvw/EditMenuView.h"
#include "wvw/WidgetStyle.h"

namespace wvwtest {

// The default style with every colour distinct: colour i is 0x10 * (i + 1)
// in red, i in green and 0x80 + i in blue.
inline wvw::WidgetStyle distinctStyle() {
  wvw::WidgetStyle s = *wvw::getDefaultStyle();
  for (int i = 0; i < wvw::WidgetStyle::kColourCount; i++)
    s.colours[i] = {0x10 * (i + 1), i, 0x80 + i};
  return s;
}

// Rebuilds the default style in light or dark mode (the generic colour
// provider follows the "_DarkMode" parameter). The caller's
// plat::ConfigTestGuard restores the parameter.
inline void setDarkMode(bool dark) {
  if (!plat::haveSysColorsImpl())
    plat::setSysColorsImpl(&plat::SysColorsGeneric::instance());
  plat::Configuration::global().setParam("_DarkMode", dark ? "1" : "0", 10);
  wvw::buildDefaultStyle();
}

// 0xRRGGBB of colour i of a style.
inline rfb::u32 rgbOf(const wvw::WidgetStyle& s, int i) {
  const plat::Color& c = s.colours[i];
  return static_cast<rfb::u32>((c.red << 16) | (c.green << 8) | c.blue);
}

inline rfb::u32 rgbOf(const plat::Color& c) { return static_cast<rfb::u32>((c.red << 16) | (c.green << 8) | c.blue); }

// A 24-bit canvas to draw an expected picture with the drawing primitives.
class RefCanvas {
public:
  RefCanvas(int w, int h)
      : owned(std::make_unique<rfb::ManagedPixelBuffer>(rfb::PixelFormat::rgb888(), Rect(0, 0, w, h))),
        buffer(*owned) {
    rfb::fillRect(buffer, buffer.getRect(), 0);
  }
  // A copy of what the host shows.
  static RefCanvas of(const FakeHost& host) {
    RefCanvas c(host.buffer.width(), host.buffer.height());
    rfb::copyRect(host.buffer, {0, 0}, c.buffer, c.buffer.getRect(), rfb::opCopy);
    return c;
  }
  rfb::Pixel px(rfb::u32 rgb) const {
    const rfb::u32 c[3] = {(rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff};
    return buffer.pixelFromRGB(c);
  }
  rfb::Pixel px(const plat::Color& c) const { return px(rgbOf(c)); }
  rfb::u32 pixel(int x, int y) const { return buffer.getPixel({x, y}) & 0xffffff; }
  std::unique_ptr<rfb::ManagedPixelBuffer> owned;
  rfb::ManagedPixelBuffer& buffer;
};

// Every pixel of the host's buffer equals the reference; reports the first
// difference.
inline ::testing::AssertionResult samePixels(const FakeHost& host, const RefCanvas& ref) {
  const int w = host.buffer.width(), h = host.buffer.height();
  if (w != ref.buffer.width() || h != ref.buffer.height())
    return ::testing::AssertionFailure() << "sizes differ";
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      if (host.pixel(x, y) != ref.pixel(x, y)) {
        char buf[96];
        snprintf(buf, sizeof buf, "at %d,%d: 0x%06x, expected 0x%06x", x, y, host.pixel(x, y), ref.pixel(x, y));
        return ::testing::AssertionFailure() << buf;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// The bounding box of the pixels of one colour within r (empty when none).
inline Rect boundsOf(const FakeHost& host, rfb::u32 rgb, Rect r = Rect(0, 0, 1 << 20, 1 << 20)) {
  r = r.intersected(host.buffer.getRect());
  Rect box(1 << 20, 1 << 20, -(1 << 20), -(1 << 20));
  bool any = false;
  for (int y = r.y1; y < r.y2; y++) {
    for (int x = r.x1; x < r.x2; x++) {
      if (host.pixel(x, y) != rgb)
        continue;
      any = true;
      box = Rect(std::min(box.x1, x), std::min(box.y1, y), std::max(box.x2, x + 1), std::max(box.y2, y + 1));
    }
  }
  return any ? box : Rect();
}

inline int countOf(const FakeHost& host, rfb::u32 rgb, Rect r = Rect(0, 0, 1 << 20, 1 << 20)) {
  r = r.intersected(host.buffer.getRect());
  int n = 0;
  for (int y = r.y1; y < r.y2; y++)
    for (int x = r.x1; x < r.x2; x++)
      n += host.pixel(x, y) == rgb;
  return n;
}

// A stand-in for the edit menu that records what it is asked.
struct FakeEditMenu : wvw::EditMenuView {
  static inline std::vector<std::string> log;
  static inline int lastEntries = 0;
  static inline wvw::EditMenuCallback* lastCallback = nullptr;

  void show(bool show, const Point& pos, wvw::Widget*) override {
    log.push_back(std::string(show ? "show " : "hide ") + std::to_string(pos.x) + "," + std::to_string(pos.y));
  }
  static std::unique_ptr<wvw::EditMenuView> make(wvw::EditMenuCallback* cb, int entries) {
    lastEntries = entries;
    lastCallback = cb;
    log.push_back("make " + std::to_string(entries));
    return std::make_unique<FakeEditMenu>();
  }
};

// Installs the stand-in edit menu (or, with null, no menu at all) for the
// life of the object; the factory in use before comes back after it.
struct FakeEditMenuScope {
  explicit FakeEditMenuScope(wvw::EditMenuFactory factory = &FakeEditMenu::make)
      : previous(wvw::getEditMenuFactory()) {
    FakeEditMenu::log.clear();
    wvw::setEditMenuFactory(factory);
  }
  ~FakeEditMenuScope() { wvw::setEditMenuFactory(previous); }
  wvw::EditMenuFactory previous;
};

// The "changed" and "activated" notifications that reached the host.
inline std::vector<std::string> changesAndActivations(const FakeHost& host) {
  std::vector<std::string> out;
  for (const std::string& s : host.log)
    if (s.rfind("host changed", 0) == 0 || s.rfind("host activated", 0) == 0)
      out.push_back(s);
  return out;
}

// Detaches the host's content and forgets it, so that neither a fixture nor
// the host touches a widget that the test destroys afterwards.
inline void detach(FakeHost& host) {
  if (host.content) {
    host.detach();
    host.content = nullptr;
  }
}

// Attaches a widget to a host for the life of the object; declared after the
// widget, it detaches before the widget goes.
class Attached {
public:
  Attached(FakeHost& host, wvw::Widget& w) : host_(host) { host.attach(&w); }
  ~Attached() { detach(host_); }
  Attached(const Attached&) = delete;
  Attached& operator=(const Attached&) = delete;

private:
  FakeHost& host_;
};

// The pointer events of one left click at p on a widget attached to a host.
inline void click(wvw::Widget& w, const Point& p, rfb::u32 button = 1) {
  w.pointerEvent(p, 0);
  w.pointerEvent(p, button);
  w.pointerEvent(p, 0);
}

}  // namespace wvwtest
