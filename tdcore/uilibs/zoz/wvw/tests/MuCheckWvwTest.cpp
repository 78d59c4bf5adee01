/*
 * Tests the check element through its widget layer in the CheckTest fixture. The fixture holds one
 * ordinary check box, allow, and three radios a, b and c, each created with the previous radio so
 * all three share one group, with a checked. The observer's extra text appends the a, b, c values
 * and the box state to every notification, giving entries such as "box.allow 0 100 check 1". The
 * tests cover dumps, captions, user toggles, group behaviour, the click action and its refusal,
 * group removal, and a radio joined to a check box.
 */
#include <X11/keysym.h>

#include "ValueElementsTestUtil.h"
#include "plat/Exception.h"
#include "zoz/MuCheck.h"

namespace zoz {
namespace {

using namespace zoztest;

class CheckTest : public ValueDialog {
protected:
  CheckTest() {
    check = MuCheck::create(box, "allow", "&Allow", MuCheck::kNormal, nullptr, nullptr);
    a = MuCheck::create(box, "a", "A", MuCheck::kRadio, nullptr, nullptr);
    // Naming a as the previous member puts b in a's group; c joins the same group through b.
    b = MuCheck::create(box, "b", "B", MuCheck::kRadio, a, nullptr);
    c = MuCheck::create(box, "c", "C", MuCheck::kRadio, b, nullptr);
    a->setValue(true);
    // Each notification carries the values the observers see then.
    observer.extra = [this] {
      return std::string(" ") + (a->getValue() ? "1" : "0") + (b->getValue() ? "1" : "0") +
             (c->getValue() ? "1" : "0") + " check " + std::to_string(state(check));
    };
    show();
  }
  static MuCheckWvw& wvwOf(MuCheck* e) { return *static_cast<MuCheckWvw*>(e); }
  // Reads the check box's state as drawn, which can differ from getValue while indeterminate.
  static int state(MuCheck* e) { return static_cast<int>(wvwOf(e).widget().checkBox().getState()); }
  // A click on the box of a check.
  void clickBox(MuCheck* e) {
    wvw::WCheckBox& box = wvwOf(e).widget().checkBox();
    // Clicks the middle of the box, in the box's own coordinates.
    click(&box, {box.width() / 2, box.height() / 2});
  }

  MuCheck* check;
  MuCheck* a;
  MuCheck* b;
  MuCheck* c;
};

TEST_F(CheckTest, DumpsOfACheckBoxInEachStateAndOfARadio) {
  const std::string head = elementHead(check, "&Allow");
  EXPECT_EQ(check->dump(), head + "element Check\ntype Normal\nvalue 0\nindeterminate 0\n");
  check->setValue(true);
  EXPECT_EQ(check->dump(), head + "element Check\ntype Normal\nvalue 1\nindeterminate 0\n");
  check->setIndeterminate();
  // setIndeterminate shows value 0 with indeterminate 1.
  EXPECT_EQ(check->dump(), head + "element Check\ntype Normal\nvalue 0\nindeterminate 1\n");
  EXPECT_EQ(b->dump(),
            elementHead(b, "B") + "element Check\ntype Radio\nvalue 0\nindeterminate 0\n");
  EXPECT_STREQ(check->typeName(), "check");
  // The setters told nobody.
  EXPECT_TRUE(observer.log.empty());
}

TEST_F(CheckTest, TheCaptionLosesItsMarkersOnlyAtCreation) {
  wvw::WLabelCheckBoxHK& w = wvwOf(check).widget();
  EXPECT_STREQ(w.caption().getText(), "Allow");
  EXPECT_TRUE(w.isControlFirst());
  EXPECT_EQ(w.captionWidthSetting(), -1);
  EXPECT_EQ(w.controlWidthSetting(), 0);
  EXPECT_EQ(static_cast<int>(w.spacing()), Zoz::metric(Zoz::LabelGap));
  EXPECT_FALSE(w.checkBox().isRadio());
  EXPECT_TRUE(wvwOf(a).widget().checkBox().isRadio());
  // Text set later is stored as given, so markers such as && stay in the caption.
  check->setLabel("R&&D & more");
  EXPECT_STREQ(w.caption().getText(), "R&&D & more");
  EXPECT_STREQ(check->getLabel(), "R&&D & more");
}

TEST_F(CheckTest, UserTogglesNotifyCodeZeroAndAnIndeterminateBoxBecomesChecked) {
  check->setIndeterminate();
  // Clicking an indeterminate box checks it. Space on the box and a click on the caption each
  // toggle it, and every change notifies with code 0.
  clickBox(check);
  EXPECT_EQ(state(check), 1);
  // Space on the focused box, then a click on the caption.
  press(wvwOf(check).widget().checkBox(), XK_space);
  EXPECT_EQ(state(check), 0);
  wvw::WLabel& caption = wvwOf(check).widget().caption();
  click(&caption, {2, caption.height() / 2});
  EXPECT_EQ(state(check), 1);
  EXPECT_EQ(observer.take(),
            (std::vector<std::string>{"box.allow 0 100 check 1", "box.allow 0 100 check 0",
                                      "box.allow 0 100 check 1"}));
}

TEST_F(CheckTest, ARadioGroupKeepsTheLastChangedMemberCheckedBeforeOtherObserversHear) {
  ASSERT_NE(a->getGroup(), nullptr);
  EXPECT_EQ(a->getGroup(), b->getGroup());
  EXPECT_EQ(a->getGroup(), c->getGroup());
  EXPECT_EQ(a->getGroup()->memberCount(), 3u);
  // The group is the first observer of each member, so it has already rechecked b before the test
  // observer records anything.
  EXPECT_EQ(a->observers().front(), a->getGroup());

  clickBox(b);
  // A click on the checked radio unchecks it in the box; the group checks it again.
  clickBox(b);
  EXPECT_EQ(observer.take(),
            (std::vector<std::string>{"box.b 0 010 check 0", "box.b 0 010 check 0"}));
  EXPECT_TRUE(b->getValue());
}

TEST_F(CheckTest, TheClickActionSetsTheValueAndNotifiesOnce) {
  struct Case {
    const char* element;
    const char* argument;
    const char* values;  // a, b, c after the action
    int check;
  };
  const Case cases[] = {
      {"c", "0", "001", 0},      // a radio of a group ends checked whatever the argument
      {"a", "7", "100", 0},      //
      {"allow", "1", "100", 1},  //
      {"allow", "x", "100", 0},  // no number counts as 0
      {"allow", "-2", "100", 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.element) + " " + k.argument);
    MuElement* e = dialog->find((std::string("box.") + k.element).c_str());
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->action("click", k.argument));
    const std::string expected =
        std::string("box.") + k.element + " 0 " + k.values + " check " + std::to_string(k.check);
    EXPECT_EQ(observer.take(), std::vector<std::string>{expected});
  }
  // For a check box, a null argument is refused and, like an unknown action, notifies nothing.
  EXPECT_FALSE(check->action("click", nullptr));
  EXPECT_FALSE(check->action("select", "1"));
  EXPECT_TRUE(observer.log.empty());
}

TEST_F(CheckTest, TheClickActionIsRefusedWhenHiddenDisabledOrLocked) {
  const std::vector<std::function<void(bool)>> states = {
      [this](bool on) { check->setShown(!on); },
      [this](bool on) { check->setEnabled(!on); },
      [this](bool on) { check->setLocked(on); },
  };
  for (size_t i = 0; i < states.size(); i++) {
    SCOPED_TRACE(i);
    // Each state in turn (hidden, disabled, locked) refuses the click; hiding the whole dialog
    // refuses it too.
    states[i](true);
    EXPECT_FALSE(check->action("click", "1"));
    EXPECT_FALSE(check->getValue());
    states[i](false);
  }
  dialog->setShown(false);
  EXPECT_FALSE(check->action("click", "1"));
  EXPECT_TRUE(observer.log.empty());
}

TEST_F(CheckTest, TheGroupGoesWithItsLastMemberInAnyOrder) {
  // The extra text reads a, b and c, so it is dropped before b is deleted.
  observer.extra = nullptr;
  MuCheck::Group* group = b->getGroup();
  box->deleteChild(b);
  EXPECT_EQ(group->members(), (std::vector<MuCheck*>{a, c}));
  // Checking c unchecks a. Once c is the group's only member, a click with 0 leaves it checked.
  c->action("click", "1");
  EXPECT_FALSE(a->getValue());
  box->deleteChild(a);
  EXPECT_EQ(group->memberCount(), 1u);
  c->action("click", "0");
  EXPECT_TRUE(c->getValue());
  box->deleteChild(c);  // the group goes with it (the sanitizer build checks that it does)
  EXPECT_EQ(dialog->find("box.c"), nullptr);
}

TEST_F(CheckTest, ARadioJoiningACheckBoxStandsAlone) {
  // Linking a radio to a check box gives neither a group. The lone radio can then be unchecked,
  // and a is not affected.
  MuCheck* lone = MuCheck::create(box, "lone", "Lone", MuCheck::kRadio, check, "WCheck_dot");
  EXPECT_EQ(lone->getGroup(), nullptr);
  EXPECT_EQ(check->getGroup(), nullptr);
  EXPECT_TRUE(wvwOf(lone).widget().checkBox().isRadio());
  EXPECT_TRUE(lone->action("click", "0"));
  EXPECT_FALSE(lone->getValue());
  EXPECT_TRUE(a->getValue());
}

}  // namespace
}  // namespace zoz
