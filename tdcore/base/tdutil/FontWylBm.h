// tdutil::FontWylBm: a bitmap face of the system's own format, read from a
// gzip-compressed built-in resource: line metrics, a table of blocks of 128
// code points, one 10-byte glyph record per code point of each block (block 0
// being U+0000 to U+007F) and the 1-bit glyph bitmaps. Glyph 0 is the fallback
// drawn for every code point that no block covers.
//
// Face file, big-endian: the magic 7C CF 0C 72; ascent (u16); descent (u16);
// the block count N (u16, at most 1023); N block starts (u32); (N + 1) x 128
// glyph records {bitmap offset u32, advance u16, x offset s8, y offset s8,
// width u8, height u8}; the bitmap area (at most 4 MiB), each glyph height
// rows of (width + 7) / 8 bytes, leftmost pixel in the top bit.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tdutil/Font.h"

namespace rdr {
class InStream;
}

namespace tdutil {

class FontWylBm : public Font {
public:
  static constexpr int kMaxBlocks = 1023;
  static constexpr uint64_t kMaxBitmapArea = 0x400000;

  struct Glyph {
    uint32_t offset;  // into the bitmap area
    uint16_t advance;
    int8_t xOffset;   // from the pen position
    int8_t yOffset;   // from the top of the line
    uint8_t width;
    uint8_t height;
  };

  // Parses a face; "Bad font data" for a wrong magic, too many blocks or a
  // bitmap area beyond 4 MiB; short input fails with the stream's error.
  explicit FontWylBm(rdr::InStream& in);

  void drawChar(rfb::WritablePixelBuffer& pb, unsigned codePoint, const rfb::Point& pos,
                rfb::Pixel pixel) const override;
  int charWidth(unsigned codePoint) const override { return glyph(codePoint).advance; }

  // The record of a code point: record c of block 0 below 128, else record
  // i x 128 + (c & 127) of the block table entry i that starts c's block, else 0.
  int recordIndex(unsigned codePoint) const;
  const Glyph& glyph(unsigned codePoint) const { return glyphs_[size_t(recordIndex(codePoint))]; }

  // Entry 0 is 0 (block 0), entries 1 to N the file's block starts, the last
  // the end mark 0xFFFFFFFF.
  const std::vector<uint32_t>& blockTable() const { return blocks_; }
  size_t bitmapAreaSize() const { return bitmaps_.size(); }
  // The bitmap rows of a glyph.
  const uint8_t* bitmap(const Glyph& g) const { return bitmaps_.data() + g.offset; }

private:
  std::vector<uint32_t> blocks_;
  std::vector<Glyph> glyphs_;
  std::vector<uint8_t> bitmaps_;
};

// The face of that name from the built-in resource "<name>.gz", read once and
// kept in a process-wide cache until exit. Throws "Failed to read font %s: %s"
// (with "resource not found" for a face without a resource); a failed face is
// not cached, so a later call tries again.
std::shared_ptr<FontWylBm> loadFont(const char* name);

// For tests: puts the face cache back, when it ends, as it was when it was
// made. Faces read meanwhile are forgotten (and freed unless held elsewhere),
// so that a later loadFont reads their resources anew; faces read before
// stay cached as they are.
class FontCacheTestGuard {
public:
  FontCacheTestGuard();
  ~FontCacheTestGuard();
  FontCacheTestGuard(const FontCacheTestGuard&) = delete;
  FontCacheTestGuard& operator=(const FontCacheTestGuard&) = delete;

private:
  std::map<std::string, std::shared_ptr<FontWylBm>> saved_;
};

}  // namespace tdutil
