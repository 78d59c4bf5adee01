// GoogleTest comes before Xlib (see TxTestUtil.h).
#include "../../../tx/tests/WidgetHostTestUtil.h"

#include "../../../tx/tests/FakeWindowManager.h"

#include <chrono>
#include <memory>
#include <string>

#include "testsupport/Screenshot.h"
#include "tx/TXWindow.h"
#include "ui/UiCatalogue.h"
#include "zoz/MuButtonBar.h"
#include "zoz/MuMessageBox.h"
#include "zoz/wvw/MuDialogTx.h"
#include "zoz/wvw/testsupport/HeadlessDialog.h"
#include "zoz/wvw/tests/WindowTestUtil.h"
#include "zoz/wvw/tests/ZozWvwTestUtil.h"

// No dialog opens larger than the work area less the margin, whatever its
// requested size or content; a dialog that fits keeps its size.

namespace {

using zoz::MuDialog;
using zoz::Size;

std::string lines(int n) {
  std::string out = "line 0";
  for (int i = 1; i < n; ++i)
    out += "\nline " + std::to_string(i);
  return out;
}

// Each case gives a work area, a requested size, flags and a number of content lines, together
// with the size expected once the dialog is shown. Across the areas, the largest expected size is
// the area less 16 x 32, so 1280 x 1024 gives 1264 x 992. A request of 1160 x 1320 therefore keeps
// its width and drops to a height of 992.
TEST(DialogOnScreen, ShownDialogsAreClampedToTheWorkArea) {
  const struct {
    const char* name;
    Size area;
    Size requested;
    uint32_t flags;
    int contentLines;
    // A negative y means the height is not fixed, and it is only required to be under 200.
    Size shown;
  } cases[] = {
      {"fits", {1280, 1024}, {580, 660}, 0, 1, {580, 660}},
      {"larger text at 150", {1280, 1024}, {870, 990}, 0, 1, {870, 990}},
      {"larger text at 200", {1280, 1024}, {1160, 1320}, 0, 1, {1160, 992}},
      {"exactly the largest", {1280, 1024}, {1264, 992}, 0, 1, {1264, 992}},
      {"too wide", {1280, 1024}, {2000, 100}, 0, 1, {1264, 100}},
      {"small screen", {640, 480}, {1160, 1320}, 0, 1, {624, 448}},
      {"content too tall", {1280, 1024}, {480, 0}, MuDialog::FixedSize | MuDialog::AutoHeight, 2000,
       {480, 992}},
      {"content fits", {1280, 1024}, {480, 0}, MuDialog::FixedSize | MuDialog::AutoHeight, 3, {480, -1}},
      {"absolute fixed size too", {800, 600}, {1000, 700}, MuDialog::AbsFixedSize, 1, {784, 568}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The layer is created inside the loop, so each case has its own. Because it is declared
    // before the dialog, it is destroyed after it.
    zoz::HeadlessUi ui;
    std::unique_ptr<MuDialog> dialog(MuDialog::create("d", "D", c.requested, c.flags, nullptr, nullptr));
    // The work area is set before setShown, since the size is read straight after showing.
    static_cast<zoz::HeadlessDialog*>(dialog.get())->setWorkArea(c.area);
    zoztest::LabelElement::add(dialog.get(), "body", lines(c.contentLines).c_str(), 0u);
    dialog->setShown(true);
    const Size size = dialog->getSize();
    EXPECT_EQ(size.x, c.shown.x);
    // In the "content fits" case, three lines of auto height come to well under 200.
    if (c.shown.y >= 0)
      EXPECT_EQ(size.y, c.shown.y);
    else
      EXPECT_LT(size.y, 200);
  }
}

// A dialog that was small when shown is later given 500 lines. After relayout it has to stop at
// the 800 x 600 area less the margin, which is 480 x 568, with the requested width kept.
TEST(DialogOnScreen, AShownBoxWhoseContentGrowsStaysOnTheScreen) {
  zoz::HeadlessUi ui;
  std::unique_ptr<MuDialog> dialog(
      MuDialog::create("d", "D", {480, 0}, MuDialog::FixedSize | MuDialog::AutoHeight, nullptr, nullptr));
  static_cast<zoz::HeadlessDialog*>(dialog.get())->setWorkArea({800, 600});
  auto* body = zoztest::LabelElement::add(dialog.get(), "body", "short", 0u);
  dialog->setShown(true);
  EXPECT_LT(dialog->getSize().y, 100);
  // The label's widget text is changed directly, so the relayout that follows is what recomputes
  // the automatic height.
  body->widget.setText(lines(500).c_str());
  dialog->relayout();
  EXPECT_EQ(dialog->getSize(), Size(480, 568));
}

// The real window on a screen whose work area is small (the smallest that
// counts: half the screen's width and height): a message box with a huge
// message opens inside it, at once, with its OK button reachable.
class DialogOnScreenX : public screentest::WindowTest {
protected:
  void SetUp() override {
    screentest::WindowTest::SetUp();
    ui::registerTranslations();
  }
};

// The fake window manager advertises a 960 x 540 work area at the origin on desktop 0, and both
// messages have to fit inside it.
TEST_F(DialogOnScreenX, AHugeMessageBoxOpensInsideTheWorkArea) {
  txtest::FakeWindowManager::Options options;
  constexpr int kAreaWidth = 960;
  constexpr int kAreaHeight = 540;
  options.workArea = {0, 0, kAreaWidth, kAreaHeight};
  options.currentDesktop = 0;
  txtest::FakeWindowManager wm(options);
  const struct {
    const char* name;
    std::string message;
  } cases[] = {
      {"colons", std::string(100 * 1024, ':')},
      {"words", [] {
         std::string words;
         // The second case adds the 11-character word until it reaches 1 MiB (1048576), which
         // takes 95326 repeats and gives 1048586 characters.
         while (words.size() < (1u << 20))
           words += "permission ";
         return words;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The clock starts before the box is built, so the 30-second limit covers its construction,
    // its layout and its first paint.
    const auto start = std::chrono::steady_clock::now();
    zoz::MuMessageBox box(c.message.c_str(), 0x10, nullptr, nullptr, false, nullptr);
    zoz::MuDialogTx* d = window(box.dialog());
    ASSERT_NE(d, nullptr);
    showAndPaint(box.dialog());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(tx::display, d->win(), &a));
    int x = 0, y = 0;
    Window child;
    // XGetWindowAttributes gives a position relative to the window's parent, so the origin is
    // translated to root coordinates to get the window's place on the screen.
    XTranslateCoordinates(tx::display, d->win(), DefaultRootWindow(tx::display), 0, 0, &x, &y, &child);
    EXPECT_LE(a.width, kAreaWidth - MuDialog::kScreenMargin.x);
    EXPECT_LE(a.height, kAreaHeight - MuDialog::kScreenMargin.y);
    EXPECT_GE(x, 0);
    EXPECT_GE(y, 0);
    // With the area at 0,0, these checks keep the whole window inside it.
    EXPECT_LE(x + a.width, kAreaWidth);
    EXPECT_LE(y + a.height, kAreaHeight);
    // OK lies inside the window, and a real click on it answers the box.
    zoz::MuElement* ok = box.buttons()->getElement(zoz::MuButtonBar::Ok, nullptr);
    ASSERT_NE(ok, nullptr);
    const zoz::Point okAt = ok->getAbsolutePos();
    // OK is checked only vertically, so it lies between the window's top and bottom edges.
    EXPECT_GE(okAt.y, y);
    EXPECT_LE(okAt.y + ok->getSize().y, y + a.height);
    EXPECT_GT(ok->getSize().y, 10);
    const std::string path = testsupport::saveWindowPng(tx::display, d->win(),
                                                         std::string("MuMessageBox-on-screen-") + c.name);
    EXPECT_FALSE(path.empty());
    // A real click on OK has to close the box, which the pump waits for.
    clickElement(ok);
    EXPECT_TRUE(pump.until([&] { return !box.dialog()->isShown(); }));
  }
}

}  // namespace
