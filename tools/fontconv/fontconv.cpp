// fontconv: renders a scalable font through FreeType, hinted and at one bit
// per pixel, into a face of the bitmap font format, with the line metrics
// forced to the given ascent and descent. Optionally draws a sample text with
// the converted glyphs into a PNG file, so the result can be looked at.
//
//   fontconv --font FILE --em PIXELS --ascent 12 --descent 3
//            --blocks 0x80,0x100,... [--interpreter 35|40] [--autohint]
//            [--out FACE.gz] [--sample FILE.png] [--sample-scale N]

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_DRIVER_H
#include FT_MODULE_H
#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "FaceWriter.h"

namespace {

using fontconv::FaceImage;
using fontconv::GlyphImage;

struct Options {
  std::string font;
  int em = 0;
  int ascent = 12;
  int descent = 3;
  std::vector<uint32_t> blocks;
  unsigned interpreter = 35;
  bool autohint = false;
  std::string out;
  std::string sample;
  int sampleScale = 3;
};

// Exits with status 2 for usage errors, which keeps them apart from main's status 1 for conversion
// errors.
[[noreturn]] void usage(const char* problem) {
  fprintf(stderr,
          "fontconv: %s\n"
          "usage: fontconv --font FILE --em PIXELS [--ascent N] [--descent N]\n"
          "                --blocks START,START,... [--interpreter 35|40] [--autohint]\n"
          "                [--out FACE.gz] [--sample FILE.png] [--sample-scale N]\n",
          problem);
  exit(2);
}

long parseNumber(const char* text, long min, long max) {
  char* end = nullptr;
  errno = 0;
  // Base 0 accepts "0x80" as hex, "0200" as octal and plain decimal. An empty string, trailing
  // text such as "12px", or a value out of range goes to usage.
  long v = strtol(text, &end, 0);
  if (errno || end == text || *end || v < min || v > max)
    usage((std::string("bad number ") + text).c_str());
  return v;
}

Options parseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; i++) {
    std::string arg = argv[i];
    auto value = [&]() -> const char* {
      if (i + 1 >= argc)
        usage((arg + " needs a value").c_str());
      // Advancing i here keeps the value from being read as the next argument.
      return argv[++i];
    };
    if (arg == "--font") {
      o.font = value();
    } else if (arg == "--em") {
      o.em = int(parseNumber(value(), 4, 200));
    } else if (arg == "--ascent") {
      o.ascent = int(parseNumber(value(), 1, 127));
    } else if (arg == "--descent") {
      o.descent = int(parseNumber(value(), 0, 127));
    } else if (arg == "--blocks") {
      std::string list = value();
      size_t pos = 0;
      // Splits the list on commas, so "0x80,0x100" gives 128 and 256. An empty item, for example
      // from a trailing comma, fails parseNumber. Repeated --blocks options append to the list.
      while (pos <= list.size()) {
        size_t comma = list.find(',', pos);
        std::string item = list.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
        // 0x10ff80 is the highest block start whose 128 code points stay within 0x10ffff.
        long start = parseNumber(item.c_str(), 128, 0x10ff80);
        if (start % fontconv::kBlockCodePoints)
          usage(("block start not a multiple of 128: " + item).c_str());
        o.blocks.push_back(uint32_t(start));
        if (comma == std::string::npos)
          break;
        pos = comma + 1;
      }
    } else if (arg == "--interpreter") {
      o.interpreter = unsigned(parseNumber(value(), 35, 40));
      // The range check already limits the value to 35 through 40; this check also rejects values
      // in between, such as 38.
      if (o.interpreter != 35 && o.interpreter != 40)
        usage("the interpreter is 35 or 40");
    } else if (arg == "--autohint") {
      o.autohint = true;
    } else if (arg == "--out") {
      o.out = value();
    } else if (arg == "--sample") {
      o.sample = value();
    } else if (arg == "--sample-scale") {
      o.sampleScale = int(parseNumber(value(), 1, 16));
    } else {
      usage(("unknown argument " + arg).c_str());
    }
  }
  // An em of 0 means the option was not given, since parsed values start at 4.
  if (o.font.empty() || !o.em)
    usage("--font and --em are needed");
  if (o.out.empty() && o.sample.empty())
    usage("nothing to do: give --out or --sample");
  return o;
}

struct FtLibraryDeleter {
  void operator()(FT_Library lib) const { FT_Done_FreeType(lib); }
};
struct FtFaceDeleter {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};

void check(FT_Error err, const char* what) {
  // Any nonzero FreeType error becomes an exception, which main reports with exit status 1.
  if (err)
    throw std::runtime_error(std::string(what) + " failed: FreeType error " + std::to_string(err));
}

class Renderer {
public:
  explicit Renderer(const Options& o) : o_(o) {
    FT_Library lib = nullptr;
    check(FT_Init_FreeType(&lib), "FT_Init_FreeType");
    // lib_ takes ownership right away, so a later failure in the constructor still frees the
    // library.
    lib_.reset(lib);
    // Version 35 is the classic interpreter that runs the fonts' own hinting
    // instructions in full, as they were written for black-and-white screens.
    FT_UInt version = o.interpreter;
    check(FT_Property_Set(lib, "truetype", "interpreter-version", &version), "FT_Property_Set");
    FT_Face face = nullptr;
    check(FT_New_Face(lib, o.font.c_str(), 0, &face), ("FT_New_Face " + o.font).c_str());
    face_.reset(face);
    // A width of 0 tells FreeType to use the same value as the height.
    check(FT_Set_Pixel_Sizes(face, 0, FT_UInt(o.em)), "FT_Set_Pixel_Sizes");
  }

  // Character index 0 is FreeType's missing glyph.
  bool has(uint32_t cp) const { return FT_Get_Char_Index(face_.get(), cp) != 0; }

  // The glyph of a code point, cut to its inked pixels and to the line box.
  GlyphImage render(uint32_t cp) {
    FT_Int32 flags = FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME;
    if (o_.autohint)
      flags |= FT_LOAD_FORCE_AUTOHINT;
    check(FT_Load_Char(face_.get(), cp, flags), "FT_Load_Char");
    FT_GlyphSlot slot = face_->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    // An empty bitmap, such as a space, is accepted in any pixel mode.
    if (bm.pixel_mode != FT_PIXEL_MODE_MONO && bm.rows && bm.width)
      throw std::runtime_error("FreeType did not render one bit per pixel");
    int lineHeight = o_.ascent + o_.descent;
    // bitmap_top is measured upward from the baseline. With ascent 12 and bitmap_top 9, the first
    // bitmap row falls on line row 3.
    int top = o_.ascent - slot->bitmap_top;  // line row of the bitmap's first row
    auto ink = [&](int x, int y) {
      const unsigned char* row = bm.buffer + ptrdiff_t(y) * bm.pitch;
      return (row[x / 8] >> (7 - x % 8)) & 1;
    };
    // maxX stays at -1 when no inked pixel lies inside the line box.
    int minX = INT32_MAX, maxX = -1, minY = INT32_MAX, maxY = -1;
    for (int y = 0; y < int(bm.rows); y++) {
      // Line rows 0 through ascent + descent − 1 are kept; ink outside them is counted and listed,
      // then dropped.
      bool inLine = top + y >= 0 && top + y < lineHeight;
      for (int x = 0; x < int(bm.width); x++) {
        if (!ink(x, y))
          continue;
        if (!inLine) {
          clippedPixels_++;
          // All of a glyph's pixels are seen in one call, so each clipped glyph is listed once per
          // render.
          if (clippedGlyphs_.empty() || clippedGlyphs_.back() != cp)
            clippedGlyphs_.push_back(cp);
          continue;
        }
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
      }
    }
    // The advance is in 1/64 pixel, and adding 32 rounds it: 420 gives 452 >> 6 = 7.
    long advance = (slot->advance.x + 32) >> 6;
    if (advance < 0 || advance > 0xffff)
      throw std::runtime_error("advance out of range for U+" + std::to_string(cp));
    if (maxX < 0)
      return GlyphImage::blank(uint16_t(advance), 0, 0, 0, 0);
    // The offset from the pen is the bitmap's left edge plus the first inked column. Width must
    // fit a byte, so maxX − minX may be at most 255.
    int xOffset = slot->bitmap_left + minX;
    if (xOffset < -128 || xOffset > 127 || maxX - minX >= 256)
      throw std::runtime_error("glyph too wide for U+" + std::to_string(cp));
    // The yOffset is the line row of the first inked row, so the stored glyph is cropped to its
    // ink on all four sides.
    GlyphImage g = GlyphImage::blank(uint16_t(advance), int8_t(xOffset), int8_t(top + minY),
                                     uint8_t(maxX - minX + 1), uint8_t(maxY - minY + 1));
    for (int y = minY; y <= maxY; y++) {
      for (int x = minX; x <= maxX; x++) {
        if (ink(x, y))
          g.setPixel(x - minX, y - minY);
      }
    }
    return g;
  }

  long clippedPixels() const { return clippedPixels_; }
  const std::vector<uint32_t>& clippedGlyphs() const { return clippedGlyphs_; }

private:
  const Options& o_;
  std::unique_ptr<FT_LibraryRec_, FtLibraryDeleter> lib_;
  std::unique_ptr<FT_FaceRec_, FtFaceDeleter> face_;
  long clippedPixels_ = 0;
  std::vector<uint32_t> clippedGlyphs_;
};

// Glyph 0: an empty box as tall as the capital H, two pixels narrower,
// standing on the baseline.
GlyphImage fallbackBox(const GlyphImage& capitalH, int ascent) {
  // The box is at least 4 pixels tall. For an H of height 9 with ascent 12, it gives a 7×9 outline
  // at rows 3 to 11 with advance 9, which leaves one blank column on each side.
  int height = std::max<int>(capitalH.height, 4);
  int width = height - 2;
  GlyphImage g = GlyphImage::blank(uint16_t(width + 2), 1, int8_t(ascent - height), uint8_t(width),
                                   uint8_t(height));
  for (int x = 0; x < width; x++) {
    g.setPixel(x, 0);
    g.setPixel(x, height - 1);
  }
  for (int y = 0; y < height; y++) {
    g.setPixel(0, y);
    g.setPixel(width - 1, y);
  }
  return g;
}

// C0 controls, DEL and the C1 range 0x80 through 0x9f get no glyph of their own.
bool isControl(uint32_t cp) { return cp < 0x20 || (cp >= 0x7f && cp < 0xa0); }

FaceImage convert(const Options& o, Renderer& r) {
  FaceImage face(uint16_t(o.ascent), uint16_t(o.descent));
  // The fallback is set before any block is filled, and it is drawn for every code point without a
  // glyph.
  face.setFallback(fallbackBox(r.render('H'), o.ascent));
  // Block 0 is always converted, ahead of the listed blocks; FaceImage itself does not put 0 in
  // its table.
  std::vector<uint32_t> starts{0};
  starts.insert(starts.end(), o.blocks.begin(), o.blocks.end());
  int count = 0;
  for (uint32_t start : starts) {
    face.addBlock(start);
    for (uint32_t cp = start; cp < start + fontconv::kBlockCodePoints; cp++) {
      // Code point 0 is skipped because glyph 0 is the fallback slot. count therefore excludes the
      // fallback.
      if (cp == 0 || isControl(cp) || !r.has(cp))
        continue;
      face.setGlyph(cp, r.render(cp));
      count++;
    }
  }
  fprintf(stderr, "fontconv: %s: %d glyphs in %zu blocks, %ld pixels outside the line box\n",
          o.font.c_str(), count, face.blocks().size(), r.clippedPixels());
  if (!r.clippedGlyphs().empty()) {
    fprintf(stderr, "fontconv: cut to the line box:");
    for (uint32_t cp : r.clippedGlyphs())
      fprintf(stderr, " U+%04X", cp);
    fprintf(stderr, "\n");
  }
  return face;
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  // If a write fails, the unique_ptr still closes the file while the exception unwinds.
  std::unique_ptr<FILE, int (*)(FILE*)> f(fopen(path.c_str(), "wb"), fclose);
  if (!f || fwrite(bytes.data(), 1, bytes.size(), f.get()) != bytes.size())
    throw std::runtime_error("cannot write " + path);
  // Closing explicitly makes failures when buffered data is flushed visible.
  if (fclose(f.release()) != 0)
    throw std::runtime_error("cannot write " + path);
}

// ---- Sample picture

const char* const kSampleLines[] = {
    "The quick brown fox jumps over the lazy dog. 0123456789",
    "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG! ?.,;:",
    "Allow  Deny  View the desktop  Control desktop using keyboard",
    "Bypass connection accept/reject prompt  Ctrl+Shift+A  [Unknown key]",
    "il1I|  O0Q  rn m  cl d  vv w  {}[]()<>/\\ @#$%^&*_-+=~'\"`",
    "\xc3\x84\xc3\x96\xc3\x9c \xc3\xa4\xc3\xb6\xc3\xbc \xc3\x9f \xc3\xa9\xc3\xa8\xc3\xaa\xc3\xab "
    "\xc3\xa7\xc3\xb1 \xc3\x85\xc3\xa5 \xc3\x98\xc3\xb8 \xc5\x93 \xc4\x84\xc4\x98\xc5\x81\xc5\x83"
    "\xc5\x9a\xc5\xb9\xc5\xbb \xc4\x85\xc4\x99\xc5\x82\xc5\x84\xc5\x9b\xc5\xba\xc5\xbc "
    "\xc4\x8c\xc5\xa0\xc5\xbd \xc4\x8d\xc5\xa1\xc5\xbe",
    "\xce\x95\xce\xbb\xce\xbb\xce\xb7\xce\xbd\xce\xb9\xce\xba\xce\xac  "
    "\xd0\x9a\xd0\xb8\xd1\x80\xd0\xb8\xd0\xbb\xd0\xbb\xd0\xb8\xd1\x86\xd0\xb0  "
    "\xe2\x80\x9cquotes\xe2\x80\x9d \xe2\x80\x93 \xe2\x80\x94 \xe2\x80\xa6 \xe2\x82\xac "
    "\xe2\x84\xa2 \xe2\x89\xa4 \xe2\x89\xa5 \xe2\x89\xa0 \xef\xbf\xbd \xe3\x81\x82",
};

// Code points of UTF-8 text known to be valid.
std::vector<uint32_t> decode(const char* s) {
  std::vector<uint32_t> out;
  const auto* p = reinterpret_cast<const unsigned char*>(s);
  while (*p) {
    uint32_t cp = *p++;
    // The lead byte decides how many continuation bytes follow, from 0 to 3, and the mask keeps
    // only its payload bits. Each continuation byte then adds 6 bits. A NUL ends the loop early.
    int more = cp >= 0xf0 ? 3 : cp >= 0xe0 ? 2 : cp >= 0xc0 ? 1 : 0;
    cp &= more == 3 ? 0x07 : more == 2 ? 0x0f : more == 1 ? 0x1f : 0x7f;
    for (; more > 0 && *p; more--)
      cp = (cp << 6) | (*p++ & 0x3f);
    out.push_back(cp);
  }
  return out;
}

// The sample lines drawn with the face's glyphs, once at their real size and
// once enlarged by `scale`, black on white with grey guides at the baseline.
void writeSample(const std::string& path, const FaceImage& face, int scale) {
  int lineHeight = face.ascent() + face.descent();
  int lines = int(std::size(kSampleLines));
  int margin = 4;
  // The picture is as wide as the line with the largest sum of advances, plus a margin on each
  // side.
  int width = 0;
  for (const char* line : kSampleLines) {
    int w = 0;
    for (uint32_t cp : decode(line))
      w += face.glyph(cp).advance;
    width = std::max(width, w);
  }
  width += 2 * margin;
  int smallHeight = lines * lineHeight + 2 * margin;
  // One byte per pixel, where 255 is white and 0 is black. Glyph pixels that fall outside the
  // picture are skipped.
  std::vector<uint8_t> small(size_t(width) * smallHeight, 255);
  for (int i = 0; i < lines; i++) {
    int top = margin + i * lineHeight;
    int penX = margin;
    for (uint32_t cp : decode(kSampleLines[i])) {
      const GlyphImage& g = face.glyph(cp);
      for (int y = 0; y < g.height; y++) {
        for (int x = 0; x < g.width; x++) {
          int px = penX + g.xOffset + x, py = top + g.yOffset + y;
          if (g.pixel(x, y) && px >= 0 && px < width && py >= 0 && py < smallHeight)
            small[size_t(py) * width + px] = 0;
        }
      }
      penX += g.advance;
    }
  }
  int imgWidth = width * scale;
  // The unscaled picture is on top, with the enlarged copy below it, so the height is smallHeight
  // × (1 + scale).
  int imgHeight = smallHeight + smallHeight * scale;
  std::vector<uint8_t> img(size_t(imgWidth) * imgHeight, 255);
  for (int y = 0; y < smallHeight; y++)
    std::copy_n(&small[size_t(y) * width], width, &img[size_t(y) * imgWidth]);
  for (int y = 0; y < smallHeight * scale; y++) {
    int sy = y / scale;
    // A guide goes only on the first of the scale rows of each baseline row. With margin 4, ascent
    // 12 and descent 3, those are rows 16, 31 and so on of the small picture. The guide is drawn
    // only over white pixels, in grey 200.
    bool baseline = sy >= margin && (sy - margin) % lineHeight == face.ascent() && y % scale == 0;
    for (int x = 0; x < imgWidth; x++) {
      uint8_t v = small[size_t(sy) * width + x / scale];
      if (v == 255 && baseline)
        v = 200;
      img[size_t(smallHeight + y) * imgWidth + x] = v;
    }
  }

  std::unique_ptr<FILE, int (*)(FILE*)> f(fopen(path.c_str(), "wb"), fclose);
  if (!f)
    throw std::runtime_error("cannot write " + path);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    throw std::runtime_error("libpng failed");
  }
  // libpng reports errors by jumping back here. The struct is freed, and the exception then closes
  // the file through the unique_ptr.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("libpng failed writing " + path);
  }
  png_init_io(png, f.get());
  png_set_IHDR(png, info, png_uint_32(imgWidth), png_uint_32(imgHeight), 8, PNG_COLOR_TYPE_GRAY,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < imgHeight; y++)
    png_write_row(png, &img[size_t(y) * imgWidth]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
}

}  // namespace

int main(int argc, char** argv) {
  // parseOptions sits outside the try block because usage errors exit directly with status 2.
  Options o = parseOptions(argc, argv);
  try {
    Renderer renderer(o);
    FaceImage face = convert(o, renderer);
    if (!o.out.empty())
      writeFile(o.out, fontconv::gzipCompress(face.encode()));
    if (!o.sample.empty())
      writeSample(o.sample, face, o.sampleScale);
  } catch (const std::exception& e) {
    fprintf(stderr, "fontconv: %s\n", e.what());
    return 1;
  }
  return 0;
}
