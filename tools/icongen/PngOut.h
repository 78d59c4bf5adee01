// Writing a canvas as a PNG file of a given colour type, and comparing two PNG
// files by what they hold.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Raster.h"

namespace icongen {

enum class PngKind {
  Rgba,       // 8-bit RGB with alpha
  GreyAlpha,  // 8-bit grey with alpha
  Palette8,   // 8-bit palette with tRNS transparency
  Palette4,   // 4-bit palette with tRNS transparency
};

// The PNG file bytes of the canvas, deterministic for equal canvases.
std::vector<uint8_t> encodePng(const Canvas& canvas, PngKind kind);

// Decodes a PNG file to the header fields, palette, transparency and raw rows
// (no transformations), so that two files can be compared by content; false
// with `error` set when the file does not decode.
struct PngContent {
  uint32_t width = 0, height = 0;
  int bitDepth = 0, colourType = 0, interlace = 0;
  std::vector<uint8_t> palette;       // r, g, b triples
  std::vector<uint8_t> transparency;  // tRNS alpha values
  std::vector<uint8_t> rows;
  bool operator==(const PngContent&) const = default;
};
bool decodePng(const std::vector<uint8_t>& file, PngContent* out, std::string* errorText);

}  // namespace icongen
