/*
 * Exercises the rfb drawing primitives (fillPixels, fillRect, frameRect, drawLine, drawRoundRect,
 * fillGradient, fillMask, copyMasked, xorRect) against pixel buffers in several formats. Most
 * cases draw on an 8-bpp Canvas and compare its text picture row by row, so a failure prints both
 * pictures. Randomised cases compare a line drawn on a large canvas with the same line drawn on a
 * small window of it, which checks clipping without knowing the exact pixels. Two screenshot cases
 * paint a small panel, write it as a PNG and check a few pixels.
 */
#include "rfb/Graphics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "PngShot.h"
#include "rfb/ColorCubeOrth.h"
#include "rfb/ManagedPixelBuffer.h"

namespace {

using rfb::FullFramePixelBuffer;
using rfb::ManagedPixelBuffer;
using rfb::PixelFormat;
using rfb::Point;
using rfb::Rect;
using rfb::u8;
using Picture = std::vector<std::string>;

// An 8-bpp canvas shown as text: pixel 0 is '.', any other value its
// character.
struct Canvas {
  // rgb222 buffer whose raw pixel values are the characters written by the tests, so any value
  // from 1 to 255 shows as that character.
  ManagedPixelBuffer pb;
  Canvas(int w, int h) : pb(PixelFormat::rgb222(), Rect(0, 0, w, h)) { clear(); }
  void clear() {
    // Zeroes the whole block, so a Canvas can be reused between drawings.
    u8* p = pb.getPixelsRW(pb.getRect(), nullptr);
    std::fill(p, p + pb.sizeBytes(), 0);
  }
  Picture picture() const {
    Picture out;
    for (int y = 0; y < pb.height(); y++) {
      std::string row;
      for (int x = 0; x < pb.width(); x++) {
        rfb::Pixel v = pb.getPixel(Point(x, y));
        // Zero is shown as '.', so drawing with '.' itself would be indistinguishable from
        // background; tests draw with '#', '@', '*' and '+'.
        row += v ? char(v) : '.';
      }
      out.push_back(row);
    }
    return out;
  }
  // Counts every drawn pixel, which lets tests check that nothing was drawn or that each pixel was
  // drawn once.
  int count() const {
    int n = 0;
    for (const std::string& row : picture())
      n += int(std::count_if(row.begin(), row.end(), [](char c) { return c != '.'; }));
    return n;
  }
};

// Ends every row with a newline, so a failed EXPECT_EQ prints the two pictures as grids.
std::string join(const Picture& p) {
  std::string s;
  for (const std::string& row : p)
    s += row + "\n";
  return s;
}

// Rows are given as separate string literals, top row first.
#define EXPECT_PICTURE(canvas, ...) EXPECT_EQ(join((canvas).picture()), join(Picture{__VA_ARGS__}))

TEST(Graphics, FillPixelsStoresEachSizeAndStopsAtTheCount) {
  for (int bytes : {1, 2, 3, 4}) {
    // Counts straddle small and large sizes, so each code path fillPixels might take for a length
    // is covered, including 0.
    for (int count : {0, 1, 7, 15, 16, 17, 33, 50, 700, 1100, 1501, 30001}) {
      // Eight guard bytes of 0xEE after the pixels catch any write past the count.
      std::vector<u8> buf(count * bytes + 8, 0xEE);
      rfb::fillPixels(buf.data(), 0x11223344, count, bytes);
      for (int i = 0; i < count; i++) {
        for (int k = 0; k < bytes; k++)
          ASSERT_EQ(buf[i * bytes + k], u8(0x11223344 >> (8 * k)))
              << bytes << " " << count << " " << i;
      }
      for (size_t k = count * bytes; k < buf.size(); k++)
        ASSERT_EQ(buf[k], 0xEE) << bytes << " " << count;
    }
  }
  u8 untouched[4] = {1, 2, 3, 4};
  // A size of 5 bytes and a negative count must both leave the buffer untouched.
  rfb::fillPixels(untouched, 0, 3, 5);
  rfb::fillPixels(untouched, 0, -1, 1);
  EXPECT_EQ(untouched[0], 1);
}

TEST(Graphics, FillRectFillsOnlyTheInsidePart) {
  Canvas c(6, 4);
  // Clipped to x 0..2 and rows 1..3, since (x1, y1, x2, y2) have exclusive ends and the canvas is
  // 6 by 4.
  rfb::fillRect(c.pb, Rect(-2, 1, 3, 9), '#');
  // Wholly right of the canvas, so nothing is drawn.
  rfb::fillRect(c.pb, Rect(10, 0, 12, 2), '@');
  // Zero width (x1 == x2), so nothing is drawn.
  rfb::fillRect(c.pb, Rect(4, 0, 4, 4), '@');
  EXPECT_PICTURE(c, "......", "###...", "###...", "###...");
}

TEST(Graphics, FillRectInEveryPixelSize) {
  // One format for each supported pixel size: 1, 2, 3 and 4 bytes.
  for (const PixelFormat& pf : {PixelFormat::rgb222(), PixelFormat::rgb565(),
                                PixelFormat(24, 24, true, true, 255, 255, 255, 16, 8, 0), PixelFormat::rgb888()}) {
    ManagedPixelBuffer pb(pf, Rect(0, 0, 5, 3));
    pb.setSize(Point(0, 0));
    pb.setSize(Point(5, 3));
    // A view whose rows are not contiguous.
    FullFramePixelBuffer view(pb, Rect(1, 1, 4, 3));
    rfb::fillRect(view, Rect(0, 0, 3, 2), 0xA1B2C3D4);
    int bytes = pf.bpp / 8;
    for (int y = 0; y < 3; y++)
      for (int x = 0; x < 5; x++) {
        // Only the low bytes of the colour are kept: 0xD4 at 1 byte, 0xC3D4 at 2 and 0xB2C3D4 at
        // 3.
        rfb::Pixel want = (x >= 1 && x < 4 && y >= 1) ? 0xA1B2C3D4 & (bytes == 4 ? ~0u : (1u << (8 * bytes)) - 1) : 0;
        EXPECT_EQ(pb.getPixel(Point(x, y)), want) << int(pf.bpp) << " " << x << "," << y;
      }
  }
}

TEST(Graphics, TwentyFourBitPixelsAreLeastSignificantByteFirstWhateverTheByteOrder) {
  for (bool bigEndian : {false, true}) {
    ManagedPixelBuffer pb(PixelFormat(24, 24, bigEndian, true, 255, 255, 255, 16, 8, 0), Rect(0, 0, 2, 1));
    rfb::fillRect(pb, pb.getRect(), 0x123456);
    const u8* p = pb.getPixelsR(pb.getRect(), nullptr);
    // 0x123456 is stored as 56 34 12 for both byte-order flags.
    EXPECT_EQ(std::vector<u8>(p, p + 6), (std::vector<u8>{0x56, 0x34, 0x12, 0x56, 0x34, 0x12}));
  }
}

TEST(Graphics, FrameRect) {
  Canvas c(6, 5);
  rfb::frameRect(c.pb, Rect(0, 0, 6, 5), '#', 1);
  EXPECT_PICTURE(c, "######", "#....#", "#....#", "#....#", "######");
  c.clear();
  // A one-row rectangle: its top and bottom edges coincide, leaving one line with no side columns.
  rfb::frameRect(c.pb, Rect(1, 2, 5, 3), '#', 1);
  EXPECT_PICTURE(c, "......", "......", ".####.", "......", "......");
  c.clear();
  rfb::frameRect(c.pb, Rect(0, 0, 6, 5), '#', 2);
  // A thickness of 2 on a 5-row frame leaves a 2 by 1 hole.
  EXPECT_PICTURE(c, "######", "######", "##..##", "######", "######");
  c.clear();
  rfb::frameRect(c.pb, Rect(1, 1, 5, 4), '#', 2);  // half the smaller side: filled
  EXPECT_PICTURE(c, "......", ".####.", ".####.", ".####.", "......");
}

TEST(Graphics, DrawLineIncludesItsStartAndExcludesItsEnd) {
  Canvas c(5, 5);
  // Plots x 0, 1 and 2; the end point x = 3 is left out.
  rfb::drawLine(c.pb, Point(0, 0), Point(3, 0), '#');
  EXPECT_PICTURE(c, "###..", ".....", ".....", ".....", ".....");
  c.clear();
  // A zero-length line has no start pixel to include, so nothing is drawn.
  rfb::drawLine(c.pb, Point(0, 0), Point(0, 0), '#');
  EXPECT_EQ(c.count(), 0);
  // Drawn backwards it starts at (3, 3) and stops before (0, 0).
  rfb::drawLine(c.pb, Point(3, 3), Point(0, 0), '#');
  EXPECT_PICTURE(c, ".....", ".#...", "..#..", "...#.", ".....");
  c.clear();
  rfb::drawLine(c.pb, Point(0, 4), Point(0, 0), '#');
  // Column 0, rows 4 down to 1.
  EXPECT_PICTURE(c, ".....", "#....", "#....", "#....", "#....");
  c.clear();
  // Shallow lines step once the decision term reaches 0.
  rfb::drawLine(c.pb, Point(0, 0), Point(4, 2), '#');
  // Plots (0, 0), (1, 1), (2, 1), (3, 2).
  EXPECT_PICTURE(c, "#....", ".##..", "...#.", ".....", ".....");
  c.clear();
  rfb::drawLine(c.pb, Point(4, 2), Point(0, 0), '#');
  // Reversed, the plotted set differs: (4, 2), (3, 1), (2, 1), (1, 0), so a line and its reverse
  // are not mirror images.
  EXPECT_PICTURE(c, ".#...", "..##.", "....#", ".....", ".....");
  c.clear();
  rfb::drawLine(c.pb, Point(1, 4), Point(2, 0), '#');
  // Steep line: y is the major axis and x steps from 1 to 2 halfway.
  EXPECT_PICTURE(c, ".....", "..#..", "..#..", ".#...", ".#...");
}

TEST(Graphics, LinesAreConnectedAndClippedToTheBuffer) {
  std::mt19937 rng(3);
  // With the +10 offset, coordinates land in 4..30, inside the 40 by 40 big canvas.
  std::uniform_int_distribution<int> coord(-6, 20);
  for (int round = 0; round < 300; round++) {
    Point a(coord(rng), coord(rng)), b(coord(rng), coord(rng));
    // Drawn on a big canvas, then on a small one that shows a window of it:
    // small (x, y) is big (x + 8, y + 7).
    Canvas big(40, 40);
    rfb::drawLine(big.pb, a + Point(10, 10), b + Point(10, 10), '#');
    Canvas small(8, 8);
    // Offsets (10, 10) and (2, 3) differ by (8, 7), so the small canvas is the big one's window at
    // (8, 7).
    rfb::drawLine(small.pb, a + Point(2, 3), b + Point(2, 3), '#');
    // One pixel per step along the longer axis: a line from (0, 0) to (5, -2) has 5 pixels.
    int steps = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
    // Exactly that many distinct pixels means no pixel is plotted twice and the major axis is
    // never skipped.
    ASSERT_EQ(big.count(), steps) << a.x << "," << a.y << " " << b.x << "," << b.y;
    if (steps > 0) {
      EXPECT_EQ(big.pb.getPixel(a + Point(10, 10)), rfb::Pixel('#'));
      EXPECT_EQ(big.pb.getPixel(b + Point(10, 10)), 0u);
    }
    for (int y = 0; y < 8; y++)
      for (int x = 0; x < 8; x++)
        ASSERT_EQ(small.pb.getPixel(Point(x, y)), big.pb.getPixel(Point(x + 8, y + 7)));
  }
}

// Lines that begin or end far outside the buffer show in it exactly the
// pixels they would show were they drawn whole.
TEST(Graphics, LongLinesFromFarOutsideShowTheSamePixels) {
  std::mt19937 rng(11);
  // Endpoints up to 300 away, so many lines start and end outside the 8 by 8 window; the +320
  // offset keeps them inside the 640 canvas.
  std::uniform_int_distribution<int> coord(-300, 300);
  Canvas big(640, 640);
  for (int round = 0; round < 200; round++) {
    Point a(coord(rng), coord(rng)), b(coord(rng), coord(rng));
    big.clear();
    // The big canvas is cleared each round, since it is reused.
    rfb::drawLine(big.pb, a + Point(320, 320), b + Point(320, 320), '#');
    Canvas small(8, 8);
    rfb::drawLine(small.pb, a, b, '#');
    for (int y = 0; y < 8; y++)
      for (int x = 0; x < 8; x++)
        ASSERT_EQ(small.pb.getPixel(Point(x, y)), big.pb.getPixel(Point(x + 320, y + 320)))
            << a.x << "," << a.y << " " << b.x << "," << b.y << " at " << x << "," << y;
  }
  // Two billion steps before the buffer cost nothing.
  Canvas c(5, 5);
  // About two billion pixels away, so walking the line pixel by pixel up to the buffer would be
  // noticeably slow.
  const int far = -2000000000;
  // Horizontal along row 2: only x 0..2 fall inside, ending before x = 3.
  rfb::drawLine(c.pb, Point(far, 2), Point(3, 2), '#');
  // Diagonal into (5, 5): (0, 0) to (4, 4) are drawn.
  rfb::drawLine(c.pb, Point(far, far), Point(5, 5), '*');
  // -far is 2000000000, still within int; the line runs up column 4 to row 2 and stops before row
  // 1.
  rfb::drawLine(c.pb, Point(4, -far), Point(4, 1), '+');
  // Later lines cover earlier ones where they cross.
  EXPECT_PICTURE(c, "*....", ".*...", "##*.+", "...*+", "....+");
}

TEST(Graphics, RoundRectOutlines) {
  Canvas c(4, 3);
  rfb::drawRoundRect(c.pb, Rect(0, 0, 4, 3), 0, '#');
  // Radius 0 gives square corners.
  EXPECT_PICTURE(c, "####", "#..#", "####");
  // Every border pixel exactly once: XOR-drawing the same outline twice
  // would clear it, so check with a counting buffer instead.
  EXPECT_EQ(c.count(), 10);
  for (int radius : {1, 2}) {
    Canvas r(6, 5);
    // Radii 1 and 2 both drop only the corner pixel on this size.
    rfb::drawRoundRect(r.pb, Rect(0, 0, 6, 5), radius, '#');
    EXPECT_PICTURE(r, ".####.", "#....#", "#....#", "#....#", ".####.") << radius;
  }
  Canvas three(10, 8);
  rfb::drawRoundRect(three.pb, Rect(0, 0, 10, 8), 3, '#');
  // A radius of 3 cuts two pixels from each corner row and adds a diagonal step.
  EXPECT_PICTURE(three, "..######..", ".#......#.", "#........#", "#........#", "#........#", "#........#",
                 ".#......#.", "..######..");
  // Larger than half the smaller side: clamped (here to 2, drawn as 1).
  Canvas clamped(6, 5);
  rfb::drawRoundRect(clamped.pb, Rect(0, 0, 6, 5), 50, '#');
  EXPECT_PICTURE(clamped, ".####.", "#....#", "#....#", "#....#", ".####.");
  Canvas clipped(6, 4);
  // The rectangle starts at x = -3 and ends at x = 7 and y = 9, so only its top edge and the start
  // of its upper right corner fall inside the canvas.
  rfb::drawRoundRect(clipped.pb, Rect(-3, 1, 7, 9), 3, '#');
  EXPECT_PICTURE(clipped, "......", "#####.", ".....#", "......");
  Canvas none(4, 4);
  // Zero width, so no outline at all.
  rfb::drawRoundRect(none.pb, Rect(2, 2, 2, 5), 1, '#');
  EXPECT_EQ(none.count(), 0);
}

TEST(Graphics, GradientRowsFollowTheUnclippedRectangle) {
  ManagedPixelBuffer pb(PixelFormat::rgb888(), Rect(0, 0, 2, 6));
  // A one-row gradient is only its start colour (10, 20, 30).
  rfb::fillGradient(pb, Rect(0, 0, 2, 1), {10, 20, 30}, {200, 200, 200});
  EXPECT_EQ(pb.getPixel(Point(1, 0)), 0x0A141Eu);
  rfb::fillGradient(pb, Rect(0, 0, 2, 2), {10, 20, 30}, {200, 210, 220});
  EXPECT_EQ(pb.getPixel(Point(0, 0)), 0x0A141Eu);
  // With two rows the last row is exactly the end colour (200, 210, 220).
  EXPECT_EQ(pb.getPixel(Point(0, 1)), 0xC8D2DCu);
  // Rows 0..5 of a 10-row gradient from 0 to 90 (h1 = 9): c = (90 t + 4) / 9.
  rfb::fillGradient(pb, Rect(0, -4, 2, 6), {0, 0, 0}, {90, 90, 90});
  for (int y = 0; y < 6; y++) {
    int t = y + 4, c = (90 * t + 4) / 9;
    EXPECT_EQ(pb.getPixel(Point(0, y)), rfb::Pixel(c << 16 | c << 8 | c)) << y;
  }
  // A descending gradient ends one level short of its end colour.
  rfb::fillGradient(pb, Rect(0, 0, 2, 4), {255, 255, 255}, {0, 0, 0});
  // The first row is exactly the start colour.
  EXPECT_EQ(pb.getPixel(Point(0, 0)), 0xFFFFFFu);
  EXPECT_EQ(pb.getPixel(Point(0, 3)), 0x010101u);
}

TEST(Graphics, GradientPixelsInOtherFormats) {
  ManagedPixelBuffer be(PixelFormat(16, 16, true, true, 31, 63, 31, 11, 5, 0), Rect(0, 0, 1, 1));
  rfb::fillGradient(be, be.getRect(), {255, 0, 0}, {0, 0, 0});
  // Pure red in 5-6-5 is 0xF800; the expected 0x00F8 is those two bytes swapped, since the format
  // is big-endian.
  EXPECT_EQ(be.getPixel(Point(0, 0)), 0x00F8u);
  rfb::ColorCubeOrth cube(6, 6, 6);
  ManagedPixelBuffer mapped(PixelFormat::pal8(), Rect(0, 0, 1, 2), &cube);
  rfb::fillGradient(mapped, mapped.getRect(), {255, 255, 255}, {128, 0, 0});
  // White maps to the cube's last index, 6 * 6 * 6 - 1.
  EXPECT_EQ(mapped.getPixel(Point(0, 0)), 215u);
  // The second and last row is the end colour (128, 0, 0) mapped through the cube.
  EXPECT_EQ(mapped.getPixel(Point(0, 1)), 108u);
  ManagedPixelBuffer unmapped(PixelFormat::pal8(), Rect(0, 0, 1, 1));
  unmapped.setPixel(Point(0, 0), 9);
  rfb::fillGradient(unmapped, unmapped.getRect(), {255, 255, 255}, {0, 0, 0});
  // A palette buffer with no colour map gets 0, overwriting the 9.
  EXPECT_EQ(unmapped.getPixel(Point(0, 0)), 0u);
}

TEST(Graphics, FillMaskPaintsSetBitsFromTheUnclippedOrigin) {
  Canvas c(8, 2);
  const u8 left[] = {0x80, 0x80};
  // The leftmost pixel of each row comes from the most significant bit of the row's first byte.
  rfb::fillMask(c.pb, Rect(0, 0, 8, 2), '#', left, 0, 0);
  EXPECT_PICTURE(c, "#.......", "#.......");
  c.clear();
  // 10 wide: two bytes a row by default.
  const u8 wide[] = {0xA5, 0xC0, 0x01, 0x40};
  // The mask's origin is x = -2 even though drawing is clipped at 0: the first two bits of each
  // row are skipped, not shifted onto the canvas.
  rfb::fillMask(c.pb, Rect(-2, 0, 8, 2), '#', wide, 0, 0);
  EXPECT_PICTURE(c, "#..#.###", ".....#.#");
  c.clear();
  const u8 offset[] = {0x0F, 0x00, 0xF0, 0x00};
  // Nonzero trailing arguments change where the mask bits are read: here only the first four
  // pixels of row 0 are set.
  rfb::fillMask(c.pb, Rect(0, 0, 4, 2), '#', offset, 2, 4);
  EXPECT_PICTURE(c, "####....", "........");
}

TEST(Graphics, CopyMaskedAndXorRect) {
  Canvas c(4, 2);
  const u8 pixels[] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
  const u8 bits[] = {0xA0, 0x70};
  rfb::copyMasked(c.pb, Rect(0, 0, 4, 2), pixels, bits, 0, 0, 0);
  // Each set bit copies the pixel at the same position in the 4-wide source; clear bits leave the
  // background.
  EXPECT_PICTURE(c, "a.c.", ".fgh");
  c.clear();
  // The rectangle starts at x = -1, so source column k lands at canvas x = k - 1 and column 0 is
  // clipped.
  rfb::copyMasked(c.pb, Rect(-1, 0, 3, 2), pixels, bits, 4, 1, 0);
  EXPECT_PICTURE(c, ".c..", "fgh.");

  ManagedPixelBuffer b24(PixelFormat(24, 24, false, true, 255, 255, 255, 16, 8, 0), Rect(0, 0, 2, 1));
  rfb::fillRect(b24, b24.getRect(), 0x0F0F0F);
  // Clipped to pixel 1; only the low three bytes 0x00FF01 are used, stored as 01 FF 00 and XORed
  // with 0F 0F 0F to give 0E F0 0F.
  rfb::xorRect(b24, Rect(1, 0, 5, 5), 0xFF00FF01);
  const u8* p = b24.getPixelsR(b24.getRect(), nullptr);
  EXPECT_EQ(std::vector<u8>(p, p + 6), (std::vector<u8>{0x0F, 0x0F, 0x0F, 0x0E, 0xF0, 0x0F}));
  Canvas x(3, 1);
  rfb::xorRect(x.pb, Rect(0, 0, 3, 1), '#');
  // XORing the same colour again restores 0 for x 1 and 2.
  rfb::xorRect(x.pb, Rect(1, 0, 2, 1), '#');
  EXPECT_PICTURE(x, "#.#");
}

TEST(Graphics, PrimitivesIgnoreUnsupportedPixelSizes) {
  std::vector<u8> frame(16, 0x5A);
  // 12 bits per pixel is not a whole byte count, so every primitive below must return without
  // writing.
  FullFramePixelBuffer odd(PixelFormat(12, 12, false, true, 15, 15, 15, 8, 4, 0), Rect(0, 0, 4, 4), nullptr,
                           frame.data());
  const u8 bits[] = {0xFF, 0xFF, 0xFF, 0xFF};
  rfb::fillRect(odd, odd.getRect(), 0);
  rfb::drawLine(odd, Point(0, 0), Point(3, 3), 0);
  rfb::drawRoundRect(odd, odd.getRect(), 1, 0);
  rfb::fillGradient(odd, odd.getRect(), {0, 0, 0}, {0, 0, 0});
  rfb::fillMask(odd, odd.getRect(), 0, bits, 1, 0);
  rfb::xorRect(odd, odd.getRect(), 0xFF);
  // All 16 bytes keep their 0x5A, so no primitive wrote into the frame.
  EXPECT_EQ(frame, std::vector<u8>(16, 0x5A));
}

// A small panel painted with every primitive, written as a PNG.
TEST(Graphics, ScreenshotOfTheDrawingPrimitives) {
  ManagedPixelBuffer pb(PixelFormat::bgr888(), Rect(0, 0, 160, 100));
  // Converts an RGB triple to a pixel in the buffer's format.
  auto colour = [&](rfb::u32 r, rfb::u32 g, rfb::u32 b) {
    const rfb::u32 rgb[3] = {r, g, b};
    return pb.pixelFromRGB(rgb);
  };
  rfb::fillRect(pb, pb.getRect(), colour(236, 236, 236));
  rfb::fillGradient(pb, Rect(0, 0, 160, 20), {250, 250, 255}, {170, 190, 225});
  rfb::drawLine(pb, Point(0, 20), Point(160, 20), colour(120, 130, 150));
  // A push button.
  FullFramePixelBuffer button(pb, Rect(10, 30, 70, 54));
  rfb::fillGradient(button, Rect(1, 1, 59, 23), {255, 255, 255}, {215, 215, 215});
  rfb::drawRoundRect(button, Rect(0, 0, 60, 24), 3, colour(110, 110, 110));
  // A check box with a check mark from a one-bit mask.
  FullFramePixelBuffer check(pb, Rect(84, 33, 102, 51));
  rfb::fillRect(check, Rect(0, 0, 18, 18), colour(255, 255, 255));
  rfb::frameRect(check, Rect(0, 0, 18, 18), colour(90, 90, 90), 1);
  const u8 mark[] = {0x00, 0x00, 0x00, 0x20, 0x00, 0x60, 0x00, 0xC0, 0x01, 0x80, 0x83, 0x00, 0xC6, 0x00,
                     0x6C, 0x00, 0x38, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00};
  // The mask is 12 by 12 pixels, two bytes per row.
  rfb::fillMask(check, Rect(3, 3, 15, 15), colour(30, 100, 200), mark, 0, 0);
  // A fan of lines and a focus frame around it, partly outside the panel.
  for (int i = 0; i <= 8; i++)
    rfb::drawLine(pb, Point(120, 90), Point(112 + i * 6, 28 + (i % 2) * 4), colour(200, 60 + i * 20, 40));
  // The frame's right and bottom edges lie outside the 160 by 100 panel and are clipped.
  rfb::frameRect(pb, Rect(108, 24, 170, 96), colour(40, 40, 40), 2);
  // XOR with white inverts a band across the lower part of the button.
  rfb::xorRect(pb, Rect(10, 60, 70, 64), 0xFFFFFF);
  std::string path = rfbtest::writePng(pb, "graphics-primitives.png", 4);
  // An empty path means the PNG was not written.
  ASSERT_FALSE(path.empty());
  // The button's rounded corner leaves its corner pixel to the background.
  EXPECT_EQ(pb.getPixel(Point(10, 30)), colour(236, 236, 236));
  EXPECT_EQ(pb.getPixel(Point(13, 30)), colour(110, 110, 110));
}

// Round outlines of every radius, lines in every octant and a gradient on a
// colour-mapped buffer, written as a PNG.
TEST(Graphics, ScreenshotOfOutlinesLinesAndAColourMappedGradient) {
  rfb::ColorCubeOrth cube(6, 6, 6);
  // An 8-bit palette buffer whose colours come from a 6 by 6 by 6 cube.
  ManagedPixelBuffer pb(PixelFormat::pal8(), Rect(0, 0, 120, 64), &cube);
  auto colour = [&](rfb::u32 r, rfb::u32 g, rfb::u32 b) {
    const rfb::u32 rgb[3] = {r, g, b};
    return pb.pixelFromRGB(rgb);
  };
  rfb::fillRect(pb, pb.getRect(), colour(255, 255, 255));
  for (int radius = 0; radius < 6; radius++)
    rfb::drawRoundRect(pb, Rect(4 + radius * 19, 4, 20 + radius * 19, 20), radius, colour(0, 0, 0));
  for (int i = 0; i < 16; i++) {
    double angle = i * 3.14159265 / 8;
    // Truncating cos and sin to int puts the end points in all eight octants around (30, 42).
    Point end(30 + int(24 * std::cos(angle)), 42 + int(18 * std::sin(angle)));
    rfb::drawLine(pb, Point(30, 42), end, colour(i * 16, 0, 255 - i * 16));
  }
  rfb::fillGradient(pb, Rect(64, 26, 116, 60), {255, 255, 0}, {0, 0, 255});
  std::string path = rfbtest::writePng(pb, "graphics-outlines.png", 5);
  ASSERT_FALSE(path.empty());
  // The corners of the radius-0 outline are drawn, those of radius 1 not.
  EXPECT_EQ(pb.getPixel(Point(4, 4)), colour(0, 0, 0));
  // (23, 4) is the top right corner of the radius-1 outline.
  EXPECT_EQ(pb.getPixel(Point(23, 4)), colour(255, 255, 255));
}

}  // namespace

// Test files are compiled in batches: the macro ends with this file.
#undef EXPECT_PICTURE
