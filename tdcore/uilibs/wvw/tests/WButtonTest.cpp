/*
 * Tests WBevelButton's pointer and key handling, its painted face and the placement of its
 * content, then WArrow's triangles and WArrowButton. ButtonFixture attaches a 40 x 20 button to a
 * 60 x 30 fake host that names it "b" in its log, and notes() returns the change and activation
 * entries the host recorded. Bevel faces are checked against a reference built by bevelPicture
 * with the same gradient and rounded-rectangle calls. Arrow tests reduce the painted ink to
 * per-row or per-column runs, so the triangle geometry reads as numbers.
 */
#include <X11/keysym.h>

#include <gtest/gtest.h>

#include "ControlTestUtil.h"
#include "wvw/WButton.h"

namespace {

using rfb::Point;
using rfb::Rect;
using wvw::WidgetStyle;
using wvwtest::FakeHost;
using wvwtest::RefCanvas;
using wvwtest::rgbOf;

class ButtonFixture : public ::testing::Test {
protected:
  ButtonFixture() : style(wvwtest::distinctStyle()) {
    button.setStyle(&style);
    button.resize({40, 20});
    host.targetName = [this](wvw::Widget* t) { return t == &button ? std::string("b") : std::string("?"); };
    host.attach(&button);
    // Attaching can log entries of its own; clearing leaves each test only what its own events
    // cause.
    host.log.clear();
  }
  ~ButtonFixture() override { wvwtest::detach(host); }
  std::vector<std::string> notes() { return wvwtest::changesAndActivations(host); }

  WidgetStyle style;
  wvw::WBevelButton button;
  FakeHost host{{60, 30}};
};

TEST_F(ButtonFixture, AClickInsidePressesReleasesAndActivates) {
  // A move with no buttons, then mask 1 (left button) presses and a release inside ends it: one
  // change for each, then the activation.
  button.pointerEvent({5, 5}, 0);
  button.pointerEvent({5, 5}, 1);
  EXPECT_TRUE(button.isPressed());
  button.pointerEvent({5, 5}, 0);
  EXPECT_FALSE(button.isPressed());
  EXPECT_EQ(notes(), (std::vector<std::string>{"host changed b", "host changed b", "host activated b"}));
  // The press took the focus.
  EXPECT_EQ(host.focusRequests, std::vector<wvw::Widget*>{&button});
}

TEST_F(ButtonFixture, AReleaseOutsideDoesNotActivate) {
  button.pointerEvent({5, 5}, 1);
  // Dragging outside with the button held lifts the press (the second change), so the release
  // outside activates nothing.
  button.pointerEvent({50, 5}, 1);
  button.pointerEvent({50, 5}, 0);
  EXPECT_FALSE(button.isPressed());
  EXPECT_EQ(notes(), (std::vector<std::string>{"host changed b", "host changed b"}));
}

TEST_F(ButtonFixture, MovingBackInsideWithTheLeftButtonHeldPressesAgain) {
  button.pointerEvent({5, 5}, 1);
  // With the press forced off while the left button is still held, the next move inside presses
  // again: press, forced release, press, release, then activation.
  button.setPressed(false);
  button.pointerEvent({6, 5}, 1);
  EXPECT_TRUE(button.isPressed());
  button.pointerEvent({6, 5}, 0);
  EXPECT_EQ(notes(), (std::vector<std::string>{"host changed b", "host changed b", "host changed b", "host changed b",
                                               "host activated b"}));
}

TEST_F(ButtonFixture, TheMiddleAndRightButtonsNeverPress) {
  // Masks 2 and 4 are the middle and right buttons; neither press, drag nor release gives any
  // note.
  for (rfb::u32 mask : {2u, 4u}) {
    button.pointerEvent({5, 5}, mask);
    button.pointerEvent({8, 6}, mask);  // a drag with that button held
    EXPECT_FALSE(button.isPressed()) << mask;
    button.pointerEvent({8, 6}, 0);
    button.pointerEvent({5, 5}, 0);
  }
  EXPECT_TRUE(notes().empty());
}

TEST_F(ButtonFixture, ReturnAndSpaceActivateOnPressOnly) {
  for (rfb::u32 key : {XK_Return, XK_space}) {
    host.log.clear();
    button.handleKey(key, true);
    EXPECT_EQ(notes(), std::vector<std::string>{"host activated b"});
    host.log.clear();
    button.handleKey(key, false);
    EXPECT_EQ(notes(), std::vector<std::string>{});
  }
  // Other keys take the widget's route: Tab moves the focus on.
  host.log.clear();
  button.handleKey(XK_Tab, true);
  // A key the button does not use reaches the host as keysym 0xff09, pressed, target b, and the
  // host then moves the focus on.
  EXPECT_EQ(host.log, (std::vector<std::string>{"host key 0xff09 1 b", "host focusNext"}));
}

TEST_F(ButtonFixture, AHandledActivationEndsTheKey) {
  // Once the host handles the activation, nothing further is logged for the key.
  host.handles = true;
  button.handleKey(XK_Return, true);
  EXPECT_EQ(host.log, std::vector<std::string>{"host activated b"});
}

TEST_F(ButtonFixture, SetPressedReportsOnlyChanges) {
  EXPECT_TRUE(button.setPressed(true));
  EXPECT_FALSE(button.setPressed(true));
  EXPECT_TRUE(button.setPressed(false));
  EXPECT_EQ(notes(), (std::vector<std::string>{"host changed b", "host changed b"}));
}

// The bevel face as its pieces draw it.
RefCanvas bevelPicture(const WidgetStyle& s, Rect r, bool pressed, bool enabled, bool focused, int w, int h) {
  // A disabled face uses the light edge colour at top and bottom. An enabled face shades from
  // light edge to face shade, or from face shade to pressed face when pressed. Light and dark swap
  // between the inner and outer rounded edges when pressed, and focus redraws the outer edge in
  // the frame colour.
  RefCanvas ref(w, h);
  int top = WidgetStyle::kLightEdge, bottom = WidgetStyle::kLightEdge;
  if (enabled) {
    top = pressed ? WidgetStyle::kFaceShade : WidgetStyle::kLightEdge;
    bottom = pressed ? WidgetStyle::kPressedFace : WidgetStyle::kFaceShade;
  }
  // The gradient fills r less two pixels on each side, inside both outlines.
  rfb::fillGradient(ref.buffer, Rect(r.x1 + 2, r.y1 + 2, r.x2 - 2, r.y2 - 2), wvw::colourRGB(s.colours[top]),
                    wvw::colourRGB(s.colours[bottom]));
  const rfb::Pixel light = ref.px(s.colours[WidgetStyle::kLightEdge]);
  const rfb::Pixel dark = ref.px(s.colours[WidgetStyle::kDarkEdge]);
  rfb::drawRoundRect(ref.buffer, Rect(r.x1 + 1, r.y1 + 1, r.x2 - 1, r.y2 - 1), 2, pressed ? dark : light);
  rfb::drawRoundRect(ref.buffer, r, 3, pressed ? light : dark);
  if (focused)
    rfb::drawRoundRect(ref.buffer, r, 3, ref.px(s.colours[WidgetStyle::kFrame]));
  return ref;
}

TEST_F(ButtonFixture, TheFaceFollowsPressedEnabledAndFocusedStates) {
  struct Case {
    bool pressed, enabled, focused;
  };
  const Case cases[] = {{false, true, false}, {true, true, false}, {false, false, false}, {false, true, true}};
  for (const Case& c : cases) {
    button.setPressed(c.pressed);
    button.setEnabled(c.enabled);
    host.focused = c.focused;
    rfb::fillRect(host.buffer, host.buffer.getRect(), 0);
    host.paintAll();
    // The face is 40 x 20 at the origin of the 60 x 30 host; the rest must stay black.
    EXPECT_TRUE(wvwtest::samePixels(host, bevelPicture(style, Rect(0, 0, 40, 20), c.pressed, c.enabled, c.focused, 60, 30)))
        << c.pressed << c.enabled << c.focused;
  }
}

TEST_F(ButtonFixture, TheContentFillsTheFaceLessThreePixels) {
  wvwtest::Probe content("c", nullptr, 0x00ff00);
  content.preferred = {14, 9};
  button.setContent(&content);
  // The content fills the face less three pixels each side: 40 x 20 gives (3, 3)-(37, 17). The
  // preferred size is the content's 14 x 9 plus 6 each way, 20 x 15.
  EXPECT_EQ(button.childRect(&content), Rect(3, 3, 37, 17));
  EXPECT_EQ(button.preferredSize(), Point(20, 15));
  button.resize({30, 30});
  EXPECT_EQ(button.childRect(&content), Rect(3, 3, 27, 27));
  host.paintAll();
  // The green bounds equal the child rectangle, so the content paints only inside it.
  EXPECT_EQ(wvwtest::boundsOf(host, 0x00ff00), Rect(3, 3, 27, 27));
  button.setContent(nullptr);
  EXPECT_EQ(button.childCount(), 0);
  // Without content only the 6 x 6 of margins is left.
  EXPECT_EQ(button.preferredSize(), Point(6, 6));
}

TEST_F(ButtonFixture, DisablingTheButtonDisablesItsContent) {
  wvwtest::Probe content("c", nullptr);
  button.setContent(&content);
  button.setEnabled(false);
  // Disabling reaches the content and also stops the button taking focus; enabling again restores
  // the content.
  EXPECT_FALSE(content.isEnabled());
  EXPECT_FALSE(button.acceptsFocus());
  button.setEnabled(true);
  EXPECT_TRUE(content.isEnabled());
  button.setContent(nullptr);
}

// ---- Arrows

class ArrowFixture : public ::testing::Test {
protected:
  ArrowFixture() : style(wvwtest::distinctStyle()) {}
  // The rows (or columns) of text-coloured pixels as "start+length" runs.
  std::vector<std::string> strips(wvw::WArrow& arrow, bool columns) {
    // Each call paints the arrow on its own host, sized to the arrow, and detaches it before the
    // pixels are read.
    FakeHost host({arrow.width(), arrow.height()});
    arrow.setStyle(&style);
    host.attach(&arrow);
    host.paintAll();
    wvwtest::detach(host);
    // Only pixels in the ink colour for the arrow's enabled state count; any other colour is
    // ignored.
    const rfb::u32 ink = rgbOf(style, arrow.isEnabled() ? WidgetStyle::kText : WidgetStyle::kDisabledText);
    std::vector<std::string> out;
    const int outer = columns ? arrow.width() : arrow.height();
    const int inner = columns ? arrow.height() : arrow.width();
    for (int a = 0; a < outer; a++) {
      int first = -1, count = 0;
      for (int b = 0; b < inner; b++) {
        const rfb::u32 p = columns ? host.pixel(a, b) : host.pixel(b, a);
        if (p == ink) {
          if (first < 0)
            first = b;
          count++;
        }
      }
      if (count)
        out.push_back(std::to_string(a) + ":" + std::to_string(first) + "+" + std::to_string(count));
    }
    return out;
  }
  WidgetStyle style;
};

TEST_F(ArrowFixture, EachDirectionDrawsItsTriangle) {
  struct Case {
    rfb::u32 direction;
    bool columns;
    std::vector<std::string> strips;
  };
  // 12 x 12 with inset 2: n = 8, four strips of 8, 6, 4, 2 from the base.
  const Case cases[] = {
      {wvw::WArrow::kUp, false, {"4:5+2", "5:4+4", "6:3+6", "7:2+8"}},
      {wvw::WArrow::kDown, false, {"4:2+8", "5:3+6", "6:4+4", "7:5+2"}},
      {wvw::WArrow::kRight, true, {"4:2+8", "5:3+6", "6:4+4", "7:5+2"}},
      {wvw::WArrow::kLeft, true, {"4:5+2", "5:4+4", "6:3+6", "7:2+8"}},
      {7, false, {}},
  };
  // The direction 7 matches none of the four, and such an arrow draws no ink at all.
  for (const Case& c : cases) {
    wvw::WArrow arrow(c.direction);
    arrow.resize({12, 12});
    EXPECT_EQ(strips(arrow, c.columns), c.strips) << c.direction;
  }
}

TEST_F(ArrowFixture, TheTriangleSitsInTheCentredSquare) {
  wvw::WArrow arrow(wvw::WArrow::kDown);
  arrow.resize({20, 12});  // square at x 4, inset 2: R = (6, 2, 14, 10)
  EXPECT_EQ(strips(arrow, false), (std::vector<std::string>{"4:6+8", "5:7+6", "6:8+4", "7:9+2"}));
  arrow.setInset(0);  // R = (4, 0, 16, 12), n = 12, q = 3
  EXPECT_EQ(strips(arrow, false),
            (std::vector<std::string>{"3:4+12", "4:5+10", "5:6+8", "6:7+6", "7:8+4", "8:9+2"}));
}

TEST_F(ArrowFixture, ASmallArrowDrawsNothingAndADisabledOneIsGrey) {
  wvw::WArrow arrow(wvw::WArrow::kUp);
  arrow.resize({4, 4});
  // With inset 2 a 4 x 4 arrow has no room left, so it draws nothing; it still prefers 4 x 4 and
  // never takes focus.
  EXPECT_TRUE(strips(arrow, false).empty());
  EXPECT_EQ(arrow.preferredSize(), Point(4, 4));
  EXPECT_FALSE(arrow.acceptsFocus());
  arrow.resize({12, 12});
  arrow.setEnabled(false);
  // Disabled, the same four rows are drawn, now in the disabled text colour that strips() looks
  // for.
  EXPECT_EQ(strips(arrow, false).size(), 4u);
}

TEST(WArrowButton, HoldsItsArrowAndPrefersTenByTen) {
  wvw::WArrowButton b(wvw::WArrow::kDown);
  EXPECT_EQ(b.getContent(), &b.arrow());
  EXPECT_EQ(b.preferredSize(), Point(10, 10));
  b.resize({16, 16});
  // The arrow is the button's content, so a 16 x 16 button places it three pixels in on each side.
  EXPECT_EQ(b.childRect(&b.arrow()), Rect(3, 3, 13, 13));
}

}  // namespace
