// GoogleTest comes before Xlib (see TxTestUtil.h).
#include "WidgetScreenTestUtil.h"

#include <X11/keysym.h>

#include <memory>
#include <vector>

#include "rfb/Keysyms.h"
#include "wvw/WRootMenu.h"

namespace {

using rfb::Point;
using rfb::Rect;
using screentest::StyleMode;

// Records the rows activated in a menu.
struct Activations : wvw::WInputHandler {
  bool activated(wvw::Widget* target) override {
    if (auto* row = dynamic_cast<wvw::WMenuItem*>(target))
      rows.emplace_back(row->caption().getText());
    return false;
  }
  std::vector<std::string> rows;
};

// A menu with accelerators, a check mark, a separator, a disabled row and a
// submenu, popped up on the root with the window behind it.
class WMenuScreenTest : public screentest::ScreenTest {
protected:
  void build() {
    menu = std::make_unique<wvw::WRootMenu>(true, root, true, nullptr);
    menu->setKeyHandler(&log);
    rows.clear();
    add("&New", rfb::kShortcutCtrl | 'n');
    add("&Open...", rfb::kShortcutCtrl | 'o');
    add(nullptr);
    add("Show &hidden")->setChecked(true);
    add("&Disabled")->setEnabled(false);
    add(nullptr);
    more = add("&More", 0, true);
    inner.clear();
    for (const char* caption : {"&First", "&Second", "Third"}) {
      inner.push_back(std::make_unique<wvw::WMenuItem>(more->getSubmenu(), caption, nullptr, false));
    }
    add("&Quit", rfb::kShortcutCtrl | 'q');
  }
  wvw::WMenuItem* add(const char* caption, rfb::u32 accelerator = 0, bool submenu = false) {
    rows.push_back(std::make_unique<wvw::WMenuItem>(menu.get(), caption, nullptr, submenu));
    if (accelerator)
      rows.back()->setAccelerator(accelerator);
    return rows.back().get();
  }
  void show() {
    const Point at(40, 30);
    menu->popup(true, &at, nullptr);
    ASSERT_TRUE(pump.until([&] { return menu->isAttached(); }));
    // Keys go to the grabbing popup.
    settle();
  }
  // Closes the popups and the window and drops the menu.
  void reset() {
    root->closeAll();
    pump.run(5);
    root->releaseClosedPopups();
    closeWindow();
    inner.clear();
    rows.clear();
    menu.reset();
  }
  void TearDown() override {
    reset();
    ScreenTest::TearDown();
  }

  Activations log;
  std::unique_ptr<wvw::WRootMenu> menu;
  std::vector<std::unique_ptr<wvw::WMenuItem>> rows;
  std::vector<std::unique_ptr<wvw::WMenuItem>> inner;
  wvw::WMenuItem* more = nullptr;
};

TEST_F(WMenuScreenTest, RealKeysMoveOverSeparatorsAndDisabledRowsWithWrapAndChoose) {
  openWindow({300, 200});
  build();
  show();
  std::vector<std::string> seen;
  auto current = [&] { return std::string(menu->getCurrent()->caption().getText()); };
  for (int i = 0; i < 5; i++) {
    key(XK_Down);
    seen.push_back(current());
  }
  key(XK_Up);
  seen.push_back(current());
  key(XK_Up);
  seen.push_back(current());
  EXPECT_EQ(seen, (std::vector<std::string>{"Open...", "Show hidden", "More", "Quit", "New", "Quit", "More"}));
  // Right opens the submenu, Down moves in it, Left closes it again.
  key(XK_Right);
  wvw::WMenu* sub = more->getSubmenu();
  ASSERT_TRUE(pump.until([&] { return sub->isAttached(); }));
  key(XK_Down);
  EXPECT_STREQ(sub->getCurrent()->caption().getText(), "Second");
  key(XK_Left);
  EXPECT_TRUE(pump.until([&] { return !sub->isAttached(); }));
  // A mnemonic chooses its row.
  key(XK_o);
  EXPECT_EQ(log.rows, (std::vector<std::string>{"Open..."}));
  // Return on a row with a submenu goes no further.
  key(XK_Return);
  EXPECT_EQ(log.rows, (std::vector<std::string>{"Open..."}));
  key(XK_Escape);
  EXPECT_TRUE(pump.until([&] { return !menu->isAttached(); }));
}

TEST_F(WMenuScreenTest, ThePointerOpensTheSubmenuAndAClickChoosesARowInIt) {
  openWindow({300, 200});
  build();
  show();
  const Rect r = menu->childRect(more);
  hosttest::moveTo(screenPos(menu.get()).x + r.x1 + 10, screenPos(menu.get()).y + r.y1 + 4);
  wvw::WMenu* sub = more->getSubmenu();
  ASSERT_TRUE(pump.until([&] { return sub->isAttached(); }));
  // At the row's right edge, level with its top.
  EXPECT_EQ(screenPos(sub), screenPos(more) + Point(more->width(), 0));
  const Rect t = sub->childRect(inner[2].get());
  clickOn(sub, {t.x1 + 10, t.y1 + 4});
  EXPECT_EQ(log.rows, (std::vector<std::string>{"Third"}));
  // A press outside closes every popup.
  hosttest::click(1000, 800);
  EXPECT_TRUE(pump.until([&] { return !menu->isAttached() && !sub->isAttached(); }));
}

TEST_F(WMenuScreenTest, AMenuNearTheRightEdgeMovesLeftOntoTheScreen) {
  openWindow({100, 100});
  build();
  const Point at(1900, 30);
  menu->popup(true, &at, nullptr);
  ASSERT_TRUE(pump.until([&] { return menu->isAttached(); }));
  EXPECT_EQ(screenPos(menu.get()), Point(1920 - menu->width(), 30));
}

TEST_F(WMenuScreenTest, ScreenshotsOfAnOpenMenuWithItsSubmenuInLightAndDarkMode) {
  for (bool dark : {false, true}) {
    SCOPED_TRACE(StyleMode::name(dark));
    StyleMode mode(dark);
    openWindow({320, 240});
    build();
    show();
    // Highlight "More" and open its submenu with the keys.
    for (int i = 0; i < 3; i++)
      key(XK_Down);
    key(XK_Right);
    ASSERT_TRUE(pump.until([&] { return more->getSubmenu()->isAttached(); }));
    key(XK_Down);
    wvw::WMenu* sub = more->getSubmenu();
    const Point s = screenPos(sub);
    // The highlighted row's colours follow the mode.
    const wvw::WidgetStyle* style = wvw::getDefaultStyle();
    const plat::Color bg = style->colours[wvw::WidgetStyle::kBackground];
    const Point inMenu = screenPos(menu.get()) + Point(2, 2);
    settle();
    EXPECT_EQ(testsupport::grabWindow(tx::display, DefaultRootWindow(tx::display), inMenu.x, inMenu.y, 1, 1).at(0, 0),
              static_cast<uint32_t>((bg.red << 16) | (bg.green << 8) | bg.blue));
    screenshot(std::string("WMenu-submenu-") + StyleMode::name(dark),
               Rect(0, 0, s.x + sub->width() + 10, std::max(240, s.y + sub->height() + 10)));
    key(XK_Escape);
    EXPECT_TRUE(pump.until([&] { return !menu->isAttached(); }));
    reset();
  }
}

}  // namespace
