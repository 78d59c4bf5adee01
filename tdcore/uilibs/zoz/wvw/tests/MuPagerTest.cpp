#include <X11/keysym.h>
#include <gtest/gtest.h>

#include "PeriphTestUtil.h"
#include "zoz/MuLayout.h"
#include "zoz/MuLine.h"
#include "zoz/MuPager.h"
#include "zoz/MuSpacer.h"

namespace {

using namespace periphtest;

// A dialog holding a pager with pages named after `names`, and a log of
// the pager's notifications.
struct PagerFixture {
  PagerFixture(uint32_t type, std::vector<const char*> names, Size size = {300, 200}) {
    dlg = PeriphScope::dialog(size);
    pager = zoz::MuPager::create(dlg.get(), "pages", type);
    rfb::u32 colours[] = {0xc04040, 0x40c040, 0x4040c0, 0xc0c040};
    int i = 0;
    for (const char* name : names)
      pages.push_back(addProbe(pager, name, {60, 40}, colours[i++ % 4]));
    pager->setObserver(&observer, true);
    dlg->setShown(true);
  }
  ~PagerFixture() { pager->setObserver(&observer, false); }
  zoz::MuPagerWvw* wvw() { return static_cast<zoz::MuPagerWvw*>(pager); }
  wvw::WTabSheets* tabs() { return wvw()->tabSheets(); }
  std::string caption(int i) { return tabs()->tabAt(i)->label().getText(); }
  // Shown states of the pages, "1" or "0" each.
  std::string shown() {
    std::string s;
    for (ProbeElement* p : pages)
      s += p->isShown() ? '1' : '0';
    return s;
  }

  PeriphScope scope;
  std::unique_ptr<zoz::HeadlessDialog> dlg;
  zoz::MuPager* pager = nullptr;
  std::vector<ProbeElement*> pages;
  std::vector<std::string> log;
  LogObserver observer{&log, "pager"};
};

// A tab sheets callback asked after the pager, logging the questions.
struct AskedAfter : wvw::WTabSheets::Callback {
  bool sheetChanging(int oldIndex, int newIndex) override {
    asked.push_back(std::to_string(oldIndex) + ">" + std::to_string(newIndex));
    return true;
  }
  std::vector<std::string> asked;
};

TEST(MuPager, TabsShowPageNamesUntilTitlesAreSet) {
  PagerFixture f(zoz::MuPager::Tabbed, {"general", "advanced"});
  EXPECT_EQ(f.caption(0), "general");
  EXPECT_EQ(f.caption(1), "advanced");
  EXPECT_EQ(f.pager->dumpItems(), "0:\n1:\n");
  f.pager->setPageTitle(f.pages[1], "Advanced settings");
  EXPECT_EQ(f.caption(1), "Advanced settings");
  EXPECT_EQ(f.pager->dumpItems(), "0:\n1:Advanced settings\n");
  f.pager->setPageTitle(f.pages[0], "General");
  EXPECT_EQ(f.pager->dumpItems(), "0:General\n1:Advanced settings\n");
  // An element that is not a page changes nothing.
  f.pager->setPageTitle(f.dlg.get(), "x");
  EXPECT_EQ(f.pager->dumpItems(), "0:General\n1:Advanced settings\n");
  EXPECT_TRUE(f.log.empty());
}

TEST(MuPager, DumpShowsTheCurrentPage) {
  PagerFixture f(zoz::MuPager::Tabbed, {"general", "advanced"});
  const int strip = f.tabs()->stripHeight();
  ASSERT_GT(strip, 0);
  // The page sits inside the sheet's margin (10 pixels at 4 pixels per mm),
  // below the strip.
  EXPECT_EQ(f.pages[0]->dump(), "shown 1\nenabled 1\nlocked 0\npos 10," +
                                    std::to_string(10 + strip - 1) + "\nsize 264," +
                                    std::to_string(184 - strip + 1 - 1 - 20) + "\n");
  f.pager->setCurrentPage(1);
  EXPECT_EQ(f.pager->dump(),
            "shown 1\nenabled 1\nlocked 0\npos 8,8\nsize 284,184\nelement Pager\npage 1\n");
  EXPECT_STREQ(f.pager->typeName(), "pager");
}

TEST(MuPager, ProgramSwitchesAreSilentAndFollowedByTheTabs) {
  PagerFixture f(zoz::MuPager::Tabbed, {"a", "b", "c"});
  AskedAfter after;
  f.tabs()->addCallback(&after);
  EXPECT_EQ(f.shown(), "100");
  f.pager->setCurrentPage(2);
  EXPECT_EQ(f.pager->getCurrentPage(), 2);
  EXPECT_EQ(f.tabs()->currentIndex(), 2);
  EXPECT_EQ(f.shown(), "001");
  EXPECT_EQ(after.asked, (std::vector<std::string>{"0>2"}));
  // Out of range: nothing.
  f.pager->setCurrentPage(5);
  f.pager->setCurrentPage(-1);
  EXPECT_EQ(f.pager->getCurrentPage(), 2);
  EXPECT_TRUE(f.log.empty());
  f.tabs()->removeCallback(&after);
}

TEST(MuPager, UserTabSwitchesNotifyBeforeTheSheetChanges) {
  PagerFixture f(zoz::MuPager::Tabbed, {"a", "b", "c"});
  DialogHost host(*f.dlg);
  // What the observer sees while code 0 is delivered.
  std::vector<std::string> seen;
  f.observer.action = [&](zoz::MuElement*, int) {
    seen.push_back(std::to_string(f.pager->getCurrentPage()) + " sheet " +
                   std::to_string(f.tabs()->currentIndex()) + " shown " + f.shown());
  };
  AskedAfter after;
  f.tabs()->addCallback(&after);
  // A click on the second tab.
  f.tabs()->activated(f.tabs()->tabAt(1));
  // Ctrl+Tab: the next sheet; Ctrl+Shift+Tab from the first: the last.
  host.host.keysDown.insert(XK_Control_L);
  f.tabs()->keyEvent(XK_Tab, true, f.tabs());
  f.pager->setCurrentPage(0);
  host.host.keysDown.insert(XK_Shift_L);
  f.tabs()->keyEvent(XK_Tab, true, f.tabs());
  EXPECT_EQ(f.log, (std::vector<std::string>{"pager pages 0", "pager pages 0", "pager pages 0"}));
  EXPECT_EQ(seen, (std::vector<std::string>{"1 sheet 0 shown 010", "2 sheet 1 shown 001",
                                            "2 sheet 0 shown 001"}));
  // The pager never refuses: the callbacks after it are asked every time.
  EXPECT_EQ(after.asked, (std::vector<std::string>{"0>1", "1>2", "2>0", "0>2"}));
  EXPECT_EQ(f.tabs()->currentIndex(), 2);
  host.screenshot("MuPager-tabbed");
  f.tabs()->removeCallback(&after);
}

TEST(MuPager, SelectActionNotifiesEvenWhenNothingChanges) {
  PagerFixture f(zoz::MuPager::Tabbed, {"general", "advanced"});
  EXPECT_TRUE(f.pager->action("select", "1"));
  EXPECT_EQ(f.pager->getCurrentPage(), 1);
  EXPECT_EQ(f.tabs()->currentIndex(), 1);
  EXPECT_TRUE(f.pager->action("select", "5"));
  EXPECT_TRUE(f.pager->action("select", "x"));
  EXPECT_EQ(f.pager->getCurrentPage(), 0);
  EXPECT_EQ(f.log, (std::vector<std::string>{"pager pages 0", "pager pages 0", "pager pages 0"}));
  f.log.clear();
  struct Refused {
    const char* name;
    const char* argument;
  } refused[] = {{"click", "1"}, {"selec", "1"}, {"select", nullptr}, {nullptr, "1"}};
  for (const Refused& r : refused)
    EXPECT_FALSE(f.pager->action(r.name, r.argument));
  f.pager->setEnabled(false);
  EXPECT_FALSE(f.pager->action("select", "1"));
  f.pager->setEnabled(true);
  f.pager->setLocked(true);
  EXPECT_FALSE(f.pager->action("select", "1"));
  EXPECT_EQ(f.pager->getCurrentPage(), 0);
  EXPECT_TRUE(f.log.empty());
}

TEST(MuPager, RemovingPagesKeepsTheCurrentPageWherePossible) {
  PagerFixture f(zoz::MuPager::Tabbed, {"a", "b", "c"});
  f.pager->setCurrentPage(2);
  f.pager->removeChild(f.pages[2]);
  f.pages.pop_back();
  EXPECT_EQ(f.pager->getCurrentPage(), 1);
  EXPECT_EQ(f.tabs()->sheetCount(), 2);
  // The strip shows the new current page.
  EXPECT_EQ(f.tabs()->currentIndex(), 1);
  EXPECT_EQ(f.shown(), "01");
  f.pager->setCurrentPage(0);
  zoz::MuElement* second = f.pages[1];
  f.pager->removeChild(f.pages[0]);
  f.pages.erase(f.pages.begin());
  EXPECT_EQ(f.pager->getCurrentPage(), 0);
  EXPECT_EQ(f.pager->getChild(0), second);
  EXPECT_EQ(f.tabs()->currentIndex(), 0);
  EXPECT_EQ(f.caption(0), "b");
  EXPECT_TRUE(second->isShown());
  EXPECT_EQ(assertionText([&] { f.pager->removeChild(f.dlg.get()); }), "isValid(i)");
  EXPECT_TRUE(f.log.empty());
}

TEST(MuPager, RemovingAPageBeforeTheCurrentOneKeepsIt) {
  PagerFixture f(zoz::MuPager::Plain, {"a", "b", "c"});
  f.pager->setCurrentPage(2);
  zoz::MuElement* last = f.pages[2];
  f.pager->deleteChild(f.pages[0]);
  EXPECT_EQ(f.pager->getCurrentPage(), 1);
  EXPECT_EQ(f.pager->getChild(1), last);
  EXPECT_TRUE(last->isShown());
  EXPECT_EQ(f.pager->getChild(-1), last);
  EXPECT_EQ(f.pager->getChild(-3), nullptr);
  EXPECT_EQ(f.pager->getChild(2), nullptr);
  f.pager->deleteAllChildren();
  EXPECT_EQ(f.pager->getChildCount(), 0);
  EXPECT_EQ(f.pager->getCurrentPage(), 0);
  EXPECT_EQ(f.wvw()->widget().childCount(), 0);
}

TEST(MuPager, PlainPagerShowsOnlyTheCurrentPageAtItsOwnSize) {
  PagerFixture f(zoz::MuPager::Plain, {"a", "b"});
  EXPECT_EQ(f.wvw()->tabSheets(), nullptr);
  EXPECT_EQ(f.shown(), "10");
  EXPECT_EQ(f.pages[0]->getSize(), Size(284, 184));
  EXPECT_EQ(f.pages[0]->getPos(), Point(0, 0));
  f.pager->setCurrentPage(1);
  EXPECT_EQ(f.shown(), "01");
  EXPECT_EQ(f.pages[1]->getSize(), Size(284, 184));
  // Titles change nothing on the widget side of a plain pager.
  f.pager->setPageTitle(f.pages[1], "Second");
  EXPECT_EQ(f.pager->dumpItems(), "0:\n1:Second\n");
  EXPECT_TRUE(f.log.empty());
}

TEST(MuPager, FailuresNameTheirCondition) {
  PagerFixture f(zoz::MuPager::Tabbed, {"a"});
  EXPECT_EQ(assertionText([&] { f.pager->showPage(1); }), "isValid(i)");
  EXPECT_EQ(assertionText([&] { f.pager->addChild(nullptr); }), "element");
  // A page needs a widget: a spacer is refused (and deleted), the pages and
  // the sheets stay in step.
  EXPECT_EQ(assertionText([&] { zoz::MuSpacer::create(f.pager, 10, 10); }), "!assertCommon || c");
  EXPECT_EQ(f.pager->getChildCount(), 1);
  EXPECT_EQ(f.tabs()->sheetCount(), 1);
  zoz::muPagerFactory = nullptr;
  EXPECT_EQ(assertionText([&] { zoz::MuPager::create(f.dlg.get(), "p", 0); }), "muPagerFactory");
}

TEST(MuPager, ScreenshotOfATabbedPager) {
  PeriphScope scope;
  auto dlg = PeriphScope::dialog({320, 200});
  zoz::MuPager* pager = zoz::MuPager::create(dlg.get(), "pages", zoz::MuPager::Tabbed);
  const char* titles[] = {"General", "Advanced", "Network"};
  const rfb::u32 colours[] = {0xc04040, 0x40a040, 0x4040c0};
  std::vector<zoz::MuElement*> pages;
  for (int i = 0; i < 3; i++) {
    zoz::MuLayout* page = zoz::MuLayout::create(pager, titles[i], zoz::MuLayout::Vertical);
    page->setChildMode(addProbe(page, "top", {40, 30}, colours[i]), zoz::MuLayout::ModeStretch, 1);
    zoz::MuLine::create(page, "line", true, 1, 0);
    page->setChildMode(addProbe(page, "bottom", {40, 30}, colours[(i + 1) % 3]),
                       zoz::MuLayout::ModeStretch, 1);
    pager->setPageTitle(page, titles[i]);
    pages.push_back(page);
  }
  dlg->setShown(true);
  DialogHost host(*dlg);
  auto* tabs = static_cast<zoz::MuPagerWvw*>(pager)->tabSheets();
  tabs->activated(tabs->tabAt(1));
  EXPECT_EQ(pager->getCurrentPage(), 1);
  host.screenshot("MuPager-tabbed-titles");
  // The shown page lies inside the sheet, below the strip.
  const Point at = pages[1]->getAbsolutePos();
  EXPECT_EQ(at, Point(8 + 10, 8 + tabs->stripHeight() - 1 + 10));
  EXPECT_EQ(host.host.pixel(at.x + 1, at.y + 1), 0x40a040u);
  EXPECT_EQ(pager->dumpItems(), "0:General\n1:Advanced\n2:Network\n");
}

}  // namespace
