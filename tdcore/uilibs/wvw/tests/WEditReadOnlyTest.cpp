// A read-only edit: every change the user would make is refused (keys,
// pasting by key and from the menu, the editing calls), while moving the
// cursor, selecting with keys and the pointer, and copying still work.
#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "PopupTestUtil.h"
#include "WvwTestUtil.h"
#include "loc/Localize.h"
#include "loc/TransMap.h"
#include "plat/Utf8.h"
#include "rfb/Keysyms.h"
#include "tdutil/Font.h"
#include "wvw/WEdit.h"
#include "wvw/WEditAutocomplete.h"
#include "wvw/WEditMenu.h"

namespace {

using rfb::Point;

// Counts what the edit asks it, and lets everything pass.
struct CountingFilter : wvw::WEdit::Filter {
  // Counts each time the edit asks. A count of 0 at the end proves read-only refuses before the
  // filter is consulted.
  bool accept(wvw::WEdit*, const char*, unsigned) override {
    asked++;
    return true;
  }
  int asked = 0;
};

class ReadOnlyEdit : public ::testing::Test {
protected:
  // The text "alice:f" is 7 bytes. The log is cleared last, so changes() counts only what a test
  // itself causes.
  ReadOnlyEdit() : edit(64, "alice:f", true) {
    loc::Localize::instance().setLocales({"en"}, &translations);
    edit.resize({160, 24});
    host.attach(&edit);
    edit.setFilter(&filter);
    edit.setReadOnly(true);
    host.log.clear();
  }
  // Detaches whatever widget is attached at that point. The autocomplete test reattaches edit
  // before returning.
  ~ReadOnlyEdit() override { host.detach(); }

  void press(unsigned keysym) { wvwtest::pressKey(edit, keysym); }
  void chord(std::initializer_list<unsigned> modifiers, unsigned keysym) {
    wvwtest::chordKey(host, edit, modifiers, keysym);
  }
  void type(const char* utf8) { wvwtest::typeText(edit, utf8); }
  // The edit as the user sees it: text, then cursor and anchor.
  std::string state() const {
    // Example: cursor 5 with anchor 7 on the initial text gives "alice:f 5/7".
    return std::string(edit.getText()) + " " + std::to_string(edit.getCursor()) + "/" +
           std::to_string(edit.getAnchor());
  }
  int changes() const {
    int n = 0;
    for (const std::string& s : host.log)
      n += s.rfind("host changed", 0) == 0;
    return n;
  }
  // x of the caret before byte offset i, in widget coordinates.
  int caretX(int i) {
    const tdutil::Font* font = edit.getStyle()->font;
    // Sums the text margin, the scroll offset and the width of the first i bytes. Pointer calls
    // add 1, which lands just right of that boundary and maps to offset i.
    return wvw::WEdit::kTextMarginX + edit.getScrollOffset() + font->textWidth(edit.getText(), edit.getText() + i);
  }
  // y 12 is the vertical middle of the 24-pixel-high edit.
  void pointer(int x, rfb::u32 mask) { edit.pointerEvent(Point(x, 12), mask); }

  wvwtest::FakeClockManager timers;
  loc::TransMap translations;
  wvwtest::PopupRoot root;
  wvwtest::PopupHost host{{200, 40}, &root, Point(0, 0)};
  CountingFilter filter;
  wvw::WEdit edit;
};

TEST_F(ReadOnlyEdit, NoKeyNorPasteNorEditingCallChangesTheText) {
  struct Case {
    const char* name;
    int start;  // the selection [start, end) put first; the cursor alone
    int end;    // at start when they are equal
    std::function<void()> act;
    int bells;  // the refusals that are heard
  };
  // bells counts refusals heard: each of the 6 characters in ",bob:f" rings once. The direct calls
  // and the menu's Paste ring none.
  const Case cases[] = {
      {"typing at the end", 7, 7, [this] { type(",bob:f"); }, 6},
      {"typing over a selection", 0, 5, [this] { type("bob"); }, 3},
      {"BackSpace", 7, 7, [this] { press(XK_BackSpace); }, 1},
      {"BackSpace over a selection", 0, 7, [this] { press(XK_BackSpace); }, 1},
      {"Delete", 0, 0, [this] { press(XK_Delete); }, 1},
      {"Delete over a selection", 2, 5, [this] { press(XK_Delete); }, 1},
      {"Ctrl-V", 7, 7, [this] { chord({XK_Control_L}, 'v'); }, 1},
      {"Ctrl-V over everything", 0, 7, [this] { chord({XK_Control_L}, 'V'); }, 1},
      {"paste", 0, 7, [this] { EXPECT_FALSE(edit.paste(&edit)); }, 0},
      {"replaceSelection", 0, 7, [this] { EXPECT_FALSE(edit.replaceSelection("x", 'x')); }, 0},
      {"deleteForward", 3, 3, [this] { EXPECT_FALSE(edit.deleteForward()); }, 0},
      {"deleteBackward", 3, 3, [this] { EXPECT_FALSE(edit.deleteBackward()); }, 0},
      {"the menu's Paste", 7, 7, [this] { edit.editMenuAction(wvw::WEditMenu::kPaste); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cases share one edit, so the clipboard, the bell count and the log are reset each time.
    host.clipboard = "zqpasted:d";
    host.bells = 0;
    host.log.clear();
    if (c.start == c.end)
      edit.moveCursorTo(c.start, false);
    else
      edit.setSelection(c.start, c.end);
    // The snapshot covers the text, the cursor and the anchor, so a moved cursor would fail the
    // check as well.
    const std::string before = state();
    c.act();
    EXPECT_EQ(state(), before);
    EXPECT_EQ(changes(), 0);
    EXPECT_EQ(host.bells, c.bells);
  }
  // Across all thirteen cases the filter was never asked.
  EXPECT_EQ(filter.asked, 0);
}

TEST_F(ReadOnlyEdit, KeysStillMoveSelectAndCopy) {
  edit.moveCursorTo(7, false);
  chord({XK_Shift_L}, XK_Left);
  chord({XK_Shift_L}, XK_Left);
  // Two Shift-Left presses from 7 leave cursor 5 and anchor 7, so Ctrl-C copies bytes 5 to 7,
  // ":f".
  EXPECT_EQ(state(), "alice:f 5/7");
  chord({XK_Control_L}, 'c');
  EXPECT_EQ(host.clipboard, ":f");
  chord({XK_Shift_L}, XK_Home);
  EXPECT_EQ(state(), "alice:f 0/7");
  press(XK_Right);
  // Right without Shift drops the anchor and moves the cursor from 0 to 1.
  EXPECT_EQ(state(), "alice:f 1/1");
  chord({XK_Control_L, XK_Shift_L}, XK_Right);
  // Ctrl-Shift-Right stops at 5, before ':', while the anchor stays at 1.
  EXPECT_EQ(state(), "alice:f 5/1");
  chord({XK_Control_L}, 'a');
  EXPECT_EQ(state(), "alice:f 7/0");
  chord({XK_Control_L}, 'c');
  EXPECT_EQ(host.clipboard, "alice:f");
  EXPECT_EQ(host.bells, 0);
  EXPECT_EQ(changes(), 0);
}

TEST_F(ReadOnlyEdit, ThePointerStillSelectsAndADoubleClickSelectsAll) {
  host.paintAll();
  pointer(caretX(1) + 1, 1);
  pointer(caretX(5) + 1, 1);
  pointer(caretX(5) + 1, 0);
  EXPECT_EQ(state(), "alice:f 5/1");
  // 600 ms keeps the next click apart from the drag. The two clicks 100 ms apart then form a
  // double click, which selects all and gives 7/0.
  timers.advanceMs(600);
  pointer(caretX(2) + 1, 1);
  pointer(caretX(2) + 1, 0);
  timers.advanceMs(100);
  pointer(caretX(2) + 1, 1);
  pointer(caretX(2) + 1, 0);
  EXPECT_EQ(state(), "alice:f 7/0");
  EXPECT_TRUE(edit.copy(&edit));
  EXPECT_EQ(host.clipboard, "alice:f");
  EXPECT_EQ(changes(), 0);
}

TEST_F(ReadOnlyEdit, TheMenuOffersNoPasteUntilTheEditIsEditableAgain) {
  auto rightClick = [&] {
    edit.pointerEvent(Point(30, 10), 4);
    edit.pointerEvent(Point(30, 10), 0);
  };
  rightClick();
  ASSERT_NE(edit.getMenu(), nullptr);
  EXPECT_NE(edit.getMenu()->copyItem(), nullptr);
  EXPECT_EQ(edit.getMenu()->pasteItem(), nullptr);
  EXPECT_NE(edit.getMenu()->selectAllItem(), nullptr);
  // Hides the menu before the next right click opens it again.
  edit.getMenu()->show(false, Point(0, 0), &edit);

  edit.setReadOnly(false);
  rightClick();
  ASSERT_NE(edit.getMenu(), nullptr);
  ASSERT_NE(edit.getMenu()->pasteItem(), nullptr);
  host.clipboard = "zqpasted:d";
  // The paste below replaces all of "alice:f", which shows that -1 selects through to the end.
  edit.setSelection(0, -1);
  edit.getMenu()->pasteItem()->activated(edit.getMenu()->pasteItem());
  EXPECT_STREQ(edit.getText(), "zqpasted:d");
}

TEST_F(ReadOnlyEdit, SetTextStillSetsAndEditableAgainTakesTyping) {
  edit.setText("zqnew:v", true);
  EXPECT_STREQ(edit.getText(), "zqnew:v");
  // setText still counts as one change on a read-only edit.
  EXPECT_EQ(changes(), 1);
  edit.setReadOnly(false);
  type(",b");
  EXPECT_STREQ(edit.getText(), "zqnew:v,b");
  // The two typed characters ask the filter once each.
  EXPECT_EQ(filter.asked, 2);
  EXPECT_EQ(host.bells, 0);
}

TEST_F(ReadOnlyEdit, AnAutocompletingEditCompletesNothing) {
  wvw::WEditAutocomplete completing(64, false);
  completing.resize({160, 24});
  host.detach();
  host.attach(&completing);
  completing.setCompletions({"serverside"}, false);
  completing.setText("server", true);
  completing.setReadOnly(true);
  completing.moveCursorTo(5, false);
  auto pressOn = [&](unsigned keysym) {
    completing.handleKey(keysym, true);
    completing.handleKey(keysym, false);
  };
  // Right brings the cursor to the end, where an editable one completes.
  pressOn(XK_Right);
  // Read-only: 's' at the end inserts nothing and completes nothing, so the cursor stays at 6.
  pressOn('s');
  EXPECT_STREQ(completing.getText(), "server");
  EXPECT_EQ(completing.getCursor(), 6);
  EXPECT_FALSE(completing.hasSelection());
  completing.setReadOnly(false);
  completing.moveCursorTo(5, false);
  pressOn(XK_Right);
  EXPECT_STREQ(completing.getText(), "serverside");
  host.detach();
  host.attach(&edit);
}

TEST_F(ReadOnlyEdit, TakesNoDropOfText) {
  char textType[] = "text/plain";
  char utf8Type[] = "UTF8_STRING";
  // A read-only edit refuses both text types.
  EXPECT_FALSE(edit.canAcceptDrop({textType, utf8Type}));
}

TEST_F(ReadOnlyEdit, DrawsTheDisabledBackgroundWithTheTextInItsEnabledColour) {
  wvw::WidgetStyle style = *wvw::getDefaultStyle();
  style.colours[wvw::WidgetStyle::kContentBg] = {255, 255, 255};
  style.colours[wvw::WidgetStyle::kDisabledContentBg] = {200, 200, 200};
  style.colours[wvw::WidgetStyle::kText] = {200, 0, 0};
  style.colours[wvw::WidgetStyle::kDisabledText] = {0, 0, 200};
  edit.setStyle(&style);
  auto count = [&](rfb::u32 rgb) {
    int n = 0;
    for (int y = 0; y < edit.height(); y++)
      for (int x = 0; x < edit.width(); x++)
        n += host.pixel(x, y) == rgb;
    return n;
  };
  host.focused = false;
  host.paintAll();
  // 0xc8c8c8 is the disabled background {200,200,200}. More than 10 pixels show the enabled text
  // colour 0xc80000, and none show the disabled 0x0000c8.
  EXPECT_EQ(host.pixel(3, 3), 0xc8c8c8u);
  EXPECT_GT(count(0xc80000), 10);
  EXPECT_EQ(count(0x0000c8), 0);
  edit.setReadOnly(false);
  host.paintAll();
  EXPECT_EQ(host.pixel(3, 3), 0xffffffu);
  // The style is a local, so the edit stops pointing at it before it goes out of scope.
  edit.setStyle(nullptr);
}

}  // namespace
