/*
 * Tests MuChoice through its wvw binding. Each test gets a shown dialog with a non-editable choice
 * "level" whose items are 10 "A" and 20 "B". The tests drive it by setters, by named text actions,
 * or by the widget's own menu and arrow keys. Results are read back through the selected id and
 * text, the dump and item strings, and the fixture observer's log. Setters must leave that log
 * empty, while actions and changes made by the user add entries.
 */
#include <X11/keysym.h>

#include "ValueElementsTestUtil.h"
#include "zoz/MuChoice.h"

namespace zoz {
namespace {

using namespace zoztest;

class ChoiceTest : public ValueDialog {
protected:
  ChoiceTest() {
    // Flags 0 make a plain, non-editable choice, and items join the menu in the order they are
    // added, so A comes before B.
    choice = MuChoice::create(box, "level", "&Level", 0);
    choice->addItem(10, "A");
    choice->addItem(20, "B");
    show();
  }
  // The cast holds only because the factory returns the wvw binding; the helper unwraps its
  // label-and-choice widget to the inner WChoice.
  wvw::WChoice& widget() { return static_cast<MuChoiceWvw*>(choice)->widget().choice(); }
  // The user picks the menu row of the item with that caption.
  void pick(const char* caption) {
    // The first row whose caption matches exactly is activated, as a user's pick would be.
    for (wvw::WMenuItem* row : widget().list().items()) {
      if (strcmp(row->caption().getText(), caption) == 0) {
        widget().activated(row);
        return;
      }
    }
    ADD_FAILURE() << "no row " << caption;
  }
  // For example, expectedDump(20, "B") is the common element head followed by "element
  // Choice\nvalue 20\nvaluestr B\n".
  std::string expectedDump(int value, const char* text) {
    return elementHead(choice, "&Level") + "element Choice\nvalue " + std::to_string(value) +
           "\nvaluestr " + text + "\n";
  }

  MuChoice* choice;
};

TEST_F(ChoiceTest, SettersAreSilentAndTheDumpShowsIdAndText) {
  // A fresh choice has no selection: id -1 and empty text.
  EXPECT_EQ(choice->dump(), expectedDump(-1, ""));
  EXPECT_EQ(choice->itemCount(), 2);
  choice->setSelected(20);
  EXPECT_EQ(choice->getSelected(), 20);
  EXPECT_STREQ(choice->getSelectedText(), "B");
  EXPECT_EQ(choice->dump(), expectedDump(20, "B"));
  choice->setSelectedText("Free text");
  // Text that matches no caption is kept as the text, but the id drops to -1.
  EXPECT_EQ(choice->dump(), expectedDump(-1, "Free text"));
  choice->setSelected(99);
  // An id with no item clears both the id and the text.
  EXPECT_EQ(choice->dump(), expectedDump(-1, ""));
  EXPECT_STREQ(choice->typeName(), "choice");
  EXPECT_TRUE(observer.log.empty());
}

TEST_F(ChoiceTest, TextActionsNotifyExactlyOnce) {
  struct Case {
    const char* name;
    const char* argument;
    bool answer;
    int selected;
    std::vector<std::string> log;
  };
  // Rows run in order on one choice, so each starts from the previous row's selection. Only click
  // logs code 1, and null arguments or an unknown action are refused without a log entry.
  const Case cases[] = {
      {"select", "20", true, 20, {"box.level 0"}},   {"settext", "A", true, 10, {"box.level 0"}},
      {"settext", "A", true, 10, {"box.level 0"}},    // unchanged text: the action still tells
      {"select", "junk", true, -1, {"box.level 0"}},  // no number is id 0, which has no item
      {"click", nullptr, true, -1, {"box.level 1"}}, {"select", nullptr, false, -1, {}},
      {"settext", nullptr, false, -1, {}},           {"pressenter", "1", false, -1, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.name) + " " + (k.argument ? k.argument : "null"));
    EXPECT_EQ(choice->action(k.name, k.argument), k.answer);
    EXPECT_EQ(choice->getSelected(), k.selected);
    // Each row's log is compared on its own, so take must hand over only what came since its last
    // call.
    EXPECT_EQ(observer.take(), k.log);
  }
}

TEST_F(ChoiceTest, ActionsAreRefusedWhenDisabledOrLockedAndClickWhenHidden) {
  choice->setEnabled(false);
  // Disabled and locked each refuse text actions; being hidden refuses click, but select still
  // works.
  EXPECT_FALSE(choice->action("select", "10"));
  choice->setEnabled(true);
  choice->setLocked(true);
  EXPECT_FALSE(choice->action("settext", "A"));
  choice->setLocked(false);
  choice->setShown(false);
  EXPECT_FALSE(choice->action("click", nullptr));
  EXPECT_TRUE(choice->action("select", "10"));  // selecting does not ask for visibility
  EXPECT_EQ(choice->getSelected(), 10);
  EXPECT_EQ(observer.take(), std::vector<std::string>{"box.level 0"});
}

TEST_F(ChoiceTest, ItemsAreListedInMenuOrderAndShownLiterally) {
  EXPECT_EQ(choice->dumpItems(), "10:A\n20:B\n");
  choice->addItem(10, "R&D");  // replaces, keeps the count, goes to the end of the menu
  EXPECT_EQ(choice->itemCount(), 2);
  // Replacing id 10 moved it after 20, and the ampersand is kept as plain text.
  EXPECT_EQ(choice->dumpItems(), "20:B\n10:R&D\n");
  choice->setSelected(10);
  EXPECT_STREQ(choice->getSelectedText(), "R&D");
  EXPECT_EQ(choice->dump(), expectedDump(10, "R&D"));
  // Removing an id that has no item changes nothing.
  choice->removeItem(77);
  choice->removeItem(20);
  EXPECT_EQ(choice->dumpItems(), "10:R&D\n");
  choice->clearItems();
  EXPECT_EQ(choice->dumpItems(), "");
  EXPECT_EQ(choice->itemCount(), 0);
  EXPECT_STREQ(choice->getSelectedText(), "R&D");  // items do not change the text
  // With no items left the id falls to -1, while the text stays.
  EXPECT_EQ(choice->getSelected(), -1);
}

TEST_F(ChoiceTest, TwoItemsWithOneCaptionSelectTheSmallerId) {
  choice->addItem(5, "B");
  choice->setSelected(20);
  // Selecting 20 shows the caption "B", and that text maps back to the smallest id that has it,
  // here 5.
  EXPECT_EQ(choice->getSelected(), 5);
}

TEST_F(ChoiceTest, UserPicksAndArrowKeysNotifyWhenTheTextChanges) {
  pick("B");
  pick("B");  // already shown: nothing changes, nothing is told
  pick("A");
  press(widget().field(), XK_Down);
  EXPECT_STREQ(choice->getSelectedText(), "B");
  press(widget().field(), XK_Up);
  EXPECT_STREQ(choice->getSelectedText(), "A");
  // The four entries come from picking B, picking A, Down to B and Up to A; the repeated pick of B
  // adds none.
  EXPECT_EQ(observer.take(),
            (std::vector<std::string>{"box.level 0", "box.level 0", "box.level 0", "box.level 0"}));
}

TEST_F(ChoiceTest, TheCaptionIsShownUnchangedAndTakesTheLabelWidths) {
  wvw::WLabelChoice& w = static_cast<MuChoiceWvw*>(choice)->widget();
  EXPECT_STREQ(w.caption().getText(), "&Level");
  EXPECT_EQ(choice->captionWidth(), w.caption().preferredWidth());
  // The gap between caption and field is the LabelGap metric, and setLabelWidths passes 80 and -1
  // through unchanged.
  EXPECT_EQ(static_cast<int>(w.spacing()), Zoz::metric(Zoz::LabelGap));
  choice->setLabelWidths(80, -1);
  EXPECT_EQ(w.captionWidthSetting(), 80);
  EXPECT_EQ(w.controlWidthSetting(), -1);
  EXPECT_FALSE(widget().isEditable());
}

TEST_F(ChoiceTest, AnEditableChoiceSelectsItsTextAndTypingIsNotTold) {
  MuChoice* editable =
      MuChoice::create(box, "scheme", "Scheme", MuChoice::kEditable | MuChoice::kAutocomplete);
  editable->addItem(1, "System");
  wvw::WChoice& w = static_cast<MuChoiceWvw*>(editable)->widget().choice();
  EXPECT_TRUE(w.isEditable());
  editable->setSelected(1);
  // Selecting an item in an editable choice selects its whole text, "System", from 0 to 6.
  EXPECT_EQ(w.field().selectionStart(), 0);
  EXPECT_EQ(w.field().selectionEnd(), 6);
  w.field().replaceSelection("Cloud", 0);
  EXPECT_STREQ(editable->getSelectedText(), "Cloud");
  // Typed text that names no item leaves the id at -1, and typing adds nothing to the log.
  EXPECT_EQ(editable->getSelected(), -1);
  editable->setSelectedText("CloudSso");
  // setSelectedText also selects the new text, so the selection ends at its length, 8.
  EXPECT_EQ(w.field().selectionEnd(), 8);
  EXPECT_TRUE(observer.log.empty());
}

}  // namespace
}  // namespace zoz
