/*
 * Tests SubPixelBuffer, a view onto part of another pixel buffer that hands out pointers into the
 * source's own memory. With relative coordinates the view's origin is the requested rectangle's
 * top-left corner; otherwise source coordinates are kept. Either way the request is clipped to the
 * source, and out-of-range access is a fatal assertion.
 */
#include "rfb/SubPixelBuffer.h"

#include <gtest/gtest.h>

#include <vector>

#include "rfb/ColorCubeOrth.h"
#include "rfb/FullFramePixelBuffer.h"

namespace {

using rfb::FullFramePixelBuffer;
using rfb::PixelFormat;
using rfb::Rect;
using rfb::SubPixelBuffer;
using rfb::u8;

TEST(SubPixelBuffer, RelativeAndAbsoluteViews) {
  std::vector<u8> frame(10 * 10);
  rfb::ColorCubeOrth cube(6, 6, 6);
  FullFramePixelBuffer src(PixelFormat::pal8(), Rect(0, 0, 10, 10), &cube, frame.data());
  const u8* at44 = frame.data() + 4 * 10 + 4;

  // The view shares the source's colour map and format and returns the source's pointer with its
  // 10-pixel stride.
  SubPixelBuffer rel(src, Rect(4, 4, 8, 8), true);
  EXPECT_EQ(rel.getRect(), Rect(0, 0, 4, 4));
  EXPECT_EQ(rel.getColourMap(), &cube);
  EXPECT_TRUE(rel.getPf().equal(PixelFormat::pal8()));
  int stride = 0;
  EXPECT_EQ(rel.getPixelsR(Rect(0, 0, 4, 4), &stride), at44);
  EXPECT_EQ(stride, 10);

  SubPixelBuffer abs(src, Rect(4, 4, 8, 8), false);
  EXPECT_EQ(abs.getRect(), Rect(4, 4, 8, 8));
  EXPECT_EQ(abs.getPixelsR(Rect(4, 4, 8, 8), &stride), at44);
  EXPECT_EQ(abs.getPixelsR(Rect(5, 5, 5, 5), &stride), nullptr);

  // The request -2,8 to 3,14 is clipped to 0,8 to 3,10. Relative to the corner -2,8 that becomes
  // 2,0 to 5,2, so relative point 2,0 is source pixel 0,8.
  SubPixelBuffer clipped(src, Rect(-2, 8, 3, 14), true);
  EXPECT_EQ(clipped.getRect(), Rect(2, 0, 5, 2));
  EXPECT_EQ(clipped.getPixelsR(Rect(2, 0, 3, 1), nullptr), frame.data() + 8 * 10);

  std::vector<u8> out(4);
  rel.getImage(out.data(), Rect(1, 1, 3, 3));
  // Source pixel 6,5 is relative 2,1, the second pixel of the 1,1 to 3,3 image, so out[1] becomes
  // 9.
  frame[5 * 10 + 6] = 9;
  rel.getImage(out.data(), Rect(1, 1, 3, 3));
  EXPECT_EQ(out, (std::vector<u8>{0, 9, 0, 0}));
}

TEST(SubPixelBufferDeathTest, OutOfBoundsAccessStopsTheProgram) {
  std::vector<u8> frame(10 * 10);
  FullFramePixelBuffer src(PixelFormat::pal8(), Rect(0, 0, 10, 10), nullptr, frame.data());
  SubPixelBuffer abs(src, Rect(4, 4, 8, 8), false);
  EXPECT_DEATH(abs.getPixelsR(Rect(0, 0, 4, 4), nullptr),
               "Assertion 'rect.encloses\\(r\\)' failed at .*: getPixelsR out of bounds: 0,0 to 4,4 outside 4,4 to 8,8");
}

}  // namespace
