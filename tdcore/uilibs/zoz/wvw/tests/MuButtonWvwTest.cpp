/*
 * Tests the button element as drawn by its widget layer, each test building a ButtonRow dialog and
 * reaching the widget through boundButton. They check the dump text, image slots and missing
 * images, mnemonic stripping, preferred sizes and content placement, and pointer, key, action and
 * dialog-key input, with clicks recorded in an EventLog as "code path" strings. The painting tests
 * repaint the host buffer on black before reading pixels, so anything the button leaves unpainted
 * reads as 0. Tests that move the pointer end with pointerLeave so hover state does not carry into
 * the next check.
 */
#include <gtest/gtest.h>

#include <memory>

#include "BasicElementsTestUtil.h"
#include "plat/Exception.h"
#include "plat/LogCapture.h"
#include "rfb/ManagedPixelBuffer.h"
#include "zoz/MuButton.h"

namespace buttonwvwtest {

using basictest::EventLog;
using basictest::HostedDialog;
using zoz::MuButton;
using zoz::MuButtonWvw;
using zoz::Point;
using zoz::Rect;
using zoz::Size;
using zoz::Zoz;

// Casts without checking, so it relies on MuButton::create returning a MuButtonWvw. That gives
// access to caption, arrow, state, style and widget, which MuButton alone does not offer.
MuButtonWvw& boundButton(MuButton* b) { return *static_cast<MuButtonWvw*>(b); }

// A dialog with a row holding one button at its natural size, placed at
// (8, 8) in the window.
struct ButtonRow : HostedDialog {
  // The row sits in the HostedDialog's column and lays buttons out side by side, so each add()
  // places the new button to the right of the last.
  ButtonRow() { row = zoz::MuLayout::create(column, "row", zoz::MuLayout::Horizontal); }
  MuButton* add(const char* label, uint32_t type = MuButton::Normal, uint32_t flags = 0,
                uint32_t align = 1) {
    MuButton* b = MuButton::create(row, "b", label, type, flags, align);
    // Clicks then reach the log as entries such as "1 row.b", meaning code 1 from element b in
    // row.
    b->setObserver(&log, true);
    // Relayout runs before returning so that sizes and absolute positions read by the tests are
    // already current.
    dialog->relayout();
    return b;
  }
  // The middle of the button's part that lies inside the row.
  Point centre(MuButton* b) {
    // Using the smaller of the button and row heights keeps the point inside the row when a button
    // is taller than it. For example, a 30-high button in a 24-high row gets a y offset of 12.
    return b->getAbsolutePos() +
           Point(b->getSize().x / 2, std::min(b->getSize().y, row->getSize().y) / 2);
  }
  zoz::MuLayout* row;
  EventLog log;
};

// A solid colour image of w x h.
std::unique_ptr<rfb::ManagedPixelBuffer> solid(int w, int h, rfb::u32 rgb) {
  auto pb = std::make_unique<rfb::ManagedPixelBuffer>(rfb::PixelFormat::rgb888(), Rect(0, 0, w, h));
  // Splits 0xRRGGBB into components for pixelFromRGB; for example, 0x00ff00 gives {0, 255, 0}.
  const rfb::u32 c[3] = {(rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff};
  rfb::fillRect(*pb, pb->getRect(), pb->pixelFromRGB(c));
  return pb;
}

// The dump keeps the raw label with its markers and names the type. It lists an image only when
// slot 0 holds one; images in slots 1 and 2 never appear.
TEST(MuButtonWvwTest, DumpNamesTheTypeAndTheFirstImageOnly) {
  ButtonRow d;
  MuButton* ok = d.add("&Save && Close");
  MuButton* link = d.add("About", MuButton::Hyperlink);
  MuButton* custom = d.add("Face", MuButton::Custom);
  EXPECT_EQ(ok->dump(),
            basictest::commonDump(ok, "&Save && Close") + "element Button\ntype Normal\n");
  EXPECT_EQ(link->dump(),
            basictest::commonDump(link, "About") + "element Button\ntype Hyperlink\n");
  custom->setImage("accept", {16, 16}, 1);
  custom->setImage("deny", {16, 16}, 2);
  EXPECT_EQ(custom->dump(),
            basictest::commonDump(custom, "Face") + "element Button\ntype Custom\n");
  custom->setImage("user", {16, 16}, 0);
  EXPECT_EQ(custom->dump(),
            basictest::commonDump(custom, "Face") + "element Button\ntype Custom\nimage user\n");
  EXPECT_STREQ(ok->typeName(), "button");
}

TEST(MuButtonWvwTest, ImageIndexOutsideTheThreeIsRefused) {
  ButtonRow d;
  MuButton* b = d.add("OK");
  for (int index : {-1, 3, 100}) {
    try {
      b->setImage("accept", {16, 16}, index);
      // Reached only if setImage accepted the index without throwing.
      ADD_FAILURE() << index;
    } catch (const plat::AssertionFail& e) {
      EXPECT_STREQ(e.expression(), "index >= 0 && index < kImageCount");
    }
    auto pb = solid(4, 4, 0xff0000);
    EXPECT_THROW(b->setImagePixels(pb.get(), false, index), plat::AssertionFail) << index;
  }
  // A refused index leaves no image name behind, so the dump still has no image line.
  EXPECT_EQ(b->getImageName(), nullptr);
  EXPECT_EQ(basictest::ownBlock(b->dump()), "element Button\ntype Normal\n");
}

TEST(MuButtonWvwTest, MissingImagesShowNothingAndAreLogged) {
  ButtonRow d;
  MuButton* b = d.add("OK");
  // Collects what the MuButton log channel writes while the capture is alive.
  plat::LogCapture capture("MuButton", 0);
  EXPECT_NO_THROW(b->setImage("noSuchImage", {16, 16}, 0));
  EXPECT_TRUE(capture.contains("Image 'noSuchImage' (16x16) not found"));
  EXPECT_EQ(basictest::ownBlock(b->dump()), "element Button\ntype Normal\nimage noSuchImage\n");
  // Only the caption takes part in the content.
  EXPECT_EQ(boundButton(b).preferredSize(&boundButton(b).widget()),
            boundButton(b).caption().preferredSize() + Point(8, 8));
}

TEST(MuButtonWvwTest, CaptionDropsMnemonicMarkers) {
  ButtonRow d;
  MuButton* b = d.add("&Save && Close");
  // A single & is dropped and && becomes &, while getLabel keeps the raw text. A null label gives
  // an empty caption but a null getLabel.
  EXPECT_STREQ(boundButton(b).caption().getText(), "Save & Close");
  EXPECT_STREQ(b->getLabel(), "&Save && Close");
  b->setLabel("&Open");
  EXPECT_STREQ(boundButton(b).caption().getText(), "Open");
  b->setLabel(nullptr);
  EXPECT_STREQ(boundButton(b).caption().getText(), "");
  EXPECT_EQ(b->getLabel(), nullptr);
}

TEST(MuButtonWvwTest, PreferredSizesFollowTypeFlagsAndLabel) {
  ButtonRow d;
  const int minW = Zoz::metric(Zoz::ButtonMinWidth), minH = Zoz::metric(Zoz::ButtonMinHeight);
  ASSERT_EQ(minW, 68);
  ASSERT_EQ(minH, 24);
  MuButton* ok = d.add("OK");
  const Size caption = boundButton(ok).caption().preferredSize();
  // Checks that "OK" plus padding stays below the minimum width, so the next check really shows
  // the minimum winning.
  ASSERT_LT(caption.x + 8, minW);
  EXPECT_EQ(ok->preferredWidth(0), minW);
  EXPECT_EQ(ok->preferredHeight(0), minH);
  MuButton* frameless = d.add("OK", MuButton::Normal, MuButton::kFrameless);
  // A frameless button takes exactly its caption size, with no padding and no minimum.
  EXPECT_EQ(frameless->preferredWidth(0), caption.x);
  EXPECT_EQ(frameless->preferredHeight(0), caption.y);
  MuButton* empty = d.add(nullptr);
  // With no label the size is just the 8-pixel padding, and the 68 x 24 minimum is not applied.
  EXPECT_EQ(empty->preferredWidth(0), 8);
  EXPECT_EQ(empty->preferredHeight(0), 8);
  MuButton* link = d.add("OK", MuButton::Hyperlink);
  // A hyperlink is as wide as its caption, with no padding or minimum.
  EXPECT_EQ(link->preferredWidth(0), caption.x);
  // Icon, caption and arrow with 6-pixel gaps, 8 pixels of padding.
  MuButton* full = d.add("OK", MuButton::Normal, MuButton::kDropDown, 0);
  full->setImage("accept", {16, 16}, 0);
  // For example, a 20-pixel caption gives 16+6+20+6+7+8 = 63, so the minimum of 68 wins. The
  // widget's own preferredSize, checked next, applies no minimum.
  EXPECT_EQ(full->preferredWidth(0), std::max(minW, 16 + 6 + caption.x + 6 + 7 + 8));
  EXPECT_EQ(boundButton(full).preferredSize(&boundButton(full).widget()),
            Point(16 + 6 + caption.x + 6 + 7 + 8, std::max(16, caption.y) + 8));
  // Custom: the caption within the insets, at least the face image.
  MuButton* custom = d.add("Face", MuButton::Custom);
  custom->setInsets({3, 4}, {5, 6});
  const Size c = boundButton(custom).caption().preferredSize();
  // The insets add 8 across and 10 down, matching 3+5 and 4+6.
  EXPECT_EQ(custom->preferredWidth(0), c.x + 8);
  EXPECT_EQ(custom->preferredHeight(0), c.y + 10);
  auto big = solid(200, 50, 0x00ff00);
  custom->setImagePixels(big.get(), false, 0);
  // A face image larger than the caption and insets sets the size on its own.
  EXPECT_EQ(custom->preferredWidth(0), 200);
  EXPECT_EQ(custom->preferredHeight(0), 50);
  // The image was set from a buffer the test still owns, so it is cleared before big is destroyed
  // at the end of the test.
  custom->setImagePixels(nullptr, false, 0);
}

TEST(MuButtonWvwTest, ContentIsPlacedByTheAlignment) {
  ButtonRow d;
  for (uint32_t align : {0u, 1u, 2u}) {
    for (uint32_t flags : {0u, MuButton::kFrameless}) {
      MuButton* b = d.add("OK", MuButton::Normal, flags, align);
      b->setSize({120, 30});
      const int c = boundButton(b).caption().preferredSize().x;
      // The frame's inner padding is 4 pixels on each side and absent when the button is
      // frameless.
      const int p = flags ? 0 : 4;
      int expected = 0;
      // Alignment 0 is left, 1 is centred and 2 is right. For example, with a 20-pixel caption in
      // 120 framed pixels, the caption starts at 4, 50 or 96.
      if (align == 0)
        expected = p;
      else if (align == 1)
        expected = (120 - c) / 2;
      else
        expected = 120 - p - c;
      EXPECT_EQ(boundButton(b).caption().getPosition().x, expected) << align << " " << flags;
      // The caption keeps its preferred size and is not stretched to the button.
      EXPECT_EQ(boundButton(b).caption().width(), c);
      EXPECT_EQ(boundButton(b).caption().height(), boundButton(b).caption().preferredSize().y);
    }
  }
  // The arrow follows the caption by 12 units.
  MuButton* drop = d.add("Menu", MuButton::Normal, MuButton::kDropDown, 0);
  drop->setSize({120, 30});
  const wvw::WLabel& caption = boundButton(drop).caption();
  // The drop-down arrow is 7 wide, starts 6 pixels after the caption ends and is a child of the
  // button widget itself.
  EXPECT_EQ(boundButton(drop).arrow().getPosition().x,
            caption.getPosition().x + caption.width() + 6);
  EXPECT_EQ(boundButton(drop).arrow().width(), 7);
  EXPECT_EQ(boundButton(drop).arrow().getParentLayout(), &boundButton(drop).widget());
}

TEST(MuButtonWvwTest, ReleaseInsideClicksOnceAndOutsideNotAtAll) {
  ButtonRow d;
  MuButton* b = d.add("OK");
  const Point in = d.centre(b);
  const Point out = b->getAbsolutePos() + Point(b->getSize().x + 30, 2);
  d.pointer(in, 0);
  EXPECT_EQ(boundButton(b).state(), MuButtonWvw::kHovered);
  d.pointer(in, 1);
  EXPECT_EQ(boundButton(b).state(), MuButtonWvw::kHovered | MuButtonWvw::kPressed);
  // Dragging out while pressed and releasing outside clears kPressed without clicking.
  d.pointer(out, 1);
  d.pointer(out, 0);
  EXPECT_TRUE(d.log.events.empty());
  EXPECT_EQ(boundButton(b).state() & MuButtonWvw::kPressed, 0u);
  // Moves the test timers on before the next press so it stands apart from the earlier one, as the
  // X11 test does by waiting past the double-click time.
  d.timers.advanceMs(1000);
  d.click(in);
  EXPECT_EQ(d.log.events, std::vector<std::string>{"1 row.b"});
  // Leaving the content clears the hover bit, which leaves the state at 0.
  d.head().content().pointerLeave();
  EXPECT_EQ(boundButton(b).state(), 0u);
}

TEST(MuButtonWvwTest, ReturnAndSpaceOnTheFocusedButtonClick) {
  ButtonRow d;
  MuButton* b = d.add("OK");
  b->setFocus();
  ASSERT_TRUE(b->hasFocus());
  // Sends 0xff0d, the X keysym for Return, then 0x20 for space; both click, while 'a' does
  // nothing.
  d.key(0xff0d);
  d.key(0x20);
  d.key('a');
  EXPECT_EQ(d.log.events, (std::vector<std::string>{"1 row.b", "1 row.b"}));
  MuButton* noFocus = d.add("No", MuButton::Normal, MuButton::kNoFocus);
  noFocus->setFocus();
  // kNoFocus makes setFocus have no effect.
  EXPECT_FALSE(noFocus->hasFocus());
}

TEST(MuButtonWvwTest, ClickActionAnyArgumentOnceUnlessDisabledOrLocked) {
  ButtonRow d;
  MuButton* b = d.add("OK");
  // "click" clicks once whatever its argument, including null. Other action names return false and
  // notify nothing.
  EXPECT_TRUE(b->action("click", nullptr));
  EXPECT_TRUE(b->action("click", "whatever"));
  EXPECT_FALSE(b->action("select", "x"));
  EXPECT_EQ(d.log.events.size(), 2u);
  for (int locked = 0; locked < 2; locked++) {
    d.log.events.clear();
    if (locked)
      b->setLocked(true);
    else
      b->setEnabled(false);
    EXPECT_FALSE(b->action("click", nullptr));
    d.timers.advanceMs(1000);
    // A real click must leave no pressed or hovered state and log nothing.
    d.click(d.centre(b));
    EXPECT_EQ(boundButton(b).state(), 0u);
    EXPECT_TRUE(d.log.events.empty());
    EXPECT_FALSE(boundButton(b).caption().isEnabled());
    // Both states make the caption and the widget appear disabled, not just refuse input.
    EXPECT_FALSE(boundButton(b).widget().isEnabled());
    b->setEnabled(true);
    b->setLocked(false);
    EXPECT_TRUE(boundButton(b).caption().isEnabled());
  }
}

TEST(MuButtonWvwTest, DialogKeysClickTheKeyButtons) {
  ButtonRow d;
  MuButton* ok = d.add("OK");
  d.dialog->setKeyElement(0, ok);
  // handleKey(0) clicks the button registered as key element 0. Once that button is disabled it
  // returns false, and the log keeps only the first click.
  EXPECT_TRUE(d.dialog->handleKey(0));
  ok->setEnabled(false);
  EXPECT_FALSE(d.dialog->handleKey(0));
  EXPECT_EQ(d.log.events, std::vector<std::string>{"1 row.b"});
}

// Paints the window anew on black.
void repaintWindow(ButtonRow& d) {
  // Black is 0 in the host buffer, so pixels the button does not paint read as 0.
  rfb::fillRect(d.host.buffer, d.host.buffer.getRect(), 0);
  d.host.paintAll();
}

// The window pixel at the top row of the button's face, above the caption
// and inside the bevel.
rfb::u32 facePixel(ButtonRow& d, MuButton* b) {
  repaintWindow(d);
  const Point p = b->getAbsolutePos() + Point(b->getSize().x / 2, 2);
  return d.host.pixel(p.x, p.y);
}

// How many pixels of the button's rectangle have that colour.
int countColour(ButtonRow& d, MuButton* b, const plat::Color& c) {
  repaintWindow(d);
  // Packs the colour as 0xRRGGBB so it compares directly with host pixels.
  const rfb::u32 rgb = static_cast<rfb::u32>((c.red << 16) | (c.green << 8) | c.blue);
  const Point at = b->getAbsolutePos();
  int n = 0;
  for (int y = at.y; y < at.y + b->getSize().y; y++)
    for (int x = at.x; x < at.x + b->getSize().x; x++)
      n += d.host.pixel(x, y) == rgb;
  return n;
}

TEST(MuButtonWvwTest, FlatButtonsShowTheirFaceOnlyWhileHovered) {
  ButtonRow d;
  MuButton* flat = d.add("Flat", MuButton::Normal, MuButton::kFlat);
  MuButton* normal = d.add("Normal");
  const rfb::u32 bare = facePixel(d, flat);
  // A flat button paints no face while the pointer is away. Hovering gives it the same face pixel
  // as a normal button.
  EXPECT_EQ(bare, 0u);  // the window shows through
  EXPECT_NE(facePixel(d, normal), 0u);
  d.pointer(d.centre(flat), 0);
  EXPECT_EQ(facePixel(d, flat), facePixel(d, normal));
  d.head().content().pointerLeave();
  EXPECT_EQ(facePixel(d, flat), 0u);
}

TEST(MuButtonWvwTest, HyperlinksTurnRedUnderThePointerAndDrawNoFace) {
  ButtonRow d;
  MuButton* link = d.add("About", MuButton::Hyperlink);
  // The caption is underlined, idle text uses kLinkColour and hovered text uses kActiveLinkColour.
  // Neither state draws bevel edges.
  EXPECT_TRUE(boundButton(link).caption().isUnderlined());
  const wvw::WidgetStyle& s = boundButton(link).style();
  auto noFace = [&] {
    return countColour(d, link, s.colours[wvw::WidgetStyle::kLightEdge]) == 0 &&
           countColour(d, link, s.colours[wvw::WidgetStyle::kDarkEdge]) == 0;
  };
  EXPECT_GT(countColour(d, link, MuButtonWvw::kLinkColour), 0);
  EXPECT_EQ(countColour(d, link, MuButtonWvw::kActiveLinkColour), 0);
  EXPECT_TRUE(noFace());
  d.pointer(d.centre(link), 0);
  EXPECT_EQ(countColour(d, link, MuButtonWvw::kLinkColour), 0);
  EXPECT_GT(countColour(d, link, MuButtonWvw::kActiveLinkColour), 0);
  EXPECT_TRUE(noFace());
  d.head().content().pointerLeave();
  EXPECT_GT(countColour(d, link, MuButtonWvw::kLinkColour), 0);
  // A text colour in the style does not replace the link colours.
  link->setTextColor("#00ff00");
  // setTextColor leaves no green pixels; the link colour still shows.
  EXPECT_EQ(countColour(d, link, plat::Color{0, 255, 0}), 0);
  EXPECT_GT(countColour(d, link, MuButtonWvw::kLinkColour), 0);
}

TEST(MuButtonWvwTest, CustomFacesFollowTheStateAndRepaintOnlyWhenTheFaceChanges) {
  ButtonRow d;
  MuButton* one = d.add("One", MuButton::Custom);
  auto normal = solid(8, 8, 0x0000ff);
  one->setImagePixels(normal.get(), false, 0);
  one->setSize({60, 30});
  EXPECT_EQ(facePixel(d, one), 0x0000ffu);
  // Cleared so that only damage caused by the hover is seen.
  d.host.damaged = rfb::Region();
  d.pointer(d.centre(one), 0);
  EXPECT_EQ(boundButton(one).state(), MuButtonWvw::kHovered);
  // With only slot 0 filled, hovering keeps the same face, so nothing is damaged. Pressing also
  // still shows the slot 0 image.
  EXPECT_TRUE(d.host.damaged.isEmpty());
  d.pointer(d.centre(one), 1);
  EXPECT_EQ(facePixel(d, one), 0x0000ffu);
  d.pointer(d.centre(one), 0);
  d.head().content().pointerLeave();

  MuButton* three = d.add("Three", MuButton::Custom);
  auto hover = solid(8, 8, 0x00ff00);
  auto pressed = solid(8, 8, 0xff0000);
  // release() gives up the test's ownership, and this call passes true, unlike the other
  // setImagePixels calls.
  three->setImagePixels(solid(8, 8, 0x0000ff).release(), true, 0);
  three->setImagePixels(hover.get(), false, 1);
  three->setImagePixels(pressed.get(), false, 2);
  three->setSize({60, 30});
  d.timers.advanceMs(1000);
  EXPECT_EQ(facePixel(d, three), 0x0000ffu);
  d.host.damaged = rfb::Region();
  // Slot 1 shows while hovered and slot 2 while pressed. Releasing inside returns to slot 1 and
  // leaving returns to slot 0, each change damaging the window.
  d.pointer(d.centre(three), 0);
  EXPECT_FALSE(d.host.damaged.isEmpty());
  EXPECT_EQ(facePixel(d, three), 0x00ff00u);
  d.pointer(d.centre(three), 1);
  EXPECT_EQ(facePixel(d, three), 0xff0000u);
  d.pointer(d.centre(three), 0);
  EXPECT_EQ(facePixel(d, three), 0x00ff00u);
  d.head().content().pointerLeave();
  EXPECT_EQ(facePixel(d, three), 0x0000ffu);
  // Slots 1 and 2 hold test-owned buffers, so they are cleared before those buffers go out of
  // scope.
  three->setImagePixels(nullptr, false, 1);
  three->setImagePixels(nullptr, false, 2);
}

TEST(MuButtonWvwTest, PressedNormalButtonLooksSunken) {
  ButtonRow d;
  MuButton* b = d.add("OK");
  const wvw::WidgetStyle& s = boundButton(b).style();
  auto rgb = [](const plat::Color& c) {
    return static_cast<rfb::u32>((c.red << 16) | (c.green << 8) | c.blue);
  };
  // At y = 2 the normal face starts with the light edge colour; pressed, it shows kFaceShade
  // there.
  EXPECT_EQ(facePixel(d, b), rgb(s.colours[wvw::WidgetStyle::kLightEdge]));
  d.pointer(d.centre(b), 0);
  d.pointer(d.centre(b), 1);
  EXPECT_EQ(facePixel(d, b), rgb(s.colours[wvw::WidgetStyle::kFaceShade]));
  d.pointer(d.centre(b), 0);
  b->setEnabled(false);
  const Point bottom = b->getAbsolutePos() + Point(b->getSize().x / 2, b->getSize().y - 3);
  repaintWindow(d);
  // While disabled, the bottom of the face also shows the light edge colour instead of the
  // gradient's shaded end.
  EXPECT_EQ(d.host.pixel(bottom.x, bottom.y), rgb(s.colours[wvw::WidgetStyle::kLightEdge]));
  // Enabled again: the gradient from light edge to face shade.
  b->setEnabled(true);
  repaintWindow(d);
  const Size size = b->getSize();
  rfb::ManagedPixelBuffer ref(rfb::PixelFormat::rgb888(), Rect(0, 0, size.x, size.y));
  // Builds the expected gradient in a separate buffer of the button's size, so each sampled row
  // can be compared with the window.
  rfb::fillGradient(ref, Rect(2, 2, size.x - 2, size.y - 2),
                    wvw::colourRGB(s.colours[wvw::WidgetStyle::kLightEdge]),
                    wvw::colourRGB(s.colours[wvw::WidgetStyle::kFaceShade]));
  for (int y : {2, 3, size.y - 4, size.y - 3}) {  // above and below the caption
    const Point p = b->getAbsolutePos() + Point(size.x / 2, y);
    // The mask keeps only the 24 colour bits of the rgb888 pixel.
    EXPECT_EQ(d.host.pixel(p.x, p.y), ref.getPixel({size.x / 2, y}) & 0xffffff) << y;
  }
}

}  // namespace buttonwvwtest
