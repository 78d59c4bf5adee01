/*
 * Checks the pixel-buffer base through FullFramePixelBuffer over small caller-owned byte arrays.
 * It covers packing an RGB triple into a pixel value for several formats, lookup through a colour
 * map when one is given, and copying a sub-rectangle out with and without a row stride. It also
 * checks the region that updateAll hands to updateRegion, which RecordingBuffer captures by
 * storing each region's rectangles.
 */
#include "rfb/PixelBuffer.h"

#include <gtest/gtest.h>

#include <vector>

#include "rfb/ColorCubeOrth.h"
#include "rfb/FullFramePixelBuffer.h"
#include "rfb/Region.h"

namespace {

using rfb::FullFramePixelBuffer;
using rfb::PixelFormat;
using rfb::Rect;
using rfb::u32;
using rfb::u8;

// Remembers the regions it is asked to update.
class RecordingBuffer : public FullFramePixelBuffer {
public:
  RecordingBuffer(const Rect& r, u8* data) : FullFramePixelBuffer(PixelFormat::rgb888(), r, nullptr, data) {}
  void updateRegion(const rfb::Region& region) override { seen.push_back(region.rects()); }
  std::vector<std::vector<Rect>> seen;
};

TEST(PixelBuffer, PixelFromRgbScalesShiftsAndSwaps) {
  const u32 orange[3] = {255, 100, 0};
  u8 dummy[4];
  struct Case {
    PixelFormat pf;
    rfb::Pixel expected;
  };
  // Big-endian formats expect the logical value byte-swapped, except at 24 bpp. For rgb565
  // big-endian, 0xFB20 is read as 0x20FB, and at 32 bpp 0x00FF6400 becomes 0x0064FF00, while 24
  // bpp keeps 0xFF6400. The default bgr233 gives red 7 at shift 0 and green (100 x 7 + 127) / 255
  // = 3 at shift 3.
  const Case cases[] = {
      {PixelFormat::rgb888(), 0xFF6400},
      {PixelFormat::bgr888(), 0x0064FF},
      {PixelFormat::argb8888(), 0x00FF6400},  // alpha bits stay 0
      // red 31, green (100 x 63 + 127) / 255 = 25, blue 0.
      {PixelFormat::rgb565(), (31u << 11) | (25u << 5)},
      {PixelFormat(16, 16, true, true, 31, 63, 31, 11, 5, 0), 0x20FBu},
      {PixelFormat(32, 24, true, true, 255, 255, 255, 16, 8, 0), 0x0064FF00u},
      {PixelFormat(24, 24, true, true, 255, 255, 255, 16, 8, 0), 0xFF6400u},
      {PixelFormat(), 7u | (3u << 3)},
  };
  for (const Case& c : cases) {
    FullFramePixelBuffer pb(c.pf, Rect(0, 0, 1, 1), nullptr, dummy);
    EXPECT_EQ(pb.pixelFromRGB(orange), c.expected);
  }
}

TEST(PixelBuffer, PixelFromRgbOfAColourMappedBufferAsksTheMap) {
  u8 dummy[1];
  rfb::ColorCubeOrth cube(6, 6, 6);
  FullFramePixelBuffer mapped(PixelFormat::pal8(), Rect(0, 0, 1, 1), &cube, dummy);
  const u32 white[3] = {255, 255, 255};
  const u32 darkRed[3] = {128, 0, 0};
  // White lands on the cube's last index, 215; without a map the same colour gives 0.
  EXPECT_EQ(mapped.pixelFromRGB(white), 215u);
  EXPECT_EQ(mapped.pixelFromRGB(darkRed), 108u);
  FullFramePixelBuffer unmapped(PixelFormat::pal8(), Rect(0, 0, 1, 1), nullptr, dummy);
  EXPECT_EQ(unmapped.pixelFromRGB(white), 0u);
}

TEST(PixelBuffer, GetImageWithStrideZeroPacksTheRows) {
  std::vector<u8> frame(4 * 4);
  for (size_t i = 0; i < frame.size(); i++)
    frame[i] = u8(i);
  FullFramePixelBuffer pb(PixelFormat::rgb222(), Rect(0, 0, 4, 4), nullptr, frame.data());
  std::vector<u8> out(4, 0xEE);
  // Frame bytes hold y x 4 + x, so the rectangle (1,1)-(3,3) is 5, 6, 9, 10; a stride of 3 pixels
  // at the next call leaves the gap byte at its 0xEE filler.
  pb.getImage(out.data(), Rect(1, 1, 3, 3));
  EXPECT_EQ(out, (std::vector<u8>{5, 6, 9, 10}));
  std::vector<u8> wide(8, 0xEE);
  pb.getImage(wide.data(), Rect(1, 1, 3, 3), 3);
  EXPECT_EQ(wide, (std::vector<u8>{5, 6, 0xEE, 9, 10, 0xEE, 0xEE, 0xEE}));
  pb.getImage(wide.data(), Rect(2, 2, 2, 2));  // empty: nothing
}

TEST(PixelBuffer, UpdateAllAsksForTheWholeClampedRectangle) {
  u8 dummy[4];
  // An x1 of -40000 is clamped to -32768, the least 16-bit signed value, before the region is
  // handed on.
  RecordingBuffer pb(Rect(-40000, 0, 10, 20), dummy);
  pb.updateAll();
  ASSERT_EQ(pb.seen.size(), 1u);
  EXPECT_EQ(pb.seen[0], (std::vector<Rect>{{-32768, 0, 10, 20}}));
  RecordingBuffer empty(Rect(5, 5, 5, 5), dummy);
  // An empty buffer still makes exactly one updateRegion call, with no rectangles.
  empty.updateAll();
  ASSERT_EQ(empty.seen.size(), 1u);
  EXPECT_TRUE(empty.seen[0].empty());
}

}  // namespace
