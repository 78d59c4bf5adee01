/*
 * Tests the plain text label: how text is stored and split into lines, word wrap against the width
 * less the margins, preferred sizes, line positions for each alignment, and painting compared
 * pixel by pixel with a reference. It also covers selection by dragging, copy through the call,
 * Ctrl+C and the edit menu, and mnemonic stripping. TestLabel exposes the protected linePosition
 * and turns lines() into strings. LabelFixture uses a style in which each role has its own colour,
 * so a colour found on screen shows which role painted it. expected() redraws background and lines
 * through the same font calls.
 */
#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <cstring>

#include "ControlTestUtil.h"
#include "tdutil/Font.h"
#include "wvw/WLabel.h"

namespace {

using rfb::Point;
using rfb::Rect;
using wvw::WidgetStyle;
using wvwtest::distinctStyle;
using wvwtest::FakeHost;
using wvwtest::RefCanvas;
using wvwtest::rgbOf;

// Makes linePosition public and keeps the base constructors.
class TestLabel : public wvw::WLabel {
public:
  using wvw::WLabel::linePosition;
  using wvw::WLabel::WLabel;
  std::vector<std::string> lineTexts() const {
    std::vector<std::string> out;
    for (const plat::String& l : lines())
      out.emplace_back(l.get());
    return out;
  }
};

class LabelFixture : public ::testing::Test {
protected:
  LabelFixture() : style(distinctStyle()) {}
  tdutil::Font* font() { return style.font; }
  int fh() { return style.font->lineHeight(); }
  // Clears the damage that attaching causes, so later counts start at zero.
  void attach(wvw::Widget& w) {
    host.attach(&w);
    host.damaged = rfb::Region();
    host.damageCalls = 0;
  }
  // The expected picture of a plain label: background, then each line's text.
  RefCanvas expected(TestLabel& label, rfb::u32 textColour) {
    RefCanvas ref(host.buffer.width(), host.buffer.height());
    rfb::fillRect(ref.buffer, Rect(0, 0, label.width(), label.height()), ref.px(rgbOf(style, WidgetStyle::kBackground)));
    for (size_t i = 0; i < label.lines().size(); i++)
      font()->drawText(ref.buffer, label.lines()[i].get(), label.linePosition(i), ref.px(textColour));
    return ref;
  }

  WidgetStyle style;
  FakeHost host{{120, 60}};
};

TEST_F(LabelFixture, NullTextHasNoLinesAndOnlyTheMarginsAsPreferredSize) {
  TestLabel label(nullptr, 0);
  EXPECT_TRUE(label.lines().empty());
  // With no text the preferred size is only the two margins; the expected 8 fits a margin of 4 on
  // each side, and the line positions below use the same 4.
  EXPECT_EQ(label.preferredSize(), Point(8, 0));
  EXPECT_EQ(label.preferredWidth(), 0);
  EXPECT_EQ(label.charIndexAt({5, 5}), 0);
  EXPECT_EQ(label.textLength(), 0u);
}

TEST_F(LabelFixture, SettingAnEqualTextDoesNotRepaint) {
  TestLabel label("Hello", 0);
  label.resize({100, 20});
  attach(label);
  label.setText("Hello");
  EXPECT_EQ(host.damageCalls, 0);
  label.setText("Hello!");
  // A changed text causes exactly one repaint.
  EXPECT_EQ(host.damageCalls, 1);
  // Null and empty texts differ.
  label.setText(nullptr);
  label.setText("");
  // Null to empty and "Hello!" to null each repaint, so the count goes from 1 to 3.
  EXPECT_EQ(host.damageCalls, 3);
  EXPECT_EQ(label.lineTexts(), std::vector<std::string>{""});
  wvwtest::detach(host);
}

TEST_F(LabelFixture, NewlinesSplitOnlyWithWordWrap) {
  TestLabel label("one\ntwo", 0);
  label.setStyle(&style);
  label.resize({200, 40});
  EXPECT_EQ(label.lineTexts(), (std::vector<std::string>{"one", "two"}));
  // With wrap the newline only splits the lines and is not counted, so "one" and "two" give 6.
  EXPECT_EQ(label.textLength(), 6u);
  label.setWordWrap(false);
  EXPECT_EQ(label.lineTexts(), std::vector<std::string>{"one\ntwo"});
  // Without wrap the newline stays in the single line and counts, giving 7.
  EXPECT_EQ(label.textLength(), 7u);
}

TEST_F(LabelFixture, WrapsAtTheWidthLessTheMarginsAndFollowsResizes) {
  TestLabel label("alpha beta gamma", 0);
  label.setStyle(&style);
  // The character that overflows breaks the line before the last word start
  // ahead of it.
  const int wAlphaBeta = font()->textWidth("alpha beta g");
  // Plus 8 for the two margins, the space left for text is exactly the width of "alpha beta g".
  label.resize({wAlphaBeta + 8, 40});
  EXPECT_EQ(label.lineTexts(), (std::vector<std::string>{"alpha beta ", "gamma"}));
  label.resize({1000, 40});
  EXPECT_EQ(label.lineTexts(), std::vector<std::string>{"alpha beta gamma"});
  // A width of at most twice the margin breaks only at newlines.
  label.setText("alpha beta\ngamma");
  // A width of 8 leaves no room for text once the two margins of 4 are taken off.
  label.resize({8, 40});
  EXPECT_EQ(label.lineTexts(), (std::vector<std::string>{"alpha beta", "gamma"}));
  label.resize({0, 40});
  EXPECT_EQ(label.lineTexts(), (std::vector<std::string>{"alpha beta", "gamma"}));
}

TEST_F(LabelFixture, SizesFollowTheLinesAndTheMargin) {
  TestLabel label("ab cd\nefg", 0);
  label.setStyle(&style);
  label.resize({300, 50});
  const int ab = font()->textWidth("ab cd"), efg = font()->textWidth("efg");
  // Width is the widest line plus both margins; height is one line height per line.
  EXPECT_EQ(label.preferredSize(), Point(std::max(ab, efg) + 8, 2 * fh()));
  // The preferred width puts every word on one line, so "ab cd" and "efg" are joined by one space,
  // and no margin is added.
  EXPECT_EQ(label.preferredWidth(), ab + efg + font()->textWidth(" "));
  // Wrapped at the given width less the margins: one word per line.
  EXPECT_EQ(label.preferredHeight(font()->textWidth("ab") + 8), 3 * fh());
  EXPECT_EQ(label.preferredHeight(1000), 2 * fh());
  label.setWordWrap(false);
  // Without wrap the text is a single line at any width, so the height is one line.
  EXPECT_EQ(label.preferredHeight(10), fh());
  label.setMargin(10);
  // With margin 10, the whole text measured as one string, newline included, plus 20.
  EXPECT_EQ(label.preferredSize().x, font()->textWidth("ab cd\nefg") + 20);
}

TEST_F(LabelFixture, LinePositionsFollowBothAlignments) {
  TestLabel label("ab\ncdef", 0);
  label.setStyle(&style);
  label.resize({100, 60});
  const int wAb = font()->textWidth("ab"), wCdef = font()->textWidth("cdef");
  const int block = 2 * fh();
  struct Case {
    rfb::u32 h, v;
    Point line0, line1;
  };
  // Horizontal and vertical values: 0 is the start plus the margin, 1 centres without a margin, 2
  // is the end less the margin. For h=2 the line "ab" starts at 100 - wAb - 4.
  const Case cases[] = {
      {0, 0, {4, 4}, {4, 4 + fh()}},
      {1, 1, {(100 - wAb) / 2, (60 - block) / 2}, {(100 - wCdef) / 2, (60 - block) / 2 + fh()}},
      {2, 2, {100 - wAb - 4, 60 - block - 4}, {100 - wCdef - 4, 60 - block - 4 + fh()}},
      // Values beyond 2 behave as 0.
      {7, 9, {4, 4}, {4, 4 + fh()}},
  };
  for (const Case& c : cases) {
    label.setAlignment(c.h, c.v);
    EXPECT_EQ(label.linePosition(0), c.line0) << c.h << "," << c.v;
    EXPECT_EQ(label.linePosition(1), c.line1) << c.h << "," << c.v;
  }
  // vAlign 2: the last line's bottom is the margin above the bottom edge.
  label.setAlignment(0, 2);
  EXPECT_EQ(label.linePosition(1).y + fh(), 60 - 4);
}

TEST_F(LabelFixture, PaintsBackgroundAndEachLineAndNothingElse) {
  TestLabel label("Hello\nWorld", 1);
  label.setStyle(&style);
  label.resize({80, 50});
  attach(label);
  host.paintAll();
  // Each pixel must match: background over the whole label, then each line's text, with nothing
  // else drawn.
  EXPECT_TRUE(wvwtest::samePixels(host, expected(label, rgbOf(style, WidgetStyle::kText))));
  // The text lies within the line boxes.
  const Rect ink = wvwtest::boundsOf(host, rgbOf(style, WidgetStyle::kText));
  EXPECT_FALSE(ink.isEmpty());
  // Text ink lies between the top of the first line and the bottom of the second.
  EXPECT_GE(ink.y1, label.linePosition(0).y);
  EXPECT_LE(ink.y2, label.linePosition(1).y + fh());
  wvwtest::detach(host);
}

TEST_F(LabelFixture, DisabledTextAndTransparency) {
  TestLabel label("Grey", 0);
  label.setStyle(&style);
  label.resize({60, 30});
  attach(label);
  label.setEnabled(false);
  host.paintAll();
  EXPECT_TRUE(wvwtest::samePixels(host, expected(label, rgbOf(style, WidgetStyle::kDisabledText))));

  // A transparent label leaves what lies beneath.
  rfb::fillRect(host.buffer, host.buffer.getRect(), 0x123456);
  label.setTransparent(true);
  host.paintAll();
  EXPECT_EQ(host.pixel(1, 1), 0x123456u);
  // A transparent label paints no background, but it still draws its text.
  EXPECT_EQ(wvwtest::countOf(host, rgbOf(style, WidgetStyle::kBackground)), 0);
  EXPECT_GT(wvwtest::countOf(host, rgbOf(style, WidgetStyle::kDisabledText)), 0);
  wvwtest::detach(host);
}

TEST_F(LabelFixture, UnderlineIsOnePixelRowUnderEachLine) {
  TestLabel label("ab\ncdef", 0);
  label.setStyle(&style);
  label.setAlignment(0, 0);
  label.setUnderline(true);
  label.resize({100, 60});
  attach(label);
  host.paintAll();
  RefCanvas ref = expected(label, rgbOf(style, WidgetStyle::kText));
  // The bar is one row, fh - 2 below each line's top, and as wide as that line's text.
  for (size_t i = 0; i < 2; i++) {
    const Point p = label.linePosition(i);
    const int w = font()->textWidth(label.lines()[i].get());
    rfb::fillRect(ref.buffer, Rect(p.x, p.y + fh() - 2, p.x + w, p.y + fh() - 1), ref.px(rgbOf(style, WidgetStyle::kText)));
  }
  EXPECT_TRUE(wvwtest::samePixels(host, ref));
  wvwtest::detach(host);
}

TEST_F(LabelFixture, CharIndexAtWalksTheLines) {
  TestLabel label("abc\ndef", 0);
  label.setStyle(&style);
  label.setAlignment(0, 0);
  label.resize({100, 60});
  const Point l0 = label.linePosition(0), l1 = label.linePosition(1);
  EXPECT_EQ(label.charIndexAt({l0.x, l0.y - 1}), 0);  // above the first line
  EXPECT_EQ(label.charIndexAt({l0.x, l0.y}), 0);
  // Pointing after "ab" on the first line gives index 2.
  EXPECT_EQ(label.charIndexAt({l0.x + font()->textWidth("ab"), l0.y + 1}), 2);
  // A point right of a line gives that line's end, 3 here.
  EXPECT_EQ(label.charIndexAt({500, l0.y}), 3);
  // Index 4 is three characters of the first line plus one of the second; the newline has no index
  // of its own.
  EXPECT_EQ(label.charIndexAt({l1.x + font()->textWidth("d"), l1.y}), 4);
  // Below the last line gives the end of the text, 6.
  EXPECT_EQ(label.charIndexAt({l1.x, l1.y + fh() + 5}), 6);  // below the last line
}

class SelectionFixture : public LabelFixture {
protected:
  SelectionFixture() : label("abc def", 0) {
    label.setStyle(&style);
    label.setAlignment(0, 0);
    label.setSelectable(true);
    // The text area is exactly the width of "abc ", so "def" wraps onto a second line.
    label.resize({font()->textWidth("abc ") + 8, 40});
    attach(label);
  }
  ~SelectionFixture() override { wvwtest::detach(host); }
  // The point where the given prefix of a line ends, two pixels below the line's top.
  Point at(size_t line, const char* prefix) {
    const Point p = label.linePosition(line);
    return {p.x + font()->textWidth(prefix), p.y + 2};
  }
  // Move, press with button 1, move with it held, release: one drag.
  void drag(const Point& from, const Point& to) {
    label.pointerEvent(from, 0);
    label.pointerEvent(from, 1);
    label.pointerEvent(to, 1);
    label.pointerEvent(to, 0);
  }
  TestLabel label;
};

TEST_F(SelectionFixture, DraggingSelectsAndTakesTheFocus) {
  ASSERT_EQ(label.lineTexts(), (std::vector<std::string>{"abc ", "def"}));
  EXPECT_TRUE(label.acceptsFocus());
  drag(at(0, "a"), at(1, "de"));
  rfb::u32 s = 0, e = 0;
  label.getSelection(&s, &e);
  EXPECT_EQ(s, 1u);
  EXPECT_EQ(e, 6u);
  EXPECT_EQ(host.focusRequests, std::vector<wvw::Widget*>{&label});
}

TEST_F(SelectionFixture, CopyJoinsWrappedLinesWithANewline) {
  drag(at(0, "a"), at(1, "de"));
  EXPECT_TRUE(label.copy(&label));
  // Selected text from both lines, joined by a newline: "bc " from the first and "de" from the
  // second.
  EXPECT_EQ(host.clipboard, "bc \nde");
  // Ctrl+C on the focused label does the same.
  host.clipboard.clear();
  host.keysDown.insert(XK_Control_L);
  // Ctrl counts as held only because it is in the host's keysDown set.
  label.handleKey('c', true);
  EXPECT_EQ(host.clipboard, "bc \nde");
  // A handled Ctrl+C rings no bell.
  EXPECT_EQ(host.bells, 0);
}

TEST_F(SelectionFixture, CopyWithNothingSelectedKeepsTheClipboard) {
  host.clipboard = "keep";
  // Copy with no selection still returns true and leaves the clipboard as it was.
  EXPECT_TRUE(label.copy(&label));
  // A drag that ends where it starts selects nothing.
  drag(at(0, "a"), at(0, "a"));
  host.keysDown.insert(XK_Control_L);
  label.handleKey('c', true);
  EXPECT_EQ(host.clipboard, "keep");
}

TEST_F(SelectionFixture, ABackwardSelectionPaintsAndCopiesLikeTheForwardOne) {
  drag(at(0, "a"), at(1, "de"));
  host.paintAll();
  const RefCanvas forward = RefCanvas::of(host);
  label.copy(&label);
  const std::string forwardCopy = host.clipboard;

  // The same drag in reverse; its ends are stored in order, so the results match the forward one.
  drag(at(1, "de"), at(0, "a"));
  rfb::u32 s = 0, e = 0;
  label.getSelection(&s, &e);
  EXPECT_EQ(s, 1u);
  EXPECT_EQ(e, 6u);
  host.paintAll();
  EXPECT_TRUE(wvwtest::samePixels(host, forward));
  host.clipboard.clear();
  label.copy(&label);
  EXPECT_EQ(host.clipboard, forwardCopy);
}

TEST_F(SelectionFixture, TheSelectionShowsOnlyWithTheFocus) {
  drag(at(0, ""), at(0, "ab"));
  const rfb::u32 selBg = rgbOf(style, WidgetStyle::kSelectionBg);
  host.paintAll();
  const Rect box = wvwtest::boundsOf(host, selBg);
  const Point l0 = label.linePosition(0);
  // The selection background covers exactly "ab", one line height high.
  EXPECT_EQ(box, Rect(l0.x, l0.y, l0.x + font()->textWidth("ab"), l0.y + fh()));
  EXPECT_GT(wvwtest::countOf(host, rgbOf(style, WidgetStyle::kSelectionText), box), 0);
  // The rest of the line is in the text colour.
  EXPECT_GT(wvwtest::countOf(host, rgbOf(style, WidgetStyle::kText), Rect(box.x2, box.y1, 200, box.y2)), 0);

  // With the host unfocused, the label paints as if nothing were selected.
  host.focused = false;
  host.paintAll();
  EXPECT_EQ(wvwtest::countOf(host, selBg), 0);
  EXPECT_TRUE(wvwtest::samePixels(host, expected(label, rgbOf(style, WidgetStyle::kText))));
}

TEST_F(SelectionFixture, RightReleaseOpensTheEditMenuWithCopyAndSelectAll) {
  wvwtest::FakeEditMenuScope menus;
  // Move, then right press (mask 4) and release, then a second right click somewhere else.
  label.pointerEvent({5, 6}, 0);
  label.pointerEvent({5, 6}, 4);
  label.pointerEvent({5, 6}, 0);
  label.pointerEvent({7, 8}, 4);
  label.pointerEvent({7, 8}, 0);
  // Made once, shown at the pointer each time.
  EXPECT_EQ(wvwtest::FakeEditMenu::log, (std::vector<std::string>{"make 5", "show 5,6", "show 7,8"}));
  ASSERT_EQ(wvwtest::FakeEditMenu::lastCallback, &label);
  EXPECT_NE(label.editMenu(), nullptr);

  // Action 4 selects all, as the check below shows, and action 1 copies; copied wrapped lines are
  // joined by a newline.
  wvwtest::FakeEditMenu::lastCallback->editMenuAction(4);
  rfb::u32 s = 0, e = 0;
  label.getSelection(&s, &e);
  EXPECT_EQ(s, 0u);
  EXPECT_EQ(e, label.textLength());
  wvwtest::FakeEditMenu::lastCallback->editMenuAction(1);
  EXPECT_EQ(host.clipboard, "abc \ndef");
  // Paste is not among the label's actions.
  host.clipboard = "x";
  wvwtest::FakeEditMenu::lastCallback->editMenuAction(2);
  EXPECT_EQ(host.clipboard, "x");
}

TEST_F(SelectionFixture, ARightReleaseCountsAsHandledEvenWithoutAMenu) {
  // A scope in which no edit menu can be made.
  wvwtest::FakeEditMenuScope noMenus(nullptr);
  host.log.clear();
  label.pointerEvent({5, 6}, 4);
  label.pointerEvent({5, 6}, 0);
  EXPECT_EQ(label.editMenu(), nullptr);
  // The host sees the move and the press but not the release, so the label kept it.
  EXPECT_EQ(host.log, (std::vector<std::string>{"host move 5,6 ?", "host down 2 ?"}));
}

TEST_F(LabelFixture, AnUnselectableLabelTakesNoFocusAndIgnoresSelectAll) {
  TestLabel label("text", 0);
  label.resize({60, 20});
  attach(label);
  EXPECT_FALSE(label.acceptsFocus());
  // Neither selectAll nor the menu's select-all action selects anything while the label is not
  // selectable.
  label.selectAll();
  label.editMenuAction(4);
  rfb::u32 s = 1, e = 1;
  label.getSelection(&s, &e);
  EXPECT_EQ(s, 0u);
  EXPECT_EQ(e, 0u);
  EXPECT_TRUE(host.focusRequests.empty());
  // A press selects nothing; a right release goes on to the parent.
  host.log.clear();
  label.pointerEvent({5, 5}, 4);
  label.pointerEvent({5, 5}, 0);
  // Here the release also reaches the host, unlike in a selectable label.
  EXPECT_EQ(host.log, (std::vector<std::string>{"host move 5,5 ?", "host down 2 ?", "host up 2 ?"}));
  // Copy counts as handled without touching the clipboard.
  host.clipboard = "keep";
  EXPECT_TRUE(label.copy(&label));
  EXPECT_EQ(host.clipboard, "keep");
  wvwtest::detach(host);
}

TEST_F(LabelFixture, StripMnemonicRemovesTheMarkers) {
  TestLabel label("&File && &Edit", 0);
  label.resize({300, 20});
  // A single & is removed and && becomes one &, both in the text and in the lines.
  label.stripMnemonic();
  EXPECT_STREQ(label.getText(), "File & Edit");
  EXPECT_EQ(label.lineTexts(), std::vector<std::string>{"File & Edit"});
}

}  // namespace
