/*
 * Checks a labelled check box with a key handler: that it builds its radio-style box from the
 * caption, set and state it was given, and how a caption click reports to the handler it was
 * given. The Recorder logs each change and activation by target, and the test compares that log
 * with what the host saw. In the fixture, fields are built in declaration order: the recorder
 * first, then the clock, the widget and last the host. The constructor body points the recorder at
 * the inner box, installs it and attaches the widget to the host.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ControlTestUtil.h"
#include "WvwTestUtil.h"
#include "wvw/WLabelCheckBoxHK.h"

namespace {

using rfb::Point;
using rfb::Rect;
using wvwtest::FakeHost;

// Records what reaches the widget's own key handler.
struct Recorder : wvw::WInputHandler {
  // Returns false, and the test below expects the host to see the change as well, so the report
  // goes on.
  bool changed(wvw::Widget* target) override {
    log.push_back(std::string("changed ") + name(target));
    return false;
  }
  // Returns true, and the test below expects the host not to see the activation, so the handler
  // keeps it.
  bool activated(wvw::Widget* target) override {
    log.push_back(std::string("activated ") + name(target));
    return true;
  }
  // Only the inner check box is named; every other target is logged as "other".
  const char* name(wvw::Widget* target) const { return target == box ? "box" : "other"; }
  wvw::Widget* box = nullptr;
  std::vector<std::string> log;
};

class LabelCheckBoxHKFixture : public ::testing::Test {
protected:
  // Set 2 is a radio-style set, as the first test checks, and the starting state is 2.
  LabelCheckBoxHKFixture() : check("Deny", wvw::WCheckBox::kDotSet, 2) {
    recorder.box = &check.checkBox();
    check.setKeyHandler(&recorder);
    check.resize({200, 20});
    host.attach(&check);
  }
  // A point three pixels inside the caption's left edge and halfway down it, so it lands on the
  // caption and not on the box.
  Point onCaption() {
    const Rect r = check.childRect(&check.caption());
    return {r.x1 + 3, r.y1 + r.height() / 2};
  }

  // The recorder outlives the widget and the host, which report to it.
  Recorder recorder;
  wvwtest::FakeClockManager timers;
  wvw::WLabelCheckBoxHK check;
  FakeHost host{{220, 40}};
};

TEST_F(LabelCheckBoxHKFixture, ItIsALabelledCheckBoxWithTheGivenSetAndState) {
  wvw::WLabelCheckBox* base = &check;
  EXPECT_EQ(base->getControl(), &check.checkBox());
  EXPECT_STREQ(check.caption().getText(), "Deny");
  EXPECT_TRUE(check.checkBox().isRadio());
  EXPECT_EQ(check.checkBox().getState(), 2u);
}

TEST_F(LabelCheckBoxHKFixture, ACaptionClickChecksAnIndeterminateBoxAndReportsChangedThenActivated) {
  const Point p = onCaption();
  // Move, press, then release at the same point; the toggle shows only after the release.
  check.pointerEvent(p, 0);
  check.pointerEvent(p, 1);
  check.pointerEvent(p, 0);
  // State 2 goes to 1 on a caption click.
  EXPECT_EQ(check.checkBox().getState(), 1u);
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"changed box", "activated box"}));
  // The handler took the activation; the host saw the change only.
  EXPECT_EQ(wvwtest::changesAndActivations(host), (std::vector<std::string>{"host changed ?"}));
}

TEST(LabelCheckBoxHK, ANullCaptionLeavesTheBoxAlone) {
  // A null caption leaves no caption part; setCaption later adds one.
  wvw::WLabelCheckBoxHK check(nullptr, wvw::WCheckBox::kCheckSet, 0);
  EXPECT_FALSE(check.hasCaption());
  check.setCaption("Later");
  EXPECT_TRUE(check.hasCaption());
  EXPECT_STREQ(check.caption().getText(), "Later");
}

}  // namespace
