/*
 * Tests WImage, WIcon and WIconButton by attaching each to a FakeHost, painting it over a 0x404040
 * grey, and comparing the result with a RefCanvas built by hand or checking single pixels.
 * smallImage supplies a 3 x 2 image whose transparent and half-transparent pixels let the grey
 * show through. Attached ties a widget to the host for one scope, while the icon test attaches and
 * detaches by hand.
 */
#include <gtest/gtest.h>

#include "ControlTestUtil.h"
#include "rfb/RectOps.h"
#include "wvw/WImage.h"

namespace {

using rfb::Point;
using rfb::Rect;
using wvw::WidgetStyle;
using wvwtest::FakeHost;
using wvwtest::RefCanvas;
using wvwtest::rgbOf;

// A 3 x 2 image in 32-bit RGBA with premultiplied alpha: opaque red, green,
// blue on the first row, half-transparent white, transparent and opaque
// white on the second.
std::unique_ptr<rfb::ManagedPixelBuffer> smallImage() {
  // Each of the six colours is written with a one-pixel fillRect at column i % 3 and row i / 3, so
  // index 4, the transparent pixel, lands at (1, 1).
  auto pb = std::make_unique<rfb::ManagedPixelBuffer>(rfb::PixelFormat::argb8888(), Rect(0, 0, 3, 2));
  const rfb::RGBA colours[6] = {{255, 0, 0, 255},     {0, 255, 0, 255}, {0, 0, 255, 255},
                                {128, 128, 128, 128}, {0, 0, 0, 0},     {255, 255, 255, 255}};
  for (int i = 0; i < 6; i++) {
    const rfb::Pixel p = rfb::pixelFromRGBA(pb->getPf(), colours[i], nullptr);
    rfb::fillRect(*pb, Rect(i % 3, i / 3, i % 3 + 1, i / 3 + 1), p);
  }
  return pb;
}

class ImageFixture : public ::testing::Test {
protected:
  // Paints the attached widget over a grey background.
  void paint() {
    // The grey fill comes first so that transparent image pixels show it, matching the grey that
    // background() gives the reference.
    rfb::fillRect(host.buffer, host.buffer.getRect(), 0x404040);
    host.paintAll();
  }
  RefCanvas background() {
    RefCanvas ref(host.buffer.width(), host.buffer.height());
    rfb::fillRect(ref.buffer, ref.buffer.getRect(), ref.px(0x404040u));
    return ref;
  }
  FakeHost host{{12, 10}};
};

TEST_F(ImageFixture, AlignmentFactorsPlaceTheImage) {
  auto image = smallImage();
  struct Case {
    rfb::u32 xa, ya;
    Point at;
  };
  // Widget 10 x 9, image 3 x 2: free space 7 x 7.
  const Case cases[] = {{0, 0, {0, 0}}, {1, 1, {3, 3}}, {2, 2, {7, 7}}, {0, 2, {0, 7}}, {2, 0, {7, 0}}};
  for (const Case& c : cases) {
    wvw::WImage w(nullptr, {0, 0});
    w.resize({10, 9});
    w.setPixelBuffer(image.get(), false);
    w.setAlignment(c.xa, c.ya);
    wvwtest::Attached shown(host, w);
    paint();
    RefCanvas ref = background();
    rfb::copyRect(*image, {0, 0}, ref.buffer, Rect(c.at.x, c.at.y, c.at.x + 3, c.at.y + 2), rfb::blendOver);
    EXPECT_TRUE(wvwtest::samePixels(host, ref)) << c.xa << "," << c.ya;
    EXPECT_EQ(host.pixel(c.at.x, c.at.y), 0xff0000u);
  }
}

TEST_F(ImageFixture, TilingRepeatsTheImageOverTheWidget) {
  auto image = smallImage();
  wvw::WImage w(nullptr, {0, 0});
  w.resize({7, 5});
  w.setPixelBuffer(image.get(), false);
  w.setTile(true);
  wvwtest::Attached shown(host, w);
  paint();
  // As a parent would: the view is clipped to the widget.
  rfb::fillRect(host.buffer, host.buffer.getRect(), 0x404040);
  host.paintRect(Rect(0, 0, 7, 5));
  RefCanvas ref = background();
  // Tiles start every 3 columns and every 2 rows, at x 0, 3, 6 and y 0, 2, 4. So (6, 4) is the red
  // top-left pixel of a tile that is cut off.
  for (int y = 0; y < 5; y += 2)
    for (int x = 0; x < 7; x += 3)
      rfb::copyRect(*image, {0, 0}, ref.buffer, Rect(x, y, x + 3, y + 2), rfb::blendOver);
  // Clipped to the widget: nothing at x 7 or y 5 and beyond.
  rfb::fillRect(ref.buffer, Rect(7, 0, 12, 10), ref.px(0x404040u));
  rfb::fillRect(ref.buffer, Rect(0, 5, 12, 10), ref.px(0x404040u));
  EXPECT_TRUE(wvwtest::samePixels(host, ref));
  EXPECT_EQ(host.pixel(6, 4), 0xff0000u);
}

TEST_F(ImageFixture, ADisabledImageIsGreyAndKeepsItsTransparency) {
  auto image = smallImage();
  wvw::WImage w(nullptr, {0, 0});
  w.resize({3, 2});
  w.setPixelBuffer(image.get(), false);
  w.setEnabled(false);
  wvwtest::Attached shown(host, w);
  paint();
  auto grey = [](int r, int g, int b) {
    // The expected grey for an opaque colour is a weighted sum of its channels divided by 65536.
    // Pure red gives 19661 * 255 / 65536 = 76, so 0x4c4c4c.
    const rfb::u32 l = static_cast<rfb::u32>((19661 * r + 38666 * g + 7209 * b) / 65536);
    return (l << 16) | (l << 8) | l;
  };
  EXPECT_EQ(host.pixel(0, 0), grey(255, 0, 0));
  EXPECT_EQ(host.pixel(1, 0), grey(0, 255, 0));
  EXPECT_EQ(host.pixel(2, 0), grey(0, 0, 255));
  EXPECT_EQ(host.pixel(1, 1), 0x404040u);  // transparent stays transparent
  // Half-transparent white over 0x40: 128 + 64 * 127 / 255, rounded.
  EXPECT_EQ(host.pixel(0, 1), 0xa0a0a0u);
}

TEST_F(ImageFixture, ANamedImageSizesAnUnsizedWidget) {
  const tdutil::NamedImage user = tdutil::getNamedImage("user", {0, 0});
  // ASSERT stops the test here if the named image is missing. An unsized widget takes the image's
  // size and also reports it as its preferred size.
  ASSERT_GT(user->width(), 0);
  wvw::WImage w("user", {0, 0});
  EXPECT_EQ(w.getSize(), Point(user->width(), user->height()));
  EXPECT_EQ(w.preferredSize(), w.getSize());
  EXPECT_FALSE(w.acceptsFocus());

  // One that was already sized keeps its size and centres the image.
  wvw::WImage sized(nullptr, {0, 0});
  sized.resize({40, 30});
  // A widget that is already sized keeps 40 x 30, while its preferred size is still the image's
  // size.
  EXPECT_TRUE(sized.setImage("user", {0, 0}));
  EXPECT_EQ(sized.getSize(), Point(40, 30));
  EXPECT_EQ(sized.preferredSize(), Point(user->width(), user->height()));
}

TEST_F(ImageFixture, AnUnknownNameShowsNothing) {
  wvw::WImage w(nullptr, {0, 0});
  w.resize({12, 10});
  // An unknown name returns false, draws nothing and measures 0 x 0, even though image() is still
  // non-null.
  EXPECT_FALSE(w.setImage("no-such-image", {0, 0}));
  ASSERT_NE(w.image(), nullptr);
  EXPECT_EQ(w.preferredSize(), Point(0, 0));
  wvwtest::Attached shown(host, w);
  paint();
  EXPECT_TRUE(wvwtest::samePixels(host, background()));
  // A null name clears it.
  EXPECT_TRUE(w.setImage(nullptr, {0, 0}));
  EXPECT_EQ(w.image(), nullptr);
}

TEST_F(ImageFixture, AnOwnedBufferLivesWithTheWidget) {
  wvw::WImage w(nullptr, {0, 0});
  w.resize({3, 2});
  // Passing true hands ownership of the released buffer to the widget. The second call passes the
  // buffer the widget already owns, and the red pixel drawn afterwards shows it was kept. image()
  // returns a const pointer, hence the const_cast.
  w.setPixelBuffer(smallImage().release(), true);
  // Handing the same buffer again keeps it.
  w.setPixelBuffer(const_cast<rfb::PixelBuffer*>(w.image()), true);
  wvwtest::Attached shown(host, w);
  paint();
  EXPECT_EQ(host.pixel(0, 0), 0xff0000u);
  // A named image replaces (and frees) it; the size stays.
  w.setImage("user", {0, 0});
  EXPECT_EQ(w.getSize(), Point(3, 2));
}

// ---- Icons

const rfb::u8 kCross[3] = {0xa0, 0x40, 0xa0};  // 3 x 3: an x

TEST_F(ImageFixture, AnIconIsCentredAndClipped) {
  wvwtest::FakeHost small({5, 5});
  wvw::WidgetStyle style = wvwtest::distinctStyle();
  wvw::WIcon icon(kCross, {3, 3});
  icon.setStyle(&style);
  icon.resize({5, 5});
  // The preferred size is the icon's own 3 x 3. In the 5 x 5 widget it is centred one pixel in
  // from each side, and each pixel is recorded as '#' for the text colour or '.' otherwise.
  EXPECT_EQ(icon.preferredSize(), Point(3, 3));
  EXPECT_FALSE(icon.acceptsFocus());
  small.attach(&icon);
  small.paintAll();
  const rfb::u32 ink = rgbOf(style, WidgetStyle::kText);
  std::string rows;
  for (int y = 0; y < 5; y++) {
    for (int x = 0; x < 5; x++)
      rows += small.pixel(x, y) == ink ? '#' : '.';
    rows += '|';
  }
  EXPECT_EQ(rows, ".....|.#.#.|..#..|.#.#.|.....|");
  // Larger than its widget: centred at (-1, -1), clipped.
  icon.resize({1, 1});
  rfb::fillRect(small.buffer, small.buffer.getRect(), 0);
  small.paintRect(Rect(0, 0, 1, 1));
  EXPECT_EQ(small.pixel(0, 0), ink);  // the mask's centre
  EXPECT_EQ(wvwtest::countOf(small, ink), 1);
  icon.setEnabled(false);
  small.paintRect(Rect(0, 0, 1, 1));
  EXPECT_EQ(small.pixel(0, 0), rgbOf(style, WidgetStyle::kDisabledText));
  // small is declared before icon and style and so outlives both. Detaching leaves it with no
  // pointer to them.
  wvwtest::detach(small);
}

TEST(WIconButton, IsABevelButtonAroundItsIcon) {
  wvw::WIconButton b(kCross, {3, 3});
  EXPECT_EQ(b.getContent(), &b.icon());
  // The button adds 3 pixels on each side, so 3 + 3 + 3 = 9, and a 16 x 16 button puts its icon at
  // 3..13. Disabling the button also disables the icon.
  EXPECT_EQ(b.preferredSize(), Point(9, 9));
  b.resize({16, 16});
  EXPECT_EQ(b.childRect(&b.icon()), Rect(3, 3, 13, 13));
  b.setEnabled(false);
  EXPECT_FALSE(b.icon().isEnabled());
}

}  // namespace
