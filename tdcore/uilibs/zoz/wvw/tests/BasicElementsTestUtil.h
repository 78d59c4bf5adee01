// Shared pieces of the tests of the static, text, button, frame and image
// bindings: a headless element layer with their factory hooks installed (all
// hooks come back when it ends), a dialog whose content hangs in a stand-in
// host window that paints into memory and takes pointer and key input, and a
// recording link callback and observer.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../../wvw/tests/WvwTestUtil.h"
#include "plat/Markup.h"
#include "zoz/MuObserver.h"
#include "zoz/Zoz.h"
#include "zoz/wvw/MuButtonWvw.h"
#include "zoz/wvw/MuFrameWvw.h"
#include "zoz/wvw/MuImageWvw.h"
#include "zoz/wvw/MuLayoutWvw.h"
#include "zoz/wvw/MuStaticWvw.h"
#include "zoz/wvw/MuTextWvw.h"
#include "zoz/wvw/testsupport/HeadlessDialog.h"

namespace basictest {

using zoz::Point;
using zoz::Rect;
using zoz::Size;

// The headless layer with the five bindings' creators in their hooks.
class BasicUi {
public:
  BasicUi() : saved_(zoz::MuFactoryHooks::current()) {
    zoz::muStaticFactory = zoz::MuStaticWvw::factory;
    zoz::muTextFactory = zoz::MuTextWvw::factory;
    zoz::muButtonFactory = zoz::MuButtonWvw::factory;
    zoz::muFrameFactory = zoz::MuFrameWvw::factory;
    zoz::muImageFactory = zoz::MuImageWvw::factory;
  }
  ~BasicUi() { saved_.install(); }
  BasicUi(const BasicUi&) = delete;
  BasicUi& operator=(const BasicUi&) = delete;

private:
  zoz::MuFactoryHooks saved_;
  zoz::HeadlessUi ui_;
};

// A shown dialog whose content is the root widget of a stand-in window, and
// a vertical layout filling it, to which the tests add their elements.
struct HostedDialog {
  explicit HostedDialog(Size size = {320, 240}) : host(size) {
    dialog.reset(zoz::MuDialog::create("dlg", "Dialog", size, 0, nullptr, nullptr));
    column = zoz::MuLayout::create(dialog.get(), nullptr, zoz::MuLayout::Vertical);
    host.attach(&head().content());
    dialog->setShown(true);
  }
  ~HostedDialog() {
    host.detach();
    dialog.reset();
  }
  zoz::HeadlessDialog& head() { return *static_cast<zoz::HeadlessDialog*>(dialog.get()); }
  // Lays the dialog out again and paints the whole window.
  void paint() {
    dialog->relayout();
    dialog->layout();
    host.paintAll();
  }
  // A pointer event at p in window coordinates with the held buttons.
  void pointer(Point p, rfb::u32 mask) { head().content().pointerEvent(p, mask); }
  // A left click at p: press and release.
  void click(Point p) {
    pointer(p, 0);
    pointer(p, 1);
    pointer(p, 0);
  }
  void key(rfb::u32 keysym) {
    head().content().handleKey(keysym, true);
    head().content().handleKey(keysym, false);
  }

  // The widgets' click timers run on it.
  wvwtest::FakeClockManager timers;
  BasicUi ui;
  wvwtest::FakeHost host;
  std::unique_ptr<zoz::MuDialog> dialog;
  zoz::MuLayout* column = nullptr;
};

// Records the links it is given.
struct LinkRecorder : plat::Markup::LinkCallback {
  void linkClicked(const char* href) override { hrefs.emplace_back(href ? href : "(null)"); }
  std::vector<std::string> hrefs;
};

// Records "<code> <path>" for every notification that reaches it.
struct EventLog : zoz::MuObserver {
  void onEvent(zoz::MuElement* source, int code) override {
    events.push_back(std::to_string(code) + " " + source->getPath());
    zoz::MuObserver::onEvent(source, code);
  }
  std::vector<std::string> events;
};

// The common element block of a shown, enabled, unlocked element, with its
// label line when label is given (already escaped).
inline std::string commonDump(zoz::MuElement* e, const char* label = nullptr) {
  const Point pos = e->getPos();
  const Size size = e->getSize();
  std::string out;
  zoz::dumpf(out, "shown 1\nenabled 1\nlocked 0\npos %d,%d\nsize %d,%d\n", pos.x, pos.y, size.x,
             size.y);
  if (label)
    out += std::string("label ") + label + "\n";
  return out;
}

// The part of a dump after the common element block.
inline std::string ownBlock(const std::string& dump) {
  size_t at = dump.find("element ");
  return at == std::string::npos ? dump : dump.substr(at);
}

}  // namespace basictest
