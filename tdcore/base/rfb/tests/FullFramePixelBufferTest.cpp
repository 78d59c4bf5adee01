/*
 * Checks the frame-backed pixel buffer: byte addresses worked out from the rectangle's origin and
 * a stride counted in pixels, null for empty requests, views onto a rectangle of another buffer
 * with their own coordinates, how each pixel size is stored, and the assertion on out-of-bounds
 * access.
 */
#include "rfb/FullFramePixelBuffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using rfb::FullFramePixelBuffer;
using rfb::PixelFormat;
using rfb::Point;
using rfb::Rect;
using rfb::u8;

TEST(FullFramePixelBuffer, PixelAddressesFollowTheStride) {
  std::vector<u8> frame(10 * 4 * 4);
  // The rectangle is 6 × 4 pixels at (2, 3) with a stride of 10 pixels, so the 160-byte frame
  // holds four rows of ten 4-byte pixels.
  FullFramePixelBuffer pb(PixelFormat::rgb888(), Rect(2, 3, 8, 7), nullptr, frame.data(), 10);
  int stride = 0;
  EXPECT_EQ(pb.getPixelsRW(Rect(2, 3, 8, 7), &stride), frame.data());
  EXPECT_EQ(stride, 10);
  // Pixel (4, 5) is 2 rows and 2 columns from the origin (2, 3), so it sits (2 × 10 + 2) × 4 = 88
  // bytes in.
  EXPECT_EQ(pb.getPixelsRW(Rect(4, 5, 5, 6), nullptr), frame.data() + (2 * 10 + 2) * 4);
  FullFramePixelBuffer packed(PixelFormat::rgb565(), Rect(0, 0, 6, 2), nullptr, frame.data());
  // Without a stride argument the stride is the width, 6, and sizeBytes is 6 × 2 rows × 2 bytes =
  // 24.
  EXPECT_EQ(packed.getStride(), 6);
  EXPECT_EQ(packed.sizeBytes(), 24);
}

TEST(FullFramePixelBuffer, EmptyRequestGivesNullButStillTheStride) {
  std::vector<u8> frame(16);
  FullFramePixelBuffer pb(PixelFormat::rgb888(), Rect(0, 0, 2, 2), nullptr, frame.data());
  int stride = -1;
  EXPECT_EQ(pb.getPixelsRW(Rect(1, 1, 1, 2), &stride), nullptr);
  EXPECT_EQ(stride, 2);
  // Empty requests are not checked against the bounds.
  EXPECT_EQ(pb.getPixelsRW(Rect(50, 50, 40, 60), &stride), nullptr);
}

TEST(FullFramePixelBuffer, ViewOfARectangleHasItsOwnOrigin) {
  std::vector<u8> frame(20 * 20);
  for (size_t i = 0; i < frame.size(); i++)
    frame[i] = u8(i);
  FullFramePixelBuffer parent(PixelFormat::rgb222(), Rect(0, 0, 20, 20), nullptr, frame.data());
  // The request is clipped to the parent, (0, 0) to (10, 10), and its origin (−5, −5) becomes the
  // view's (0, 0), so parent point (x, y) is view point (x + 5, y + 5).
  FullFramePixelBuffer view(parent, Rect(-5, -5, 10, 10));
  EXPECT_EQ(view.getRect(), Rect(5, 5, 15, 15));
  EXPECT_EQ(view.getPixel(Point(5, 5)), parent.getPixel(Point(0, 0)));
  EXPECT_EQ(view.getPixel(Point(14, 14)), parent.getPixel(Point(9, 9)));
  view.setPixel(Point(6, 5), 0x2A);
  // View point (6, 5) is parent point (1, 0), which is byte 1 of this one-byte-per-pixel frame.
  EXPECT_EQ(frame[1], 0x2A);

  FullFramePixelBuffer inner(parent, Rect(3, 4, 8, 9));
  EXPECT_EQ(inner.getRect(), Rect(0, 0, 5, 5));
  EXPECT_EQ(inner.getPixel(Point(0, 0)), frame[4 * 20 + 3]);
  // A view of a view.
  FullFramePixelBuffer nested(inner, Rect(2, 2, 10, 10));
  // After clipping, inner (2, 2) to (5, 5) remains, so nested (0, 0) is inner (2, 2), which is
  // parent (5, 6), frame byte 6 × 20 + 5.
  EXPECT_EQ(nested.getRect(), Rect(0, 0, 3, 3));
  EXPECT_EQ(nested.getPixel(Point(0, 0)), frame[6 * 20 + 5]);

  FullFramePixelBuffer outside(parent, Rect(30, 0, 40, 10));
  // A request wholly outside the parent gives an empty view, and a pixel request on it returns
  // null.
  EXPECT_TRUE(outside.getRect().isEmpty());
  EXPECT_EQ(outside.width(), 0);
  EXPECT_EQ(outside.getPixelsRW(outside.getRect(), nullptr), nullptr);
}

TEST(FullFramePixelBuffer, PixelsAreStoredByTheirSize) {
  std::vector<u8> frame(8, 0);
  FullFramePixelBuffer b24(PixelFormat(24, 24, true, true, 255, 255, 255, 16, 8, 0), Rect(0, 0, 2, 1), nullptr,
                           frame.data());
  b24.setPixel(Point(1, 0), 0x112233);
  // Pixel 1 takes bytes 3 to 5, low byte first, and bytes 6 and 7 stay zero.
  EXPECT_EQ(frame, (std::vector<u8>{0, 0, 0, 0x33, 0x22, 0x11, 0, 0}));
  EXPECT_EQ(b24.getPixel(Point(1, 0)), 0x112233u);

  FullFramePixelBuffer b16(PixelFormat::rgb565(), Rect(0, 0, 4, 1), nullptr, frame.data());
  // Only the low 16 bits are stored and read back.
  b16.setPixel(Point(0, 0), 0xABCD1234);
  EXPECT_EQ(frame[0], 0x34);
  EXPECT_EQ(frame[1], 0x12);
  EXPECT_EQ(b16.getPixel(Point(0, 0)), 0x1234u);

  FullFramePixelBuffer b32(PixelFormat::rgb888(), Rect(0, 0, 2, 1), nullptr, frame.data());
  b32.setPixel(Point(1, 0), 0x01020304);
  EXPECT_EQ(frame[4], 0x04);
  EXPECT_EQ(frame[7], 0x01);
  EXPECT_EQ(b32.getPixel(Point(1, 0)), 0x01020304u);

  FullFramePixelBuffer b8(PixelFormat::rgb222(), Rect(0, 0, 8, 1), nullptr, frame.data());
  // The 8-bit buffer keeps only the low byte, 0xFF.
  b8.setPixel(Point(7, 0), 0x1FF);
  EXPECT_EQ(frame[7], 0xFF);

  FullFramePixelBuffer odd(PixelFormat(12, 12, false, true, 15, 15, 15, 8, 4, 0), Rect(0, 0, 2, 1), nullptr,
                           frame.data());
  std::vector<u8> before = frame;
  // With 12 bits per pixel, setPixel leaves the frame unchanged and getPixel gives 0.
  odd.setPixel(Point(0, 0), 0xFFF);
  EXPECT_EQ(frame, before);
  EXPECT_EQ(odd.getPixel(Point(0, 0)), 0u);
}

TEST(FullFramePixelBufferDeathTest, OutOfBoundsAccessStopsTheProgram) {
  std::vector<u8> frame(16);
  FullFramePixelBuffer pb(PixelFormat::rgb888(), Rect(0, 0, 2, 2), nullptr, frame.data());
  EXPECT_DEATH(pb.getPixelsRW(Rect(1, 1, 3, 2), nullptr),
               "Assertion 'rect.encloses\\(r\\)' failed at .*: getPixelsRW out of bounds: 1,1 to 3,2 outside 0,0 "
               "to 2,2");
}

}  // namespace
