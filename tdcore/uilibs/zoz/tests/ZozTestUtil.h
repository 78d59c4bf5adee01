// Shared pieces of the element-model tests: a back-end link that keeps its
// state in fields, an element with a settable natural size, a concrete
// dialog over that link, an observer that logs what reaches it, and a scope
// that makes a fresh Zoz instance current.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plat/Exception.h"
#include "wvw/WidgetEvent.h"
#include "zoz/MuCommon.h"
#include "zoz/MuDialog.h"
#include "zoz/MuElement.h"
#include "zoz/MuLayout.h"
#include "zoz/Zoz.h"

namespace zoztest {

using zoz::Point;
using zoz::Rect;
using zoz::Size;

// A back-end link whose widget is a set of fields. The natural size is
// width and height; preferredWidth and preferredHeight count their calls.
class FakeCommon : public zoz::MuCommon {
public:
  void setShown(bool show) override { shown = show; }
  bool isShown() override { return shown; }
  void setEnabled(bool e) override { enabled = e; }
  void setFocus() override { focused = true; }
  bool hasFocus() override { return focused; }
  void setTooltip(const char* text) override { tooltip = text ? text : ""; }
  void setSize(const Size& s) override {
    size = s;
    sizes.push_back(s);
  }
  Size getSize() override { return size; }
  int preferredWidth(int) override {
    widthCalls++;
    return natural.x;
  }
  int preferredHeight(int) override {
    heightCalls++;
    return natural.y;
  }
  void setPos(const Point& p) override { pos = p; }
  Point getPos() override { return pos; }
  void applyFont() override { fontApplied++; }
  void makeVisible() override {}
  void damage(const Rect& r) override { damaged.push_back(r); }

  bool shown = true;
  bool enabled = true;
  bool focused = false;
  std::string tooltip;
  Size size;
  Point pos;
  Size natural;
  std::vector<Size> sizes;
  int widthCalls = 0;
  int heightCalls = 0;
  int fontApplied = 0;
  std::vector<Rect> damaged;
};

// An element drawn by a FakeCommon, with a natural size.
class FakeElement : public zoz::MuElement {
public:
  FakeElement(zoz::MuElement* parent, const char* name, int width = 0, int height = 0,
              const char* label = nullptr)
      : MuElement(parent, name, label) {
    auto c = std::make_unique<FakeCommon>();
    fake = c.get();
    fake->natural = {width, height};
    setCommon(std::move(c));
  }
  ~FakeElement() override {
    if (deleted)
      *deleted = true;
  }
  // Adds a new FakeElement to parent.
  static FakeElement* add(zoz::MuContainer* parent, const char* name, int width = 0,
                          int height = 0) {
    return zoz::MuContainer::adopt(
        parent, std::make_unique<FakeElement>(parent, name, width, height).release());
  }

  FakeCommon* fake;
  bool* deleted = nullptr;
};

// A box layout drawn by a FakeCommon (the abstract layout has no size of its own).
class FakeLayout : public zoz::MuLayout {
public:
  FakeLayout(zoz::MuElement* parent, const char* name, uint32_t orientation)
      : MuLayout(parent, name, orientation) {
    auto c = std::make_unique<FakeCommon>();
    fake = c.get();
    setCommon(std::move(c));
  }
  static FakeLayout* add(zoz::MuContainer* parent, const char* name, uint32_t orientation) {
    return zoz::MuContainer::adopt(
        parent, std::make_unique<FakeLayout>(parent, name, orientation).release());
  }
  FakeCommon* fake;
};

// The abstract dialog made concrete over a FakeCommon, shown at first.
class FakeDialog : public zoz::MuDialog {
public:
  explicit FakeDialog(const char* name = "dialog", Size size = {}, uint32_t flags = 0,
                      zoz::MuDialog* parentDialog = nullptr, void* owner = nullptr)
      : MuDialog(name, "Title", size, flags, parentDialog, owner) {
    auto c = std::make_unique<FakeCommon>();
    fake = c.get();
    fake->size = size;
    setCommon(std::move(c));
  }
  ~FakeDialog() override {
    if (deleted)
      *deleted = true;
  }
  void setTitle(const char* text) override { title = text; }
  Size getWorkArea() override { return {1024, 768}; }
  void* getWindow() override { return window; }
  void setFocusElement(zoz::MuElement* element) override { focusElement = element; }

  FakeCommon* fake;
  std::string title;
  void* window = nullptr;
  zoz::MuElement* focusElement = nullptr;
  bool* deleted = nullptr;
};

// One line per event: "<tag> <source path or name> <code>".
class LogObserver : public zoz::MuObserver {
public:
  LogObserver(std::vector<std::string>* log, std::string tag) : log_(log), tag_(std::move(tag)) {}
  void onEvent(zoz::MuElement* source, int code) override {
    const char* name = source->getName();
    log_->push_back(tag_ + " " + (name ? name : "-") + " " + std::to_string(code));
    if (action)
      action(source, code);
  }
  // Run after logging.
  std::function<void(zoz::MuElement*, int)> action;

private:
  std::vector<std::string>* log_;
  std::string tag_;
};

// A mouse delegate that keeps the kinds of the reports and handles them.
struct RecordingDelegate : tdutil::MouseCallback {
  bool widgetEvent(const wvw::WidgetEvent* event) override {
    kinds.push_back(event->kind);
    return true;
  }
  std::vector<uint32_t> kinds;
};

// A fresh Zoz instance, current for the scope.
class ZozScope {
public:
  ZozScope() : saved_(zoz::Zoz::currentOrNull()) { zoz::Zoz::setInstance(&zoz); }
  ~ZozScope() {
    if (saved_)
      zoz::Zoz::setInstance(saved_);
  }
  zoz::Zoz zoz;

private:
  zoz::Zoz* saved_;
};

// The message of the AssertionFail that f throws ("" when none).
inline std::string assertionText(const std::function<void()>& f) {
  try {
    f();
  } catch (const plat::AssertionFail& e) {
    return e.expression();
  }
  return "";
}

}  // namespace zoztest
