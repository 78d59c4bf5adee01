#include "plat/MarkupLayout.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <string>
#include <vector>

namespace {

using plat::Markup::Layout;
using plat::Markup::Style;
using Lines = std::vector<std::string>;

// Every character is 10 pixels wide; runs are `height` pixels high.
struct FakeCallback : Layout::Callback {
  int height = 10;
  int gap = 5;
  int measures = 0;
  Lines placed;
  std::vector<uint32_t> styleFlags;

  void beginParagraph(uint32_t alignment) override {
    placed.push_back("paragraph " + std::to_string(alignment));
  }
  void endParagraph(int left, int right) override {
    placed.push_back("end " + std::to_string(left) + " " + std::to_string(right));
  }
  void setStyle(const Style& style, const char*) override { styleFlags.push_back(style.flags); }
  void setStyle(const Style& style, const char*, const char*) override {
    styleFlags.push_back(style.flags);
  }
  int lineHeight(const char*, const char*) override { return height; }
  int paragraphGap() override { return gap; }
  int measure(const char* begin, const char* end) override {
    ++measures;
    int chars = 0;
    for (const char* p = begin; p < end; ++p)
      if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80)
        ++chars;
    return chars * 10;
  }
  void place(const char* kind, const char* begin, const char* end, const Layout::Rect& r, int line) {
    placed.push_back(std::string(kind) + " " + std::to_string(line) + " [" +
                     std::to_string(r.left) + "," + std::to_string(r.top) + "," +
                     std::to_string(r.right) + "," + std::to_string(r.bottom) + "] '" +
                     std::string(begin, end) + "'");
  }
  void placeText(const char* b, const char* e, const Layout::Rect& r, int line) override {
    place("text", b, e, r, line);
  }
  void placeLink(const char* href, const char* b, const char* e, const Layout::Rect& r,
                 int line) override {
    place((std::string("link ") + href).c_str(), b, e, r, line);
  }
};

Lines layout(const char* markup, int width, FakeCallback& cb) {
  Layout layout(cb, width);
  EXPECT_TRUE(plat::Markup::ParserHtml::instance().parse(markup, &layout));
  return cb.placed;
}

Lines layout(const char* markup, int width) {
  FakeCallback cb;
  return layout(markup, width, cb);
}

TEST(MarkupLayout, WrapsAtBlanksAndDropsThemAtTheBreak) {
  EXPECT_EQ(layout("aaa bbb ccc", 75),
            (Lines{"paragraph 0", "text 0 [0,0,70,10] 'aaa bbb'", "text 1 [0,10,30,20] 'ccc'",
                   "end 0 0"}));
  EXPECT_EQ(layout("aaa    bbb", 50),
            (Lines{"paragraph 0", "text 0 [0,0,30,10] 'aaa'", "text 1 [0,10,30,20] 'bbb'",
                   "end 0 0"}));
}

TEST(MarkupLayout, LaysOutAtSeveralWidths) {
  const char* text = "one two three four";
  const struct {
    int width;
    Lines lines;
  } cases[] = {
      {0, {"paragraph 0", "text 0 [0,0,180,10] 'one two three four'", "end 0 0"}},
      {-5, {"paragraph 0", "text 0 [0,0,180,10] 'one two three four'", "end 0 0"}},
      {180, {"paragraph 0", "text 0 [0,0,180,10] 'one two three four'", "end 0 0"}},
      {179,
       {"paragraph 0", "text 0 [0,0,130,10] 'one two three'", "text 1 [0,10,40,20] 'four'",
        "end 0 0"}},
      {100,
       {"paragraph 0", "text 0 [0,0,70,10] 'one two'", "text 1 [0,10,100,20] 'three four'",
        "end 0 0"}},
      {60,
       {"paragraph 0", "text 0 [0,0,30,10] 'one'", "text 1 [0,10,30,20] 'two'",
        "text 2 [0,20,50,30] 'three'", "text 3 [0,30,40,40] 'four'", "end 0 0"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(layout(text, c.width), c.lines) << c.width;
}

TEST(MarkupLayout, BreaksLongWordsBetweenCharacters) {
  EXPECT_EQ(layout("abcdefghij", 45),
            (Lines{"paragraph 0", "text 0 [0,0,40,10] 'abcd'", "text 1 [0,10,40,20] 'efgh'",
                   "text 2 [0,20,20,30] 'ij'", "end 0 0"}));
  // Two-byte characters are never split.
  Lines lines = layout("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 25);
  EXPECT_EQ(lines, (Lines{"paragraph 0", "text 0 [0,0,20,10] '\xC3\xA9\xC3\xA9'",
                          "text 1 [0,10,20,20] '\xC3\xA9\xC3\xA9'",
                          "text 2 [0,20,10,30] '\xC3\xA9'", "end 0 0"}));
}

TEST(MarkupLayout, NarrowWidthStillPlacesEveryCharacter) {
  EXPECT_EQ(layout("abc", 5),
            (Lines{"paragraph 0", "text 0 [0,0,10,10] 'a'", "text 1 [0,10,10,20] 'b'",
                   "text 2 [0,20,10,30] 'c'", "end 0 0"}));
}

TEST(MarkupLayout, WordThatDoesNotFitMovesToNextLine) {
  EXPECT_EQ(layout("aa<b> bbbbb</b>", 60),
            (Lines{"paragraph 0", "text 0 [0,0,20,10] 'aa'", "text 1 [0,10,50,20] 'bbbbb'",
                   "end 0 0"}));
}

// A word without blanks (an identifier, an address) goes whole to a line of
// its own when that line can hold it; only a word wider than a whole line is
// cut between characters, and the layout counts those cuts and keeps the
// widest such word.
TEST(MarkupLayout, OnlyAWordWiderThanALineIsBrokenAndIsCounted) {
  const struct {
    const char* text;
    int width;
    Lines lines;
    int breaks;
    int widest;
  } cases[] = {
      {"id (e.g. 12ab-34cd-56ef).", 200,
       {"paragraph 0", "text 0 [0,0,80,10] 'id (e.g.'", "text 1 [0,10,160,20] '12ab-34cd-56ef).'",
        "end 0 0"},
       0, 0},
      {"id (e.g. 12ab-34cd-56ef).", 160,
       {"paragraph 0", "text 0 [0,0,80,10] 'id (e.g.'", "text 1 [0,10,160,20] '12ab-34cd-56ef).'",
        "end 0 0"},
       0, 0},
      {"id (e.g. 12ab-34cd-56ef).", 150,
       {"paragraph 0", "text 0 [0,0,80,10] 'id (e.g.'", "text 1 [0,10,150,20] '12ab-34cd-56ef)'",
        "text 2 [0,20,10,30] '.'", "end 0 0"},
       1, 160},
      {"abcdefghij", 45,
       {"paragraph 0", "text 0 [0,0,40,10] 'abcd'", "text 1 [0,10,40,20] 'efgh'",
        "text 2 [0,20,20,30] 'ij'", "end 0 0"},
       2, 100},
      {"one two three four", 60,
       {"paragraph 0", "text 0 [0,0,30,10] 'one'", "text 1 [0,10,30,20] 'two'",
        "text 2 [0,20,50,30] 'three'", "text 3 [0,30,40,40] 'four'", "end 0 0"},
       0, 0},
  };
  for (const auto& c : cases) {
    FakeCallback cb;
    Layout l(cb, c.width);
    EXPECT_TRUE(plat::Markup::ParserHtml::instance().parse(c.text, &l));
    EXPECT_EQ(cb.placed, c.lines) << c.text << " at " << c.width;
    EXPECT_EQ(l.wordBreaks(), c.breaks) << c.text << " at " << c.width;
    EXPECT_EQ(l.widestBrokenWord(), c.widest) << c.text << " at " << c.width;
  }
}

TEST(MarkupLayout, HardLineBreaksAndEmptyLines) {
  FakeCallback cb;
  cb.height = 12;
  EXPECT_EQ(layout("a\n\nb", 100, cb),
            (Lines{"paragraph 0", "text 0 [0,0,10,12] 'a'", "text 1 [0,12,0,24] ''",
                   "text 2 [0,24,10,36] 'b'", "end 0 0"}));
}

TEST(MarkupLayout, IndentsNarrowTheLine) {
  FakeCallback cb;
  Layout l(cb, 100);
  l.beginParagraph(1, 2, 1);
  Style s;
  l.text(s, "aaa bbb ccc");
  l.endParagraph(true);
  l.endDocument();
  // Left 20, right 10: the line runs from x = 20 to 100 - 10 - 20 = 70.
  EXPECT_EQ(cb.placed, (Lines{"paragraph 1", "text 0 [20,0,50,10] 'aaa'",
                              "text 1 [20,10,50,20] 'bbb'", "text 2 [20,20,50,30] 'ccc'",
                              "end 20 10"}));
  EXPECT_EQ(l.extentWidth(), 50);
  EXPECT_EQ(l.extentHeight(), 30);
  EXPECT_EQ(l.lineCount(), 3);
}

TEST(MarkupLayout, ParagraphsAreSeparatedByTheGap) {
  FakeCallback cb;
  Layout l(cb, 0);
  EXPECT_TRUE(plat::Markup::ParserHtml::instance().parse("<div>a</div><div>b<br/>c</div>", &l));
  EXPECT_EQ(cb.placed,
            (Lines{"paragraph 0", "text 0 [0,0,10,10] 'a'", "end 0 0", "paragraph 0",
                   "text 1 [0,15,10,25] 'b'", "text 2 [0,25,10,35] 'c'", "end 0 0"}));
  EXPECT_EQ(l.paragraphCount(), 2);
  EXPECT_EQ(l.lineCount(), 3);
  EXPECT_EQ(l.extentHeight(), 35);
}

TEST(MarkupLayout, LinksArePlacedAndMarked) {
  FakeCallback cb;
  Layout l(cb, 100);
  l.beginParagraph(0, 0, 0);
  l.text(Style(), "see ");
  l.link(Style(), "http://h", nullptr);
  l.link(Style(2, 120, 400, nullptr, nullptr), "u", "here");
  EXPECT_EQ(cb.placed, (Lines{"paragraph 0", "text 0 [0,0,40,10] 'see '",
                              "link http://h 1 [0,10,80,20] 'http://h'",
                              "link u 2 [0,20,40,30] 'here'"}));
  EXPECT_EQ(cb.styleFlags, (std::vector<uint32_t>{0, Style::kLink, Style::kLink | 2}));
}

TEST(MarkupLayout, SurvivesHostileIndents) {
  FakeCallback cb;
  Layout l(cb, 100);
  l.beginParagraph(0, 1e30f, -1e30f);
  l.text(Style(), "x y");
  l.beginParagraph(0, std::numeric_limits<float>::quiet_NaN(), 0);
  l.text(Style(), "z");
  SUCCEED();
}

TEST(MarkupLayout, MeasuresFewTimesForLongText) {
  std::string words;
  for (int i = 0; i < 200; ++i)
    words += "word ";
  FakeCallback cb;
  layout(words.c_str(), 400, cb);
  // 1000 characters over 25 lines: the running average keeps the probes few.
  EXPECT_LT(cb.measures, 200);
}

}  // namespace

namespace {

// Adds up the bytes every measurement has to walk: the cost of a layout, in
// the units a font's width function spends.
struct CostCallback : FakeCallback {
  long long bytesMeasured = 0;
  int measure(const char* begin, const char* end) override {
    bytesMeasured += end - begin;
    return FakeCallback::measure(begin, end);
  }
  void placeText(const char*, const char*, const Layout::Rect&, int) override {}
};

}  // namespace

// A long text costs time in proportion to its length: a word of a mebibyte
// (a permission list has no blanks) and as many short words both lay out with
// a bounded number of bytes measured per byte of text. Rescanning the rest of
// the word on every line measured about a million times the text.
TEST(MarkupLayout, LongTextsCostTimeInProportionToTheirLength) {
  std::string entries;
  for (int i = 0; entries.size() < (1u << 20); ++i)
    entries += "u" + std::to_string(1000000 + i).substr(1) + ":f,";
  std::string words;
  while (words.size() < (1u << 20))
    words += "alpha beta gamma delta ";
  std::string colons(100 * 1024, ':');
  std::string manyLines(1u << 20, ':');
  const struct {
    const char* name;
    const std::string& text;
    int width;
  } cases[] = {
      {"one long word", entries, 480},
      {"short words", words, 480},
      {"colons", colons, 480},
      {"one long word, narrow", entries, 25},
      {"half a million lines", manyLines, 25},
  };
  // Not a measure of speed: the bound is missed by orders of magnitude when
  // every line searches the rest of the text again.
  const auto start = std::chrono::steady_clock::now();
  for (const auto& c : cases) {
    CostCallback cb;
    Layout l(cb, c.width);
    l.beginParagraph(0, 0, 0);
    l.text(Style(), c.text.c_str());
    const long long length = static_cast<long long>(c.text.size());
    EXPECT_LT(cb.bytesMeasured, 16 * length) << c.name;
    // Every character was placed: the lines hold the whole text.
    const int perLine = std::max(1, c.width / 10);
    EXPECT_GE(static_cast<long long>(l.lineCount()) * perLine, length) << c.name;
    EXPECT_EQ(l.extentHeight(), l.lineCount() * 10) << c.name;
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

// The width of a word cut over many lines is still that of the whole word.
TEST(MarkupLayout, AWordCutOverManyLinesCountsItsFullWidth) {
  const std::string word(5000, 'x');
  CostCallback cb;
  Layout l(cb, 100);
  l.beginParagraph(0, 0, 0);
  l.text(Style(), (word + " tail").c_str());
  EXPECT_EQ(l.wordBreaks(), 499);
  EXPECT_EQ(l.widestBrokenWord(), 50000);
  EXPECT_EQ(l.lineCount(), 501);
}
