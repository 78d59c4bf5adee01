#include "tdutil/FontWylBm.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "plat/Exception.h"
#include "plat/Resources.h"
#include "rdr/InStream.h"
#include "rdr/MemInStream.h"
#include "rdr/ZlibInStream.h"
#include "rfb/Graphics.h"

namespace tdutil {

namespace {

constexpr uint8_t kMagic[4] = {0x7C, 0xCF, 0x0C, 0x72};
constexpr uint32_t kEndMark = 0xFFFFFFFF;
constexpr int kBlockSize = 128;
// Bitmap bytes read between two checkpoints; well below the inflater's buffer.
constexpr size_t kReadChunk = 4096;

// Faces by name; loaded on the user-interface thread only, so without a lock.
std::map<std::string, std::shared_ptr<FontWylBm>> fontCache;

}  // namespace

FontWylBm::FontWylBm(rdr::InStream& in) : Font(0, 0) {
  uint8_t magic[4];
  in.readBytes(magic, 4);
  if (memcmp(magic, kMagic, 4) != 0)
    throw plat::Exception("Bad font data");
  int ascent = in.readU16();
  int descent = in.readU16();
  lineHeight_ = ascent + descent;
  ascent_ = ascent;

  int nBlocks = in.readU16();
  if (nBlocks > kMaxBlocks)
    throw plat::Exception("Bad font data");
  blocks_.reserve(size_t(nBlocks) + 2);
  blocks_.push_back(0);
  for (int i = 0; i < nBlocks; i++)
    blocks_.push_back(in.readU32());
  blocks_.push_back(kEndMark);

  // The bitmap area reaches to the end of the last glyph; 64 bits, so that no
  // record can wrap the sum around.
  uint64_t area = 0;
  glyphs_.resize(size_t(nBlocks + 1) * kBlockSize);
  for (Glyph& g : glyphs_) {
    // The inflating stream keeps the bytes since the last checkpoint: let it
    // drop what has been parsed.
    in.setCheckpoint();
    g.offset = in.readU32();
    g.advance = in.readU16();
    g.xOffset = int8_t(in.readU8());
    g.yOffset = int8_t(in.readU8());
    g.width = in.readU8();
    g.height = in.readU8();
    uint64_t glyphEnd = uint64_t(g.offset) + uint64_t((g.width + 7) / 8) * g.height;
    if (glyphEnd > kMaxBitmapArea)
      throw plat::Exception("Bad font data");
    area = std::max(area, glyphEnd);
  }
  bitmaps_.resize(size_t(area));
  for (size_t done = 0; done < bitmaps_.size();) {
    in.setCheckpoint();
    int chunk = int(std::min<size_t>(bitmaps_.size() - done, kReadChunk));
    in.readBytes(bitmaps_.data() + done, chunk);
    done += size_t(chunk);
  }
}

int FontWylBm::recordIndex(unsigned c) const {
  if (c < kBlockSize)
    return int(c);
  if (c > 0x10FFFF)  // the malformed-UTF-8 marker among others
    return 0;
  uint32_t start = c & ~uint32_t(kBlockSize - 1);
  for (size_t i = 1; blocks_[i] != kEndMark; i++) {
    if (blocks_[i] == start)
      return int(i) * kBlockSize + int(c & (kBlockSize - 1));
  }
  return 0;
}

void FontWylBm::drawChar(rfb::WritablePixelBuffer& pb, unsigned codePoint, const rfb::Point& pos,
                         rfb::Pixel pixel) const {
  const Glyph& g = glyph(codePoint);
  if (!g.width || !g.height)
    return;
  int x = pos.x + g.xOffset;
  int y = pos.y + g.yOffset;
  rfb::fillMask(pb, rfb::Rect(x, y, x + g.width, y + g.height), pixel, bitmap(g), 0, 0);
}

std::shared_ptr<FontWylBm> loadFont(const char* name) {
  auto cached = fontCache.find(name);
  if (cached != fontCache.end())
    return cached->second;
  try {
    std::string resourceName = std::string(name) + ".gz";
    plat::Resource res = plat::findResource(resourceName.c_str());
    if (!res.data)
      throw plat::Exception("resource not found");
    rdr::MemInStream compressed(res.data, size_t(res.size));
    rdr::ZlibInStream in(0, true);
    in.setUnderlying(&compressed);
    auto face = std::make_shared<FontWylBm>(in);
    fontCache.emplace(name, face);
    return face;
  } catch (const plat::Exception& e) {
    throw plat::Exception(1, "Failed to read font %s: %s", name, e.message());
  }
}

FontCacheTestGuard::FontCacheTestGuard() : saved_(fontCache) {}

FontCacheTestGuard::~FontCacheTestGuard() { fontCache = std::move(saved_); }

}  // namespace tdutil
