// rfb::PixelFormat: how one pixel is stored: size, byte order, and either the
// position and width of its red, green, blue and alpha channels (true colour)
// or a colour-map index. A plain value with a 16-byte wire form, a short text
// form ("rgb565", "pal8") and a descriptive text for logs.
#pragma once

#include "rfb/Types.h"

namespace rdr {
class InStream;
class OutStream;
}  // namespace rdr

namespace rfb {

class PixelFormat {
public:
  // 8 bpp, depth 8, little-endian true colour bgr233.
  PixelFormat();
  PixelFormat(int bpp, int depth, bool bigEndian, bool trueColour, int redMax, int greenMax, int blueMax,
              int redShift, int greenShift, int blueShift, int alphaShift = 0, int alphaMax = 0);

  // Same storage: bpp, depth, byte order (ignored at 8 bpp), kind and, for
  // true colour, every max and shift.
  bool equal(const PixelFormat& other) const;
  bool isValid() const;
  // 8 bpp or little-endian (the host order).
  bool isNativeEndian() const { return bpp == 8 || !bigEndian; }
  // Every max below 256 and every shift a multiple of 8.
  bool isByteAligned() const;
  // Turns a big-endian format into the equivalent little-endian one; false
  // (unchanged) when the channels are not byte-aligned.
  bool makeNativeEndian();
  // Depth = the bits the channels (alpha included) occupy; true colour only.
  void updateDepth();

  // The 16-byte big-endian wire form. An alpha channel that the depth does
  // not count is dropped on reading.
  void read(rdr::InStream& is);
  void write(rdr::OutStream& os) const;

  // "rgbXYZ", "bgrXYZ" (digits 1 to 9) or "palN" (N 1 to 8), any case.
  [[nodiscard]] bool parse(const char* text);
  // Appends e.g. "depth 24 (32 bpp) little-endian rgb888" to the text in buf.
  static constexpr int kPrintSize = 128;
  void print(char* buf) const;

  static const PixelFormat& rgb888();
  static const PixelFormat& bgr888();
  static const PixelFormat& argb8888();
  static const PixelFormat& abgr8888();
  static const PixelFormat& rgb565();
  static const PixelFormat& rgb555();
  static const PixelFormat& rgb222();
  static const PixelFormat& rgb111();
  static const PixelFormat& pal8();

  u8 bpp;
  u8 depth;
  bool bigEndian;
  bool trueColour;
  u16 redMax;
  u16 greenMax;
  u16 blueMax;
  u16 alphaMax;
  u8 redShift;
  u8 greenShift;
  u8 blueShift;
  u8 alphaShift;
};

}  // namespace rfb
