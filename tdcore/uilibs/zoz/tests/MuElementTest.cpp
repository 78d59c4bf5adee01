/*
 * Tests the element layer's event delivery and per-element state. One group covers how a
 * notification travels from its source through the containers' observers, the global observers and
 * the dialog, and how that delivery copes with observers that are added, removed, nested, throw,
 * or delete the source or the dialog. A second group covers paths, dumps, enabled and locked
 * state, fonts inherited from the nearest own style, absolute position, visibility, focus, layout
 * checks, mouse delegates and pass-through to the back-end. Most tests use the Tree fixture and
 * compare the observers' shared log of "observer source code" lines.
 */
#include "zoz/MuElement.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "wvw/tests/AllocationCounter.h"
#include "zoz/MuLayout.h"
#include "zoz/tests/ZozTestUtil.h"

namespace zoz {
namespace {

using namespace zoztest;

// A dialog with an unnamed layout holding a frame-like named layout "bar"
// that holds the element "ok"; three observers that log into one list.
struct Tree {
  ZozScope scope;
  FakeDialog dialog{"main", {400, 300}};
  MuLayout* column;
  MuLayout* bar;
  FakeElement* ok;
  std::vector<std::string> log;
  LogObserver a{&log, "a"}, b{&log, "b"}, c{&log, "c"};

  Tree() {
    // The column has no name, so it adds nothing to paths such as "bar.ok".
    column = FakeLayout::add(&dialog, nullptr, MuLayout::Vertical);
    bar = FakeLayout::add(column, "bar", MuLayout::Vertical);
    ok = FakeElement::add(bar, "ok", 10, 10);
  }
  // Adds the observers to the element, in order.
  void watch(MuElement* element, std::initializer_list<MuObserver*> observers) {
    for (MuObserver* o : observers)
      element->setObserver(o, true);
  }
  using Log = std::vector<std::string>;
};

TEST(MuObserverTest, ClickReachesSourceContainersAndDialogInOrder) {
  Tree t;
  LogObserver d(&t.log, "d"), global(&t.log, "g");
  // The order checked below is the source's observers, then bar's, then the global one, and the
  // dialog's own observer last. global is a local that is destroyed before t, so it is taken out
  // of the instance's list again at the end.
  t.scope.zoz.setGlobalObserver(&global, true);
  t.watch(t.ok, {&t.a, &t.b});
  t.watch(t.bar, {&t.c});
  t.watch(&t.dialog, {&d});
  t.ok->notify(t.ok, kNotifyClicked);
  EXPECT_EQ(t.log, (Tree::Log{"a ok 1", "b ok 1", "c ok 1", "g ok 1", "d ok 1"}));
  t.scope.zoz.setGlobalObserver(&global, false);
}

TEST(MuObserverTest, ObserverRegisteredTwiceIsCalledTwiceAndRemovedEntirely) {
  Tree t;
  // An observer added twice is called twice, and a single removal takes out both entries.
  t.watch(t.ok, {&t.a, &t.a});
  t.ok->notify(t.ok, 0);
  EXPECT_EQ(t.log, (Tree::Log{"a ok 0", "a ok 0"}));
  t.ok->setObserver(&t.a, false);
  t.log.clear();
  t.ok->notify(t.ok, 0);
  EXPECT_TRUE(t.log.empty());
  EXPECT_TRUE(t.ok->observers().empty());
}

TEST(MuObserverTest, RemovalDuringDeliverySkipsTheRemovedObserver) {
  Tree t;
  t.watch(t.ok, {&t.a, &t.b, &t.c});
  // b is removed while a is being called, so b misses this delivery and c still gets it.
  t.a.action = [&](MuElement*, int) { t.ok->setObserver(&t.b, false); };
  t.ok->notify(t.ok, 0);
  EXPECT_EQ(t.log, (Tree::Log{"a ok 0", "c ok 0"}));
  // The list no longer holds b once the delivery is over.
  EXPECT_EQ(t.ok->observers(), (std::vector<MuObserver*>{&t.a, &t.c}));
}

TEST(MuObserverTest, ObserverAddedDuringDeliveryWaitsForTheNextEvent) {
  Tree t;
  t.watch(t.ok, {&t.a});
  // b is added during the delivery of code 0, so it first hears code 1.
  t.a.action = [&](MuElement*, int code) {
    if (code == 0)
      t.ok->setObserver(&t.b, true);
  };
  t.ok->notify(t.ok, 0);
  EXPECT_EQ(t.log, (Tree::Log{"a ok 0"}));
  t.log.clear();
  t.ok->notify(t.ok, 1);
  EXPECT_EQ(t.log, (Tree::Log{"a ok 1", "b ok 1"}));
}

TEST(MuObserverTest, RemovalInNestedDeliveryReachesTheOuterOne) {
  Tree t;
  t.watch(t.ok, {&t.a, &t.b});
  t.a.action = [&](MuElement*, int code) {
    if (code == 0) {
      // The inner notify reaches b before a removes it; the outer delivery, once resumed, skips b.
      t.ok->notify(t.ok, 1);  // b still hears this one
      t.ok->setObserver(&t.b, false);
    }
  };
  t.ok->notify(t.ok, 0);
  EXPECT_EQ(t.log, (Tree::Log{"a ok 0", "a ok 1", "b ok 1"}));
}

TEST(MuObserverTest, DeletingTheSourceEndsTheDelivery) {
  Tree t;
  t.watch(t.ok, {&t.a, &t.b});
  t.watch(t.bar, {&t.c});
  bool deleted = false;
  t.ok->deleted = &deleted;
  // Removing the source from bar deletes it, so b and bar's observer c are never called.
  t.a.action = [&](MuElement* source, int) { t.bar->removeChild(source); };
  t.ok->notify(t.ok, kNotifyClicked);
  EXPECT_TRUE(deleted);
  EXPECT_EQ(t.log, (Tree::Log{"a ok 1"}));
  EXPECT_EQ(t.bar->getChildCount(), 0);
}

TEST(MuObserverTest, DeletingTheDialogAtItsOwnLevelEndsTheDelivery) {
  ZozScope scope;
  auto dialog = std::make_unique<FakeDialog>("main", Size(100, 100));
  FakeElement* ok = FakeElement::add(dialog.get(), "ok");
  std::vector<std::string> log;
  LogObserver first(&log, "first"), second(&log, "second");
  dialog->setObserver(&first, true);
  dialog->setObserver(&second, true);
  // The dialog is deleted by its first observer, so its second observer is never called.
  first.action = [&](MuElement*, int) { dialog.reset(); };
  ok->notify(ok, 1);
  EXPECT_EQ(log, (std::vector<std::string>{"first ok 1"}));
  EXPECT_FALSE(dialog);
}

TEST(MuObserverTest, ExceptionFromAnObserverReachesTheCallerAndLeavesTheElementUsable) {
  Tree t;
  t.watch(t.ok, {&t.a, &t.b});
  t.watch(t.bar, {&t.c});
  t.a.action = [&](MuElement*, int code) {
    // a removes b and then throws on code 0; the exception reaches the caller, the removal stays
    // in effect, and the next notify still reaches a and bar's c.
    t.ok->setObserver(&t.b, false);
    if (code == 0)
      throw std::runtime_error("observer failed");
  };
  EXPECT_THROW(t.ok->notify(t.ok, 0), std::runtime_error);
  EXPECT_EQ(t.log, (Tree::Log{"a ok 0"}));
  EXPECT_EQ(t.ok->observers(), (std::vector<MuObserver*>{&t.a}));
  t.log.clear();
  t.ok->notify(t.ok, 1);
  EXPECT_EQ(t.log, (Tree::Log{"a ok 1", "c ok 1"}));
}

TEST(MuObserverTest, DeliveryAllocatesNothing) {
  Tree t;
  struct Quiet : MuObserver {
    void onEvent(MuElement*, int) override { calls++; }
    int calls = 0;
  } quiet;
  t.ok->setObserver(&quiet, true);
  // quiet is on ok once, on bar twice and on the dialog once, giving 4 calls per notify and 8 for
  // the two; the counter checks that neither delivery allocates.
  t.bar->setObserver(&quiet, true);
  t.bar->setObserver(&quiet, true);
  t.dialog.setObserver(&quiet, true);
  wvwtest::AllocationCounter counter;
  t.ok->notify(t.ok, kNotifyClicked);
  t.ok->notify(t.ok, kNotifyChanged);
  EXPECT_EQ(counter.count(), 0);
  EXPECT_EQ(quiet.calls, 8);
}

// Records which default handler ran.
class DispatchRecorder : public MuObserver {
public:
  void onClick(MuElement* e) override { calls.push_back("click " + std::string(e->getName())); }
  void onChange(MuElement* e) override { calls.push_back("change " + std::string(e->getName())); }
  void onDialogClosed(MuDialog* d) override {
    calls.push_back("closed " + std::string(d->getName()));
  }
  void onDialogLayout(MuDialog* d) override {
    calls.push_back("layout " + std::string(d->getName()));
  }
  std::vector<std::string> calls;
};

TEST(MuObserverTest, DefaultDispatchMapsCodesToHandlers) {
  Tree t;
  DispatchRecorder r;
  // Among codes 0 to 7, only four reach a handler: change for code 0, click for 1, dialog-closed
  // for 3 and dialog-layout for 6. The two dialog handlers receive the root dialog, not the source
  // element.
  for (int code = 0; code <= 7; code++)
    r.onEvent(t.ok, code);
  EXPECT_EQ(r.calls,
            (std::vector<std::string>{"change ok", "click ok", "closed main", "layout main"}));
}

TEST(MuElementTest, PathsSkipUnnamedElementsAndTheTopName) {
  Tree t;
  // The dialog's own name "main" and the unnamed column are both left out, so ok's path starts at
  // bar.
  EXPECT_EQ(t.dialog.getPath(), "");
  EXPECT_EQ(t.column->getPath(), "");
  EXPECT_EQ(t.bar->getPath(), "bar");
  EXPECT_EQ(t.ok->getPath(), "bar.ok");
  FakeElement* x = FakeElement::add(&t.dialog, "x");
  EXPECT_EQ(x->getPath(), "x");
  EXPECT_EQ(MuElement::getRoot(t.ok), &t.dialog);
  EXPECT_EQ(t.ok->getRootDialog(), &t.dialog);
  EXPECT_EQ(assertionText([] { MuElement::getRoot(nullptr); }), "element");
}

TEST(MuElementTest, DumpWithoutBackEnd) {
  // With no back-end, the dump reports shown 0 and size 0, there are no items, and action reports
  // no result.
  MuElement e(nullptr, "e", nullptr);
  EXPECT_EQ(e.dump(), "shown 0\nenabled 1\nlocked 0\npos 0,0\nsize 0,0\n");
  EXPECT_STREQ(e.typeName(), "element");
  EXPECT_EQ(e.dumpItems(), "");
  EXPECT_FALSE(e.action("click", nullptr));
}

TEST(MuElementTest, DumpEscapesTheLabel) {
  // In the dumped label, a backslash becomes two and CR and LF become \r and \n, so each field
  // stays on one line.
  FakeElement e(nullptr, "e", 0, 0, "a\\b\r\nc");
  e.fake->pos = {12, 40};
  e.fake->size = {30, 7};
  EXPECT_EQ(e.dump(), "shown 1\nenabled 1\nlocked 0\npos 12,40\nsize 30,7\nlabel a\\\\b\\r\\nc\n");
}

TEST(MuElementTest, DisabledAndLockedMakeTheWidgetInsensitive) {
  FakeElement e(nullptr, "e");
  // Locking makes the widget insensitive while isEnabled stays true; the widget becomes sensitive
  // again only once it is both enabled and unlocked.
  e.setLocked(true);
  EXPECT_EQ(e.dump(), "shown 1\nenabled 1\nlocked 1\npos 0,0\nsize 0,0\n");
  EXPECT_FALSE(e.fake->enabled);
  EXPECT_TRUE(e.isLocked());
  EXPECT_TRUE(e.isEnabled());
  e.setEnabled(false);
  e.setLocked(false);
  EXPECT_FALSE(e.fake->enabled);
  EXPECT_FALSE(e.isEnabled());
  e.setEnabled(true);
  EXPECT_TRUE(e.fake->enabled);
  EXPECT_EQ(e.getFlags(), 0u);
}

TEST(MuElementTest, SetFontKeepsEqualColourNamesAndStillApplies) {
  FakeElement e(nullptr, "e");
  e.setTextColor("red");
  e.setBackgroundColor("helpBg");
  // Setting a style whose colour names are equal keeps the stored strings (same pointers) but
  // still applies the font once.
  const char* color = e.fontRecord().color.get();
  const char* background = e.fontRecord().background.get();
  int applied = e.fake->fontApplied;
  plat::Markup::Style style(plat::Markup::Style::kItalic, 150, 700, "red", "helpBg");
  e.setFont(style);
  EXPECT_EQ(e.fontRecord().color.get(), color);
  EXPECT_EQ(e.fontRecord().background.get(), background);
  EXPECT_EQ(e.fake->fontApplied, applied + 1);
  EXPECT_EQ(e.getFont().size, 150);
  EXPECT_EQ(e.getFont().weight, 700);
  EXPECT_EQ(e.getFont().flags, plat::Markup::Style::kItalic);
  // A new colour replaces the old one, and a null background clears it.
  e.setFont(plat::Markup::Style(0, 120, 400, "blue", nullptr));
  EXPECT_STREQ(e.getFont().color.get(), "blue");
  EXPECT_EQ(e.getFont().background.get(), nullptr);
}

TEST(MuElementTest, FontComesFromTheNearestOwnStyle) {
  Tree t;
  // ok has no style of its own and returns the dialog's record itself, whose defaults are 120 and
  // 400; giving bar a size gives ok a nearer style.
  EXPECT_EQ(&t.ok->getFont(), &t.dialog.getFont());
  EXPECT_EQ(t.dialog.getFont().size, 120);
  EXPECT_EQ(t.dialog.getFont().weight, 400);
  t.bar->setFontSize(90);
  EXPECT_EQ(t.ok->getFont().size, 90);
  MuElement orphan(nullptr, "orphan", nullptr);
  EXPECT_EQ(assertionText([&] { orphan.getFont(); }), "parent");
}

TEST(MuElementTest, AbsolutePositionAddsTheParents) {
  ZozScope scope;
  FakeDialog dialog("main", {100, 100});
  FakeElement* e = FakeElement::add(&dialog, "e");
  e->fake->pos = {5, 6};
  // The absolute position is found by walking up to a dialog that reports its window position;
  // neither this fake dialog nor an orphan does, so each call fails the assertion.
  EXPECT_EQ(assertionText([&] { dialog.getAbsolutePos(); }), "parent");
  MuElement orphan(nullptr, "orphan", nullptr);
  EXPECT_EQ(assertionText([&] { orphan.getAbsolutePos(); }), "parent");
  // A dialog back-end answers its window position; this one has none.
  EXPECT_EQ(assertionText([&] { e->getAbsolutePos(); }), "parent");
}

// A dialog whose back-end answers its window's position as the absolute one.
class PlacedDialog : public FakeDialog {
public:
  using FakeDialog::FakeDialog;
  // The window position that ends the walk up from any descendant.
  Point getAbsolutePos() override { return {100, 200}; }
};

TEST(MuElementTest, AbsolutePositionStopsAtTheDialogWindow) {
  ZozScope scope;
  PlacedDialog dialog("main", {100, 100});
  MuLayout* box = FakeLayout::add(&dialog, "box", 0);
  FakeElement* e = FakeElement::add(box, "e");
  e->fake->pos = {5, 6};
  // e's 5,6 plus the window's 100,200; box, which has not been laid out, adds nothing.
  EXPECT_EQ(e->getAbsolutePos(), Point(105, 206));
}

TEST(MuElementTest, VisibleOnlyWhenEveryAncestorIsShown) {
  Tree t;
  EXPECT_TRUE(t.ok->isVisible());
  // isVisible looks at every ancestor, while isShown reflects only the element's own state.
  t.dialog.fake->shown = false;
  EXPECT_FALSE(t.ok->isVisible());
  EXPECT_TRUE(t.ok->isShown());
  t.dialog.fake->shown = true;
  t.ok->setShown(false);
  EXPECT_FALSE(t.ok->isVisible());
  EXPECT_TRUE(t.bar->isVisible());
}

TEST(MuElementTest, FocusTellsTheRootDialog) {
  Tree t;
  // setFocus also records the element in its root dialog, so findFocus gives the same answer from
  // the element and from the dialog.
  t.ok->setFocus();
  EXPECT_TRUE(t.ok->fake->focused);
  EXPECT_EQ(t.dialog.focusElement, t.ok);
  EXPECT_EQ(t.ok->findFocus(), t.ok);
  EXPECT_EQ(t.dialog.findFocus(), t.ok);
}

// Collects the findings of a layout check.
struct Findings : MuLayoutReporter {
  // Unnamed elements are reported as "-".
  void report(MuElement* element, const char* message) override {
    const char* name = element->getName();
    lines.push_back(std::string(name ? name : "-") + ": " + message);
  }
  std::vector<std::string> lines;
};

TEST(MuElementTest, LayoutCheckReportsAnElementTallerThanItsHeight) {
  FakeElement e(nullptr, "e", 10, 30);
  e.fake->size = {10, 25};
  Findings findings;
  e.checkLayout(findings);
  // The natural height of 30 does not fit in 25, so the element overflows by 5; at 30 nothing is
  // reported.
  EXPECT_EQ(findings.lines, (std::vector<std::string>{"e: Overflowing by 5 units"}));
  e.fake->size = {10, 30};
  findings.lines.clear();
  e.checkLayout(findings);
  EXPECT_TRUE(findings.lines.empty());
}

TEST(MuElementTest, PointerReportsGoToTheMouseDelegate) {
  MuElement e(nullptr, "e", nullptr);
  wvw::WidgetEvent event;
  event.kind = wvw::WidgetEvent::kDoubleClick;
  // Without a delegate the event goes unhandled; with one it is forwarded and reported as handled.
  EXPECT_FALSE(e.widgetEvent(&event));
  RecordingDelegate delegate;
  e.setMouseDelegate(&delegate);
  EXPECT_TRUE(e.widgetEvent(&event));
  EXPECT_EQ(delegate.kinds, (std::vector<uint32_t>{wvw::WidgetEvent::kDoubleClick}));
}

TEST(MuElementTest, GenericOperationsReachTheBackEnd) {
  FakeElement e(nullptr, "e", 33, 44);
  e.setTooltip("tip");
  e.setSize({7, 8});
  e.setPos({1, 2});
  e.damage(Rect(0, 0, 5, 5));
  EXPECT_EQ(e.fake->tooltip, "tip");
  EXPECT_EQ(e.getSize(), Size(7, 8));
  EXPECT_EQ(e.getPos(), Point(1, 2));
  // The preferred sizes and the caption width come from the fake's natural 33×44.
  EXPECT_EQ(e.preferredWidth(0), 33);
  EXPECT_EQ(e.preferredHeight(0), 44);
  EXPECT_EQ(e.captionWidth(), 33);
  EXPECT_EQ(e.fake->damaged.size(), 1u);
  EXPECT_EQ(e.find(nullptr), &e);
  EXPECT_EQ(e.find("x"), nullptr);
}

}  // namespace
}  // namespace zoz
