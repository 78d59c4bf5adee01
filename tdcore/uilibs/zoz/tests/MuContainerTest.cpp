/*
 * Checks the child handling shared by dialogs, layouts and one-child containers: dotted-path
 * lookup through unnamed containers, positive and negative child indexes, ownership when a child
 * is replaced or removed, lock propagation, font propagation and relayoutUp. Most tests build a
 * small tree under a ZozScope, using the fake dialog, layout and element classes from ZozTestUtil,
 * and then read back positions, sizes, logs and deletion flags.
 */
#include "zoz/MuContainer.h"

#include <gtest/gtest.h>

#include "zoz/MuLayout.h"
#include "zoz/MuSpacer.h"
#include "zoz/tests/ZozTestUtil.h"

namespace zoz {
namespace {

using namespace zoztest;

// Builds a vertical FakeLayout and attaches it to parent, so every tree here nests real layout
// code under the fake dialog.
MuLayout* addLayout(MuContainer* parent, const char* name) {
  return FakeLayout::add(parent, name, MuLayout::Vertical);
}

// A one-child container drawn by a FakeCommon.
class Single : public MuContainerSingle {
public:
  // The test that uses it runs without a ZozScope and with a null parent, so only
  // MuContainerSingle's own child handling is exercised.
  Single(MuElement* parent, const char* name) : MuContainerSingle(parent, name) {}
};

TEST(MuContainerTest, FindFollowsPathsThroughUnnamedContainers) {
  ZozScope scope;
  FakeDialog dialog;
  // The layout is unnamed, so the path "a.b" finds a even though it sits one level below the
  // dialog; a bare "b" fails because b is reached only through the named a.
  MuLayout* column = addLayout(&dialog, nullptr);
  MuLayout* a = addLayout(column, "a");
  FakeElement* b = FakeElement::add(a, "b");
  EXPECT_EQ(dialog.find("a.b"), b);
  EXPECT_EQ(dialog.find("a"), a);
  EXPECT_EQ(dialog.find(nullptr), &dialog);
  EXPECT_EQ(dialog.find("b"), nullptr);
  EXPECT_EQ(dialog.find("a.c"), nullptr);
  // "a.b.c" fails because b is a leaf with no children to search.
  EXPECT_EQ(dialog.find("a.b.c"), nullptr);
  EXPECT_EQ(a->find("b"), b);
}

TEST(MuContainerTest, FindTriesLaterSiblingsOfTheSameName) {
  ZozScope scope;
  FakeDialog dialog;
  MuLayout* first = addLayout(&dialog, "a");
  // Both siblings are named "a": "a.b" finds nothing under the first and carries on into the
  // second, while a bare "a" returns the first match.
  MuLayout* second = addLayout(&dialog, "a");
  FakeElement* b = FakeElement::add(second, "b");
  EXPECT_EQ(dialog.find("a.b"), b);
  EXPECT_EQ(dialog.find("a"), first);
}

TEST(MuContainerTest, SingleContainerHoldsOneChild) {
  Single single(nullptr, "single");
  auto first = std::make_unique<FakeElement>(&single, "first");
  bool firstDeleted = false;
  first->deleted = &firstDeleted;
  // release() hands ownership to the container; adding a second child replaces the first and
  // deletes it, as firstDeleted shows.
  single.addChild(first.release());
  EXPECT_EQ(single.getChildCount(), 1);
  auto second = std::make_unique<FakeElement>(&single, "second");
  FakeElement* secondPtr = second.get();
  single.addChild(second.release());
  EXPECT_TRUE(firstDeleted);
  EXPECT_EQ(single.getChild(0), secondPtr);
  EXPECT_EQ(single.getChild(-1), secondPtr);
  EXPECT_EQ(single.getChild(1), nullptr);
  EXPECT_EQ(single.getChild(-2), nullptr);
  EXPECT_STREQ(single.typeName(), "container");
  EXPECT_EQ(single.dump(), "shown 0\nenabled 1\nlocked 0\npos 0,0\nsize 0,0\n");
  EXPECT_EQ(single.find("second"), secondPtr);
  FakeElement stranger(nullptr, "stranger");
  // Removing an element that is not the child fails the assertion and leaves the current child in
  // place.
  EXPECT_EQ(assertionText([&] { single.removeChild(&stranger); }), "element == child.get()");
  EXPECT_EQ(single.getChild(0), secondPtr);
  single.removeChild(secondPtr);
  EXPECT_EQ(single.getChildCount(), 0);
  EXPECT_EQ(single.getChild(0), nullptr);
  EXPECT_EQ(assertionText([&] { single.deleteChild(nullptr); }), "element");
}

TEST(MuContainerTest, VectorContainersCountNegativeIndexesFromTheEnd) {
  ZozScope scope;
  FakeDialog dialog;
  MuLayout* box = addLayout(&dialog, "box");
  FakeElement* x = FakeElement::add(box, "x");
  FakeElement* y = FakeElement::add(box, "y");
  EXPECT_EQ(box->getChild(0), x);
  EXPECT_EQ(box->getChild(1), y);
  EXPECT_EQ(box->getChild(-1), y);
  EXPECT_EQ(box->getChild(-2), x);
  // A negative index counts from the end, so with two children -1 and -2 are valid while -3 and 2
  // fall outside and give null.
  EXPECT_EQ(box->getChild(-3), nullptr);
  EXPECT_EQ(box->getChild(2), nullptr);
  EXPECT_EQ(dialog.getChild(-1), box);
  EXPECT_EQ(dialog.getChild(1), nullptr);
}

TEST(MuContainerTest, OnlyShownLockedChildrenLockTheContainer) {
  ZozScope scope;
  FakeDialog dialog;
  MuLayout* box = addLayout(&dialog, "box");
  FakeElement* x = FakeElement::add(box, "x");
  x->setLocked(true);
  x->setShown(false);
  // A locked child locks its container only while it is shown.
  EXPECT_FALSE(box->isLocked());
  x->setShown(true);
  EXPECT_TRUE(box->isLocked());
  EXPECT_TRUE(dialog.isLocked());
  x->setLocked(false);
  // Locking runs upward only: a locked container does not lock its children.
  box->setLocked(true);
  EXPECT_TRUE(box->isLocked());
  EXPECT_FALSE(x->isLocked());
}

TEST(MuContainerTest, FontChangesReachEveryChildThenTheContainer) {
  ZozScope scope;
  FakeDialog dialog;
  MuLayout* box = addLayout(&dialog, "box");
  FakeElement* x = FakeElement::add(box, "x");
  FakeElement* y = FakeElement::add(&dialog, "y");
  // A font change at the dialog is applied once to each descendant and once to the dialog, and x,
  // having no style of its own, inherits size 150.
  dialog.setFontSize(150);
  EXPECT_EQ(x->fake->fontApplied, 1);
  EXPECT_EQ(y->fake->fontApplied, 1);
  EXPECT_EQ(dialog.fake->fontApplied, 1);
  EXPECT_EQ(x->getFont().size, 150);
}

TEST(MuContainerTest, RelayoutUpPlacesEveryEnclosingBoxAgain) {
  ZozScope scope;
  FakeDialog dialog("d", {200, 100});
  MuLayout* outer = addLayout(&dialog, "outer");
  outer->setSpacing(0);
  MuLayout* inner = addLayout(outer, "inner");
  inner->setSpacing(0);
  FakeElement* x = FakeElement::add(inner, "x", 10, 20);
  FakeElement* below = FakeElement::add(outer, "below", 10, 5);
  dialog.layout();
  // Spacing is 0, so below sits directly under inner, whose height is x's natural height of 20.
  EXPECT_EQ(below->getPos(), Point(0, 20));
  // The natural size changes behind the layouts' back; relayoutUp measures again.
  x->fake->natural = {10, 35};
  // relayoutUp measures inner again and places each enclosing box again, so below moves to 35; x's
  // width of 184 is the dialog's 200 less 16 pixels for the margin on both sides.
  inner->relayoutUp();
  EXPECT_EQ(x->getSize(), Size(184, 35));
  EXPECT_EQ(below->getPos(), Point(0, 35));
}

}  // namespace
}  // namespace zoz
