/*
 * Tests PixelFormat's comparison, validity rules, text parsing and printing, its 16-byte wire
 * form, endian conversion and depth recount. The helpers turn a format into printed text or wire
 * bytes and back, and fromWire also checks that reading consumed every byte. kWellKnown lists the
 * preset formats that the validity and round-trip tests run over. The endian expectations assume a
 * little-endian host, since little-endian rgb888 counts as native.
 */
#include "rfb/PixelFormat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rdr/MemInStream.h"
#include "rdr/MemOutStream.h"

namespace {

using rfb::PixelFormat;

std::string printed(const PixelFormat& pf) {
  // print appends to the text already in the buffer, so the buffer must start as an empty string.
  char buf[PixelFormat::kPrintSize] = "";
  pf.print(buf);
  return buf;
}

std::vector<rdr::u8> wire(const PixelFormat& pf) {
  rdr::MemOutStream os;
  pf.write(os);
  return {os.data(), os.data() + os.length()};
}

PixelFormat fromWire(const std::vector<rdr::u8>& bytes) {
  rdr::MemInStream is(bytes.data(), bytes.size());
  PixelFormat pf;
  pf.read(is);
  // Leftover bytes would mean the writer and reader disagree on the 16-byte layout.
  EXPECT_TRUE(is.atEnd());
  return pf;
}

const PixelFormat* const kWellKnown[] = {
    &PixelFormat::rgb888(), &PixelFormat::bgr888(), &PixelFormat::argb8888(), &PixelFormat::abgr8888(),
    &PixelFormat::rgb565(), &PixelFormat::rgb555(), &PixelFormat::rgb222(),   &PixelFormat::rgb111(),
    &PixelFormat::pal8()};

TEST(PixelFormat, DefaultIsLittleEndianBgr233) {
  PixelFormat pf;
  EXPECT_EQ(pf.bpp, 8);
  EXPECT_EQ(pf.depth, 8);
  EXPECT_FALSE(pf.bigEndian);
  EXPECT_TRUE(pf.trueColour);
  EXPECT_EQ(pf.redMax, 7);
  EXPECT_EQ(pf.redShift, 0);
  EXPECT_EQ(pf.greenMax, 7);
  EXPECT_EQ(pf.greenShift, 3);
  EXPECT_EQ(pf.blueMax, 3);
  EXPECT_EQ(pf.blueShift, 6);
  EXPECT_EQ(pf.alphaMax, 0);
  EXPECT_EQ(printed(pf), "depth 8 (8 bpp) bgr233");
}

// equal ignores byte order at 8 bpp and the max and shift fields of colour-mapped formats. Depth
// and the true-colour flag still count, so pal8 and the default 8-bit format differ.
TEST(PixelFormat, EqualIgnoresByteOrderAt8BppAndChannelsOfColourMaps) {
  PixelFormat a = PixelFormat::rgb222();
  PixelFormat b = a;
  b.bigEndian = true;
  EXPECT_TRUE(a.equal(b));
  PixelFormat c = PixelFormat::pal8();
  PixelFormat d = c;
  d.redMax = 99;
  d.blueShift = 3;
  EXPECT_TRUE(c.equal(d));

  PixelFormat e = PixelFormat::rgb565();
  e.bigEndian = true;
  EXPECT_FALSE(e.equal(PixelFormat::rgb565()));
  EXPECT_FALSE(PixelFormat::rgb888().equal(PixelFormat::bgr888()));
  EXPECT_FALSE(PixelFormat::rgb888().equal(PixelFormat::argb8888()));
  PixelFormat f = PixelFormat::argb8888();
  f.alphaShift = 0;
  EXPECT_FALSE(f.equal(PixelFormat::argb8888()));
  PixelFormat g = PixelFormat::pal8();
  g.depth = 4;
  EXPECT_FALSE(g.equal(PixelFormat::pal8()));
  EXPECT_FALSE(PixelFormat::pal8().equal(PixelFormat()));
}

TEST(PixelFormat, ValidityRules) {
  struct Case {
    PixelFormat pf;
    bool valid;
  };
  // Shown rules: 12 bpp fails, and depth must lie in 1..bpp. Colour maps allow a depth of at most
  // 8, even at 16 bpp. A channel of max 255 at shift 25, colour or alpha, reaches past bit 31 and
  // fails. Shifts of 32 or 200 fail even with a max of 0.
  const Case cases[] = {
      {PixelFormat(12, 12, false, true, 15, 15, 15, 8, 4, 0), false},
      {PixelFormat(16, 0, false, true, 31, 63, 31, 11, 5, 0), false},
      {PixelFormat(16, 17, false, true, 31, 63, 31, 11, 5, 0), false},
      {PixelFormat(8, 9, false, false, 0, 0, 0, 0, 0, 0), false},
      {PixelFormat(16, 9, false, false, 0, 0, 0, 0, 0, 0), false},
      {PixelFormat(16, 8, false, false, 0, 0, 0, 0, 0, 0), true},
      {PixelFormat(32, 24, false, true, 255, 255, 255, 25, 8, 0), false},
      {PixelFormat(24, 24, false, true, 255, 255, 255, 16, 8, 0), true},
      {PixelFormat(24, 24, true, true, 255, 255, 255, 0, 8, 16), true},
      // Channels may overlap and need not be 2^n - 1.
      {PixelFormat(16, 16, false, true, 100, 63, 31, 0, 0, 0), true},
      {PixelFormat(32, 32, false, true, 255, 255, 255, 16, 8, 0, 24, 255), true},
      {PixelFormat(32, 32, false, true, 255, 255, 255, 16, 8, 0, 25, 255), false},
      // Without alpha the alpha shift may reach bpp but not 32.
      {PixelFormat(16, 16, false, true, 31, 63, 31, 11, 5, 0, 16, 0), true},
      {PixelFormat(16, 16, false, true, 31, 63, 31, 11, 5, 0, 17, 0), false},
      {PixelFormat(32, 24, false, true, 255, 255, 255, 16, 8, 0, 32, 0), false},
      {PixelFormat(32, 24, false, true, 0, 255, 255, 32, 8, 0), false},
      {PixelFormat(32, 24, false, true, 255, 255, 255, 16, 8, 200), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.pf.isValid(), c.valid) << printed(c.pf);
  for (const PixelFormat* pf : kWellKnown)
    EXPECT_TRUE(pf->isValid()) << printed(*pf);
  EXPECT_TRUE(PixelFormat().isValid());
}

// Parsing ignores letter case, sets each max to 2^n - 1 and packs channels up from bit 0. So
// rgb999 gives 511 per channel, red at shift 9 + 9 = 18, and depth 27 stored in 32 bpp.
TEST(PixelFormat, ParsesShortTexts) {
  PixelFormat pf;
  ASSERT_TRUE(pf.parse("RGB565"));
  EXPECT_TRUE(pf.equal(PixelFormat::rgb565()));
  EXPECT_EQ(pf.redMax, 31);
  EXPECT_EQ(pf.redShift, 11);
  EXPECT_EQ(pf.greenMax, 63);
  EXPECT_EQ(pf.greenShift, 5);
  EXPECT_EQ(pf.blueShift, 0);

  ASSERT_TRUE(pf.parse("bgr233"));
  EXPECT_TRUE(pf.equal(PixelFormat()));
  ASSERT_TRUE(pf.parse("rgb888"));
  EXPECT_TRUE(pf.equal(PixelFormat::rgb888()));
  ASSERT_TRUE(pf.parse("bgr888"));
  EXPECT_TRUE(pf.equal(PixelFormat::bgr888()));
  ASSERT_TRUE(pf.parse("rgb555"));
  EXPECT_TRUE(pf.equal(PixelFormat::rgb555()));
  ASSERT_TRUE(pf.parse("rgb999"));
  EXPECT_EQ(pf.depth, 27);
  EXPECT_EQ(pf.bpp, 32);
  EXPECT_EQ(pf.redMax, 511);
  EXPECT_EQ(pf.redShift, 18);
  EXPECT_TRUE(pf.isValid());

  // Rejected: a zero digit, two digits, palette depth 9 or 0, unknown letters, a fourth digit, the
  // empty string and a non-digit.
  for (const char* bad : {"rgb088", "rgb88", "pal9", "pal0", "xyz565", "rgb5655", "", "rgb56a"})
    EXPECT_FALSE(PixelFormat().parse(bad)) << bad;
  EXPECT_FALSE(pf.parse(nullptr));

  PixelFormat p4 = PixelFormat::rgb565();
  // pal4 replaces every field of the previous rgb565 value: 8 bpp storage, depth 4 and
  // colour-mapped.
  ASSERT_TRUE(p4.parse("pal4"));
  EXPECT_EQ(p4.bpp, 8);
  EXPECT_EQ(p4.depth, 4);
  EXPECT_FALSE(p4.trueColour);
  // A space between letters and digits, and trailing words, are accepted.
  ASSERT_TRUE(p4.parse("PAL 8 trailing"));
  EXPECT_TRUE(p4.equal(PixelFormat::pal8()));
}

TEST(PixelFormat, PrintedShortFormsParseBack) {
  // bgr343 is no preset, so its round trip covers a layout built only by parse.
  for (const char* name : {"rgb565", "rgb555", "bgr233", "rgb888", "bgr888", "rgb111", "rgb222", "bgr343"}) {
    PixelFormat pf;
    ASSERT_TRUE(pf.parse(name));
    std::string text = printed(pf);
    std::string shortName = text.substr(text.rfind(' ') + 1);
    EXPECT_EQ(shortName, name) << text;
    PixelFormat again;
    ASSERT_TRUE(again.parse(shortName.c_str()));
    EXPECT_TRUE(again.equal(pf)) << text;
  }
}

TEST(PixelFormat, PrintsDescriptiveTexts) {
  struct Case {
    PixelFormat pf;
    const char* text;
  };
  // The name follows the channels from the highest shift down, with alpha included when present,
  // so red at 24 gives rgba and blue at 11 gives bgr565. When the channels don't form such a name,
  // as with blue at shift 1, the text lists max and shift values instead.
  const Case cases[] = {
      {PixelFormat::rgb888(), "depth 24 (32 bpp) little-endian rgb888"},
      {PixelFormat::argb8888(), "depth 32 (32 bpp) little-endian argb8888"},
      {PixelFormat::abgr8888(), "depth 32 (32 bpp) little-endian abgr8888"},
      {PixelFormat::pal8(), "depth 8 (8 bpp) colour-map"},
      {PixelFormat(32, 32, false, true, 255, 255, 255, 0, 8, 16, 24, 255), "depth 32 (32 bpp) little-endian abgr8888"},
      {PixelFormat(32, 32, false, true, 255, 255, 255, 24, 16, 8, 0, 255), "depth 32 (32 bpp) little-endian rgba8888"},
      {PixelFormat(32, 32, true, true, 255, 255, 255, 0, 8, 16, 24, 255), "depth 32 (32 bpp) big-endian abgr8888"},
      {PixelFormat(16, 16, false, true, 31, 63, 31, 0, 5, 11), "depth 16 (16 bpp) little-endian bgr565"},
      {PixelFormat(16, 16, false, true, 15, 15, 15, 12, 8, 4, 0, 15), "depth 16 (16 bpp) little-endian rgba4444"},
      {PixelFormat(32, 24, false, true, 255, 255, 255, 16, 8, 1),
       "depth 24 (32 bpp) little-endian rgb max 255,255,255 shift 16,8,1"},
      {PixelFormat(32, 32, false, true, 255, 255, 255, 16, 8, 1, 24, 255),
       "depth 32 (32 bpp) little-endian rgb max 255,255,255 shift 16,8,1 alpha max 255 shift 24"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(printed(c.pf), c.text);
}

TEST(PixelFormat, PrintAppendsAndStaysWithinItsBuffer) {
  char buf[PixelFormat::kPrintSize] = "pf: ";
  PixelFormat::rgb565().print(buf);
  EXPECT_STREQ(buf, "pf: depth 16 (16 bpp) little-endian rgb565");
  char full[PixelFormat::kPrintSize];
  std::string filler(120, 'x');
  // The 120 filler characters plus the long fallback text exceed the buffer, so print must cut the
  // result at kPrintSize - 1 characters plus the terminator.
  snprintf(full, sizeof full, "%s", filler.c_str());
  PixelFormat(32, 32, false, true, 255, 255, 255, 16, 8, 1, 24, 255).print(full);
  EXPECT_EQ(strlen(full), size_t(PixelFormat::kPrintSize - 1));
}

TEST(PixelFormat, WireFormLayout) {
  // Layout: bpp, depth, big-endian flag and true-colour flag. Then come red, green and blue max as
  // two bytes each with the high byte first, then the three shifts, then alpha shift and a
  // two-byte alpha max.
  std::vector<rdr::u8> expected = {32, 32, 0, 1, 0, 255, 0, 255, 0, 255, 16, 8, 0, 24, 0, 255};
  EXPECT_EQ(wire(PixelFormat::argb8888()), expected);
  PixelFormat be(16, 16, true, true, 31, 63, 31, 11, 5, 0);
  std::vector<rdr::u8> beBytes = {16, 16, 1, 1, 0, 31, 0, 63, 0, 31, 11, 5, 0, 0, 0, 0};
  // Without alpha, the last three bytes are zero.
  EXPECT_EQ(wire(be), beBytes);
}

TEST(PixelFormat, WireFormRoundTrips) {
  std::vector<PixelFormat> formats;
  for (const PixelFormat* pf : kWellKnown)
    formats.push_back(*pf);
  formats.push_back(PixelFormat(16, 16, true, true, 31, 63, 31, 11, 5, 0));
  formats.push_back(PixelFormat(32, 32, false, true, 255, 255, 255, 24, 16, 8, 0, 255));
  // A red max of 1000 needs both bytes of its field to survive.
  formats.push_back(PixelFormat(16, 16, false, true, 1000, 63, 31, 0, 5, 11));
  for (const PixelFormat& pf : formats) {
    PixelFormat back = fromWire(wire(pf));
    EXPECT_TRUE(back.equal(pf)) << printed(pf);
    // Checked apart from equal, since equal ignores byte order for the 8 bpp formats in the list.
    EXPECT_EQ(back.bigEndian, pf.bigEndian);
  }
}

TEST(PixelFormat, ReadKeepsAlphaOnlyWhenTheDepthCountsIt) {
  // These are argb8888's wire bytes, but with depth 24 the alpha fields are read as zero.
  std::vector<rdr::u8> bytes = {32, 24, 0, 1, 0, 255, 0, 255, 0, 255, 16, 8, 0, 24, 0, 255};
  PixelFormat dropped = fromWire(bytes);
  EXPECT_EQ(dropped.alphaMax, 0);
  EXPECT_EQ(dropped.alphaShift, 0);
  EXPECT_TRUE(dropped.equal(PixelFormat::rgb888()));
  bytes[1] = 32;
  PixelFormat kept = fromWire(bytes);
  EXPECT_TRUE(kept.equal(PixelFormat::argb8888()));
  // Nonzero flag bytes are true.
  bytes[2] = 7;
  bytes[3] = 200;
  PixelFormat flags = fromWire(bytes);
  EXPECT_TRUE(flags.bigEndian);
  EXPECT_TRUE(flags.trueColour);
}

TEST(PixelFormat, ReadOfFarShiftsGivesAnInvalidFormat) {
  // Red max is 0 here, yet a red shift of 40 or 32 still makes the format invalid; 16 passes.
  std::vector<rdr::u8> bytes = {32, 24, 0, 1, 0, 0, 0, 255, 0, 255, 40, 8, 0, 0, 0, 0};
  EXPECT_FALSE(fromWire(bytes).isValid());
  bytes[10] = 32;
  EXPECT_FALSE(fromWire(bytes).isValid());
  bytes[10] = 16;
  EXPECT_TRUE(fromWire(bytes).isValid());
}

TEST(PixelFormat, ShortStreamThrows) {
  // Only 8 of the 16 bytes are present, so read throws rather than returning a partial format.
  std::vector<rdr::u8> bytes = {32, 24, 0, 1, 0, 255, 0, 255};
  rdr::MemInStream is(bytes.data(), bytes.size());
  PixelFormat pf;
  EXPECT_THROW(pf.read(is), plat::Exception);
}

TEST(PixelFormat, MakeNativeEndian) {
  // Each shift is mirrored within the 32 bits as 24 - shift: red 16 becomes 8, green 8 becomes 16,
  // blue 0 becomes 24.
  PixelFormat be32(32, 24, true, true, 255, 255, 255, 16, 8, 0);
  ASSERT_TRUE(be32.makeNativeEndian());
  EXPECT_FALSE(be32.bigEndian);
  EXPECT_EQ(be32.redShift, 8);
  EXPECT_EQ(be32.greenShift, 16);
  EXPECT_EQ(be32.blueShift, 24);

  PixelFormat beAlpha(32, 32, true, true, 255, 255, 255, 16, 8, 0, 24, 255);
  ASSERT_TRUE(beAlpha.makeNativeEndian());
  EXPECT_EQ(beAlpha.alphaShift, 0);
  // With depth 24 and alpha max 0, the alpha shift is left at 24, whereas the format with alpha
  // had its alpha moved from 24 to 0.
  PixelFormat beNoAlpha(32, 24, true, true, 255, 255, 255, 16, 8, 0, 24, 0);
  ASSERT_TRUE(beNoAlpha.makeNativeEndian());
  EXPECT_EQ(beNoAlpha.alphaShift, 24);

  PixelFormat be565(16, 16, true, true, 31, 63, 31, 11, 5, 0);
  // A big-endian 565 layout gets false, and the format is left unchanged.
  EXPECT_FALSE(be565.makeNativeEndian());
  EXPECT_TRUE(be565.bigEndian);
  EXPECT_EQ(be565.redShift, 11);

  PixelFormat be8(8, 8, true, true, 7, 7, 3, 0, 3, 6);
  ASSERT_TRUE(be8.makeNativeEndian());
  EXPECT_FALSE(be8.bigEndian);
  EXPECT_EQ(be8.blueShift, 6);

  PixelFormat le = PixelFormat::rgb888();
  ASSERT_TRUE(le.makeNativeEndian());
  EXPECT_TRUE(le.equal(PixelFormat::rgb888()));
  EXPECT_TRUE(PixelFormat::rgb888().isByteAligned());
  EXPECT_FALSE(PixelFormat::rgb565().isByteAligned());
  EXPECT_TRUE(PixelFormat::rgb888().isNativeEndian());
  EXPECT_FALSE(PixelFormat(16, 16, true, true, 31, 63, 31, 11, 5, 0).isNativeEndian());
  // A colour-mapped 8 bpp format counts as native even with the big-endian flag set.
  EXPECT_TRUE(PixelFormat(8, 8, true, false, 0, 0, 0, 0, 0, 0).isNativeEndian());
}

TEST(PixelFormat, UpdateDepthCountsTheChannelBits) {
  PixelFormat pf = PixelFormat::argb8888();
  pf.depth = 1;
  pf.updateDepth();
  EXPECT_EQ(pf.depth, 32);
  pf = PixelFormat::rgb555();
  pf.depth = 16;
  pf.updateDepth();
  EXPECT_EQ(pf.depth, 15);
  // Overlapping channels count once.
  PixelFormat overlap(16, 1, false, true, 255, 255, 15, 0, 4, 0);
  overlap.updateDepth();
  EXPECT_EQ(overlap.depth, 12);
  PixelFormat map = PixelFormat::pal8();
  map.depth = 5;
  // A colour-mapped format keeps the depth it was given.
  map.updateDepth();
  EXPECT_EQ(map.depth, 5);
}

}  // namespace
