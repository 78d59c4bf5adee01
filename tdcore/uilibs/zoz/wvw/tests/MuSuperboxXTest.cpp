// The superbox with its X11 back-end on the test Xvfb: the popup opens under
// the entry and holds the grab, typed keys go on into the entry, Escape,
// Tab and Return close it, clicks outside close it and go nowhere else.
#include "WindowElementsXTestUtil.h"

#include "zoz/MuLayout.h"
#include "zoz/MuList.h"
#include "zoz/MuSuperbox.h"

namespace {

using namespace windowtest;
using zoz::MuList;
using zoz::MuSuperbox;
using zoz::MuSuperboxTx;

// A dialog "main" with a layout "top" holding the superbox "find" above a
// list "recent"; the popup holds a list "suggestions". Return belongs to the
// list, Escape to the superbox itself.
class MuSuperboxXTest : public WindowElementsXTest {
protected:
  void SetUp() override {
    WindowElementsXTest::SetUp();
    dialog = make("main", {360, 240});
    zoz::MuLayout* top = zoz::MuLayout::create(dialog, "top", zoz::MuLayout::Vertical);
    box = dynamic_cast<MuSuperboxTx*>(MuSuperbox::create(top, "find", "Find:", nullptr, 96));
    ASSERT_NE(box, nullptr);
    recent = MuList::create(top, "recent", 0, nullptr);
    top->setChildMode(recent, zoz::MuLayout::ModeStretch, 1);
    recent->addColumn(1, MuList::kTextColumn, nullptr, -1);
    for (const char* name : {"alice@example.org", "bob@example.org"})
      recent->addRow(-1, {name});
    suggestions = MuList::create(box->getPopup(), "suggestions", 0, nullptr);
    suggestions->addColumn(1, MuList::kTextColumn, nullptr, -1);
    for (const char* name : {"carol", "carla", "carmen", "caroline"})
      suggestions->addRow(-1, {name});
    dialog->setKeyElement(MuDialog::KeyReturn, recent);
    dialog->setKeyElement(MuDialog::KeyEscape, box);
    dialog->setObserver(&recorder, true);
    showAt(dialog, {300, 200});
    box->setFocus();
    pump.run(20);
    ASSERT_TRUE(box->hasFocus());
  }

  tx::TXWindow* popupWindow() { return static_cast<tx::TXWindow*>(box->getPopup()->getWindow()); }
  // Opens the popup and waits until it is on the screen.
  void open() {
    box->setPopupShown(true);
    ASSERT_TRUE(pump.until([&] { return viewable(popupWindow()); }));
    pump.run(20);
  }
  // Where the popup belongs: under the entry, on the screen.
  Point expectedPopupPos() {
    const Rect entry = box->getEditRect();
    const Point at = box->getAbsolutePos();
    return {at.x + entry.x1, at.y + entry.y2};
  }

  MuDialogTx* dialog = nullptr;
  MuSuperboxTx* box = nullptr;
  MuList* recent = nullptr;
  MuList* suggestions = nullptr;
  Recorder recorder;
};

TEST_F(MuSuperboxXTest, PopupOpensUnderTheEntryHoldsTheGrabAndTypingGoesOnInTheEntry) {
  open();
  tx::TXWindow* popup = popupWindow();
  EXPECT_TRUE(popup->isOverrideRedirect());
  EXPECT_EQ(popup->rootPosition(), expectedPopupPos());
  EXPECT_EQ(Size(popup->width(), popup->height()), Size(box->getEditRect().width(), 96));
  EXPECT_EQ(suggestions->getSize(), Size(popup->width(), 96));  // margin 0
  EXPECT_EQ(tx::getPointerGrabWindow(), popup);
  EXPECT_EQ(tx::getKeyboardGrabWindow(), popup);
  EXPECT_TRUE(box->hasFocus());

  type(XK_c);
  type(XK_a);
  type(XK_r);
  EXPECT_STREQ(box->getText(), "car");
  // (The grab moves the window's focus state: codes 4 and 5 of "main".)
  EXPECT_EQ(recorder.count("find 0"), 3);
  EXPECT_EQ(recorder.count("find 1") + recorder.count("recent 1"), 0);
  EXPECT_TRUE(box->isPopupShown());
  EXPECT_EQ(box->dump().substr(box->dump().find("element")),
            "element Superbox\nvalue car\npopup-dialogid main_top_find_popup\n");

  const Point d = dialog->getPos();
  const std::string path = screenshot(Rect(d.x - 10, d.y - 10, d.x + 370, d.y + 250),
                                      "MuSuperbox-popup-open");
  EXPECT_FALSE(path.empty());
}

TEST_F(MuSuperboxXTest, EscapeClosesAnOpenPopupAndOnlyThenReachesTheCancelElement) {
  open();
  type(XK_Escape);
  EXPECT_FALSE(box->isPopupShown());
  EXPECT_TRUE(pump.until([&] { return !viewable(popupWindow()); }));
  EXPECT_EQ(tx::getKeyboardGrabWindow(), nullptr);
  EXPECT_EQ(tx::getPointerGrabWindow(), nullptr);
  EXPECT_EQ(recorder.count("find 1"), 0);
  // With the popup closed Escape is the dialog's.
  type(XK_Escape);
  EXPECT_EQ(recorder.count("find 1"), 1);
}

TEST_F(MuSuperboxXTest, TabAndReturnCloseThePopupAndGoOnToTheDialog) {
  open();
  type(XK_Return);
  EXPECT_FALSE(box->isPopupShown());
  EXPECT_EQ(recorder.count("recent 1"), 1);  // the dialog's Return element
  EXPECT_EQ(tx::getKeyboardGrabWindow(), nullptr);
  open();
  type(XK_Tab);
  EXPECT_FALSE(box->isPopupShown());
  EXPECT_EQ(tx::getKeyboardGrabWindow(), nullptr);
}

TEST_F(MuSuperboxXTest, ClickInsideReachesThePopupAndClickOutsideOnlyClosesIt) {
  open();
  tx::TXWindow* popup = popupWindow();
  const Point p = popup->rootPosition();
  // The second row of the suggestions.
  auto* list = dynamic_cast<zoz::MuListWvw*>(suggestions);
  ASSERT_NE(list, nullptr);
  const int rowHeight = list->table().rowHeight();
  ASSERT_GT(rowHeight, 0);
  clickAt({p.x + 20, p.y + rowHeight + rowHeight / 2});
  EXPECT_EQ(suggestions->getSelected(), 1);
  EXPECT_TRUE(box->isPopupShown());
  // A click on the dialog's list below closes the popup and selects nothing.
  const Point r = recent->getAbsolutePos();
  clickAt({r.x + 20, r.y + recent->getSize().y - 10});
  EXPECT_FALSE(box->isPopupShown());
  EXPECT_EQ(recent->getSelected(), -1);
  EXPECT_EQ(tx::getPointerGrabWindow(), nullptr);
  // Now the list takes clicks again.
  clickAt({r.x + 20, r.y + rowHeight / 2});
  EXPECT_EQ(recent->getSelected(), 0);
}

TEST_F(MuSuperboxXTest, PopupOpensUnderTheEntryAfterTheDialogMoved) {
  open();
  box->setPopupShown(false);
  dialog->setPos({520, 410});
  ASSERT_TRUE(pump.until([&] { return dialog->rootPosition() == Point(520, 410); }));
  open();
  EXPECT_EQ(popupWindow()->rootPosition(), expectedPopupPos());
  EXPECT_GE(popupWindow()->rootPosition().x, 520);
  box->setPopupShown(false);
}

}  // namespace
