/*
 * Checks ScaledPixelBuffer, a pixel buffer that shows a source buffer at a chosen size and format.
 * When size and format both match the source, reads pass straight through to the source's memory.
 * Otherwise updateAll or updateRegion fills the buffer's own pixels, after first asking the source
 * to bring the matching area up to date. RecordingBuffer stands in as the source: it records each
 * updateRegion request, so tests can check which source area was asked for. Reading with no source
 * set, or scaling between formats without a kernel, fails.
 */
#include "tdutil/ScaledPixelBuffer.h"

#include <gtest/gtest.h>

#include <vector>

#include "Canvas.h"
#include "plat/Exception.h"
#include "rfb/ManagedPixelBuffer.h"
#include "rfb/Region.h"
#include "rfb/SubPixelBuffer.h"

namespace {

using facetest::rgb;
using rfb::PixelFormat;
using rfb::Point;
using rfb::Rect;
using tdutil::ScaledPixelBuffer;

// A managed buffer that records what it is asked to bring up to date.
class RecordingBuffer : public rfb::ManagedPixelBuffer {
public:
  // Colours come from absolute coordinates, so views and scaled copies can be traced back to a
  // source pixel.
  RecordingBuffer(const PixelFormat& pf, const Rect& r) : ManagedPixelBuffer(pf, r) {
    for (int y = r.y1; y < r.y2; ++y)
      for (int x = r.x1; x < r.x2; ++x)
        setPixel(Point(x - r.x1, y - r.y1), rgb(x * 20 % 256, y * 30 % 256, (x + y) * 7 % 256));
  }
  // Only the bounding box is recorded, and no pixels change.
  void updateRegion(const rfb::Region& rgn) override { asked.push_back(rgn.getBoundingRect()); }
  std::vector<Rect> asked;
};

uint32_t pixelOf(const rfb::PixelBuffer& pb, Point p) {
  uint32_t v = 0;
  // One pixel of at most 32 bits, read into the low bytes of v.
  pb.getImage(&v, Rect(p.x, p.y, p.x + 1, p.y + 1));
  return v;
}

TEST(ScaledPixelBuffer, SameSizeAndFormatHandsOutTheSourcePixels) {
  RecordingBuffer src(PixelFormat::rgb888(), Rect(0, 0, 5, 4));
  ScaledPixelBuffer scaled;
  scaled.setSource(&src, true);
  EXPECT_EQ(scaled.getRect(), Rect(0, 0, 5, 4));
  int stride = 0, srcStride = 0;
  // Equal pointers and strides show the pixels are the source's own, with no copy made.
  EXPECT_EQ(scaled.getPixelsR(Rect(1, 1, 3, 2), &stride), src.getPixelsR(Rect(1, 1, 3, 2), &srcStride));
  EXPECT_EQ(stride, srcStride);
}

TEST(ScaledPixelBuffer, PassesThroughToASourceAwayFromTheOrigin) {
  RecordingBuffer src(PixelFormat::rgb888(), Rect(0, 0, 4, 4));
  // A non-relative view keeps the source's coordinates: its rectangle starts at 1,1.
  rfb::SubPixelBuffer view(src, Rect(1, 1, 4, 4), false);
  ScaledPixelBuffer scaled;
  scaled.setSource(&view, true);
  // The view's rectangle starts at (1, 1), but the scaled buffer always starts at the origin.
  EXPECT_EQ(scaled.getRect(), Rect(0, 0, 3, 3));
  int stride = 0, srcStride = 0;
  EXPECT_EQ(scaled.getPixelsR(Rect(0, 0, 1, 1), &stride), src.getPixelsR(Rect(1, 1, 2, 2), &srcStride));
}

TEST(ScaledPixelBuffer, AnotherFormatAtTheSameSizeConvertsEachPixelAlone) {
  RecordingBuffer src(PixelFormat::rgb888(), Rect(0, 0, 5, 4));
  ScaledPixelBuffer scaled;
  scaled.setSize(Point(5, 4));
  scaled.setPF(PixelFormat::bgr888(), nullptr);
  scaled.setSource(&src, false);
  scaled.updateAll();
  int stride = 0, srcStride = 0;
  // A different format needs separate storage.
  EXPECT_NE(scaled.getPixelsR(Rect(0, 0, 1, 1), &stride), src.getPixelsR(Rect(0, 0, 1, 1), &srcStride));
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 5; ++x) {
      uint32_t p = src.getPixel(Point(x, y));
      // Converting rgb888 to bgr888 swaps the red and blue bytes of each pixel.
      uint32_t swapped = (p & 0xff) << 16 | (p & 0xff00) | (p >> 16 & 0xff);
      EXPECT_EQ(pixelOf(scaled, Point(x, y)), swapped) << x << "," << y;
    }
  }
}

TEST(ScaledPixelBuffer, ABufferWithoutSizeTakesTheSourcesSize) {
  RecordingBuffer src(PixelFormat::rgb888(), Rect(0, 0, 7, 3));
  ScaledPixelBuffer scaled;
  scaled.setPF(PixelFormat::rgb565(), nullptr);
  scaled.setSource(&src, false);
  EXPECT_EQ(scaled.width(), 7);
  EXPECT_EQ(scaled.height(), 3);
  EXPECT_TRUE(scaled.getPf().equal(PixelFormat::rgb565()));
}

TEST(ScaledPixelBuffer, UpdatesOnlyTheBoxOfTheRegion) {
  RecordingBuffer src(PixelFormat::rgb888(), Rect(0, 0, 3, 3));
  ScaledPixelBuffer scaled;
  // Each source pixel covers a 2x2 block.
  scaled.setSize(Point(6, 6));
  scaled.setSource(&src, true);
  scaled.updateAll();
  uint32_t before = pixelOf(scaled, Point(3, 3));
  EXPECT_EQ(before, src.getPixel(Point(1, 1)));
  src.setPixel(Point(1, 1), rgb(1, 2, 3));
  src.asked.clear();
  // The destination pixel (2, 2) lies behind source pixel (1, 1). Only that pixel is recomputed,
  // so (3, 3) keeps the value it had before.
  scaled.updateRegion(rfb::Region(Rect(2, 2, 3, 3)));
  EXPECT_EQ(pixelOf(scaled, Point(2, 2)), rgb(1, 2, 3));
  // The other pixels behind the same source pixel keep their old value.
  EXPECT_EQ(pixelOf(scaled, Point(3, 3)), before);
  ASSERT_EQ(src.asked.size(), 1u);
  EXPECT_EQ(src.asked[0], Rect(1, 1, 2, 2));
}

TEST(ScaledPixelBuffer, AsksTheSourceForTheAreaBehindTheRegion) {
  RecordingBuffer src(PixelFormat::rgb888(), Rect(0, 0, 9, 9));
  ScaledPixelBuffer scaled;
  scaled.setSize(Point(4, 4));
  scaled.setSource(&src, true);
  src.asked.clear();
  rfb::Region rgn(Rect(1, 0, 2, 1));
  rgn.unite(Rect(3, 3, 4, 4));
  scaled.updateRegion(rgn);
  ASSERT_EQ(src.asked.size(), 1u);
  EXPECT_EQ(src.asked[0], Rect(2, 0, 9, 9));  // (1 x 9 / 4, 0) to (4 x 9 / 4 rounded up, ...)
  src.asked.clear();
  // An empty region makes no request to the source.
  scaled.updateRegion(rfb::Region());
  EXPECT_TRUE(src.asked.empty());
}

TEST(ScaledPixelBuffer, ScaledSourcesAreBroughtUpToDateFirst) {
  RecordingBuffer original(PixelFormat::rgb888(), Rect(0, 0, 2, 2));
  ScaledPixelBuffer inner;
  inner.setSize(Point(4, 4));
  inner.setSource(&original, true);
  ScaledPixelBuffer outer;
  outer.setSize(Point(8, 8));
  outer.setSource(&inner, true);
  outer.updateAll();
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(pixelOf(outer, Point(x, y)), original.getPixel(Point(x / 4, y / 4))) << x << "," << y;
}

TEST(ScaledPixelBuffer, ReadingWithoutASourceIsACallerError) {
  ScaledPixelBuffer scaled;
  int stride;
  try {
    scaled.getPixelsR(Rect(0, 0, 1, 1), &stride);
    FAIL() << "no exception";
  } catch (const plat::AssertionFail& e) {
    EXPECT_STREQ(e.expression(), "pb");
  }
}

TEST(ScaledPixelBuffer, FormatsWithoutAKernelFailWhenUpdated) {
  RecordingBuffer src(PixelFormat::argb8888(), Rect(0, 0, 4, 4));
  ScaledPixelBuffer scaled;
  scaled.setSize(Point(2, 2));
  scaled.setPF(PixelFormat::rgb888(), nullptr);
  scaled.setSource(&src, false);
  // argb8888 to rgb888 has no kernel, so the failure comes at update time rather than at setPF.
  EXPECT_THROW(scaled.updateAll(), plat::Exception);
}

}  // namespace
