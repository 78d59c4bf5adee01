/*
 * Checks the parser of the bitmap face format. A 10-byte header, with the magic at its start and a
 * big-endian block count in bytes 8 and 9, is followed by one 4-byte start per block, 10-byte
 * glyph records and the bitmap area. Records 0 to 127 stand for code points 0 to 127, record 0
 * also serving as the fallback, and each listed block adds 128. Tests parse encoded faces, some
 * patched with putU16 and putU32, and check metrics, lookup and errors; they also draw glyphs,
 * load gzipped faces through resources and the cache, and check the built-in 15-pixel faces.
 */
#include "tdutil/FontWylBm.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Canvas.h"
#include "FaceBuilder.h"
#include "plat/Exception.h"
#include "plat/ResourceTestGuard.h"
#include "plat/Resources.h"
#include "rdr/Exceptions.h"
#include "rdr/MemInStream.h"
#include "rdr/ZlibInStream.h"
#include "rdr/tests/StreamTestUtil.h"
#include "rfb/Graphics.h"
#include "rfb/tests/PngShot.h"

namespace {

using fontconv::FaceImage;
using fontconv::GlyphImage;

// Offsets in a face file.
constexpr size_t kHeaderBytes = 10;
// With smallFace's 2 blocks the records start at 10 + 8 = 18, and 'A', record 65, starts at 18 +
// 650 = 668.
size_t recordsStart(size_t blocks) { return kHeaderBytes + 4 * blocks; }
size_t recordAt(size_t blocks, size_t index) { return recordsStart(blocks) + 10 * index; }

void putU16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = uint8_t(v >> 8);
  b[at + 1] = uint8_t(v);
}
void putU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  putU16(b, at, v >> 16);
  putU16(b, at + 2, v & 0xffff);
}

// A face with a fallback box, 'A', and U+0101 and U+20AC in two blocks.
FaceImage smallFace() {
  FaceImage face(5, 2);
  face.setFallback(facetest::glyph(4, 0, 1, {"###", "#.#", "###"}));
  face.setGlyph('A', facetest::glyph(5, 1, 0, {".#.", "#.#", "###", "#.#"}));
  face.setGlyph(' ', GlyphImage::blank(2, 0, 0, 0, 0));
  face.setGlyph(0x101, facetest::glyph(3, 0, 2, {"##", "##"}));
  face.setGlyph(0x20ac, facetest::glyph(6, -1, -2, {"#########", "#"}));
  return face;
}

// Gives the message of whatever parsing throws, or "(nothing thrown)".
std::string parseError(const std::vector<uint8_t>& bytes) {
  return rdrtest::thrownMessage([&] { facetest::parse(bytes); });
}

TEST(FontWylBm, ParsesMetricsBlocksAndRecords) {
  auto font = facetest::parse(smallFace());
  // 7 is ascent 5 plus descent 2; the table reads back with a leading 0 and the mark 0xFFFFFFFF at
  // the end.
  EXPECT_EQ(font->lineHeight(), 7);
  EXPECT_EQ(font->ascent(), 5);
  EXPECT_EQ(font->blockTable(), (std::vector<uint32_t>{0, 0x100, 0x2080, 0xFFFFFFFF}));
  const auto& a = font->glyph('A');
  EXPECT_EQ(a.advance, 5);
  EXPECT_EQ(a.xOffset, 1);
  EXPECT_EQ(a.yOffset, 0);
  EXPECT_EQ(a.width, 3);
  EXPECT_EQ(a.height, 4);
  // One bit per pixel, leftmost in the high bit, each row padded to whole bytes: ".#." is 0x40,
  // "#.#" 0xa0 and "###" 0xe0.
  EXPECT_EQ(std::vector<uint8_t>(font->bitmap(a), font->bitmap(a) + 4),
            (std::vector<uint8_t>{0x40, 0xa0, 0xe0, 0xa0}));
  const auto& euro = font->glyph(0x20ac);
  EXPECT_EQ(euro.xOffset, -1);
  EXPECT_EQ(euro.yOffset, -2);
  EXPECT_EQ(euro.width, 9);
  // A 9-pixel row takes two bytes: nine set pixels give 0xff 0x80 and a single one gives 0x80
  // 0x00.
  EXPECT_EQ(std::vector<uint8_t>(font->bitmap(euro), font->bitmap(euro) + 4),
            (std::vector<uint8_t>{0xff, 0x80, 0x80, 0x00}));
  EXPECT_EQ(font->charWidth('A'), 5);
  EXPECT_EQ(font->charWidth(' '), 2);
  EXPECT_EQ(font->charWidth('B'), 4);     // no glyph of its own: the fallback record
  EXPECT_EQ(font->charWidth(0x102), 4);
  EXPECT_EQ(font->charWidth(0x3042), 4);  // no block
  EXPECT_EQ(font->charWidth(0x101), 3);
  // Equal bitmaps are stored once: the area holds the fallback, 'A', U+0101, U+20AC.
  EXPECT_EQ(font->bitmapAreaSize(), 3u + 4u + 2u + 4u);
}

// A code point in a listed block maps to 128 times the block's position in the table plus its
// offset inside it. U+20AC is 0x2c into the block at position 2, giving 256 + 44 = 300. Code
// points 128 to 255 and everything outside the blocks, including values with the top bit set, get
// record 0.
TEST(FontWylBm, GlyphLookupByBlock) {
  auto font = facetest::parse(smallFace());
  struct Case {
    unsigned codePoint;
    int record;
  };
  const Case cases[] = {
      {0, 0},           {'A', 'A'},           {127, 127},       {128, 0},          {0xff, 0},
      {0x100, 128},     {0x17f, 255},         {0x180, 0},       {0x2080, 256},     {0x20ac, 256 + 0x2c},
      {0x20ff, 383},    {0x2100, 0},          {0x3042, 0},      {0x10ffff, 0},     {0xFFFFFFFF, 0},
      {0xFFFFFF80, 0},  {0x80000000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codePoint);
    EXPECT_EQ(font->recordIndex(c.codePoint), c.record);
  }
}

// Without blocks only code points 0 to 127 have records, so é and everything above it take the
// fallback's 7-pixel advance.
TEST(FontWylBm, FaceWithoutBlocksDrawsTheFallbackFromCodePoint128Up) {
  FaceImage face(4, 1);
  face.setFallback(facetest::glyph(7, 0, 0, {"#"}));
  face.setGlyph('x', facetest::glyph(2, 0, 0, {"##"}));
  auto font = facetest::parse(face);
  EXPECT_EQ(font->blockTable(), (std::vector<uint32_t>{0, 0xFFFFFFFF}));
  for (unsigned cp : {0x80u, 0x100u, 0x20acu, 0x1f600u, 0xFFFFFFFFu})
    EXPECT_EQ(font->recordIndex(cp), 0) << cp;
  EXPECT_EQ(font->charWidth('x'), 2);
  EXPECT_EQ(font->charWidth(0xe9), 7);
}

TEST(FontWylBm, BlockStartsAreMatchedExactly) {
  // A block start that is no multiple of 128 never matches, and an entry
  // equal to the end mark ends the search.
  std::vector<uint8_t> bytes = smallFace().encode();
  // 0x101 replaces the first start, 0x100. U+20AC keeps record 300 because numbering follows the
  // position in the table, not the values before it.
  putU32(bytes, kHeaderBytes, 0x101);
  auto font = facetest::parse(bytes);
  EXPECT_EQ(font->recordIndex(0x101), 0);
  EXPECT_EQ(font->recordIndex(0x20ac), 256 + 0x2c);
  // As the first entry, the end mark hides the euro's block as well.
  putU32(bytes, kHeaderBytes, 0xFFFFFFFF);
  font = facetest::parse(bytes);
  EXPECT_EQ(font->recordIndex(0x20ac), 0);
  EXPECT_EQ(font->recordIndex(0xFFFFFFFF), 0);
}

// Each case patches one field of a valid face; 1024 blocks fail here while 1023 pass in
// AcceptsTheLargestLimits.
TEST(FontWylBm, RejectsBadMagicTooManyBlocksAndOversizedBitmaps) {
  const std::vector<uint8_t> good = smallFace().encode();
  const size_t blocks = 2;
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* error;
  };
  std::vector<Case> cases;
  auto edit = [&](const char* name, auto change, const char* error) {
    std::vector<uint8_t> b = good;
    change(b);
    cases.push_back({name, b, error});
  };
  edit("bad magic", [](auto& b) { b[0] = 0x7D; }, "Bad font data");
  edit("last magic byte", [](auto& b) { b[3] = 0x73; }, "Bad font data");
  edit("1024 blocks", [](auto& b) { putU16(b, 8, 1024); }, "Bad font data");
  edit("65535 blocks", [](auto& b) { putU16(b, 8, 0xffff); }, "Bad font data");
  // 'A' has 4 bitmap bytes, so this offset makes it end one byte past 4 MiB.
  edit("glyph beyond 4 MiB", [&](auto& b) { putU32(b, recordAt(blocks, 'A'), 0x400000 - 3); },
       "Bad font data");
  // A 255 x 255 glyph needs 32 bytes per row, 8160 in all, so from 0xFFFFFFF0 it would end beyond
  // 2^32.
  edit("offset near 4 GiB", [&](auto& b) {
    putU32(b, recordAt(blocks, 'A'), 0xFFFFFFF0);
    b[recordAt(blocks, 'A') + 8] = 255;
    b[recordAt(blocks, 'A') + 9] = 255;
  }, "Bad font data");
  // The space has no bitmap bytes, yet an offset past 4 MiB is refused for it too.
  edit("empty glyph far out", [&](auto& b) { putU32(b, recordAt(blocks, ' '), 0x400001); },
       "Bad font data");
  // A file cut inside the bitmap area fails as a short read, not as bad font data.
  edit("bitmaps cut short", [](auto& b) { b.pop_back(); }, "End of in-memory input stream");
  // Keeps only 3 bytes of record 300, the euro's.
  edit("records cut short", [&](auto& b) { b.resize(recordAt(blocks, 300) + 3); },
       "End of in-memory input stream");
  cases.push_back({"empty", {}, "End of in-memory input stream"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parseError(c.bytes), c.error);
  }
}

TEST(FontWylBm, AcceptsTheLargestLimits) {
  // 1023 blocks, and a glyph that ends exactly at 4 MiB.
  FaceImage face(12, 3);
  face.setFallback(facetest::glyph(9, 1, 3, {"#"}));
  for (uint32_t b = 1; b <= 1023; b++)
    face.addBlock(b * 128);
  std::vector<uint8_t> bytes = face.encode();
  ASSERT_EQ(bytes[8] * 256 + bytes[9], 1023);
  // With a block at every multiple of 128 from 128 up, record numbers equal code points. So 'A'
  // keeps record 65 and the last check expects 1023 * 128 + 5 itself.
  size_t recordA = recordAt(1023, 'A');
  // 16 x 1 pixels take two bytes, so from 0x400000 - 2 the glyph ends exactly at 4 MiB.
  putU32(bytes, recordA, 0x400000 - 2);
  bytes[recordA + 8] = 16;  // two bytes per row
  bytes[recordA + 9] = 1;
  // The area held only the fallback's single byte, shared by its copies. Dropping that byte and
  // adding 0x400000 zero bytes leaves exactly 4 MiB.
  bytes.resize(bytes.size() - 1 + 0x400000, 0);  // the bitmap area grows to 4 MiB
  auto font = facetest::parse(bytes);
  EXPECT_EQ(font->bitmapAreaSize(), 0x400000u);
  // The leading 0, the 1023 blocks and the end mark.
  EXPECT_EQ(font->blockTable().size(), 1025u);
  EXPECT_EQ(font->recordIndex(1023 * 128 + 5), 1023 * 128 + 5);
}

TEST(FontWylBm, EveryTruncationFailsCleanly) {
  const std::vector<uint8_t> good = smallFace().encode();
  // Every proper prefix, down to the empty one, must fail with the end-of-input message and no
  // other, whichever field the cut falls in.
  for (size_t n = 0; n < good.size(); n++) {
    std::vector<uint8_t> cut(good.begin(), good.begin() + ptrdiff_t(n));
    EXPECT_EQ(parseError(cut), "End of in-memory input stream") << n;
  }
  EXPECT_EQ(parseError(good), "(nothing thrown)");
}

// ---- Drawing

using Picture = std::vector<std::string>;

// The glyph's top-left pixel lands at the position plus its offsets: 'A' at (2, 1) with (1, 0)
// starts at (3, 1), and the euro at (1, 3) with (-1, -2) starts at (0, 1). Clipping drops only
// pixels outside the 10 x 6 canvas, so 'A' at (-2, -1) shows its right two columns from its second
// row down.
TEST(FontWylBm, DrawCharPaintsTheGlyphBitsAtItsOffsets) {
  auto font = facetest::parse(smallFace());
  struct Case {
    const char* name;
    unsigned codePoint;
    rfb::Point pos;
    Picture picture;
  };
  const Case cases[] = {
      {"A at 2,1 with offsets 1,0", 'A', {2, 1},
       {"..........",
        "....#.....",
        "...#.#....",
        "...###....",
        "...#.#....",
        ".........."}},
      {"the fallback box for B", 'B', {0, 0},
       {"..........",
        "###.......",
        "#.#.......",
        "###.......",
        "..........",
        ".........."}},
      {"a two-byte row at negative offsets", 0x20ac, {1, 3},
       {"..........",
        "#########.",
        "#.........",
        "..........",
        "..........",
        ".........."}},
      {"clipped on the left and top: bits stay in place", 'A', {-2, -1},
       {".#........",
        "##........",
        ".#........",
        "..........",
        "..........",
        ".........."}},
      {"clipped on the right and bottom", 0x20ac, {5, 6},
       {"..........",
        "..........",
        "..........",
        "..........",
        "....######",
        "....#....."}},
      {"space draws nothing", ' ', {3, 3},
       {"..........",
        "..........",
        "..........",
        "..........",
        "..........",
        ".........."}},
      {"wholly outside", 'A', {40, -20},
       {"..........",
        "..........",
        "..........",
        "..........",
        "..........",
        ".........."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    facetest::Canvas canvas(10, 6);
    font->drawChar(canvas.pb, c.codePoint, c.pos, facetest::Canvas::kInk);
    EXPECT_EQ(canvas.picture(), c.picture);
  }
}

// The bytes draw A (advance 5), the fallback box for the stray 0xff at x = 5, and U+0101 from c4
// 81 at x = 9.
TEST(FontWylBm, MalformedTextDrawsTheFallbackGlyph) {
  auto font = facetest::parse(smallFace());
  facetest::Canvas canvas(12, 5);
  font->drawText(canvas.pb, "A\xff\xc4\x81", rfb::Point(0, 0), facetest::Canvas::kInk);
  EXPECT_EQ(canvas.picture(), (Picture{"..#.........",
                                       ".#.#.###....",
                                       ".###.#.#.##.",
                                       ".#.#.###.##.",
                                       "............"}));
}

// ---- Loading built-in faces

std::vector<uint8_t> gzipped(const FaceImage& face) { return fontconv::gzipCompress(face.encode()); }

std::string loadError(const char* name) {
  return rdrtest::thrownMessage([&] { tdutil::loadFont(name); });
}

// The registry and the face cache as they were before each loading test.
class LoadFont : public ::testing::Test {
protected:
  plat::ResourceTestGuard resources_;
  tdutil::FontCacheTestGuard fonts_;
};

// A failed load is not remembered: once "retried.gz" is registered the same name loads, and a
// second load returns the same shared face.
TEST_F(LoadFont, MissingFacesFailEachTimeUntilTheirResourceExists) {
  EXPECT_EQ(loadError("helv21"), "Failed to read font helv21: resource not found");
  EXPECT_EQ(loadError("retried"), "Failed to read font retried: resource not found");
  static const std::vector<uint8_t> face = gzipped(smallFace());
  plat::addResource("retried.gz", face.size(), face.data());
  auto font = tdutil::loadFont("retried");
  ASSERT_TRUE(font);
  EXPECT_EQ(font->lineHeight(), 7);
  EXPECT_EQ(tdutil::loadFont("retried"), font);  // cached
}

// A face resource is a gzip stream of a face file named after the face; each kind of damage is
// reported after the face name.
TEST_F(LoadFont, DamagedResourcesAreReportedWithTheFaceName) {
  static const std::vector<uint8_t> good = gzipped(smallFace());
  static const std::vector<uint8_t> notGzip = smallFace().encode();
  static const std::vector<uint8_t> truncated(good.begin(), good.begin() + ptrdiff_t(good.size() / 2));
  static const std::vector<uint8_t> badMagic = [] {
    std::vector<uint8_t> bytes = smallFace().encode();
    bytes[0] = 0;
    return fontconv::gzipCompress(bytes);
  }();
  // Flips bits in every seventh byte from 12 on, sparing the first 12 and last 8 bytes, so the
  // damage lies inside the stream. Its message is not fixed, so only the prefix is compared.
  static const std::vector<uint8_t> corrupt = [] {
    std::vector<uint8_t> bytes = good;
    for (size_t i = 12; i < bytes.size() - 8; i += 7)
      bytes[i] ^= 0x5a;
    return bytes;
  }();
  struct Case {
    const char* name;
    const std::vector<uint8_t>* bytes;
    const char* error;
  };
  const Case cases[] = {
      {"damaged1", &notGzip, "Failed to read font damaged1: Bad gzip header"},
      {"damaged2", &truncated, "Failed to read font damaged2: End of in-memory input stream"},
      {"damaged3", &badMagic, "Failed to read font damaged3: Bad font data"},
      {"damaged4", &corrupt, "Failed to read font damaged4: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::addResource((std::string(c.name) + ".gz").c_str(), c.bytes->size(), c.bytes->data());
    std::string error = loadError(c.name);
    EXPECT_EQ(error.compare(0, strlen(c.error), c.error), 0) << error;
  }
}

// The inner cache guard keeps "guarded-before", loaded before it, and forgets only
// "guarded-during". The inner resource guard removes that face's resource too, so loading it
// afterwards fails again.
TEST_F(LoadFont, TheCacheTestGuardForgetsOnlyTheFacesReadMeanwhile) {
  static const std::vector<uint8_t> face = gzipped(smallFace());
  plat::addResource("guarded-before.gz", face.size(), face.data());
  std::shared_ptr<tdutil::FontWylBm> before = tdutil::loadFont("guarded-before");
  {
    tdutil::FontCacheTestGuard guard;
    plat::ResourceTestGuard resources;
    plat::addResource("guarded-during.gz", face.size(), face.data());
    tdutil::FontWylBm* during = tdutil::loadFont("guarded-during").get();
    EXPECT_EQ(tdutil::loadFont("guarded-during").get(), during);
    EXPECT_EQ(tdutil::loadFont("guarded-before"), before);
  }
  EXPECT_EQ(tdutil::loadFont("guarded-before"), before);
  // Not served from the cache any more: its resource is gone as well.
  EXPECT_EQ(loadError("guarded-during"), "Failed to read font guarded-during: resource not found");
}

// ---- The built-in faces

bool ownGlyph(const tdutil::FontWylBm& font, unsigned cp) {
  // A glyph counts as its own only if its record is nonzero and differs from the fallback in at
  // least one field; records copying the fallback do not count.
  const auto& g = font.glyph(cp);
  const auto& fallback = font.glyph(0);
  return font.recordIndex(cp) != 0 &&
         (g.offset != fallback.offset || g.advance != fallback.advance || g.width != fallback.width ||
          g.height != fallback.height || g.xOffset != fallback.xOffset || g.yOffset != fallback.yOffset);
}

bool hasInk(const tdutil::FontWylBm& font, unsigned cp) {
  const auto& g = font.glyph(cp);
  const uint8_t* bits = font.bitmap(g);
  // Each row takes (width + 7) / 8 bytes, e.g. 2 for a 9-pixel glyph.
  for (int i = 0; i < (g.width + 7) / 8 * g.height; i++) {
    if (bits[i])
      return true;
  }
  return false;
}

// Both faces share ascent 12, 15-pixel lines and a 9-pixel fallback box; each table lists the
// face's blocks between the leading 0 and the end mark.
TEST(BuiltinFaces, MetricsAndBlocks) {
  struct Face {
    const char* name;
    std::vector<uint32_t> blocks;
  };
  const Face faces[] = {
      {"helv15", {0, 0x80, 0x100, 0x180, 0x200, 0x280, 0x300, 0x380, 0x400, 0x480, 0x500, 0x1E00, 0x1E80,
                  0x2000, 0x2080, 0x2100, 0x2200, 0xFF80, 0xFFFFFFFF}},
      {"helvB15", {0, 0x80, 0x100, 0x180, 0x200, 0x280, 0x300, 0x380, 0x1E00, 0x1E80, 0x2000, 0x2080,
                   0x2100, 0x2200, 0xFFFFFFFF}},
  };
  for (const Face& f : faces) {
    SCOPED_TRACE(f.name);
    auto font = tdutil::loadFont(f.name);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->ascent(), 12);
    EXPECT_EQ(font->lineHeight(), 15);
    EXPECT_EQ(font->blockTable(), f.blocks);
    const auto& fallback = font->glyph(0);
    EXPECT_EQ(fallback.advance, 9);
    EXPECT_EQ(fallback.width, 7);
    EXPECT_EQ(fallback.height, 9);
    EXPECT_EQ(fallback.xOffset, 1);
    EXPECT_EQ(fallback.yOffset, 3);
    EXPECT_EQ(font->glyph(' ').width * font->glyph(' ').height, 0);
    EXPECT_GE(font->charWidth(' '), 3);
    EXPECT_LE(font->charWidth(' '), 5);
    // Capitals stand on the baseline and are 9 pixels tall.
    for (unsigned cp : {unsigned('H'), unsigned('E'), unsigned('T')}) {
      EXPECT_EQ(font->glyph(cp).height, 9) << cp;
      EXPECT_EQ(font->glyph(cp).yOffset, 3) << cp;
    }
    EXPECT_TRUE(ownGlyph(*font, 0x2026));
    EXPECT_TRUE(hasInk(*font, 0x2026));
    EXPECT_EQ(font->recordIndex(0x3042), 0);
    EXPECT_EQ(font->recordIndex(0xFFFFFFFF), 0);
    // Every glyph lies inside the 15-pixel line box.
    for (unsigned cp = 0; cp < 0x10000; cp++) {
      const auto& g = font->glyph(cp);
      if (!g.height)
        continue;
      ASSERT_GE(g.yOffset, 0) << cp;
      ASSERT_LE(g.yOffset + g.height, 15) << cp;
    }
  }
  // U+1E9E is 0x1E into block 0x1E80, which stands at position 12, so its record is 12 * 128 + 30
  // = 1566.
  EXPECT_EQ(tdutil::loadFont("helv15")->recordIndex(0x1E9E), 1566);
}

TEST(BuiltinFaces, CoverTheirCharacters) {
  auto regular = tdutil::loadFont("helv15");
  auto bold = tdutil::loadFont("helvB15");
  for (auto* font : {regular.get(), bold.get()}) {
    for (unsigned cp = 0x21; cp < 0x7f; cp++) {
      EXPECT_TRUE(ownGlyph(*font, cp)) << cp;
      EXPECT_TRUE(hasInk(*font, cp)) << cp;
    }
    for (unsigned cp = 0xa1; cp <= 0xff; cp++) {
      if (cp != 0xad) {  // the soft hyphen may be invisible
        EXPECT_TRUE(ownGlyph(*font, cp) && hasInk(*font, cp)) << cp;
      }
    }
    for (unsigned cp = 1; cp < 0x20; cp++)
      EXPECT_FALSE(ownGlyph(*font, cp)) << cp;  // controls draw the fallback box
    // Letters of the Latin Extended-A block, Greek, typographic punctuation and the Euro sign.
    for (unsigned cp : {0x104u, 0x141u, 0x15au, 0x17du, 0x391u, 0x3c9u, 0x2013u, 0x2014u, 0x201cu,
                        0x201eu, 0x20acu, 0x2122u, 0x2264u}) {
      EXPECT_TRUE(ownGlyph(*font, cp) && hasInk(*font, cp)) << cp;
    }
    // Every listed block has glyphs of its own.
    const auto& table = font->blockTable();
    for (size_t i = 1; i + 1 < table.size(); i++) {
      int own = 0;
      for (unsigned cp = table[i]; cp < table[i] + 128; cp++)
        own += ownGlyph(*font, cp);
      EXPECT_GE(own, 1) << std::hex << table[i];
    }
  }
  // Only the regular face has Cyrillic and the replacement character.
  for (unsigned cp : {0x416u, 0x44fu, 0xfffdu}) {
    EXPECT_TRUE(ownGlyph(*regular, cp)) << cp;
    EXPECT_FALSE(ownGlyph(*bold, cp)) << cp;
  }
}

// Counts ink pixels over the half-open rectangle, from x1 and y1 up to but not including x2 and
// y2.
int inkCount(const facetest::Canvas& canvas, const rfb::Rect& r) {
  int n = 0;
  for (int y = r.y1; y < r.y2; y++) {
    for (int x = r.x1; x < r.x2; x++)
      n += canvas.at(x, y) == facetest::Canvas::kInk;
  }
  return n;
}

// Draws three sample lines in each face, an elided label and a wrapped paragraph, writes the
// canvas to a PNG, and checks placement and weight by counting ink. Starting at y = 4, with
// 15-pixel lines and a 4-pixel gap after each face, the boxes start at y = 102.
TEST(BuiltinFaces, SampleTextScreenshot) {
  auto regular = tdutil::loadFont("helv15");
  auto bold = tdutil::loadFont("helvB15");
  facetest::Canvas canvas(560, 170);
  const rfb::Pixel ink = facetest::Canvas::kInk;
  // The last line ends with U+3042, which lies in no block and draws the fallback box.
  const char* const lines[] = {
      "WYL Permissions Creator: View the desktop, Control desktop using keyboard",
      "Bypass connection accept/reject prompt   Ctrl+Shift+A   [Unknown key]",
      "\xc3\x84\xc3\x96\xc3\x9c \xc3\xa4\xc3\xb6\xc3\xbc \xc3\x9f \xc3\xa9\xc3\xa8\xc3\xaa \xc3\xa7\xc3\xb1 "
      "\xc5\x81\xc3\xb3" "d\xc5\xba  \xc4\x8c\xc5\xa1  \xce\x95\xce\xbb\xce\xbb\xce\xac\xce\xb4\xce\xb1  "
      "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82  \xe2\x82\xac 12,50  \xe2\x80\x9cok\xe2\x80\x9d \xe2\x80\x94 \xe3\x81\x82",
  };
  int y = 4;
  for (tdutil::FontWylBm* font : {regular.get(), bold.get()}) {
    for (const char* line : lines) {
      font->drawText(canvas.pb, line, rfb::Point(6, y), ink);
      y += font->lineHeight();
    }
    y += 4;
  }
  // An elided line and a wrapped paragraph in framed boxes, as labels show them.
  rfb::Rect elideBox(6, y, 206, y + regular->lineHeight());
  // A one-row bar two rows above the elide box marks its top.
  rfb::fillRect(canvas.pb, rfb::Rect(elideBox.x1 - 2, elideBox.y1 - 2, elideBox.x2 + 2, elideBox.y1 - 1), ink);
  regular->drawElided(canvas.pb, "Allow everyone in the group to control the desktop", elideBox, ink, 0, 1);
  rfb::Rect wrapBox(220, y, 554, y + 4 * regular->lineHeight());
  rfb::frameRect(canvas.pb, rfb::Rect(wrapBox.x1 - 2, wrapBox.y1 - 2, wrapBox.x2 + 2, wrapBox.y2 + 2), ink, 1);
  rfb::Rect block = bold->drawWrapped(
      canvas.pb, "The permission string names the principals that may connect and the feature permissions "
                 "that are allowed or denied for each of them.",
      wrapBox, ink, 1, 1);
  std::string path = rfbtest::writePng(canvas.pb, "fonts-sample.png", 2);
  EXPECT_FALSE(path.empty());

  EXPECT_TRUE(wrapBox.encloses(block));
  // Text starts at y = 4 and no glyph has a negative yOffset, so rows 0 and 1 stay clear.
  EXPECT_EQ(inkCount(canvas, rfb::Rect(0, 0, 560, 2)), 0);    // nothing above the first line
  // The elided line stays inside its box; bold text is darker than regular.
  int right = inkCount(canvas, rfb::Rect(elideBox.x2, elideBox.y1, 218, elideBox.y2));
  EXPECT_EQ(right, 0);
  // The first regular line fills rows 4 to 18 and the first bold one starts at 4 + 3 * 15 + 4 =
  // 53; bold must carry over a quarter more ink.
  int regularInk = inkCount(canvas, rfb::Rect(0, 4, 560, 4 + 15));
  int boldInk = inkCount(canvas, rfb::Rect(0, 4 + 3 * 15 + 4, 560, 4 + 4 * 15 + 4));
  EXPECT_GT(boldInk, regularInk * 5 / 4);
}

}  // namespace
