/*
 * Tests WCheckBox: clicks and keys that change its state, radio sets, reporting of changes, and
 * the pictures of the built-in check and dot sets, rebuilt by picture() with the same drawing
 * calls. It also covers image sets: an unknown set name gives an empty box that logs its lookups,
 * and a set registered during the test from three existing icons shows the image of its current
 * state. CheckFixture's guards drop such resources and cached images after each test. show()
 * returns a handle that keeps the box attached to a 20 x 20 host until the handle goes.
 */
#include <X11/keysym.h>

#include <gtest/gtest.h>

#include "ControlTestUtil.h"
#include "plat/LogCapture.h"
#include "plat/ResourceTestGuard.h"
#include "plat/Resources.h"
#include "rfb/RectOps.h"
#include "wvw/WCheckBox.h"

namespace {

using rfb::Point;
using rfb::Rect;
using wvw::WCheckBox;
using wvw::WidgetStyle;
using wvwtest::FakeHost;
using wvwtest::RefCanvas;
using wvwtest::rgbOf;

class CheckFixture : public ::testing::Test {
protected:
  CheckFixture() : style(wvwtest::distinctStyle()) {}
  // Attached until the result goes.
  [[nodiscard]] std::unique_ptr<wvwtest::Attached> show(WCheckBox& box) {
    box.setStyle(&style);
    host.targetName = [&box](wvw::Widget* t) { return t == &box ? std::string("c") : std::string("?"); };
    auto shown = std::make_unique<wvwtest::Attached>(host, box);
    // Attaching logs too; clearing leaves only what the test itself causes.
    host.log.clear();
    return shown;
  }
  std::vector<std::string> notes() { return wvwtest::changesAndActivations(host); }
  // The built-in picture of a 16 x 16 box in the top-left corner.
  RefCanvas picture(bool radio, const rfb::u8* bits, bool enabled, bool focused) {
    RefCanvas ref(host.buffer.width(), host.buffer.height());
    // The default 16 x 16 box has its fill at (3, 3)-(13, 13), inner outline at (2, 2)-(14, 14),
    // outer at (1, 1)-(15, 15) and the mark over (4, 4)-(12, 12).
    const Rect box(3, 3, 13, 13), outer(1, 1, 15, 15);
    rfb::fillRect(ref.buffer, box,
                  ref.px(style.colours[enabled ? WidgetStyle::kContentBg : WidgetStyle::kDisabledContentBg]));
    // Radio boxes use radii 7 and 6 (8 for the focus ring) so the outlines close into circles;
    // check boxes use 3 and 2.
    const int radius = radio ? 7 : 3, innerRadius = radio ? 6 : 2;
    rfb::drawRoundRect(ref.buffer, Rect(2, 2, 14, 14), innerRadius, ref.px(style.colours[WidgetStyle::kLightEdge]));
    rfb::drawRoundRect(ref.buffer, outer, radius, ref.px(style.colours[WidgetStyle::kDarkEdge]));
    if (focused)
      rfb::drawRoundRect(ref.buffer, outer, radio ? 8 : 3, ref.px(style.colours[WidgetStyle::kFrame]));
    if (bits)
      rfb::fillMask(ref.buffer, Rect(4, 4, 12, 12),
                    ref.px(style.colours[enabled ? WidgetStyle::kText : WidgetStyle::kDisabledText]), bits, 0, 0);
    return ref;
  }

  // Image sets a test registers, and the images it loads (or fails to), are
  // gone again after it.
  plat::ResourceTestGuard savedResources;
  tdutil::NamedImageCacheTestGuard savedImages;
  WidgetStyle style;
  FakeHost host{{20, 20}};
};

TEST_F(CheckFixture, AClickCyclesIndeterminateToOnToOff) {
  // From indeterminate a click gives on; after that clicks alternate between off and on.
  WCheckBox box(WCheckBox::kCheckSet, WCheckBox::kIndeterminate);
  const auto shown = show(box);
  wvwtest::click(box, {8, 8});
  EXPECT_EQ(box.getState(), WCheckBox::kOn);
  // Pressed, released, toggled; then the activation climbs on.
  EXPECT_EQ(notes(), (std::vector<std::string>{"host changed c", "host changed c", "host changed c",
                                               "host activated c"}));
  wvwtest::click(box, {9, 8});
  EXPECT_EQ(box.getState(), WCheckBox::kOff);
  wvwtest::click(box, {8, 9});
  EXPECT_EQ(box.getState(), WCheckBox::kOn);
}

TEST_F(CheckFixture, ReturnAndSpaceToggle) {
  WCheckBox box(WCheckBox::kCheckSet, WCheckBox::kOff);
  const auto shown = show(box);
  box.handleKey(XK_Return, true);
  EXPECT_EQ(box.getState(), WCheckBox::kOn);
  // ' ' has the same value as XK_space.
  box.handleKey(' ', true);
  EXPECT_EQ(box.getState(), WCheckBox::kOff);
  // A key release leaves the state alone.
  box.handleKey(' ', false);
  EXPECT_EQ(box.getState(), WCheckBox::kOff);
}

TEST_F(CheckFixture, ARadioBoxTogglesOffWhenClickedAgain) {
  WCheckBox box(WCheckBox::kDotSet, WCheckBox::kOn);
  EXPECT_TRUE(box.isRadio());
  EXPECT_EQ(box.mark(), WCheckBox::kDotMark);
  const auto shown = show(box);
  wvwtest::click(box, {8, 8});
  // Clicking a radio box that is on turns it off.
  EXPECT_EQ(box.getState(), WCheckBox::kOff);
}

TEST_F(CheckFixture, SetStateReportsOnlyChanges) {
  WCheckBox box(WCheckBox::kCheckSet, WCheckBox::kOff);
  const auto shown = show(box);
  // Setting the current state again logs nothing, while a real change logs exactly one change.
  box.setState(WCheckBox::kOff);
  EXPECT_TRUE(notes().empty());
  box.setState(WCheckBox::kIndeterminate);
  EXPECT_EQ(notes(), std::vector<std::string>{"host changed c"});
  EXPECT_EQ(box.getState(), WCheckBox::kIndeterminate);
}

TEST_F(CheckFixture, TheBuiltInSetsPaintTheirMarks) {
  struct Case {
    const char* set;
    rfb::u32 state;
    bool enabled;
    bool focused;
    const rfb::u8* bits;
  };
  const Case cases[] = {
      {WCheckBox::kCheckSet, WCheckBox::kOff, true, false, nullptr},
      {WCheckBox::kCheckSet, WCheckBox::kOn, true, false, WCheckBox::kCheckMark},
      {WCheckBox::kCheckSet, WCheckBox::kIndeterminate, true, false, WCheckBox::kDotMark},
      {WCheckBox::kCheckSet, WCheckBox::kOn, false, false, WCheckBox::kCheckMark},
      {WCheckBox::kCheckSet, WCheckBox::kOn, true, true, WCheckBox::kCheckMark},
      {WCheckBox::kCheckSet, 5, true, false, nullptr},
      {WCheckBox::kDotSet, WCheckBox::kOn, true, false, WCheckBox::kDotMark},
      {WCheckBox::kDotSet, WCheckBox::kOff, true, true, nullptr},
  };
  // State 5 is none of the three, so the box is drawn empty, with no mark.
  for (const Case& c : cases) {
    WCheckBox box(c.set, c.state);
    // A built-in set gives 16 x 16 as both the starting and the preferred size.
    EXPECT_EQ(box.getSize(), Point(16, 16));
    EXPECT_EQ(box.preferredSize(), Point(16, 16));
    const auto shown = show(box);
    box.setEnabled(c.enabled);
    host.focused = c.focused;
    rfb::fillRect(host.buffer, host.buffer.getRect(), 0);
    host.paintAll();
    EXPECT_TRUE(wvwtest::samePixels(host, picture(box.isRadio(), c.bits, c.enabled, c.focused)))
        << c.set << " " << c.state << " " << c.enabled << c.focused;
    wvwtest::detach(host);
  }
}

TEST_F(CheckFixture, TheBoxIsCentredInALargerWidget) {
  WCheckBox box(WCheckBox::kCheckSet, WCheckBox::kOn);
  box.resize({19, 20});
  const auto shown = show(box);
  host.paintAll();
  // The box is at ((19 - 10) / 2, (20 - 10) / 2), its fill in colour 2.
  EXPECT_EQ(wvwtest::boundsOf(host, rgbOf(style, WidgetStyle::kContentBg)), Rect(4, 5, 14, 15));
  const Rect ink = wvwtest::boundsOf(host, rgbOf(style, WidgetStyle::kText));
  EXPECT_FALSE(ink.isEmpty());
  // The mark's ink lies within the mask area, one pixel inside the fill at (5, 6)-(13, 14).
  EXPECT_TRUE(Rect(5, 6, 13, 14).encloses(ink));
}

TEST_F(CheckFixture, AnUnknownImageSetIsEmptyAndLogsEachLookup) {
  plat::LogCapture capture("NamedImagePixelBuffer", 100);
  WCheckBox box("nosuchset", WCheckBox::kOn);
  EXPECT_EQ(box.getSize(), Point(0, 0));
  EXPECT_EQ(box.preferredSize(), Point(0, 0));
  EXPECT_EQ(box.mark(), nullptr);
  int lines = 0;
  for (const std::string& t : capture.texts())
    lines += t.find("nosuchset") != std::string::npos;
  // The calls so far on the unknown set log three lines naming it.
  EXPECT_EQ(lines, 3);
  // It paints only its children.
  wvwtest::Probe child("child", nullptr, 0x00ff00);
  box.addChildRect(&child, Rect(1, 1, 5, 5), nullptr);
  box.resize({10, 10});
  const auto shown = show(box);
  host.paintAll();
  // The child is 4 x 4, giving 16 green pixels; all else of the 20 x 20 host stays black, so the
  // box paints nothing of its own.
  EXPECT_EQ(wvwtest::countOf(host, 0x00ff00), 16);
  EXPECT_EQ(wvwtest::countOf(host, 0), 20 * 20 - 16);
  wvwtest::detach(host);
  box.removeChild(&child);
}

TEST_F(CheckFixture, AnImageSetShowsTheImageOfItsState) {
  // Three of the program's icons under the names of a set.
  const char* from[3] = {"accept@2x.png", "deny@2x.png", "prompt@2x.png"};
  const char* to[3] = {"off-testset@2x.png", "on-testset@2x.png", "ind-testset@2x.png"};
  for (int i = 0; i < 3; i++) {
    // The test stops here if one of the icons cannot be found.
    const plat::Resource r = plat::findResource(from[i]);
    ASSERT_NE(r.data, nullptr) << from[i];
    plat::addResource(to[i], r.size, r.data);
  }
  // State i shows the image for prefix i of the set: 0 off, 1 on, 2 ind. Those images are loaded
  // here too, so the references use the same pixels.
  const tdutil::NamedImage images[3] = {tdutil::getNamedImage("off-testset", {0, 0}),
                                        tdutil::getNamedImage("on-testset", {0, 0}),
                                        tdutil::getNamedImage("ind-testset", {0, 0})};
  ASSERT_GT(images[0]->width(), 0);
  WCheckBox box("testset", WCheckBox::kOff);
  // The box takes the size of its off image.
  EXPECT_EQ(box.preferredSize(), Point(images[0]->width(), images[0]->height()));
  FakeHost big({box.width(), box.height()});
  big.attach(&box);
  for (rfb::u32 state : {0u, 1u, 2u}) {
    box.setState(static_cast<rfb::u8>(state));
    rfb::fillRect(big.buffer, big.buffer.getRect(), 0);
    big.paintAll();
    RefCanvas ref(box.width(), box.height());
    // The reference blends the image over black, which is what the cleared host holds under the
    // box.
    rfb::copyRect(*images[state], {0, 0}, ref.buffer, ref.buffer.getRect(), rfb::blendOver);
    EXPECT_TRUE(wvwtest::samePixels(big, ref)) << state;
  }
  // Neither focus nor the disabled state shows.
  box.setEnabled(false);
  big.focused = true;
  rfb::fillRect(big.buffer, big.buffer.getRect(), 0);
  big.paintAll();
  RefCanvas ref(box.width(), box.height());
  // The state is still 2 from the loop, so the ind image is expected.
  rfb::copyRect(*images[2], {0, 0}, ref.buffer, ref.buffer.getRect(), rfb::blendOver);
  EXPECT_TRUE(wvwtest::samePixels(big, ref));
  wvwtest::detach(big);
}

}  // namespace
