/*
 * Tests the box layout: the pure helpers that split a length among slots and place a child across
 * the box, then whole boxes built from fake elements and sized by hand. These cover placement,
 * overflow reports, preferred sizes, caching of measured sizes, child bookkeeping, ordering and
 * dumps. Each Box owns a ZozScope, so a fresh Zoz instance is current while it lives. The spacer
 * tests come last because a spacer lives in a box like any other child.
 */
#include "zoz/MuLayout.h"

#include <gtest/gtest.h>

#include "zoz/MuSpacer.h"
#include "zoz/tests/ZozTestUtil.h"

namespace zoz {
namespace {

using namespace zoztest;

struct DistributeCase {
  const char* what;
  std::vector<MuLayout::Slot> slots;
  int length;
  int spacing;
  std::vector<int> lengths;
};

// In "mixed", three gaps take 24 and the natural and fixed slots take 90, leaving 186, which
// weights 1 and 2 split into 62 and 124. A natural slot of -8 cancels one of the two gaps: 100 -
// 16 - 10 + 8 = 82.
TEST(MuLayoutTest, DistributeSharesTheRoomLeftByWeight) {
  const uint32_t N = MuLayout::ModeNatural, F = MuLayout::ModeFixed, S = MuLayout::ModeStretch;
  const DistributeCase cases[] = {
      {"mixed", {{N, 50}, {F, 40}, {S, 1}, {S, 2}}, 300, 8, {50, 40, 62, 124}},
      {"thirds leave a pixel", {{S, 1}, {S, 1}, {S, 1}}, 100, 0, {33, 33, 33}},
      {"overflow leaves stretch empty", {{N, 200}, {F, 150}, {S, 1}}, 300, 8, {200, 150, 0}},
      {"weight zero", {{S, 0}, {S, 2}}, 100, 0, {0, 100}},
      {"total weight zero", {{S, 0}, {S, 0}, {F, 10}}, 100, 5, {0, 0, 10}},
      {"negative weight counts as zero", {{S, -3}, {S, 1}}, 50, 0, {0, 50}},
      {"alignment bits do not change the mode",
       {{S | MuLayout::AlignCentre, 1}, {F | MuLayout::AlignEnd, 10}},
       60,
       0,
       {50, 10}},
      {"empty", {}, 100, 8, {}},
      {"empty natural box cancels its gap", {{N, 10}, {N, -8}, {S, 1}}, 100, 8, {10, -8, 82}},
  };
  for (const DistributeCase& c : cases) {
    std::vector<int> out;
    MuLayout::distribute(c.slots, c.length, c.spacing, out);
    EXPECT_EQ(out, c.lengths) << c.what;
  }
}

struct AlignCase {
  uint32_t mode;
  int across;
  int preferred;
  int offset;
  int length;
};

// Centring floors the offset: (200 - 120) / 2 = 40, and 201 also gives 40. A child preferring more
// than the room is clamped to it at offset 0. The last case expects the same result as AlignFill.
TEST(MuLayoutTest, AlignAcrossPlacesShorterChildren) {
  const AlignCase cases[] = {
      {MuLayout::AlignFill, 200, 120, 0, 200},    {MuLayout::AlignStart, 200, 120, 0, 120},
      {MuLayout::AlignEnd, 200, 120, 80, 120},    {MuLayout::AlignCentre, 200, 120, 40, 120},
      {MuLayout::AlignCentre, 201, 120, 40, 120}, {MuLayout::AlignCentre, 100, 120, 0, 100},
      {MuLayout::AlignEnd, 120, 120, 0, 120},     {0x40, 200, 120, 0, 200},
  };
  for (const AlignCase& c : cases) {
    int offset = -1, length = -1;
    MuLayout::alignAcross(c.mode, c.across, c.preferred, &offset, &length);
    EXPECT_EQ(offset, c.offset) << std::hex << c.mode << std::dec << " " << c.across;
    EXPECT_EQ(length, c.length) << std::hex << c.mode << std::dec << " " << c.across;
  }
}

// A layout sized by hand, outside any dialog.
struct Box {
  // Declared before box so the Zoz instance is current while the layout is built and still current
  // when it is destroyed.
  ZozScope scope;
  FakeLayout box;
  explicit Box(uint32_t orientation, int spacing = 8) : box(nullptr, "box", orientation) {
    box.setSpacing(spacing);
  }
  FakeElement* add(const char* name, int w, int h, uint32_t mode = MuLayout::ModeNatural,
                   int value = 1) {
    FakeElement* e = FakeElement::add(&box, name, w, h);
    box.setChildMode(e, mode, value);
    return e;
  }
};

// With a gap of 8, each start is the previous start plus its length plus 8: 0, 58, 106, 176.
// Children fill the 20 across.
TEST(MuLayoutTest, HorizontalBoxPlacesNaturalFixedAndStretchingChildren) {
  Box b(MuLayout::Horizontal);
  FakeElement* natural = b.add("natural", 50, 10);
  FakeElement* fixed = b.add("fixed", 5, 10, MuLayout::ModeFixed, 40);
  FakeElement* one = b.add("one", 5, 10, MuLayout::ModeStretch, 1);
  FakeElement* two = b.add("two", 5, 10, MuLayout::ModeStretch, 2);
  b.box.setSize({300, 20});
  EXPECT_EQ(natural->getPos(), Point(0, 0));
  EXPECT_EQ(natural->getSize(), Size(50, 20));
  EXPECT_EQ(fixed->getPos(), Point(58, 0));
  EXPECT_EQ(fixed->getSize(), Size(40, 20));
  EXPECT_EQ(one->getPos(), Point(106, 0));
  EXPECT_EQ(one->getSize(), Size(62, 20));
  EXPECT_EQ(two->getPos(), Point(176, 0));
  EXPECT_EQ(two->getSize(), Size(124, 20));
  // The natural child's measured length is kept as its value.
  EXPECT_EQ(b.box.getChildValue(natural), 50);
}

// The hidden child takes neither room nor a gap, so "end" starts at 30 + 8 = 38 and "fill" at 38 +
// 20 + 8 = 66. "fill" uses the default mode and spans the full 200.
TEST(MuLayoutTest, VerticalBoxAlignsAcrossAndSkipsHiddenChildren) {
  Box b(MuLayout::Vertical);
  FakeElement* centred = b.add("centred", 120, 30, MuLayout::AlignCentre);
  FakeElement* hidden = b.add("hidden", 10, 50);
  FakeElement* end = b.add("end", 50, 20, MuLayout::AlignEnd);
  FakeElement* fill = b.add("fill", 50, 20);
  hidden->setShown(false);
  b.box.setSize({200, 300});
  EXPECT_EQ(centred->getPos(), Point(40, 0));
  EXPECT_EQ(centred->getSize(), Size(120, 30));
  EXPECT_EQ(end->getPos(), Point(150, 38));
  EXPECT_EQ(end->getSize(), Size(50, 20));
  EXPECT_EQ(fill->getPos(), Point(0, 66));
  EXPECT_EQ(fill->getSize(), Size(200, 20));
  // A hidden child is never handed a size.
  EXPECT_TRUE(hidden->fake->sizes.empty());
}

// The content needs 60 + 50 + 30 + 3 * 8 = 164 in 100, so the stretch child gets 0 and later
// children run past the end.
TEST(MuLayoutTest, OverflowingChildrenArePlacedBeyondTheEndAndReported) {
  Box b(MuLayout::Horizontal);
  FakeElement* a = b.add("a", 60, 10);
  FakeElement* c = b.add("c", 5, 10, MuLayout::ModeFixed, 50);
  FakeElement* s = b.add("s", 5, 10, MuLayout::ModeStretch, 1);
  FakeElement* d = b.add("d", 30, 25);
  b.box.setSize({100, 20});
  EXPECT_EQ(c->getPos(), Point(68, 0));
  EXPECT_EQ(s->getSize(), Size(0, 20));
  EXPECT_EQ(d->getPos(), Point(134, 0));
  struct Findings : MuLayoutReporter {
    void report(MuElement* element, const char* message) override {
      lines.push_back(std::string(element->getName()) + ": " + message);
    }
    std::vector<std::string> lines;
  } findings;
  // Along the axis, each child reports its end beyond 100: c at 68 + 50 = 118, s at 126, d at 164.
  // The final report is d's height of 25 in a box 20 high.
  b.box.checkLayout(findings);
  EXPECT_EQ(findings.lines, (std::vector<std::string>{
                                "c: Overflowing H layout by 18 units",
                                "s: Overflowing H layout by 26 units",
                                "d: Overflowing H layout by 64 units",
                                "d: Overflowing by 5 units",
                            }));
  (void)a;
}

// Only b is reported, since a ends at 15 and b at 30 in a box 20 high.
TEST(MuLayoutTest, VerticalOverflowNamesTheAxis) {
  Box b(MuLayout::Vertical, 0);
  b.add("a", 10, 15);
  b.add("b", 10, 15);
  b.box.setSize({10, 20});
  struct Findings : MuLayoutReporter {
    void report(MuElement*, const char* message) override { lines.push_back(message); }
    std::vector<std::string> lines;
  } findings;
  b.box.checkLayout(findings);
  EXPECT_EQ(findings.lines, (std::vector<std::string>{"Overflowing V layout by 10 units"}));
}

// Each weight needs 40 for "one" and 30 for "three". The larger share times the total weight of 4
// gives 160.
TEST(MuLayoutTest, PreferredSizeAlongCountsTheLargestShareByWeight) {
  Box b(MuLayout::Horizontal);
  b.add("one", 40, 10, MuLayout::ModeStretch, 1);
  b.add("three", 90, 12, MuLayout::ModeStretch, 3);
  EXPECT_EQ(b.box.preferredWidth(0), 4 * 40 + 8);
  b.add("natural", 25, 30);
  b.add("fixed", 5, 7, MuLayout::ModeFixed, 11);
  EXPECT_EQ(b.box.preferredWidth(0), 160 + 25 + 11 + 3 * 8);
  EXPECT_EQ(b.box.preferredHeight(300), 30);
}

// The empty box's preferred width is minus its spacing. Giving it the parent's 8 makes it cancel
// exactly one gap, so "right" starts at 10 + 8 = 18 and the row prefers 28.
TEST(MuLayoutTest, EmptyBoxTakesNeitherRoomNorGapInABoxOfTheSameOrientation) {
  Box b(MuLayout::Horizontal);
  FakeElement* left = b.add("left", 10, 10);
  MuLayout* empty = FakeLayout::add(&b.box, "empty", MuLayout::Horizontal);
  FakeElement* right = b.add("right", 10, 10);
  EXPECT_EQ(empty->preferredWidth(0), -Zoz::metric(Zoz::LayoutSpacing));
  EXPECT_EQ(empty->preferredHeight(100), 0);
  empty->setSpacing(8);
  b.box.setSize({100, 10});
  EXPECT_EQ(right->getPos(), Point(18, 0));
  EXPECT_EQ(empty->getSize(), Size(0, 10));
  EXPECT_EQ(b.box.preferredWidth(0), 28);
  (void)left;
}

// The preferred width is 10 + 20 + 8 = 38. Sizing again to the same size, or calling layout(),
// neither measures a again nor hands c a new size.
TEST(MuLayoutTest, NaturalSizesAreMeasuredOnceUntilSomethingChanges) {
  Box b(MuLayout::Horizontal);
  FakeElement* a = b.add("a", 10, 10);
  FakeElement* c = b.add("c", 20, 10);
  b.box.setSize({100, 10});
  int calls = a->fake->widthCalls;
  size_t placed = c->fake->sizes.size();
  EXPECT_EQ(b.box.preferredWidth(10), 38);
  b.box.setSize({100, 10});
  b.box.layout();
  EXPECT_EQ(b.box.preferredWidth(10), 38);
  EXPECT_EQ(a->fake->widthCalls, calls + 1);  // once for the question above
  EXPECT_EQ(c->fake->sizes.size(), placed);
  // A relayout measures again and finds the new natural width.
  a->fake->natural = {15, 10};
  // relayout() drops the cached sizes, so c moves to 15 + 8 = 23.
  b.box.relayout();
  EXPECT_EQ(c->getPos(), Point(23, 0));
  EXPECT_EQ(b.box.preferredWidth(10), 43);
  // So does a change of a child's shown state.
  a->setShown(false);
  b.box.layout();
  EXPECT_EQ(c->getPos(), Point(0, 0));
  EXPECT_EQ(b.box.preferredWidth(10), 20);
}

// A new child starts as ModeNatural with value 1. Asking a box about an element it does not hold
// fails an assertion that names both elements.
TEST(MuLayoutTest, ChildModesBelongToChildren) {
  ZozScope scope;
  FakeDialog dialog("d");
  MuLayout* box = FakeLayout::add(&dialog, "row", MuLayout::Horizontal);
  FakeElement* x = FakeElement::add(box, "x");
  EXPECT_EQ(box->getChildMode(x), MuLayout::ModeNatural);
  EXPECT_EQ(box->getChildValue(x), 1);
  FakeElement* stranger = FakeElement::add(&dialog, "stranger");
  try {
    box->setChildMode(stranger, MuLayout::ModeFixed, 3);
    FAIL() << "no assertion";
  } catch (const plat::AssertionFail& e) {
    EXPECT_STREQ(e.expression(), "i != children.end()");
    EXPECT_NE(std::string(e.message()).find(": Element 'stranger' is not a child of 'row'"),
              std::string::npos)
        << e.message();
  }
  EXPECT_EQ(assertionText([&] { box->moveChild(stranger, MuLayout::MoveToFront, nullptr); }),
            "i != children.end()");
  EXPECT_EQ(assertionText([&] { box->addChild(nullptr); }), "element");
  bool deleted = false;
  stranger->deleted = &deleted;
  // Removing a stranger leaves it alive and changes neither child count: the dialog still holds
  // the row and the stranger.
  box->removeChild(stranger);
  EXPECT_FALSE(deleted);
  EXPECT_EQ(dialog.getChildCount(), 2);
  EXPECT_EQ(box->getChildCount(), 1);
}

TEST(MuLayoutTest, MoveChildKeepsModeAndValue) {
  Box b(MuLayout::Horizontal, 0);
  FakeElement* a = b.add("a", 10, 10);
  FakeElement* c = b.add("c", 10, 10, MuLayout::ModeFixed, 30);
  FakeElement* d = b.add("d", 10, 10);
  b.box.setSize({100, 10});
  auto order = [&] {
    std::string s;
    for (int i = 0; i < b.box.getChildCount(); i++)
      s += b.box.getChild(i)->getName();
    return s;
  };
  // With no spacing, a follows c's fixed 30 and starts at x 30.
  b.box.moveChild(c, MuLayout::MoveToFront, nullptr);
  EXPECT_EQ(order(), "cad");
  EXPECT_EQ(a->getPos(), Point(30, 0));
  b.box.moveChild(c, MuLayout::MoveToEnd, nullptr);
  EXPECT_EQ(order(), "adc");
  b.box.moveChild(c, MuLayout::MoveBefore, d);
  EXPECT_EQ(order(), "acd");
  b.box.moveChild(a, MuLayout::MoveAfter, d);
  EXPECT_EQ(order(), "cda");
  FakeElement stranger(nullptr, "stranger");
  // A reference that is not a child puts c at the end, which turns "cda" into "dac". c then starts
  // after d and a at 10 + 10 = 20.
  b.box.moveChild(c, MuLayout::MoveBefore, &stranger);
  EXPECT_EQ(order(), "dac");
  EXPECT_EQ(b.box.getChildMode(c), MuLayout::ModeFixed);
  EXPECT_EQ(b.box.getChildValue(c), 30);
  EXPECT_EQ(c->getPos(), Point(20, 0));
  EXPECT_EQ(c->getSize(), Size(30, 10));
}

// The fixed length of -5 reaches the child as 0.
TEST(MuLayoutTest, SizesHandedToChildrenAreNeverNegative) {
  Box b(MuLayout::Vertical);
  FakeElement* fixed = b.add("fixed", 10, 10, MuLayout::ModeFixed, -5);
  b.box.setSize({20, 100});
  EXPECT_EQ(fixed->getSize(), Size(20, 0));
}

TEST(MuLayoutTest, DumpNamesTheOrientation) {
  Box h(MuLayout::Horizontal);
  EXPECT_EQ(h.box.dump(),
            "shown 1\nenabled 1\nlocked 0\npos 0,0\nsize 0,0\nelement Layout\ntype Horizontal\n");
  Box v(MuLayout::Vertical);
  EXPECT_EQ(v.box.dump(),
            "shown 1\nenabled 1\nlocked 0\npos 0,0\nsize 0,0\nelement Layout\ntype Vertical\n");
  EXPECT_STREQ(v.box.typeName(), "layout");
  EXPECT_EQ(v.box.getSpacing(), 8);
}

// The spacer keeps its geometry in fields. Its dump shows 12 along and the box's 20 across, and
// "after" starts at 12 + 8 = 20.
TEST(MuSpacerTest, SpacerKeepsItsGeometryInFields) {
  Box b(MuLayout::Horizontal);
  MuSpacer* spacer = MuSpacer::create(&b.box, 12, 7);
  FakeElement* after = b.add("after", 10, 10);
  EXPECT_EQ(b.box.getChild(0), spacer);
  b.box.setSize({100, 20});
  EXPECT_EQ(spacer->dump(), "0,0 12x20");
  EXPECT_EQ(after->getPos(), Point(20, 0));
  EXPECT_STREQ(spacer->typeName(), "spacer");
  // Hiding a spacer zeroes getSize but keeps its preferred sizes and the geometry it dumps. Only
  // the next layout() drops it from the row.
  spacer->setShown(false);
  EXPECT_EQ(spacer->getSize(), Size(0, 0));
  EXPECT_EQ(spacer->preferredWidth(5), 12);
  EXPECT_EQ(spacer->preferredHeight(5), 7);
  EXPECT_EQ(spacer->dump(), "0,0 12x20");
  b.box.layout();
  EXPECT_EQ(after->getPos(), Point(0, 0));
  EXPECT_EQ(assertionText([] { MuSpacer::create(nullptr, 1, 1); }), "parent");
}

}  // namespace
}  // namespace zoz
