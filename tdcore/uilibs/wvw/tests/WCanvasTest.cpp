/*
 * Checks that WCanvas fills its own 30 x 20 area with the style's background colour, then paints
 * its child over it, leaving the rest of the 40 x 30 host black. Colour (10, 20, 30) reads back as
 * 0x0a141e.
 */
#include <gtest/gtest.h>

#include "WvwTestUtil.h"
#include "wvw/WCanvas.h"

namespace {

TEST(WCanvas, FillsItsAreaWithTheBackgroundColourThenPaintsItsChildren) {
  wvw::WCanvas canvas;
  wvw::WidgetStyle style = *wvw::getDefaultStyle();
  style.colours[wvw::WidgetStyle::kBackground] = {10, 20, 30};
  canvas.setStyle(&style);
  wvwtest::Probe child("child", nullptr, 0xff00ff);
  canvas.addChildRect(&child, rfb::Rect(5, 5, 15, 10), nullptr);
  canvas.resize({30, 20});
  wvwtest::FakeHost host({40, 30});
  host.attach(&canvas);
  host.paintAll();
  for (int y = 0; y < 30; y++) {
    for (int x = 0; x < 40; x++) {
      rfb::u32 expect = 0;
      if (rfb::Rect(5, 5, 15, 10).contains({x, y}))
        expect = 0xff00ff;
      else if (x < 30 && y < 20)
        expect = 0x0a141e;
      ASSERT_EQ(host.pixel(x, y), expect) << x << "," << y;
    }
  }
  EXPECT_TRUE(canvas.dispatchesInput());
  // Detached while canvas, child and style are all still alive.
  host.detach();
}

}  // namespace
