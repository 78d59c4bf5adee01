/*
 * Turns a premultiplied canvas into PNG file bytes in memory and reads PNG bytes back into raw
 * header, palette and row data. encodePng first converts every pixel to straight 8-bit RGBA, then
 * packs rows by PngKind: RGBA as is, grey from a weighted channel sum, or palette indices from a
 * histogram quantised by choosePalette. The packed rows, palette and tRNS go to writePng through
 * an EncodeJob, and libpng writes through the Writer callback into a byte vector. In both
 * directions libpng errors go to onError, which stores the message in an ErrorText and long-jumps
 * back to the setjmp of the running step, which then returns false.
 */
#include "PngOut.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <array>
#include <cmath>
#include <map>
#include <stdexcept>

namespace icongen {

namespace {

using Rgba = std::array<uint8_t, 4>;

// Clamps to 0..1, scales to 0..255 and rounds to nearest, so 0.5 gives 127.5 and then 128.
uint8_t toByte(double v) { return uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

// Undoes premultiplication by dividing each colour channel by alpha. The test uses the rounded
// alpha, so an exact zero alpha is never divided by, and any pixel whose alpha rounds to 0 becomes
// all zeros, giving every clear pixel one shared histogram key.
Rgba straight(const Canvas::Pixel& p) {
  uint8_t a = toByte(p[3]);
  if (a == 0)
    return {0, 0, 0, 0};
  return {toByte(p[0] / p[3]), toByte(p[1] / p[3]), toByte(p[2] / p[3]), a};
}

// Colours are compared premultiplied, so that faint edge pixels of different
// hues count as close and opaque colours keep their full distance.
double distance(const std::array<double, 4>& a, const std::array<double, 4>& b) {
  // Squared distance; it is only compared, so no square root is taken.
  double d = 0;
  for (int c = 0; c < 4; ++c)
    d += (a[c] - b[c]) * (a[c] - b[c]);
  return d;
}

// Colour channels are scaled by alpha while alpha stays on its 0..255 scale, so all four axes span
// 0..255; for example {255, 0, 0, 128} becomes {128, 0, 0, 128}.
std::array<double, 4> premultiplied(const Rgba& c) {
  double a = c[3] / 255.0;
  return {c[0] * a, c[1] * a, c[2] * a, double(c[3])};
}

// One distinct colour of the histogram with its pixel count, the weight used by both median cut
// and k-means.
struct Entry {
  Rgba colour;
  long count;
};

// At most `limit` colours for the histogram: median cut on premultiplied
// values, then a few rounds of k-means. Full transparency keeps an exact
// entry of its own.
std::vector<Rgba> choosePalette(const std::map<uint32_t, long>& histogram, size_t limit) {
  std::vector<Entry> entries;
  bool haveClear = false;
  // Keys hold r, g, b and a from the high byte down, as built in encodePng. Every fully clear key
  // is left out of clustering and is covered by the single {0, 0, 0, 0} entry.
  for (auto [key, count] : histogram) {
    Rgba c{uint8_t(key >> 24), uint8_t(key >> 16), uint8_t(key >> 8), uint8_t(key)};
    if (c[3] == 0)
      haveClear = true;
    else
      entries.push_back({c, count});
  }
  std::vector<Rgba> palette;
  if (haveClear)
    palette.push_back({0, 0, 0, 0});
  // With the caller's limits of 16 or 256 this is 15 or 255 when a clear entry was added,
  // otherwise 16 or 256.
  size_t room = limit - palette.size();
  // Few enough distinct colours: the palette is exact and no quantisation happens.
  if (entries.size() <= room) {
    for (const Entry& e : entries)
      palette.push_back(e.colour);
    return palette;
  }

  // Median cut.
  std::vector<std::vector<Entry>> boxes{entries};
  // Each pass splits the one box, among all boxes with two or more entries, that has the widest
  // premultiplied spread on any channel. Splitting stops once there are `room` boxes or no box has
  // a positive spread.
  while (boxes.size() < room) {
    // boxes.size() marks that no box can be split yet.
    size_t best = boxes.size();
    double bestRange = 0;
    int bestChannel = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
      if (boxes[i].size() < 2)
        continue;
      for (int c = 0; c < 4; ++c) {
        double lo = 1e9, hi = -1e9;
        for (const Entry& e : boxes[i]) {
          double v = premultiplied(e.colour)[c];
          lo = std::min(lo, v);
          hi = std::max(hi, v);
        }
        if (hi - lo > bestRange) {
          bestRange = hi - lo;
          best = i;
          bestChannel = c;
        }
      }
    }
    if (best == boxes.size())
      break;
    std::vector<Entry>& b = boxes[best];
    // Sorts along the chosen channel. Ties fall back to the raw colour so that equal histograms
    // always give the same order and the same palette.
    std::sort(b.begin(), b.end(), [&](const Entry& x, const Entry& y) {
      double vx = premultiplied(x.colour)[bestChannel], vy = premultiplied(y.colour)[bestChannel];
      return vx != vy ? vx < vy : x.colour < y.colour;
    });
    long total = 0;
    for (const Entry& e : b)
      total += e.count;
    long run = 0;
    // The cut is the first index where the counts before it reach half the total, kept within
    // 1..size-1 so both halves are non-empty. For counts {5, 1, 1, 1}: total 8; at cut 1 the run
    // is 5 and 10 >= 8, so {5} splits from {1, 1, 1}.
    size_t cut = 1;
    for (; cut < b.size() - 1; ++cut) {
      run += b[cut - 1].count;
      if (run * 2 >= total)
        break;
    }
    // The upper half is copied before `b` is shrunk, and `b` is not used after push_back, which
    // may reallocate `boxes` and leave `b` dangling.
    std::vector<Entry> upper(b.begin() + long(cut), b.end());
    b.resize(cut);
    boxes.push_back(std::move(upper));
  }

  // Each starting centre is the count-weighted mean of its box in premultiplied space. n is
  // positive because every box holds at least one entry.
  std::vector<std::array<double, 4>> centres;
  for (const auto& b : boxes) {
    std::array<double, 4> sum{0, 0, 0, 0};
    long n = 0;
    for (const Entry& e : b) {
      auto p = premultiplied(e.colour);
      for (int c = 0; c < 4; ++c)
        sum[c] += p[c] * double(e.count);
      n += e.count;
    }
    for (double& v : sum)
      v /= double(n);
    centres.push_back(sum);
  }
  // Eight rounds of k-means over all entries, weighted by count. Ties go to the lower index, and a
  // centre that wins no entries keeps its previous position.
  for (int round = 0; round < 8; ++round) {
    std::vector<std::array<double, 4>> sums(centres.size(), {0, 0, 0, 0});
    std::vector<long> counts(centres.size(), 0);
    for (const Entry& e : entries) {
      auto p = premultiplied(e.colour);
      size_t k = 0;
      for (size_t i = 1; i < centres.size(); ++i) {
        if (distance(p, centres[i]) < distance(p, centres[k]))
          k = i;
      }
      for (int c = 0; c < 4; ++c)
        sums[k][c] += p[c] * double(e.count);
      counts[k] += e.count;
    }
    for (size_t i = 0; i < centres.size(); ++i) {
      if (counts[i] > 0) {
        for (int c = 0; c < 4; ++c)
          centres[i][c] = sums[i][c] / double(counts[i]);
      }
    }
  }
  for (const auto& m : centres) {
    // Clamping alpha to 1..255 avoids division by zero and keeps quantised colours from becoming
    // fully clear. A centre {64, 0, 0, 128} gives red 64 * 255 / 128 = 127.5, which rounds to 128.
    double a = std::clamp(m[3], 1.0, 255.0);
    palette.push_back({uint8_t(std::lround(std::clamp(m[0] * 255 / a, 0.0, 255.0))),
                       uint8_t(std::lround(std::clamp(m[1] * 255 / a, 0.0, 255.0))),
                       uint8_t(std::lround(std::clamp(m[2] * 255 / a, 0.0, 255.0))),
                       uint8_t(std::lround(a))});
  }
  return palette;
}

// libpng write target: each chunk of output is appended to `bytes`. Flush has nothing to do
// because the output stays in memory.
struct Writer {
  std::vector<uint8_t> bytes;
  static void write(png_structp png, png_bytep data, png_size_t n) {
    auto* self = static_cast<Writer*>(png_get_io_ptr(png));
    self->bytes.insert(self->bytes.end(), data, data + n);
  }
  static void flush(png_structp) {}
};

// libpng reports errors through a long jump; the frames that set the jump
// point hold only trivially destructible locals, so nothing is skipped.
struct ErrorText {
  char text[200] = "";
};

// "%s" keeps the message from being read as a format string, and snprintf cuts it to the buffer
// size. png_longjmp then returns control to the setjmp of the step that is running, which returns
// false.
void onError(png_structp png, png_const_charp message) {
  auto* sink = static_cast<ErrorText*>(png_get_error_ptr(png));
  snprintf(sink->text, sizeof sink->text, "%s", message);
  png_longjmp(png, 1);
}

// Warnings are dropped; only errors stop encoding or decoding.
void onWarning(png_structp, png_const_charp) {}

// All encoder inputs are passed as plain pointers and numbers, so the frame that sets the jump
// point holds no objects with destructors.
struct EncodeJob {
  int width, height, depth, colourType;
  const png_color* plte;
  int nPlte;
  const png_byte* trns;
  int nTrns;
  const std::vector<uint8_t>* rows;
  Writer* out;
};

bool writePng(png_structp png, png_infop info, const EncodeJob* job) {
  if (setjmp(png_jmpbuf(png)))
    return false;
  png_set_write_fn(png, job->out, Writer::write, Writer::flush);
  // Highest zlib compression, chosen for file size over speed.
  png_set_compression_level(png, 9);
  png_set_IHDR(png, info, png_uint_32(job->width), png_uint_32(job->height), job->depth,
               job->colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // PLTE and tRNS are only set for palette images, where encodePng fills them.
  if (job->nPlte > 0)
    png_set_PLTE(png, info, job->plte, job->nPlte);
  if (job->nTrns > 0)
    png_set_tRNS(png, info, job->trns, job->nTrns, nullptr);
  png_write_info(png, info);
  for (int y = 0; y < job->height; ++y)
    png_write_row(png, job->rows[y].data());
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

std::vector<uint8_t> encodePng(const Canvas& canvas, PngKind kind) {
  const int w = canvas.width();
  const int h = canvas.height();
  // Straight pixels in row order, pixel (x, y) at index y * w + x.
  std::vector<Rgba> pixels;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x)
      pixels.push_back(straight(canvas.at(x, y)));
  }

  int colourType = PNG_COLOR_TYPE_RGB_ALPHA;
  int depth = 8;
  std::vector<std::vector<uint8_t>> rows(static_cast<size_t>(h));
  std::vector<png_color> plte;
  std::vector<png_byte> trns;

  if (kind == PngKind::Rgba) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const Rgba& c = pixels[size_t(y) * size_t(w) + size_t(x)];
        rows[size_t(y)].insert(rows[size_t(y)].end(), c.begin(), c.end());
      }
    }
  } else if (kind == PngKind::GreyAlpha) {
    colourType = PNG_COLOR_TYPE_GRAY_ALPHA;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const Rgba& c = pixels[size_t(y) * size_t(w) + size_t(x)];
        // Channel weights are in ten-thousandths and add up to 10000, and the 5000 rounds to
        // nearest. White gives (255 * 10000 + 5000) / 10000 = 255.
        uint8_t grey = uint8_t((c[0] * 2126 + c[1] * 7152 + c[2] * 722 + 5000) / 10000);
        rows[size_t(y)].push_back(grey);
        rows[size_t(y)].push_back(c[3]);
      }
    }
  } else {
    colourType = PNG_COLOR_TYPE_PALETTE;
    // The bit depth also sets the palette limit: 1 << 4 = 16 or 1 << 8 = 256 entries.
    depth = kind == PngKind::Palette4 ? 4 : 8;
    std::map<uint32_t, long> histogram;
    for (const Rgba& c : pixels)
      ++histogram[uint32_t(c[0]) << 24 | uint32_t(c[1]) << 16 | uint32_t(c[2]) << 8 | c[3]];
    std::vector<Rgba> palette = choosePalette(histogram, size_t(1) << depth);
    // Entries with transparency first, so that tRNS stays short.
    std::stable_sort(palette.begin(), palette.end(),
                     [](const Rgba& a, const Rgba& b) { return (a[3] == 255) < (b[3] == 255); });
    // Every distinct colour maps to its nearest entry in the sorted palette, compared
    // premultiplied, with ties going to the lower index. Each index fits a byte because the
    // palette has at most 256 entries.
    std::map<uint32_t, uint8_t> index;
    for (auto [key, count] : histogram) {
      (void)count;
      Rgba c{uint8_t(key >> 24), uint8_t(key >> 16), uint8_t(key >> 8), uint8_t(key)};
      auto p = premultiplied(c);
      size_t best = 0;
      for (size_t i = 1; i < palette.size(); ++i) {
        if (distance(p, premultiplied(palette[i])) < distance(p, premultiplied(palette[best])))
          best = i;
      }
      index[key] = uint8_t(best);
    }
    for (const Rgba& c : palette) {
      plte.push_back({c[0], c[1], c[2]});
      // tRNS lists alphas by palette index. Because non-opaque entries were sorted to the front,
      // the n-th value pushed here belongs to entry n.
      if (c[3] != 255)
        trns.push_back(c[3]);
    }
    for (int y = 0; y < h; ++y) {
      std::vector<uint8_t>& row = rows[size_t(y)];
      // Rows start zeroed so nibbles can be ORed in. At 4 bits two pixels share a byte, rounded
      // up: w = 5 needs 3 bytes, and the last low nibble stays 0.
      row.assign(depth == 8 ? size_t(w) : size_t(w + 1) / 2, 0);
      for (int x = 0; x < w; ++x) {
        const Rgba& c = pixels[size_t(y) * size_t(w) + size_t(x)];
        uint8_t i = index[uint32_t(c[0]) << 24 | uint32_t(c[1]) << 16 | uint32_t(c[2]) << 8 | c[3]];
        if (depth == 8)
          row[size_t(x)] = i;
        else
          row[size_t(x) / 2] |= uint8_t(x % 2 ? i : i << 4);
      }
    }
  }

  ErrorText error;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, onError, onWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  Writer out;
  EncodeJob job{w, h, depth, colourType, plte.data(), int(plte.size()),
                trns.data(), int(trns.size()), rows.data(), &out};
  // writePng runs only when both libpng structures were created; otherwise `ok` is false.
  bool ok = info && writePng(png, info, &job);
  png_destroy_write_struct(&png, &info);
  if (!ok)
    throw std::runtime_error(std::string("PNG writer: ") + error.text);
  return out.bytes;
}

namespace {

struct Reader {
  const std::vector<uint8_t>* file;
  size_t pos = 0;
  // Feeds libpng from the byte vector. A request past the end raises png_error, which reaches
  // onError and its long jump. pos never passes size, so the subtraction cannot wrap.
  static void read(png_structp png, png_bytep data, png_size_t n) {
    auto* self = static_cast<Reader*>(png_get_io_ptr(png));
    if (n > self->file->size() - self->pos)
      png_error(png, "file ends early");
    std::copy_n(self->file->data() + self->pos, n, data);
    self->pos += n;
  }
};

// The header and palette first, then (after the caller sized the buffer) the rows.
bool readHeader(png_structp png, png_infop info, Reader* in, PngContent* out, size_t* rowBytes) {
  if (setjmp(png_jmpbuf(png)))
    return false;
  png_set_read_fn(png, in, Reader::read);
  png_read_info(png, info);
  out->width = png_get_image_width(png, info);
  out->height = png_get_image_height(png, info);
  out->bitDepth = png_get_bit_depth(png, info);
  out->colourType = png_get_color_type(png, info);
  out->interlace = png_get_interlace_type(png, info);
  *rowBytes = png_get_rowbytes(png, info);
  return true;
}

bool readRows(png_structp png, PngContent* out, size_t rowBytes) {
  if (setjmp(png_jmpbuf(png)))
    return false;
  // Rows are stored back to back, rowBytes apart, in the buffer decodePng sized.
  for (uint32_t y = 0; y < out->height; ++y)
    png_read_row(png, out->rows.data() + rowBytes * y, nullptr);
  png_read_end(png, nullptr);
  return true;
}

}  // namespace

bool decodePng(const std::vector<uint8_t>& file, PngContent* out, std::string* errorText) {
  ErrorText error;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, onError, onWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  Reader in{&file};
  *out = PngContent{};
  size_t rowBytes = 0;
  bool ok = info && readHeader(png, info, &in, out, &rowBytes);
  if (ok) {
    png_colorp plte = nullptr;
    int nPlte = 0;
    // The palette is flattened into r, g, b byte triples; tRNS is copied only when the file has
    // it.
    if (png_get_PLTE(png, info, &plte, &nPlte) & PNG_INFO_PLTE) {
      for (int i = 0; i < nPlte; ++i)
        out->palette.insert(out->palette.end(), {plte[i].red, plte[i].green, plte[i].blue});
    }
    png_bytep trns = nullptr;
    int nTrns = 0;
    if (png_get_tRNS(png, info, &trns, &nTrns, nullptr) & PNG_INFO_tRNS)
      out->transparency.assign(trns, trns + nTrns);
    out->rows.resize(rowBytes * out->height);
    ok = readRows(png, out, rowBytes);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  if (!ok)
    *errorText = error.text[0] ? error.text : "cannot create the PNG reader";
  return ok;
}

}  // namespace icongen
