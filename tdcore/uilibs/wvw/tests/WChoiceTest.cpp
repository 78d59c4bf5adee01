/*
 * Tests WChoice: a text field and a drop-down button on one row, a set of items tagged with ids,
 * and the popup list the button opens. ChoiceFixture makes a choice 150 wide at its preferred
 * height in a PopupHost that sits at screen (400, 300) on a PopupRoot. The root records each popup
 * it shows, with its screen position and grab. changes() counts the host's "changed" entries for
 * the choice, which is how the tests measure reported text changes. The editable variant checks
 * field focus, whole-text selection and autocompletion.
 */
#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ControlTestUtil.h"
#include "PopupTestUtil.h"
#include "wvw/WChoice.h"

namespace {

using rfb::Point;
using rfb::Rect;
using wvwtest::PopupHost;
using wvwtest::PopupRoot;

class ChoiceFixture : public ::testing::Test {
protected:
  explicit ChoiceFixture(bool editable = false) : choice(nullptr, editable, 255) {
    choice.resize({150, choice.preferredSize().y});
    host.targetName = [this](wvw::Widget* t) { return t == &choice ? std::string("choice") : std::string("?"); };
    host.attach(&choice);
    host.log.clear();
  }
  void fill() {
    choice.addItem(2, "two");
    choice.addItem(1, "one");
    choice.addItem(3, "three");
  }
  int changes() {
    int n = 0;
    for (const std::string& s : host.log)
      n += s == "host changed choice";
    return n;
  }
  void press(wvw::Widget& w, rfb::u32 keysym) {
    w.keyEvent(keysym, true, &w);
    w.keyEvent(keysym, false, &w);
  }
  void clickButton() { wvwtest::click(choice, Point(choice.width() - 5, 5)); }

  wvwtest::FakeClockManager timers;
  PopupRoot root;
  wvw::WChoice choice;
  PopupHost host{{300, 100}, &root, Point(400, 300)};
};

class EditableChoiceFixture : public ChoiceFixture {
protected:
  EditableChoiceFixture() : ChoiceFixture(true) {}
};

TEST_F(ChoiceFixture, FieldAndButtonShareTheRowWithTheButtonOnTop) {
  const int h = choice.field().preferredSize().y;
  EXPECT_EQ(choice.height(), h);
  // The button is the right-hand 19 pixels and the field runs 4 pixels under it, to 135; the
  // button is the last child, so it is drawn over the overlap.
  EXPECT_EQ(choice.childRect(&choice.field()), Rect(0, 0, 150 - 19 + 4, h));
  EXPECT_EQ(choice.childRect(&choice.button()), Rect(150 - 19, 0, 150, h));
  EXPECT_EQ(choice.childAt(choice.childCount() - 1), &choice.button());
  // List rows are the choice's width less 7: 143.
  EXPECT_EQ(choice.list().getMinWidth(), 150 - 7);
  EXPECT_EQ(choice.preferredSize(), Point(19, h));
  fill();
  int widest = 0;
  for (wvw::WMenuItem* row : choice.list().items())
    widest = std::max(widest, row->preferredSize().x);
  // The preferred width is the widest row plus 8 plus the 19-pixel button; with no items it is
  // just the button's 19.
  EXPECT_EQ(choice.preferredSize(), Point(widest + 8 + 19, h));
  // A choice that is not editable never takes the keyboard in its field.
  EXPECT_FALSE(choice.field().acceptsFocus());
  EXPECT_FALSE(choice.field().hasContextMenu());
}

TEST_F(ChoiceFixture, UpAndDownInTheFieldCycleThroughTheItemsByIdAndReportChanges) {
  fill();
  std::vector<std::string> seen;
  // Down steps through the items by id, 1, 2, 3, then wraps to 1, not in the row order two, one,
  // three.
  for (int i = 0; i < 4; i++) {
    choice.keyEvent(XK_Down, true, &choice.field());
    seen.push_back(choice.getText());
  }
  choice.setSelectedId(1);
  choice.keyEvent(XK_Up, true, &choice.field());
  seen.push_back(choice.getText());
  EXPECT_EQ(seen, (std::vector<std::string>{"one", "two", "three", "one", "three"}));
  EXPECT_EQ(changes(), 5);  // setSelectedId(1) found "one" already
  // A text that matches no item: Down gives the lowest id, Up the highest.
  choice.setText("none");
  EXPECT_EQ(choice.selectAdjacent(true), 1);
  choice.setText("none");
  EXPECT_EQ(choice.selectAdjacent(false), 3);
  choice.clearItems();
  // With no items, stepping returns -1.
  EXPECT_EQ(choice.selectAdjacent(true), -1);
}

TEST_F(ChoiceFixture, SelectionByIdAndByText) {
  fill();
  choice.setSelectedId(3);
  EXPECT_STREQ(choice.getText(), "three");
  EXPECT_EQ(choice.getSelectedId(), 3);
  host.log.clear();
  choice.setSelectedId(3);
  EXPECT_EQ(changes(), 0);  // same text
  // An unknown id empties the text and gives -1, one change; repeating it changes nothing, since
  // the text is already empty.
  choice.setSelectedId(42);
  EXPECT_STREQ(choice.getText(), "");
  EXPECT_EQ(choice.getSelectedId(), -1);
  EXPECT_EQ(changes(), 1);
  choice.setSelectedId(42);
  EXPECT_EQ(changes(), 1);
  choice.selectByText("two", 1);
  EXPECT_EQ(choice.getSelectedId(), 2);
  // A text that matches no caption falls back to the given id, 1.
  choice.selectByText("nothing", 1);
  EXPECT_EQ(choice.getSelectedId(), 1);
  // Two items with one caption: the lower id wins.
  choice.addItem(0, "one");
  // The text is still "one", and the new lower id 0 is now reported for it.
  EXPECT_EQ(choice.getSelectedId(), 0);
}

TEST_F(ChoiceFixture, AddingAnExistingIdReplacesItsRowAndItemsListInRowOrder) {
  fill();
  // Re-adding id 2 moves its row to the end with the new caption; getItems lists "id:caption" in
  // row order.
  choice.addItem(2, "deux");
  std::vector<std::string> items;
  choice.getItems(items);
  EXPECT_EQ(items, (std::vector<std::string>{"1:one", "3:three", "2:deux"}));
  EXPECT_EQ(choice.list().items().size(), 3u);
  choice.removeItem(1);
  // Removing an absent id changes nothing.
  choice.removeItem(99);
  items.clear();
  choice.getItems(items);
  EXPECT_EQ(items, (std::vector<std::string>{"3:three", "2:deux"}));
  // Captions lose their '&' markers.
  choice.addItem(5, "A&&B &Cat");
  // "&&" leaves a literal '&', and a single '&' is dropped.
  EXPECT_STREQ(choice.itemCaption(5), "A&B Cat");
}

TEST(WChoiceDeathTest, AListRowThatIsNoItemIsAFatalError) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  wvw::WChoice choice(nullptr, false, 10);
  // A menu item made straight in the list, not through addItem, has no item behind it, which
  // getItems treats as fatal.
  wvw::WMenuItem stray(&choice.list(), "stray", nullptr, false);
  std::vector<std::string> items;
  EXPECT_DEATH(choice.getItems(items), "Assertion 'j != items.end\\(\\)' failed");
}

TEST_F(ChoiceFixture, TheButtonOfAChoiceWithoutItemsOpensNothing) {
  // With no items, a click on the button shows no popup at all.
  clickButton();
  EXPECT_TRUE(root.log.empty());
}

TEST_F(ChoiceFixture, TheListOpensBelowTheChoiceAndAPointerPickChoosesAndCloses) {
  fill();
  choice.setSelectedId(1);
  host.log.clear();
  clickButton();
  ASSERT_TRUE(root.isShown(&choice.list()));
  // The list opens at the choice's screen origin moved down by its height, (400, 300 + height),
  // with a grab.
  EXPECT_EQ(root.shown[&choice.list()].pos, Point(400, 300 + choice.height()));
  EXPECT_TRUE(root.shown[&choice.list()].grab);
  // Rows as wide as the choice less 7, inside the menu's margins.
  EXPECT_EQ(choice.list().items()[0]->width(), 150 - 7);
  // The list is the row width plus 8 for the menu's margins.
  EXPECT_EQ(choice.list().width(), 150 - 7 + 8);
  // The rows keep the order the items were added in.
  wvw::WMenuItem* three = choice.list().items()[2];
  EXPECT_STREQ(three->caption().getText(), "three");
  PopupHost* list = root.host(&choice.list());
  const Rect r = choice.list().childRect(three);
  const Point p(r.x1 + 5, r.y1 + 3);
  // A move with no button highlights the row; the press and release then pick it, set the text,
  // report one change and close the list.
  choice.list().pointerEvent(p, 0);
  EXPECT_EQ(choice.list().getCurrent(), three);
  choice.list().pointerEvent(p, 1);
  choice.list().pointerEvent(p, 0);
  EXPECT_STREQ(choice.getText(), "three");
  EXPECT_EQ(changes(), 1);
  EXPECT_FALSE(root.isShown(&choice.list()));
  (void)list;
}

TEST_F(ChoiceFixture, KeysInTheListChooseTheHighlightedItem) {
  fill();
  // Return on the button opens the list, as a click does.
  press(choice.button(), XK_Return);  // the button fires on Return
  ASSERT_TRUE(root.isShown(&choice.list()));
  wvw::WRootMenu& list = choice.list();
  list.handleKey(XK_Down, true);
  list.handleKey(XK_Down, true);
  list.handleKey(XK_Up, true);
  list.handleKey(XK_Return, true);
  EXPECT_STREQ(choice.getText(), "one");  // rows: two, one, three
  EXPECT_FALSE(root.isShown(&list));
  // Escape closes without a choice.
  clickButton();
  list.handleKey(XK_Down, true);
  list.handleKey(XK_Escape, true);
  EXPECT_FALSE(root.isShown(&list));
  EXPECT_STREQ(choice.getText(), "one");
}

TEST_F(ChoiceFixture, ChoosingTheCurrentTextAgainReportsNoChange) {
  fill();
  choice.setSelectedId(2);
  host.log.clear();
  clickButton();
  choice.list().handleKey(XK_Return, true);  // the first row: two
  EXPECT_STREQ(choice.getText(), "two");
  // Picking the text already shown reports no change, though the list still closes.
  EXPECT_EQ(changes(), 0);
  EXPECT_FALSE(root.isShown(&choice.list()));
}

TEST_F(ChoiceFixture, KeysOnTheButtonWhileTheListIsShownAreSwallowed) {
  fill();
  clickButton();
  ASSERT_TRUE(root.isShown(&choice.list()));
  host.log.clear();
  for (rfb::u32 k : {XK_Down, XK_Up, XK_x, XK_Return})
    EXPECT_TRUE(choice.keyEvent(k, true, &choice.button()));
  EXPECT_TRUE(root.isShown(&choice.list()));
  EXPECT_TRUE(host.log.empty());
  // The button activated again: the list has no focus row, so the
  // activation passes on and the list stays.
  EXPECT_FALSE(choice.activated(&choice.button()));
  EXPECT_TRUE(root.isShown(&choice.list()));
  // Escape from the button closes the list.
  EXPECT_TRUE(choice.keyEvent(XK_Escape, true, &choice.button()));
  EXPECT_FALSE(root.isShown(&choice.list()));
}

TEST_F(EditableChoiceFixture, AnEditableChoiceSelectsTheWholeTextAfterAPickOrAStep) {
  fill();
  EXPECT_TRUE(choice.field().acceptsFocus());
  EXPECT_TRUE(choice.field().hasContextMenu());
  // A step selects the whole new text, "one": 0 to 3.
  choice.keyEvent(XK_Down, true, &choice.field());
  EXPECT_STREQ(choice.getText(), "one");
  EXPECT_EQ(choice.field().selectionStart(), 0);
  EXPECT_EQ(choice.field().selectionEnd(), 3);
  clickButton();
  choice.list().handleKey(XK_Return, true);
  EXPECT_STREQ(choice.getText(), "two");
  EXPECT_EQ(choice.field().selectionEnd(), 3);
  EXPECT_EQ(choice.field().selectionStart(), 0);
  // Moving the cursor drops the selection; selectAllText selects from 0 again.
  choice.field().moveCursorTo(1, false);
  choice.selectAllText();
  EXPECT_EQ(choice.field().selectionStart(), 0);
}

TEST_F(EditableChoiceFixture, TypingCompletesFromTheCaptionsWhenAsked) {
  fill();
  choice.setAutocomplete(true);
  // Completions follow id order, one, two, three, not the row order.
  EXPECT_EQ(choice.field().getCompletions(), (std::vector<std::string>{"one", "two", "three"}));
  choice.field().handleKey('t', true);
  // 't' completes to "two", the first caption in that order starting with it; "th" narrows to
  // "three".
  EXPECT_STREQ(choice.getText(), "two");
  choice.field().handleKey('h', true);
  EXPECT_STREQ(choice.getText(), "three");
  choice.setAutocomplete(false);
  EXPECT_TRUE(choice.field().getCompletions().empty());
}

TEST_F(ChoiceFixture, TooltipsGoToTheButtonAndToAFieldThatCannotBeTyped) {
  choice.setTooltip("pick one");
  EXPECT_STREQ(choice.getTooltip(), "pick one");
  // The tooltip goes to the button and to the field that cannot be typed in; an editable field
  // gets none.
  EXPECT_STREQ(choice.button().getTooltip(), "pick one");
  EXPECT_STREQ(choice.field().getTooltip(), "pick one");
  wvw::WChoice editable(nullptr, true, 10);
  editable.setTooltip("type");
  EXPECT_EQ(editable.field().getTooltip(), nullptr);
}

TEST_F(ChoiceFixture, DisablingTheChoiceDisablesItsParts) {
  choice.setEnabled(false);
  // Disabling the choice disables both field and button; enabling brings them back.
  EXPECT_FALSE(choice.field().isEnabled());
  EXPECT_FALSE(choice.button().isEnabled());
  choice.setEnabled(true);
  EXPECT_TRUE(choice.button().isEnabled());
}

}  // namespace
