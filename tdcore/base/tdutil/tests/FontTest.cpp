/*
 * Exercises measuring, wrapping, drawing and face choice on faces built in memory by FaceBuilder
 * and parsed back. In the measuring and wrapping tests every character has one advance, so an
 * expected width is a character count times that advance. Drawing uses a face of 2 x 2 blocks and
 * compares the canvas with pictures row by row. Face-choice tests register faces as resources
 * under guards that drop them and the cache afterwards, and death tests run in a fresh process so
 * that no earlier face is cached.
 */
#include "tdutil/Font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Canvas.h"
#include "FaceBuilder.h"
#include "plat/ConfigTestGuard.h"
#include "plat/DisplayScale.h"
#include "plat/Markup.h"
#include "plat/ResourceTestGuard.h"
#include "plat/Resources.h"
#include "tdutil/FontWylBm.h"

namespace {

// Texts of the examples: ␣ is a space, ⏎ a line feed.
std::string visible(std::string s) {
  std::string out;
  // Works byte by byte; every byte of a multibyte UTF-8 character is 0x80 or above, so only ASCII
  // space and line feed are replaced.
  for (char c : s) {
    if (c == ' ')
      out += "\xe2\x90\xa3";
    else if (c == '\n')
      out += "\xe2\x8f\x8e";
    else
      out += c;
  }
  return out;
}

std::vector<std::string> texts(const std::vector<plat::String>& lines) {
  std::vector<std::string> out;
  for (const plat::String& l : lines)
    out.push_back(visible(l.c_str()));
  return out;
}

// unit1 gives each character 1 pixel and unit3 gives 3, whatever its byte length.
class FontMeasureTest : public ::testing::Test {
protected:
  std::unique_ptr<tdutil::FontWylBm> unit1 = facetest::parse(facetest::unitFace(1));
  std::unique_ptr<tdutil::FontWylBm> unit3 = facetest::parse(facetest::unitFace(3));
};

TEST_F(FontMeasureTest, TextWidthCountsEveryCharacter) {
  EXPECT_EQ(unit3->textWidth("abc"), 9);
  EXPECT_EQ(unit3->textWidth(""), 0);
  EXPECT_EQ(unit3->textWidth(nullptr), 0);
  // é takes two bytes and € three, yet each is one 1-pixel character: with a, 1 + 1 + 1 = 3.
  EXPECT_EQ(unit1->textWidth("\xc3\xa9\xe2\x82\xac" "a"), 3);        // two- and three-byte characters
  // a, the lone 0xff, the unfinished three-byte start and b make four characters.
  EXPECT_EQ(unit1->textWidth("a\xff\xe2\x82" "b"), 4);               // malformed sequences: one each
  const char range[] = "abcdef";
  EXPECT_EQ(unit1->textWidth(range, range + 4), 4);
  const char withNul[] = "ab\0cd";
  EXPECT_EQ(unit1->textWidth(withNul, withNul + 5), 2);              // a code point 0 ends the text
  const char cut[] = "a\xe2\x82\xac";
  // The euro sign loses its last byte to the end pointer but still counts as one character.
  EXPECT_EQ(unit1->textWidth(cut, cut + 3), 2);                       // a sequence cut by the end
}

TEST_F(FontMeasureTest, FitCharsReturnsTheFirstCharacterThatDoesNotFit) {
  const char text[] = "abc";
  struct Case {
    int width;
    int expected;  // offset
  };
  // With 1-pixel characters the offset is the width clamped to 0..3: a negative width fits nothing
  // and 10 stops at the end of "abc".
  for (const Case& c : std::vector<Case>{{-1, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 3}, {10, 3}}) {
    SCOPED_TRACE(c.width);
    EXPECT_EQ(unit1->fitChars(text, c.width) - text, c.expected);
  }
  EXPECT_EQ(unit3->fitChars(text, 5) - text, 1);
  EXPECT_EQ(unit3->fitChars(text, 6) - text, 2);
  const char euro[] = "\xe2\x82\xac\xe2\x82\xac";
  // Width 1 fits the whole first euro sign, so the offset jumps to 3.
  EXPECT_EQ(unit1->fitChars(euro, 1) - euro, 3);                      // never inside a character
  EXPECT_EQ(unit1->fitChars(text, 10, text + 2) - text, 2);           // the end of a range
}

// charAtX returns the nearer edge of the character under x. x = 2 is 2 pixels into a, more than
// half of 3, so the edge after a at offset 1 wins, while x = 1 stays before a. Points left of the
// text give 0 and points past it give its length.
TEST_F(FontMeasureTest, CharAtXPicksTheNearerEdgeOfTheCharacter) {
  const char text[] = "abc";
  struct Case {
    int x;
    int expected;
  };
  // 3-unit characters: x = 4 lies in b at 1, not more than half of 3: before b.
  for (const Case& c : std::vector<Case>{{-5, 0}, {0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2},
                                          {8, 3}, {9, 3}, {100, 3}}) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(unit3->charAtX(c.x, text) - text, c.expected);
  }
  const char empty[] = "";
  EXPECT_EQ(unit3->charAtX(5, empty), empty);
  const char two[] = "\xc3\xa9\xc3\xa9";
  // x = 2 is past the middle of the first 3-pixel é, so the answer is the byte after it.
  EXPECT_EQ(unit3->charAtX(2, two) - two, 2);
}

// elide returns a false string when the text fits. Otherwise it returns the longest fitting prefix
// plus the three-byte ellipsis U+2026, and writes the width used back through the pointer.
TEST_F(FontMeasureTest, ElideKeepsFittingTextAndShortensLongText) {
  int width = 5;
  plat::String e = unit1->elide(&width, "hello");
  EXPECT_FALSE(e);
  EXPECT_EQ(width, 5);

  // "hello" needs 5; at 4 the 1-pixel ellipsis leaves 3 for "hel".
  width = 4;
  e = unit1->elide(&width, "hello");
  ASSERT_TRUE(e);
  EXPECT_STREQ(e.get(), "hel\xe2\x80\xa6");
  EXPECT_EQ(width, 4);

  width = 2;
  e = unit1->elide(&width, "hello", nullptr);
  EXPECT_STREQ(e.get(), "h\xe2\x80\xa6");

  const char text[] = "hello world";
  width = 100;
  // The width is overwritten even when nothing is cut: the first five bytes take 5 of the 100
  // pixels.
  e = unit1->elide(&width, text, text + 5);
  EXPECT_FALSE(e);
  EXPECT_EQ(width, 5);
}

// Sweeps every width from the ellipsis alone up to one pixel below the whole text. Each result
// must be a byte prefix plus the ellipsis, report its own width and fit. It must also leave under
// 3 pixels spare, so one more 3-pixel character could not have fitted.
TEST_F(FontMeasureTest, ElidedTextIsTheLongestPrefixThatFits) {
  const std::string text = "The quick \xc3\xa9 brown fox";
  int full = unit3->textWidth(text.c_str());
  for (int available = unit3->charWidth(0x2026); available < full; available++) {
    SCOPED_TRACE(available);
    int width = available;
    plat::String e = unit3->elide(&width, text.c_str());
    ASSERT_TRUE(e);
    std::string s = e.get();
    ASSERT_GE(s.size(), 3u);
    EXPECT_EQ(s.substr(s.size() - 3), "\xe2\x80\xa6");
    std::string prefix = s.substr(0, s.size() - 3);
    EXPECT_EQ(text.compare(0, prefix.size(), prefix), 0);
    EXPECT_EQ(width, unit3->textWidth(s.c_str()));
    EXPECT_LE(width, available);
    EXPECT_GT(width + 3, available);  // one more character would not fit
  }
}

// keepNewlines leaves each line feed at the end of its line, split lets a word wider than maxWidth
// be broken, and width is the widest line.
struct WrapCase {
  const char* text;
  int maxWidth;
  bool keepNewlines;
  bool split;
  std::vector<std::string> lines;  // with ␣ and ⏎
  int width;
};

// Breaks fall before word starts, and the blanks after a word stay on its line and count in its
// width. At 11, "hello " takes 6 and "world " would make 12, so "world foo " (10) is the widest
// line. A longer word stays whole unless split is set. "ab c" keeps its one-character last word
// overhanging by one while "ab cd" breaks, and a limit of 0 or -1 breaks only at line feeds.
TEST_F(FontMeasureTest, WrapTextBreaksAtWordStarts) {
  const WrapCase cases[] = {
      {"hello world foo bar", 11, false, false, {"hello␣", "world␣foo␣", "bar"}, 10},
      {"hello world foo bar", 5, false, false, {"hello␣", "world␣", "foo␣", "bar"}, 6},
      {"abcdefghij klm", 4, false, false, {"abcdefghij␣", "klm"}, 11},
      {"abcdefghij klm", 4, false, true, {"abcd", "efgh", "ij␣", "klm"}, 4},
      {"one\ntwo three", 5, false, false, {"one", "two␣", "three"}, 5},
      {"one\ntwo three", 5, true, false, {"one⏎", "two␣", "three"}, 5},
      {"a b c d e f", 3, false, false, {"a␣", "b␣", "c␣", "d␣", "e␣f"}, 3},
      {"ab c", 3, false, false, {"ab␣c"}, 4},
      {"ab cd", 3, false, false, {"ab␣", "cd"}, 3},
      {"ab c\nx", 3, false, false, {"ab␣", "c", "x"}, 3},
      {"", 5, false, false, {""}, 0},
      {"a\n", 5, false, false, {"a", ""}, 1},
      {"a\n", 5, true, false, {"a⏎", ""}, 1},
      {"hello world foo bar", 0, false, false, {"hello␣world␣foo␣bar"}, 19},
      {"hello world\nfoo", -1, false, false, {"hello␣world", "foo"}, 11},
      {"ab   cd", 3, false, false, {"ab␣␣␣", "cd"}, 5},            // blanks stay on the line
      {"ab\tcd", 3, false, false, {"ab\t", "cd"}, 3},              // a tab is a blank
      {"ab\rcd", 3, false, false, {"ab\r", "cd"}, 3},              // so is a carriage return
      {"  ab", 2, false, false, {"␣␣", "ab"}, 2},                   // a word start after leading blanks
      {"x  abcdefg", 3, false, true, {"x␣␣", "abc", "def", "g"}, 3},
      {"\n\n", 3, false, false, {"", "", ""}, 0},
  };
  for (const WrapCase& c : cases) {
    SCOPED_TRACE(visible(c.text) + " in " + std::to_string(c.maxWidth));
    std::vector<plat::String> lines;
    int width = unit1->wrapText(c.text, c.maxWidth, lines, c.keepNewlines, c.split);
    EXPECT_EQ(texts(lines), c.lines);
    EXPECT_EQ(width, c.width);
  }
}

// Each limit is the 1-pixel one times 3 plus up to 2 pixels. 17 is short of the 18 that six
// characters need, so it breaks as 5 did, and 13 splits into four-character pieces of 12.
TEST_F(FontMeasureTest, WrapTextWithWiderCharactersScalesTheLimits) {
  // The same breaks as with 1-unit characters when every width is tripled.
  std::vector<plat::String> lines;
  EXPECT_EQ(unit3->wrapText("hello world foo bar", 33, lines, false, false), 30);
  EXPECT_EQ(texts(lines), (std::vector<std::string>{"hello␣", "world␣foo␣", "bar"}));
  lines.clear();
  EXPECT_EQ(unit3->wrapText("hello world foo bar", 17, lines, false, false), 18);
  EXPECT_EQ(texts(lines), (std::vector<std::string>{"hello␣", "world␣", "foo␣", "bar"}));
  lines.clear();
  EXPECT_EQ(unit3->wrapText("abcdefghij klm", 13, lines, false, true), 12);
  EXPECT_EQ(texts(lines), (std::vector<std::string>{"abcd", "efgh", "ij␣", "klm"}));
  lines.clear();
  // Unlike "", which yields one empty line, a null text yields no line at all.
  EXPECT_EQ(unit3->wrapText(nullptr, 13, lines, false, true), 0);
  EXPECT_TRUE(lines.empty());
}

// For every limit from 1 to 45 in both modes, with line feeds kept, the lines must join back into
// the text byte for byte. The result must also equal the widest line measured without its line
// feed.
TEST_F(FontMeasureTest, WrappedLinesPutTogetherGiveTheText) {
  const std::string text =
      "Control desktop using keyboard\nBypass connection accept/reject prompt  x\n\n"
      "averyveryverylongword and \xc3\xa9t\xc3\xa9 \xe2\x80\xa6 end\n";
  for (bool split : {false, true}) {
    for (int maxWidth = 1; maxWidth <= 45; maxWidth++) {
      SCOPED_TRACE(maxWidth);
      std::vector<plat::String> lines;
      int widest = unit1->wrapText(text.c_str(), maxWidth, lines, true, split);
      std::string joined;
      int maxLine = 0;
      for (const plat::String& l : lines) {
        joined += l.get();
        int w = unit1->textWidth(l.get());
        if (!std::string(l.get()).empty() && std::string(l.get()).back() == '\n')
          w -= 1;  // the line feed takes no room
        maxLine = std::max(maxLine, w);
        // Split lines only overhang with a single character.
        if (split) {
          EXPECT_TRUE(w <= maxWidth || w == 1) << l.get();
        }
      }
      EXPECT_EQ(joined, text);
      EXPECT_EQ(widest, maxLine);
    }
  }
}

// ---- Drawing

using Picture = std::vector<std::string>;
constexpr rfb::Pixel kInk = facetest::Canvas::kInk;

// Every character a 2 x 2 block in a 3-pixel cell, lines 4 pixels high; the
// ellipsis is "#.#" on the third row, the space blank.
std::unique_ptr<tdutil::FontWylBm> blockFont() {
  // Ascent 3 and descent 1 give 4-pixel lines; the fallback sits at yOffset 1, so a line drawn at
  // y inks rows y + 1 and y + 2.
  fontconv::FaceImage face(3, 1);
  face.setFallback(facetest::glyph(3, 0, 1, {"##", "##"}));
  face.setGlyph(' ', fontconv::GlyphImage::blank(3, 0, 0, 0, 0));
  face.setGlyph(0x2026, facetest::glyph(3, 0, 2, {"#.#"}));
  return facetest::parse(face);
}

TEST(FontDraw, DrawTextAdvancesByTheCharacterWidths) {
  auto font = blockFont();
  facetest::Canvas canvas(14, 4);
  // From x = 1 the 3-pixel cells start at 1, 4, 7 and 10; the space's cell stays blank.
  font->drawText(canvas.pb, "ab c", rfb::Point(1, 0), kInk);
  EXPECT_EQ(canvas.picture(), (Picture{"..............",
                                       ".##.##....##..",
                                       ".##.##....##..",
                                       ".............."}));
  facetest::Canvas range(14, 4);
  const char text[] = "abcdef";
  // At y = -1 the blocks land on rows 0 and 1, and the end pointer stops drawing after b.
  font->drawText(range.pb, text, rfb::Point(0, -1), kInk, text + 2);
  EXPECT_EQ(range.picture(), (Picture{"##.##.........",
                                      "##.##.........",
                                      "..............",
                                      ".............."}));
}

// Alignment 0, 1 and 2 mean left or top, centre, and right or bottom in the box. "abcdef" needs 18
// of the 12 pixels, so it becomes abc (9) plus the 3-pixel ellipsis, and a 4-pixel line centred in
// 6 rows moves down 1. "ab" (6) right-aligned in a box ending at 12 starts at 6, and centred in
// the 10 pixels from x = 2 it starts at 4.
TEST(FontDraw, DrawElidedShortensAndAlignsTheLine) {
  auto font = blockFont();
  struct Case {
    const char* name;
    const char* text;
    rfb::Rect box;
    int hAlign, vAlign;
    Picture picture;
  };
  const Case cases[] = {
      {"elided, top left", "abcdef", {0, 0, 12, 4}, 0, 0,
       {"............",
        "##.##.##....",
        "##.##.##.#.#",
        "............",
        "............",
        "............"}},
      {"elided, centred in a taller box", "abcdef", {0, 0, 12, 6}, 1, 1,
       {"............",
        "............",
        "##.##.##....",
        "##.##.##.#.#",
        "............",
        "............"}},
      {"fits, right and bottom", "ab", {0, 0, 12, 6}, 2, 2,
       {"............",
        "............",
        "............",
        "......##.##.",
        "......##.##.",
        "............"}},
      {"fits, centred", "ab", {2, 0, 12, 4}, 1, 0,
       {"............",
        "....##.##...",
        "....##.##...",
        "............",
        "............",
        "............"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    facetest::Canvas canvas(12, 6);
    font->drawElided(canvas.pb, c.text, c.box, kInk, c.hAlign, c.vAlign);
    EXPECT_EQ(canvas.picture(), c.picture);
  }
}

// "ab cd ef" wraps into three 4-pixel lines filling the 12 rows. The block is as wide as the
// widest line, "ab " at 9, and is centred at x = (12 - 9) / 2 = 1. Each line is centred inside the
// block, so "ef" (6) starts at 1 + (9 - 6) / 2 = 2.
TEST(FontDraw, DrawWrappedAlignsTheBlockAndEachLine) {
  auto font = blockFont();
  facetest::Canvas canvas(12, 12);
  rfb::Rect block = font->drawWrapped(canvas.pb, "ab cd ef", rfb::Rect(0, 0, 12, 12), kInk, 1, 1);
  EXPECT_EQ(block, rfb::Rect(1, 0, 10, 12));
  EXPECT_EQ(canvas.picture(), (Picture{"............",
                                       ".##.##......",
                                       ".##.##......",
                                       "............",
                                       "............",
                                       ".##.##......",
                                       ".##.##......",
                                       "............",
                                       "............",
                                       "..##.##.....",
                                       "..##.##.....",
                                       "............"}));

  facetest::Canvas right(12, 12);
  // Right and bottom alignment puts the 6 x 8 block of "ab" and "c" in the corner, with "c" at the
  // block's right edge, x = 9.
  block = font->drawWrapped(right.pb, "ab\nc", rfb::Rect(0, 0, 12, 12), kInk, 2, 2);
  EXPECT_EQ(block, rfb::Rect(6, 4, 12, 12));
  EXPECT_EQ(right.picture(), (Picture{"............",
                                      "............",
                                      "............",
                                      "............",
                                      "............",
                                      "......##.##.",
                                      "......##.##.",
                                      "............",
                                      "............",
                                      ".........##.",
                                      ".........##.",
                                      "............"}));

  // A block taller than the box starts above it when centred.
  facetest::Canvas small(6, 4);
  // The text takes two 4-pixel lines, 8 rows for a 4-row box, so centring puts the block top at (4
  // - 8) / 2 = -2.
  block = font->drawWrapped(small.pb, "a b c", rfb::Rect(0, 0, 6, 4), kInk, 0, 1);
  EXPECT_EQ(block, rfb::Rect(0, -2, 9, 6));
}

// ---- Font choice

// Faces registered and read by a test are gone again after it.
class FontChoice : public ::testing::Test {
protected:
  plat::ResourceTestGuard resources_;
  tdutil::FontCacheTestGuard fonts_;
};

TEST_F(FontChoice, NormalTextAtNormalDensityUsesThe15PixelFaces) {
  plat::ConfigTestGuard guard;
  plat::Markup::Style bold(0, 120, 700, nullptr, nullptr);
  plat::Markup::Style normal(0, 120, 400, nullptr, nullptr);
  plat::Markup::Style almostBold(0, 120, 549, nullptr, nullptr);
  // The weight picks the face: 700 gives bold, while 400 and 549 give the regular face.
  EXPECT_EQ(tdutil::getFont(bold), tdutil::loadFont("helvB15").get());
  EXPECT_EQ(tdutil::getFont(normal), tdutil::loadFont("helv15").get());
  EXPECT_EQ(tdutil::getFont(almostBold), tdutil::loadFont("helv15").get());
  EXPECT_EQ(tdutil::getRegularFont(120), tdutil::loadFont("helv15").get());
  // At twice the density the larger faces are tried first; only the 15-pixel
  // ones are built in.
  ASSERT_TRUE(plat::ppmm.setParam("8", 10));
  EXPECT_EQ(tdutil::getFont(bold), tdutil::loadFont("helvB15").get());
  EXPECT_EQ(tdutil::getRegularFont(240), tdutil::loadFont("helv15").get());
}

// The trailing numbers are the argument times the ppmm value, which is 4 before any setParam since
// 120 gives 480. 480 keeps helv15 while 484 reaches helv16 once its resource exists. At 960 the
// missing larger face leaves helv16, and bold stays at helvB15 because no bold 16-pixel face is
// added.
TEST_F(FontChoice, LargerFacesTakeEffectWhenTheirResourcesExist) {
  plat::ConfigTestGuard guard;
  static const std::vector<uint8_t> helv16 =
      fontconv::gzipCompress(facetest::unitFace(2, 13, 3).encode());
  plat::addResource("helv16.gz", helv16.size(), helv16.data());
  tdutil::Font* sixteen = tdutil::loadFont("helv16").get();
  EXPECT_EQ(sixteen->lineHeight(), 16);
  EXPECT_EQ(tdutil::getRegularFont(120), tdutil::loadFont("helv15").get());  // 480: below 484
  EXPECT_EQ(tdutil::getRegularFont(121), sixteen);                            // 484
  ASSERT_TRUE(plat::ppmm.setParam("5", 10));
  EXPECT_EQ(tdutil::getRegularFont(96), tdutil::loadFont("helv15").get());   // 480
  EXPECT_EQ(tdutil::getRegularFont(120), sixteen);                            // 600
  ASSERT_TRUE(plat::ppmm.setParam("8", 10));
  EXPECT_EQ(tdutil::getRegularFont(120), sixteen);  // 960: "helv21" is missing
  plat::Markup::Style bold(0, 120, 700, nullptr, nullptr);
  EXPECT_EQ(tdutil::getFont(bold), tdutil::loadFont("helvB15").get());
}

TEST(FontChoiceDeathTest, BoldFallsBackToTheRegularFaceWhenItsResourceIsBroken) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: an empty font cache
  // The child registers junk under the bold face's resource and exits 0 only if the bold request
  // is answered with the regular face.
  EXPECT_EXIT(
      {
        static const char junk[] = "not a face";
        plat::addResource("helvB15.gz", sizeof junk, junk);
        plat::Markup::Style bold(0, 120, 700, nullptr, nullptr);
        bool regular = tdutil::getFont(bold) == tdutil::loadFont("helv15").get();
        exit(regular ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(FontChoiceDeathTest, AMissingLastFaceIsTheCallersError) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // With helv15 broken there is nothing to fall back to. Exit 2 marks a wrong message and exit 1
  // no exception; 28 is the length of the expected prefix.
  EXPECT_EXIT(
      {
        static const char junk[] = "junk";
        plat::addResource("helv15.gz", sizeof junk, junk);
        try {
          tdutil::getRegularFont(120);
        } catch (const plat::Exception& e) {
          exit(strncmp(e.message(), "Failed to read font helv15: ", 28) == 0 ? 0 : 2);
        }
        exit(1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
