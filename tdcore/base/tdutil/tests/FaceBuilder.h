// Small faces for the font tests, written in the face format by the font
// converter's writer and parsed back into a tdutil::FontWylBm.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "FaceWriter.h"
#include "rdr/MemInStream.h"
#include "tdutil/FontWylBm.h"

namespace facetest {

// A glyph from picture rows: '#' is a set pixel, anything else clear.
inline fontconv::GlyphImage glyph(int advance, int xOffset, int yOffset,
                                  std::initializer_list<const char*> rows) {
  int width = 0;
  for (const char* row : rows)
    width = std::max(width, int(std::string(row).size()));
  auto g = fontconv::GlyphImage::blank(uint16_t(advance), int8_t(xOffset), int8_t(yOffset), uint8_t(width),
                                       uint8_t(rows.size()));
  int y = 0;
  for (const char* row : rows) {
    for (int x = 0; row[x]; x++) {
      if (row[x] == '#')
        g.setPixel(x, y);
    }
    y++;
  }
  return g;
}

// A face in which every character is `unit` pixels wide and draws nothing:
// only an empty fallback glyph and no blocks.
inline fontconv::FaceImage unitFace(int unit, int ascent = 4, int descent = 1) {
  fontconv::FaceImage face{uint16_t(ascent), uint16_t(descent)};
  face.setFallback(fontconv::GlyphImage::blank(uint16_t(unit), 0, int8_t(ascent - 1), 0, 0));
  return face;
}

inline std::unique_ptr<tdutil::FontWylBm> parse(const std::vector<uint8_t>& bytes) {
  rdr::MemInStream in(bytes.data(), bytes.size());
  return std::make_unique<tdutil::FontWylBm>(in);
}

inline std::unique_ptr<tdutil::FontWylBm> parse(const fontconv::FaceImage& face) { return parse(face.encode()); }

}  // namespace facetest
