#include "zoz/MuMessageBox.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "os/AppInfo.h"
#include "os/OpenUrl.h"
#include "plat/Exception.h"
#include "ui/UiCatalogue.h"
#include "zoz/MuButtonBar.h"
#include "zoz/MuDialog.h"
#include "zoz/MuFrame.h"
#include "zoz/MuImage.h"
#include "zoz/MuLayout.h"
#include "zoz/MuText.h"
#include "zoz/wvw/tests/BarsTestUtil.h"

namespace zoz {
namespace {

using barstest::AppName;
using barstest::dumpTree;

class MessageBoxFixture : public ::testing::Test {
protected:
  MessageBoxFixture() { ui::registerTranslations(); }

  static HeadlessDialog* headless(MuMessageBox& box) { return static_cast<HeadlessDialog*>(box.dialog()); }

  barstest::HeadlessElements elements;
  AppName app{"WYL Permissions Creator\xc2\xae"};
};

TEST_F(MessageBoxFixture, FlagsChooseIconButtonsDefaultAndDialogFlags) {
  struct Case {
    uint32_t flags;
    const char* icon;      // null: no icon row
    const char* buttons;   // row order
    const char* defaults;  // the Return element, "-" for none
    uint32_t dialogFlags;  // a waiting box
  };
  const Case cases[] = {
      {0x10, "statusError", "ok", "ok", 0x53},
      {0x21 | 0x100, "statusQuestion", "cancel ok", "cancel", 0x53},
      {0x21, "statusQuestion", "cancel ok", "ok", 0x53},
      {0x04, nullptr, "no yes", "yes", 0x57},
      {0x34 | 0x800, "statusWarning", "no yes", "no", 0x57},
      {0x00, nullptr, "ok", "ok", 0x53},
      {0x50, "statusInfo", "ok", "ok", 0x53},
      {0x40, "statusInfo", "ok", "ok", 0x53},
      {0xF2, "statusInfo", "", "-", 0x53},  // an unknown button set has no buttons
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.flags);
    MuMessageBox box("Text", c.flags, nullptr, nullptr, true, nullptr);
    EXPECT_EQ(box.dialog()->getDialogFlags(), c.dialogFlags);
    EXPECT_EQ(MuMessageBox::dialogFlags(false, c.flags, true), c.dialogFlags);
    EXPECT_STREQ(MuMessageBox::iconName(c.flags), c.icon);
    if (c.icon) {
      ASSERT_NE(box.split(), nullptr);
      auto* icon = dynamic_cast<MuImage*>(box.dialog()->find("main.frame.split.icon"));
      ASSERT_NE(icon, nullptr);
      EXPECT_STREQ(icon->getImageName(), c.icon);
      EXPECT_EQ(box.dialog()->find("main.frame.split.info.msg"), box.msg());
      EXPECT_EQ(box.dialog()->getSize().x, 480);
    } else {
      EXPECT_EQ(box.split(), nullptr);
      EXPECT_EQ(box.dialog()->find("main.frame.info.msg"), box.msg());
      EXPECT_EQ(box.dialog()->getSize().x, 480 - 75);
    }
    std::string order;
    MuLayout* row = box.buttons()->row();
    for (int i = 0; i < row->getChildCount(); i++) {
      if (const char* name = row->getChild(i)->getName())
        order += std::string(order.empty() ? "" : " ") + name;
    }
    EXPECT_EQ(order, c.buttons);
    MuElement* def = box.dialog()->getKeyElement(MuDialog::KeyReturn);
    EXPECT_EQ(def ? def->getName() : "-", std::string(c.defaults));
    EXPECT_EQ(headless(box)->getFocusElement(), def);
    // Escape is nobody's: only the buttons and the window answer.
    EXPECT_EQ(box.dialog()->getKeyElement(MuDialog::KeyEscape), nullptr);
  }
}

TEST_F(MessageBoxFixture, DialogFlagsFollowWaitingAndOwnership) {
  struct Case {
    bool hasParent;
    uint32_t flags;
    bool wait;
    uint32_t dialogFlags;
  };
  for (const Case& c : {Case{false, 0x10, true, 0x53}, Case{true, 0x10, true, 0x53}, Case{true, 0x10, false, 0x4B},
                        Case{false, 0x10, false, 0x43}, Case{false, 0x04, false, 0x47},
                        Case{true, 0x04, false, 0x4F}, Case{true, 0x01, true, 0x53}}) {
    EXPECT_EQ(MuMessageBox::dialogFlags(c.hasParent, c.flags, c.wait), c.dialogFlags)
        << c.hasParent << " " << c.flags << " " << c.wait;
  }
  std::unique_ptr<MuDialog> owner(MuDialog::create("owner", "Owner", {300, 200}, 0, nullptr, nullptr));
  MuMessageBox withParent("Text", 0x10, owner.get(), nullptr, false, nullptr);
  EXPECT_EQ(withParent.dialog()->getDialogFlags(), 0x4Bu);
  int window = 0;
  MuMessageBox withOwnerWindow("Text", 0x10, nullptr, nullptr, false, &window);
  EXPECT_EQ(withOwnerWindow.dialog()->getDialogFlags(), 0x4Bu);
  EXPECT_EQ(withOwnerWindow.dialog()->getOwnerWindow(), &window);
}

TEST_F(MessageBoxFixture, EachButtonAnswersThroughItsTextAction) {
  struct Case {
    uint32_t flags;
    const char* button;
    bool answer;
  };
  for (const Case& c : {Case{0x10, "ok", true}, Case{0x21, "ok", true}, Case{0x21, "cancel", false},
                        Case{0x121, "ok", true}, Case{0x121, "cancel", false}, Case{0x04, "yes", true},
                        Case{0x04, "no", false}, Case{0x104, "yes", true}}) {
    SCOPED_TRACE(testing::Message() << std::hex << c.flags << " " << c.button);
    MuMessageBox box("Question?", c.flags, nullptr, "Title", true, nullptr);
    // Without a window the run does not wait: the box stays shown until answered.
    EXPECT_FALSE(box.run(true));
    EXPECT_TRUE(box.dialog()->isShown());
    MuElement* button = box.dialog()->find((std::string("main.buttons.") + c.button).c_str());
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->action("click", nullptr));
    EXPECT_EQ(box.result(), c.answer);
    EXPECT_FALSE(box.dialog()->isShown());
  }
}

TEST_F(MessageBoxFixture, ReturnClicksTheDefaultButton) {
  struct Case {
    uint32_t flags;
    bool answer;
  };
  for (const Case& c : {Case{0x10, true}, Case{0x21, true}, Case{0x121, false}, Case{0x04, true},
                        Case{0x204, false}}) {
    MuMessageBox box("Text", c.flags, nullptr, nullptr, true, nullptr);
    box.run(true);
    EXPECT_TRUE(box.dialog()->handleKey(MuDialog::KeyReturn));
    EXPECT_EQ(box.result(), c.answer) << std::hex << c.flags;
    EXPECT_FALSE(box.dialog()->isShown());
    EXPECT_FALSE(box.dialog()->handleKey(MuDialog::KeyEscape));
  }
}

TEST_F(MessageBoxFixture, ClosingTheWindowAnswersByTheButtonsThereAre) {
  struct Case {
    uint32_t flags;
    bool answer;
  };
  for (const Case& c : {Case{0x10, true}, Case{0x21, false}, Case{0x121, false}, Case{0x04, false},
                        Case{0x02, false}}) {
    MuMessageBox box("Text", c.flags, nullptr, nullptr, true, nullptr);
    box.run(true);
    EXPECT_TRUE(box.dialog()->close());
    EXPECT_EQ(box.result(), c.answer) << std::hex << c.flags;
    EXPECT_FALSE(box.dialog()->isShown());
  }
}

TEST_F(MessageBoxFixture, EveryRunStartsWithoutAnAnswer) {
  MuMessageBox box("Again?", 0x21, nullptr, nullptr, true, nullptr);
  box.run(true);
  box.dialog()->find("main.buttons.ok")->action("click", nullptr);
  EXPECT_TRUE(box.result());
  EXPECT_FALSE(box.run(true));
  EXPECT_TRUE(box.dialog()->isShown());
  EXPECT_FALSE(box.run(false));
  EXPECT_FALSE(box.dialog()->isShown());
}

TEST_F(MessageBoxFixture, ClicksOfOtherElementsAreNoAnswer) {
  MuMessageBox box("Text", 0x10, nullptr, nullptr, true, nullptr);
  box.run(true);
  box.dialog()->notify(box.msg(), kNotifyClicked);
  box.dialog()->notify(box.dialog(), kNotifyClicked);
  EXPECT_TRUE(box.dialog()->isShown());
  EXPECT_FALSE(box.result());
}

TEST_F(MessageBoxFixture, TitleJoinsTheDisplayNameAndTheTitle) {
  {
    MuMessageBox box("Text", 0, nullptr, nullptr, true, nullptr);
    EXPECT_STREQ(headless(box)->getTitle(), "WYL Permissions Creator");
  }
  {
    MuMessageBox box("Text", 0, nullptr, "Error", true, nullptr);
    EXPECT_STREQ(headless(box)->getTitle(), "WYL Permissions Creator - Error");
  }
  AppName empty("");
  MuMessageBox box("Text", 0, nullptr, "Error", true, nullptr);
  EXPECT_STREQ(headless(box)->getTitle(), "Error");
}

TEST_F(MessageBoxFixture, TheMessageIsPlainTextAndSetTextTakesMarkup) {
  MuMessageBox box("a <b>bold</b> & <a href=\"x\">link</a>", 0x10, nullptr, nullptr, true, nullptr);
  EXPECT_STREQ(box.msg()->getLabel(), "a &lt;b&gt;bold&lt;/b&gt; &amp; &lt;a href=&quot;x&quot;&gt;link&lt;/a&gt;");
  EXPECT_TRUE(box.msg()->links().empty());
  EXPECT_TRUE(box.msg()->isSelectable());
  EXPECT_EQ(box.msg()->getLinkCallback(), &plat::LinkCbOpenUrl::instance());
  box.setText("a <b>bold</b> &amp; <a href=\"https://example.invalid/\">link</a>");
  EXPECT_STREQ(box.msg()->getLabel(), "a <b>bold</b> &amp; <a href=\"https://example.invalid/\">link</a>");
  EXPECT_EQ(box.msg()->links(), std::vector<std::string>{"https://example.invalid/"});

  basictest::LinkRecorder links;
  box.setLinkCallback(&links);
  EXPECT_TRUE(box.msg()->action("click", "0"));
  EXPECT_EQ(links.hrefs, std::vector<std::string>{"https://example.invalid/"});
}

TEST_F(MessageBoxFixture, DetailsFollowABoldHeadlineAsPlainText) {
  MuMessageBox box("Text", 0x10, nullptr, nullptr, true, nullptr);
  box.setTextWithDetails("Cannot <save>", "line 1\n<line 2> & more");
  EXPECT_STREQ(box.msg()->getLabel(), "<b>Cannot &lt;save&gt;</b><br/><br/>line 1\n&lt;line 2&gt; &amp; more");
}

TEST_F(MessageBoxFixture, DumpOfAnErrorBox) {
  MuMessageBox box("Could not read the permissions.", 0x10, nullptr, nullptr, true, nullptr);
  box.run(true);
  // 480 wide (960 units), as high as its content: the frame (margin 8)
  // holds the 32-pixel icon and, 16 pixels right of it, the text centred
  // beside it; the button row follows below.
  EXPECT_EQ(dumpTree(box.dialog()),
            "[] dialog\n"
            "shown 1\nenabled 1\nlocked 0\npos 0,0\nsize 480,96\n"
            "element Dialog\nfixedsize 1\ndisableclose 0\nnohide 1\nmodal 1\nabsfixedsize 0\n"
            "[main] layout\n"
            "shown 1\nenabled 1\nlocked 0\npos 8,8\nsize 464,80\n"
            "element Layout\ntype Vertical\n"
            "[main.frame] frame\n"
            "shown 1\nenabled 1\nlocked 0\npos 0,0\nsize 464,48\n"
            "element Frame\ntype Plain\nmargin 8,8\n"
            "[main.frame.split] layout\n"
            "shown 1\nenabled 1\nlocked 0\npos 8,8\nsize 448,32\n"
            "element Layout\ntype Horizontal\n"
            "[main.frame.split.icon] image\n"
            "shown 1\nenabled 1\nlocked 0\npos 0,0\nsize 32,32\n"
            "element Image\nvalue statusError\nimSize 32,32\n"
            "[main.frame.split.info] layout\n"
            "shown 1\nenabled 1\nlocked 0\npos 48,8\nsize 400,15\n"
            "element Layout\ntype Vertical\n"
            "[main.frame.split.info.msg] text\n"
            "shown 1\nenabled 1\nlocked 0\npos 0,0\nsize 400,15\n"
            "label Could not read the permissions.\n"
            "element Text\n"
            "[main.buttons] layout\n"
            "shown 1\nenabled 1\nlocked 0\npos 0,56\nsize 464,24\n"
            "element Layout\ntype Horizontal\n"
            "[main.buttons] spacer\n"
            "0,0 388x24\n"
            "[main.buttons.ok] button\n"
            "shown 1\nenabled 1\nlocked 0\npos 396,0\nsize 68,24\nlabel OK\n"
            "element Button\ntype Normal\n");
}

// A headless dialog whose showing fails, as a modal run can.
class FailingDialog : public HeadlessDialog {
public:
  using HeadlessDialog::HeadlessDialog;
  static MuDialog* factory(const char* name, const char* title, Size size, uint32_t flags, MuDialog* parentDialog,
                           void* ownerWindow) {
    return new FailingDialog(name, title, size, flags, parentDialog, ownerWindow);
  }
  void setShown(bool show) override {
    HeadlessDialog::setShown(show);
    if (show)
      throw plat::Exception("select failed");
  }
};

TEST_F(MessageBoxFixture, AFailedRunHidesTheDialogBeforeTheErrorPassesOn) {
  MuDialogFactory saved = muDialogFactory;
  muDialogFactory = FailingDialog::factory;
  {
    MuMessageBox box("Text", 0x10, nullptr, nullptr, true, nullptr);
    EXPECT_THROW(box.run(true), plat::Exception);
    EXPECT_FALSE(box.dialog()->isShown());
  }
  muDialogFactory = saved;
}

TEST_F(MessageBoxFixture, AFailedConstructionReleasesTheDialog) {
  const size_t registered = Zoz::instance()->registry().size();
  for (MuTextFactory* hook : {&muTextFactory}) {
    MuTextFactory saved = *hook;
    *hook = nullptr;
    try {
      MuMessageBox box("Text", 0x10, nullptr, nullptr, true, nullptr);
      FAIL() << "built without a text hook";
    } catch (const plat::AssertionFail& e) {
      EXPECT_STREQ(e.expression(), "muTextFactory");
    }
    *hook = saved;
  }
  muButtonFactory = nullptr;
  EXPECT_THROW(MuMessageBox("Text", 0x10, nullptr, nullptr, true, nullptr), plat::AssertionFail);
  EXPECT_EQ(Zoz::instance()->registry().size(), registered);
}

}  // namespace
}  // namespace zoz
