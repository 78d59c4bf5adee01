/*
 * Tests of the line widgets WLineColor and WLineEtched, each attached alone to a FakeHost whose
 * whole buffer is then checked pixel by pixel, with black expected outside the line.
 */
#include <gtest/gtest.h>

#include <string>

#include "WvwTestUtil.h"
#include "plat/Color.h"
#include "wvw/WLine.h"
#include "wvw/WidgetStyle.h"

namespace {

using rfb::Point;
using wvwtest::FakeHost;

// Packs the 8-bit channels as 0xRRGGBB to match host.pixel.
rfb::u32 rgb(const plat::Color& c) {
  return static_cast<rfb::u32>(c.red << 16 | c.green << 8 | c.blue);
}

// Colour source whose name each test case sets directly; it starts as nullptr.
struct NamedColour : wvw::WLineColor::ColorSource {
  const char* lineColorName() override { return name; }
  const char* name = nullptr;
};

// Every pixel of the host's buffer: inside the line's w × h the expected
// colour of (x, y), outside it the untouched black.
template <typename Expect>
void expectPixels(const FakeHost& host, int w, int h, Expect expect) {
  for (int y = 0; y < host.buffer.height(); y++)
    for (int x = 0; x < host.buffer.width(); x++) {
      const rfb::u32 want = x < w && y < h ? expect(x, y) : 0u;
      ASSERT_EQ(host.pixel(x, y), want) << "at " << x << "," << y;
    }
}

TEST(WLine, PreferredSizeIsTheThicknessAcrossAndNothingAlong) {
  wvw::WLineColor h(true, 3, nullptr), v(false, 3, nullptr);
  // A horizontal line prefers its thickness as height and no width, and a vertical line the
  // reverse.
  EXPECT_EQ(h.preferredSize(), Point(0, 3));
  EXPECT_EQ(v.preferredSize(), Point(3, 0));
  EXPECT_FALSE(h.acceptsFocus());
  wvw::WLineEtched e(false);
  EXPECT_EQ(e.thickness(), 2);
  EXPECT_EQ(e.preferredSize(), Point(2, 0));
  // A negative thickness gives a preferred size of zero.
  h.setThickness(-4);
  EXPECT_EQ(h.preferredSize(), Point(0, 0));
}

TEST(WLine, EtchedLinePaintsTheDarkStrokeThenTheLightOne) {
  const wvw::WidgetStyle* style = wvw::getDefaultStyle();
  const rfb::u32 dark = rgb(style->colours[wvw::WidgetStyle::kDarkEdge]);
  const rfb::u32 light = rgb(style->colours[wvw::WidgetStyle::kLightEdge]);
  ASSERT_NE(dark, light);
  struct Case {
    bool horizontal;
    Point size;
  } cases[] = {{true, {30, 2}}, {false, {2, 20}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.horizontal ? "horizontal" : "vertical");
    FakeHost host({40, 30});
    wvw::WLineEtched line(c.horizontal);
    line.resize(c.size);
    host.attach(&line);
    host.paintAll();
    // The row (horizontal) or column (vertical) at 0 is dark and the one after it is light.
    expectPixels(host, c.size.x, c.size.y, [&](int x, int y) { return (c.horizontal ? y : x) == 0 ? dark : light; });
    host.detach();
  }
}

TEST(WLine, ColourLinePaintsItsSourcesColourOrContentText) {
  NamedColour source;
  FakeHost host({20, 12});
  wvw::WLineColor line(false, 3, &source);
  line.resize({3, 10});
  host.attach(&line);
  struct Case {
    const char* name;
    rfb::u32 want;
  } cases[] = {{"#ff0000", 0xff0000}, {nullptr, rgb(plat::getColor("contentText", plat::Color{1, 2, 3}))},
               {"noSuchColour", rgb(plat::getColor("contentText", plat::Color{1, 2, 3}))}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name ? c.name : "null");
    source.name = c.name;
    host.paintAll();
    expectPixels(host, 3, 10, [&](int, int) { return c.want; });
  }
  host.detach();
}

TEST(WLine, NewThicknessRepaintsTheLine) {
  FakeHost host({20, 12});
  wvw::WLineColor line(true, 1, nullptr);
  line.resize({20, 4});
  host.attach(&line);
  host.damaged = rfb::Region();
  // Changing the thickness damages the line's whole 20×4 area.
  line.setThickness(4);
  EXPECT_EQ(wvwtest::regionString(host.damaged), "0,0-20,4");
  EXPECT_EQ(line.preferredSize(), Point(0, 4));
  host.detach();
}

}  // namespace
