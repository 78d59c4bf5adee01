/*
 * Exercises the wvw splitter on a headless dialog, with probe panes of set natural lengths and a
 * log of "split split 0" notifications. `placement` renders each pane as position+length along the
 * axis, so whole layouts compare as one string. The tests trace pane and sash geometry, sash hit
 * testing, mouse drags and raw events, the size-from-current mode and hidden panes. Painted sash
 * bands are read back as pixels. Later tests cover vertical stacking, minimum sizes, remeasuring,
 * removal, the empty splitter and failed assertions.
 */
#include <gtest/gtest.h>

#include "PeriphTestUtil.h"
#include "zoz/MuLayout.h"
#include "zoz/MuSplitter.h"

namespace {

using namespace periphtest;

// Packs a named colour as 0xRRGGBB to compare with host pixels; an unknown name gives {1, 2, 3}.
rfb::u32 rgbOf(const char* name) {
  const plat::Color c = plat::getColor(name, plat::Color{1, 2, 3});
  return static_cast<rfb::u32>(c.red << 16 | c.green << 8 | c.blue);
}

// A dialog of 320 × 120 (the splitter gets 304 × 104 at (8, 8)) holding a
// splitter with panes of the given natural lengths along its axis (30 across).
struct SplitterFixture {
  // Panes are named p0, p1, … and are 30 across the axis. Their colours cycle through four values,
  // so pane 2 is 0x6060d0.
  SplitterFixture(bool vertical, int sashStyle, bool sizeFromCurrent, std::vector<int> lengths,
                  Size size = {320, 120}) {
    dlg = PeriphScope::dialog(size);
    splitter = zoz::MuSplitter::create(dlg.get(), "split", vertical, sashStyle, sizeFromCurrent);
    splitter->setObserver(&observer, true);
    dlg->setShown(true);
    const rfb::u32 colours[] = {0xd06060, 0x60b060, 0x6060d0, 0xd0b040};
    int i = 0;
    for (int length : lengths) {
      const std::string name = "p" + std::to_string(i);
      const Size natural = vertical ? Size(30, length) : Size(length, 30);
      panes.push_back(addProbe(splitter, name.c_str(), natural, colours[i++ % 4]));
    }
  }
  ~SplitterFixture() { splitter->setObserver(&observer, false); }

  // "x+w" of each pane along the axis.
  std::string placement() {
    std::string s;
    for (ProbeElement* p : panes) {
      const bool v = splitter->isVertical();
      const int pos = v ? p->getPos().y : p->getPos().x;
      const int len = v ? p->getSize().y : p->getSize().x;
      s += (s.empty() ? "" : " ") + std::to_string(pos) + "+" + std::to_string(len);
    }
    return s;
  }
  // Returns the log and leaves it empty, so the next check sees only new notifications.
  std::vector<std::string> takeLog() { return std::exchange(log, {}); }

  PeriphScope scope;
  std::unique_ptr<zoz::HeadlessDialog> dlg;
  zoz::MuSplitter* splitter = nullptr;
  std::vector<ProbeElement*> panes;
  std::vector<std::string> log;
  LogObserver observer{&log, "split"};
};

std::vector<std::string> changes(size_t n) { return std::vector<std::string>(n, "split split 0"); }

TEST(MuSplitter, EachAddedPaneNotifiesTwiceAndIsPlacedAfterTheLast) {
  SplitterFixture f(false, zoz::MuSplitter::SashSolid, false, {50, 60, 40});
  // Each added pane notifies twice: 3 panes give 6.
  EXPECT_EQ(f.takeLog(), changes(6));
  // A solid sash is 5 wide. Pane 1 starts at 50 + 5 = 55 and pane 2 at 55 + 60 + 5 = 120. The last
  // pane takes the rest, 304 − 120 = 184, not its natural 40.
  EXPECT_EQ(f.placement(), "0+50 55+60 120+184");
  EXPECT_EQ(f.splitter->currentSizes(), (std::vector<int>{50, 60, 40}));
  EXPECT_EQ(f.splitter->sashOffsets(), (std::vector<int>{55, 120}));
  EXPECT_EQ(f.splitter->getPaneMinimum(1), 60);
  EXPECT_EQ(f.splitter->preferredWidth(-1), 50 + 60 + 40 + 2 * 5);
  // `sizeAfter(i)` adds the panes after index i and one sash for each of them. After −1 that is
  // 150 + 3 × 5; after 0 it is 60 + 40 + 2 × 5.
  EXPECT_EQ(f.splitter->sizeAfter(-1), 150 + 15);
  EXPECT_EQ(f.splitter->sizeAfter(0), 100 + 10);
  EXPECT_EQ(f.splitter->getChildCount(), 3);
  // Index −1 gives the last pane.
  EXPECT_EQ(f.splitter->getChild(-1), f.panes[2]);
  // The panes' widgets are the splitter's widget's children.
  EXPECT_EQ(static_cast<zoz::MuSplitterWvw*>(f.splitter)->widget().childCount(), 3);
}

TEST(MuSplitter, DumpsEndWithAnEmptyLine) {
  SplitterFixture f(false, zoz::MuSplitter::SashThin, false, {50, 60});
  EXPECT_EQ(f.splitter->dump(),
            "shown 1\nenabled 1\nlocked 0\npos 8,8\nsize 304,104\nelement Splitter\n\n");
  // A thin sash is 3 wide, so pane 1 is at 53 and takes 304 − 53 = 251.
  EXPECT_EQ(f.panes[1]->dump(), "shown 1\nenabled 1\nlocked 0\npos 53,0\nsize 251,104\n");
  EXPECT_STREQ(f.splitter->typeName(), "splitter");
}

TEST(MuSplitter, SashesAreFoundBetweenPanesOnly) {
  SplitterFixture f(false, zoz::MuSplitter::SashSolid, false, {50, 60, 40});
  struct Case {
    int coordinate;
    int sash;
  } cases[] = {{0, -1},   {49, -1}, {50, 0},  {54, 0},   {55, -1}, {80, -1},
               {114, -1}, {115, 1}, {119, 1}, {120, -1}, {303, -1}};
  for (const Case& c : cases)
    EXPECT_EQ(f.splitter->sashAt(c.coordinate), c.sash) << c.coordinate;
  EXPECT_EQ(f.splitter->sashPosition(0), 50);
  EXPECT_EQ(f.splitter->sashPosition(1), 115);
  EXPECT_EQ(f.splitter->lastShownBefore(2), 1);
  // No pane is shown before pane 0, hence −1.
  EXPECT_EQ(f.splitter->lastShownBefore(0), -1);
}

TEST(MuSplitter, DraggingASashResizesThePaneBeforeIt) {
  SplitterFixture f(false, zoz::MuSplitter::SashSolid, false, {50, 60, 40});
  DialogHost host(*f.dlg);
  f.takeLog();
  // Press on the first sash (x 50..54 in the splitter, 58..62 in the dialog).
  host.drag({60, 30}, {90, 30});
  // The dialog x 60 is splitter x 52, on sash 0. Moving 30 pixels grows pane 0 from 50 to 80, and
  // the drag logs one notification.
  EXPECT_EQ(f.placement(), "0+80 85+60 150+154");
  EXPECT_FALSE(f.splitter->isDragging());
  EXPECT_EQ(f.splitter->getDragIndex(), -1);
  EXPECT_EQ(f.takeLog(), changes(1));
  // Past the minimum: stops at it.
  host.drag({90, 30}, {20, 30});
  EXPECT_EQ(f.placement(), "0+50 55+60 120+184");
  // The second sash, further than the splitter's end: squeezed so that the
  // last pane keeps its minimum.
  host.drag({125, 30}, {400, 30});
  // Pane 1 grows until the last pane is down to its minimum of 40: 304 − 40 − 5 − 55 = 204.
  EXPECT_EQ(f.placement(), "0+50 55+204 264+40");
  EXPECT_EQ(f.splitter->getPaneCurrent(1), 204);
  // A press inside a pane starts nothing.
  host.drag({30, 30}, {80, 30});
  EXPECT_EQ(f.placement(), "0+50 55+204 264+40");
}

TEST(MuSplitter, DragEventsAnswerWhetherTheyWereHandled) {
  SplitterFixture f(false, zoz::MuSplitter::SashSolid, false, {50, 60, 40});
  // Events are built directly in splitter coordinates, with no host in between.
  auto send = [&](rfb::u32 kind, int x) {
    wvw::WidgetEvent e;
    e.kind = kind;
    e.x = x;
    e.y = 10;
    return f.splitter->widgetEvent(&e);
  };
  using K = wvw::WidgetEvent;
  EXPECT_FALSE(send(K::kPointerMoved, 20));
  // A move over a sash is handled, while one over a pane is not.
  EXPECT_TRUE(send(K::kPointerMoved, 52));
  EXPECT_FALSE(send(K::kPointerLeft, 52));
  // A click outside a drag is answered as handled; a press inside a pane is not.
  EXPECT_TRUE(send(K::kClick, 20));
  EXPECT_FALSE(send(K::kPress, 20));
  EXPECT_TRUE(send(K::kPress, 52));
  EXPECT_TRUE(f.splitter->isDragging());
  EXPECT_FALSE(send(K::kPointerMoved, 52));  // no change of size
  // The move from 52 to 62 grows pane 0 by 10, to 60; the click then ends the drag.
  EXPECT_TRUE(send(K::kPointerMoved, 62));
  EXPECT_FALSE(send(K::kPointerLeft, 62));
  EXPECT_FALSE(send(K::kDoubleClick, 62));
  EXPECT_TRUE(send(K::kClick, 62));
  EXPECT_FALSE(f.splitter->isDragging());
  EXPECT_EQ(f.splitter->getPaneCurrent(0), 60);
}

TEST(MuSplitter, SizeFromCurrentNeverSqueezesAndNeverHandsDownANegativeSize) {
  SplitterFixture f(false, zoz::MuSplitter::SashSolid, true, {50, 60, 40});
  DialogHost host(*f.dlg);
  EXPECT_EQ(f.splitter->preferredWidth(-1), 160);
  // Dialog x 300 is splitter x 292, 240 past the press, so pane 0 becomes 50 + 240 = 290. The
  // panes after it are not squeezed.
  host.drag({60, 30}, {300, 30});
  EXPECT_EQ(f.splitter->getPaneCurrent(0), 290);
  // The second pane runs past the end, the last gets 0 (not -61).
  EXPECT_EQ(f.placement(), "0+290 295+60 360+0");
  EXPECT_EQ(f.panes[2]->getSize(), Size(0, 104));
  // The natural width follows the current sizes: 290 + 60 + 40 + 2 × 5.
  EXPECT_EQ(f.splitter->preferredWidth(-1), 400);
}

TEST(MuSplitter, TooSmallASplitterSqueezesNothing) {
  SplitterFixture f(false, zoz::MuSplitter::SashSolid, false, {50, 60, 40}, {150, 60});
  // 134 pixels for 165 of minimum sizes and sashes.
  EXPECT_EQ(f.placement(), "0+50 55+60 120+14");
  EXPECT_EQ(f.splitter->currentSizes(), (std::vector<int>{50, 60, 40}));
}

TEST(MuSplitter, HiddenPaneTakesNoSpaceAndHasNoSash) {
  SplitterFixture f(false, zoz::MuSplitter::SashSolid, false, {50, 60, 40});
  f.takeLog();
  // Hiding pane 1 zeroes its size and sash, and sends no notification.
  f.splitter->setPaneShown(false, 1);
  EXPECT_EQ(f.splitter->currentSizes(), (std::vector<int>{50, 0, 40}));
  EXPECT_EQ(f.splitter->sashWidth(1), 0);
  EXPECT_EQ(f.splitter->sashOffsets(), (std::vector<int>{55, 55}));
  // The hidden pane's sash counts as 0, so the total is 50 + 40 + 2 × 5 = 100. Pane 2 moves to 55
  // and takes 304 − 55 = 249.
  EXPECT_EQ(f.splitter->sizeAfter(-1), 100);
  EXPECT_EQ(f.panes[2]->getPos(), Point(55, 0));
  EXPECT_EQ(f.panes[2]->getSize(), Size(249, 104));
  EXPECT_EQ(f.splitter->sashAt(52), 0);
  // The hidden pane's old sash at 115..119 no longer counts, and pane 0 is now the last one shown
  // before pane 2.
  EXPECT_EQ(f.splitter->sashAt(117), -1);
  EXPECT_EQ(f.splitter->lastShownBefore(2), 0);
  // Painted: the first sash, then pane 2 straight after it.
  DialogHost host(*f.dlg);
  host.screenshot("MuSplitter-hidden");
  // Dialog x 62 is splitter x 54, the last column of sash 0. Pane 2's colour starts straight after
  // it.
  EXPECT_EQ(host.host.pixel(8 + 54, 30), rgbOf("disabledText"));
  EXPECT_EQ(host.host.pixel(8 + 55, 30), 0x6060d0u);
  EXPECT_TRUE(f.log.empty());
}

TEST(MuSplitter, SashStylesPaintTheirBands) {
  struct Case {
    int style;
    // Solid sashes are 5 columns of the disabled-text colour, thin ones 3, and line ones 3 with
    // the colour only in the middle.
    std::vector<rfb::u32> band;  // from the end of pane 0 to the start of pane 1
  } cases[] = {
      {zoz::MuSplitter::SashSolid, std::vector<rfb::u32>(5, rgbOf("disabledText"))},
      {zoz::MuSplitter::SashThin, std::vector<rfb::u32>(3, rgbOf("disabledText"))},
      {zoz::MuSplitter::SashLine, {rgbOf("contentBg"), rgbOf("disabledText"), rgbOf("contentBg")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    SplitterFixture f(false, c.style, false, {50, 60});
    DialogHost host(*f.dlg);
    host.screenshot("MuSplitter-style" + std::to_string(c.style));
    std::vector<rfb::u32> expected = c.band;
    expected.insert(expected.begin(), 0xd06060u);
    expected.push_back(0x60b060u);
    for (int y : {8, 60, 111}) {
      std::vector<rfb::u32> seen;
      // The columns run from splitter x 49, the last of pane 0, to the first column of pane 1.
      // Rows 8, 60 and 111 are the top, middle and bottom of the 104-high splitter.
      for (int x = 8 + 49; x <= 8 + 50 + static_cast<int>(c.band.size()); x++)
        seen.push_back(host.host.pixel(x, y));
      EXPECT_EQ(seen, expected) << "row " << y;
    }
  }
}

TEST(MuSplitter, VerticalSplitterStacksPanes) {
  SplitterFixture f(true, zoz::MuSplitter::SashThin, false, {20, 30});
  // A thin sash puts pane 1 at 20 + 3 = 23, and it takes 104 − 23 = 81.
  EXPECT_EQ(f.placement(), "0+20 23+81");
  EXPECT_EQ(f.panes[0]->getSize(), Size(304, 20));
  EXPECT_EQ(f.splitter->preferredHeight(-1), 53);
  EXPECT_EQ(f.splitter->preferredWidth(-1), 30 + 3);
  DialogHost host(*f.dlg);
  // Dialog y 29 is splitter y 21, on the sash; moving 20 pixels grows pane 0 to 40.
  host.drag({100, 8 + 21}, {100, 8 + 41});
  EXPECT_EQ(f.placement(), "0+40 43+61");
}

TEST(MuSplitter, PaneSizesAreKeptAtLeastAtTheMinimum) {
  SplitterFixture f(false, zoz::MuSplitter::SashSolid, true, {50, 60, 40});
  f.takeLog();
  // The result is a minimum and current size of 70 for pane 0.
  f.splitter->setPaneSizes(0, 70, 20);
  EXPECT_EQ(f.splitter->getPaneMinimum(0), 70);
  EXPECT_EQ(f.splitter->getPaneCurrent(0), 70);
  f.splitter->setPaneSize(100, 0);
  // 100 for pane 0 is kept, but 10 is below pane 1's minimum of 60, which is kept instead. Three
  // notifications follow, and index 3 fails the bounds assertion.
  f.splitter->setPaneSize(10, 1);
  EXPECT_EQ(f.splitter->currentSizes(), (std::vector<int>{100, 60, 40}));
  EXPECT_EQ(f.placement(), "0+100 105+60 170+134");
  EXPECT_EQ(f.takeLog(), changes(3));
  EXPECT_EQ(assertionText([&] { f.splitter->setPaneSize(1, 3); }), "index < (int)panes.size()");
}

TEST(MuSplitter, RemeasuringRaisesMinimumsAndLaysOutUpwards) {
  SplitterFixture f(false, zoz::MuSplitter::SashSolid, false, {50, 60, 40});
  f.takeLog();
  f.panes[0]->widget.preferred = {90, 30};
  f.panes[1]->widget.preferred = {20, 30};
  // Remeasuring raises pane 0's minimum and current size to 90. Pane 1's minimum drops to 20, but
  // its current size stays 60.
  f.splitter->relayoutUp();
  EXPECT_EQ(f.splitter->getPaneMinimum(0), 90);
  EXPECT_EQ(f.splitter->getPaneMinimum(1), 20);
  // The current size never shrinks by measuring.
  EXPECT_EQ(f.splitter->currentSizes(), (std::vector<int>{90, 60, 40}));
  EXPECT_EQ(f.placement(), "0+90 95+60 160+144");
  EXPECT_EQ(f.takeLog(), changes(3));
}

TEST(MuSplitter, RemovingAPaneNotifiesOnceAndMovesTheOthersUp) {
  SplitterFixture f(false, zoz::MuSplitter::SashSolid, false, {50, 60, 40});
  f.takeLog();
  auto& widget = static_cast<zoz::MuSplitterWvw*>(f.splitter)->widget();
  // One notification for the deletion; the remaining panes move up, to 0+60 and 65+239.
  f.splitter->deleteChild(f.panes[0]);
  f.panes.erase(f.panes.begin());
  EXPECT_EQ(f.takeLog(), changes(1));
  EXPECT_EQ(widget.childCount(), 2);
  EXPECT_EQ(f.placement(), "0+60 65+239");
  // Removing an element that is not a pane fails an assertion.
  EXPECT_EQ(assertionText([&] { f.splitter->removeChild(f.dlg.get()); }), "i != panes.end()");
  f.splitter->deleteAllChildren();
  EXPECT_EQ(widget.childCount(), 0);
}

TEST(MuSplitter, EmptySplitterHasNoSizeAndNoSashes) {
  SplitterFixture f(false, zoz::MuSplitter::SashSolid, false, {});
  // With no panes the natural size is 0 and no sash is found. Each sash query fails its index
  // assertion, as does adding a null element.
  EXPECT_EQ(f.splitter->preferredWidth(-1), 0);
  EXPECT_EQ(f.splitter->preferredHeight(-1), 0);
  EXPECT_TRUE(f.splitter->sashOffsets().empty());
  EXPECT_EQ(f.splitter->sashAt(3), -1);
  EXPECT_EQ(assertionText([&] { f.splitter->sashPosition(0); }), "index < (int)children.size() -1");
  EXPECT_EQ(assertionText([&] { f.splitter->sashWidth(0); }), "index < (int)children.size() - 1");
  EXPECT_EQ(assertionText([&] { f.splitter->sashWidth(-1); }), "index >= 0");
  EXPECT_EQ(assertionText([&] { f.splitter->addChild(nullptr); }), "element");
  zoz::muSplitterFactory = nullptr;
  EXPECT_EQ(assertionText([&] { zoz::MuSplitter::create(f.dlg.get(), "s", false, 0, false); }),
            "muSplitterFactory");
}

TEST(MuSplitter, ScreenshotOfThreePanes) {
  SplitterFixture f(false, zoz::MuSplitter::SashSolid, false, {80, 90, 60}, {340, 160});
  SplitterFixture g(true, zoz::MuSplitter::SashLine, false, {40, 50, 30}, {160, 200});
  DialogHost hostH(*f.dlg);
  DialogHost hostV(*g.dlg);
  // Sash 0 at splitter x 82 is dragged 28 pixels, so pane 0 grows from 80 to 108. Dialog x 118 is
  // then the sash's first column.
  hostH.drag({8 + 82, 40}, {8 + 110, 40});
  hostH.screenshot("MuSplitter-three-panes");
  hostV.screenshot("MuSplitter-three-panes-vertical");
  EXPECT_EQ(f.placement(), "0+108 113+90 208+116");
  EXPECT_EQ(hostH.host.pixel(8 + 110, 60), rgbOf("disabledText"));
}

}  // namespace
