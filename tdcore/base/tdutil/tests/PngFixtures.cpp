/*
 * Writes small PNG files with libpng's writer and predicts what a decoder must produce from them.
 * sampleAt supplies every raw sample that writePng stores and also feeds expectedPixel, so the
 * prediction follows from the same numbers; to8 mirrors libpng's expansion of low depths and
 * stripping of 16-bit samples. libpng reports writer errors through onError, which stores the
 * message and longjmps back into writeJob; writePng then turns that into a std::runtime_error.
 * splitChunks, joinChunks and chunkCrc take a file apart and rebuild it so that tests can alter
 * single chunks.
 */
#include "PngFixtures.h"

#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace tdutil::testing {

namespace {

int channelsOf(int colourType) {
  switch (colourType) {
  case PNG_COLOR_TYPE_GRAY: return 1;
  case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
  case PNG_COLOR_TYPE_RGB: return 3;
  case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
  // A palette image stores one index sample per pixel.
  default: return 1;  // palette index
  }
}

// A sample of `depth` bits as 8 bits, as libpng's expansion and 16-bit
// stripping make it.
uint8_t to8(unsigned v, int depth) {
  // Low depths are replicated to fill 8 bits; for example, depth 2 value 2 gives 2 * 0x55 = 0xaa.
  // Depth 16 keeps the high byte.
  switch (depth) {
  case 1: return v ? 255 : 0;
  case 2: return uint8_t(v * 0x55);
  case 4: return uint8_t(v * 0x11);
  case 16: return uint8_t(v >> 8);
  default: return uint8_t(v);
  }
}

// Palette entry i of a palette image.
Bgra paletteColour(int i) {
  // Each byte wraps modulo 256, so all 256 entries of an 8-bit palette get values.
  return {uint8_t(255 - i * 7), uint8_t(i * 37 + 11), uint8_t(i * 91 + 3), uint8_t(i * 53 + 19)};
}

// The grey value or colour that tRNS makes transparent: the sample of pixel (1, 0).
struct Key {
  // For RGB the key uses all three channels; grey uses only v[0].
  unsigned v[3];
};
Key transparentKey(const PngSpec& s) {
  Key k{};
  // The key is pixel (1, 0)'s own samples, so that pixel is always transparent in tRNS fixtures.
  for (int c = 0; c < 3; ++c)
    k.v[c] = sampleAt(1, 0, c, s.bitDepth);
  return k;
}

struct ErrorText {
  char text[200] = "";
};

void onError(png_structp png, png_const_charp message) {
  // The ErrorText was passed as the error pointer to png_create_write_struct, and 200 is its
  // buffer size. The jump lands at the setjmp in writeJob.
  snprintf(static_cast<ErrorText*>(png_get_error_ptr(png))->text, 200, "%s", message);
  png_longjmp(png, 1);
}

void onWrite(png_structp png, png_bytep data, size_t n) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  // libpng hands over output in pieces; they are appended in order to the caller's vector.
  out->insert(out->end(), data, data + n);
}

void onFlush(png_structp) {}

// The pointers refer to writePng's locals, which must stay alive until writeJob returns.
struct Job {
  const PngSpec* spec;
  const png_color* plte;
  int nPlte;
  const png_byte* trns;
  int nTrns;
  const png_color_16* trnsColour;
  png_bytepp rows;
  std::vector<uint8_t>* out;
};

// No locals with destructors: the writer's error jump lands here.
bool writeJob(png_structp png, png_infop info, const Job* job) {
  // A nonzero return means onError jumped here after a libpng failure.
  if (setjmp(png_jmpbuf(png)))
    return false;
  const PngSpec& s = *job->spec;
  png_set_write_fn(png, job->out, onWrite, onFlush);
  png_set_IHDR(png, info, png_uint_32(s.width), png_uint_32(s.height), s.bitDepth, s.colourType,
               s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (job->nPlte)
    png_set_PLTE(png, info, job->plte, job->nPlte);
  // A palette sends one alpha per entry, and grey or RGB sends the key colour instead.
  if (job->nTrns || job->trnsColour)
    png_set_tRNS(png, info, job->trns, job->nTrns, job->trnsColour);
  png_write_info(png, info);
  png_write_image(png, job->rows);
  png_write_end(png, nullptr);
  return true;
}

void putSample(std::vector<uint8_t>& row, int index, unsigned v, int depth) {
  // 16-bit samples are stored big-endian.
  if (depth == 16) {
    row[size_t(index) * 2] = uint8_t(v >> 8);
    row[size_t(index) * 2 + 1] = uint8_t(v);
  } else if (depth == 8) {
    row[size_t(index)] = uint8_t(v);
  } else {
    // Sub-byte samples are packed from the most significant bits. For example, depth 2 index 5
    // lands in byte 1 at shift 8 - 2 * 2 = 4. The |= relies on the row starting zeroed.
    int perByte = 8 / depth;
    int shift = 8 - depth * (index % perByte + 1);
    row[size_t(index / perByte)] |= uint8_t(v << shift);
  }
}

}  // namespace

unsigned sampleAt(int x, int y, int c, int bitDepth) {
  unsigned range = 1u << bitDepth;
  unsigned v = unsigned(x * 97 + y * 57 + c * 113 + x * y * 13) * 2654435761u;
  // The result is always below 2^bitDepth, so it is a valid sample and a valid palette index.
  return (v >> 7) % range;
}

std::vector<uint8_t> writePng(const PngSpec& s) {
  const int channels = channelsOf(s.colourType);
  std::vector<std::vector<uint8_t>> rows(static_cast<size_t>(s.height));
  std::vector<png_bytep> rowPointers;
  for (int y = 0; y < s.height; ++y) {
    std::vector<uint8_t>& row = rows[size_t(y)];
    // Rows round up to whole bytes; for example, 7 grey pixels at 1 bit take (7 + 7) / 8 = 1 byte.
    row.assign((size_t(s.width) * size_t(channels) * size_t(s.bitDepth) + 7) / 8, 0);
    for (int x = 0; x < s.width; ++x) {
      for (int c = 0; c < channels; ++c)
        putSample(row, x * channels + c, sampleAt(x, y, c, s.bitDepth), s.bitDepth);
    }
    // rows is sized before the loop and never resized, so these pointers stay valid during the
    // write.
    rowPointers.push_back(row.data());
  }
  std::vector<png_color> plte;
  std::vector<png_byte> trns;
  png_color_16 key{};
  bool haveKey = false;
  if (s.colourType == PNG_COLOR_TYPE_PALETTE) {
    // 2^depth entries cover every index sampleAt can produce.
    for (int i = 0; i < (1 << s.bitDepth); ++i) {
      Bgra c = paletteColour(i);
      plte.push_back({c.r, c.g, c.b});
      if (s.transparency)
        trns.push_back(c.a);
    }
  } else if (s.transparency) {
    Key k = transparentKey(s);
    // Grey images read only the gray field and RGB images only red, green and blue, so filling all
    // four serves both.
    key.gray = png_uint_16(k.v[0]);
    key.red = png_uint_16(k.v[0]);
    key.green = png_uint_16(k.v[1]);
    key.blue = png_uint_16(k.v[2]);
    haveKey = true;
  }
  std::vector<uint8_t> out;
  ErrorText error;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, onError, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  Job job{&s, plte.data(), int(plte.size()), trns.data(), int(trns.size()), haveKey ? &key : nullptr,
          rowPointers.data(), &out};
  // writeJob runs only when both structs were created; otherwise ok is false and the empty error
  // text is reported.
  bool ok = info && writeJob(png, info, &job);
  png_destroy_write_struct(&png, &info);
  if (!ok)
    throw std::runtime_error(std::string("writing ") + describe(s) + ": " + error.text);
  return out;
}

bool expectAlpha(const PngSpec& s) {
  return s.transparency || (s.colourType & PNG_COLOR_MASK_ALPHA) != 0;
}

Bgra expectedPixel(const PngSpec& s, int x, int y) {
  const int d = s.bitDepth;
  Bgra p{};
  switch (s.colourType) {
  case PNG_COLOR_TYPE_PALETTE: {
    Bgra c = paletteColour(int(sampleAt(x, y, 0, d)));
    // Palettes without tRNS give alpha 0, as for every image without alpha.
    return {c.b, c.g, c.r, uint8_t(s.transparency ? c.a : 0)};
  }
  case PNG_COLOR_TYPE_GRAY:
  case PNG_COLOR_TYPE_GRAY_ALPHA: {
    unsigned v = sampleAt(x, y, 0, d);
    uint8_t g = to8(v, d);
    p = {g, g, g, 0};
    if (s.colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
      p.a = to8(sampleAt(x, y, 1, d), d);
    else if (s.transparency)
      p.a = v == transparentKey(s).v[0] ? 0 : 255;
    return p;
  }
  default: {
    unsigned r = sampleAt(x, y, 0, d), g = sampleAt(x, y, 1, d), b = sampleAt(x, y, 2, d);
    p = {to8(b, d), to8(g, d), to8(r, d), 0};
    if (s.colourType == PNG_COLOR_TYPE_RGB_ALPHA) {
      p.a = to8(sampleAt(x, y, 3, d), d);
    } else if (s.transparency) {
      Key k = transparentKey(s);
      p.a = (r == k.v[0] && g == k.v[1] && b == k.v[2]) ? 0 : 255;
    }
    return p;
  }
  }
}

std::string describe(const PngSpec& s) {
  char text[120];
  snprintf(text, sizeof text, "type %d depth %d %dx%d%s%s", s.colourType, s.bitDepth, s.width, s.height,
           s.interlaced ? " interlaced" : "", s.transparency ? " tRNS" : "");
  return text;
}

std::vector<PngSpec> allPngSpecs() {
  struct TypeDepths {
    int type;
    std::vector<int> depths;
    bool canHaveTrns;
  };
  // Colour types with an alpha channel cannot carry tRNS, so they are built without it.
  const TypeDepths types[] = {
      {PNG_COLOR_TYPE_GRAY, {1, 2, 4, 8, 16}, true},
      {PNG_COLOR_TYPE_RGB, {8, 16}, true},
      {PNG_COLOR_TYPE_PALETTE, {1, 2, 4, 8}, true},
      {PNG_COLOR_TYPE_GRAY_ALPHA, {8, 16}, false},
      {PNG_COLOR_TYPE_RGB_ALPHA, {8, 16}, false},
  };
  std::vector<PngSpec> all;
  for (const TypeDepths& t : types) {
    for (int depth : t.depths) {
      for (bool trns : {false, true}) {
        if (trns && !t.canHaveTrns)
          continue;
        for (bool interlaced : {false, true}) {
          PngSpec s;
          s.colourType = t.type;
          s.bitDepth = depth;
          s.transparency = trns;
          s.interlaced = interlaced;
          // Odd sizes: partial bytes at the row ends and every Adam7 pass
          // present.
          s.width = interlaced ? 11 : 7;
          s.height = interlaced ? 9 : 3;
          all.push_back(s);
        }
      }
    }
  }
  return all;
}

uint32_t chunkCrc(const std::string& type, const std::vector<uint8_t>& data) {
  // The PNG CRC covers the 4 type bytes and the data, but not the length field.
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type.data()), 4);
  crc = crc32(crc, data.data(), uInt(data.size()));
  return uint32_t(crc);
}

std::vector<Chunk> splitChunks(const std::vector<uint8_t>& file) {
  std::vector<Chunk> chunks;
  // Position 8 skips the signature.
  size_t pos = 8;
  auto be32 = [&](size_t at) {
    return uint32_t(file[at]) << 24 | uint32_t(file[at + 1]) << 16 | uint32_t(file[at + 2]) << 8 | file[at + 3];
  };
  // Each chunk needs at least 12 bytes (length, type and CRC), so a trailing partial chunk is
  // ignored.
  while (pos + 12 <= file.size()) {
    uint32_t length = be32(pos);
    Chunk c;
    c.type.assign(reinterpret_cast<const char*>(&file[pos + 4]), 4);
    c.data.assign(file.begin() + long(pos + 8), file.begin() + long(pos + 8 + length));
    c.crc = be32(pos + 8 + length);
    chunks.push_back(std::move(c));
    pos += 12 + length;
  }
  return chunks;
}

std::vector<uint8_t> joinChunks(const std::vector<Chunk>& chunks) {
  // The standard 8-byte PNG signature, followed by each chunk as a big-endian length, the type,
  // the data and a big-endian CRC.
  std::vector<uint8_t> file{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  auto put32 = [&](uint32_t v) {
    for (int shift : {24, 16, 8, 0})
      file.push_back(uint8_t(v >> shift));
  };
  for (const Chunk& c : chunks) {
    put32(uint32_t(c.data.size()));
    file.insert(file.end(), c.type.begin(), c.type.end());
    file.insert(file.end(), c.data.begin(), c.data.end());
    put32(c.crc);
  }
  return file;
}

}  // namespace tdutil::testing
