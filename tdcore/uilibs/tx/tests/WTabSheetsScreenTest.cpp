// GoogleTest comes before Xlib (see TxTestUtil.h).
#include "WidgetScreenTestUtil.h"

#include <X11/keysym.h>

#include "wvw/WLabelWidget.h"
#include "wvw/WTabSheets.h"

namespace {

using rfb::Point;
using rfb::Rect;
using screentest::StyleMode;

// Three sheets, each with a labelled control, in a 360 x 160 window.
class WTabSheetsScreenTest : public screentest::ScreenTest {
protected:
  void build() {
    clear();
    tabs = std::make_unique<wvw::WTabSheets>();
    edit = std::make_unique<wvw::WLabelEdit>("Name:", 100);
    edit->edit().setText("Some text", true);
    check = std::make_unique<wvw::WLabelCheckBox>("Allow copy and paste", wvw::WCheckBox::kCheckSet, 1);
    choice = std::make_unique<wvw::WLabelChoice>("Scheme:", false, 255);
    choice->choice().addItem(1, "System");
    choice->choice().setSelectedId(1);
    tabs->addSheet("General", edit.get(), -1);
    tabs->addSheet("Permissions", check.get(), -1);
    tabs->addSheet("Scheme", choice.get(), -1);
    tabs->setSheetMargin(12);
    tabs->selectSheet(0);
    canvas.addChildRect(tabs.get(), Rect(6, 6, 354, 154), nullptr);
  }
  void clear() {
    if (tabs)
      canvas.removeChild(tabs.get());
    tabs.reset();
    edit.reset();
    check.reset();
    choice.reset();
  }
  void TearDown() override {
    ScreenTest::TearDown();
    clear();
  }
  // The sheet content's height is the sheet's less the margins: give each
  // content its preferred height by checking only what is visible.
  void ctrlTab(bool shift) {
    hosttest::key(XK_Control_L, true);
    if (shift)
      hosttest::key(XK_Shift_L, true);
    key(XK_Tab);
    if (shift)
      hosttest::key(XK_Shift_L, false);
    hosttest::key(XK_Control_L, false);
    settle(10);
  }

  std::unique_ptr<wvw::WTabSheets> tabs;
  std::unique_ptr<wvw::WLabelEdit> edit;
  std::unique_ptr<wvw::WLabelCheckBox> check;
  std::unique_ptr<wvw::WLabelChoice> choice;
};

TEST_F(WTabSheetsScreenTest, ClickingATabAndCtrlTabSwitchSheets) {
  build();
  openWindow({360, 160});
  wvw::WTab* second = tabs->tabAt(1);
  clickOn(second, {10, 5});
  EXPECT_EQ(tabs->currentIndex(), 1);
  EXPECT_TRUE(check->isAttached());
  EXPECT_FALSE(edit->isAttached());
  // With the focus inside a sheet, Ctrl+Tab and Ctrl+Shift+Tab move on.
  clickOn(&check->checkBox(), {4, 4});
  ctrlTab(false);
  EXPECT_EQ(tabs->currentIndex(), 2);
  ctrlTab(false);
  EXPECT_EQ(tabs->currentIndex(), 0);
  ctrlTab(true);
  EXPECT_EQ(tabs->currentIndex(), 2);
}

TEST_F(WTabSheetsScreenTest, ScreenshotsInLightAndDarkMode) {
  for (bool dark : {false, true}) {
    SCOPED_TRACE(StyleMode::name(dark));
    StyleMode mode(dark);
    build();
    openWindow({360, 160});
    clickOn(tabs->tabAt(1), {10, 5});
    ASSERT_EQ(tabs->currentIndex(), 1);
    screenshot(std::string("WTabSheets-") + StyleMode::name(dark), Rect(0, 0, 360, 160));
    closeWindow();
  }
  // A narrow control scrolls its strip.
  build();
  canvas.setChildRect(tabs.get(), Rect(6, 6, 160, 154));
  openWindow({166, 160});
  ASSERT_TRUE(tabs->arrowsShown());
  clickOn(&tabs->rightArrow(), {4, 4});
  EXPECT_LT(tabs->getStripOffset(), 0);
  screenshot("WTabSheets-scrolled", Rect(0, 0, 166, 160));
}

}  // namespace
