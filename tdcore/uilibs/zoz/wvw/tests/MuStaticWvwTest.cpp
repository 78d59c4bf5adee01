/*
 * Exercises the wvw static text element in a hosted dialog, read back through the rich-text runs
 * of its widget. The tests cover the dump block for each type and its bold flag, and show that
 * text with markup characters is displayed literally with the type's alignment. Further checks
 * cover null text, whether a set bold weight is kept, and elision, which shortens only the shown
 * text, never the label or the measured width. The rest covers wrapped height, colour and size
 * reaching the runs, and the layout-debug setting making new statics opaque.
 */
#include <gtest/gtest.h>

#include "BasicElementsTestUtil.h"
#include "plat/ConfigTestGuard.h"
#include "plat/Configuration.h"
#include "plat/Exception.h"
#include "tdutil/Font.h"
#include "zoz/MuStatic.h"

namespace staticwvwtest {

using basictest::HostedDialog;
using zoz::MuStatic;
using zoz::MuStaticWvw;
using zoz::Point;
using zoz::Size;

// The cast relies on the creation hook making `MuStaticWvw` objects.
MuStaticWvw& bound(MuStatic* s) { return *static_cast<MuStaticWvw*>(s); }

// The text the rich text shows: its runs joined.
std::string shownText(MuStatic* s) {
  std::string text;
  for (const wvw::WRichText::Run& run : bound(s).widget().runs())
    text += run.text.c_str();
  return text;
}

TEST(MuStaticWvwTest, DumpsNameTheTypeAndTheWeight) {
  HostedDialog d;
  struct Case {
    uint32_t type;
    bool bold;
    const char* block;
  };
  const Case cases[] = {
      {MuStatic::Text, false, "element Static\ntype Text\nbold 0\n"},
      {MuStatic::LeftText, false, "element Static\ntype LeftText\nbold 0\n"},
      {MuStatic::CenteredText, false, "element Static\ntype CenteredText\nbold 0\n"},
      {MuStatic::RightText, true, "element Static\ntype RightText\nbold 1\n"},
      {MuStatic::Heading, false, "element Static\ntype Heading\nbold 1\n"},
      {MuStatic::Detail, true, "element Static\ntype Detail\nbold 1\n"},
      {MuStatic::Selectable, false, "element Static\ntype Selectable\nbold 0\n"},
  };
  std::vector<MuStatic*> statics;
  for (const Case& c : cases) {
    MuStatic* s = MuStatic::create(d.column, "s", "Line\none", c.type);
    s->setText("Line\none", c.bold, false);
    statics.push_back(s);
  }
  d.column->relayout();
  for (size_t i = 0; i < statics.size(); i++) {
    EXPECT_EQ(statics[i]->dump(), basictest::commonDump(statics[i], "Line\\none") + cases[i].block)
        << i;
    EXPECT_STREQ(statics[i]->typeName(), "static");
    EXPECT_FALSE(statics[i]->action("click", "0"));
  }
}

TEST(MuStaticWvwTest, TextIsShownLiterallyWithTheTypesAlignment) {
  HostedDialog d;
  const char* text = "<b>a & \"b\"</b> 'c'";
  struct Case {
    uint32_t type;
    rfb::u32 align;
  };
  // In these cases, alignment 0 is left, 1 centre and 2 right; `Heading` and `Selectable` stay
  // left.
  const Case cases[] = {{MuStatic::Text, 0},
                        {MuStatic::CenteredText, 1},
                        {MuStatic::RightText, 2},
                        {MuStatic::Heading, 0},
                        {MuStatic::Selectable, 0}};
  for (const Case& c : cases) {
    MuStatic* s = MuStatic::create(d.column, nullptr, text, c.type);
    d.column->relayout();
    // The angle brackets, ampersand and quotes come back unchanged in the runs and the label, so
    // they are never read as markup.
    EXPECT_EQ(shownText(s), text) << c.type;
    ASSERT_FALSE(bound(s).widget().runs().empty());
    for (const wvw::WRichText::Run& run : bound(s).widget().runs())
      EXPECT_EQ(run.align, c.align) << c.type;
    // Only the `Selectable` type makes the widget selectable.
    EXPECT_EQ(bound(s).widget().isSelectable(), c.type == MuStatic::Selectable);
    EXPECT_EQ(bound(s).widget().margin(), 0u);
    EXPECT_TRUE(bound(s).widget().isTransparent());
    EXPECT_STREQ(s->getLabel(), text);
  }
}

TEST(MuStaticWvwTest, NullTextShowsAnEmptyStatic) {
  HostedDialog d;
  MuStatic* s = MuStatic::create(d.column, "s", nullptr, MuStatic::Text);
  EXPECT_STREQ(s->getLabel(), "");
  s->setText("x", false, false);
  // Null text, whether given at creation or later, gives an empty label and no shown text.
  s->setText(nullptr, false, false);
  EXPECT_STREQ(s->getLabel(), "");
  EXPECT_EQ(shownText(s), "");
}

TEST(MuStaticWvwTest, BoldIsStickyAndHeadingsStayBold) {
  HostedDialog d;
  MuStatic* heading = MuStatic::create(d.column, "h", "Heading", MuStatic::Heading);
  MuStatic* plain = MuStatic::create(d.column, "p", "Plain", MuStatic::Text);
  // Weight 700 is bold and 400 normal.
  EXPECT_EQ(heading->getFont().weight, 700);
  EXPECT_EQ(plain->getFont().weight, 400);
  heading->setText("Heading", true, false);
  // Passing false afterwards does not clear bold, either on a heading or on plain text that was
  // made bold once.
  heading->setText("Heading", false, false);
  EXPECT_EQ(heading->getFont().weight, 700);
  plain->setText("Plain", true, false);
  EXPECT_EQ(plain->getFont().weight, 700);
  plain->setText("Plain again", false, false);
  EXPECT_EQ(plain->getFont().weight, 700);
  // The run is laid out in the bold face.
  ASSERT_FALSE(bound(plain).widget().runs().empty());
  plat::Markup::Style bold;
  bold.weight = 700;
  EXPECT_EQ(bound(plain).widget().runs()[0].style.font, tdutil::getFont(bold));
  // Each static keeps its own record: the dialog's stays as it was.
  EXPECT_EQ(d.dialog->getFont().weight, 400);
}

TEST(MuStaticWvwTest, ElidedTextFollowsTheWidthButDumpsAndMeasuresTheWholeLabel) {
  HostedDialog d;
  const char* text = "A rather long sentence that cannot fit into a narrow static";
  MuStatic* s = MuStatic::create(d.column, "s", text, MuStatic::Text);
  const int full = s->preferredWidth(0);
  tdutil::Font* font = tdutil::getFont(s->getFont());
  EXPECT_EQ(full, font->textWidth(text, nullptr));
  // The third argument asks for elision, and the widget then stops wrapping words.
  s->setText(text, false, true);
  EXPECT_TRUE(static_cast<MuStatic*>(s)->isElided());
  EXPECT_FALSE(bound(s).widget().wordWrap());

  // Sets the width and checks that the shown text is a start of the text followed by the ellipsis
  // bytes, no wider than the width. It answers the length of that start, so a wider static must
  // show more of it.
  auto check = [&](int width) -> size_t {
    s->setSize({width, 20});
    const std::string shown = shownText(s);
    const std::string ellipsis = "\xE2\x80\xA6";
    if (shown.size() < ellipsis.size()) {
      ADD_FAILURE() << "not elided: " << shown;
      return 0;
    }
    EXPECT_EQ(shown.substr(shown.size() - ellipsis.size()), ellipsis);
    const std::string prefix = shown.substr(0, shown.size() - ellipsis.size());
    EXPECT_EQ(std::string(text).rfind(prefix, 0), 0u) << prefix;
    EXPECT_LE(font->textWidth(shown.c_str(), nullptr), width);
    return prefix.size();
  };
  const size_t narrow = check(80);
  const size_t wider = check(160);
  EXPECT_GT(wider, narrow);
  // At the full width plus 10, the whole text shows. The natural width, label and dump all keep
  // the full text even while it is elided.
  s->setSize({full + 10, 20});
  EXPECT_EQ(shownText(s), text);
  EXPECT_EQ(s->preferredWidth(0), full);
  EXPECT_STREQ(s->getLabel(), text);
  EXPECT_NE(s->dump().find(std::string("label ") + text + "\n"), std::string::npos);

  // The same text without elision stores the flag; the label keeps one line.
  s->setSize({80, 20});
  // Without elision, the full text shows even at 80 pixels, still unwrapped.
  s->setText(text, false, false);
  EXPECT_FALSE(s->isElided());
  EXPECT_EQ(shownText(s), text);
  EXPECT_FALSE(bound(s).widget().wordWrap());
}

TEST(MuStaticWvwTest, WrappedTextIsAsHighAsItsLinesAtTheWidth) {
  HostedDialog d;
  // Type 0 wraps, so at 60 pixels the ten words are taller than on one line at 1000. The element
  // reports exactly the widget's height.
  MuStatic* s =
      MuStatic::create(d.column, "s", "one two three four five six seven eight nine ten", 0);
  const int oneLine = s->preferredHeight(1000);
  EXPECT_GT(s->preferredHeight(60), oneLine);
  EXPECT_EQ(s->preferredHeight(60), bound(s).widget().preferredHeight(60));
}

TEST(MuStaticWvwTest, StyleRecordReachesTheRuns) {
  HostedDialog d;
  MuStatic* s = MuStatic::create(d.column, "s", "Coloured", MuStatic::Text);
  // The colour and the size 180 reach the first run's style. The run's font matches a style that
  // differs from the default only in size.
  s->setTextColor("#102030");
  s->setFontSize(180);
  ASSERT_FALSE(bound(s).widget().runs().empty());
  const wvw::WRichText::Run& run = bound(s).widget().runs()[0];
  EXPECT_EQ(run.style.colours[0].red, 0x10);
  EXPECT_EQ(run.style.colours[0].green, 0x20);
  EXPECT_EQ(run.style.colours[0].blue, 0x30);
  plat::Markup::Style big;
  big.size = 180;
  EXPECT_EQ(run.style.font, tdutil::getFont(big));
}

TEST(MuStaticWvwTest, DebugLayoutMakesStaticsPaintTheirBackground) {
  plat::ConfigTestGuard guard;
  HostedDialog d;
  MuStatic* before = MuStatic::create(d.column, "a", "a", MuStatic::Text);
  // The setting is read when a static is created: the one made before it stays transparent, and
  // the one made after paints its background. The guard restores the configuration when the test
  // ends.
  ASSERT_TRUE(plat::Configuration::global().setParam("_DebugLayout", "1", 10));
  MuStatic* after = MuStatic::create(d.column, "b", "b", MuStatic::Text);
  EXPECT_TRUE(bound(before).widget().isTransparent());
  EXPECT_FALSE(bound(after).widget().isTransparent());
}

}  // namespace staticwvwtest
