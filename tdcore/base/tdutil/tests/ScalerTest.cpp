/*
 * Checks Scaler, which produces a source buffer's image at another size and pixel format through
 * getImage for any rectangle of the output. The expected pixels check averaging with exact
 * rounding, plain copying when size and format match, per-pixel conversion at the same size,
 * colour maps on either side, alpha and big-endian formats, and very wide channels and images.
 * Setup goes through setPF, setDstSize and setSource; errors arrive as plat::Exception or
 * plat::AssertionFail. canScale reports whether a kernel exists for a pair of formats.
 */
#include "tdutil/Scaler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Canvas.h"
#include "plat/Exception.h"
#include "rfb/ColourMap.h"
#include "rfb/ManagedPixelBuffer.h"

namespace {

using rfb::PixelFormat;
using rfb::Point;
using rfb::Rect;
using facetest::rgb;
using tdutil::Scaler;

// A buffer of w x h pixels of format pf, filled by fn(x, y).
template <class Fn>
std::unique_ptr<rfb::ManagedPixelBuffer> makeBuffer(const PixelFormat& pf, int w, int h, Fn fn,
                                                    rfb::ColourMap* cm = nullptr) {
  // Pixels are set in the buffer's own format, so fn must return values already packed for pf.
  auto pb = std::make_unique<rfb::ManagedPixelBuffer>(pf, Rect(0, 0, w, h), cm);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      pb->setPixel(Point(x, y), fn(x, y));
  return pb;
}

// Red sits in bits 16 to 23 of an rgb888 pixel.
int red(uint32_t p) { return int(p >> 16 & 255); }

// The scaled image (or the rectangle r of it) as 32-bit pixels.
std::vector<uint32_t> scale32(Scaler& s, const Rect& r) {
  // The marker shows any output pixel that getImage fails to write.
  std::vector<uint32_t> out(size_t(r.width() * r.height()), 0xdeadbeef);
  s.getImage(out.data(), r);
  return out;
}

// The output format is set before the source and passed false, as in the other tests where the
// output format differs from the source's.
std::vector<uint32_t> scaleTo(rfb::PixelBuffer& src, const PixelFormat& out, Point size) {
  Scaler s;
  s.setPF(out, nullptr);
  s.setDstSize(size);
  s.setSource(&src, false);
  return scale32(s, Rect(0, 0, size.x, size.y));
}

struct RowCase {
  std::vector<int> src;
  int width;
  std::vector<int> expected;
};

TEST(Scaler, AveragesRowsWithExactIntegerResults) {
  // Each case lists source values, the output width and the exact outputs the scaler must give.
  const RowCase cases[] = {
      {{0, 100, 200}, 2, {33, 166}},
      {{0, 255}, 1, {128}},
      {{1, 2}, 1, {2}},
      {{254, 255}, 1, {255}},
      {{0, 255}, 3, {0, 128, 255}},
      {{7}, 2, {7, 7}},
      {{10, 20, 30, 40}, 2, {15, 35}},
      {{0, 0, 0, 255}, 3, {0, 0, 191}},
  };
  for (const RowCase& c : cases) {
    // The same values in each channel position, one channel at a time.
    for (int shift : {16, 8, 0}) {
      auto src = makeBuffer(PixelFormat::rgb888(), int(c.src.size()), 1,
                            [&](int x, int) { return uint32_t(c.src[size_t(x)]) << shift; });
      std::vector<uint32_t> out = scaleTo(*src, PixelFormat::rgb888(), Point(c.width, 1));
      ASSERT_EQ(out.size(), c.expected.size());
      for (size_t i = 0; i < out.size(); ++i)
        EXPECT_EQ(out[i], uint32_t(c.expected[i]) << shift) << "case of width " << c.width << " at " << i;
    }
  }
}

TEST(Scaler, ColumnsAndRowsScaleIndependently) {
  // The transposed row cases give the same values down a column.
  auto src = makeBuffer(PixelFormat::rgb888(), 1, 3, [](int, int y) { return rgb(y * 100, 0, 0); });
  std::vector<uint32_t> out = scaleTo(*src, PixelFormat::rgb888(), Point(1, 2));
  EXPECT_EQ(red(out[0]), 33);
  EXPECT_EQ(red(out[1]), 166);
}

TEST(Scaler, DoublingOnePixelGivesFourCopies) {
  auto src = makeBuffer(PixelFormat::rgb888(), 1, 1, [](int, int) { return rgb(12, 200, 77); });
  EXPECT_EQ(scaleTo(*src, PixelFormat::rgb888(), Point(2, 2)), std::vector<uint32_t>(4, rgb(12, 200, 77)));
}

TEST(Scaler, WholeMultiplesRepeatEachSourcePixelUnchanged) {
  auto src = makeBuffer(PixelFormat::rgb888(), 3, 2, [](int x, int y) { return rgb(x * 80 + 1, y * 90 + 3, x * y + 5); });
  // Factors of 3 across and 4 down.
  std::vector<uint32_t> out = scaleTo(*src, PixelFormat::rgb888(), Point(9, 8));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 9; ++x)
      EXPECT_EQ(out[size_t(y * 9 + x)], src->getPixel(Point(x / 3, y / 4))) << x << "," << y;
}

TEST(Scaler, ConstantImagesStayConstantAtAnySize) {
  for (const PixelFormat* pf : {&PixelFormat::rgb888(), &PixelFormat::rgb565(), &PixelFormat::rgb222()}) {
    // 16-bit and 8-bit values stay within the pixel's size.
    uint32_t value = pf->bpp == 32 ? rgb(123, 45, 250) : pf->bpp == 16 ? 0xa5c3u : 0x2du;
    auto src = makeBuffer(*pf, 7, 5, [&](int, int) { return value; });
    for (Point size : {Point(1, 1), Point(3, 2), Point(7, 5), Point(11, 13), Point(20, 1)}) {
      Scaler s;
      s.setSource(src.get(), true);
      s.setDstSize(size);
      // Output is read byte by byte because the pixel size depends on the format.
      std::vector<uint8_t> out(size_t(size.x * size.y) * (pf->bpp / 8));
      s.getImage(out.data(), Rect(0, 0, size.x, size.y));
      for (int i = 0; i < size.x * size.y; ++i) {
        uint32_t p = 0;
        memcpy(&p, &out[size_t(i) * (pf->bpp / 8)], pf->bpp / 8);
        EXPECT_EQ(p, value) << int(pf->bpp) << " bpp at " << size.x << "x" << size.y;
      }
    }
  }
}

TEST(Scaler, SameSizeAndFormatCopiesBytesUnchanged) {
  // The plain copy keeps even the byte outside rgb888's depth.
  auto src = makeBuffer(PixelFormat::rgb888(), 4, 3, [](int x, int y) { return 0xab000000u | rgb(x, y, x + y); });
  std::vector<uint32_t> out = scaleTo(*src, PixelFormat::rgb888(), Point(4, 3));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(out[size_t(y * 4 + x)], 0xab000000u | rgb(x, y, x + y));
}

TEST(Scaler, SameSizeInAnotherFormatConvertsEachPixelAlone) {
  auto src = makeBuffer(PixelFormat::rgb888(), 5, 2, [](int x, int y) { return rgb(x * 60, 255 - y * 100, x * 13 + y); });
  Scaler s;
  s.setPF(PixelFormat::rgb565(), nullptr);
  s.setDstSize(Point(5, 2));
  s.setSource(src.get(), false);
  std::vector<uint16_t> out(10);
  s.getImage(out.data(), Rect(0, 0, 5, 2));
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 5; ++x) {
      uint32_t p = src->getPixel(Point(x, y));
      // Rounded conversion to 5 and 6 bits; for example, red 60 gives (1860 + 127) / 255 = 7.
      uint32_t r = ((p >> 16 & 255) * 31 + 127) / 255, g = ((p >> 8 & 255) * 63 + 127) / 255,
               b = ((p & 255) * 31 + 127) / 255;
      EXPECT_EQ(out[size_t(y * 5 + x)], r << 11 | g << 5 | b) << x << "," << y;
    }
  }
}

TEST(Scaler, AnyRectangleMatchesTheSameAreaOfTheWholeImage) {
  auto src = makeBuffer(PixelFormat::rgb888(), 13, 7,
                        [](int x, int y) { return rgb((x * 37 + y * 11) % 256, (x * y * 7) % 256, (x + y * 29) % 256); });
  for (Point size : {Point(5, 11), Point(29, 3), Point(13, 7), Point(40, 20)}) {
    Scaler s;
    s.setSource(src.get(), true);
    s.setDstSize(size);
    std::vector<uint32_t> whole = scale32(s, Rect(0, 0, size.x, size.y));
    for (Rect r : {Rect(1, 1, 3, 2), Rect(0, size.y - 1, size.x, size.y), Rect(size.x - 1, 0, size.x, size.y),
                   Rect(2, 1, size.x - 1, size.y)}) {
      // Also written into a wider destination, rows apart by a stride.
      int stride = r.width() + 3;
      std::vector<uint32_t> part(size_t(stride * r.height()), 0x01020304);
      s.getImage(part.data(), r, stride);
      for (int y = r.y1; y < r.y2; ++y) {
        for (int x = r.x1; x < r.x2; ++x)
          EXPECT_EQ(part[size_t((y - r.y1) * stride + x - r.x1)], whole[size_t(y * size.x + x)])
              << size.x << "x" << size.y << " at " << x << "," << y;
        // The padding between rows must keep its marker.
        for (int x = r.width(); x < stride; ++x)
          EXPECT_EQ(part[size_t((y - r.y1) * stride + x)], 0x01020304u);
      }
    }
  }
}

TEST(Scaler, AlphaSourceIntoFormatWithoutAlphaHasNoKernel) {
  auto src = makeBuffer(PixelFormat::argb8888(), 2, 2, [](int, int) { return 0x80ffffffu; });
  Scaler s;
  s.setPF(PixelFormat::rgb888(), nullptr);
  s.setDstSize(Point(1, 1));
  s.setSource(src.get(), false);
  uint32_t out = 0;
  try {
    s.getImage(&out, Rect(0, 0, 1, 1));
    FAIL() << "no exception";
  } catch (const plat::Exception& e) {
    // The message names both formats in full.
    EXPECT_STREQ(e.message(),
                 "Scaler error: depth 32 (32 bpp) little-endian argb8888 to depth 24 (32 bpp) little-endian rgb888");
  }
  EXPECT_FALSE(Scaler::canScale(PixelFormat::argb8888(), PixelFormat::rgb888()));
}

TEST(Scaler, WithoutSourceOnlyEmptyRectanglesSucceed) {
  Scaler s;
  uint32_t out = 7;
  // An empty rectangle returns without a source and writes nothing.
  s.getImage(&out, Rect(3, 3, 3, 9));
  EXPECT_EQ(out, 7u);
  try {
    s.getImage(&out, Rect(0, 0, 1, 1));
    FAIL() << "no exception";
  } catch (const plat::Exception& e) {
    EXPECT_STREQ(e.message(), "Scaler error: no source");
  }
}

TEST(Scaler, ZeroSizesAndRectanglesOutsideTheImageAreRefused) {
  auto src = makeBuffer(PixelFormat::rgb888(), 2, 2, [](int, int) { return 0u; });
  Scaler s;
  s.setSource(src.get(), true);
  // A zero width is refused even though the source exists.
  s.setDstSize(Point(0, 3));
  uint32_t out[16];
  EXPECT_THROW(s.getImage(out, Rect(0, 0, 1, 1)), plat::AssertionFail);
  s.setDstSize(Point(3, 3));
  // This rectangle runs past the 3x3 image on the right.
  EXPECT_THROW(s.getImage(out, Rect(2, 2, 4, 3)), plat::AssertionFail);
  EXPECT_THROW(s.getImage(out, Rect(-1, 0, 1, 1)), plat::AssertionFail);
}

TEST(Scaler, PixelSizesOtherThanWholeBytesFailTheKernelChoice) {
  auto src = makeBuffer(PixelFormat::rgb888(), 2, 2, [](int, int) { return 0u; });
  Scaler s;
  s.setSource(src.get(), true);
  // 12 bits per pixel is not a whole number of bytes, so setPF itself asserts while choosing a
  // kernel.
  PixelFormat odd(12, 12, false, true, 15, 15, 15, 8, 4, 0);
  try {
    s.setPF(odd, nullptr);
    FAIL() << "no exception";
  } catch (const plat::AssertionFail& e) {
    EXPECT_STREQ(e.expression(), "srcIdx >= 0 && srcIdx <= 3 && dstIdx >= 0 && dstIdx <= 3");
  }
}

class Palette : public rfb::ColourMap {
public:
  explicit Palette(std::vector<rfb::RGB> colours) : colours_(std::move(colours)) {}
  // Indexes outside the palette leave *out unchanged.
  void getColour(int index, rfb::RGB* out) const override {
    if (index >= 0 && size_t(index) < colours_.size())
      *out = colours_[size_t(index)];
  }
  int size() const override { return int(colours_.size()); }

private:
  std::vector<rfb::RGB> colours_;
};

TEST(Scaler, ColourMapSourcesAverageTheirColours) {
  Palette palette({{0, 0, 0}, {200, 100, 50}, {255, 255, 255}});
  // Pixel values 1 and 2 pick palette entries 1 and 2; entry 0 is never used.
  auto src = makeBuffer(PixelFormat::pal8(), 2, 1, [](int x, int) { return uint32_t(x + 1); }, &palette);
  std::vector<uint32_t> out = scaleTo(*src, PixelFormat::rgb888(), Point(1, 1));
  // Halfway between (200, 100, 50) and white, rounded up: 227.5 gives 228, 177.5 gives 178 and
  // 152.5 gives 153.
  EXPECT_EQ(out[0], rgb(228, 178, 153));
}

TEST(Scaler, ColourMapOutputsTakeTheNearestEntry) {
  Palette palette({{0, 0, 0}, {250, 0, 0}, {0, 0, 250}});
  auto src = makeBuffer(PixelFormat::rgb888(), 2, 1, [](int x, int) { return x ? rgb(255, 0, 0) : rgb(200, 0, 10); });
  Scaler s;
  s.setPF(PixelFormat::pal8(), &palette);
  s.setDstSize(Point(1, 1));
  s.setSource(src.get(), false);
  uint8_t out = 9;
  s.getImage(&out, Rect(0, 0, 1, 1));
  // The average, about (228, 0, 5), is closest to entry 1, (250, 0, 0).
  EXPECT_EQ(out, 1);
  // Without a map every pixel is 0.
  s.setPF(PixelFormat::pal8(), nullptr);
  s.getImage(&out, Rect(0, 0, 1, 1));
  EXPECT_EQ(out, 0);
}

TEST(Scaler, PremultipliedImagesAverageAllFourChannels) {
  auto src = makeBuffer(PixelFormat::argb8888(), 2, 1,
                        [](int x, int) { return x ? 0xff204080u : 0x00000000u; });
  std::vector<uint32_t> out = scaleTo(*src, PixelFormat::argb8888(), Point(1, 1));
  // Halfway to transparent black for every channel: alpha 0xff gives 0x80, red 0x20 gives 0x10,
  // green 0x40 gives 0x20 and blue 0x80 gives 0x40.
  EXPECT_EQ(out[0], 0x80102040u);
}

TEST(Scaler, OpaqueSourcesGainFullAlpha) {
  auto src = makeBuffer(PixelFormat::rgb565(), 2, 1, [](int x, int) { return x ? 0xffffu : 0u; });
  std::vector<uint32_t> out = scaleTo(*src, PixelFormat::argb8888(), Point(1, 1));
  // White and black average to 0x80 in each colour, and alpha becomes 0xff because the source has
  // none.
  EXPECT_EQ(out[0], 0xff808080u);
}

TEST(Scaler, BigEndianSourcesReadLikeLittleEndianOnes) {
  PixelFormat be = PixelFormat::rgb888();
  be.bigEndian = true;
  auto little = makeBuffer(PixelFormat::rgb888(), 3, 1, [](int x, int) { return rgb(x * 100, 50, 255 - x); });
  // The same colours stored with their bytes swapped.
  auto big = makeBuffer(be, 3, 1, [&](int x, int) { return __builtin_bswap32(little->getPixel(Point(x, 0))); });
  EXPECT_EQ(scaleTo(*big, PixelFormat::rgb888(), Point(2, 1)), scaleTo(*little, PixelFormat::rgb888(), Point(2, 1)));
  // And written big-endian again when asked for.
  std::vector<uint32_t> out = scaleTo(*little, be, Point(2, 1));
  std::vector<uint32_t> expected = scaleTo(*little, PixelFormat::rgb888(), Point(2, 1));
  for (size_t i = 0; i < out.size(); ++i)
    EXPECT_EQ(out[i], __builtin_bswap32(expected[i]));
}

TEST(Scaler, WideChannelsDoNotOverflow) {
  // 16 bits of red: sums that need more than 32 bits before the division.
  PixelFormat wide(32, 32, false, true, 65535, 255, 255, 16, 8, 0);
  auto src = makeBuffer(wide, 3, 1, [](int, int) { return 0xffffffffu; });
  std::vector<uint32_t> out = scaleTo(*src, wide, Point(2, 1));
  EXPECT_EQ(out, std::vector<uint32_t>(2, 0xffffffffu));
}

TEST(Scaler, LargeScaledImagesKeepExactPositions) {
  // Interval positions beyond 32 bits: 100000 x 30000.
  auto src = makeBuffer(PixelFormat::rgb888(), 30000, 1, [](int x, int) { return x < 29990 ? 0u : rgb(200, 10, 0); });
  Scaler s;
  s.setSource(src.get(), true);
  s.setDstSize(Point(100000, 1));
  std::vector<uint32_t> out = scale32(s, Rect(99990, 0, 100000, 1));
  EXPECT_EQ(out, std::vector<uint32_t>(10, rgb(200, 10, 0)));
}

struct PairCase {
  PixelFormat src;
  PixelFormat out;
  bool scales;
};

TEST(Scaler, KnowsWhichFormatPairsItCanScale) {
  PixelFormat beRgb = PixelFormat::rgb888();
  beRgb.bigEndian = true;
  PixelFormat argb4444(16, 16, false, true, 15, 15, 15, 8, 4, 0, 12, 15);
  PixelFormat rgba24(24, 24, false, true, 63, 63, 63, 18, 12, 6, 0, 63);
  // Pairs that must be refused include alpha into a format without alpha, opaque sources into
  // argb4444, the 24-bit format with alpha even onto itself, and big-endian rgb888 into argb8888.
  const PairCase cases[] = {
      {PixelFormat::rgb888(), PixelFormat::rgb888(), true},
      {PixelFormat::rgb565(), PixelFormat::bgr888(), true},
      {PixelFormat::pal8(), PixelFormat::rgb888(), true},
      {PixelFormat::rgb888(), PixelFormat::pal8(), true},
      {beRgb, PixelFormat::rgb565(), true},
      {PixelFormat::rgb222(), PixelFormat::argb8888(), true},
      {PixelFormat::argb8888(), PixelFormat::argb8888(), true},
      {PixelFormat::argb8888(), PixelFormat::abgr8888(), true},
      {PixelFormat::argb8888(), PixelFormat::rgb888(), false},
      {PixelFormat::rgb888(), argb4444, false},
      {argb4444, argb4444, true},
      {rgba24, rgba24, false},
      {beRgb, PixelFormat::argb8888(), false},
  };
  for (const PairCase& c : cases) {
    char a[PixelFormat::kPrintSize] = "", b[PixelFormat::kPrintSize] = "";
    c.src.print(a);
    c.out.print(b);
    // Both formats are printed so a failure shows which pair disagreed.
    EXPECT_EQ(Scaler::canScale(c.src, c.out), c.scales) << a << " to " << b;
  }
}

}  // namespace
