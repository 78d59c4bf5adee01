/*
 * Tests the rectangle operations against a reference model that reads and writes pixel bytes
 * itself through logicalValue, storeLogical, decode and encode. copyRect runs across every pair of
 * 15 formats and all 7 per-pixel ops. Further tests cover in-place copies, the ops' arithmetic,
 * single-pixel encode and decode, and clipping. They also cover strided image transfers,
 * overlapping moves of rectangles and regions, tiled region copies, rotations and alpha-mask
 * fills. TestBuffer fills managed buffers from a seeded generator, so each run sees the same data.
 */
#include "rfb/RectOps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "rfb/ColorCubeOrth.h"
#include "rfb/FullFramePixelBuffer.h"
#include "rfb/ManagedPixelBuffer.h"
#include "rfb/Region.h"

namespace {

using rfb::ManagedPixelBuffer;
using rfb::PixelFormat;
using rfb::Point;
using rfb::Rect;
using rfb::RGBA;
using rfb::u16;
using rfb::u32;
using rfb::u8;

// A shared colour map for the colour-mapped formats. It lives for the whole program because Format
// keeps a raw pointer to it.
const rfb::ColorCubeOrth kCube(6, 6, 6);

struct Format {
  const char* name;
  PixelFormat pf;
  // Null for true-colour formats and for the colour-mapped format tested without a map.
  const rfb::ColourMap* cm = nullptr;
};

// Fifteen formats: 8, 16, 24 and 32 bpp in both byte orders, with and without alpha and maps. The
// big copy test's expected count relies on this number.
std::vector<Format> allFormats() {
  return {
      {"rgb222", PixelFormat::rgb222()},
      {"bgr233", PixelFormat()},
      {"pal8 with cube", PixelFormat::pal8(), &kCube},
      {"pal8 without map", PixelFormat::pal8()},
      {"rgb565", PixelFormat::rgb565()},
      {"rgb565 big-endian", PixelFormat(16, 16, true, true, 31, 63, 31, 11, 5, 0)},
      {"rgb555", PixelFormat::rgb555()},
      {"rgba4444", PixelFormat(16, 16, false, true, 15, 15, 15, 12, 8, 4, 0, 15)},
      {"rgb888 at 24 bpp", PixelFormat(24, 24, false, true, 255, 255, 255, 16, 8, 0)},
      {"bgr888 at 24 bpp big-endian", PixelFormat(24, 24, true, true, 255, 255, 255, 0, 8, 16)},
      {"rgb888", PixelFormat::rgb888()},
      {"bgr888", PixelFormat::bgr888()},
      {"argb8888", PixelFormat::argb8888()},
      {"argb8888 big-endian", PixelFormat(32, 32, true, true, 255, 255, 255, 16, 8, 0, 24, 255)},
      {"abgr8888", PixelFormat::abgr8888()},
  };
}

// ---- A reference model that works on the bytes in memory.

u32 logicalValue(const Format& f, const u8* p) {
  // At 16 and 32 bpp the big-endian flag decides the byte order; 24 bpp is always read low byte
  // first.
  switch (f.pf.bpp) {
  case 8:
    return p[0];
  case 16:
    return f.pf.bigEndian ? u32(p[0]) << 8 | p[1] : u32(p[1]) << 8 | p[0];
  case 24:
    return u32(p[2]) << 16 | u32(p[1]) << 8 | p[0];
  default:
    return f.pf.bigEndian ? u32(p[0]) << 24 | u32(p[1]) << 16 | u32(p[2]) << 8 | p[3]
                          : u32(p[3]) << 24 | u32(p[2]) << 16 | u32(p[1]) << 8 | p[0];
  }
}

void storeLogical(const Format& f, u32 v, u8* p) {
  int n = f.pf.bpp / 8;
  for (int i = 0; i < n; i++) {
    // Mirrors logicalValue: byte i takes bits from 8 x i up, counted from the top for big-endian
    // 16 and 32 bpp.
    int shift = (f.pf.bigEndian && n != 3) ? 8 * (n - 1 - i) : 8 * i;
    p[i] = u8(v >> shift);
  }
}

// up(12, 31) = (3060 + 15) / 31 = 99 and down(100, 31) = (3100 + 127) / 255 = 12, so the two are
// not inverses. A max of 0 gives 0 from up, and down to max 0 is always 0.
int up(int c, int max) { return max ? (c * 255 + max / 2) / max : 0; }
int down(int c, int max) { return (c * max + 127) / 255; }

RGBA decode(const Format& f, const u8* p) {
  u32 v = logicalValue(f, p);
  const PixelFormat& pf = f.pf;
  if (!pf.trueColour) {
    rfb::RGB c;
    if (f.cm)
      f.cm->getColour(int(v), &c);
    return {c.r, c.g, c.b, 255};
  }
  // With every max at 255, scaling would be the identity, so it is skipped.
  bool full = pf.redMax == 255 && pf.greenMax == 255 && pf.blueMax == 255;
  int r = (v >> pf.redShift) & pf.redMax, g = (v >> pf.greenShift) & pf.greenMax, b = (v >> pf.blueShift) & pf.blueMax;
  int a = (v >> pf.alphaShift) & pf.alphaMax;
  if (!full) {
    r = up(r, pf.redMax);
    g = up(g, pf.greenMax);
    b = up(b, pf.blueMax);
  }
  // No alpha channel means opaque; 8-bit alpha passes through, and narrower alpha is scaled up.
  a = pf.alphaMax == 0 ? 255 : pf.alphaMax == 255 ? a : up(a, pf.alphaMax);
  return {r, g, b, a};
}

void encode(const Format& f, RGBA c, u8* p) {
  const PixelFormat& pf = f.pf;
  auto clamp = [](int v) { return std::clamp(v, 0, 255); };
  // Clamping first keeps an out-of-range channel from spilling into its neighbour's bits after the
  // shift.
  c = {clamp(c.r), clamp(c.g), clamp(c.b), clamp(c.a)};
  u32 v;
  if (!pf.trueColour) {
    // A colour-mapped format without a map encodes every colour as 0.
    v = f.cm ? u32(f.cm->lookup({c.r, c.g, c.b})) : 0;
  } else {
    bool full = pf.redMax == 255 && pf.greenMax == 255 && pf.blueMax == 255;
    int r = full ? c.r : down(c.r, pf.redMax), g = full ? c.g : down(c.g, pf.greenMax);
    int b = full ? c.b : down(c.b, pf.blueMax);
    // With alphaMax 0 the alpha term is down(a, 0) = 0, so formats without alpha get no extra
    // bits.
    int a = pf.alphaMax == 255 ? c.a : down(c.a, pf.alphaMax);
    v = u32(r) << pf.redShift | u32(g) << pf.greenShift | u32(b) << pf.blueShift | u32(a) << pf.alphaShift;
  }
  storeLogical(f, v, p);
}

// A managed buffer of the format, filled with random pixels; formats with
// alpha get premultiplied colours.
struct TestBuffer {
  ManagedPixelBuffer pb;
  Format f;
  TestBuffer(const Format& fmt, Rect r, std::mt19937& rng)
      : pb(fmt.pf, r, const_cast<rfb::ColourMap*>(fmt.cm)), f(fmt) {
    std::uniform_int_distribution<int> byte(0, 255);
    u8* p = bytes();
    for (int64_t i = 0; i < pb.sizeBytes(); i++)
      p[i] = u8(byte(rng));
    // Alpha formats are rewritten pixel by pixel, with each colour channel drawn from 0..a, so no
    // colour exceeds its alpha.
    if (fmt.pf.alphaMax) {
      for (int y = r.y1; y < r.y2; y++)
        for (int x = r.x1; x < r.x2; x++) {
          int a = byte(rng);
          std::uniform_int_distribution<int> c(0, a);
          encode(f, {c(rng), c(rng), c(rng), a}, at(x, y));
        }
    }
  }
  u8* bytes() { return pb.getPixelsRW(pb.getRect(), nullptr); }
  // Pointer to the one pixel at (x, y), obtained by asking for a 1 x 1 rectangle.
  u8* at(int x, int y) { return pb.getPixelsRW(Rect(x, y, x + 1, y + 1), nullptr); }
  // The tests index snapshots as (y x width + x) x bytes per pixel, which assumes rows without
  // padding.
  std::vector<u8> snapshot() { return {bytes(), bytes() + pb.sizeBytes()}; }
};

struct Op {
  const char* name;
  rfb::PixelOp fn;
};
const Op kOps[] = {{"opCopy", rfb::opCopy},           {"blendOver", rfb::blendOver},
                   {"opGreyOver", rfb::opGreyOver},   {"opPremultiply", rfb::opPremultiply},
                   {"opGrey", rfb::opGrey},           {"opUnpremultiply", rfb::opUnpremultiply},
                   {"opHalfOver", rfb::opHalfOver}};

TEST(RectOps, CopyRectBetweenEveryPairOfFormatsMatchesThePixelModel) {
  std::mt19937 rng(99);
  std::vector<Format> formats = allFormats();
  int checked = 0;
  for (const Format& sf : formats) {
    for (const Format& df : formats) {
      for (const Op& op : kOps) {
        TestBuffer src(sf, Rect(0, 0, 6, 5), rng);
        TestBuffer dst(df, Rect(0, 0, 7, 5), rng);
        std::vector<u8> before = dst.snapshot();
        // The destination rectangle (2,0)-(8,6) is clipped to the 7 x 5 buffer, and source point
        // (1,1) maps to its top-left. So destination (x, y) takes source (x - 1, y + 1), and
        // because source rows end at 4, only x >= 2 with y < 4 changes.
        rfb::copyRect(src.pb, Point(1, 1), dst.pb, Rect(2, 0, 8, 6), op.fn);
        int n = df.pf.bpp / 8;
        for (int y = 0; y < 5; y++) {
          for (int x = 0; x < 7; x++) {
            std::vector<u8> want(before.begin() + (y * 7 + x) * n, before.begin() + (y * 7 + x + 1) * n);
            // A copy, or a blendOver from a source without alpha, between formats equal() calls
            // the same is expected byte for byte. Since equal sees no maps, the two pal8 variants
            // also count as the same.
            bool plainCopy = (op.fn == rfb::opCopy || (op.fn == rfb::blendOver && sf.pf.alphaMax == 0)) &&
                             sf.pf.equal(df.pf);
            if (x >= 2 && y < 4 && plainCopy) {
              want.assign(src.at(x - 1, y + 1), src.at(x - 1, y + 1) + n);
            } else if (x >= 2 && y < 4) {
              // Every other case goes through the model: decode both pixels, apply the op, then
              // encode into the destination format.
              RGBA s = decode(sf, src.at(x - 1, y + 1));
              RGBA d = decode(df, want.data());
              op.fn(s, d);
              encode(df, d, want.data());
            }
            std::vector<u8> got(dst.at(x, y), dst.at(x, y) + n);
            ASSERT_EQ(got, want) << sf.name << " -> " << df.name << " " << op.name << " at " << x << "," << y;
            checked++;
          }
        }
      }
    }
  }
  // 15 source formats x 15 destination formats x 7 ops x 35 destination pixels.
  EXPECT_EQ(checked, 15 * 15 * 7 * 35);
}

TEST(RectOps, CopyWithinOneBufferAtTheSamePosition) {
  std::mt19937 rng(5);
  for (const Format& f : allFormats()) {
    TestBuffer b(f, Rect(0, 0, 4, 3), rng);
    std::vector<u8> before = b.snapshot();
    // Source and destination are the same buffer at the same position, so each pixel is read and
    // rewritten in place.
    rfb::copyRect(b.pb, Point(0, 0), b.pb, b.pb.getRect(), rfb::opPremultiply);
    int n = f.pf.bpp / 8;
    for (int i = 0; i < 12; i++) {
      u8 want[4];
      RGBA c = decode(f, before.data() + i * n), out;
      rfb::opPremultiply(c, out);
      encode(f, out, want);
      ASSERT_TRUE(std::equal(want, want + n, b.bytes() + i * n)) << f.name << " " << i;
    }
  }
}

TEST(RectOps, PerPixelOperations) {
  struct Case {
    rfb::PixelOp op;
    RGBA src, dst, expected;
  };
  // blendOver is premultiplied source-over with rounding: red 10 + 200 x 155 / 255 = 131.6, giving
  // 132, green 20 + 60.8 gives 81, blue 30 + 30.4 gives 60, and alpha 100 + 155 = 255. A
  // transparent source leaves the destination, and an opaque one replaces it.
  const Case cases[] = {
      {rfb::opCopy, {1, 2, 3, 4}, {9, 9, 9, 9}, {1, 2, 3, 4}},
      {rfb::blendOver, {10, 20, 30, 100}, {200, 100, 50, 255}, {132, 81, 60, 255}},
      {rfb::blendOver, {0, 0, 0, 0}, {200, 100, 50, 17}, {200, 100, 50, 17}},
      {rfb::blendOver, {90, 80, 70, 255}, {200, 100, 50, 255}, {90, 80, 70, 255}},
      // L = (19661 x 100 + 38666 x 50 + 7209 x 200) >> 16 = 81.
      {rfb::opGreyOver, {100, 50, 200, 255}, {1, 2, 3, 4}, {81, 81, 81, 255}},
      {rfb::opGreyOver, {0, 0, 0, 0}, {1, 2, 3, 4}, {1, 2, 3, 4}},
      {rfb::opPremultiply, {255, 128, 10, 128}, {0, 0, 0, 0}, {128, 64, 5, 128}},
      {rfb::opGrey, {100, 50, 200, 77}, {0, 0, 0, 0}, {81, 81, 81, 77}},
      {rfb::opUnpremultiply, {10, 20, 30, 0}, {5, 5, 5, 5}, {0, 0, 0, 0}},
      {rfb::opUnpremultiply, {64, 32, 0, 128}, {5, 5, 5, 5}, {128, 64, 0, 128}},
      // a' = (255 x 127 + 127) / 255 = 127.
      {rfb::opHalfOver, {255, 0, 0, 255}, {0, 0, 255, 255}, {127, 0, 128, 255}},
  };
  for (const Case& c : cases) {
    RGBA d = c.dst;
    // opPremultiply scales by alpha: 255 x 128 / 255 = 128, 128 gives 64, 10 gives 5.
    // opUnpremultiply divides back, 64 x 255 / 128 = 127.5 giving 128, and yields all zeros at
    // alpha 0. opHalfOver leaves blue 255 x 128 / 255 = 128 of the destination.
    c.op(c.src, d);
    EXPECT_EQ(d, c.expected) << c.src.r << "," << c.src.a;
  }
}

TEST(RectOps, DecodingAndEncodingScaleTheChannels) {
  RGBA c;
  // Red 12 of 31 decodes to up(12, 31) = 99, while encoding 100 gives 12 and 255 gives 31.
  rfb::rgbaFromPixel(PixelFormat::rgb565(), 12u << 11, &c, nullptr);
  EXPECT_EQ(c, (RGBA{99, 0, 0, 255}));
  EXPECT_EQ(rfb::pixelFromRGBA(PixelFormat::rgb565(), {100, 0, 0, 255}, nullptr), 12u << 11);
  EXPECT_EQ(rfb::pixelFromRGBA(PixelFormat::rgb565(), {255, 0, 0, 255}, nullptr), 31u << 11);
  // Alpha takes the top byte of argb8888, and the big-endian form is the same value byte-swapped.
  EXPECT_EQ(rfb::pixelFromRGBA(PixelFormat::argb8888(), {1, 2, 3, 4}, nullptr), 0x04010203u);
  EXPECT_EQ(rfb::pixelFromRGBA(PixelFormat(32, 32, true, true, 255, 255, 255, 16, 8, 0, 24, 255), {1, 2, 3, 4},
                               nullptr),
            0x03020104u);
  rfb::rgbaFromPixel(PixelFormat(32, 32, true, true, 255, 255, 255, 16, 8, 0, 24, 255), 0x03020104u, &c, nullptr);
  EXPECT_EQ(c, (RGBA{1, 2, 3, 4}));
  EXPECT_EQ(rfb::pixelFromRGBA(PixelFormat::pal8(), {255, 255, 255, 255}, &kCube), 215u);
  EXPECT_EQ(rfb::pixelFromRGBA(PixelFormat::pal8(), {255, 255, 255, 255}, nullptr), 0u);
  // Out-of-range channels are clamped rather than spilling into the next one.
  EXPECT_EQ(rfb::pixelFromRGBA(PixelFormat::rgb888(), {300, -4, 0, 255}, nullptr), 0xFF0000u);
  // A colour-mapped pixel without a map keeps the caller's colour.
  RGBA kept{1, 2, 3, 0};
  // Alpha still becomes 255 though r, g and b stay untouched.
  rfb::rgbaFromPixel(PixelFormat::pal8(), 5, &kept, nullptr);
  EXPECT_EQ(kept, (RGBA{1, 2, 3, 255}));
}

TEST(RectOps, SameFormatCopiesAndOpaqueBlendsAreExact) {
  std::mt19937 rng(1);
  Format bgr{"bgr888", PixelFormat::bgr888()};
  TestBuffer src(bgr, Rect(0, 0, 8, 8), rng), dst(bgr, Rect(0, 0, 8, 8), rng);
  // bgr888 has no alpha, so blendOver reduces to an exact copy.
  rfb::copyRect(src.pb, Point(0, 0), dst.pb, dst.pb.getRect(), rfb::blendOver);
  EXPECT_EQ(src.snapshot(), dst.snapshot());

  Format argb{"argb8888", PixelFormat::argb8888()};
  ManagedPixelBuffer a(argb.pf, Rect(0, 0, 2, 1));
  a.setPixel(Point(0, 0), 0x00000000);
  a.setPixel(Point(1, 0), 0xFF102030);
  ManagedPixelBuffer d(PixelFormat::rgb888(), Rect(0, 0, 2, 1));
  d.setPixel(Point(0, 0), 0x00ABCDEF);
  d.setPixel(Point(1, 0), 0x00ABCDEF);
  // The transparent pixel leaves 0x00ABCDEF, and the opaque one replaces it with the destination's
  // unused top byte at 0.
  rfb::copyRect(a, Point(0, 0), d, d.getRect(), rfb::blendOver);
  EXPECT_EQ(d.getPixel(Point(0, 0)), 0x00ABCDEFu);
  EXPECT_EQ(d.getPixel(Point(1, 0)), 0x00102030u);
}

TEST(RectOps, RoundTripThroughRgb565LosesTheLowBits) {
  ManagedPixelBuffer wide(PixelFormat::rgb888(), Rect(0, 0, 2, 1));
  wide.setPixel(Point(0, 0), 0xFF0000);
  wide.setPixel(Point(1, 0), 0x640000);
  ManagedPixelBuffer narrow(PixelFormat::rgb565(), Rect(0, 0, 2, 1));
  rfb::copyRect(wide, Point(0, 0), narrow, narrow.getRect(), rfb::opCopy);
  // 0x64 = 100 narrows to 12, and widening gives back 99 = 0x63, while 255 survives as 31 and back
  // to 255.
  EXPECT_EQ(narrow.getPixel(Point(1, 0)), 12u << 11);
  rfb::copyRect(narrow, Point(0, 0), wide, wide.getRect(), rfb::opCopy);
  EXPECT_EQ(wide.getPixel(Point(0, 0)), 0xFF0000u);
  EXPECT_EQ(wide.getPixel(Point(1, 0)), 0x630000u);
}

TEST(RectOps, ColourMappedDestinationWithoutAMapGetsPixelZero) {
  ManagedPixelBuffer src(PixelFormat::rgb888(), Rect(0, 0, 3, 1));
  for (int x = 0; x < 3; x++)
    src.setPixel(Point(x, 0), 0x123456 * (x + 1));
  ManagedPixelBuffer dst(PixelFormat::pal8(), Rect(0, 0, 3, 1));
  for (int x = 0; x < 3; x++)
    dst.setPixel(Point(x, 0), 77);
  // Without a map every colour encodes to 0, overwriting the 77s.
  rfb::copyRect(src, Point(0, 0), dst, dst.getRect(), rfb::opCopy);
  for (int x = 0; x < 3; x++)
    EXPECT_EQ(dst.getPixel(Point(x, 0)), 0u);
}

TEST(RectOps, CopyRectClipsToBothBuffers) {
  ManagedPixelBuffer src(PixelFormat::rgb222(), Rect(0, 0, 4, 4));
  for (int i = 0; i < 16; i++)
    src.setPixel(Point(i % 4, i / 4), 100 + i);
  // Each run starts from a zeroed 4 x 4 destination, and pos is the source point for r's top-left
  // corner. In the first case destination (x, y) reads source (x - 1, y - 2), so only x >= 1, y >=
  // 2 change, and (1,2) gets 100. In the second, r clips to (2,3)-(4,4) and takes 100 and 101.
  auto run = [&](Point pos, Rect r) {
    ManagedPixelBuffer dst(PixelFormat::rgb222(), Rect(0, 0, 4, 4));
    u8* p = dst.getPixelsRW(dst.getRect(), nullptr);
    std::fill(p, p + 16, 0);
    rfb::copyRect(src, pos, dst, r, rfb::opCopy);
    return std::vector<u8>(p, p + 16);
  };
  // pos left of and above the source: the destination rectangle shrinks.
  EXPECT_EQ(run(Point(-1, -2), Rect(0, 0, 3, 4)),
            (std::vector<u8>{0, 0, 0, 0, 0, 0, 0, 0, 0, 100, 101, 0, 0, 104, 105, 0}));
  // r reaching outside the destination.
  EXPECT_EQ(run(Point(0, 0), Rect(2, 3, 8, 8)), (std::vector<u8>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 100, 101}));
  // A source rectangle wholly outside leaves the destination alone.
  EXPECT_EQ(run(Point(10, 0), Rect(0, 0, 4, 4)), std::vector<u8>(16, 0));
  // A format of another size is a no-op.
  ManagedPixelBuffer odd(PixelFormat(12, 12, false, true, 15, 15, 15, 8, 4, 0), Rect(0, 0, 4, 4));
  ManagedPixelBuffer dst(PixelFormat::rgb222(), Rect(0, 0, 4, 4));
  u8* p = dst.getPixelsRW(dst.getRect(), nullptr);
  std::fill(p, p + 16, 9);
  // The pixel sizes differ (12 bpp against 8), so the call writes nothing.
  rfb::copyRect(odd, Point(0, 0), dst, dst.getRect(), rfb::opCopy);
  EXPECT_EQ(std::count(p, p + 16, 9), 16);
}

TEST(RectOps, PutImageAddressesTheUnclippedRectangle) {
  ManagedPixelBuffer pb(PixelFormat::rgb222(), Rect(0, 0, 4, 2));
  u8* p = pb.getPixelsRW(pb.getRect(), nullptr);
  std::fill(p, p + 8, 0);
  const u8 pixels[] = {1, 2, 3, 4, 5, 6};
  // Image rows are the unclipped rectangle's width, 3 pixels: 1 2 3 and 4 5 6. Clipping off column
  // -1 leaves 2, 3 and 5, 6.
  rfb::putImage(pb, Rect(-1, 0, 2, 2), pixels, 0);
  EXPECT_EQ(std::vector<u8>(p, p + 8), (std::vector<u8>{2, 3, 0, 0, 5, 6, 0, 0}));
  const u8 strided[] = {10, 11, 12, 13, 14, 15, 16, 17};
  // With a stride of 4 pixels, row y = -1 is clipped away, so row 0 takes 14 and 15 from the
  // second image row.
  rfb::putImage(pb, Rect(2, -1, 4, 1), strided, 4);
  EXPECT_EQ(std::vector<u8>(p, p + 8), (std::vector<u8>{2, 3, 14, 15, 5, 6, 0, 0}));
}

TEST(RectOps, CopyPixelsHonoursStrides) {
  const u8 src[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  std::vector<u8> dst(12, 0);
  // 1 x 2 pixels of 2 bytes, source stride 3 pixels (6 bytes) and destination stride 2 (4 bytes),
  // so bytes 1, 2 and 7, 8 are copied.
  rfb::copyPixels(src, dst.data(), Point(1, 2), 2, 3, 2);
  EXPECT_EQ(dst, (std::vector<u8>{1, 2, 0, 0, 7, 8, 0, 0, 0, 0, 0, 0}));
  std::vector<u8> packed(4, 0);
  // Strides of 0 mean packed rows.
  rfb::copyPixels(src, packed.data(), Point(2, 2), 1, 0, 0);
  EXPECT_EQ(packed, (std::vector<u8>{1, 2, 3, 4}));
}

std::vector<u8> grid(ManagedPixelBuffer& pb) {
  u8* p = pb.getPixelsRW(pb.getRect(), nullptr);
  return {p, p + pb.sizeBytes()};
}

void number(ManagedPixelBuffer& pb) {
  int w = pb.width();
  // Numbers pixels 1, 2, 3 onwards in row order, so each source position can be recognised after a
  // move.
  for (int i = 0; i < w * pb.height(); i++)
    pb.setPixel(Point(i % w, i / w), i + 1);
}

TEST(RectOps, MoveRectHandlesOverlapInEveryDirection) {
  for (Point delta : {Point(1, 1), Point(-1, -1), Point(2, -1), Point(-2, 1), Point(0, 1), Point(1, 0)}) {
    ManagedPixelBuffer pb(PixelFormat::rgb222(), Rect(0, 0, 5, 5));
    number(pb);
    std::vector<u8> before = grid(pb);
    Rect r(1, 1, 4, 4);
    // r is the destination: each of its pixels takes the one at minus delta, and every other pixel
    // stays. The expectations come from the snapshot, so reading an overlapping pixel after it was
    // overwritten would fail.
    rfb::moveRect(pb, r, delta);
    std::vector<u8> after = grid(pb);
    for (int y = 0; y < 5; y++)
      for (int x = 0; x < 5; x++) {
        u8 want = before[y * 5 + x];
        int sx = x - delta.x, sy = y - delta.y;
        if (r.contains(Point(x, y)) && sx >= 0 && sx < 5 && sy >= 0 && sy < 5)
          want = before[sy * 5 + sx];
        EXPECT_EQ(after[y * 5 + x], want) << delta.x << "," << delta.y << " at " << x << "," << y;
      }
  }
}

TEST(RectOps, MoveRegionNeverOverwritesASourceBeforeReadingIt) {
  for (Point delta : {Point(1, 1), Point(-1, -1), Point(1, -1), Point(-1, 1), Point(0, 1), Point(0, -1),
                      Point(2, 0), Point(-2, 0)}) {
    ManagedPixelBuffer pb(PixelFormat::rgb222(), Rect(0, 0, 8, 8));
    number(pb);
    std::vector<u8> before = grid(pb);
    // Boxes that are each other's sources: a chequer of 2 x 2 squares.
    rfb::Region rgn;
    // Squares at x offset 0 or 2, alternating every two rows, plus the rectangle (1,1)-(7,7) give
    // a region whose parts are each other's sources under every delta.
    for (int y = 0; y < 8; y += 2)
      for (int x = (y / 2) % 2 * 2; x < 8; x += 4)
        rgn.unite(Rect(x, y, x + 2, y + 2));
    rgn.unite(Rect(1, 1, 7, 7));
    // The rectangle copies must be ordered so that none writes a pixel another still has to read.
    rfb::moveRegion(pb, rgn, delta);
    std::vector<u8> after = grid(pb);
    for (int y = 0; y < 8; y++)
      for (int x = 0; x < 8; x++) {
        u8 want = before[y * 8 + x];
        int sx = x - delta.x, sy = y - delta.y;
        if (Xregion::pointIn(rgn.rgn(), x, y, nullptr) && sx >= 0 && sx < 8 && sy >= 0 && sy < 8)
          want = before[sy * 8 + sx];
        ASSERT_EQ(after[y * 8 + x], want) << delta.x << "," << delta.y << " at " << x << "," << y;
      }
  }
}

TEST(RectOps, CopyRegionTiledCopiesTheRegionOnly) {
  ManagedPixelBuffer src(PixelFormat::rgb565(), Rect(0, 0, 10, 10));
  number(src);
  ManagedPixelBuffer dst(PixelFormat::rgb565(), Rect(0, 0, 10, 10));
  // Shrinking to 0 x 0 and growing back is expected to leave every pixel 0, as the checks outside
  // the region assume.
  dst.setSize(Point(0, 0));
  dst.setSize(Point(10, 10));  // a cleared block
  rfb::Region rgn(std::vector<Rect>{{0, 0, 7, 3}, {5, 5, 10, 10}});
  // Destination (x, y) takes source (x - 1, y + 2); only region pixels whose source lies in the
  // buffer change.
  rfb::copyRegionTiled(src, Point(-1, 2), dst, rgn, Point(2, 2));
  for (int y = 0; y < 10; y++)
    for (int x = 0; x < 10; x++) {
      bool inside = Xregion::pointIn(rgn.rgn(), x, y, nullptr) && x - 1 >= 0 && y + 2 < 10;
      rfb::Pixel want = inside ? src.getPixel(Point(x - 1, y + 2)) : 0;
      EXPECT_EQ(dst.getPixel(Point(x, y)), want) << x << "," << y;
    }
}

TEST(RectOps, CopyRotatedTurnsByQuarters) {
  // Source 3 wide, 2 high: 1 2 3 / 4 5 6.
  const u8 src[] = {1, 2, 3, 4, 5, 6};
  u8 quarter[6], half[6], back[6];
  // Point is the output size: the 3 x 2 source turned a quarter clockwise becomes 2 wide and 3
  // high, with rows 4 1, 5 2, 6 3.
  rfb::copyRotated(src, quarter, Point(2, 3), 1, 0, 0, 1);
  EXPECT_EQ(std::vector<u8>(quarter, quarter + 6), (std::vector<u8>{4, 1, 5, 2, 6, 3}));
  rfb::copyRotated(src, half, Point(3, 2), 1, 0, 0, 2);
  EXPECT_EQ(std::vector<u8>(half, half + 6), (std::vector<u8>{6, 5, 4, 3, 2, 1}));
  // Three quarter turns of the quarter-turned image restore the source.
  rfb::copyRotated(quarter, back, Point(3, 2), 1, 0, 0, 3);
  EXPECT_EQ(std::vector<u8>(back, back + 6), std::vector<u8>(src, src + 6));
  u16 wide[6];
  const u16 src16[] = {0x101, 0x202, 0x303, 0x404, 0x505, 0x606};
  // A turn of 0 with 2-byte pixels is a plain copy.
  rfb::copyRotated(reinterpret_cast<const u8*>(src16), reinterpret_cast<u8*>(wide), Point(3, 2), 2, 0, 0, 0);
  EXPECT_EQ(wide[5], 0x606);
}

TEST(RectOps, FillAlphaMaskBlendsByCoverage) {
  ManagedPixelBuffer pb(PixelFormat::rgb888(), Rect(0, 0, 3, 2));
  for (int i = 0; i < 6; i++)
    pb.setPixel(Point(i % 3, i / 3), 0xFF0000FF);
  const u8 coverage[] = {0, 128, 255, 255, 0, 64};
  // Green at full alpha is blended by coverage: 128 gives green 255 x 128 / 255 = 128 (0x80) and
  // leaves blue 255 x 127 / 255 = 127 (0x7F).
  rfb::fillAlphaMask(pb, Rect(0, 0, 3, 2), {0, 255, 0, 255}, coverage, 0);
  EXPECT_EQ(pb.getPixel(Point(0, 0)), 0x000000FFu);  // top byte written as 0
  EXPECT_EQ(pb.getPixel(Point(1, 0)), 0x0000807Fu);
  EXPECT_EQ(pb.getPixel(Point(2, 0)), 0x0000FF00u);
  // Half-transparent colour: a' = (255 x 128 + 127) / 255 = 128.
  pb.setPixel(Point(0, 1), 0xFF0000FF);
  // The colour's alpha of 128 at coverage 255 gives the same weight as coverage 128 above, so the
  // result matches pixel (1,0).
  rfb::fillAlphaMask(pb, Rect(0, 1, 1, 2), {0, 128, 0, 128}, coverage + 3, 0);
  EXPECT_EQ(pb.getPixel(Point(0, 1)), 0x0000807Fu);

  // Other formats decode, blend and encode; the mask is addressed from the
  // unclipped rectangle.
  ManagedPixelBuffer argb(PixelFormat::argb8888(), Rect(0, 0, 2, 1));
  argb.setPixel(Point(0, 0), 0x00000000);
  argb.setPixel(Point(1, 0), 0x00000000);
  const u8 mask[] = {9, 255, 128};
  // Column -1 takes mask byte 9 but is clipped, so the two pixels get coverage 255 and 128.
  rfb::fillAlphaMask(argb, Rect(-1, 0, 2, 1), {200, 0, 0, 200}, mask, 0);
  // Full coverage writes the colour itself: alpha 200 and red 200, 0xC8 each.
  EXPECT_EQ(argb.getPixel(Point(0, 0)), 0xC8C80000u);
  // (128 x 200 + 127) / 255 = 100 alpha, red (128 x 200 + 127) / 255 = 100.
  EXPECT_EQ(argb.getPixel(Point(1, 0)), 0x64640000u);
}

}  // namespace
