// GoogleTest comes before Xlib (see TxTestUtil.h).
#include "tx/tests/WidgetScreenTestUtil.h"

#include <X11/keysym.h>

#include <memory>
#include <string>
#include <vector>

#include "loc/Localize.h"
#include "loc/TransMap.h"
#include "rfb/Keysyms.h"
#include "ui/tests/WvwMenuBar.h"

namespace {

using rfb::Point;
using rfb::Rect;
using screentest::StyleMode;
using ui::Menu;

struct Chooser : Menu::ActionCallback {
  // Records the chosen items' names in the order they were chosen.
  void itemActivated(Menu::Item* item) override { chosen.emplace_back(item->getName()); }
  std::vector<std::string> chosen;
};

// Offers the window's key presses to the bar, as the element layer does.
struct AcceleratorHook : wvw::WInputHandler {
  bool keyEvent(rfb::u32 keysym, bool down, wvw::Widget*) override {
    // Only key presses are offered, and without a bar nothing is taken.
    return down && bar && bar->handleAccelerator(keysym);
  }
  wvw::WMenuBar* bar = nullptr;
};

// The standard menus of a small program in a window at the screen's corner.
class MenuBarScreenTest : public screentest::ScreenTest {
protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // English captions, so titles and rows read as written in build().
    loc::Localize::instance().setLocales({"en"}, &map);
  }
  void TearDown() override {
    // Popups are closed, the pump runs so the closes take effect, and they are released before the
    // window closes. The bar leaves the canvas before it is destroyed.
    root->closeAll();
    pump.run(5);
    root->releaseClosedPopups();
    closeWindow();
    if (bar)
      canvas.removeChild(&bar->widgetBar);
    bar.reset();
    ScreenTest::TearDown();
  }

  void build() {
    // The titles come out File, Edit, View, Help. File holds New and Open in section 0, Save in
    // section 1 and Quit in section 2. View holds Show hidden and, after a separator, Zoom with
    // its In and Out submenu.
    bar = std::make_unique<uitest::WvwMenuBar>(&chooser);
    bar->addFileItem("&New", 0, 0, nullptr)->setAccelerator(rfb::kShortcutCtrl | 'n');
    bar->addFileItem("&Open...", 0, 0, nullptr)->setAccelerator(rfb::kShortcutCtrl | 'o');
    bar->addFileItem("&Quit", 2, 0, nullptr)->setAccelerator(rfb::kShortcutCtrl | 'q');
    bar->fileItemA("&Save", 1);
    Menu* edit = bar->editGroup().menu;
    bar->addToSection(bar->editGroup(), 0, "&Copy", 0, nullptr, 0)->setAccelerator(rfb::kShortcutCtrl | 'c');
    bar->addToSection(bar->editGroup(), 0, "&Paste", 0, nullptr, 0)->setAccelerator(rfb::kShortcutCtrl | 'v');
    bar->addToSection(bar->viewGroup(), 0, "Show &hidden", 0, nullptr, 0)->setChecked(true);
    Menu::Item* more = bar->addToSection(bar->viewGroup(), 1, "&Zoom", 0, nullptr, Menu::kSubmenu);
    more->getSubmenu()->addItem("&In", 0, nullptr, nullptr, 0);
    more->getSubmenu()->addItem("&Out", 0, nullptr, nullptr, 0);
    bar->aboutItem(0);
    (void)edit;
    // The bar spans the 400-pixel window at its preferred height and sits at the canvas origin;
    // the hook feeds it the window's keys.
    bar->widgetBar.resize({400, bar->widgetBar.preferredSize().y});
    canvas.addChildAt(&bar->widgetBar, Point(0, 0), nullptr);
    hook.bar = &bar->widgetBar;
    canvas.setKeyHandler(&hook);
    openWindow({400, 200});
  }
  wvw::WMenuBar::Menu* title(int i) { return bar->widgetBar.menus()[static_cast<size_t>(i)]; }
  // Which titles are open, e.g. "-E--".
  std::string open() {
    // One character per title, left to right: the caption's first character when open, '-' when
    // closed.
    std::string s;
    for (wvw::WMenuBar::Menu* t : bar->widgetBar.menus())
      s += t->isOpen() ? std::string(1, t->caption().getText()[0]) : "-";
    return s;
  }
  Point titleCentre(int i) {
    // In the title's own coordinates.
    return {title(i)->width() / 2, title(i)->height() / 2};
  }
  void chord(KeySym modifier, KeySym keysym) {
    // Modifier down, key down and up, modifier up, then a settle so the keys are handled before
    // any check.
    hosttest::key(modifier, true);
    hosttest::key(keysym, true);
    hosttest::key(keysym, false);
    hosttest::key(modifier, false);
    settle(20);
  }

  loc::TransMap map;
  Chooser chooser;
  AcceleratorHook hook;
  std::unique_ptr<uitest::WvwMenuBar> bar;
};

TEST_F(MenuBarScreenTest, ClickOpensTheFileMenuUnderItsTitle) {
  for (bool dark : {false, true}) {
    StyleMode mode(dark);
    // Each style is built, shown and captured in turn. TearDown and SetUp between rounds rebuild
    // the fixture, and the fixture's own TearDown still runs after the last round.
    build();
    clickOn(title(0), titleCentre(0));
    ASSERT_TRUE(pump.until([&] { return title(0)->isOpen(); }));
    const Point menuAt = screenPos(&title(0)->dropDown());
    // The drop-down sits directly below its title, offset by the title's height.
    EXPECT_EQ(menuAt, screenPos(title(0)) + Point(0, title(0)->height()));
    screenshot(std::string("MenuBar-file-open-") + StyleMode::name(dark), Rect(0, 0, 400, 200));
    TearDown();
    SetUp();
  }
}

TEST_F(MenuBarScreenTest, LeftAndRightMoveBetweenTheOpenMenus) {
  build();
  clickOn(title(0), titleCentre(0));
  ASSERT_TRUE(pump.until([&] { return title(0)->isOpen(); }));
  // Right goes from File to Edit, two more reach Help, the next wraps to File, and Left wraps back
  // to Help; Escape closes every menu.
  key(XK_Right);
  ASSERT_TRUE(pump.until([&] { return open() == "-E--"; })) << open();
  key(XK_Right);
  key(XK_Right);
  ASSERT_TRUE(pump.until([&] { return open() == "---H"; })) << open();
  key(XK_Right);
  ASSERT_TRUE(pump.until([&] { return open() == "F---"; })) << open();
  key(XK_Left);
  ASSERT_TRUE(pump.until([&] { return open() == "---H"; })) << open();
  key(XK_Escape);
  ASSERT_TRUE(pump.until([&] { return open() == "----"; })) << open();
}

TEST_F(MenuBarScreenTest, RightOnARowWithASubmenuOpensTheSubmenuInstead) {
  build();
  clickOn(title(2), titleCentre(2));
  ASSERT_TRUE(pump.until([&] { return title(2)->isOpen(); }));
  key(XK_Down);  // past the separator onto Zoom
  // On a row with a submenu, Right opens the submenu, and View stays the only open title.
  key(XK_Right);
  wvw::WMenu* zoom = title(2)->dropDown().items().back()->getSubmenu();
  ASSERT_TRUE(pump.until([&] { return zoom->isAttached(); }));
  EXPECT_EQ(open(), "--V-");
  screenshot("MenuBar-view-submenu", Rect(0, 0, 400, 200));
  // Return chooses In, the submenu's first row; every menu then closes and the submenu is
  // detached.
  key(XK_Return);
  ASSERT_TRUE(pump.until([&] { return !chooser.chosen.empty(); }));
  EXPECT_EQ(chooser.chosen, (std::vector<std::string>{"&In"}));
  EXPECT_TRUE(pump.until([&] { return open() == "----" && !zoom->isAttached(); }));
}

TEST_F(MenuBarScreenTest, AltWithAMnemonicOpensItsMenu) {
  build();
  // Alt with h opens Help and, after Escape, Alt with e opens Edit.
  chord(XK_Alt_L, XK_h);
  ASSERT_TRUE(pump.until([&] { return open() == "---H"; })) << open();
  key(XK_Escape);
  ASSERT_TRUE(pump.until([&] { return open() == "----"; }));
  chord(XK_Alt_L, XK_e);
  EXPECT_TRUE(pump.until([&] { return open() == "-E--"; })) << open();
}

TEST_F(MenuBarScreenTest, AcceleratorsChooseItemsWithTheMenusClosed) {
  build();
  // The hook passes Ctrl+Q and Ctrl+C to the bar, which chooses Quit and Copy without opening a
  // menu.
  chord(XK_Control_L, XK_q);
  chord(XK_Control_L, XK_c);
  ASSERT_TRUE(pump.until([&] { return chooser.chosen.size() == 2; }));
  EXPECT_EQ(chooser.chosen, (std::vector<std::string>{"&Quit", "&Copy"}));
  EXPECT_EQ(open(), "----");
  // A plain letter is no accelerator.
  key(XK_q);
  EXPECT_EQ(chooser.chosen.size(), 2u);
}

TEST_F(MenuBarScreenTest, PointerSlidesTheOpenMenuAcrossTitles) {
  build();
  clickOn(title(0), titleCentre(0));
  ASSERT_TRUE(pump.until([&] { return title(0)->isOpen(); }));
  for (int i : {1, 3, 2}) {
    const Point p = screenPos(title(i)) + titleCentre(i);
    // With a menu open, moving the pointer onto another title opens it, and three dashes mean
    // exactly one title is open.
    hosttest::moveTo(p.x, p.y);
    ASSERT_TRUE(pump.until([&] { return title(i)->isOpen(); })) << i << " " << open();
    const std::string now = open();
    EXPECT_EQ(std::count(now.begin(), now.end(), '-'), 3) << now;
  }
}

TEST_F(MenuBarScreenTest, ClickingAnItemChoosesItAndClosesTheMenu) {
  build();
  clickOn(title(0), titleCentre(0));
  ASSERT_TRUE(pump.until([&] { return title(0)->isOpen(); }));
  wvw::WMenu& menu = title(0)->dropDown();
  // Row 1 is Open...; the click lands 10 pixels inside the row's left edge, at its vertical
  // middle.
  wvw::WMenuItem* openRow = menu.items()[1];
  const Rect r = menu.childRect(openRow);
  clickOn(&menu, Point(r.x1 + 10, (r.y1 + r.y2) / 2));
  ASSERT_TRUE(pump.until([&] { return !chooser.chosen.empty(); }));
  EXPECT_EQ(chooser.chosen, (std::vector<std::string>{"&Open..."}));
  EXPECT_EQ(open(), "----");
}

}  // namespace
