// Buttons, checks, choices, edits and lists in a real dialog window
// (zoz::MuDialogTx on a test Xvfb), driven by XTest clicks and keys as a
// user drives them: the notifications that reach the dialog's observer and
// the elements' dumps afterwards.
//
// GoogleTest comes before Xlib (see TxTestUtil.h); this file is kept out of
// the unity batches.
#include "../../../tx/tests/WidgetHostTestUtil.h"

#include <X11/keysym.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ValueElementsTestUtil.h"
#include "WindowTestUtil.h"
#include "tx/TXWRoot.h"
#include "zoz/MuButton.h"
#include "zoz/MuCheck.h"
#include "zoz/MuChoice.h"
#include "zoz/MuEdit.h"
#include "zoz/MuLayout.h"
#include "zoz/MuList.h"

namespace {

using zoz::MuButton;
using zoz::MuCheck;
using zoz::MuChoice;
using zoz::MuDialog;
using zoz::MuDialogTx;
using zoz::MuEdit;
using zoz::MuLayout;
using zoz::MuList;
using zoz::Point;
using zoztest::elementHead;
using Log = std::vector<std::string>;

class DialogElementsXTest : public screentest::WindowTest {
protected:
  void SetUp() override {
    screentest::WindowTest::SetUp();
    dialog_.reset(MuDialog::create("dlg", "Elements", {360, 440}, 0, nullptr, nullptr));
    d = dynamic_cast<MuDialogTx*>(dialog_.get());
    ASSERT_NE(d, nullptr);
    MuLayout* col = MuLayout::create(d, "col", MuLayout::Vertical);
    MuLayout* row = MuLayout::create(col, "row", MuLayout::Horizontal);
    ok = MuButton::create(row, "ok", "OK", MuButton::Normal, 0, 1);
    cancel = MuButton::create(row, "cancel", "Cancel", MuButton::Normal, 0, 1);
    off = MuButton::create(row, "off", "Off", MuButton::Normal, 0, 1);
    off->setEnabled(false);
    d->setKeyElement(MuDialog::KeyReturn, ok);
    d->setKeyElement(MuDialog::KeyEscape, cancel);
    allow = MuCheck::create(col, "allow", "&Allow", MuCheck::kNormal, nullptr, nullptr);
    deny = MuCheck::create(col, "deny", "Deny", MuCheck::kNormal, nullptr, nullptr);
    deny->setIndeterminate();
    radios[0] = MuCheck::create(col, "user", "User", MuCheck::kRadio, nullptr, nullptr);
    radios[1] = MuCheck::create(col, "group", "Group", MuCheck::kRadio, radios[0], nullptr);
    radios[2] = MuCheck::create(col, "other", "Other", MuCheck::kRadio, radios[0], nullptr);
    radios[0]->setValue(true);
    level = MuChoice::create(col, "level", "Level:", 0);
    level->addItem(1, "Full");
    level->addItem(2, "Read");
    level->addItem(3, "None");
    level->setSelected(1);
    kind = MuChoice::create(col, "kind", "Kind:", MuChoice::kEditable);
    kind->addItem(10, "User");
    kind->addItem(20, "Group");
    kind->setSelected(10);
    name = MuEdit::create(col, "name", "Name:", MuEdit::kText, 0);
    name->setText("alice");
    password = MuEdit::create(col, "password", "Password:", MuEdit::kPassword, 0);
    list = MuList::create(col, "list", 0, nullptr);
    col->setChildMode(list, MuLayout::ModeStretch, 1);
    list->addColumn(1, MuList::kTextColumn, nullptr, -1);
    for (const char* who : {"alice", "bob", "carol"})
      list->addRow(-1, {who});

    d->setObserver(&observer, true);
    showAndPaint(d);
    d->takeInputFocus(CurrentTime);
    ASSERT_TRUE(pump.until([&] { return d->isFocused(); }));
    pump.run(30);
    observer.log.clear();
  }
  void TearDown() override {
    dialog_.reset();
    screentest::WindowTest::TearDown();
  }

  // The screen position of p inside a widget of the window.
  Point onScreen(wvw::Widget* w, Point p) {
    for (; w && w->getParentLayout(); w = w->getParentLayout())
      p = p + w->getPosition();
    return d->rootPosition() + p;
  }
  void clickAt(wvw::Widget* w, Point p) {
    const Point at = onScreen(w, p);
    hosttest::click(at.x, at.y);
  }
  void clickCentre(wvw::Widget* w) { clickAt(w, {w->width() / 2, w->height() / 2}); }
  static void type(KeySym keysym) {
    hosttest::key(keysym, true);
    hosttest::key(keysym, false);
  }
  // Waits for n notifications; then serves events a little longer, so that
  // a notification too many would show.
  Log logged(size_t n) {
    EXPECT_TRUE(pump.until([&] { return observer.log.size() >= n; }))
        << observer.log.size() << " of " << n;
    pump.run(50);
    return observer.take();
  }
  // Nothing is notified within a tenth of a second.
  Log quiet() {
    pump.run(100);
    return observer.take();
  }
  // Past the double-click time, so that the next click is a single one.
  void pauseClicks() { pump.run(600); }

  zoztest::NotifyLog observer;
  MuDialogTx* d = nullptr;
  MuButton* ok = nullptr;
  MuButton* cancel = nullptr;
  MuButton* off = nullptr;
  MuCheck* allow = nullptr;
  MuCheck* deny = nullptr;
  MuCheck* radios[3] = {};
  MuChoice* level = nullptr;
  MuChoice* kind = nullptr;
  MuEdit* name = nullptr;
  MuEdit* password = nullptr;
  MuList* list = nullptr;

private:
  std::unique_ptr<MuDialog> dialog_;
};

TEST_F(DialogElementsXTest, ButtonsAnswerClicksTheirKeysAndTheDialogsReturnAndEscape) {
  clickElement(ok);
  EXPECT_EQ(logged(1), Log{"col.row.ok 1"});

  // Pressed inside, released outside: nothing.
  pauseClicks();
  const Point in = ok->getAbsolutePos() + Point(4, 4);
  hosttest::moveTo(in.x, in.y);
  hosttest::press(1, true);
  const Point out = d->getAbsolutePos() + Point(d->getSize().x - 4, d->getSize().y - 4);
  hosttest::moveTo(out.x, out.y);
  hosttest::press(1, false);
  // A disabled button ignores the pointer.
  clickElement(off);
  EXPECT_EQ(quiet(), Log{});

  // Return and space on the focused button.
  ok->setFocus();
  ASSERT_TRUE(ok->hasFocus());
  type(XK_Return);
  type(XK_space);
  EXPECT_EQ(logged(2), (Log{"col.row.ok 1", "col.row.ok 1"}));

  // In an edit, Return and Escape go to the dialog's key elements.
  clickCentre(&static_cast<zoz::MuEditWvw*>(name)->edit());
  ASSERT_TRUE(pump.until([&] { return name->hasFocus(); }));
  type(XK_Escape);
  EXPECT_EQ(logged(1), Log{"col.row.cancel 1"});
  type(XK_KP_Enter);
  EXPECT_EQ(logged(1), Log{"col.row.ok 1"});

  EXPECT_EQ(ok->dump(), elementHead(ok, "OK") + "element Button\ntype Normal\n");
  EXPECT_EQ(off->dump(), elementHead(off, "Off") + "element Button\ntype Normal\n");
  EXPECT_TRUE(d->isShown());
}

TEST_F(DialogElementsXTest, ChecksToggleByBoxCaptionAndSpaceAndRadiosKeepOneChecked) {
  wvw::WLabelCheckBoxHK& w = static_cast<zoz::MuCheckWvw*>(allow)->widget();
  clickCentre(&w.checkBox());
  EXPECT_EQ(logged(1), Log{"col.allow 0"});
  EXPECT_EQ(allow->dump(), elementHead(allow, "&Allow") +
                               "element Check\ntype Normal\nvalue 1\nindeterminate 0\n");
  clickAt(&w.caption(), {3, w.caption().height() / 2});
  EXPECT_EQ(logged(1), Log{"col.allow 0"});
  EXPECT_FALSE(allow->getValue());
  // Space on the focused box.
  allow->setFocus();
  type(XK_space);
  EXPECT_EQ(logged(1), Log{"col.allow 0"});
  EXPECT_TRUE(allow->getValue());

  // A click on an indeterminate box checks it.
  pauseClicks();
  clickCentre(&static_cast<zoz::MuCheckWvw*>(deny)->widget().checkBox());
  EXPECT_EQ(logged(1), Log{"col.deny 0"});
  EXPECT_EQ(deny->dump(), elementHead(deny, "Deny") +
                              "element Check\ntype Normal\nvalue 1\nindeterminate 0\n");

  // The observer sees a radio's change with the group already corrected,
  // and a click on the checked radio leaves it checked.
  observer.extra = [&] {
    std::string values = " ";
    for (MuCheck* r : radios)
      values += r->getValue() ? '1' : '0';
    return values;
  };
  clickElement(radios[1]);
  EXPECT_EQ(logged(1), Log{"col.group 0 010"});
  pauseClicks();
  clickElement(radios[1]);
  EXPECT_EQ(logged(1), Log{"col.group 0 010"});
  clickElement(radios[2]);
  EXPECT_EQ(logged(1), Log{"col.other 0 001"});
  EXPECT_EQ(radios[1]->dump(),
            elementHead(radios[1], "Group") + "element Check\ntype Radio\nvalue 0\nindeterminate 0\n");
}

TEST_F(DialogElementsXTest, AChoicePickedInItsMenuOrSteppedWithTheArrowKeys) {
  wvw::WChoice& w = static_cast<zoz::MuChoiceWvw*>(level)->widget().choice();
  // Picks the menu's row `index` with the pointer.
  auto pick = [&](size_t index) {
    clickCentre(&w.button());
    ASSERT_TRUE(pump.until([&] { return w.list().isAttached(); }));
    tx::TXWParent* popup = tx::TXWRoot::instance()->findPopup(&w.list());
    ASSERT_NE(popup, nullptr);
    pump.until([&] { return !popup->isRepaintPending(); }, 200);
    XSync(tx::display, False);
    const rfb::Rect r = w.list().childRect(w.list().items()[index]);
    const Point at = popup->rootPosition() + Point(r.x1 + 6, (r.y1 + r.y2) / 2);
    hosttest::moveTo(at.x, at.y);
    pump.run(30);
    hosttest::press(1, true);
    hosttest::press(1, false);
    ASSERT_TRUE(pump.until([&] { return !w.list().isAttached(); }));
  };
  pick(1);
  EXPECT_EQ(logged(1), Log{"col.level 0"});
  EXPECT_EQ(level->dump(), elementHead(level, "Level:") + "element Choice\nvalue 2\nvaluestr Read\n");
  // The item already shown: nothing changes, nothing is told.
  pauseClicks();
  pick(1);
  EXPECT_EQ(quiet(), Log{});

  // Keys in the open menu: it opens on its first row, Down moves down,
  // Return picks.
  clickCentre(&w.button());
  ASSERT_TRUE(pump.until([&] { return w.list().isAttached(); }));
  type(XK_Down);
  type(XK_Down);
  type(XK_Return);
  EXPECT_EQ(logged(1), Log{"col.level 0"});
  EXPECT_TRUE(pump.until([&] { return !w.list().isAttached(); }));
  EXPECT_EQ(level->dump(), elementHead(level, "Level:") + "element Choice\nvalue 3\nvaluestr None\n");

  // Down and Up in the text part of an editable choice step through the
  // items, round from one end to the other.
  wvw::WChoice& e = static_cast<zoz::MuChoiceWvw*>(kind)->widget().choice();
  clickCentre(&e.field());
  ASSERT_TRUE(pump.until([&] { return e.field().hasFocus(); }));
  type(XK_Down);
  EXPECT_EQ(logged(1), Log{"col.kind 0"});
  EXPECT_STREQ(kind->getSelectedText(), "Group");
  type(XK_Up);
  type(XK_Up);
  EXPECT_EQ(logged(2), (Log{"col.kind 0", "col.kind 0"}));
  EXPECT_EQ(kind->dump(), elementHead(kind, "Kind:") + "element Choice\nvalue 20\nvaluestr Group\n");
  // Typing into the text part is no pick.
  type(XK_x);
  EXPECT_EQ(quiet(), Log{});
}

TEST_F(DialogElementsXTest, EditsTypedIntoReportEveryChange) {
  // A click right of the text puts the cursor at its end.
  clickCentre(&static_cast<zoz::MuEditWvw*>(name)->edit());
  ASSERT_TRUE(pump.until([&] { return name->hasFocus(); }));
  for (KeySym k : {XK_b, XK_o, XK_b, XK_BackSpace})
    type(k);
  EXPECT_EQ(logged(4), Log(4, "col.name 0"));
  EXPECT_EQ(name->dump(), elementHead(name, "Name:") + "element Edit\ntype Text\nvalue alicebo\n");

  // A password edit holds what was typed and never dumps it.
  clickCentre(&static_cast<zoz::MuEditWvw*>(password)->edit());
  ASSERT_TRUE(pump.until([&] { return password->hasFocus(); }));
  for (KeySym k : {XK_p, XK_w})
    type(k);
  EXPECT_EQ(logged(2), Log(2, "col.password 0"));
  EXPECT_STREQ(password->getText(), "pw");
  EXPECT_EQ(password->dump(),
            elementHead(password, "Password:") + "element Edit\ntype Password\nvalue <hidden>\n");
  // Shift+Tab goes back to the first edit and selects its whole text, which
  // the next key replaces.
  hosttest::key(XK_Shift_L, true);
  type(XK_Tab);
  hosttest::key(XK_Shift_L, false);
  ASSERT_TRUE(pump.until([&] { return name->hasFocus(); }));
  type(XK_x);
  EXPECT_EQ(logged(1), Log{"col.name 0"});
  EXPECT_STREQ(name->getText(), "x");
}

TEST_F(DialogElementsXTest, AListRowClickedDoubleClickedAndSteppedWithTheKeys) {
  wvw::WTable& t = static_cast<zoz::MuListWvw*>(list)->table();
  const Point row1(t.width() / 2,
                   wvw::WTable::kBorder + t.headerHeight() + t.rowHeight() + t.rowHeight() / 2);
  clickAt(&t, row1);
  EXPECT_EQ(logged(2), (Log{"col.list 0", "col.list 1"}));
  // The second click of a double click activates the row.
  clickAt(&t, row1);
  EXPECT_EQ(logged(1), Log{"col.list 2"});
  EXPECT_EQ(list->getSelected(), 1);
  // Down moves the selection (the table took the focus with the click).
  type(XK_Down);
  EXPECT_EQ(logged(1), Log{"col.list 0"});
  EXPECT_EQ(list->dump(), elementHead(list) + "element List\nvalue 2\n");
  EXPECT_EQ(list->dumpItems(), "0:\"alice\"\n1:\"bob\"\n2:\"carol\"\n");
}

}  // namespace
