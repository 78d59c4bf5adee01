// Shared pieces of the tests of the line, pager, slider and splitter
// bindings: a scope with the headless dialog factory and these elements'
// hooks, an element drawn by a one-colour probe widget with a settable
// natural size, and a host window that paints a dialog's content into memory
// and passes it pointer input.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "../../../wvw/tests/WvwTestUtil.h"
#include "../../tests/ZozTestUtil.h"
#include "ZozWvwTestUtil.h"
#include "zoz/MuDialog.h"
#include "zoz/Zoz.h"
#include "zoz/wvw/MuCommonWvw.h"
#include "zoz/wvw/MuLineWvw.h"
#include "zoz/wvw/MuPagerWvw.h"
#include "zoz/wvw/MuSliderWvw.h"
#include "zoz/wvw/MuSplitterWvw.h"
#include "zoz/wvw/testsupport/HeadlessDialog.h"

namespace periphtest {

using zoz::Point;
using zoz::Rect;
using zoz::Size;
using zoztest::assertionText;
using zoztest::LogObserver;

// Headless dialogs and layouts, the creators of lines, pagers, sliders and
// splitters, and a timer manager on a hand-moved clock (widgets time their
// clicks), for the scope; every hook comes back after it.
class PeriphScope {
public:
  PeriphScope() {
    zoz::muLineFactory = zoz::MuLineWvw::factory;
    zoz::muPagerFactory = zoz::MuPagerWvw::factory;
    zoz::muSliderFactory = zoz::MuSliderWvw::factory;
    zoz::muSplitterFactory = zoz::MuSplitterWvw::factory;
  }
  ~PeriphScope() { saved_.install(); }

  // A hidden headless dialog of that size (owned by the caller).
  static std::unique_ptr<zoz::HeadlessDialog> dialog(Size size) {
    return std::unique_ptr<zoz::HeadlessDialog>(static_cast<zoz::HeadlessDialog*>(
        zoz::MuDialog::create("dlg", "Test", size, 0, nullptr, nullptr)));
  }

  wvwtest::FakeClockManager timers;

private:
  zoz::MuFactoryHooks saved_ = zoz::MuFactoryHooks::current();
  zoz::HeadlessUi ui_;
};

// An element drawn by a probe widget of one colour, whose natural size is
// the probe's preferred size (widget.preferred).
using ProbeElement = zoztest::BoundElement<wvwtest::Probe>;

inline ProbeElement* addProbe(zoz::MuContainer* parent, const char* name, Size natural,
                              rfb::u32 rgb = 0x808080) {
  // The natural size is set before the parent measures the new child.
  auto e =
      std::make_unique<ProbeElement>(parent, name, std::string(name ? name : ""), nullptr, rgb);
  e->widget.preferred = natural;
  return zoz::MuContainer::adopt(parent, e.release());
}

// The dialog's content attached to a host window of the dialog's size:
// painting into memory, pointer input at content coordinates.
class DialogHost {
public:
  explicit DialogHost(zoz::HeadlessDialog& dialog) : dialog_(dialog), host(dialog.getSize()) {
    host.attach(&dialog.content());
  }
  ~DialogHost() { host.detach(); }

  // The pointer at p with the left button held or not.
  void pointer(Point p, bool pressed) { dialog_.content().pointerEvent(p, pressed ? 1 : 0); }
  void drag(Point from, Point to) {
    pointer(from, false);
    pointer(from, true);
    pointer(to, true);
    pointer(to, false);
  }
  // Paints everything on the window background and writes <build>/screenshots/<name>.png.
  std::string screenshot(const std::string& name) {
    const wvw::WidgetStyle* style = dialog_.content().getStyle();
    rfb::fillRect(host.buffer, host.buffer.getRect(),
                  style->pixel(host.buffer, wvw::WidgetStyle::kBackground));
    host.paintAll();
    return host.savePng(name);
  }

private:
  zoz::HeadlessDialog& dialog_;

public:
  wvwtest::FakeHost host;
};

}  // namespace periphtest
