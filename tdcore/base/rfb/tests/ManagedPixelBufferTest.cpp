/*
 * Tests ManagedPixelBuffer, which owns the block behind a FullFramePixelBuffer: construction from
 * a format and rectangle or from an image loader, reuse and clearing of the block on format and
 * size changes, adopting and handing over blocks, and refusing frames too large for int byte
 * counts or rectangles outside the region range. Capacity is checked in bytes, and blocks are
 * checked for being kept or replaced by comparing pointers from getPixelsR.
 */
#include "rfb/ManagedPixelBuffer.h"

#include <gtest/gtest.h>

#include <new>
#include <vector>

#include "rfb/ImageLoader.h"

namespace {

using rfb::ManagedPixelBuffer;
using rfb::PixelFormat;
using rfb::Point;
using rfb::Rect;
using rfb::u8;

// Scans sizeBytes() bytes from the start of the block.
bool allZero(ManagedPixelBuffer& pb) {
  int stride = 0;
  const u8* p = pb.getPixelsR(pb.getRect(), &stride);
  for (int64_t i = 0; i < pb.sizeBytes(); i++) {
    if (p[i])
      return false;
  }
  return true;
}

void fill(ManagedPixelBuffer& pb, u8 value) {
  u8* p = pb.getPixelsRW(pb.getRect(), nullptr);
  std::fill(p, p + pb.sizeBytes(), value);
}

// Writes a diagonal of 0x77 pixels in its own format.
class DiagonalLoader : public rfb::ImageLoader {
public:
  Point getSize() const override { return {3, 3}; }
  const PixelFormat& getPf() const override { return PixelFormat::rgb565(); }
  void load(rfb::WritablePixelBuffer* pb, Point offset) override {
    calls++;
    // The buffer handed to load is a ManagedPixelBuffer, so the cast to FullFramePixelBuffer holds
    // here.
    auto* ff = static_cast<rfb::FullFramePixelBuffer*>(pb);
    for (int i = 0; i < 3; i++)
      ff->setPixel(offset + Point(i, i), 0x77);
  }
  int calls = 0;
};

TEST(ManagedPixelBuffer, EmptyBufferHoldsNoBlock) {
  ManagedPixelBuffer pb;
  EXPECT_TRUE(pb.getPf().equal(PixelFormat()));
  EXPECT_EQ(pb.getRect(), Rect());
  EXPECT_EQ(pb.capacity(), 0);
  int stride = -1;
  EXPECT_EQ(pb.getPixelsRW(Rect(), &stride), nullptr);
  EXPECT_EQ(stride, 0);
  // Zero width (x1 == x2), so no block is allocated.
  ManagedPixelBuffer zero(PixelFormat::rgb888(), Rect(4, 4, 4, 9));
  EXPECT_EQ(zero.capacity(), 0);
}

TEST(ManagedPixelBuffer, FormatChangeKeepsABigEnoughBlockAndClearsIt) {
  ManagedPixelBuffer pb(PixelFormat::rgb888(), Rect(0, 0, 10, 10));
  // 10 * 10 pixels of 4 bytes.
  EXPECT_EQ(pb.capacity(), 400);
  const u8* block = pb.getPixelsR(pb.getRect(), nullptr);
  fill(pb, 0xAB);
  // rgb565 needs 200 bytes, so the 400-byte block is kept and zeroed.
  pb.setPF(PixelFormat::rgb565());
  EXPECT_EQ(pb.capacity(), 400);
  EXPECT_EQ(pb.getPixelsR(pb.getRect(), nullptr), block);
  const u8* p = block;
  for (int i = 0; i < 400; i++)
    ASSERT_EQ(p[i], 0) << i;
  fill(pb, 0xCD);
  // An equal format is a no-op: the block is not cleared.
  pb.setPF(PixelFormat::rgb565());  // equal: nothing happens
  EXPECT_EQ(block[0], 0xCD);
  pb.setPF(PixelFormat::rgb888());
  EXPECT_EQ(pb.getPixelsR(pb.getRect(), nullptr), block);
  EXPECT_TRUE(allZero(pb));
  // Growing needs a new block.
  pb.setPF(PixelFormat(32, 24, false, true, 255, 255, 255, 0, 8, 16));
  EXPECT_EQ(pb.capacity(), 400);
}

TEST(ManagedPixelBuffer, SizeChangeGivesAClearedBlockOfExactlyTheNewSize) {
  ManagedPixelBuffer pb(PixelFormat::rgb888(), Rect(2, 3, 12, 13));
  fill(pb, 0x11);
  pb.setSize(Point(10, 10));
  EXPECT_EQ(pb.getPixelsR(Rect(2, 3, 3, 4), nullptr)[0], 0x11);
  pb.setSize(Point(4, 5));
  EXPECT_EQ(pb.getRect(), Rect(2, 3, 6, 8));
  // Same origin (2, 3), now 4 * 5 pixels of 4 bytes: 80, with the stride equal to the width in
  // pixels.
  EXPECT_EQ(pb.capacity(), 80);
  EXPECT_EQ(pb.getStride(), 4);
  EXPECT_TRUE(allZero(pb));
  pb.setSize(Point(0, 5));
  // A zero-width size frees the block.
  EXPECT_EQ(pb.capacity(), 0);
  EXPECT_EQ(pb.getPixelsR(pb.getRect(), nullptr), nullptr);
}

TEST(ManagedPixelBuffer, SetDataAdoptsAndTakeDataHandsOver) {
  ManagedPixelBuffer pb(PixelFormat::rgb565(), Rect(0, 0, 3, 2));
  auto block = std::make_unique<u8[]>(20);
  u8* raw = block.get();
  // A 3 by 2 rgb565 frame needs 12 bytes; a 20-byte block is accepted and its size recorded as the
  // capacity.
  pb.setData(std::move(block), 20);
  EXPECT_EQ(pb.capacity(), 20);
  EXPECT_EQ(pb.getPixelsR(pb.getRect(), nullptr), raw);
  auto other = std::make_unique<u8[]>(32);
  u8* otherRaw = other.get();
  pb.setData(std::move(other), 32, Rect(1, 1, 5, 5));
  EXPECT_EQ(pb.getRect(), Rect(1, 1, 5, 5));
  // The rectangle (1, 1, 5, 5) is 4 wide, so the stride becomes 4.
  EXPECT_EQ(pb.getStride(), 4);
  std::unique_ptr<u8[]> taken = pb.takeData();
  EXPECT_EQ(taken.get(), otherRaw);
  // Taking the block leaves an empty rectangle at the old origin and no capacity.
  EXPECT_EQ(pb.getRect(), Rect(1, 1, 1, 1));
  EXPECT_EQ(pb.capacity(), 0);
  EXPECT_EQ(pb.getStride(), 0);
}

TEST(ManagedPixelBuffer, LoaderFillsTheBuffer) {
  DiagonalLoader loader;
  ManagedPixelBuffer pb(&loader);
  // The constructor calls load once and takes its format and size from the loader.
  EXPECT_EQ(loader.calls, 1);
  EXPECT_TRUE(pb.getPf().equal(PixelFormat::rgb565()));
  EXPECT_EQ(pb.getRect(), Rect(0, 0, 3, 3));
  for (int y = 0; y < 3; y++)
    for (int x = 0; x < 3; x++)
      EXPECT_EQ(pb.getPixel(Point(x, y)), x == y ? 0x77u : 0u);
}

TEST(ManagedPixelBuffer, FramesBeyondIntMaxBytesAreRefused) {
  // 32767 * 32767 * 4 bytes is above INT_MAX, so construction throws.
  EXPECT_THROW(ManagedPixelBuffer(PixelFormat::rgb888(), Rect(0, 0, 32767, 32767)), std::bad_alloc);
  ManagedPixelBuffer pb(PixelFormat::rgb888(), Rect(-32768, -32768, -32760, -32760));
  EXPECT_THROW(pb.setSize(Point(65535, 65535)), std::bad_alloc);
  // 8 * 8 pixels of 4 bytes: the failed resize keeps the old block.
  EXPECT_EQ(pb.capacity(), 256);  // unchanged
}

TEST(ManagedPixelBufferDeathTest, RectanglesOutsideTheRegionRangeStopTheProgram) {
  // x2 = 32770 is beyond the region coordinate range, which an assertion stops.
  EXPECT_DEATH(ManagedPixelBuffer(PixelFormat::rgb222(), Rect(32760, 0, 32770, 2)),
               "Assertion 'Rect\\(RgnRect\\(rect\\)\\) == rect' failed");
  ManagedPixelBuffer pb(PixelFormat::rgb222(), Rect(32760, 0, 32762, 2));
  EXPECT_DEATH(pb.setSize(Point(100, 2)), "Rect\\(RgnRect\\(rect\\)\\) == rect");
  // A 2 by 2 rgb222 frame needs 4 bytes; a 3-byte block trips the capacity assertion.
  EXPECT_DEATH(pb.setData(std::make_unique<u8[]>(3), 3), "Assertion 'capacity_ >= sizeBytes\\(\\)' failed");
}

}  // namespace
