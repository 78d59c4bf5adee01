// Shared pieces of the tests of the value elements (check, choice, edit,
// list): a headless dialog holding one column box, with the four widget
// creators in their hooks for the fixture's lifetime; an observer that logs
// every notification as "<path> <code>"; and synthetic pointer and key input
// delivered to the widgets through a stand-in host window.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../../wvw/tests/WvwTestUtil.h"
#include "wvw/Widget.h"
#include "zoz/MuDialog.h"
#include "zoz/MuLayout.h"
#include "zoz/Zoz.h"
#include "zoz/tests/ZozTestUtil.h"
#include "zoz/wvw/MuCheckWvw.h"
#include "zoz/wvw/MuChoiceWvw.h"
#include "zoz/wvw/MuEditWvw.h"
#include "zoz/wvw/MuListWvw.h"
#include "zoz/wvw/testsupport/HeadlessDialog.h"

namespace zoztest {

// Logs each element notification (codes 0 to 2) that reaches it; `extra`
// may append a state.
struct NotifyLog : zoz::MuObserver {
  void onEvent(zoz::MuElement* source, int code) override {
    if (code > zoz::kNotifyRowActivated)
      return;
    std::string line = source->getPath() + " " + std::to_string(code);
    if (extra)
      line += extra();
    log.push_back(line);
  }
  std::vector<std::string> take() {
    std::vector<std::string> out;
    out.swap(log);
    return out;
  }
  std::function<std::string()> extra;
  std::vector<std::string> log;
};

// The element dump's common head for an element of the given state.
inline std::string elementHead(zoz::MuElement* e, const char* label = nullptr) {
  std::string out;
  zoz::dumpf(out, "shown %d\nenabled %d\nlocked %d\npos %d,%d\nsize %d,%d\n",
             e->isVisible() ? 1 : 0, e->isEnabled() ? 1 : 0,
             (e->getFlags() & zoz::MuElement::kLocked) ? 1 : 0, e->getPos().x, e->getPos().y,
             e->getSize().x, e->getSize().y);
  if (label)
    out += std::string("label ") + label + "\n";
  return out;
}

class ValueDialog : public ::testing::Test {
protected:
  ValueDialog() : saved_(zoz::MuFactoryHooks::current()) {
    zoz::muCheckFactory = zoz::MuCheckWvw::factory;
    zoz::muChoiceFactory = zoz::MuChoiceWvw::factory;
    zoz::muEditFactory = zoz::MuEditWvw::factory;
    zoz::muListFactory = zoz::MuListWvw::factory;
    dialog.reset(zoz::MuDialog::create("dlg", "Values", {400, 300}, 0, nullptr, nullptr));
    box = zoz::MuLayout::create(dialog.get(), "box", zoz::MuLayout::Vertical);
    dialog->setObserver(&observer, true);
    host.attach(&head().content());
  }
  ~ValueDialog() override {
    host.detach();
    dialog.reset();
    saved_.install();
  }

  zoz::HeadlessDialog& head() { return *static_cast<zoz::HeadlessDialog*>(dialog.get()); }
  void show() { dialog->setShown(true); }

  // The widget's origin in the dialog's content.
  static wvw::Point originOf(wvw::Widget* w) {
    wvw::Point p(0, 0);
    for (; w && w->getParentLayout(); w = w->getParentLayout())
      p = p + w->getPosition();
    return p;
  }
  // One left click at p inside widget w, delivered through the content.
  void click(wvw::Widget* w, wvw::Point p) {
    const wvw::Point at = originOf(w) + p;
    head().content().pointerEvent(at, 0);
    head().content().pointerEvent(at, 1);
    head().content().pointerEvent(at, 0);
  }
  // A key pressed and released on the widget.
  static void press(wvw::Widget& w, rfb::u32 keysym) {
    w.keyEvent(keysym, true, &w);
    w.keyEvent(keysym, false, &w);
  }

  zoz::HeadlessUi ui;
  wvwtest::FakeClockManager timers;
  wvwtest::FakeHost host{{400, 300}};
  std::unique_ptr<zoz::MuDialog> dialog;
  zoz::MuLayout* box = nullptr;
  NotifyLog observer;

private:
  zoz::MuFactoryHooks saved_;
};

}  // namespace zoztest
