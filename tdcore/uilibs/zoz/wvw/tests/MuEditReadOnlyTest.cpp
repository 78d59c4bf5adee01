// A read-only edit element: the flag reaches its widget, its dump says so,
// the "settext" action and every key and paste of the user are refused
// without a notification, and selecting and copying still work.
#include <X11/keysym.h>

#include "ValueElementsTestUtil.h"
#include "zoz/MuEdit.h"

namespace zoz {
namespace {

using namespace zoztest;

class ReadOnlyEditElement : public ValueDialog {
protected:
  ReadOnlyEditElement() {
    edit = MuEdit::create(box, "perm", nullptr, MuEdit::kText, 0);
    edit->setText("alice:f");
    show();
    host.focused = true;
  }
  wvw::WEdit& widget() { return static_cast<MuEditWvw*>(edit)->edit(); }
  void chord(unsigned modifier, unsigned keysym) {
    host.keysDown.insert(modifier);
    press(widget(), keysym);
    host.keysDown.erase(modifier);
  }

  MuEdit* edit;
};

TEST_F(ReadOnlyEditElement, TheFlagReachesTheWidgetAndTheDump) {
  EXPECT_FALSE(edit->isReadOnly());
  EXPECT_FALSE(widget().isReadOnly());
  const std::string editable = edit->dump();
  edit->setReadOnly(true);
  EXPECT_TRUE(edit->isReadOnly());
  EXPECT_TRUE(widget().isReadOnly());
  EXPECT_EQ(edit->dump(), editable + "readonly 1\n");
  edit->setReadOnly(false);
  EXPECT_FALSE(widget().isReadOnly());
  EXPECT_EQ(edit->dump(), editable);
}

TEST_F(ReadOnlyEditElement, TheUserChangesNothingAndNothingIsNotified) {
  edit->setReadOnly(true);
  host.clipboard = "zqpasted:d";
  EXPECT_FALSE(edit->action("settext", "zqother:d"));
  widget().moveCursorTo(7, false);
  for (unsigned k : {unsigned(','), unsigned('b'), unsigned(XK_BackSpace), unsigned(XK_Delete)})
    press(widget(), k);
  chord(XK_Control_L, 'v');
  edit->setSelection(0, -1);
  press(widget(), 'x');
  EXPECT_STREQ(edit->getText(), "alice:f");
  EXPECT_TRUE(observer.log.empty());

  // Selecting and copying are the user's still.
  edit->setSelection(0, 5);
  chord(XK_Control_L, 'c');
  EXPECT_EQ(host.clipboard, "alice");
  chord(XK_Control_L, 'a');
  int length = 0;
  EXPECT_EQ(edit->getSelection(&length), 0);
  EXPECT_EQ(length, 7);

  // The program still sets the text, silently.
  edit->setText("zqnew:v");
  EXPECT_STREQ(edit->getText(), "zqnew:v");
  EXPECT_TRUE(observer.log.empty());

  // Editable again: the action and typing change the text and notify.
  edit->setReadOnly(false);
  EXPECT_TRUE(edit->action("settext", "zqother:d"));
  press(widget(), 'x');
  EXPECT_STREQ(edit->getText(), "zqother:dx");
  EXPECT_EQ(observer.take(), (std::vector<std::string>{"box.perm 0", "box.perm 0"}));
}

}  // namespace
}  // namespace zoz
