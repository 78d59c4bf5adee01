// Real pointer and key input (XTest on a test Xvfb) for a check, a choice, an
// edit and a list: the headless dialog's content is shown in a window of the
// X11 layer, so that the events come from the server as a user's do.
#include "../../../tx/tests/WidgetHostTestUtil.h"

#include <memory>
#include <string>
#include <vector>

#include "ValueElementsTestUtil.h"
#include "tx/TXWParent.h"
#include "tx/TXWRoot.h"
#include "zoz/MuCheck.h"
#include "zoz/MuChoice.h"
#include "zoz/MuEdit.h"
#include "zoz/MuLayout.h"
#include "zoz/MuList.h"
#include "zoz/wvw/MuCheckWvw.h"
#include "zoz/wvw/MuChoiceWvw.h"
#include "zoz/wvw/MuEditWvw.h"
#include "zoz/wvw/MuListWvw.h"
#include "zoz/wvw/testsupport/HeadlessDialog.h"

namespace zoz {
namespace {

using rfb::Point;

// One vertical column holds a check, a two-item choice, an edit and a three-row list that
// stretches. The column is shown through a TXWParent window, and each element notification goes to
// codes.
class ValueElementsXTest : public ::testing::Test {
protected:
  void SetUp() override {
    txtest::useServer();
    hosttest::hasXTest();
    // The hooks are saved before the four wvw creators are installed; TearDown puts them back
    // last.
    saved_ = MuFactoryHooks::current();
    muCheckFactory = MuCheckWvw::factory;
    muChoiceFactory = MuChoiceWvw::factory;
    muEditFactory = MuEditWvw::factory;
    muListFactory = MuListWvw::factory;
    ui_ = std::make_unique<HeadlessUi>();
    dialog_.reset(MuDialog::create("dlg", "Values", {320, 300}, 0, nullptr, nullptr));
    MuLayout* column = MuLayout::create(dialog_.get(), "col", MuLayout::Vertical);
    check = MuCheck::create(column, "check", "Allow", MuCheck::kNormal, nullptr, nullptr);
    choice = MuChoice::create(column, "choice", "Level", 0);
    choice->addItem(1, "Full");
    choice->addItem(2, "Read");
    edit = MuEdit::create(column, "edit", "Name", MuEdit::kText, 0);
    list = MuList::create(column, "list", 0, nullptr);
    column->setChildMode(list, MuLayout::ModeStretch, 1);
    list->addColumn(1, MuList::kTextColumn, nullptr, -1);
    for (const char* name : {"alice", "bob", "carol"})
      list->addRow(-1, {name});
    dialog_->setObserver(&codes, true);
    dialog_->setShown(true);
    content().setVisible(true);
    host_ = std::make_unique<tx::TXWParent>(&content());
    host_->resize({320, 300});
    host_->setVisible(true);
    // Waits until the content is attached and painted; XSync then flushes every request before the
    // window's screen position is read.
    ASSERT_TRUE(pump.until([&] { return content().isAttached() && !host_->isRepaintPending(); }));
    XSync(tx::display, False);
    // rootPosition stays (-1,-1) until the window's place on the screen is known; this bounded
    // wait's result is not checked.
    pump.until([&] { return host_->rootPosition() != Point(-1, -1); }, 200);
  }
  // Teardown runs in reverse: the window is hidden and events are pumped, then the window goes
  // before the dialog whose content it shows, then the UI and the hooks; pending events are
  // processed so none reach the next test.
  void TearDown() override {
    host_->setVisible(false);
    pump.run(20);
    host_.reset();
    dialog_.reset();
    ui_.reset();
    saved_.install();
    tx::processPendingEvents();
  }

  wvw::WLayout& content() { return static_cast<HeadlessDialog*>(dialog_.get())->content(); }
  // The screen position of a point inside a widget of the window.
  Point onScreen(wvw::Widget* w, Point p) {
    // Adds the positions of the widget and each ancestor up to the content, then the window's root
    // position. For example, (3,4) in a widget at (5,30) inside a layout at (0,40) gives (8,74)
    // plus the root position.
    for (; w && w->getParentLayout(); w = w->getParentLayout())
      p = p + w->getPosition();
    return host_->rootPosition() + p;
  }
  void clickAt(wvw::Widget* w, Point p) {
    const Point at = onScreen(w, p);
    hosttest::click(at.x, at.y);
  }
  bool logged(size_t n) {
    // X input arrives asynchronously, so this waits up to 2000 for at least n notifications
    // instead of checking at once.
    return pump.until([&] { return codes.log.size() >= n; }, 2000);
  }

  hosttest::Pump pump;
  std::unique_ptr<HeadlessUi> ui_;
  std::unique_ptr<MuDialog> dialog_;
  std::unique_ptr<tx::TXWParent> host_;
  MuFactoryHooks saved_{};
  zoztest::NotifyLog codes;
  MuCheck* check = nullptr;
  MuChoice* choice = nullptr;
  MuEdit* edit = nullptr;
  MuList* list = nullptr;
};

// A click on the box turns the check on, and a click 3 pixels into the caption turns it off; each
// logs code 0 under the path col.check.
TEST_F(ValueElementsXTest, ACheckToggledByItsBoxAndItsCaption) {
  wvw::WLabelCheckBoxHK& w = static_cast<MuCheckWvw*>(check)->widget();
  clickAt(&w.checkBox(), {w.checkBox().width() / 2, w.checkBox().height() / 2});
  ASSERT_TRUE(logged(1));
  EXPECT_TRUE(check->getValue());
  clickAt(&w.caption(), {3, w.caption().height() / 2});
  ASSERT_TRUE(logged(2));
  EXPECT_FALSE(check->getValue());
  EXPECT_EQ(codes.log, (std::vector<std::string>{"col.check 0", "col.check 0"}));
}

TEST_F(ValueElementsXTest, AChoicePickedInItsMenu) {
  wvw::WChoice& w = static_cast<MuChoiceWvw*>(choice)->widget().choice();
  clickAt(&w.button(), {w.button().width() / 2, w.button().height() / 2});
  ASSERT_TRUE(pump.until([&] { return w.list().isAttached(); }));
  tx::TXWParent* popup = tx::TXWRoot::instance()->findPopup(&w.list());
  ASSERT_NE(popup, nullptr);
  // The popup is found by its list; waiting for its paint and syncing makes the row's screen
  // position valid before the pointer moves there.
  pump.until([&] { return !popup->isRepaintPending(); }, 200);
  XSync(tx::display, False);
  // The second row: "Read".
  wvw::WMenuItem* row = w.list().items()[1];
  const rfb::Rect r = w.list().childRect(row);
  const Point at = popup->rootPosition() + Point(r.x1 + 6, (r.y1 + r.y2) / 2);
  // The pointer is moved and events are pumped before the button is pressed, so the press lands on
  // a row that is already under the pointer.
  hosttest::moveTo(at.x, at.y);
  pump.run(30);
  hosttest::press(1, true);
  hosttest::press(1, false);
  ASSERT_TRUE(logged(1));
  EXPECT_EQ(choice->getSelected(), 2);
  EXPECT_STREQ(choice->getSelectedText(), "Read");
  EXPECT_EQ(codes.log, std::vector<std::string>{"col.choice 0"});
  EXPECT_TRUE(pump.until([&] { return !w.list().isAttached(); }));
}

// "b", "o", "b" and BackSpace each change the text, so "bob" becomes "bo" with four code-0
// notifications.
TEST_F(ValueElementsXTest, AnEditTypedInto) {
  wvw::WEdit& w = static_cast<MuEditWvw*>(edit)->edit();
  clickAt(&w, {10, w.height() / 2});
  ASSERT_TRUE(pump.until([&] { return w.hasFocus(); }));
  for (KeySym k : {XK_b, XK_o, XK_b, XK_BackSpace}) {
    hosttest::key(k, true);
    hosttest::key(k, false);
  }
  ASSERT_TRUE(logged(4));
  EXPECT_STREQ(edit->getText(), "bo");
  EXPECT_EQ(codes.log, std::vector<std::string>(4, "col.edit 0"));
}

TEST_F(ValueElementsXTest, AListRowClickedThenDoubleClicked) {
  wvw::WTable& t = static_cast<MuListWvw*>(list)->table();
  // Border plus header plus one row plus half a row gives the middle of row index 1. For example,
  // border 1, header 20 and rows of 18 give 1+20+18+9 = 48.
  const Point row1(t.width() / 2,
                   wvw::WTable::kBorder + t.headerHeight() + t.rowHeight() + t.rowHeight() / 2);
  const Point at = onScreen(&t, row1);
  hosttest::click(at.x, at.y);
  hosttest::click(at.x, at.y);
  // The two clicks together log codes 0, 1 and 2, in that order.
  ASSERT_TRUE(logged(3));
  EXPECT_EQ(list->getSelected(), 1);
  EXPECT_EQ(codes.log, (std::vector<std::string>{"col.list 0", "col.list 1", "col.list 2"}));
  // Down moves the selection (the table took the focus with the click).
  hosttest::key(XK_Down, true);
  hosttest::key(XK_Down, false);
  ASSERT_TRUE(logged(4));
  EXPECT_EQ(list->getSelected(), 2);
}

}  // namespace
}  // namespace zoz
