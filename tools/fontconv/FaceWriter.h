// Writing faces of the bitmap font format that tdutil::FontWylBm reads: a
// face is assembled glyph by glyph in memory, then encoded (big-endian header,
// block table, 10-byte glyph records, 1-bit glyph bitmaps) and gzip-compressed
// without a time stamp or file name, so the same face always gives the same
// bytes. Used by the font converter and by the tests that build small faces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace fontconv {

constexpr uint8_t kFaceMagic[4] = {0x7C, 0xCF, 0x0C, 0x72};
constexpr uint32_t kBlockCodePoints = 128;
constexpr int kRecordBytes = 10;
constexpr int kMaxBlocks = 1023;

struct GlyphImage {
  uint16_t advance = 0;
  int8_t xOffset = 0;  // from the pen position
  int8_t yOffset = 0;  // from the top of the line
  uint8_t width = 0;
  uint8_t height = 0;
  // height rows of (width + 7) / 8 bytes, leftmost pixel in the top bit.
  std::vector<uint8_t> rows;

  static int rowBytes(int width) { return (width + 7) / 8; }
  bool pixel(int x, int y) const {
    return (rows[size_t(y) * rowBytes(width) + x / 8] >> (7 - x % 8)) & 1;
  }
  void setPixel(int x, int y) { rows[size_t(y) * rowBytes(width) + x / 8] |= uint8_t(0x80 >> (x % 8)); }
  // A glyph of that size with every pixel clear.
  static GlyphImage blank(uint16_t advance, int8_t xOffset, int8_t yOffset, uint8_t width,
                          uint8_t height);
};

class FaceImage {
public:
  FaceImage(uint16_t ascent, uint16_t descent) : ascent_(ascent), descent_(descent) {}

  uint16_t ascent() const { return ascent_; }
  uint16_t descent() const { return descent_; }

  // Glyph 0, drawn for every code point without a glyph of its own.
  void setFallback(GlyphImage glyph) { glyphs_[0] = std::move(glyph); }
  // Code points from 128 up add their block to the table.
  void setGlyph(uint32_t codePoint, GlyphImage glyph);
  // A block in the table even without glyphs (its code points get the fallback).
  void addBlock(uint32_t codePoint);

  const std::vector<uint32_t>& blocks() const { return blocks_; }
  // The glyph of a code point, or the fallback glyph (empty when there is none).
  const GlyphImage& glyph(uint32_t codePoint) const;

  // The face file, uncompressed. Blocks keep the order they were added in;
  // equal bitmaps are stored once.
  std::vector<uint8_t> encode() const;

private:
  uint16_t ascent_;
  uint16_t descent_;
  std::vector<uint32_t> blocks_;
  std::map<uint32_t, GlyphImage> glyphs_;
};

// A gzip member of the data: best compression, time stamp 0, no file name.
std::vector<uint8_t> gzipCompress(const std::vector<uint8_t>& data);

}  // namespace fontconv
