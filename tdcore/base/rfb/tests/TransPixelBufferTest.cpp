/*
 * Tests TransPixelBuffer, which presents a source pixel buffer in another pixel format. setPF,
 * setSource and optionally setColourCube choose a translate function, inspected through
 * translateFunction(). The choices are none for equal formats, a byte shuffle, a per-pixel table,
 * per-channel tables or a cube path. Translated pixels are compared with the reference conversions
 * defined here, and update calls must reach the source. Invalid formats throw and leave no source,
 * while caller errors abort.
 */
#include "rfb/TransPixelBuffer.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "plat/Exception.h"
#include "rfb/ColorCubeOrth.h"
#include "rfb/ColorCubePlusTable.h"
#include "rfb/ManagedPixelBuffer.h"
#include "rfb/PixelAccess.h"
#include "rfb/RectOps.h"
#include "rfb/Region.h"

namespace {

using rfb::ManagedPixelBuffer;
using rfb::Pixel;
using rfb::PixelFormat;
using rfb::Point;
using rfb::Rect;
using rfb::TransPixelBuffer;
using rfb::u32;
using rfb::u8;

// A source of random pixels (colour-mapped ones below 216).
struct Source {
  // Owns the pixels that the TransPixelBuffer under test reads.
  ManagedPixelBuffer pb;
  Source(const PixelFormat& pf, Point size, rfb::ColourMap* cm = nullptr, unsigned seed = 1)
      : pb(pf, Rect(Point(), size), cm) {
    // A fixed seed gives every run the same pixels.
    std::mt19937 rng(seed);
    std::uniform_int_distribution<u32> any;
    for (int y = 0; y < size.y; y++)
      for (int x = 0; x < size.x; x++)
        pb.setPixel(Point(x, y), pf.trueColour ? any(rng) : any(rng) % 216);
    // The extremes.
    pb.setPixel(Point(0, 0), 0);
    // For true colour, ~0u sets every bit, including bits outside the colour channels.
    pb.setPixel(Point(1, 0), pf.trueColour ? ~0u : 215);
  }
};

std::vector<Pixel> translated(const TransPixelBuffer& t, const Rect& r) {
  int bytes = rfb::pixelBytes(t.getPf().bpp);
  // One extra 0xEE byte follows the image and must stay unchanged, so any write past the requested
  // rectangle fails the test.
  std::vector<u8> out(size_t(r.width()) * r.height() * bytes + 1, 0xEE);
  t.getImage(out.data(), r);
  EXPECT_EQ(out.back(), 0xEE);
  std::vector<Pixel> pixels;
  for (int i = 0; i < r.width() * r.height(); i++)
    pixels.push_back(rfb::readPixel(&out[i * bytes], bytes));
  return pixels;
}

// The conversion through decoded colours, as the table builder does it: alpha
// bits 0, the output map's nearest entry for colour-mapped output.
Pixel throughColour(const PixelFormat& in, Pixel p, const rfb::ColourMap* inMap, const PixelFormat& out,
                    const rfb::ColourMap* outMap) {
  rfb::RGBA c;
  rfb::rgbaFromPixel(in, p, &c, inMap);
  c.a = 0;
  return rfb::pixelFromRGBA(out, c, outMap);
}

// Per-channel scaling as the channel tables do it: (i x N + M / 2) / M.
Pixel throughChannels(const PixelFormat& in, Pixel p, const PixelFormat& out) {
  auto ch = [](u32 v, int shift, int inMax, int outMax, int outShift) {
    // Example for 565 to 888: red 1 of 31 becomes (255 + 15) / 31 = 8, and green 2 of 63 becomes
    // (510 + 31) / 63 = 8. A channel with inMax 0 contributes 0.
    u32 i = (v >> shift) & inMax;
    return inMax ? u32((i * outMax + inMax / 2) / inMax) << outShift : 0;
  };
  u32 v = ch(p, in.redShift, in.redMax, out.redMax, out.redShift) |
          ch(p, in.greenShift, in.greenMax, out.greenMax, out.greenShift) |
          ch(p, in.blueShift, in.blueMax, out.blueMax, out.blueShift);
  // Channels are combined in host order and byte-swapped only for a big-endian output.
  return out.bigEndian ? rfb::swapPixel(v, out.bpp) : v;
}

// kBgr24 and kRgb24 differ only in having their first and third shifts swapped. The two Be formats
// pass true as the third argument where the others pass false.
const PixelFormat kBgr24(24, 24, false, true, 255, 255, 255, 0, 8, 16);
const PixelFormat kRgb24(24, 24, false, true, 255, 255, 255, 16, 8, 0);
const PixelFormat kRgb565Be(16, 16, true, true, 31, 63, 31, 11, 5, 0);
const PixelFormat kRgb888Be(32, 24, true, true, 255, 255, 255, 16, 8, 0);

// Eight true-colour outputs of 8, 16, 24 and 32 bits, covering both byte orders and both channel
// orders.
std::vector<PixelFormat> trueColourOutputs() {
  return {PixelFormat::rgb222(), PixelFormat::rgb565(), kRgb565Be, kRgb24, kBgr24, PixelFormat::rgb888(),
          PixelFormat::bgr888(), kRgb888Be};
}

TEST(TransPixelBuffer, EqualFormatsPassThrough) {
  Source src(PixelFormat::rgb565(), {5, 4});
  TransPixelBuffer t;
  t.setPF(PixelFormat::rgb565());
  t.setSource(&src.pb);
  // Equal formats need no translate function.
  EXPECT_EQ(t.translateFunction(), nullptr);
  EXPECT_EQ(t.getRect(), src.pb.getRect());
  int stride = 0;
  // getPixelsR hands back the source's own pixels with stride 5, the source width.
  EXPECT_EQ(t.getPixelsR(Rect(1, 1, 3, 3), &stride), src.pb.getPixelsR(Rect(1, 1, 3, 3), nullptr));
  EXPECT_EQ(stride, 5);
  std::vector<Pixel> out = translated(t, Rect(0, 0, 5, 4));
  for (int i = 0; i < 20; i++)
    EXPECT_EQ(out[i], src.pb.getPixel(Point(i % 5, i / 5)));
}

TEST(TransPixelBuffer, ByteShufflesBetween24And32Bits) {
  // Bytes B, G, R, x become R, G, B.
  ManagedPixelBuffer src(PixelFormat::rgb888(), Rect(0, 0, 2, 1));
  src.setPixel(Point(0, 0), 0xAA112233);
  src.setPixel(Point(1, 0), 0x00FFFEFD);
  TransPixelBuffer t;
  t.setPF(kBgr24);
  t.setSource(&src);
  // From 32 to 24 bits the top byte, 0xAA here, is dropped.
  EXPECT_EQ(t.translateFunction(), rfb::pack32To24Reversed);
  u8 out[6];
  t.getImage(out, Rect(0, 0, 2, 1));
  EXPECT_EQ(std::vector<u8>(out, out + 6), (std::vector<u8>{0x11, 0x22, 0x33, 0xFF, 0xFE, 0xFD}));

  t.setPF(PixelFormat::bgr888());
  // Between 32-bit formats that only swap red and blue, the top byte is kept.
  EXPECT_EQ(t.translateFunction(), rfb::swapRedBlue32);
  EXPECT_EQ(translated(t, Rect(0, 0, 2, 1)), (std::vector<Pixel>{0xAA332211, 0x00FDFEFF}));

  ManagedPixelBuffer src24(kRgb24, Rect(0, 0, 1, 1));
  src24.setPixel(Point(0, 0), 0x112233);
  TransPixelBuffer t24;
  t24.setPF(PixelFormat::bgr888());
  t24.setSource(&src24);
  // The 24-to-32 direction reverses the bytes and fills the top byte with 0.
  EXPECT_EQ(t24.translateFunction(), rfb::unpack24To32Reversed);
  EXPECT_EQ(translated(t24, Rect(0, 0, 1, 1)), (std::vector<Pixel>{0x00332211}));
}

TEST(TransPixelBuffer, TableFamilyForEightAndSixteenBitSources) {
  for (const PixelFormat& in : {PixelFormat::rgb222(), PixelFormat(), PixelFormat::rgb565(), PixelFormat::rgb555(),
                                kRgb565Be}) {
    Source src(in, {9, 7});
    for (const PixelFormat& out : trueColourOutputs()) {
      if (out.equal(in))
        continue;
      TransPixelBuffer t;
      t.setPF(out);
      t.setSource(&src.pb);
      // Without small tables, 8- and 16-bit true-colour sources use a per-pixel table for every
      // output size. Each pixel must match the decode-and-re-encode reference.
      ASSERT_EQ(t.translateFunction(), rfb::tableFunction(in.bpp, out.bpp));
      std::vector<Pixel> got = translated(t, Rect(0, 0, 9, 7));
      for (int i = 0; i < 63; i++) {
        Pixel p = src.pb.getPixel(Point(i % 9, i / 9));
        ASSERT_EQ(got[i], throughColour(in, p, nullptr, out, nullptr)) << int(in.bpp) << "->" << int(out.bpp) << " " << i;
      }
    }
  }
}

TEST(TransPixelBuffer, SixteenBitSourceWithOrWithoutSmallTables) {
  ManagedPixelBuffer src(PixelFormat::rgb565(), Rect(0, 0, 2, 1));
  src.setPixel(Point(0, 0), 0xFFFF);
  src.setPixel(Point(1, 0), 0x0841);  // 1, 2, 1
  for (bool small : {false, true}) {
    // The flag selects small tables. With it, a 16-bit source uses per-channel tables instead of
    // the per-pixel table, and both must give the same pixels.
    TransPixelBuffer t(small);
    t.setPF(PixelFormat::rgb888());
    t.setSource(&src);
    EXPECT_EQ(t.translateFunction(),
              small ? rfb::channelFunction(16, 32) : rfb::tableFunction(16, 32));
    std::vector<Pixel> got = translated(t, Rect(0, 0, 2, 1));
    EXPECT_EQ(got[0], 0xFFFFFFu);
    // Both routes give 8 per channel, as the throughChannels example works out.
    EXPECT_EQ(got[1], (8u << 16) | (8u << 8) | 8u);
  }
}

TEST(TransPixelBuffer, ChannelFamilyForWiderSources) {
  const PixelFormat argb = PixelFormat::argb8888();
  int translations = 0;
  for (const PixelFormat& in : {PixelFormat::rgb565(), PixelFormat::rgb555(), kRgb24, PixelFormat::rgb888(),
                                PixelFormat(32, 30, false, true, 1023, 1023, 1023, 20, 10, 0), argb}) {
    Source src(in, {6, 5});
    for (const PixelFormat& out : trueColourOutputs()) {
      if (out.equal(in))
        continue;
      TransPixelBuffer t(true);
      t.setPF(out);
      t.setSource(&src.pb);
      // Pairs that resolve to a byte shuffle are skipped. The rest must use channel tables and
      // match the per-channel rounding.
      if (t.translateFunction() != rfb::channelFunction(in.bpp, out.bpp))
        continue;  // one of the byte shuffles
      translations++;
      std::vector<Pixel> got = translated(t, Rect(0, 0, 6, 5));
      for (int i = 0; i < 30; i++) {
        Pixel p = src.pb.getPixel(Point(i % 6, i / 6));
        ASSERT_EQ(got[i], throughChannels(in, p, out)) << int(in.bpp) << "->" << int(out.bpp) << " " << i;
      }
    }
  }
  EXPECT_EQ(translations, 42);  // 48 pairs less 3 equal ones and 3 byte shuffles
}

TEST(TransPixelBuffer, EveryFunctionOfEachFamilyIsUsed) {
  // Which family each pair of sizes ends up in, for true-colour sources.
  for (int inBits : {8, 16, 24, 32}) {
    for (int outBits : {8, 16, 24, 32}) {
      PixelFormat in = inBits == 8    ? PixelFormat::rgb222()
                       : inBits == 16 ? PixelFormat::rgb565()
                       : inBits == 24 ? kRgb24
                                      : PixelFormat::rgb888();
      PixelFormat out = outBits == 8    ? PixelFormat()
                        : outBits == 16 ? PixelFormat::rgb555()
                        : outBits == 24 ? PixelFormat(24, 18, false, true, 63, 63, 63, 12, 6, 0)
                                        : PixelFormat(32, 30, false, true, 1023, 1023, 1023, 20, 10, 0);
      Source src(in, {2, 2});
      TransPixelBuffer t(true);
      t.setPF(out);
      t.setSource(&src.pb);
      // With small tables, only 8-bit sources use a per-pixel table and every other size pair uses
      // channel tables. All 16 pairs must have a function.
      rfb::TransFn want = inBits == 8 ? rfb::tableFunction(8, outBits) : rfb::channelFunction(inBits, outBits);
      EXPECT_EQ(t.translateFunction(), want) << inBits << "->" << outBits;
      EXPECT_NE(want, nullptr);
    }
  }
  // Size pairs outside a family have no function.
  EXPECT_EQ(rfb::tableFunction(24, 8), nullptr);
  EXPECT_EQ(rfb::channelFunction(8, 8), nullptr);
  EXPECT_EQ(rfb::cubeFunction(8, 32), nullptr);
}

TEST(TransPixelBuffer, ColourMappedOutputGetsItsOwnCube) {
  Source src(PixelFormat::rgb888(), {4, 4});
  src.pb.setPixel(Point(2, 0), 0xFFFFFF);
  TransPixelBuffer t;
  t.setPF(PixelFormat::pal8());
  t.setSource(&src.pb);
  // With a colour-mapped output and no cube handed in, the buffer builds its own orthogonal 6x6x6
  // cube.
  ASSERT_NE(t.getColourMap(), nullptr);
  EXPECT_TRUE(t.getColourMap()->isOrthogonal());
  EXPECT_EQ(t.getColourMap()->size(), 216);
  EXPECT_EQ(t.translateFunction(), rfb::channelFunction(32, 8));
  std::vector<Pixel> got = translated(t, Rect(0, 0, 4, 4));
  // The white pixel set at 2,0 maps to 215, the last cube entry.
  EXPECT_EQ(got[2], 215u);
  for (int i = 0; i < 16; i++) {
    Pixel p = src.pb.getPixel(Point(i % 4, i / 4));
    EXPECT_EQ(got[i], throughColour(PixelFormat::rgb888(), p, nullptr, PixelFormat::pal8(), t.getColourMap()));
  }

  // Cube sizes by output depth; depth 1 still has one level.
  for (auto [depth, levels] : {std::pair{8, 6}, {4, 2}, {3, 2}, {2, 1}, {1, 1}}) {
    TransPixelBuffer d;
    // The expected levels are the largest n with n³ entries fitting in 2^depth: 6³ = 216 ≤ 256, 2³
    // = 8 fits 16 or 8 entries, and 4 or 2 entries leave 1. Every pixel must be an index below n³.
    d.setPF(PixelFormat(8, depth, false, false, 0, 0, 0, 0, 0, 0));
    d.setSource(&src.pb);
    ASSERT_NE(d.getColourMap(), nullptr);
    EXPECT_EQ(d.getColourMap()->size(), levels * levels * levels) << depth;
    std::vector<Pixel> pixels = translated(d, Rect(0, 0, 4, 4));
    for (Pixel p : pixels)
      EXPECT_LT(p, u32(levels * levels * levels));
  }

  // An 8-bit or table-translated 16-bit source goes through the pixel table.
  Source small(PixelFormat::rgb565(), {3, 3});
  TransPixelBuffer s;
  s.setPF(PixelFormat::pal8());
  s.setSource(&small.pb);
  EXPECT_EQ(s.translateFunction(), rfb::tableFunction(16, 8));
  std::vector<Pixel> viaTable = translated(s, Rect(0, 0, 3, 3));
  // The indices must be the nearest entries in the buffer's own cube.
  for (int i = 0; i < 9; i++)
    EXPECT_EQ(viaTable[i], throughColour(PixelFormat::rgb565(), small.pb.getPixel(Point(i % 3, i / 3)), nullptr,
                                         PixelFormat::pal8(), s.getColourMap()));
  // Back to a true-colour output: the own cube is gone.
  s.setPF(PixelFormat::rgb888());
  EXPECT_EQ(s.getColourMap(), nullptr);
}

TEST(TransPixelBuffer, HandedInTableCubeGoesThroughTheIntermediateCube) {
  // A non-orthogonal cube whose entry i carries the table value 100 + i, so the output shows that
  // the cube's own lookup was used.
  rfb::ColorCubePlusTable cube(4, 4, 4);
  for (int i = 0; i < cube.count(); i++)
    cube.setTableEntry(i, 100 + i);
  for (const PixelFormat& in : {PixelFormat::rgb888(), kRgb24, PixelFormat::rgb565()}) {
    Source src(in, {5, 5});
    for (const PixelFormat& out : {PixelFormat::pal8(), PixelFormat(16, 8, false, false, 0, 0, 0, 0, 0, 0),
                                   PixelFormat(24, 8, false, false, 0, 0, 0, 0, 0, 0),
                                   PixelFormat(32, 8, false, false, 0, 0, 0, 0, 0, 0)}) {
      TransPixelBuffer t(true);
      t.setPF(out);
      t.setColourCube(&cube);
      t.setSource(&src.pb);
      // The handed-in cube, not an own one, serves as the colour map.
      EXPECT_EQ(t.getColourMap(), &cube);
      // With small tables and a non-orthogonal cube, every input and output size here uses the
      // cube function.
      ASSERT_EQ(t.translateFunction(), rfb::cubeFunction(in.bpp, out.bpp));
      // Reference path: each channel is quantised on its own in a 6x6x6 orthogonal cube. The three
      // single-channel indices are summed into one intermediate entry, and that entry's colour is
      // then looked up in the handed-in cube.
      rfb::ColorCubeOrth intermediate(6, 6, 6);
      std::vector<Pixel> got = translated(t, Rect(0, 0, 5, 5));
      for (int i = 0; i < 25; i++) {
        rfb::RGBA c;
        rfb::rgbaFromPixel(in, src.pb.getPixel(Point(i % 5, i / 5)), &c, nullptr);
        auto level = [&](int v, int which) {
          return intermediate.lookup({which == 0 ? v : 0, which == 1 ? v : 0, which == 2 ? v : 0});
        };
        int k = level(c.r, 0) + level(c.g, 1) + level(c.b, 2);
        rfb::RGB kc;
        intermediate.getColour(k, &kc);
        ASSERT_EQ(got[i], Pixel(cube.lookup(kc))) << int(in.bpp) << "->" << int(out.bpp) << " " << i;
      }
    }
  }
  // Without small tables a 16-bit source uses one table and the cube's own
  // lookup.
  Source src(PixelFormat::rgb565(), {3, 3});
  TransPixelBuffer t;
  t.setPF(PixelFormat::pal8());
  t.setColourCube(&cube);
  t.setSource(&src.pb);
  EXPECT_EQ(t.translateFunction(), rfb::tableFunction(16, 8));
  EXPECT_EQ(translated(t, Rect(0, 0, 2, 1))[1], 163u);  // white: 63 + 100
}

TEST(TransPixelBuffer, OrthogonalHandedInCubeUsesChannelTables) {
  rfb::ColorCubeOrth cube(3, 4, 5);
  Source src(PixelFormat::rgb888(), {4, 4});
  TransPixelBuffer t;
  t.setPF(PixelFormat::pal8());
  t.setColourCube(&cube);
  t.setSource(&src.pb);
  // An orthogonal cube is used through channel tables even without small tables. Results must
  // match that cube's nearest entries.
  EXPECT_EQ(t.translateFunction(), rfb::channelFunction(32, 8));
  std::vector<Pixel> got = translated(t, Rect(0, 0, 4, 4));
  for (int i = 0; i < 16; i++)
    EXPECT_EQ(got[i], throughColour(PixelFormat::rgb888(), src.pb.getPixel(Point(i % 4, i / 4)), nullptr,
                                    PixelFormat::pal8(), &cube));
}

TEST(TransPixelBuffer, ColourMappedSources) {
  rfb::ColorCubeOrth srcMap(6, 6, 6);
  Source src(PixelFormat::pal8(), {4, 3}, &srcMap);
  // To true colour through the source's map.
  for (const PixelFormat& out : trueColourOutputs()) {
    TransPixelBuffer t;
    t.setPF(out);
    t.setSource(&src.pb);
    // A colour-mapped 8-bit source uses a table indexed by palette entry, built through the
    // source's map.
    ASSERT_EQ(t.translateFunction(), rfb::tableFunction(8, out.bpp));
    std::vector<Pixel> got = translated(t, Rect(0, 0, 4, 3));
    for (int i = 0; i < 12; i++)
      ASSERT_EQ(got[i], throughColour(PixelFormat::pal8(), src.pb.getPixel(Point(i % 4, i / 4)), &srcMap, out,
                                      nullptr));
  }
  // Colour-mapped to colour-mapped of the same size: pass-through, and the
  // source's map is the map.
  TransPixelBuffer same;
  same.setPF(PixelFormat(8, 6, false, false, 0, 0, 0, 0, 0, 0));
  same.setSource(&src.pb);
  EXPECT_EQ(same.translateFunction(), nullptr);
  EXPECT_EQ(same.getColourMap(), &srcMap);
  // With a cube handed in: through the cube.
  rfb::ColorCubeOrth cube(2, 2, 2);
  same.setColourCube(&cube);
  // Handing in a cube forces an 8-to-8 table that maps each source colour to the cube's nearest
  // entry.
  EXPECT_EQ(same.translateFunction(), rfb::tableFunction(8, 8));
  std::vector<Pixel> got = translated(same, Rect(0, 0, 4, 3));
  for (int i = 0; i < 12; i++)
    EXPECT_EQ(got[i], throughColour(PixelFormat::pal8(), src.pb.getPixel(Point(i % 4, i / 4)), &srcMap,
                                    PixelFormat::pal8(), &cube));
}

TEST(TransPixelBuffer, GetPixelsRTranslatesIntoAReusedScratchBuffer) {
  Source src(PixelFormat::rgb565(), {6, 4});
  TransPixelBuffer t;
  t.setPF(PixelFormat::rgb888());
  t.setSource(&src.pb);
  int stride = 0;
  // Translated pixels go into a scratch buffer owned by the TransPixelBuffer, packed with a stride
  // equal to the rectangle width, 3.
  const u8* p = t.getPixelsR(Rect(1, 1, 4, 3), &stride);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(stride, 3);
  for (int y = 0; y < 2; y++)
    for (int x = 0; x < 3; x++)
      EXPECT_EQ(rfb::loadPixel<4>(p + (y * 3 + x) * 4),
                throughColour(PixelFormat::rgb565(), src.pb.getPixel(Point(x + 1, y + 1)), nullptr,
                              PixelFormat::rgb888(), nullptr));
  // An empty rectangle yields null.
  EXPECT_EQ(t.getPixelsR(Rect(2, 2, 2, 3), &stride), nullptr);

  // getImage with a destination stride.
  std::vector<u8> wide(4 * 5 * 2, 0);
  // The stride is in pixels, so row 1 starts 5 pixels, or 20 bytes, in.
  t.getImage(wide.data(), Rect(0, 0, 2, 2), 5);
  EXPECT_EQ(rfb::loadPixel<4>(&wide[5 * 4]), throughColour(PixelFormat::rgb565(), src.pb.getPixel(Point(0, 1)),
                                                           nullptr, PixelFormat::rgb888(), nullptr));
}

// Remembers the regions it is asked to update.
struct RecordingSource : ManagedPixelBuffer {
  RecordingSource() : ManagedPixelBuffer(PixelFormat::rgb888(), Rect(0, 0, 4, 4)) {}
  // Records each region forwarded by the TransPixelBuffer.
  void updateRegion(const rfb::Region& region) override { seen.push_back(region.rects()); }
  std::vector<std::vector<Rect>> seen;
};

TEST(TransPixelBuffer, SourceHandlingAndUpdates) {
  TransPixelBuffer t;
  rfb::ColorCubeOrth cube(2, 2, 2);
  t.setColourCube(&cube);  // no source: stored, nothing built
  EXPECT_EQ(t.translateFunction(), nullptr);
  // Without a source, the stored cube is still reported as the colour map.
  EXPECT_EQ(t.getColourMap(), &cube);
  t.setColourCube(nullptr);

  RecordingSource src;
  t.setPF(PixelFormat::rgb565());
  t.setSource(&src);
  rfb::TransFn fn = t.translateFunction();
  EXPECT_NE(fn, nullptr);
  // Updates pass through to the source, and updateAll sends the whole source rectangle.
  t.updateRegion(rfb::Region(Rect(1, 1, 2, 2)));
  ASSERT_EQ(src.seen.size(), 1u);
  t.updateAll();
  EXPECT_EQ(src.seen.back(), (std::vector<Rect>{{0, 0, 4, 4}}));
  // Detaching the source empties the rectangle but keeps the translate function. Reattaching picks
  // up the source's new size.
  t.setSource(nullptr);
  EXPECT_TRUE(t.getRect().isEmpty());
  EXPECT_EQ(t.translateFunction(), fn);
  src.setSize(Point(8, 2));
  t.setSource(&src);
  EXPECT_EQ(t.getRect(), Rect(0, 0, 8, 2));
}

TEST(TransPixelBuffer, InvalidFormatsThrowAndLeaveNoSource) {
  Source src(PixelFormat::rgb888(), {2, 2});
  TransPixelBuffer t;
  try {
    // A 12-bit pixel format is invalid, and the AssertionFail carries the failed expression.
    t.setPF(PixelFormat(12, 12, false, true, 15, 15, 15, 8, 4, 0));
    t.setSource(&src.pb);
    FAIL() << "no exception";
  } catch (const plat::AssertionFail& e) {
    EXPECT_STREQ(e.expression(), "pf.isValid()");
  }
  // After the failure no source is kept: the rectangle is empty and there is no function and no
  // pixels.
  EXPECT_TRUE(t.getRect().isEmpty());
  EXPECT_EQ(t.translateFunction(), nullptr);
  EXPECT_EQ(t.getPixelsR(Rect(0, 0, 1, 1), nullptr), nullptr);

  // The first shift, 40, lies beyond a 32-bit pixel, so this source format is invalid.
  ManagedPixelBuffer bad(PixelFormat(32, 24, false, true, 255, 255, 255, 40, 8, 0), Rect(0, 0, 1, 1));
  TransPixelBuffer u;
  u.setPF(PixelFormat::rgb565());
  try {
    u.setSource(&bad);
    FAIL() << "no exception";
  } catch (const plat::AssertionFail& e) {
    EXPECT_STREQ(e.expression(), "inPF.isValid()");
  }
  // A colour-mapped 32-bit source has no translation to true colour.
  ManagedPixelBuffer mapped32(PixelFormat(32, 8, false, false, 0, 0, 0, 0, 0, 0), Rect(0, 0, 1, 1));
  EXPECT_THROW(u.setSource(&mapped32), plat::AssertionFail);
}

TEST(TransPixelBufferDeathTest, CallerErrorsStopTheProgram) {
  ManagedPixelBuffer be(kRgb888Be, Rect(0, 0, 2, 2));
  TransPixelBuffer t;
  t.setPF(PixelFormat::rgb565());
  // A source format that is not native-endian aborts instead of throwing.
  EXPECT_DEATH(t.setSource(&be), "Assertion 'inPF.isNativeEndian\\(\\)' failed");
  Source src(PixelFormat::rgb565(), {2, 2});
  TransPixelBuffer u;
  u.setPF(PixelFormat::rgb888());
  u.setSource(&src.pb);
  // Changing the source's format after setSource makes getImage compare it with the remembered
  // format and abort.
  src.pb.setPF(PixelFormat::rgb888());
  u8 out[16];
  EXPECT_DEATH(u.getImage(out, Rect(0, 0, 2, 2)), "source_->getPf\\(\\).equal\\(sourcePF_\\)");
}

}  // namespace
