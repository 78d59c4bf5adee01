/*
 * Checks that PngFile decodes PNG files made at test time by the fixtures into rfb pixel buffers,
 * with and without premultiplied alpha, whole or reduced by a block factor. The tests compare each
 * pixel with expectedPixel, or with a premultiplied or block-averaged form of it. Bad input is
 * expected to surface as a PngException: cut data gives "Bad PNG data: <name>", other damage gives
 * the decoder's own message followed by ": <name>". A PngFile takes the data and name in its
 * constructor, reports size and format through getSize and getPf, and then allows exactly one load
 * or loadReduced. That call must target a buffer in getPf's format, or a plat::AssertionFail is
 * thrown.
 */
#include "tdutil/PngFile.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "PngFixtures.h"
#include "rfb/ManagedPixelBuffer.h"
#include "rfb/RectOps.h"

namespace {

using rfb::PixelFormat;
using rfb::Point;
using rfb::Rect;
using tdutil::PngException;
using tdutil::PngFile;
using tdutil::testing::allPngSpecs;
using tdutil::testing::Bgra;
using tdutil::testing::Chunk;
using tdutil::testing::chunkCrc;
using tdutil::testing::expectedPixel;
using tdutil::testing::joinChunks;
using tdutil::testing::PngSpec;
using tdutil::testing::splitChunks;
using tdutil::testing::writePng;

// Splits the 32-bit pixel low byte first into blue, green, red and alpha, the order Bgra uses. For
// rgb888 the top byte is whatever the loader stored there, which expectedPixel predicts as 0.
Bgra pixelAt(rfb::ManagedPixelBuffer& pb, int x, int y) {
  uint32_t p = pb.getPixel(Point(x, y));
  return {uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16), uint8_t(p >> 24)};
}

// Scales each colour byte by alpha/255, rounding to nearest. For example, red 200 at alpha 128
// gives (25600 + 127) / 255 = 100.
Bgra premultiplied(Bgra c) {
  auto mul = [&](uint8_t v) { return uint8_t((v * c.a + 127) / 255); };
  return {mul(c.b), mul(c.g), mul(c.r), c.a};
}

// The message of the PngException that fn throws.
template <class Fn>
std::string pngError(Fn fn) {
  // Exceptions of any other type are not caught here, so they escape and fail the test. Returning
  // "(no exception)" lets callers assert that a throw did happen.
  try {
    fn();
  } catch (const PngException& e) {
    EXPECT_STREQ(e.typeName(), "PngException");
    return e.message();
  }
  return "(no exception)";
}

// Each spec from allPngSpecs is loaded twice, once plain and once premultiplied. The loader must
// output argb8888 whenever the file carries alpha (an alpha channel or tRNS) and rgb888 otherwise.
TEST(PngFile, DecodesEveryColourTypeAndBitDepth) {
  for (const PngSpec& spec : allPngSpecs()) {
    SCOPED_TRACE(describe(spec));
    std::vector<uint8_t> bytes = writePng(spec);
    for (int premultiply : {0, 1}) {
      PngFile png(bytes.size(), bytes.data(), premultiply, "fixture");
      ASSERT_EQ(png.getSize(), Point(spec.width, spec.height));
      const PixelFormat& expected = expectAlpha(spec) ? PixelFormat::argb8888() : PixelFormat::rgb888();
      ASSERT_TRUE(png.getPf().equal(expected));
      rfb::ManagedPixelBuffer pb(png.getPf(), Rect(0, 0, spec.width, spec.height), nullptr);
      png.load(&pb, Point(0, 0));
      for (int y = 0; y < spec.height; ++y) {
        for (int x = 0; x < spec.width; ++x) {
          Bgra want = expectedPixel(spec, x, y);
          // Premultiplying changes only images with alpha. Opaque images keep alpha 0 in their top
          // byte.
          if (premultiply && expectAlpha(spec))
            want = premultiplied(want);
          Bgra got = pixelAt(pb, x, y);
          ASSERT_EQ(got, want) << "pixel " << x << "," << y << " premultiply " << premultiply << ": got "
                               << int(got.r) << "," << int(got.g) << "," << int(got.b) << "," << int(got.a);
        }
      }
    }
  }
}

TEST(PngFile, PremultipliesWithRounding) {
  PngSpec spec;
  spec.width = 1;
  spec.height = 1;
  spec.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
  std::vector<uint8_t> bytes = writePng(spec);
  // Replace the one pixel with (200, 100, 50) at alpha 128.
  std::vector<Chunk> chunks = splitChunks(bytes);
  for (Chunk& c : chunks) {
    if (c.type == "IDAT") {
      // A PNG row starts with its filter type byte, 0 meaning no filter, followed by the single
      // RGBA pixel.
      uint8_t raw[] = {0, 200, 100, 50, 128};
      uLongf packedSize = compressBound(sizeof raw);
      std::vector<uint8_t> packed(packedSize);
      ASSERT_EQ(compress(packed.data(), &packedSize, raw, sizeof raw), Z_OK);
      c.data.assign(packed.begin(), packed.begin() + long(packedSize));
      // The CRC is recomputed so the decoder accepts the replaced IDAT and really decodes these
      // bytes.
      c.crc = chunkCrc(c.type, c.data);
    }
  }
  bytes = joinChunks(chunks);
  PngFile png(bytes.size(), bytes.data(), 1, "pixel");
  rfb::ManagedPixelBuffer pb(png.getPf(), Rect(0, 0, 1, 1), nullptr);
  png.load(&pb, Point(0, 0));
  // Traced through premultiplied: green (12800 + 127) / 255 = 50 and blue (6400 + 127) / 255 = 25,
  // with alpha kept at 128.
  EXPECT_EQ(pixelAt(pb, 0, 0), (Bgra{25, 50, 100, 128}));
}

// The premultiplying load gives what the generic pixel operation gives, for
// transparent, opaque and every kind of partial alpha.
TEST(PngFile, PremultipliesLikeThePixelOperationAtEveryAlpha) {
  struct Pixel {
    uint8_t r, g, b, a;
  };
  // The alphas cover 0, 1, both sides of the half at 127 and 128, 254 and 255, with colours that
  // make rounding visible.
  const Pixel kRow[] = {{200, 100, 50, 0}, {255, 255, 255, 1},  {200, 100, 50, 127}, {200, 100, 50, 128},
                        {1, 2, 3, 254},    {200, 100, 50, 255}, {0, 0, 0, 255},      {255, 0, 128, 64}};
  const int width = int(std::size(kRow));
  PngSpec spec;
  spec.width = width;
  spec.height = 1;
  spec.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
  std::vector<uint8_t> bytes = writePng(spec);
  std::vector<Chunk> chunks = splitChunks(bytes);
  for (Chunk& c : chunks) {
    if (c.type == "IDAT") {
      // The filter byte comes first, then four bytes per pixel.
      std::vector<uint8_t> raw = {0};
      for (const Pixel& p : kRow)
        raw.insert(raw.end(), {p.r, p.g, p.b, p.a});
      uLongf packedSize = compressBound(uLong(raw.size()));
      std::vector<uint8_t> packed(packedSize);
      ASSERT_EQ(compress(packed.data(), &packedSize, raw.data(), uLong(raw.size())), Z_OK);
      c.data.assign(packed.begin(), packed.begin() + long(packedSize));
      c.crc = chunkCrc(c.type, c.data);
    }
  }
  bytes = joinChunks(chunks);
  PngFile png(bytes.size(), bytes.data(), 1, "row");
  rfb::ManagedPixelBuffer pb(png.getPf(), Rect(0, 0, width, 1), nullptr);
  png.load(&pb, Point(0, 0));
  for (int x = 0; x < width; x++) {
    const Pixel& p = kRow[x];
    rfb::RGBA want;
    // The reference value comes from the generic premultiply operation, packed into the loader's
    // format, so the loader and rfb must agree at every alpha.
    rfb::opPremultiply({p.r, p.g, p.b, p.a}, want);
    EXPECT_EQ(pb.getPixel(Point(x, 0)), rfb::pixelFromRGBA(png.getPf(), want, nullptr)) << "alpha " << int(p.a);
  }
}

TEST(PngFile, LoadsAtAnOffsetAndLeavesTheRestAlone) {
  PngSpec spec;  // 5 x 3 RGB
  std::vector<uint8_t> bytes = writePng(spec);
  PngFile png(bytes.size(), bytes.data(), 1, "offset");
  // Every pixel of the 9x6 buffer starts at the marker value. The 5x3 image loaded at (3, 2)
  // should cover exactly Rect(3, 2, 8, 5).
  rfb::ManagedPixelBuffer pb(png.getPf(), Rect(0, 0, 9, 6), nullptr);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 9; ++x)
      pb.setPixel(Point(x, y), 0x11223344);
  png.load(&pb, Point(3, 2));
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 9; ++x) {
      if (Rect(3, 2, 8, 5).contains(Point(x, y)))
        EXPECT_EQ(pixelAt(pb, x, y), expectedPixel(spec, x - 3, y - 2)) << x << "," << y;
      else
        EXPECT_EQ(pb.getPixel(Point(x, y)), 0x11223344u) << x << "," << y;
    }
  }
}

TEST(PngFile, CutFilesFailWithBadPngDataAndTheName) {
  PngSpec spec;
  spec.colourType = PNG_COLOR_TYPE_PALETTE;
  spec.transparency = true;
  std::vector<uint8_t> bytes = writePng(spec);
  // IEND is 12 bytes: a zero length, the type and the CRC. Every shorter prefix therefore lacks
  // data the image needs.
  size_t idatEnd = bytes.size() - 12;  // before IEND
  for (size_t cut = 0; cut < idatEnd; ++cut) {
    // An exact-size copy, so that reading past the cut would be caught.
    std::vector<uint8_t> part(bytes.begin(), bytes.begin() + long(cut));
    std::string message = pngError([&] {
      PngFile png(part.size(), part.data(), 1, "cut.png");
      rfb::ManagedPixelBuffer pb(png.getPf(), Rect(0, 0, spec.width, spec.height), nullptr);
      png.load(&pb, Point(0, 0));
    });
    // The same text is expected whether the constructor or load is the call that throws.
    EXPECT_EQ(message, "Bad PNG data: cut.png") << "cut at " << cut;
  }
}

TEST(PngFile, CutWithinTheHeaderFailsInTheConstructor) {
  std::vector<uint8_t> bytes = writePng(PngSpec{});
  // 20 bytes are the 8-byte signature, the IHDR length and type, and 4 of IHDR's 13 data bytes.
  std::vector<uint8_t> part(bytes.begin(), bytes.begin() + 20);  // inside IHDR
  EXPECT_EQ(pngError([&] { PngFile png(part.size(), part.data(), 0, "head"); }), "Bad PNG data: head");
}

TEST(PngFile, CutWithinTheImageDataFailsInLoad) {
  PngSpec spec;
  spec.width = 40;
  spec.height = 40;
  std::vector<uint8_t> bytes = writePng(spec);
  // Dropping the last 40 bytes removes IEND and the end of IDAT but keeps the header. The
  // constructor therefore succeeds and only load can fail.
  std::vector<uint8_t> part(bytes.begin(), bytes.end() - 40);
  PngFile png(part.size(), part.data(), 0, "rows");
  rfb::ManagedPixelBuffer pb(png.getPf(), Rect(0, 0, 40, 40), nullptr);
  EXPECT_EQ(pngError([&] { png.load(&pb, Point(0, 0)); }), "Bad PNG data: rows");
}

TEST(PngFile, DamagedFilesFailWithTheDecodersMessage) {
  std::vector<uint8_t> good = writePng(PngSpec{});
  struct Damage {
    const char* what;
    std::vector<uint8_t> file;
  };
  std::vector<Damage> damages;
  {
    std::vector<uint8_t> f = good;
    // One changed signature byte.
    f[1] = 'Q';
    damages.push_back({"signature", f});
  }
  for (const char* type : {"IHDR", "IDAT"}) {
    std::vector<Chunk> chunks = splitChunks(good);
    for (Chunk& c : chunks)
      if (c.type == type)
        c.crc ^= 1;
    damages.push_back({type, joinChunks(chunks)});
  }
  {
    std::vector<Chunk> chunks = splitChunks(good);
    for (Chunk& c : chunks) {
      if (c.type == "IDAT") {
        // Bytes 0 and 1, the zlib stream header, are kept, and the CRC is then recomputed. This
        // lets the damage reach the inflater instead of the header or CRC checks.
        for (size_t i = 2; i < c.data.size(); ++i)
          c.data[i] ^= 0x5a;
        c.crc = chunkCrc(c.type, c.data);
      }
    }
    damages.push_back({"compressed data", joinChunks(chunks)});
  }
  {
    std::vector<Chunk> chunks = splitChunks(good);
    // IHDR data holds 4 bytes of width and 4 of height, so byte 8 is the bit depth. 3 is not a
    // depth PNG allows.
    chunks[0].data[8] = 3;  // bit depth 3
    chunks[0].crc = chunkCrc(chunks[0].type, chunks[0].data);
    damages.push_back({"bit depth", joinChunks(chunks)});
  }
  for (const Damage& d : damages) {
    std::string message = pngError([&] {
      PngFile png(d.file.size(), d.file.data(), 0, "damaged");
      rfb::ManagedPixelBuffer pb(png.getPf(), Rect(0, 0, 5, 3), nullptr);
      png.load(&pb, Point(0, 0));
    });
    EXPECT_NE(message, "(no exception)") << d.what;
    EXPECT_NE(message.find(": damaged"), std::string::npos) << d.what << ": " << message;
    // These failures must carry the decoder's message rather than the wording used for cut data.
    EXPECT_EQ(message.find("Bad PNG data"), std::string::npos) << d.what << ": " << message;
  }
}

TEST(PngFile, RefusesSidesAbove32767) {
  for (Point size : {Point(32768, 1), Point(1, 40000)}) {
    PngSpec spec;
    spec.width = size.x;
    spec.height = size.y;
    spec.colourType = PNG_COLOR_TYPE_GRAY;
    // Grey at 1 bit keeps the file small: 32768 pixels make a row of 4096 bytes.
    spec.bitDepth = 1;
    std::vector<uint8_t> bytes = writePng(spec);
    std::string message = pngError([&] { PngFile png(bytes.size(), bytes.data(), 0, "huge"); });
    EXPECT_NE(message, "(no exception)") << size.x << "x" << size.y;
    EXPECT_NE(message.find(": huge"), std::string::npos) << message;
  }
  PngSpec widest;
  widest.width = 32767;
  widest.height = 1;
  widest.colourType = PNG_COLOR_TYPE_GRAY;
  widest.bitDepth = 1;
  std::vector<uint8_t> bytes = writePng(widest);
  PngFile png(bytes.size(), bytes.data(), 0, "widest");
  EXPECT_EQ(png.getSize(), Point(32767, 1));
}

TEST(PngFile, ComparesDataSizesWithoutSignOrWrap) {
  // A complete file inside a larger declared block (the decoder stops after
  // the image data): sizes of 2 GiB and more must not look negative.
  PngSpec spec;
  std::vector<uint8_t> bytes = writePng(spec);
  // The declared sizes set bit 31 or bit 32, or are the largest size_t. Only bytes.size() bytes
  // exist, so the decoder must finish at the end of the image without reading further.
  for (size_t declared : {size_t(1) << 31 | bytes.size(), size_t(1) << 32 | bytes.size(), ~size_t(0)}) {
    PngFile png(declared, bytes.data(), 0, "large");
    rfb::ManagedPixelBuffer pb(png.getPf(), Rect(0, 0, spec.width, spec.height), nullptr);
    png.load(&pb, Point(0, 0));
    EXPECT_EQ(pixelAt(pb, 4, 2), expectedPixel(spec, 4, 2)) << declared;
  }
}

TEST(PngFile, NamesUnnamedImagesUnknown) {
  std::vector<uint8_t> bytes = writePng(PngSpec{});
  // 30 bytes end inside IHDR, whose chunk runs to byte 33.
  bytes.resize(30);
  EXPECT_EQ(pngError([&] { PngFile png(bytes.size(), bytes.data(), 0, nullptr); }), "Bad PNG data: <unknown>");
}

TEST(PngFile, LoadAssertsTheDestinationFormatAndASingleLoad) {
  std::vector<uint8_t> bytes = writePng(PngSpec{});
  PngFile png(bytes.size(), bytes.data(), 0, "format");
  rfb::ManagedPixelBuffer wrong(PixelFormat::rgb565(), Rect(0, 0, 5, 3), nullptr);
  try {
    png.load(&wrong, Point(0, 0));
    FAIL() << "no exception";
  } catch (const plat::AssertionFail& e) {
    // A destination in the wrong format is refused before any decoding.
    EXPECT_STREQ(e.expression(), "pb->getPf().equal(pf)");
  }
  rfb::ManagedPixelBuffer pb(png.getPf(), Rect(0, 0, 5, 3), nullptr);
  png.load(&pb, Point(0, 0));
  // A second load is refused even into a buffer of the right format.
  EXPECT_THROW(png.load(&pb, Point(0, 0)), plat::AssertionFail);
}

// Each output pixel of a reduced load is the rounded mean, byte by byte, of
// its block of the decoded (and, when asked, premultiplied) file; it lands
// at the offset and the rest of the buffer is left alone.
TEST(PngFile, ReducedLoadAveragesEachBlockOfTheDecodedFile) {
  struct Case {
    const char* what;
    int colourType;
    int bitDepth;
    int width, height, factor;
  };
  const Case cases[] = {
      {"rgb by 2", PNG_COLOR_TYPE_RGB, 8, 12, 8, 2},
      {"rgba by 4", PNG_COLOR_TYPE_RGB_ALPHA, 8, 16, 8, 4},
      {"grey alpha by 3", PNG_COLOR_TYPE_GRAY_ALPHA, 8, 9, 6, 3},
      {"16-bit rgba by 2", PNG_COLOR_TYPE_RGB_ALPHA, 16, 6, 4, 2},
      {"rgba by 1", PNG_COLOR_TYPE_RGB_ALPHA, 8, 5, 3, 1},
  };
  for (const Case& c : cases) {
    PngSpec spec;
    spec.colourType = c.colourType;
    spec.bitDepth = c.bitDepth;
    spec.width = c.width;
    spec.height = c.height;
    std::vector<uint8_t> bytes = writePng(spec);
    for (int premultiply : {0, 1}) {
      SCOPED_TRACE(std::string(c.what) + (premultiply ? ", premultiplied" : ""));
      PngFile png(bytes.size(), bytes.data(), premultiply, "reduced");
      // For example, "rgb by 2" turns 12x8 into 6x4.
      const Point size(c.width / c.factor, c.height / c.factor);
      // The buffer is 2 columns wider and 1 row taller, and the image is loaded at (2, 1). The
      // left two columns and the top row must therefore keep the marker.
      rfb::ManagedPixelBuffer pb(png.getPf(), Rect(0, 0, size.x + 2, size.y + 1), nullptr);
      for (int y = 0; y < size.y + 1; ++y)
        for (int x = 0; x < size.x + 2; ++x)
          pb.setPixel(Point(x, y), 0x11223344);
      ASSERT_TRUE(png.loadReduced(&pb, Point(2, 1), c.factor));
      for (int y = 0; y < size.y + 1; ++y) {
        for (int x = 0; x < size.x + 2; ++x) {
          // The "rgba by 1" case makes each block a single pixel, so it must match a plain load.
          if (x < 2 || y < 1) {
            EXPECT_EQ(pb.getPixel(Point(x, y)), 0x11223344u) << x << "," << y;
            continue;
          }
          unsigned sums[4] = {};
          for (int by = 0; by < c.factor; ++by) {
            for (int bx = 0; bx < c.factor; ++bx) {
              // For 16-bit files, expectedPixel already keeps only the high byte, so block
              // averages use 8-bit values as the loader does.
              Bgra p = expectedPixel(spec, (x - 2) * c.factor + bx, (y - 1) * c.factor + by);
              if (premultiply && expectAlpha(spec))
                p = premultiplied(p);
              sums[0] += p.b, sums[1] += p.g, sums[2] += p.r, sums[3] += p.a;
            }
          }
          const unsigned area = unsigned(c.factor * c.factor);
          // Rounded mean. With factor 2 the area is 4, so a sum of 10 gives (10 + 2) / 4 = 3.
          auto mean = [&](int i) { return uint8_t((sums[i] + area / 2) / area); };
          ASSERT_EQ(pixelAt(pb, x, y), (Bgra{mean(0), mean(1), mean(2), mean(3)})) << x << "," << y;
        }
      }
    }
  }
}

// Where a reduced load cannot be made it decodes nothing, and the file can
// still be loaded whole.
TEST(PngFile, ReducedLoadDeclinesInterlacedFilesAndUnevenFactors) {
  struct Case {
    const char* what;
    bool interlaced;
    int factor;
  };
  // With the 8x6 image, 3 does not divide 8 and 4 does not divide 6.
  const Case cases[] = {
      {"interlaced", true, 2},
      {"factor not dividing the width", false, 3},
      {"factor not dividing the height", false, 4},
      {"factor 0", false, 0},
      {"factor above 256", false, 512},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PngSpec spec;
    spec.width = 8;
    spec.height = 6;
    spec.interlaced = c.interlaced;
    std::vector<uint8_t> bytes = writePng(spec);
    PngFile png(bytes.size(), bytes.data(), 1, "declined");
    rfb::ManagedPixelBuffer small(png.getPf(), Rect(0, 0, 4, 3), nullptr);
    // The target size is irrelevant here: each case is refused before anything is decoded.
    EXPECT_FALSE(png.loadReduced(&small, Point(0, 0), c.factor));
    rfb::ManagedPixelBuffer pb(png.getPf(), Rect(0, 0, 8, 6), nullptr);
    // A full load after the refusal still succeeds, which shows the declined call used up neither
    // the data nor the single load allowed.
    png.load(&pb, Point(0, 0));
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x)
        ASSERT_EQ(pixelAt(pb, x, y), expectedPixel(spec, x, y)) << x << "," << y;
  }
}

TEST(PngFile, ReducedLoadFailsOnCutDataAndLoadsOnce) {
  PngSpec spec;
  spec.width = 40;
  spec.height = 40;
  std::vector<uint8_t> bytes = writePng(spec);
  std::vector<uint8_t> part(bytes.begin(), bytes.end() - 40);
  PngFile cut(part.size(), part.data(), 0, "rows");
  // 40 / 4 gives a 10x10 target, valid for both the cut and the whole file.
  rfb::ManagedPixelBuffer pb(cut.getPf(), Rect(0, 0, 10, 10), nullptr);
  // Cut data fails with the same message through the reduced path.
  EXPECT_EQ(pngError([&] { cut.loadReduced(&pb, Point(0, 0), 4); }), "Bad PNG data: rows");

  PngFile png(bytes.size(), bytes.data(), 0, "once");
  EXPECT_TRUE(png.loadReduced(&pb, Point(0, 0), 4));
  // A successful reduced load counts as the one load, so both a repeat and a later plain load
  // assert.
  EXPECT_THROW(png.loadReduced(&pb, Point(0, 0), 4), plat::AssertionFail);
  EXPECT_THROW(png.load(&pb, Point(0, 0)), plat::AssertionFail);
}

}  // namespace
