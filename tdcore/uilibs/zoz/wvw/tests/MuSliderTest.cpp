/*
 * Exercises the wvw slider on a headless 120 × 120 dialog, with an observer that logs every
 * notification. Values set by the program are clamped to the range and stay silent. A notification
 * comes only when a narrower range moves the value, when the user moves the slider or when the
 * "click" action runs. The widget works in positions counted from the minimum, reversed for the
 * `Vertical` type. Further tests check the dump, the natural size and the creation hook.
 */
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include "PeriphTestUtil.h"
#include "zoz/MuLayout.h"
#include "zoz/MuSlider.h"

namespace {

using namespace periphtest;

// A dialog with a slider of the type, stretched over the dialog, and a log
// of its notifications.
struct SliderFixture {
  // `scope` is declared first, so it is constructed before and destroyed after the dialog. The
  // observer is added with `true` and removed in the destructor with `false`, which runs while the
  // slider still exists.
  explicit SliderFixture(uint32_t type) {
    dlg = PeriphScope::dialog({120, 120});
    slider = zoz::MuSlider::create(dlg.get(), "level", type);
    slider->setObserver(&observer, true);
    dlg->setShown(true);
  }
  ~SliderFixture() { slider->setObserver(&observer, false); }
  // The cast relies on the hook making `MuSliderWvw` objects.
  wvw::WDiscreteSlider& widget() { return static_cast<zoz::MuSliderWvw*>(slider)->widget(); }

  PeriphScope scope;
  std::unique_ptr<zoz::HeadlessDialog> dlg;
  zoz::MuSlider* slider = nullptr;
  std::vector<std::string> log;
  LogObserver observer{&log, "slider"};
};

TEST(MuSlider, ProgramValuesAreClampedAndSilent) {
  SliderFixture f(zoz::MuSlider::Horizontal);
  EXPECT_EQ(f.slider->getMin(), 0);
  EXPECT_EQ(f.slider->getMax(), 1);
  f.slider->setRange(10, 20);
  EXPECT_TRUE(f.widget().isHorizontal());
  // The widget counts steps from the minimum: range 10..20 becomes 10 steps.
  EXPECT_EQ(f.widget().range(), Point(10, 0));
  struct Case {
    int set;
    int value;
    int position;
  } cases[] = {{15, 15, 5}, {30, 20, 10}, {-5, 10, 0}, {20, 20, 10}};
  for (const Case& c : cases) {
    // Each value is clamped to 10..20 and the widget shows value − 10. So 30 stores 20 at position
    // 10, and −5 stores 10 at position 0.
    f.slider->setValue(c.set);
    EXPECT_EQ(f.slider->getValue(), c.value) << c.set;
    EXPECT_EQ(f.widget().value(), Point(c.position, 0)) << c.set;
  }
  EXPECT_TRUE(f.log.empty());
}

TEST(MuSlider, VerticalSliderHasItsMaximumAtTheTop) {
  SliderFixture up(zoz::MuSlider::Vertical);
  up.slider->setRange(0, 100);
  up.slider->setValue(100);
  // For `Vertical`, the position is max − value: 100 gives 0 at the top, and 30 gives 70.
  EXPECT_EQ(up.widget().value(), Point(0, 0));
  up.slider->setValue(30);
  EXPECT_EQ(up.widget().value(), Point(0, 70));
  EXPECT_EQ(up.slider->getValue(), 30);
  // Any other type: vertical with the minimum at the top.
  SliderFixture down(2);
  EXPECT_FALSE(down.widget().isHorizontal());
  down.slider->setRange(0, 100);
  down.slider->setValue(30);
  EXPECT_EQ(down.widget().value(), Point(0, 30));
  EXPECT_EQ(down.slider->getValue(), 30);
  EXPECT_TRUE(up.log.empty());
  EXPECT_TRUE(down.log.empty());
}

TEST(MuSlider, NarrowingTheRangeBelowTheValueNotifies) {
  SliderFixture f(zoz::MuSlider::Horizontal);
  f.slider->setRange(0, 100);
  f.slider->setValue(80);
  // Narrowing below the value clamps 80 to 50, and this is the one notification in the log.
  f.slider->setRange(0, 50);
  EXPECT_EQ(f.slider->getValue(), 50);
  EXPECT_EQ(f.log, (std::vector<std::string>{"slider level 0"}));
  // A range that keeps the position tells nothing.
  f.slider->setRange(0, 60);
  EXPECT_EQ(f.log.size(), 1u);
  // An inverted range counts as empty.
  f.slider->setRange(5, 2);
  EXPECT_EQ(f.slider->getMin(), 5);
  EXPECT_EQ(f.slider->getMax(), 5);
  EXPECT_EQ(f.slider->getValue(), 5);
}

TEST(MuSlider, UserMovesNotifyOncePerStep) {
  SliderFixture f(zoz::MuSlider::Horizontal);
  f.slider->setRange(0, 10);
  DialogHost host(*f.dlg);
  std::vector<int> values;
  // On each notification the current value is recorded, so `values` lists every step taken.
  f.observer.action = [&](zoz::MuElement*, int) { values.push_back(f.slider->getValue()); };
  // The arrow keys of the widget move it one step.
  f.widget().keyEvent(XK_Right, true, &f.widget());
  f.widget().keyEvent(XK_Right, true, &f.widget());
  f.widget().keyEvent(XK_Left, true, &f.widget());
  // Dragging the thumb to the far end.
  const Rect thumb = f.widget().thumbRect();
  // The thumb rectangle is in widget coordinates, and the slider sits at (8, 8) in the dialog,
  // hence the 8 added to its centre.
  const Point at(8 + (thumb.x1 + thumb.x2) / 2, 8 + (thumb.y1 + thumb.y2) / 2);
  // The drag ends at x 200, past the widget's end, so the value stops at the maximum of 10.
  host.drag(at, Point(200, at.y));
  EXPECT_EQ(f.slider->getValue(), 10);
  ASSERT_GE(values.size(), 4u);
  // Right, Right, Left give 1, 2, 1; each step logs once, so the log is as long as `values`.
  EXPECT_EQ(std::vector<int>(values.begin(), values.begin() + 3), (std::vector<int>{1, 2, 1}));
  EXPECT_EQ(values.back(), 10);
  EXPECT_EQ(f.log.size(), values.size());
}

TEST(MuSlider, ClickActionSetsTheValueAndNotifies) {
  SliderFixture f(zoz::MuSlider::Horizontal);
  f.slider->setRange(0, 100);
  // The argument is the new value; 42 is set and notified once.
  EXPECT_TRUE(f.slider->action("click", "42"));
  EXPECT_EQ(f.slider->getValue(), 42);
  EXPECT_EQ(f.log, (std::vector<std::string>{"slider level 0"}));
  // "none" is accepted and leaves the value at 0.
  EXPECT_TRUE(f.slider->action("click", "none"));
  EXPECT_EQ(f.slider->getValue(), 0);
  f.log.clear();
  struct Refused {
    const char* name;
    const char* argument;
  } refused[] = {{"select", "1"}, {"click", nullptr}, {nullptr, "1"}};
  // A wrong action name, a null argument and a null name are all refused.
  for (const Refused& r : refused)
    EXPECT_FALSE(f.slider->action(r.name, r.argument));
  // A disabled slider, a hidden slider and a slider in a hidden dialog each refuse the action. The
  // value stays 0 and nothing is logged.
  f.slider->setEnabled(false);
  EXPECT_FALSE(f.slider->action("click", "7"));
  f.slider->setEnabled(true);
  f.slider->setShown(false);
  EXPECT_FALSE(f.slider->action("click", "7"));
  f.slider->setShown(true);
  f.dlg->setShown(false);
  EXPECT_FALSE(f.slider->action("click", "7"));
  EXPECT_EQ(f.slider->getValue(), 0);
  EXPECT_TRUE(f.log.empty());
}

TEST(MuSlider, DumpShowsValueAndRange) {
  SliderFixture f(zoz::MuSlider::Horizontal);
  f.slider->setRange(0, 10);
  f.slider->setValue(3);
  EXPECT_EQ(f.slider->dump(),
            "shown 1\nenabled 1\nlocked 0\npos 8,8\nsize 104,104\n"
            "element Slider\nvalue 3\nmin 0\nmax 10\n");
  EXPECT_STREQ(f.slider->typeName(), "slider");
  // The widget's natural size: the enclosing box must size a slider.
  EXPECT_EQ(f.slider->preferredWidth(-1), f.widget().preferredSize().x);
}

TEST(MuSlider, CreatorNeedsItsHook) {
  SliderFixture f(zoz::MuSlider::Horizontal);
  // With the hook cleared, `create` must fail an assertion whose text is the hook's name.
  zoz::muSliderFactory = nullptr;
  EXPECT_EQ(assertionText([&] { zoz::MuSlider::create(f.dlg.get(), "s", 0); }), "muSliderFactory");
}

}  // namespace
