/*
 * Checks WDialogBorder around a WCanvas. The border holds the canvas as its only child, pins it to
 * the origin at the border's own size, draws a one-pixel frame in the style's frame colour over
 * it, and clears the canvas's parent link when destroyed. The Framed helper builds the style,
 * canvas, child and border for each test.
 */
#include <gtest/gtest.h>

#include <memory>

#include "WvwTestUtil.h"
#include "wvw/WCanvas.h"
#include "wvw/WDialogBorder.h"

namespace {

using rfb::Point;
using rfb::Rect;

// A border over a canvas with one child; the frame colour and the canvas
// background are distinct from the child's colour.
struct Framed {
  Framed() {
    // A copy of the default style keeps these colour changes local. The canvas and the border both
    // point at this member, so it must outlive them.
    style = *wvw::getDefaultStyle();
    style.colours[wvw::WidgetStyle::kFrame] = {200, 10, 20};
    style.colours[wvw::WidgetStyle::kBackground] = {30, 40, 50};
    canvas.setStyle(&style);
    border = std::make_unique<wvw::WDialogBorder>(&canvas);
    border->setStyle(&style);
    canvas.addChildRect(&child, Rect(0, 0, 12, 6), nullptr);
  }
  wvw::WidgetStyle style;
  wvw::WCanvas canvas;
  wvwtest::Probe child{"child", nullptr, 0x00ff00};
  // Declared last, so it is destroyed first, while the canvas it frames is still alive.
  std::unique_ptr<wvw::WDialogBorder> border;
};

TEST(WDialogBorder, KeepsTheContentOverItsWholeAreaAtTheOrigin) {
  Framed f;
  EXPECT_EQ(f.border->content(), &f.canvas);
  EXPECT_EQ(f.border->borderWidth(), 1u);
  ASSERT_EQ(f.border->childCount(), 1);
  EXPECT_EQ(f.canvas.getParentLayout(), f.border.get());
  EXPECT_TRUE(f.border->dispatchesInput());
  // The next resize must undo this move and put the canvas back at 0,0.
  f.border->moveChild(&f.canvas, {7, 9});
  f.border->resize({40, 30});
  EXPECT_EQ(f.border->childPosition(&f.canvas), Point(0, 0));
  EXPECT_EQ(f.canvas.getSize(), Point(40, 30));
  f.border->resize({25, 18});
  EXPECT_EQ(f.canvas.getSize(), Point(25, 18));
  // Resizing the content alone does not move the border.
  f.canvas.resize({10, 10});
  EXPECT_EQ(f.border->getSize(), Point(25, 18));
}

TEST(WDialogBorder, FramesItsRectangleOverTheContentInTheFrameColour) {
  Framed f;
  f.border->resize({30, 20});
  wvwtest::FakeHost host({34, 24});
  host.attach(f.border.get());
  host.paintAll();
  for (int y = 0; y < 24; y++) {
    for (int x = 0; x < 34; x++) {
      // Trace of the colours: the frame {200,10,20} is 0xc80a14 on the outer ring of the 30x20
      // border, the child is 0x00ff00 inside 12x6, and the background {30,40,50} is 0x1e2832.
      rfb::u32 expect = 0;  // the host's own fill outside the border
      if (x < 30 && y < 20) {
        if (x == 0 || y == 0 || x == 29 || y == 19)
          expect = 0xc80a14;
        else if (x < 12 && y < 6)
          expect = 0x00ff00;
        else
          expect = 0x1e2832;
      }
      ASSERT_EQ(host.pixel(x, y), expect) << x << "," << y;
    }
  }
  host.savePng("WDialogBorder-frame");
  host.detach();
}

TEST(WDialogBorder, LetsGoOfTheContentWhenDestroyed) {
  Framed f;
  // Only the border is destroyed here; the canvas stays alive to be checked.
  f.border.reset();
  EXPECT_EQ(f.canvas.getParentLayout(), nullptr);
}

}  // namespace
