/*
 * Tests the rich text widget, which lays markup out into runs. Each run holds its text, its box,
 * its style, whether it is underlined, an optional link and its paragraph's indents. The tests
 * check where runs land under wrapping, indents and alignment, that cached preferred sizes follow
 * every change, and how runs paint. They also cover how links react to hover, clicks, Tab focus
 * and keys, and how selections are copied and pointer positions turn into byte offsets. The
 * fixture builds widgets with a distinct style on a 200 by 100 fake host, and LinkFixture adds a
 * layout whose first link wraps over two lines.
 */
#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "ControlTestUtil.h"
#include "plat/Markup.h"
#include "tdutil/Font.h"
#include "wvw/WRichText.h"

namespace {

using rfb::Point;
using rfb::Rect;
using wvw::WidgetStyle;
using wvw::WRichText;
using wvwtest::FakeHost;
using wvwtest::rgbOf;

struct LinkRecorder : plat::Markup::LinkCallback {
  // Keeps each followed link's address in order, so tests can check both which links fired and how
  // often.
  void linkClicked(const char* href) override { clicked.emplace_back(href); }
  std::vector<std::string> clicked;
};

class RichFixture : public ::testing::Test {
protected:
  RichFixture() : style(wvwtest::distinctStyle()) {}
  ~RichFixture() override {
    wvwtest::detach(host);
  }
  // A rich text of the given size with the test style.
  std::unique_ptr<WRichText> make(const char* markup, Point size, LinkRecorder* links = nullptr) {
    auto rt = std::make_unique<WRichText>(links, nullptr);
    rt->setStyle(&style);
    rt->setAlignment(0, 0);
    rt->resize(size);
    rt->setText(markup);
    return rt;
  }
  void attach(WRichText& rt) {
    host.attach(&rt);
    host.log.clear();
  }
  int fh() const { return style.font->lineHeight(); }
  int tw(const char* s) const { return style.font->textWidth(s); }
  // "text@x,y" of every non-empty run.
  static std::vector<std::string> placed(const WRichText& rt) {
    std::vector<std::string> out;
    for (const WRichText::Run& r : rt.runs())
      if (*r.text.c_str())
        out.push_back(std::string(r.text.c_str()) + "@" + std::to_string(r.box.x1) + "," + std::to_string(r.box.y1));
    return out;
  }
  std::string at(const char* text, int x, int y) { return std::string(text) + "@" + std::to_string(x) + "," + std::to_string(y); }

  WidgetStyle style;
  FakeHost host{{200, 100}};
};

TEST_F(RichFixture, WithoutTextNothingIsLaidOut) {
  WRichText rt(nullptr, nullptr);
  EXPECT_TRUE(rt.runs().empty());
  // With no text, the preferred width is just the two 4-pixel margins and the height is zero.
  EXPECT_EQ(rt.preferredSize(), Point(8, 0));
  EXPECT_EQ(rt.preferredWidth(), 8);
  EXPECT_EQ(rt.preferredHeight(100), 0);
  EXPECT_FALSE(rt.hasLinks());
}

TEST_F(RichFixture, PlainTextIsOneRunAtTheMargin) {
  auto rt = make("Hello world", {200, 40});
  // The run starts at the 4-pixel margin. laidOutSize leaves the margin out; the preferred size
  // adds it across only.
  EXPECT_EQ(placed(*rt), std::vector<std::string>{at("Hello world", 4, 4)});
  EXPECT_EQ(rt->laidOutSize(), Point(tw("Hello world"), fh()));
  EXPECT_EQ(rt->preferredSize(), Point(tw("Hello world") + 8, fh()));
  EXPECT_EQ(rt->textLength(), 11u);
}

TEST_F(RichFixture, WrapsAtSeveralWidths) {
  const char* markup = "one two three four five six seven";
  struct Case {
    int width;
  };
  int previousLines = 0;
  // The widths shrink, so the number of lines can only stay or grow. The height is always lines
  // times line height, and the wrapped width's preferred height matches the layout.
  for (int width : {400, 160, 100, 70, 40}) {
    auto rt = make(markup, {width, 200});
    // Lines are the distinct tops; every run starts inside the margins and
    // (words being shorter than the width) ends inside them.
    std::set<int> tops;
    std::string joined;
    for (const WRichText::Run& r : rt->runs()) {
      tops.insert(r.box.y1);
      EXPECT_GE(r.box.x1, 4) << width;
      EXPECT_LE(r.box.x2, width - 4) << width << " " << r.text.c_str();
      joined += r.text.c_str();
    }
    const int lines = static_cast<int>(tops.size());
    EXPECT_GE(lines, previousLines) << width;
    previousLines = lines;
    EXPECT_EQ(rt->laidOutSize().y, lines * fh()) << width;
    EXPECT_EQ(rt->preferredHeight(width), rt->laidOutSize().y) << width;
    // No text is lost; only the blanks at the breaks are dropped.
    std::string compact, original(markup);
    for (char c : joined)
      if (c != ' ')
        compact += c;
    original.erase(std::remove(original.begin(), original.end(), ' '), original.end());
    EXPECT_EQ(compact, original) << width;
  }
  EXPECT_GT(previousLines, 3);
  // Without word wrap nothing breaks; the preferred width is the unwrapped one.
  auto rt = make(markup, {40, 200});
  EXPECT_EQ(rt->preferredWidth(), tw(markup) + 8);
  rt->setWordWrap(false);
  EXPECT_EQ(placed(*rt), std::vector<std::string>{at(markup, 4, 4)});
}

// Sizes are remembered between layouts; a change of the text, the margin, the
// wrapping or the font is measured anew, and so is a width not asked before.
TEST_F(RichFixture, PreferredSizesFollowEveryChangeThatMovesTheText) {
  const char* markup = "one two three four five six seven";
  auto rt = make(markup, {400, 200});
  const int wideHeight = rt->preferredHeight(400);
  EXPECT_EQ(wideHeight, fh());
  EXPECT_GT(rt->preferredHeight(60), wideHeight);
  EXPECT_EQ(rt->preferredHeight(400), wideHeight);
  EXPECT_EQ(rt->preferredWidth(), tw(markup) + 8);

  rt->setText("one");
  EXPECT_EQ(rt->preferredWidth(), tw("one") + 8);
  EXPECT_EQ(rt->preferredHeight(60), fh());
  rt->setText("<div>one</div><div>two</div>");
  // Two paragraphs are two lines plus half a line between them: with a 16-pixel line height, 16 +
  // 8 + 16 = 40.
  EXPECT_EQ(rt->preferredHeight(60), 2 * fh() + fh() / 2);

  rt->setText(markup);
  rt->setMargin(10);
  EXPECT_EQ(rt->preferredWidth(), tw(markup) + 20);
  rt->setWordWrap(false);
  EXPECT_EQ(rt->preferredHeight(60), fh());

  WidgetStyle larger = style;
  // A double-size bold font changes every measure. The widget must come out the same as a new
  // widget built with the same settings, so no earlier size survives.
  larger.font = tdutil::getFont(plat::Markup::Style(0, 2 * plat::Markup::Style::kNormalSize, 700, nullptr, nullptr));
  ASSERT_NE(larger.font, style.font);
  rt->setStyle(&larger);
  WRichText fresh(nullptr, nullptr);
  fresh.setStyle(&larger);
  fresh.setMargin(10);
  fresh.setWordWrap(false);
  fresh.setText(markup);
  EXPECT_EQ(rt->preferredWidth(), fresh.preferredWidth());
  EXPECT_EQ(rt->preferredHeight(60), fresh.preferredHeight(60));
  EXPECT_EQ(rt->preferredHeight(60), larger.font->lineHeight());
}

// padding-left:2 moves "first" 2 line heights past the margin. Each later paragraph starts one
// line and half a line lower.
TEST_F(RichFixture, EachParagraphKeepsItsOwnIndents) {
  // Indents are in line heights; the second paragraph has none.
  auto rt = make("<div style=\"padding-left:2\">first</div><div>second</div><div style=\"padding-left:1\">third</div>",
                 {200, 100});
  const int gap = fh() / 2;
  EXPECT_EQ(placed(*rt), (std::vector<std::string>{at("first", 4 + 2 * fh(), 4), at("second", 4, 4 + fh() + gap),
                                                   at("third", 4 + fh(), 4 + 2 * (fh() + gap))}));
  for (const WRichText::Run& r : rt->runs()) {
    if (std::string(r.text.c_str()) == "second") {
      EXPECT_EQ(r.leftIndent, 0);
      EXPECT_EQ(r.rightIndent, 0);
    }
  }
}

// The centring leaves the 4-pixel margin out. With a 16-pixel line height and a 24-pixel word: 16
// + (200 - 16 - 48 - 24) / 2 = 72.
TEST_F(RichFixture, ALineIsCentredBetweenTheIndents) {
  auto rt = make("<div style=\"text-align:center;padding-left:1;padding-right:3\">mid</div>", {200, 100});
  const int l = fh(), r = 3 * fh();
  EXPECT_EQ(placed(*rt), std::vector<std::string>{at("mid", l + (200 - l - r - tw("mid")) / 2, 4)});
  // Without indents it is centred in the widget.
  rt = make("<div style=\"text-align:center\">mid</div>", {200, 100});
  EXPECT_EQ(placed(*rt), std::vector<std::string>{at("mid", (200 - tw("mid")) / 2, 4)});
}

TEST_F(RichFixture, ARightAlignedLineEndsAtTheMarginAndTheRightIndent) {
  auto rt = make("<div style=\"text-align:right;padding-right:1\">end</div>", {200, 100});
  // The word ends at the widget width less the margin and one line height of right indent.
  EXPECT_EQ(placed(*rt), std::vector<std::string>{at("end", 200 - tw("end") - 4 - fh(), 4)});
}

TEST_F(RichFixture, WrappedCentredLinesAreEachCentred) {
  // The width leaves no room for "bb" after "aaaa", so it wraps. Each of the two lines is then
  // centred on its own.
  auto rt = make("<div style=\"text-align:center\">aaaa bb</div>", {tw("aaaa b") + 8, 100});
  ASSERT_EQ(rt->runs().size(), 2u);
  for (const WRichText::Run& run : rt->runs())
    EXPECT_EQ(run.box.x1, (rt->width() - run.box.width()) / 2) << run.text.c_str();
}

TEST_F(RichFixture, RunsOfOneLineMoveTogether) {
  // Right alignment shifts the whole line, so the plain run still meets the bold run and the bold
  // run ends at the margin.
  auto rt = make("<div style=\"text-align:right\">plain <b>bold</b></div>", {200, 100});
  ASSERT_EQ(rt->runs().size(), 2u);
  const WRichText::Run& a = rt->runs()[0];
  const WRichText::Run& b = rt->runs()[1];
  EXPECT_EQ(a.box.x2, b.box.x1);
  EXPECT_EQ(b.box.x2, 200 - 4);
  EXPECT_EQ(b.style.font, tdutil::getFont(plat::Markup::Style(0, 120, 700, nullptr, nullptr)));
}

TEST_F(RichFixture, VerticalAlignmentMovesTheBlock) {
  auto rt = make("x", {100, 50});
  rt->setAlignment(0, 1);
  // Vertical centring leaves the margin out. Bottom alignment keeps the 4-pixel margin below the
  // text.
  EXPECT_EQ(rt->runs()[0].box.y1, (50 - fh()) / 2);
  rt->setAlignment(0, 2);
  rt->relayout();
  EXPECT_EQ(rt->runs()[0].box.y1, 50 - fh() - 4);
}

TEST_F(RichFixture, ColoursUnderlinesAndPainting) {
  // The blank between the spans is a run of its own, so "under" is the third run.
  auto rt = make("<span style=\"color:#ff0000\">red</span> <u>under</u>", {200, 40});
  ASSERT_EQ(rt->runs().size(), 3u);
  EXPECT_EQ(rgbOf(rt->runs()[0].style.colours[WidgetStyle::kText]), 0xff0000u);
  EXPECT_TRUE(rt->runs()[2].underline);
  attach(*rt);
  host.paintAll();
  const WRichText::Run& red = rt->runs()[0];
  // Red ink appears only inside the red run's box.
  EXPECT_GT(wvwtest::countOf(host, 0xff0000, red.box), 0);
  EXPECT_EQ(wvwtest::countOf(host, 0xff0000), wvwtest::countOf(host, 0xff0000, red.box));
  // The underline: one row at the run's top + line height - 2, as wide as the text.
  const WRichText::Run& u = rt->runs()[2];
  const rfb::u32 text = rgbOf(style, WidgetStyle::kText);
  const int y = u.box.y1 + fh() - 2;
  EXPECT_EQ(wvwtest::countOf(host, text, Rect(u.box.x1, y, u.box.x2, y + 1)), u.box.width());
  // Background everywhere outside the runs.
  EXPECT_EQ(host.pixel(199, 39), rgbOf(style, WidgetStyle::kBackground));
  wvwtest::detach(host);
}

class LinkFixture : public RichFixture {
protected:
  LinkFixture() {
    // "go here" wraps between its two words; then a second link.
    rt = make("see <a href=\"http://a\">go here</a> or <a href=\"http://b\">there</a>", {tw("see go h") + 8, 100},
              &links);
    // Selectable, so pointer drags make selections and Ctrl+C can copy them.
    rt->setSelectable(true);
    attach(*rt);
  }
  ~LinkFixture() override { wvwtest::detach(host); }
  // The run indices of a link's pieces.
  std::vector<int> pieces(const char* href) {
    std::vector<int> out;
    for (size_t i = 0; i < rt->runs().size(); i++)
      if (rt->runs()[i].href && std::string(rt->runs()[i].href.get()) == href)
        out.push_back(static_cast<int>(i));
    return out;
  }
  Point inside(int run) {
    const Rect& b = rt->runs()[static_cast<size_t>(run)].box;
    // One pixel right of and two below the run's corner, inside any run.
    return {b.x1 + 1, b.y1 + 2};
  }
  int inkOf(int run, rfb::u32 rgb) { return wvwtest::countOf(host, rgb, rt->runs()[static_cast<size_t>(run)].box); }
  LinkRecorder links;
  std::unique_ptr<WRichText> rt;
};

TEST_F(LinkFixture, LinksTakeTheStylesLinkColourAreUnderlinedAndRecognisedByTheirFlag) {
  ASSERT_TRUE(rt->hasLinks());
  const std::vector<int> a = pieces("http://a");
  ASSERT_EQ(a.size(), 2u);
  EXPECT_NE(rt->runs()[a[0]].box.y1, rt->runs()[a[1]].box.y1);
  for (int i : a) {
    EXPECT_EQ(rt->runs()[i].style.colours[WidgetStyle::kText], style.colours[WidgetStyle::kLink]);
    EXPECT_TRUE(rt->runs()[i].underline);
  }
  host.paintAll();
  EXPECT_GT(inkOf(a[0], rgbOf(style, WidgetStyle::kLink)), 0);
}

// Hovering either piece of the first link paints both pieces in the active colour and leaves the
// second link alone. Leaving the widget resets the hover to -1 and removes all active ink.
TEST_F(LinkFixture, ALinkSplitOverTwoLinesTakesTheActiveColourAsAWhole) {
  const std::vector<int> a = pieces("http://a"), b = pieces("http://b");
  const rfb::u32 active = rgbOf(style, WidgetStyle::kActiveLink);
  for (int part : a) {
    rt->pointerEvent(inside(part), 0);
    EXPECT_EQ(rt->hoverRun(), part);
    host.paintAll();
    EXPECT_GT(inkOf(a[0], active), 0) << part;
    EXPECT_GT(inkOf(a[1], active), 0) << part;
    EXPECT_EQ(inkOf(b[0], active), 0) << part;
  }
  rt->pointerLeave();
  EXPECT_EQ(rt->hoverRun(), -1);
  host.paintAll();
  EXPECT_EQ(wvwtest::countOf(host, active), 0);
}

// A click follows the link and resets the pressed run to -1.
TEST_F(LinkFixture, AClickOnALinkFollowsIt) {
  const std::vector<int> b = pieces("http://b");
  wvwtest::click(*rt, inside(b[0]));
  EXPECT_EQ(links.clicked, std::vector<std::string>{"http://b"});
  EXPECT_EQ(rt->pressedRun(), -1);
}

// Pressing and then moving off every run cancels the press, so coming back and releasing follows
// nothing.
TEST_F(LinkFixture, PressingMovingOffAndReleasingBackDoesNotFollow) {
  const Point on = inside(pieces("http://b")[0]);
  rt->pointerEvent(on, 0);
  rt->pointerEvent(on, 1);
  rt->pointerEvent({0, 99}, 1);  // off every run
  rt->pointerEvent(on, 1);
  rt->pointerEvent(on, 0);
  EXPECT_TRUE(links.clicked.empty());
}

TEST_F(LinkFixture, PressAndReleaseOnPlainTextFollowsNothing) {
  wvwtest::click(*rt, inside(0));
  EXPECT_TRUE(links.clicked.empty());
}

// Focus arriving forwards goes to the first link's first piece. Tab then moves to the next link,
// not to the same link's second piece. From the last link, Tab is handed to the host, which asks
// for the next widget.
TEST_F(LinkFixture, TabStepsFromLinkToLinkAndThenLeaves) {
  const std::vector<int> a = pieces("http://a"), b = pieces("http://b");
  rt->focusChanged(0, rt.get());
  EXPECT_EQ(rt->focusRun(), a[0]);
  rt->handleKey(XK_Tab, true);
  EXPECT_EQ(rt->focusRun(), b[0]);  // the second piece of the first link is skipped
  host.log.clear();
  rt->handleKey(XK_Tab, true);
  // No further link: the key takes the widget's route out of the widget.
  EXPECT_EQ(host.log, (std::vector<std::string>{"host key 0xff09 1 ?", "host focusNext"}));
  // Focus stayed (the host had nowhere to go): the next Tab starts over.
  rt->handleKey(XK_Tab, true);
  EXPECT_EQ(rt->focusRun(), a[0]);
}

// Focus arriving backwards starts at the last link. Shift+Tab then lands on the last piece of the
// previous link.
TEST_F(LinkFixture, ShiftTabIntoTheWidgetStartsAtTheLastLink) {
  const std::vector<int> a = pieces("http://a"), b = pieces("http://b");
  rt->focusChanged(1, rt.get());
  EXPECT_EQ(rt->focusRun(), b[0]);
  host.keysDown.insert(XK_Shift_L);
  rt->handleKey(XK_Tab, true);
  EXPECT_EQ(rt->focusRun(), a[1]);
}

// Return and Space follow the focused link on press. Their releases are consumed too.
TEST_F(LinkFixture, EnterAndSpaceFollowTheFocusedLink) {
  rt->focusChanged(0, rt.get());
  host.log.clear();
  rt->handleKey(XK_Return, true);
  rt->handleKey(XK_Return, false);
  rt->handleKey(' ', true);
  EXPECT_EQ(links.clicked, (std::vector<std::string>{"http://a", "http://a"}));
  // Consumed also on release: nothing reaches the host.
  EXPECT_TRUE(host.log.empty());
  // Focus painted red.
  host.paintAll();
  EXPECT_GT(inkOf(pieces("http://a")[1], rgbOf(style, WidgetStyle::kActiveLink)), 0);
}

// A focus change while the host reports no focus clears the focused link, so Return then follows
// nothing.
TEST_F(LinkFixture, LosingTheFocusClearsTheFocusedLink) {
  rt->focusChanged(0, rt.get());
  host.focused = false;
  rt->focusChanged(0, rt.get());
  EXPECT_EQ(rt->focusRun(), -1);
  rt->handleKey(XK_Return, true);
  EXPECT_TRUE(links.clicked.empty());
}

// Disabled, the widget ignores clicks and keys and paints every run in the disabled text colour,
// links included.
TEST_F(LinkFixture, ADisabledRichTextIsGreyAndFollowsNoLink) {
  rt->setEnabled(false);
  wvwtest::click(*rt, inside(pieces("http://b")[0]));
  rt->focusChanged(0, rt.get());
  rt->handleKey(XK_Return, true);
  EXPECT_TRUE(links.clicked.empty());
  host.paintAll();
  EXPECT_EQ(wvwtest::countOf(host, rgbOf(style, WidgetStyle::kLink)), 0);
  EXPECT_EQ(wvwtest::countOf(host, rgbOf(style, WidgetStyle::kText)), 0);
  EXPECT_GT(wvwtest::countOf(host, rgbOf(style, WidgetStyle::kDisabledText)), 0);
}

TEST_F(LinkFixture, CopyingASelectionOverTwoLinesJoinsThePiecesWithANewline) {
  const std::vector<int> a = pieces("http://a");
  // From inside "go" to inside "here".
  const Rect& first = rt->runs()[a[0]].box;
  const Rect& second = rt->runs()[a[1]].box;
  // The drag starts after "g" in the first piece and ends after "he" in the second. The copy then
  // holds "o", a line break, and "he".
  const Point from(first.x1 + tw("g"), first.y1 + 2), to(second.x1 + tw("he"), second.y1 + 2);
  rt->pointerEvent(from, 0);
  rt->pointerEvent(from, 1);
  rt->pointerEvent(to, 1);
  rt->pointerEvent(to, 0);
  host.keysDown.insert(XK_Control_L);
  rt->handleKey('c', true);
  // The blank at the break is not laid out.
  EXPECT_EQ(host.clipboard, "o\nhe");
  // The selection paints in the selection colours while focused.
  host.paintAll();
  EXPECT_GT(wvwtest::countOf(host, rgbOf(style, WidgetStyle::kSelectionBg), first), 0);
  EXPECT_GT(wvwtest::countOf(host, rgbOf(style, WidgetStyle::kSelectionText), second), 0);
}

TEST_F(LinkFixture, OffsetsCountBytesAcrossRuns) {
  // A point above the text gives offset 0, and a point below gives the total byte length.
  EXPECT_EQ(rt->offsetAt({0, -5}), 0);
  EXPECT_EQ(rt->offsetAt(rt->runs()[0].box.tl()), 0);
  // Left of a later line: the start of that line's first run.
  const std::vector<int> a = pieces("http://a");
  const Rect& second = rt->runs()[a[1]].box;
  int before = 0;
  for (int i = 0; i < a[1]; i++)
    before += static_cast<int>(strlen(rt->runs()[i].text.c_str()));
  // A point left of a later line gives the offset of that line's first run, the bytes of all
  // earlier runs added up. Two text widths further in adds 2 bytes.
  EXPECT_EQ(rt->offsetAt({second.x1 - 2, second.y1 + 1}), before);
  EXPECT_EQ(rt->offsetAt({second.x1 + tw("he"), second.y1 + 1}), before + 2);
  EXPECT_EQ(rt->offsetAt({0, 99}), static_cast<int>(rt->textLength()));
}

}  // namespace
