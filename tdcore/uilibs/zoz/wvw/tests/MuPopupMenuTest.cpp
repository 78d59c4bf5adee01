// The popup menu on the test Xvfb: made through its hook, opened at a
// position, at the pointer and under an element with its three alignments,
// chosen by pointer and keys.
#include "WindowElementsXTestUtil.h"

#include "../../tests/ZozTestUtil.h"
#include "zoz/MuPopupMenu.h"

namespace {

using namespace windowtest;
using zoz::MuPopupMenu;
using zoz::MuPopupMenuTx;

// An element of a fixed size inside a dialog: a box widget.
using BoxElement = zoztest::BoundElement<hosttest::Box>;

// Fixture whose menu sends its choices to `chooser`, with three items whose `&` marks the mnemonic
// letter. `tx_` is the same menu seen as `MuPopupMenuTx`, used to reach its widget; the
// `ASSERT_NE` stops each test if the created menu is not of that type.
class MuPopupMenuTest : public WindowElementsXTest {
protected:
  void SetUp() override {
    WindowElementsXTest::SetUp();
    menu.reset(MuPopupMenu::create("context", &chooser));
    tx_ = dynamic_cast<MuPopupMenuTx*>(menu.get());
    ASSERT_NE(tx_, nullptr);
    for (const char* name : {"&Add user...", "Add &group...", "&Remove"})
      menu->getMenu()->addItem(name, 0, nullptr, nullptr, 0);
  }
  void TearDown() override {
    // The menu is destroyed before the base tear-down runs, so its popup is dropped while the base
    // fixture's state still exists.
    menu.reset();
    WindowElementsXTest::TearDown();
  }

  // Finds the popup window that holds the menu's widget through the root, or null when none
  // exists.
  tx::TXWParent* window() { return tx::TXWRoot::instance()->findPopup(&tx_->widget()); }
  // Open means the window exists and is viewable, so a closed menu and one never opened both
  // answer false.
  bool isOpen() { return window() && viewable(window()); }
  // Waits until the menu is on the screen and answers its origin.
  Point openedAt() {
    EXPECT_TRUE(pump.until([&] { return isOpen(); }));
    // After the menu is open, 20 more rounds of events run before the origin is read; if the
    // window is gone by then the answer is (-1, -1), which fails any position check.
    pump.run(20);
    return window() ? window()->rootPosition() : Point(-1, -1);
  }
  // Centre of row `index` in root coordinates: the row's rectangle inside the menu widget, halved
  // and offset by the window origin. For example, a row at x 2..98 and y 20..40 in a menu at (100,
  // 100) gives (150, 130). The menu must be open and `index` below the item count.
  Point rowCentre(int index) {
    auto it = menu->getMenu()->items().begin();
    std::advance(it, index);
    auto* entry = dynamic_cast<ui::MenuWvw::Item*>(it->get());
    const Rect r = tx_->widget().childRect(&entry->row());
    const Point o = window()->rootPosition();
    return {o.x + (r.x1 + r.x2) / 2, o.y + (r.y1 + r.y2) / 2};
  }

  Chooser chooser;
  std::unique_ptr<MuPopupMenu> menu;
  MuPopupMenuTx* tx_ = nullptr;
};

TEST_F(MuPopupMenuTest, CreatorNeedsItsHookAndKeepsTheName) {
  EXPECT_STREQ(dynamic_cast<MuPopupMenuTx*>(menu.get())->getName(), "context");
  EXPECT_EQ(menu->getMenu()->count(), 3);
  EXPECT_FALSE(isOpen());
  // With the creation hook cleared, `create` must fail an assertion whose text is the hook's name.
  zoz::muPopupMenuFactory = nullptr;
  EXPECT_EQ(zoztest::assertionText([] { MuPopupMenu::create("x", nullptr); }),
            "muPopupMenuFactory");
}

TEST_F(MuPopupMenuTest, OpensAtAPositionKeptOnTheScreenAndClosesWhenDeleted) {
  menu->popupAt({200, 150});
  EXPECT_EQ(openedAt(), Point(200, 150));
  const Size size = tx_->widget().getSize();
  EXPECT_GT(size.x, 0);
  EXPECT_GT(size.y, 0);
  tx::TXWRoot::instance()->closeAll();
  ASSERT_TRUE(pump.until([&] { return !isOpen(); }));
  const Rect screen = tx::getScreenRect();
  // The origin is moved back so that the menu ends at the screen's far corner. With a 120 × 60
  // menu and x2, y2 of 1024, 768, the menu opens at (904, 708) and not at (1019, 763).
  menu->popupAt({screen.x2 - 5, screen.y2 - 5});
  EXPECT_EQ(openedAt(), Point(screen.x2 - size.x, screen.y2 - size.y));
  menu.reset();
  // Deleting the menu must leave no popup behind.
  EXPECT_EQ(tx::TXWRoot::instance()->popupCount(), 0);
}

TEST_F(MuPopupMenuTest, PopupBelowAlignsLeftCentreOrRightUnderTheElement) {
  MuDialogTx* d = make("dlg", {400, 200});
  BoxElement* anchor = BoxElement::add(d, "anchor", std::string("anchor"), nullptr, hosttest::kBlue);
  d->setPanelMode(anchor, MuDialog::PanelTop);
  showAt(d, {300, 250});
  // `m` is the menu width. Alignment 0 keeps the left edges equal, 1 shifts by (elementWidth − m)
  // / 2 and 2 by elementWidth − m. With m + 41, alignment 1 gives 41 / 2 = 20; with m − 41 it
  // gives −20.
  const int m = tx_->widget().width();
  ASSERT_GT(m, 0);
  struct Case {
    int elementWidth;
    int alignment;
    int dx;  // from the element's left edge
  };
  // Differences of -41 and +41 check that the halving truncates toward 0.
  const Case cases[] = {
      {m + 40, 0, 0},          {m + 40, 1, 20},   {m + 40, 2, 40},
      {m + 41, 1, 20},         {m - 41, 1, -20},  {m - 30, 2, -30},
      {m - 30, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "width " << c.elementWidth << " alignment " << c.alignment);
    anchor->setSize({c.elementWidth, 24});
    const Point p = anchor->getAbsolutePos();
    menu->popupBelow(anchor, c.alignment);
    // The element is 24 high, so the menu's top is expected at the element's bottom edge.
    EXPECT_EQ(openedAt(), Point(p.x + c.dx, p.y + 24));
    tx::TXWRoot::instance()->closeAll();
    ASSERT_TRUE(pump.until([&] { return !isOpen(); }));
  }
}

TEST_F(MuPopupMenuTest, OpensAtThePointerAndAClickChoosesAnItem) {
  hosttest::moveTo(420, 330);
  pump.run(20);
  // `popup()` opens at the pointer, which was moved to (420, 330) and given 20 rounds to arrive.
  menu->popup();
  EXPECT_EQ(openedAt(), Point(420, 330));
  clickAt(rowCentre(1));
  // The chooser receives the item text as added, `&` included.
  EXPECT_EQ(chooser.chosen, std::vector<std::string>{"Add &group..."});
  EXPECT_TRUE(pump.until([&] { return !isOpen(); }));
}

TEST_F(MuPopupMenuTest, KeysChooseAnItem) {
  menu->popupAt({100, 100});
  openedAt();
  type(XK_Down);
  type(XK_Down);
  type(XK_Return);
  EXPECT_EQ(chooser.chosen, std::vector<std::string>{"&Remove"});
  EXPECT_TRUE(pump.until([&] { return !isOpen(); }));
  // The mnemonic letter chooses at once.
  menu->popupAt({100, 100});
  openedAt();
  type(XK_a);
  // `chosen` keeps every choice in order: the keyed "&Remove", then the mnemonic `a`'s "&Add
  // user...".
  EXPECT_EQ(chooser.chosen, (std::vector<std::string>{"&Remove", "&Add user..."}));
}

}  // namespace
