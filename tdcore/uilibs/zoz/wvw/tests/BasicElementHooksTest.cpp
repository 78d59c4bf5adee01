/*
 * Tests the basic element creators. Each creator must go through its factory hook, and when the
 * hook is cleared it must fail with the hook's name and add no child. The second test checks that
 * setters the program calls raise no reports to the dialog's observer and follow no links.
 */
#include <gtest/gtest.h>

#include <functional>

#include "BasicElementsTestUtil.h"
#include "plat/Exception.h"
#include "zoz/MuButton.h"
#include "zoz/MuFrame.h"
#include "zoz/MuImage.h"
#include "zoz/MuStatic.h"
#include "zoz/MuText.h"

namespace hookstest {

// Each creator without its hook fails with the hook's name and adds nothing;
// with it, the new element is its parent's child and of its own kind.
TEST(BasicElementHooksTest, CreatorsGoThroughTheirHooks) {
  // One row per creator: the hook's name, how to clear it, how to create through it, and the
  // expected type name.
  struct Case {
    const char* hook;
    std::function<void()> clear;
    std::function<zoz::MuElement*(zoz::MuContainer*)> create;
    const char* typeName;
  };
  const Case cases[] = {
      {"muStaticFactory", [] { zoz::muStaticFactory = nullptr; },
       [](zoz::MuContainer* p) {
         return zoz::MuStatic::create(p, "e", "text", zoz::MuStatic::Text);
       },
       "static"},
      {"muTextFactory", [] { zoz::muTextFactory = nullptr; },
       [](zoz::MuContainer* p) { return zoz::MuText::create(p, "e", "text", nullptr, false); },
       "text"},
      {"muButtonFactory", [] { zoz::muButtonFactory = nullptr; },
       [](zoz::MuContainer* p) {
         return zoz::MuButton::create(p, "e", "OK", zoz::MuButton::Normal, 0, 1);
       },
       "button"},
      {"muFrameFactory", [] { zoz::muFrameFactory = nullptr; },
       [](zoz::MuContainer* p) {
         return zoz::MuFrame::create(p, "e", "Title", zoz::MuFrame::Titled);
       },
       "frame"},
      {"muImageFactory", [] { zoz::muImageFactory = nullptr; },
       [](zoz::MuContainer* p) { return zoz::MuImage::create(p, "e", "accept", nullptr); },
       "image"},
  };
  for (const Case& c : cases) {
    // A fresh dialog for each case, so the child counts see only that case's elements.
    basictest::HostedDialog d;
    zoz::MuElement* made = c.create(d.column);
    EXPECT_EQ(d.column->getChildCount(), 1) << c.hook;
    EXPECT_EQ(d.column->getChild(0), made) << c.hook;
    EXPECT_EQ(made->getParent(), d.column) << c.hook;
    EXPECT_STREQ(made->typeName(), c.typeName);
    // The new element must be bound to a widget.
    EXPECT_NE(zoz::MuCommonWvw::getWidget(made, true), nullptr) << c.hook;
    // With the hook cleared, the same creation must throw.
    c.clear();
    try {
      c.create(d.column);
      ADD_FAILURE() << c.hook << ": no assertion";
    } catch (const plat::AssertionFail& e) {
      // The assertion's expression names the missing hook.
      EXPECT_STREQ(e.expression(), c.hook);
    }
    // Still one child, so the failed creation added nothing.
    EXPECT_EQ(d.column->getChildCount(), 1) << c.hook;
  }
}

// What the program sets is never reported: only the user's clicks are.
TEST(BasicElementHooksTest, SettersNotifyNothing) {
  basictest::HostedDialog d;
  basictest::EventLog log;
  d.dialog->setObserver(&log, true);
  basictest::LinkRecorder links;
  zoz::MuStatic* s = zoz::MuStatic::create(d.column, "s", "text", zoz::MuStatic::Text);
  zoz::MuText* t = zoz::MuText::create(d.column, "t", "text", &links, false);
  zoz::MuButton* b = zoz::MuButton::create(d.column, "b", "OK", zoz::MuButton::Normal, 0, 1);
  zoz::MuFrame* f = zoz::MuFrame::create(d.column, "f", nullptr, zoz::MuFrame::Plain);
  zoz::MuImage* i = zoz::MuImage::create(d.column, "i", nullptr, nullptr);
  // A text style with a changed size, applied to every element that takes a font.
  plat::Markup::Style big;
  big.size = 150;
  s->setText("other", true, true);
  s->setFont(big);
  t->setText("<div><a href=\"app://x\">x</a></div>");
  t->setFont(big);
  b->setLabel("&Other");
  b->setImage("accept", {16, 16}, 0);
  b->setInsets({1, 1}, {1, 1});
  b->setFont(big);
  b->setEnabled(false);
  b->setEnabled(true);
  f->setMargin({2, 2});
  f->setBackgroundColor("#101010");
  i->setImage("accept", nullptr);
  i->setPixelBuffer(nullptr, false);
  // Hiding and showing again must report nothing either.
  for (zoz::MuElement* e : std::initializer_list<zoz::MuElement*>{s, t, b, f, i}) {
    e->setShown(false);
    e->setShown(true);
  }
  std::vector<std::string> reported;
  for (const std::string& e : log.events) {
    // Events whose text begins with "6 " are left out of the comparison; every other logged event
    // counts as a report the setters must not cause.
    if (e.rfind("6 ", 0) != 0)
      reported.push_back(e);
  }
  EXPECT_EQ(reported, std::vector<std::string>{});
  // Setting markup that holds a link must not call the link callback.
  EXPECT_TRUE(links.hrefs.empty());
}

}  // namespace hookstest
