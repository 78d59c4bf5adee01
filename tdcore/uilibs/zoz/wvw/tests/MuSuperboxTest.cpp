// The superbox over the headless dialogs: popup naming, dump, silent and
// notified text changes, the key rules, text actions and the popup's place.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <memory>
#include <string>
#include <vector>

#include "../../../wvw/tests/WvwTestUtil.h"
#include "../../tests/ZozTestUtil.h"
#include "plat/Exception.h"
#include "zoz/MuLayout.h"
#include "zoz/Zoz.h"
#include "zoz/wvw/MuLayoutWvw.h"
#include "zoz/wvw/MuSuperboxWvw.h"
#include "zoz/wvw/testsupport/HeadlessDialog.h"

namespace {

using zoz::HeadlessDialog;
using zoz::MuDialog;
using zoz::MuSuperbox;
using zoz::MuSuperboxWvw;
using zoz::Point;
using zoz::Size;
using zoztest::assertionText;

// The widget binding without the X11 part: what the headless dialogs carry.
MuSuperbox* headlessSuperbox(zoz::MuContainer* parent, const char* name, const char* label,
                             zoz::MuSuperboxKeyCallback* keyCallback, int popupHeight) {
  // The unique_ptr is released at once, so the hook hands back a bare pointer and keeps no owner
  // of its own; the fixture never deletes a superbox directly.
  return std::make_unique<MuSuperboxWvw>(parent, name, label, keyCallback, popupHeight).release();
}

// Answers `answer` and records the keysyms it is asked about.
struct KeyRecorder : zoz::MuSuperboxKeyCallback {
  // Each keysym is recorded before answering, so a test can tell whether the callback was asked at
  // all and how often, whatever it answers.
  bool handleKey(MuSuperbox* superbox, uint32_t keysym) override {
    seen.push_back(keysym);
    EXPECT_NE(superbox, nullptr);
    return answer;
  }
  // False by default: the callback declines, so the superbox's own key rules decide.
  bool answer = false;
  std::vector<uint32_t> seen;
};

// Each test gets fresh dialogs, and the superbox hook is swapped for the headless binding only for
// the test's lifetime.
class MuSuperboxTest : public ::testing::Test {
protected:
  // The body runs after every member initializer, so saved_ already holds the hooks from before
  // this replacement.
  MuSuperboxTest() { zoz::muSuperboxFactory = headlessSuperbox; }
  // The saved hooks are put back even when a test nulled the superbox hook itself.
  ~MuSuperboxTest() override { saved_.install(); }

  // A hidden headless dialog named `name` (owned by the test).
  HeadlessDialog* dialog(const char* name, Size size = {300, 200}) {
    // The fixture owns every dialog for the test's whole run. The downcast is unchecked and relies
    // on create yielding a HeadlessDialog under this fixture.
    dialogs_.emplace_back(MuDialog::create(name, "Test", size, 0, nullptr, nullptr));
    return static_cast<HeadlessDialog*>(dialogs_.back().get());
  }
  MuSuperboxWvw* superbox(zoz::MuContainer* parent, const char* name,
                          zoz::MuSuperboxKeyCallback* keys = nullptr, int popupHeight = 120) {
    // MuSuperbox::create goes through muSuperboxFactory, so the cast to MuSuperboxWvw holds only
    // while the fixture's headless hook is installed.
    return static_cast<MuSuperboxWvw*>(MuSuperbox::create(parent, name, "Find:", keys, popupHeight));
  }
  // A press aimed at the entry, as the widget tree delivers it.
  static bool press(MuSuperboxWvw* box, uint32_t keysym) {
    // The press is aimed at the entry; releases and presses aimed at other widgets are ignored by
    // the superbox.
    return box->keyEvent(keysym, true, &box->edit());
  }

  // The dialog's content in a host, so that the entry's reports travel up
  // the widget tree as in a window.
  void host(HeadlessDialog* d) {
    // The host takes the dialog's size. Without it, typing in the entry never reaches the dialog's
    // observer.
    hosts_.push_back(std::make_unique<wvwtest::FakeHost>(d->getSize()));
    hosts_.back()->attach(&d->content());
  }

  // Every notification the observer gets is appended as a line with the prefix obs, e.g. obs find
  // 0 for a text change of the superbox find.
  std::vector<std::string> log;
  zoztest::LogObserver observer{&log, "obs"};

private:
  zoz::MuFactoryHooks saved_ = zoz::MuFactoryHooks::current();
  zoz::HeadlessUi ui_;
  std::vector<std::unique_ptr<MuDialog>> dialogs_;
  // Declared after dialogs_, so the hosts are destroyed first, while the dialog contents they are
  // attached to still exist.
  std::vector<std::unique_ptr<wvwtest::FakeHost>> hosts_;
};

// The popup name joins the dialog name, the names of the layouts between and the superbox name
// with underscores, turns dots into underscores, skips unnamed parts and ends in _popup: my.dlg,
// a.b, find gives my_dlg_a_b_find_popup.
TEST_F(MuSuperboxTest, PopupIsAHiddenBorderlessDialogNamedAfterTheRootAndThePath) {
  struct Case {
    const char* dialog;
    const char* frame;  // a layout between dialog and superbox; "" unnamed, null none
    const char* name;
    const char* popup;
  };
  const Case cases[] = {
      {"main", "top", "find", "main_top_find_popup"},
      {"main", "", "find", "main_find_popup"},
      {"main", nullptr, "find", "main_find_popup"},
      {"my.dlg", "a.b", "find", "my_dlg_a_b_find_popup"},
      {"main", "top", nullptr, "main_top_popup"},
      // A dialog without a name gives an empty first part.
      {nullptr, "top", "find", "_top_find_popup"},
      {nullptr, nullptr, "find", "_find_popup"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.popup);
    HeadlessDialog* d = dialog(c.dialog);
    zoz::MuContainer* parent = d;
    // An empty frame name is passed as null, so the layout exists but leaves no part in the popup
    // name.
    if (c.frame)
      parent = zoz::MuLayout::create(d, *c.frame ? c.frame : nullptr, zoz::MuLayout::Vertical);
    MuSuperboxWvw* box = superbox(parent, c.name, nullptr, 90);
    auto* popup = static_cast<HeadlessDialog*>(box->getPopup());
    ASSERT_NE(popup, nullptr);
    EXPECT_STREQ(popup->getName(), c.popup);
    EXPECT_STREQ(popup->getTitle(), "");
    EXPECT_EQ(popup->getDialogFlags(), MuDialog::OverrideRedirect);
    EXPECT_EQ(popup->getMargin(), 0);
    // Until opened, the popup is 1 pixel wide; its height is the popupHeight passed to create.
    EXPECT_EQ(popup->getSize(), Size(1, 90));
    EXPECT_FALSE(popup->isShown());
    // Index 0 yields the superbox itself; every other index, negative included, yields null.
    EXPECT_EQ(box->getElement(0), box);
    EXPECT_EQ(box->getElement(1), nullptr);
    EXPECT_EQ(box->getElement(-1), nullptr);
  }
}

// Each failed creation reports its own assertion, and none of them leaves a child in the dialog.
TEST_F(MuSuperboxTest, CreatorNeedsItsHookAndAParent) {
  zoz::muSuperboxFactory = nullptr;
  HeadlessDialog* d = dialog("main");
  EXPECT_EQ(assertionText([&] { MuSuperbox::create(d, "find", "Find:", nullptr, 100); }),
            "muSuperboxFactory");
  EXPECT_EQ(assertionText([&] { MuSuperboxWvw box(nullptr, "find", "Find:", nullptr, 100); }),
            "element");
  // The X11 back-end needs a popup with an X window.
  EXPECT_EQ(assertionText([&] { zoz::MuSuperboxTx box(d, "find", "Find:", nullptr, 100); }),
            "window");
  EXPECT_EQ(d->getChildCount(), 0);
}

// The backslash in the value is doubled in the dump. Hiding and disabling leave the geometry lines
// unchanged, so the ones taken while shown match both dumps.
TEST_F(MuSuperboxTest, DumpShowsTheEscapedTextAndThePopupName) {
  HeadlessDialog* d = dialog("main");
  zoz::MuLayout* top = zoz::MuLayout::create(d, "top", zoz::MuLayout::Vertical);
  MuSuperboxWvw* box = superbox(top, "find");
  d->setShown(true);
  box->setText("C:\\temp");
  const Point pos = box->getPos();
  const Size size = box->getSize();
  EXPECT_GT(size.x, 0);
  EXPECT_GT(size.y, 0);
  char geometry[64];
  snprintf(geometry, sizeof geometry, "pos %d,%d\nsize %d,%d\n", pos.x, pos.y, size.x, size.y);
  EXPECT_EQ(box->dump(), std::string("shown 1\nenabled 1\nlocked 0\n") + geometry +
                             "label Find:\nelement Superbox\nvalue C:\\\\temp\n"
                             "popup-dialogid main_top_find_popup\n");
  EXPECT_STREQ(box->typeName(), "superbox");
  box->setEnabled(false);
  box->setShown(false);
  // Empty text still gives a value line, with nothing after the space.
  box->setText("");
  EXPECT_EQ(box->dump(), std::string("shown 0\nenabled 0\nlocked 0\n") + geometry +
                             "label Find:\nelement Superbox\nvalue \n"
                             "popup-dialogid main_top_find_popup\n");
}

// setText notifies nobody and selects all 5 bytes of hello, so the next typed key replaces the
// whole text and notifies once with code 0.
TEST_F(MuSuperboxTest, SetTextIsSilentAndSelectsTheWholeTextWhileTypingNotifies) {
  HeadlessDialog* d = dialog("main");
  MuSuperboxWvw* box = superbox(d, "find");
  host(d);
  d->setObserver(&observer, true);
  box->setText("hello");
  EXPECT_STREQ(box->getText(), "hello");
  EXPECT_EQ(box->edit().selectionStart(), 0);
  EXPECT_EQ(box->edit().selectionEnd(), 5);
  EXPECT_TRUE(log.empty());
  // The user types over the selection.
  box->edit().handleKey('x', true);
  box->edit().handleKey('x', false);
  EXPECT_STREQ(box->getText(), "x");
  EXPECT_EQ(log, (std::vector<std::string>{"obs find 0"}));
  // A change of another widget is not the superbox's.
  EXPECT_TRUE(box->changed(&box->widget()));
  EXPECT_EQ(log.size(), 1u);
  // More than 255 bytes are cut.
  box->setText(std::string(300, 'a').c_str());
  EXPECT_EQ(std::string(box->getText()).size(), 255u);
  box->setPlaceholder("Search");
  EXPECT_STREQ(box->edit().getPlaceholder(), "Search");
}

// The callback is asked first about every press. When it answers true, the press is handled and
// the popup keeps its state. Otherwise Escape is handled only with the popup open and closes it,
// Tab and Return close it unhandled, and letters and Down leave it open.
TEST_F(MuSuperboxTest, KeyRulesCloseThePopupAndHandleOnlyEscapeOfAnOpenPopup) {
  struct Case {
    const char* what;
    bool open;
    uint32_t keysym;
    bool callbackTakes;
    bool handled;
    bool openAfter;
  };
  const Case cases[] = {
      {"escape, popup closed", false, XK_Escape, false, false, false},
      {"escape, popup open", true, XK_Escape, false, true, false},
      {"tab", true, XK_Tab, false, false, false},
      {"return", true, XK_Return, false, false, false},
      {"a letter", true, 'a', false, false, true},
      {"down", true, XK_Down, false, false, true},
      {"the callback takes escape", true, XK_Escape, true, true, true},
      {"the callback takes a letter", false, 'q', true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessDialog* d = dialog("main");
    KeyRecorder keys;
    keys.answer = c.callbackTakes;
    MuSuperboxWvw* box = superbox(d, "find", &keys);
    d->setShown(true);
    box->setPopupShown(c.open);
    ASSERT_EQ(box->isPopupShown(), c.open);
    EXPECT_EQ(press(box, c.keysym), c.handled);
    EXPECT_EQ(box->isPopupShown(), c.openAfter);
    // Exactly one question per press, whatever the outcome.
    EXPECT_EQ(keys.seen, std::vector<uint32_t>{c.keysym});
  }
}

// Although the callback would take anything, releases and presses aimed at the caption never reach
// it.
TEST_F(MuSuperboxTest, ReleasesAndKeysOfOtherWidgetsAreLeftAlone) {
  HeadlessDialog* d = dialog("main");
  KeyRecorder keys;
  keys.answer = true;
  MuSuperboxWvw* box = superbox(d, "find", &keys);
  d->setShown(true);
  host(d);
  box->setPopupShown(true);
  EXPECT_FALSE(box->keyEvent(XK_Escape, false, &box->edit()));
  EXPECT_FALSE(box->keyEvent(XK_Escape, true, &box->widget().caption()));
  EXPECT_TRUE(keys.seen.empty());
  EXPECT_TRUE(box->isPopupShown());
  // Through the widget tree: the entry's own key reaches the superbox first.
  keys.answer = false;
  // Sent through the entry, the press arrives at keyEvent; the callback now declines, so Escape
  // closes the open popup.
  box->edit().handleKey(XK_Escape, true);
  EXPECT_FALSE(box->isPopupShown());
  EXPECT_EQ(keys.seen, std::vector<uint32_t>{XK_Escape});
}

TEST_F(MuSuperboxTest, TextActions) {
  HeadlessDialog* d = dialog("main");
  KeyRecorder keys;
  MuSuperboxWvw* box = superbox(d, "find", &keys);
  d->setShown(true);
  d->setObserver(&observer, true);

  // settext behaves like typing: one notification, and the whole 3-byte text selected.
  EXPECT_TRUE(box->action("settext", "abc"));
  EXPECT_STREQ(box->getText(), "abc");
  EXPECT_EQ(box->edit().selectionEnd() - box->edit().selectionStart(), 3);
  EXPECT_EQ(log, (std::vector<std::string>{"obs find 0"}));
  EXPECT_FALSE(box->action("settext", nullptr));
  EXPECT_FALSE(box->action("click", "x"));
  EXPECT_FALSE(box->action("select", "x"));
  EXPECT_FALSE(box->action(nullptr, "x"));

  // "pressenter": the Return rules, answering theirs.
  box->setPopupShown(true);
  // With the callback declining, pressenter follows the Return rule: it closes the popup and
  // answers false.
  EXPECT_FALSE(box->action("pressenter", nullptr));
  EXPECT_FALSE(box->isPopupShown());
  keys.answer = true;
  EXPECT_TRUE(box->action("pressenter", nullptr));
  // The callback is asked on both pressenter calls, and neither adds a change notification.
  EXPECT_EQ(keys.seen, (std::vector<uint32_t>{XK_Return, XK_Return}));
  EXPECT_EQ(log.size(), 1u);

  // Disabled or locked: nothing changes.
  for (bool lock : {false, true}) {
    if (lock)
      box->setLocked(true);
    else
      box->setEnabled(false);
    EXPECT_FALSE(box->action("settext", "zzz"));
    EXPECT_FALSE(box->action("pressenter", nullptr));
    EXPECT_STREQ(box->getText(), "abc");
    // Both states are reset each round, so each round tests one condition alone.
    box->setEnabled(true);
    box->setLocked(false);
  }
  EXPECT_EQ(log.size(), 1u);
  EXPECT_EQ(keys.seen.size(), 2u);
}

TEST_F(MuSuperboxTest, PopupOpensUnderTheEntryAsWideAsIt) {
  HeadlessDialog* d = dialog("main", {400, 200});
  MuSuperboxWvw* box = superbox(d, "find", nullptr, 75);
  d->setShown(true);
  d->setPos({100, 50});
  // With an 80-pixel label width, the entry starts at 80 or further right.
  box->setLabelWidths(80, -1);
  const zoz::Rect entry = box->getEditRect();
  EXPECT_EQ(entry, box->widget().childRect(&box->edit()));
  EXPECT_GE(entry.x1, 80);
  EXPECT_GT(entry.width(), 0);
  EXPECT_EQ(box->captionWidth(), box->widget().caption().preferredWidth());

  box->setPopupShown(true);
  MuDialog* popup = box->getPopup();
  const Point at = box->getAbsolutePos();
  // The popup's top-left is the superbox's screen position plus the entry's left edge and bottom
  // edge.
  EXPECT_EQ(popup->getPos(), Point(at.x + entry.x1, at.y + entry.y2));
  EXPECT_EQ(popup->getSize(), Size(entry.width(), 75));
  EXPECT_TRUE(popup->isShown());
  // After the dialog moved, the popup opens under the entry's new place.
  box->setPopupShown(false);
  EXPECT_FALSE(popup->isShown());
  d->setPos({300, 220});
  box->setPopupShown(true);
  // The place is computed anew at each opening: with the dialog at 300,220, x is 300 plus the
  // superbox's x in the dialog plus the entry's left edge.
  EXPECT_EQ(popup->getPos(), Point(300 + box->getPos().x + entry.x1, 220 + box->getPos().y + entry.y2));
}

}  // namespace
