/*
 * Tests the shared element-to-widget layer of the wvw binding using LabelElement, a test element
 * that owns a widget. The tests cover tooltip storage, damage clipping, widget lookup and its
 * assertions, and forwarding of enabled, locked, shown, size and position to the widget. They also
 * cover the parent's child offset, pointer reports and focus. Elements without a parent are tested
 * with a FakeHost attached to their widget, which records damage and focus requests; the others
 * sit in a dialog under a HeadlessUi.
 */
#include "zoz/wvw/MuCommonWvw.h"

#include <gtest/gtest.h>

#include "wvw/tests/WvwTestUtil.h"
#include "zoz/MuSpacer.h"
#include "zoz/tests/ZozTestUtil.h"
#include "zoz/wvw/MuLayoutWvw.h"
#include "zoz/wvw/tests/ZozWvwTestUtil.h"
#include "zoz/wvw/testsupport/HeadlessDialog.h"

namespace zoz {
namespace {

using namespace zoztest;

TEST(MuCommonWvwTest, TooltipSetTwiceWithTheSameTextIsStoredOnce) {
  LabelElement e(nullptr, "e", "text", 0u);
  e.setTooltip("tip");
  const char* stored = e.widget.getTooltip();
  e.setTooltip("tip");
  // Setting the same text keeps the stored pointer, so a tooltip that is already there is not
  // stored again.
  EXPECT_EQ(e.widget.getTooltip(), stored);
  e.setTooltip("other");
  EXPECT_STREQ(e.widget.getTooltip(), "other");
}

TEST(MuCommonWvwTest, DamageIsClampedAndEmptyRectanglesRepaintNothing) {
  LabelElement e(nullptr, "e", "text", 0u);
  wvwtest::FakeHost host;
  host.attach(&e.widget);
  // The counters are reset after attaching so that only the damage calls below are counted.
  host.damaged = rfb::Region();
  host.damageCalls = 0;
  e.damage(Rect(-40000, -5, 40000, 70000));
  // Corners (-40000,-5) and (40000,70000) are clamped to the signed 16-bit range, giving -32768,-5
  // to 32767,32767.
  EXPECT_EQ(wvwtest::regionString(host.damaged), "-32768,-5-32767,32767");
  e.damage(Rect(10, 10, 5, 20));
  e.damage(Rect(10, 10, 20, 10));
  // The second rectangle's right edge lies left of its left edge and the third has zero height, so
  // only the first reached the host.
  EXPECT_EQ(host.damageCalls, 1);
  host.detach();
}

TEST(MuCommonWvwTest, WidgetOfAnElementWithoutLink) {
  HeadlessUi ui;
  std::unique_ptr<MuDialog> dialog(MuDialog::create("d", "D", {100, 100}, 0, nullptr, nullptr));
  MuSpacer* spacer = MuSpacer::create(dialog.get(), 1, 1);
  // A spacer has no linked widget: lookup gives null, or asserts when told to insist on a widget.
  EXPECT_EQ(MuCommonWvw::getWidget(spacer, false), nullptr);
  EXPECT_EQ(assertionText([&] { MuCommonWvw::getWidget(spacer, true); }), "!assertCommon || c");
  EXPECT_EQ(assertionText([] { MuCommonWvw::getWidget(nullptr, false); }), "element");
  auto* head = static_cast<HeadlessDialog*>(dialog.get());
  // A headless dialog's widget is its content widget.
  EXPECT_EQ(MuCommonWvw::getWidget(dialog.get(), true), &head->content());
}

TEST(MuCommonWvwTest, ElementStateReachesTheWidget) {
  HeadlessUi ui;
  std::unique_ptr<MuDialog> dialog(MuDialog::create("d", "D", {200, 100}, 0, nullptr, nullptr));
  MuLayout* box = MuLayout::create(dialog.get(), "box", MuLayout::Vertical);
  LabelElement* e = LabelElement::add(box, "e", "text", 0u);
  // Locking disables the widget just as disabling does.
  e->setLocked(true);
  EXPECT_FALSE(e->widget.isEnabled());
  e->setLocked(false);
  EXPECT_TRUE(e->widget.isEnabled());
  e->setEnabled(false);
  EXPECT_FALSE(e->widget.isEnabled());
  e->setShown(false);
  EXPECT_FALSE(e->widget.isVisible());
  EXPECT_FALSE(e->isShown());
  e->setShown(true);
  e->setSize({-5, 12});
  // A negative width is clamped to 0 before it reaches the widget.
  EXPECT_EQ(e->widget.getSize(), Size(0, 12));
  EXPECT_EQ(e->preferredWidth(0), e->widget.preferredWidth());
  EXPECT_EQ(e->preferredHeight(50), e->widget.preferredHeight(50));
  e->setPos({3, 4});
  EXPECT_EQ(e->widget.getPosition(), Point(3, 4));
  EXPECT_EQ(e->getPos(), Point(3, 4));
}

// A box whose children's area starts 7 pixels right and 9 down of its widget.
class OffsetLayout : public MuLayoutWvw {
public:
  using MuLayoutWvw::MuLayoutWvw;
  Point childOffset(MuElement*) override { return {7, 9}; }
};

TEST(MuCommonWvwTest, PositionAddsTheParentsChildOffset) {
  HeadlessUi ui;
  OffsetLayout box(nullptr, "box", MuLayout::Horizontal);
  LabelElement* e = LabelElement::add(&box, "e", "text", 0u);
  box.setSpacing(0);
  box.setSize({100, 20});
  // The widget's position is relative to the parent's child area, while getPos adds the parent's
  // offset of 7,9.
  EXPECT_EQ(e->widget.getPosition(), Point(0, 0));
  EXPECT_EQ(e->getPos(), Point(7, 9));
  // Without a parent layout the widget has no position to read.
  LabelElement loose(nullptr, "loose", "x", 0u);
  loose.setPos({5, 5});
  EXPECT_EQ(loose.getPos(), Point(0, 0));
}

TEST(MuCommonWvwTest, PointerReportsOfTheWidgetReachTheElement) {
  LabelElement e(nullptr, "e", "text", 0u);
  // The element itself is the widget's click listener, so widget events are passed on to the
  // element's mouse delegate.
  EXPECT_EQ(e.widget.getClickListener(), static_cast<tdutil::MouseCallback*>(&e));
  RecordingDelegate delegate;
  e.setMouseDelegate(&delegate);
  wvw::WidgetEvent event;
  event.kind = wvw::WidgetEvent::kClick;
  event.source = &e.widget;
  EXPECT_TRUE(e.widget.getClickListener()->widgetEvent(&event));
  EXPECT_EQ(delegate.kinds, (std::vector<uint32_t>{wvw::WidgetEvent::kClick}));
}

TEST(MuCommonWvwTest, FocusGoesThroughTheParentWidget) {
  LabelElement e(nullptr, "e", "text", 0u);
  wvwtest::FakeHost host;
  host.attach(&e.widget);
  e.setFocus();
  // setFocus reaches the host as a focus request for the element's widget.
  EXPECT_EQ(host.focusRequests, (std::vector<wvw::Widget*>{&e.widget}));
  host.detach();
}

}  // namespace
}  // namespace zoz
