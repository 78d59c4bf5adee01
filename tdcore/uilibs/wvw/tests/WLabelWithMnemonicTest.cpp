/*
 * Tests a label that takes a caption with & markers, shows it without them, and records the marked
 * letter as its mnemonic key and the byte position of that letter in the shown text. When shown,
 * the marked glyph gets a one-pixel bar in the text colour; the bar goes when the mnemonic is
 * hidden and turns grey when the label is disabled. show() attaches and paints the label on one
 * line. plain() redraws background and text as a plain label would, and withBar() adds a bar under
 * a byte range, so each test compares the host pixel by pixel with one of them.
 */
#include <gtest/gtest.h>

#include "ControlTestUtil.h"
#include "tdutil/Font.h"
#include "wvw/WLabelWithMnemonic.h"

namespace {

using rfb::Point;
using rfb::Rect;
using wvw::WidgetStyle;
using wvwtest::FakeHost;
using wvwtest::RefCanvas;
using wvwtest::rgbOf;

// Makes linePosition public and keeps the base constructors.
class TestMnemonicLabel : public wvw::WLabelWithMnemonic {
public:
  using wvw::WLabelWithMnemonic::linePosition;
  using wvw::WLabelWithMnemonic::WLabelWithMnemonic;
};

class MnemonicFixture : public ::testing::Test {
protected:
  MnemonicFixture() : style(wvwtest::distinctStyle()) {}
  // Attached until the result goes.
  [[nodiscard]] std::unique_ptr<wvwtest::Attached> show(TestMnemonicLabel& label) {
    label.setStyle(&style);
    // Without wrap the text stays on one line, so linePosition(0) is all the references need.
    label.setWordWrap(false);
    label.resize({100, 24});
    auto shown = std::make_unique<wvwtest::Attached>(host, label);
    host.paintAll();
    return shown;
  }
  // Background and the shown text, as a plain label paints it.
  RefCanvas plain(TestMnemonicLabel& label) {
    RefCanvas ref(host.buffer.width(), host.buffer.height());
    rfb::fillRect(ref.buffer, Rect(0, 0, label.width(), label.height()), ref.px(rgbOf(style, WidgetStyle::kBackground)));
    style.font->drawText(ref.buffer, label.getText(), label.linePosition(0), ref.px(rgbOf(style, WidgetStyle::kText)));
    return ref;
  }
  // plain() with a bar under the bytes [from, to) of the text.
  RefCanvas withBar(TestMnemonicLabel& label, int from, int to) {
    RefCanvas ref = plain(label);
    const char* t = label.getText();
    const Point p = label.linePosition(0);
    const int fh = style.font->lineHeight();
    // Widths of the text up to each byte offset, so a bar over several bytes covers their whole
    // glyph.
    const int x0 = style.font->textWidth(t, t + from), x1 = style.font->textWidth(t, t + to);
    // The bar row sits fh - 2 below the line's top, one pixel high.
    rfb::fillRect(ref.buffer, Rect(p.x + x0, p.y + fh - 2, p.x + x1, p.y + fh - 1),
                  ref.px(rgbOf(style, WidgetStyle::kText)));
    return ref;
  }

  WidgetStyle style;
  FakeHost host{{110, 30}};
};

TEST_F(MnemonicFixture, TheMarkedLetterIsTheMnemonicAndIsUnderlined) {
  TestMnemonicLabel label("&File", 0);
  EXPECT_STREQ(label.getText(), "File");
  // The key comes from the marked letter; its position is byte 0 of the shown text.
  EXPECT_EQ(label.mnemonicKey(), 0x46u);
  EXPECT_EQ(label.mnemonicPos(), 0u);
  const auto shown = show(label);
  EXPECT_TRUE(wvwtest::samePixels(host, withBar(label, 0, 1)));
}

TEST_F(MnemonicFixture, ALetterInsideTheWordIsUnderlinedWhereItStands) {
  TestMnemonicLabel label("Sa&ve as", 1);
  EXPECT_STREQ(label.getText(), "Save as");
  // The key is the letter as written, and 2 is its byte offset in "Save as".
  EXPECT_EQ(label.mnemonicKey(), static_cast<rfb::u32>('v'));
  EXPECT_EQ(label.mnemonicPos(), 2u);
  const auto shown = show(label);
  EXPECT_TRUE(wvwtest::samePixels(host, withBar(label, 2, 3)));
}

TEST_F(MnemonicFixture, ADoubledAmpersandIsLiteralAndNoMnemonic) {
  TestMnemonicLabel label("Tom && Jerry", 0);
  EXPECT_STREQ(label.getText(), "Tom & Jerry");
  EXPECT_EQ(label.mnemonicKey(), 0u);
  // With no marker the position is kNoMnemonic and the key 0.
  EXPECT_EQ(label.mnemonicPos(), TestMnemonicLabel::kNoMnemonic);
  const auto shown = show(label);
  EXPECT_TRUE(wvwtest::samePixels(host, plain(label)));
}

TEST_F(MnemonicFixture, AMultiByteLetterIsUnderlinedAcrossItsWholeGlyph) {
  TestMnemonicLabel label("&\xc3\x9c" "ber", 0);  // U+00DC, then "ber"
  // The key is the whole character named above, not its first byte; the bar spans bytes 0 to 2.
  EXPECT_EQ(label.mnemonicKey(), 0xdcu);
  EXPECT_EQ(label.mnemonicPos(), 0u);
  const auto shown = show(label);
  const RefCanvas ref = withBar(label, 0, 2);
  EXPECT_TRUE(wvwtest::samePixels(host, ref));
  const int w = style.font->textWidth("\xc3\x9c");
  EXPECT_GT(w, 1);
  const Point p = label.linePosition(0);
  // Inside the bar row, text-colour pixels span exactly the width of the two-byte glyph.
  EXPECT_EQ(wvwtest::boundsOf(host, rgbOf(style, WidgetStyle::kText),
                              Rect(0, p.y + style.font->lineHeight() - 2, 110, p.y + style.font->lineHeight() - 1)),
            Rect(p.x, p.y + style.font->lineHeight() - 2, p.x + w, p.y + style.font->lineHeight() - 1));
}

TEST_F(MnemonicFixture, ACaptionWithoutMarkersPaintsLikeAPlainLabel) {
  TestMnemonicLabel label("Plain", 0);
  EXPECT_EQ(label.mnemonicKey(), 0u);
  const auto shown = show(label);
  EXPECT_TRUE(wvwtest::samePixels(host, plain(label)));
}

TEST_F(MnemonicFixture, HidingTheMnemonicDropsTheBarAndDisablingGreysIt) {
  TestMnemonicLabel label("&Open", 0);
  const auto shown = show(label);
  label.setShowMnemonic(false);
  host.paintAll();
  EXPECT_TRUE(wvwtest::samePixels(host, plain(label)));
  label.setShowMnemonic(true);
  label.setEnabled(false);
  host.paintAll();
  // Disabled, no pixel is in the text colour; the first three pixels of the bar are in the
  // disabled colour.
  EXPECT_EQ(wvwtest::countOf(host, rgbOf(style, WidgetStyle::kText)), 0);
  const Point p = label.linePosition(0);
  const int y = p.y + style.font->lineHeight() - 2;
  EXPECT_EQ(wvwtest::countOf(host, rgbOf(style, WidgetStyle::kDisabledText), Rect(p.x, y, p.x + 3, y + 1)), 3);
}

TEST_F(MnemonicFixture, ANewCaptionReplacesTheMnemonic) {
  TestMnemonicLabel label("&Yes", 0);
  label.setCaption("N&o");
  EXPECT_STREQ(label.getText(), "No");
  EXPECT_EQ(label.mnemonicKey(), static_cast<rfb::u32>('o'));
  EXPECT_EQ(label.mnemonicPos(), 1u);
  // A null caption gives null text and clears the mnemonic.
  label.setCaption(nullptr);
  EXPECT_EQ(label.getText(), nullptr);
  EXPECT_EQ(label.mnemonicKey(), 0u);
  EXPECT_EQ(label.mnemonicPos(), TestMnemonicLabel::kNoMnemonic);
}

}  // namespace
