/*
 * Tests for tdutil's drawScaled and drawNinePatch. Each test fills buffers with known pixels,
 * draws into a destination painted with a background value, then checks every pixel against a
 * value worked out on its own from the source pattern. frame() encodes each pixel's region and
 * position in its colour, so a wrong mapping shows up as a wrong value rather than a plausible
 * one. Cases cover stretching a sub-rectangle, the nine-patch layout, sources whose rectangle is
 * not at the origin, drawing at the source's own size, empty images and borders wider than the
 * destination. A final test renders the built-in icons into a PNG for viewing.
 */
#include "tdutil/ImageDraw.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "rfb/ManagedPixelBuffer.h"
#include "rfb/SubPixelBuffer.h"
#include "rfb/tests/PngShot.h"
#include "tdutil/NamedImage.h"

namespace {

using rfb::PixelFormat;
using rfb::Point;
using rfb::Rect;

// Its blue byte, 0x30, differs from every blue frame() uses (200, 100, 50, 90), so an untouched
// pixel can never equal a drawn one.
constexpr uint32_t kBackground = 0xff102030;

// An rgb888 pixel with alpha 255 in the top byte.
uint32_t opaqueRgb(int r, int g, int b) { return 0xff000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b); }

// Returns an owned buffer of format pf covering r, with every pixel set to value.
std::unique_ptr<rfb::ManagedPixelBuffer> filled(const PixelFormat& pf, const Rect& r, uint32_t value) {
  auto pb = std::make_unique<rfb::ManagedPixelBuffer>(pf, r);
  for (int y = 0; y < r.height(); ++y)
    for (int x = 0; x < r.width(); ++x)
      pb->setPixel(Point(x, y), value);
  return pb;
}

// A 12 x 12 frame with 4-pixel borders: each corner pixel distinct, the top
// and bottom edges varying down their rows, the left and right edges across
// their columns, and a plain centre.
std::unique_ptr<rfb::ManagedPixelBuffer> frame() {
  // Starts from a zero-filled 12 x 12 buffer that the loop below overwrites completely.
  auto pb = filled(PixelFormat::argb8888(), Rect(0, 0, 12, 12), 0);
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 12; ++x) {
      bool left = x < 4, right = x >= 8, top = y < 4, bottom = y >= 8;
      uint32_t v;
      // Example: (10,1) is right and top, so it is a corner with rgb(200,20,200). (5,1) is top
      // only, so rgb(0,20,100). Edge colours change only across the direction nine-patch does not
      // stretch, so stretched edges keep exact values.
      if ((left || right) && (top || bottom))
        v = opaqueRgb(x * 20, y * 20, 200);
      else if (top || bottom)
        v = opaqueRgb(0, y * 20, 100);
      else if (left || right)
        v = opaqueRgb(x * 20, 0, 50);
      else
        v = opaqueRgb(90, 90, 90);
      pb->setPixel(Point(x, y), v);
    }
  }
  return pb;
}

TEST(ImageDraw, StretchesARectangleOfTheSource) {
  auto src = frame();
  // A 10 x 10 background that the target rectangle does not fill, so pixels outside it can be
  // checked as untouched.
  auto dst = filled(PixelFormat::argb8888(), Rect(0, 0, 10, 10), kBackground);
  // The 2 x 2 top-left corner pixels (0..1, 0..1) doubled into (3,3)-(7,7).
  tdutil::drawScaled(*src, Rect(0, 0, 2, 2), *dst, Rect(3, 3, 7, 7), rfb::opCopy);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) {
      // Rect takes corners, so (3,3)-(7,7) is 4 x 4 and each source pixel covers a 2 x 2 block.
      // Example: (6,4) maps to source ((6-3)/2, (4-3)/2) = (1,0).
      uint32_t want = Rect(3, 3, 7, 7).contains(Point(x, y)) ? src->getPixel(Point((x - 3) / 2, (y - 3) / 2)) : kBackground;
      EXPECT_EQ(dst->getPixel(Point(x, y)), want) << x << "," << y;
    }
  }
}

TEST(ImageDraw, NinePatchKeepsCornersAndStretchesEdgesAndCentre) {
  auto src = frame();
  auto dst = filled(PixelFormat::argb8888(), Rect(0, 0, 50, 30), kBackground);
  const int borders[4] = {4, 4, 4, 4};
  // 40 x 20 against a 12 x 12 source with 4-pixel borders: the middle stretches 4 source pixels to
  // 32 across and 12 down.
  const Rect area(5, 5, 45, 25);  // 40 x 20
  // Every frame() pixel is opaque, so blendOver must give exactly the source values the loop
  // expects.
  tdutil::drawNinePatch(borders, *src, *dst, area, rfb::blendOver);
  rfbtest::writePng(*dst, "ninepatch.png", 4);
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 50; ++x) {
      uint32_t got = dst->getPixel(Point(x, y));
      if (!area.contains(Point(x, y))) {
        ASSERT_EQ(got, kBackground) << x << "," << y;
        continue;
      }
      int ax = x - area.x1, ay = y - area.y1;
      // Where the destination pixel lies in the source: corners and the
      // unstretched direction of the edges map one to one.
      int sx = ax < 4 ? ax : ax >= 36 ? ax - 28 : -1;
      // Likewise bottom rows 16..19 map to source rows 8..11 via ay - 8.
      int sy = ay < 4 ? ay : ay >= 16 ? ay - 8 : -1;
      uint32_t want;
      if (sx >= 0 && sy >= 0)
        want = src->getPixel(Point(sx, sy));
      else if (sy >= 0)
        want = opaqueRgb(0, sy * 20, 100);
      else if (sx >= 0)
        want = opaqueRgb(sx * 20, 0, 50);
      else
        want = opaqueRgb(90, 90, 90);
      ASSERT_EQ(got, want) << x << "," << y;
    }
  }
}

TEST(ImageDraw, NinePatchReadsTheSourceWhereverItLies) {
  auto big = frame();
  auto whole = filled(PixelFormat::argb8888(), Rect(0, 0, 30, 30), 0xffffffff);
  // Places the frame at (10,10) inside a white 30 x 30 buffer.
  rfb::copyRect(*big, Point(0, 0), *whole, Rect(10, 10, 22, 22), rfb::opCopy);
  // A view that keeps the big buffer's coordinates: its rectangle is (10,10)-(22,22).
  rfb::SubPixelBuffer view(*whole, Rect(10, 10, 22, 22), false);
  const int borders[4] = {4, 4, 4, 4};
  auto a = filled(PixelFormat::argb8888(), Rect(0, 0, 30, 20), kBackground);
  auto b = filled(PixelFormat::argb8888(), Rect(0, 0, 30, 20), kBackground);
  tdutil::drawNinePatch(borders, view, *a, Rect(1, 2, 29, 18), rfb::opCopy);
  // Drawing from the view and from the frame itself must agree pixel for pixel. That only holds if
  // drawNinePatch reads the source relative to its rectangle's corner, not from (0,0).
  tdutil::drawNinePatch(borders, *big, *b, Rect(1, 2, 29, 18), rfb::opCopy);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x)
      ASSERT_EQ(a->getPixel(Point(x, y)), b->getPixel(Point(x, y))) << x << "," << y;
}

TEST(ImageDraw, NinePatchAtTheSourcesSizeIsAPlainCopy) {
  auto src = filled(PixelFormat::argb8888(), Rect(0, 0, 12, 12), 0);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x)
      src->setPixel(Point(x, y), uint32_t((x * 21) << 24 | (x * 10) << 16 | (y * 10) << 8 | 5));
  // Four unequal borders, so any mixing up of which border is which would show.
  const int borders[4] = {3, 4, 2, 5};
  auto drawn = filled(PixelFormat::rgb888(), Rect(0, 0, 16, 16), 0x00808080);
  auto copied = filled(PixelFormat::rgb888(), Rect(0, 0, 16, 16), 0x00808080);
  // (2,3)-(14,15) is exactly 12 x 12, so no part stretches and the result must equal a plain
  // copyRect with the same blend.
  tdutil::drawNinePatch(borders, *src, *drawn, Rect(2, 3, 14, 15), rfb::blendOver);
  rfb::copyRect(*src, Point(0, 0), *copied, Rect(2, 3, 14, 15), rfb::blendOver);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      ASSERT_EQ(drawn->getPixel(Point(x, y)), copied->getPixel(Point(x, y))) << x << "," << y;
}

TEST(ImageDraw, EmptyImagesDrawNothing) {
  // A null name gives an image with no pixels.
  tdutil::NamedImagePixelBuffer missing(nullptr, Point(0, 0), false);
  auto dst = filled(PixelFormat::argb8888(), Rect(0, 0, 8, 8), kBackground);
  const int borders[4] = {2, 2, 2, 2};
  // Both calls must leave every destination pixel at the background.
  tdutil::drawNinePatch(borders, missing, *dst, Rect(0, 0, 8, 8), rfb::blendOver);
  tdutil::drawScaled(missing, Rect(0, 0, 4, 4), *dst, Rect(0, 0, 8, 8), rfb::blendOver);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      ASSERT_EQ(dst->getPixel(Point(x, y)), kBackground);
}

TEST(ImageDraw, DestinationsSmallerThanTheBordersDrawOnlyTheCorners) {
  auto src = frame();
  auto dst = filled(PixelFormat::argb8888(), Rect(0, 0, 10, 10), kBackground);
  const int borders[4] = {4, 4, 4, 4};
  // 6 x 5: the edges and the centre would be -2 wide or -3 high.
  tdutil::drawNinePatch(borders, *src, *dst, Rect(2, 2, 8, 7), rfb::opCopy);
  EXPECT_EQ(dst->getPixel(Point(2, 2)), src->getPixel(Point(0, 0)));
  EXPECT_EQ(dst->getPixel(Point(7, 6)), src->getPixel(Point(11, 11)));
  EXPECT_EQ(dst->getPixel(Point(7, 2)), src->getPixel(Point(11, 0)));
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) {
      if (!Rect(2, 2, 8, 7).contains(Point(x, y))) {
        ASSERT_EQ(dst->getPixel(Point(x, y)), kBackground) << x << "," << y;
      }
    }
  }
  // Zero borders leave only the stretched centre.
  const int none[4] = {0, 0, 0, 0};
  auto whole = filled(PixelFormat::argb8888(), Rect(0, 0, 24, 24), kBackground);
  // With no borders the whole 12 x 12 source stretches to 24 x 24, so each destination corner
  // takes the matching source corner.
  tdutil::drawNinePatch(none, *src, *whole, Rect(0, 0, 24, 24), rfb::opCopy);
  EXPECT_EQ(whole->getPixel(Point(0, 0)), src->getPixel(Point(0, 0)));
  EXPECT_EQ(whole->getPixel(Point(23, 23)), src->getPixel(Point(11, 11)));
}

TEST(ImageDraw, BuiltInIconsBlendOverLightAndDarkBackgrounds) {
  const char* names[] = {"statusError", "statusWarning", "statusInfo", "statusQuestion", "statusPrivate",
                         "infoframe_success", "infoframe_warning", "infoframe_error", "infoframe_locked",
                         "infoframe_notify", "infoframe_preference", "infoframe_default", "accept", "deny",
                         "prompt", "entryup", "entrydown", "user", "group", "global", "guest", "noguest"};
  // Each icon at its own size at 100 % above the same stretched to twice
  // that, on a light and on a dark band; then the window icons.
  const int bandHeight = 8 + 56 + 96 + 8;
  auto dst = filled(PixelFormat::rgb888(), Rect(0, 0, 1400, 2 * bandHeight), 0);
  for (int band = 0; band < 2; ++band) {
    // The first band is light and the second dark, so the icons' translucent edges can be seen
    // against both.
    uint32_t bg = band ? 0x00242120 : 0x00f4f2f0;
    int top = band * bandHeight;
    for (int y = top; y < top + bandHeight; ++y)
      for (int x = 0; x < dst->width(); ++x)
        dst->setPixel(Point(x, y), bg);
    int x = 8;
    for (const char* name : names) {
      tdutil::NamedImage icon = tdutil::getNamedImage(name, Point(0, 0));
      // A zero width would mean the name failed to load.
      ASSERT_GT(icon->width(), 0) << name;
      Rect own(Point(x, top + 8), Point(x + icon->width(), top + 8 + icon->height()));
      tdutil::drawScaled(*icon, icon->getRect(), *dst, own, rfb::blendOver);
      // Each icon's top-left pixel must be fully transparent, so blendOver leaves the band colour
      // there.
      EXPECT_EQ(dst->getPixel(own.tl()), bg) << name << ": transparent corner";
      Rect twice(Point(x, top + 64), Point(x + icon->width() * 2, top + 64 + icon->height() * 2));
      tdutil::drawScaled(*icon, icon->getRect(), *dst, twice, rfb::blendOver);
      x += icon->width() * 2 + 8;
    }
    for (int size : {16, 48}) {
      // The window icon is requested at explicit sizes instead of its natural one.
      tdutil::NamedImage icon = tdutil::getNamedImage("wylpermissionscreator", Point(size, size));
      Point at(x, top + 8);
      tdutil::drawScaled(*icon, icon->getRect(), *dst, Rect(at, at + Point(size, size)), rfb::blendOver);
      x += size + 8;
    }
  }
  // Only loading and the transparent corners are asserted; the PNG is for visual inspection.
  rfbtest::writePng(*dst, "icons.png");
}

}  // namespace
