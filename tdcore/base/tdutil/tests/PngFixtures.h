// Test fixtures: small PNG files written at test time with libpng's writer in
// any colour type, bit depth and interlace method, with the pixels that our
// loader must produce from them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tdutil::testing {

struct PngSpec {
  int width = 5;
  int height = 3;
  int colourType = 2;   // PNG_COLOR_TYPE_*
  int bitDepth = 8;
  bool interlaced = false;
  bool transparency = false;  // a tRNS chunk (palette alpha, or one transparent grey or colour)
};

// Sample values of channel c at (x, y) for a depth: deterministic, spread
// over the whole range, different for neighbouring pixels and channels.
unsigned sampleAt(int x, int y, int c, int bitDepth);

// The file bytes for these settings (pixels from sampleAt; palettes of
// 2^depth entries).
std::vector<uint8_t> writePng(const PngSpec& spec);

// What the loader stores for pixel (x, y): bytes blue, green, red and alpha
// (or 0 for images without alpha), before premultiplication.
struct Bgra {
  uint8_t b, g, r, a;
  bool operator==(const Bgra&) const = default;
};
Bgra expectedPixel(const PngSpec& spec, int x, int y);
// Whether the loaded image has an alpha channel.
bool expectAlpha(const PngSpec& spec);

std::string describe(const PngSpec& spec);

// Every valid combination of colour type, bit depth and transparency, plain
// and interlaced.
std::vector<PngSpec> allPngSpecs();

// A file with its chunks taken apart, to damage it on purpose.
struct Chunk {
  std::string type;
  std::vector<uint8_t> data;
  uint32_t crc;
};
std::vector<Chunk> splitChunks(const std::vector<uint8_t>& file);
std::vector<uint8_t> joinChunks(const std::vector<Chunk>& chunks);
// The CRC a chunk of that type and data must carry.
uint32_t chunkCrc(const std::string& type, const std::vector<uint8_t>& data);

}  // namespace tdutil::testing
