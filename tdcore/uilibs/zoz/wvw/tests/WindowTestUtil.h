// Shared pieces of the tests of real dialog windows (zoz::MuDialogTx on a
// test Xvfb): a fixture with the dialog window's creator and every element
// binding in the factory hooks, which saves a shown dialog's window as a
// screenshot and clicks elements with real pointer input; and the default
// style in light or dark mode, with a back-end instance of that style, for
// the life of an object.
#pragma once

// GoogleTest comes before Xlib (see TxTestUtil.h).
#include "../../../tx/tests/WidgetScreenTestUtil.h"

#include <memory>
#include <optional>
#include <string>

#include "WindowUiScope.h"
#include "testsupport/Screenshot.h"
#include "tx/TXWindow.h"
#include "zoz/Zoz.h"
#include "zoz/wvw/MuButtonWvw.h"
#include "zoz/wvw/MuCheckWvw.h"
#include "zoz/wvw/MuChoiceWvw.h"
#include "zoz/wvw/MuDialogTx.h"
#include "zoz/wvw/MuEditWvw.h"
#include "zoz/wvw/MuFrameWvw.h"
#include "zoz/wvw/MuImageWvw.h"
#include "zoz/wvw/MuListWvw.h"
#include "zoz/wvw/MuScrollWvw.h"
#include "zoz/wvw/MuStaticWvw.h"
#include "zoz/wvw/MuTextWvw.h"
#include "zoz/wvw/ZozWvw.h"
#include "zoz/wvw/testsupport/HeadlessDialog.h"
#include "zoz/wvw/tests/BarsTestUtil.h"

namespace screentest {

class WindowTest : public txtest::XTest {
protected:
  void SetUp() override {
    txtest::XTest::SetUp();
    hosttest::hasXTest();
    scope_.emplace();
    zoz::muStaticFactory = zoz::MuStaticWvw::factory;
    zoz::muTextFactory = zoz::MuTextWvw::factory;
    zoz::muButtonFactory = zoz::MuButtonWvw::factory;
    zoz::muFrameFactory = zoz::MuFrameWvw::factory;
    zoz::muImageFactory = zoz::MuImageWvw::factory;
    zoz::muCheckFactory = zoz::MuCheckWvw::factory;
    zoz::muChoiceFactory = zoz::MuChoiceWvw::factory;
    zoz::muEditFactory = zoz::MuEditWvw::factory;
    zoz::muListFactory = zoz::MuListWvw::factory;
    zoz::muScrollFactory = zoz::MuScrollWvw::factory;
    app_ = std::make_unique<barstest::AppName>("WYL Permissions Creator\xc2\xae");
  }
  void TearDown() override {
    app_.reset();
    scope_.reset();
    EXPECT_EQ(tx::getModalWindow(), nullptr);
    txtest::XTest::TearDown();
  }

  static zoz::MuDialogTx* window(zoz::MuDialog* dialog) { return dynamic_cast<zoz::MuDialogTx*>(dialog); }

  // Shows a dialog that does not wait until it is viewable and painted.
  void showAndPaint(zoz::MuDialog* dialog) {
    zoz::MuDialogTx* d = window(dialog);
    ASSERT_NE(d, nullptr);
    dialog->setShown(true);
    ASSERT_TRUE(pump.until([&] { return hosttest::viewable(d->win()) && !d->isRepaintPending(); }));
    pump.run(60);
  }
  // Shows the dialog, saves its window as <build>/screenshots/<name>.png
  // and hides it again.
  void shoot(zoz::MuDialog* dialog, const std::string& name) {
    showAndPaint(dialog);
    const std::string path = testsupport::saveWindowPng(tx::display, window(dialog)->win(), name);
    EXPECT_FALSE(path.empty());
    dialog->setShown(false);
    pump.run(10);
  }

  // A real click into the middle of an element.
  static void clickElement(zoz::MuElement* element) {
    const zoz::Point at = element->getAbsolutePos() + zoz::Point(element->getSize().x / 2, element->getSize().y / 2);
    hosttest::click(at.x, at.y);
  }

  hosttest::Pump pump;

private:
  std::optional<zoztest::WindowUiScope> scope_;
  std::unique_ptr<barstest::AppName> app_;
};

// The default style in light or dark mode, and a back-end instance whose
// style is taken from it, for the life of the object.
class Look {
public:
  explicit Look(bool dark) : mode_(dark), previous_(zoz::Zoz::currentOrNull()) {
    zoz_ = std::make_unique<zoz::ZozWvw>();
    zoz::Zoz::setInstance(zoz_.get());
  }
  ~Look() {
    if (previous_)
      zoz::Zoz::setInstance(previous_);
  }
  Look(const Look&) = delete;
  Look& operator=(const Look&) = delete;
  static const char* name(bool dark) { return StyleMode::name(dark); }

private:
  StyleMode mode_;
  zoz::Zoz* previous_;
  std::unique_ptr<zoz::ZozWvw> zoz_;
};

}  // namespace screentest
