/*
 * Builds bitmap font face files. Glyphs go into a FaceImage through setGlyph and setFallback, and
 * the block table grows through addBlock; encode then serializes the face. The output is the magic
 * bytes, ascent, descent, block count and block starts, followed by 10-byte records for block 0
 * and then for each listed block in table order, and finally the deduplicated bitmap bytes.
 * gzipCompress wraps the result with a single deflate call.
 */
#include "FaceWriter.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace fontconv {

namespace {

// Big-endian: 0x1234 becomes 0x12, 0x34. Bits above 16 are lost.
void putU16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v >> 8));
  out.push_back(uint8_t(v));
}

void putU32(std::vector<uint8_t>& out, uint32_t v) {
  putU16(out, v >> 16);
  putU16(out, v & 0xffff);
}

// Returned when neither the code point nor a fallback has a glyph. All its fields are zero and its
// rows are empty.
const GlyphImage kNoGlyph;

}  // namespace

GlyphImage GlyphImage::blank(uint16_t advance, int8_t xOffset, int8_t yOffset, uint8_t width,
                             uint8_t height) {
  GlyphImage g;
  g.advance = advance;
  g.xOffset = xOffset;
  g.yOffset = yOffset;
  g.width = width;
  g.height = height;
  // The rows are zero-filled. For example, width 10 and height 3 give 2 bytes per row, 6 bytes in
  // all.
  g.rows.assign(size_t(rowBytes(width)) * height, 0);
  return g;
}

void FaceImage::setGlyph(uint32_t codePoint, GlyphImage glyph) {
  // The size check runs before addBlock, so a rejected glyph leaves the face unchanged.
  if (glyph.rows.size() != size_t(GlyphImage::rowBytes(glyph.width)) * glyph.height)
    throw std::invalid_argument("glyph rows do not match its size");
  addBlock(codePoint);
  glyphs_[codePoint] = std::move(glyph);
}

void FaceImage::addBlock(uint32_t codePoint) {
  // Rounds down to a multiple of 128: 500 gives 384. Block 0 is never listed, because encode
  // always writes it first, and a duplicate start is ignored.
  uint32_t start = codePoint & ~(kBlockCodePoints - 1);
  if (start == 0 || std::find(blocks_.begin(), blocks_.end(), start) != blocks_.end())
    return;
  if (blocks_.size() >= size_t(kMaxBlocks))
    throw std::length_error("more than 1023 blocks");
  blocks_.push_back(start);
}

const GlyphImage& FaceImage::glyph(uint32_t codePoint) const {
  auto it = glyphs_.find(codePoint);
  if (it == glyphs_.end())
    it = glyphs_.find(0);
  return it == glyphs_.end() ? kNoGlyph : it->second;
}

std::vector<uint8_t> FaceImage::encode() const {
  std::vector<uint8_t> out(kFaceMagic, kFaceMagic + 4);
  putU16(out, ascent_);
  putU16(out, descent_);
  putU16(out, uint32_t(blocks_.size()));
  for (uint32_t start : blocks_)
    putU32(out, start);

  std::vector<uint8_t> bitmaps;
  std::map<std::vector<uint8_t>, uint32_t> stored;
  auto recordOf = [&](const GlyphImage& g) {
    uint32_t offset = 0;
    if (!g.rows.empty()) {
      // Identical bitmaps share one offset into the bitmap area. Empty glyphs store offset 0 and
      // add no bytes.
      auto [it, added] = stored.emplace(g.rows, uint32_t(bitmaps.size()));
      if (added)
        bitmaps.insert(bitmaps.end(), g.rows.begin(), g.rows.end());
      offset = it->second;
    }
    putU32(out, offset);
    putU16(out, g.advance);
    out.push_back(uint8_t(g.xOffset));
    out.push_back(uint8_t(g.yOffset));
    out.push_back(g.width);
    out.push_back(g.height);
  };
  // The record count is 128 × (1 + block count), in this order, so a record's position is
  // determined by its block's place in the table.
  for (uint32_t cp = 0; cp < kBlockCodePoints; cp++)
    recordOf(glyph(cp));
  for (uint32_t start : blocks_) {
    for (uint32_t cp = start; cp < start + kBlockCodePoints; cp++)
      recordOf(glyph(cp));
  }
  out.insert(out.end(), bitmaps.begin(), bitmaps.end());
  return out;
}

std::vector<uint8_t> gzipCompress(const std::vector<uint8_t>& data) {
  z_stream zs{};
  // Window bits 15 + 16: a gzip wrapper whose header has time stamp 0 and no name.
  if (deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2 failed");
  // The extra room lets a single deflate call with Z_FINISH hold the whole output. If the call
  // ends without Z_STREAM_END, it throws.
  std::vector<uint8_t> out(deflateBound(&zs, uLong(data.size())) + 32);
  zs.next_in = const_cast<Bytef*>(data.data());
  zs.avail_in = uInt(data.size());
  zs.next_out = out.data();
  zs.avail_out = uInt(out.size());
  int result = deflate(&zs, Z_FINISH);
  // total_out is read before deflateEnd frees the stream.
  size_t produced = zs.total_out;
  deflateEnd(&zs);
  if (result != Z_STREAM_END)
    throw std::runtime_error("deflate failed: " + std::to_string(result));
  out.resize(produced);
  return out;
}

}  // namespace fontconv
