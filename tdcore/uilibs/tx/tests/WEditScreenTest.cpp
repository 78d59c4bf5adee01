// GoogleTest comes before Xlib (see TxTestUtil.h).
#include "WidgetScreenTestUtil.h"

#include <X11/keysym.h>

#include "tx/TXAtoms.h"
#include "wvw/WEditMenu.h"
#include "wvw/WLabelWidget.h"
#include "wvw/WRootMenu.h"

namespace {

using rfb::Point;
using rfb::Rect;
using screentest::SpareKey;
using screentest::StyleMode;

// A labelled edit across a 360 x 44 window.
class WEditScreenTest : public screentest::ScreenTest {
protected:
  // The edit is capped at 8192 and placed with an 8 px margin inside the 360 x 44 window.
  void SetUp() override {
    ScreenTest::SetUp();
    field = std::make_unique<wvw::WLabelEdit>("Name:", 8192);
    canvas.addChildRect(field.get(), Rect(8, 8, 352, 36), nullptr);
  }
  // The base teardown runs first, closing popups and the window, before the field is detached and
  // freed.
  void TearDown() override {
    ScreenTest::TearDown();
    canvas.removeChild(field.get());
    field.reset();
  }
  wvw::WEdit& edit() { return field->edit(); }
  // Opens the window and clicks into the edit.
  void openAndFocus() {
    openWindow({360, 44});
    clickOn(&edit(), {5, 5});
    ASSERT_TRUE(edit().hasFocus());
  }
  // Polls for up to the pump's default 2000 ms.
  bool waitForText(const std::string& text) {
    return pump.until([&] { return text == edit().getText(); });
  }

  std::unique_ptr<wvw::WLabelEdit> field;
};

TEST_F(WEditScreenTest, RealKeysTypeTextWithANonAsciiCharacterAndADeadKey) {
  // Both keysyms get spare keycodes for the test's life, so xdotool can type the non-ASCII
  // character and the dead key.
  SpareKey eacute(XK_eacute, pump);
  SpareKey deadAcute(XK_dead_acute, pump);
  openAndFocus();
  ASSERT_TRUE(txtest::xdotool({"type", "--delay", "5", "Caf\xc3\xa9 ok"}));
  // The two BackSpaces delete "ok". The dead key followed by "e" must compose into the same
  // non-ASCII character as before.
  ASSERT_TRUE(txtest::xdotool({"key", "--delay", "5", "BackSpace", "BackSpace", "dead_acute", "e"}));
  EXPECT_TRUE(waitForText("Caf\xc3\xa9 \xc3\xa9")) << edit().getText();
  // Word moves and Shift selection with real keys.
  ASSERT_TRUE(txtest::xdotool({"key", "--delay", "5", "ctrl+Left", "shift+End"}));
  ASSERT_TRUE(pump.until([&] { return edit().hasSelection(); }));
  EXPECT_EQ(edit().selectionStart(), 6);
  EXPECT_EQ(edit().selectionEnd(), 8);
  // The typed Z replaces the selection.
  ASSERT_TRUE(txtest::xdotool({"type", "Z"}));
  EXPECT_TRUE(waitForText("Caf\xc3\xa9 Z"));
}

TEST_F(WEditScreenTest, CopyAndPasteGoThroughTheRealClipboard) {
  openAndFocus();
  edit().setText("copy me \xc3\xbc", true);
  // Copying must fill both CLIPBOARD and PRIMARY, as the two xclip reads check.
  ASSERT_TRUE(txtest::xdotool({"key", "--delay", "5", "ctrl+a", "ctrl+c"}));
  settle();
  EXPECT_EQ(txtest::XclipChild({"-o", "-selection", "clipboard"}, "").finish(), "copy me \xc3\xbc");
  EXPECT_EQ(txtest::XclipChild({"-o", "-selection", "primary"}, "").finish(), "copy me \xc3\xbc");

  // The offered text holds a tab and a trailing newline. The expected result after pasting lacks
  // both.
  txtest::XclipChild offer({"-quiet", "-i", "-selection", "clipboard"}, "from\txclip \xc3\xa4\n");
  // This waits until the clipboard owner is a window outside this process, meaning xclip has taken
  // ownership. Otherwise the paste could read the edit's own earlier copy.
  ASSERT_TRUE(pump.until([] {
    Window o = XGetSelectionOwner(tx::display, tx::atomClipboard());
    return o != None && !tx::findWindow(o);
  }));
  // End moves the caret past the text, so the paste appends.
  ASSERT_TRUE(txtest::xdotool({"key", "--delay", "5", "End", "ctrl+v"}));
  EXPECT_TRUE(waitForText("copy me \xc3\xbc" "fromxclip \xc3\xa4")) << edit().getText();
}

TEST_F(WEditScreenTest, PastingFromAnEmptyClipboardChangesNothing) {
  openAndFocus();
  edit().setText("keep", true);
  edit().setSelection(1, 3);
  // With no owner the clipboard is empty. XSync makes the server apply this before the key is
  // sent.
  XSetSelectionOwner(tx::display, tx::atomClipboard(), None, CurrentTime);
  XSync(tx::display, False);
  ASSERT_TRUE(txtest::xdotool({"key", "ctrl+v"}));
  // Nothing changes to poll for, so the test just waits a fixed time.
  settle(100);
  EXPECT_STREQ(edit().getText(), "keep");
  EXPECT_EQ(edit().selectionStart(), 1);
  EXPECT_EQ(edit().selectionEnd(), 3);
}

TEST_F(WEditScreenTest, TheRightClickMenuPastesWhatXclipOffers) {
  openAndFocus();
  edit().setText("abc", true);
  txtest::XclipChild offer({"-quiet", "-i", "-selection", "clipboard"}, "XYZ");
  ASSERT_TRUE(pump.until([] {
    Window o = XGetSelectionOwner(tx::display, tx::atomClipboard());
    return o != None && !tx::findWindow(o);
  }));
  // Button 3 opens the edit's context menu at 20,8 inside the edit.
  clickOn(&edit(), {20, 8}, 3);
  wvw::WEditMenu* menu = edit().getMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(pump.until([&] { return menu->rootMenu()->isAttached(); }));
  // The menu opened at the pointer.
  EXPECT_EQ(screenPos(menu->rootMenu()), screenPos(&edit()) + Point(20, 8));
  wvw::WMenuItem* paste = menu->pasteItem();
  const Rect r = menu->rootMenu()->childRect(paste);
  // Clicks 10,3 inside the paste row.
  clickOn(menu->rootMenu(), {r.x1 + 10, r.y1 + 3});
  EXPECT_TRUE(waitForText("abcXYZ")) << edit().getText();
  EXPECT_TRUE(pump.until([&] { return !menu->rootMenu()->isAttached(); }));
}

TEST_F(WEditScreenTest, ScreenshotsOfASelectionAndTheEditMenuInLightAndDarkMode) {
  for (bool dark : {false, true}) {
    SCOPED_TRACE(StyleMode::name(dark));
    StyleMode mode(dark);
    // The menu copies the style when it is made: a new edit for each mode.
    canvas.removeChild(field.get());
    field = std::make_unique<wvw::WLabelEdit>("Name:", 8192);
    canvas.addChildRect(field.get(), Rect(8, 8, 352, 36), nullptr);
    openAndFocus();
    edit().setText("Select part of this text", true);
    edit().setSelection(7, 11);
    settle();
    // The count of pixels equal to this selection colour must exceed 30, in both modes.
    const rfb::u32 selection = 0x3838c8;
    // The edit's origin is taken before the menu opens and is used to check where the menu lands.
    const Point e = screenPos(&edit());
    int selected = 0;
    testsupport::Screenshot shot = testsupport::grabWindow(tx::display, host->win());
    for (uint32_t p : shot.pixels)
      selected += p == selection;
    EXPECT_GT(selected, 30);
    screenshot(std::string("WEdit-selection-") + StyleMode::name(dark), Rect(0, 0, 360, 44));

    clickOn(&edit(), {40, 14}, 3);
    wvw::WEditMenu* menu = edit().getMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(pump.until([&] { return menu->rootMenu()->isAttached(); }));
    // The pointer rests on the first entry, which is highlighted.
    const Point m = screenPos(menu->rootMenu());
    EXPECT_EQ(m, e + Point(40, 14));
    screenshot(std::string("WEditMenu-") + StyleMode::name(dark),
               Rect(0, 0, std::max(360, m.x + menu->rootMenu()->width() + 8), m.y + menu->rootMenu()->height() + 8));
    key(XK_Escape);
    EXPECT_TRUE(pump.until([&] { return !menu->rootMenu()->isAttached(); }));
    // The window is closed so the next mode opens and focuses a new one.
    closeWindow();
  }
}

}  // namespace
