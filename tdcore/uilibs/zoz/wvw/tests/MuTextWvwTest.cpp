// Links reach the opener through the element's callback: the opener runs
// unprivileged in a child (os::openUrl refuses as root) with a recording
// stand-in first on PATH.
#include "../../../../base/os/tests/ChildTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "BasicElementsTestUtil.h"
#include "os/OpenUrl.h"
#include "plat/Exception.h"
#include "tdutil/Font.h"
#include "plat/LogCapture.h"
#include "zoz/MuText.h"

namespace textwvwtest {

using basictest::HostedDialog;
using basictest::LinkRecorder;
using zoz::MuText;
using zoz::MuTextWvw;
using zoz::Point;

// The cast is unchecked and relies on MuText::create yielding a MuTextWvw in this build.
MuTextWvw& boundText(MuText* t) { return *static_cast<MuTextWvw*>(t); }

// Three links, two schemes, and an &amp; entity that the links list shows decoded.
const char* kThreeLinks =
    "<div>See <a href=\"https://example.invalid/one\">one</a>, <a href=\"app://two\">two</a> and "
    "<a href=\"https://example.invalid/three?a=1&amp;b=2\">three</a>.</div>";

// The dump lists each link with its index in document order and entities decoded.
TEST(MuTextWvwTest, DumpListsTheLinksInDocumentOrder) {
  HostedDialog d;
  LinkRecorder links;
  MuText* t = MuText::create(d.column, "t", nullptr, &links, false);
  t->setText(kThreeLinks);
  d.column->relayout();
  EXPECT_EQ(t->dump(), basictest::commonDump(t, kThreeLinks) +
                           "element Text\n0 https://example.invalid/one\n1 app://two\n"
                           "2 https://example.invalid/three?a=1&b=2\n");
  EXPECT_STREQ(t->typeName(), "text");
  // The same markup again: one label, the links rebuilt without duplicates.
  const char* stored = t->getLabel();
  t->setText(kThreeLinks);
  EXPECT_EQ(t->getLabel(), stored);
  EXPECT_EQ(t->links().size(), 3u);
}

// click takes the argument as a link index: an index in range follows that link and answers true,
// while 3, -1 and a null argument answer false. Other action names, including Click, are refused.
TEST(MuTextWvwTest, ClickActionPicksTheLinkByIndex) {
  HostedDialog d;
  LinkRecorder links;
  MuText* t = MuText::create(d.column, "t", nullptr, &links, true);
  t->setText(kThreeLinks);
  struct Case {
    const char* name;
    const char* argument;
    bool answer;
  };
  const Case cases[] = {
      {"click", "2", true},   {"click", "0", true},      {"click", "3", false},
      {"click", "-1", false}, {"click", nullptr, false}, {"click", "x", true},
      {"select", "1", false}, {"Click", "1", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(t->action(c.name, c.argument), c.answer)
        << c.name << " " << (c.argument ? c.argument : "null");
  // "x" reads as 0.
  EXPECT_EQ(links.hrefs, (std::vector<std::string>{"https://example.invalid/three?a=1&b=2",
                                                   "https://example.invalid/one",
                                                   "https://example.invalid/one"}));
  // Disabled and hidden texts still follow the action.
  t->setEnabled(false);
  t->setShown(false);
  EXPECT_TRUE(t->action("click", "1"));
  EXPECT_EQ(links.hrefs.back(), "app://two");
}

TEST(MuTextWvwTest, WithoutCallbackLinksShowButNothingFollows) {
  HostedDialog d;
  MuText* t = MuText::create(d.column, "t", nullptr, nullptr, false);
  t->setText(kThreeLinks);
  EXPECT_EQ(t->links().size(), 3u);
  // Without a callback, click answers false even though the widget still holds links.
  EXPECT_FALSE(t->action("click", "0"));
  EXPECT_TRUE(boundText(t).widget().hasLinks());
  boundText(t).linkClicked("https://example.invalid/one");  // nothing to reach, nothing fails
}

TEST(MuTextWvwTest, CreationTextIsPlainButSetTextTakesMarkup) {
  HostedDialog d;
  const char* text = "a <b>bold</b> word";
  MuText* t = MuText::create(d.column, "t", text, nullptr, false);
  std::string shown;
  bool anyBold = false;
  for (const wvw::WRichText::Run& run : boundText(t).widget().runs()) {
    shown += run.text.c_str();
    // Each run's font is compared with the first run's, so any styling applied to a part would
    // show as a difference.
    anyBold |= run.style.font != boundText(t).widget().runs()[0].style.font;
  }
  EXPECT_EQ(shown, text);
  EXPECT_FALSE(anyBold);
  EXPECT_TRUE(t->links().empty());

  // setText parses markup, so the tags disappear and the bold run gets the weight-700 font.
  t->setText(text);
  shown.clear();
  tdutil::Font* boldFont = nullptr;
  for (const wvw::WRichText::Run& run : boundText(t).widget().runs()) {
    shown += run.text.c_str();
    if (std::string(run.text.c_str()) == "bold")
      boldFont = run.style.font;
  }
  EXPECT_EQ(shown, "a bold word");
  plat::Markup::Style bold;
  bold.weight = 700;
  EXPECT_EQ(boldFont, tdutil::getFont(bold));
}

TEST(MuTextWvwTest, RightAlignedAndBoldCreatorsEscapeTheirText) {
  HostedDialog d;
  MuText* right = MuText::createRightAligned(d.column, "r", "1 < 2");
  MuText* bold = MuText::createBold(d.column, "b", "x & y");
  ASSERT_FALSE(boundText(right).widget().runs().empty());
  EXPECT_EQ(boundText(right).widget().runs()[0].align, 2u);
  EXPECT_STREQ(boundText(right).widget().runs()[0].text.c_str(), "1 < 2");
  EXPECT_TRUE(right->isSelectable());
  EXPECT_EQ(right->getLinkCallback(), nullptr);
  // createBold escapes the text and then wraps it in b tags, so x & y is stored as <b>x &amp;
  // y</b>.
  EXPECT_STREQ(bold->getLabel(), "<b>x &amp; y</b>");
  ASSERT_FALSE(boundText(bold).widget().runs().empty());
  plat::Markup::Style b;
  b.weight = 700;
  EXPECT_EQ(boundText(bold).widget().runs()[0].style.font, tdutil::getFont(b));
}

TEST(MuTextWvwTest, BackgroundInTheStyleMakesTheLabelOpaque) {
  HostedDialog d;
  MuText* t = MuText::create(d.column, "t", "text", nullptr, false);
  EXPECT_TRUE(boundText(t).widget().isTransparent());
  t->setBackgroundColor("#204060");
  EXPECT_FALSE(boundText(t).widget().isTransparent());
  // The last two hex digits of #204060 give the blue component 0x60.
  EXPECT_EQ(boundText(t).style().colours[wvw::WidgetStyle::kBackground].blue, 0x60);
  t->setTextColor("#0000ff");
  EXPECT_EQ(boundText(t).style().colours[wvw::WidgetStyle::kText].blue, 0xff);
  // A null colour drops the background, and the label becomes transparent again.
  t->setBackgroundColor(nullptr);
  EXPECT_TRUE(boundText(t).widget().isTransparent());
}

// A click on a link in the label, and Return on a focused link of a
// selectable text (which takes the focus), reach the callback.
TEST(MuTextWvwTest, PointerAndKeysOnTheLabelFollowLinks) {
  HostedDialog d;
  LinkRecorder links;
  MuText* t = MuText::create(d.column, "t", nullptr, &links, true);
  t->setText(kThreeLinks);
  d.column->relayout();
  const wvw::WRichText::Run* second = nullptr;
  for (const wvw::WRichText::Run& run : boundText(t).widget().runs()) {
    if (run.href && std::string(run.href.get()) == "app://two")
      second = &run;
  }
  ASSERT_NE(second, nullptr);
  // The click lands at the centre of the second link's run box, offset by the text's screen
  // position.
  const Point at = t->getAbsolutePos() + Point((second->box.x1 + second->box.x2) / 2,
                                               (second->box.y1 + second->box.y2) / 2);
  d.click(at);
  EXPECT_EQ(links.hrefs, std::vector<std::string>{"app://two"});

  links.hrefs.clear();
  t->setFocus();
  // The keysyms are Tab, Return, Tab and space. Which link the first Tab reaches is not fixed, so
  // the test checks that the second followed link comes right after the first in links().
  d.key(0xff09);  // Tab to a link
  d.key(0xff0d);
  d.key(0xff09);  // and to the next one
  d.key(0x20);
  ASSERT_EQ(links.hrefs.size(), 2u);
  const std::vector<std::string>& all = t->links();
  auto first = std::find(all.begin(), all.end(), links.hrefs[0]);
  ASSERT_NE(first, all.end());
  ASSERT_NE(first + 1, all.end());
  EXPECT_EQ(*(first + 1), links.hrefs[1]);
}

// The opener's stand-in writes its arguments into a folder that an
// unprivileged child may write to.
struct RecordingOpener {
  testutil::TempDir dir;
  std::string bin = dir.file("bin");
  std::string out = dir.file("out");
  RecordingOpener() {
    // The folder becomes traversable for an unprivileged child. The chmod after mkdir sets the
    // mode even when the umask strips bits from mkdir's mode.
    chmod(dir.path().c_str(), 0755);
    mkdir(bin.c_str(), 0755);
    mkdir(out.c_str(), 0777);
    chmod(out.c_str(), 0777);
    testutil::writeFile(bin + "/xdg-open",
                        "#!/bin/sh\nprintf '%s\\n' \"$@\" > " + out + "/tmp\n/bin/mv " + out +
                            "/tmp " + out + "/args\n",
                        0755);
  }
};

TEST(MuTextWvwTest, LinksOfTheOpenerCallbackReachTheDesktopOpener) {
  RecordingOpener opener;
  int rc = testutil::asNobody([&] {
    setenv("PATH", opener.bin.c_str(), 1);
    HostedDialog d;
    plat::LinkCbOpenUrl openUrl;
    MuText* t = MuText::create(d.column, "t", nullptr, &openUrl, false);
    t->setText(kThreeLinks);
    return t->action("click", "2") ? 0 : 1;
  });
  ASSERT_EQ(rc, 0);
  const std::string args = opener.out + "/args";
  // The opener may finish after the child returns, so the test waits up to 5000 ms for the args
  // file.
  ASSERT_TRUE(testutil::waitForFile(args, 5000));
  EXPECT_EQ(testutil::readFile(args), "https://example.invalid/three?a=1&b=2\n");
}

TEST(MuTextWvwTest, AsRootTheOpenerCallbackRefusesAndStartsNothing) {
  if (geteuid() != 0)
    GTEST_SKIP() << "needs root";
  RecordingOpener opener;
  std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
  setenv("PATH", opener.bin.c_str(), 1);
  plat::LogCapture capture("openUrl", 100);
  {
    HostedDialog d;
    plat::LinkCbOpenUrl openUrl;
    MuText* t = MuText::create(d.column, "t", nullptr, &openUrl, false);
    t->setText(kThreeLinks);
    // The click still answers true: the callback accepted it, and only the opener refuses.
    EXPECT_TRUE(t->action("click", "0"));
  }
  setenv("PATH", oldPath.c_str(), 1);
  EXPECT_TRUE(capture.contains("Refusing to open url as root: https://example.invalid/one"));
  // The 100 ms pause gives any opener that did start time to write its args file before the check
  // that none exists.
  usleep(100 * 1000);
  EXPECT_NE(access((opener.out + "/args").c_str(), F_OK), 0);
}

}  // namespace textwvwtest
