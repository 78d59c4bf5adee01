// Shared pieces of the tests of the scroll area, the button bar, the info
// banner, the message box and the about box: a stand-in window that a
// widget tree is attached to (so that widgets report their changes up the
// tree as in a window), and an element whose preferred sizes a test chooses.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "os/AppInfo.h"
#include "wvw/WLayout.h"
#include "wvw/WParent.h"
#include "zoz/MuContainer.h"
#include "zoz/Zoz.h"
#include "zoz/wvw/MuButtonWvw.h"
#include "zoz/wvw/MuCommonWvw.h"
#include "zoz/wvw/MuFrameWvw.h"
#include "zoz/wvw/MuImageWvw.h"
#include "zoz/wvw/MuScrollWvw.h"
#include "zoz/wvw/MuTextWvw.h"
#include "zoz/wvw/testsupport/HeadlessDialog.h"

namespace barstest {

// A headless back-end (HeadlessUi) with the hooks of the elements that
// banners, bars and boxes build; every hook comes back afterwards.
class HeadlessElements {
public:
  HeadlessElements() : saved_(zoz::MuFactoryHooks::current()) {
    zoz::muButtonFactory = zoz::MuButtonWvw::factory;
    zoz::muFrameFactory = zoz::MuFrameWvw::factory;
    zoz::muImageFactory = zoz::MuImageWvw::factory;
    zoz::muScrollFactory = zoz::MuScrollWvw::factory;
    zoz::muTextFactory = zoz::MuTextWvw::factory;
  }
  ~HeadlessElements() { saved_.install(); }
  HeadlessElements(const HeadlessElements&) = delete;
  HeadlessElements& operator=(const HeadlessElements&) = delete;

private:
  zoz::MuFactoryHooks saved_;
  zoz::HeadlessUi ui_;
};

// Names the application for the titles; the display name comes back unset.
class AppName {
public:
  explicit AppName(const char* displayName) {
    if (!os::hasApp())
      os::setAppInfo("WylTool", "ACME", "acme", nullptr, nullptr);
    os::setAppDisplayName(displayName);
  }
  ~AppName() { os::setAppDisplayName(nullptr); }
};

// Every element below `top` (itself first) as "[path] type" and its dump,
// depth first.
inline std::string dumpTree(zoz::MuElement* top) {
  std::string out = "[" + top->getPath() + "] " + top->typeName() + "\n" + top->dump();
  if (!out.empty() && out.back() != '\n')
    out += '\n';
  if (auto* container = dynamic_cast<zoz::MuContainer*>(top)) {
    for (int i = 0; i < container->getChildCount(); i++)
      out += dumpTree(container->getChild(i));
  }
  return out;
}

class WidgetHost : public wvw::WParent, public wvw::WInputHandler, public wvw::WMouseInputHandler {
public:
  ~WidgetHost() override { detach(); }
  void attach(wvw::Widget* w) {
    content_ = w;
    w->setParent(this, this, this);
  }
  void detach() {
    if (content_ && content_->getParent() == this)
      content_->clearParent();
    content_ = nullptr;
  }
  void damageChild(wvw::Widget*, const rfb::Region&) override {}
  void bell() override {}
  void setFocus(wvw::Widget* child) override { focused_ = child; }
  bool isFocused(wvw::Widget* child) override { return child == focused_; }
  bool focusNext() override { return false; }
  bool focusPrev() override { return false; }
  bool isKeyDown(rfb::u32) override { return false; }
  const char* getClipboard() override { return clipboard_.c_str(); }
  void setClipboard(const char* text) override { clipboard_ = text ? text : ""; }

private:
  wvw::Widget* content_ = nullptr;
  wvw::Widget* focused_ = nullptr;
  std::string clipboard_;
};

// A child with a widget whose preferred sizes the test chooses: the width
// for a height, and the height for a width.
class SizedChild : public zoz::MuElement {
public:
  using Rule = std::function<int(int)>;
  SizedChild(zoz::MuElement* parent, Rule widthFor, Rule heightFor)
      : zoz::MuElement(parent, "content", nullptr), widthFor_(std::move(widthFor)), heightFor_(std::move(heightFor)) {
    setCommon(std::make_unique<zoz::MuCommonWvw>(this, &widget_));
  }
  static SizedChild* add(zoz::MuContainer* parent, Rule widthFor, Rule heightFor) {
    return zoz::MuContainer::adopt(parent, new SizedChild(parent, std::move(widthFor), std::move(heightFor)));
  }
  static SizedChild* fixed(zoz::MuContainer* parent, int width, int height) {
    return add(parent, [width](int) { return width; }, [height](int) { return height; });
  }
  int preferredWidth(int height) override {
    asked.push_back(height);
    return widthFor_(height);
  }
  int preferredHeight(int width) override { return heightFor_(width); }

  wvw::WLayout widget_{true};
  std::vector<int> asked;

private:
  Rule widthFor_;
  Rule heightFor_;
};

}  // namespace barstest
