/*
 * Checks the band-region operations against the header's representation rules, on hand-built cases
 * and on random regions compared with a pixel model. Rgn owns one region for a test, and its add
 * grows it by in-place union. bitmapOf samples pointIn over a 40 by 40 grid, and area sums box
 * areas, so every result can be checked pixel by pixel and by size. The cases cover single-box and
 * empty results, results computed into one of their own sources, clipped translation and band
 * coalescing, broken regions, block reuse and shrinking, and the validity check.
 */
#include "region/BandRegion.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using Xregion::BandRegion;
using Xregion::RgnRect;

// Owns a band region for the length of a test.
struct Rgn {
  // Set up by init in every constructor and released by uninit in the destructor. Copying is
  // deleted because two Rgn values would share one heap block and both would release it.
  BandRegion r;
  Rgn() { Xregion::init(r); }
  explicit Rgn(const RgnRect& box) { Xregion::init(r, box); }
  // Goes through box, which narrows each int to int16_t with a plain cast and does not clamp, so
  // tests pass coordinates already inside the 16-bit range.
  Rgn(int x1, int y1, int x2, int y2) : Rgn(box(x1, y1, x2, y2)) {}
  ~Rgn() { Xregion::uninit(r); }
  Rgn(const Rgn&) = delete;
  Rgn& operator=(const Rgn&) = delete;

  static RgnRect box(int x1, int y1, int x2, int y2) {
    return {int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2)};
  }
  // Copies numRects boxes starting at Xregion::boxes. A region without a block gives its extents
  // as the one box, and an empty region gives an empty vector.
  std::vector<RgnRect> boxes() const {
    const RgnRect* b = Xregion::boxes(r);
    return {b, b + Xregion::numRects(r)};
  }
  // Unites in place, with r as destination and first source, as the header allows. A failed ASSERT
  // returns from add only, and the calling test goes on.
  void add(int x1, int y1, int x2, int y2) {
    Rgn other(x1, y1, x2, y2);
    ASSERT_TRUE(Xregion::unite(r, r, other.r));
  }
};

// Builds the expected vector for EXPECT_EQ, which compares boxes with RgnRect's defaulted ==.
std::vector<RgnRect> boxes(std::initializer_list<RgnRect> list) { return list; }

// Because boxes never overlap, the summed width times height is the region's pixel count. A region
// without a block contributes its extents once.
long long area(const BandRegion& r) {
  long long a = 0;
  const RgnRect* b = Xregion::boxes(r);
  for (int64_t i = 0; i < Xregion::numRects(r); i++)
    a += (long long)(b[i].x2 - b[i].x1) * (b[i].y2 - b[i].y1);
  return a;
}

// Pixel sets over a small grid, the model the region operations are checked
// against.
constexpr int kGridMin = -4;
// Random coordinates are drawn from -4..36 inclusive and x2, y2 are exclusive, so every pixel of a
// random region lies in -4..35 on the grid. For example, box (30,30,36,36) covers pixels 30..35.
constexpr int kGridMax = 36;
constexpr int kGrid = kGridMax - kGridMin;
using Bitmap = std::vector<bool>;

// Row-major with the grid origin at index 0, so (-4,-4) maps to 0 and (35,35) maps to 39*40+39 =
// 1599.
Bitmap bitmapOf(const BandRegion& r) {
  Bitmap bm(kGrid * kGrid);
  for (int y = kGridMin; y < kGridMax; y++)
    for (int x = kGridMin; x < kGridMax; x++)
      bm[(y - kGridMin) * kGrid + (x - kGridMin)] = Xregion::pointIn(r, x, y, nullptr);
  return bm;
}

long long count(const Bitmap& bm) {
  long long n = 0;
  for (bool b : bm)
    n += b;
  return n;
}

// A zero-width box (5,5,5,9) gives the empty region with its extents collapsed to the top-left
// (5,5). A default-built region is empty but not broken.
TEST(BandRegion, InitGivesOneBoxWithoutABlockOrTheEmptyRegion) {
  Rgn one(1, 2, 3, 4);
  EXPECT_EQ(one.r.data, nullptr);
  EXPECT_EQ(Xregion::numRects(one.r), 1);
  EXPECT_TRUE(Xregion::isValid(one.r));
  Rgn empty(5, 5, 5, 9);
  EXPECT_EQ(Xregion::numRects(empty.r), 0);
  EXPECT_EQ(empty.r.extents, Rgn::box(5, 5, 5, 5));
  EXPECT_TRUE(Xregion::isValid(empty.r));
  Rgn dflt;
  EXPECT_EQ(Xregion::numRects(dflt.r), 0);
  EXPECT_FALSE(Xregion::isBroken(dflt.r));
}

// Side-by-side boxes that touch merge inside one band. Stacked boxes with the same x-span coalesce
// into one band. Both results are a single box without a block.
TEST(BandRegion, UnionOfTouchingBoxesIsOneBox) {
  Rgn a(0, 0, 10, 10);
  Rgn b(10, 0, 20, 10);
  Rgn dst;
  ASSERT_TRUE(Xregion::unite(dst.r, a.r, b.r));
  EXPECT_EQ(dst.r.data, nullptr);
  EXPECT_EQ(dst.r.extents, Rgn::box(0, 0, 20, 10));

  Rgn c(0, 10, 10, 20);
  ASSERT_TRUE(Xregion::unite(dst.r, a.r, c.r));
  EXPECT_EQ(dst.r.data, nullptr);
  EXPECT_EQ(dst.r.extents, Rgn::box(0, 0, 10, 20));
}

// Bands y0-2 and y8-10 hold the full width. The middle band holds x0-2 and x8-10 around the hole.
// The three bands differ in spans, so none coalesce.
TEST(BandRegion, SubtractingTheMiddleGivesFourBoxesInThreeBands) {
  Rgn outer(0, 0, 10, 10);
  Rgn inner(2, 2, 8, 8);
  Rgn dst;
  ASSERT_TRUE(Xregion::subtract(dst.r, outer.r, inner.r));
  EXPECT_EQ(dst.boxes(), boxes({Rgn::box(0, 0, 10, 2), Rgn::box(0, 2, 2, 8), Rgn::box(8, 2, 10, 8),
                                Rgn::box(0, 8, 10, 10)}));
  EXPECT_EQ(dst.r.extents, Rgn::box(0, 0, 10, 10));
  EXPECT_TRUE(Xregion::isValid(dst.r));
  // A region minus itself is empty; minus something disjoint it is a copy.
  ASSERT_TRUE(Xregion::subtract(dst.r, dst.r, dst.r));
  EXPECT_EQ(Xregion::numRects(dst.r), 0);
  Rgn far(50, 50, 60, 60);
  ASSERT_TRUE(Xregion::subtract(dst.r, outer.r, far.r));
  EXPECT_EQ(dst.boxes(), boxes({Rgn::box(0, 0, 10, 10)}));
}

// Two plain boxes meet in one box, so the result needs no block.
TEST(BandRegion, IntersectionFastPathsAndEngine) {
  Rgn a(0, 0, 10, 10);
  Rgn b(5, 5, 15, 15);
  Rgn dst;
  ASSERT_TRUE(Xregion::intersect(dst.r, a.r, b.r));
  EXPECT_EQ(dst.r.data, nullptr);
  EXPECT_EQ(dst.r.extents, Rgn::box(5, 5, 10, 10));

  Rgn ring(0, 0, 10, 10);
  Rgn hole(3, 3, 7, 7);
  ASSERT_TRUE(Xregion::subtract(ring.r, ring.r, hole.r));
  // A box containing the other source gives a copy of it.
  Rgn big(-5, -5, 20, 20);
  ASSERT_TRUE(Xregion::intersect(dst.r, big.r, ring.r));
  EXPECT_TRUE(Xregion::equal(dst.r, ring.r));
  // Through the engine: the ring cut by a box over its right half.
  Rgn right(5, 0, 12, 10);
  // The top and bottom bands are clipped to x5..10. In the middle band only the right box 7..10
  // reaches the window 5..12.
  ASSERT_TRUE(Xregion::intersect(dst.r, ring.r, right.r));
  EXPECT_EQ(dst.boxes(), boxes({Rgn::box(5, 0, 10, 3), Rgn::box(7, 3, 10, 7), Rgn::box(5, 7, 10, 10)}));
  EXPECT_EQ(dst.r.extents, Rgn::box(5, 0, 10, 10));
  // Disjoint: empty.
  Rgn far(40, 40, 50, 50);
  ASSERT_TRUE(Xregion::intersect(dst.r, ring.r, far.r));
  EXPECT_EQ(Xregion::numRects(dst.r), 0);
  EXPECT_EQ(dst.r.extents.x1, dst.r.extents.x2);
  EXPECT_EQ(dst.r.extents.y1, dst.r.extents.y2);
  // The intersection of boxes meeting only inside the ring's hole is empty.
  Rgn inHole(4, 4, 6, 6);
  // (4,4,6,6) lies inside the ring's extents but meets none of its boxes. The result is still the
  // proper empty region.
  ASSERT_TRUE(Xregion::intersect(dst.r, ring.r, inHole.r));
  EXPECT_EQ(Xregion::numRects(dst.r), 0);
  EXPECT_TRUE(Xregion::isValid(dst.r));
}

// viaCopy is computed into a separate region and is the reference for each aliased call below.
TEST(BandRegion, DestinationMayBeEitherSource) {
  Rgn ring(0, 0, 10, 10);
  Rgn hole(3, 3, 7, 7);
  ASSERT_TRUE(Xregion::subtract(ring.r, ring.r, hole.r));
  Rgn expected;
  ASSERT_TRUE(Xregion::copy(expected.r, ring.r));
  Rgn bar(0, 4, 20, 6);
  Rgn viaCopy;
  ASSERT_TRUE(Xregion::unite(viaCopy.r, ring.r, bar.r));
  // In place as the second source.
  Rgn barInPlace(0, 4, 20, 6);
  ASSERT_TRUE(Xregion::unite(barInPlace.r, ring.r, barInPlace.r));
  EXPECT_TRUE(Xregion::equal(barInPlace.r, viaCopy.r));
  ASSERT_TRUE(Xregion::unite(ring.r, ring.r, bar.r));
  EXPECT_TRUE(Xregion::equal(ring.r, viaCopy.r));
  EXPECT_TRUE(Xregion::isValid(ring.r));
  ASSERT_TRUE(Xregion::intersect(ring.r, ring.r, ring.r));
  EXPECT_TRUE(Xregion::equal(ring.r, viaCopy.r));
}

// 32000+2000 = 34000 is clipped to 32767, giving (32000,0,32767,10). The box moved by 3000 starts
// at 33000, wholly past 32767, so it vanishes. Moving y by -32765 takes -5 to -32770, clipped to
// -32768, and takes 5 to -32760.
TEST(BandRegion, TranslationClipsToTheSixteenBitRange) {
  Rgn r(30000, 0, 32000, 10);
  Xregion::translate(r.r, 2000, 0);
  EXPECT_EQ(r.boxes(), boxes({Rgn::box(32000, 0, 32767, 10)}));
  Rgn gone(30000, 0, 32000, 10);
  Xregion::translate(gone.r, 3000, 0);
  EXPECT_EQ(Xregion::numRects(gone.r), 0);
  Rgn low(-32000, -5, -30000, 5);
  Xregion::translate(low.r, 0, -32765);
  EXPECT_EQ(low.boxes(), boxes({Rgn::box(-32000, -32768, -30000, -32760)}));

  Rgn plain(0, 0, 10, 10);
  plain.add(20, 5, 30, 15);
  Xregion::translate(plain.r, -3, 7);
  // The two boxes form bands y0-5, y5-10 (two boxes) and y10-15. Shifting by (-3, 7) moves them to
  // y7-12, 12-17 and 17-22, with x -3..7 and 17..27.
  EXPECT_EQ(plain.boxes(), boxes({Rgn::box(-3, 7, 7, 12), Rgn::box(-3, 12, 7, 17), Rgn::box(17, 12, 27, 17),
                                  Rgn::box(17, 17, 27, 22)}));
  EXPECT_TRUE(Xregion::isValid(plain.r));
}

// Shifting by 32757 takes the band x0-10 to 32757-32767 and the band x0-20 to 32757-32777, which
// is clipped to the same span. The two adjacent bands then coalesce into one box. The third band
// starts at 32787 and disappears, so no block remains.
TEST(BandRegion, ClippedTranslationCoalescesBandsThatBecameAlike) {
  Rgn r(0, 0, 10, 5);
  r.add(0, 5, 20, 10);
  r.add(30, 20, 40, 30);
  ASSERT_EQ(Xregion::numRects(r.r), 3);
  Xregion::translate(r.r, 32767 - 10, 0);
  EXPECT_EQ(r.boxes(), boxes({Rgn::box(32757, 0, 32767, 10)}));
  EXPECT_EQ(r.r.data, nullptr);
  EXPECT_TRUE(Xregion::isValid(r.r));

  Rgn s(0, 0, 10, 5);
  s.add(0, 5, 20, 10);
  s.add(5, 20, 25, 30);
  // The third band x5..25 becomes 32762..32782, clipped to 32762..32767. The gap y10..20 keeps it
  // apart from the coalesced band above.
  Xregion::translate(s.r, 32767 - 10, 0);
  EXPECT_EQ(s.boxes(), boxes({Rgn::box(32757, 0, 32767, 10), Rgn::box(32762, 20, 32767, 30)}));
  EXPECT_TRUE(Xregion::isValid(s.r));
}

TEST(BandRegion, RectInAndPointIn) {
  Rgn ring(0, 0, 10, 10);
  Rgn hole(3, 3, 7, 7);
  ASSERT_TRUE(Xregion::subtract(ring.r, ring.r, hole.r));
  // Pixels 8..9 lie in the ring and 10..11 lie outside it, so the result is partial. The box
  // (0,0,3,10) next crosses three bands, and each band covers x0..3.
  EXPECT_EQ(Xregion::rectIn(ring.r, Rgn::box(8, 8, 12, 12)), Xregion::rgnPart);
  EXPECT_EQ(Xregion::rectIn(ring.r, Rgn::box(0, 0, 10, 3)), Xregion::rgnIn);
  EXPECT_EQ(Xregion::rectIn(ring.r, Rgn::box(0, 0, 3, 10)), Xregion::rgnIn);
  // (3,3,7,7) is exactly the hole, so the result is out even though the box is inside the extents.
  EXPECT_EQ(Xregion::rectIn(ring.r, Rgn::box(3, 3, 7, 7)), Xregion::rgnOut);
  EXPECT_EQ(Xregion::rectIn(ring.r, Rgn::box(2, 2, 8, 8)), Xregion::rgnPart);
  EXPECT_EQ(Xregion::rectIn(ring.r, Rgn::box(20, 20, 30, 30)), Xregion::rgnOut);
  Rgn empty;
  EXPECT_EQ(Xregion::rectIn(empty.r, Rgn::box(0, 0, 1, 1)), Xregion::rgnOut);

  RgnRect hit;
  EXPECT_TRUE(Xregion::pointIn(ring.r, 9, 5, &hit));
  EXPECT_EQ(hit, Rgn::box(7, 3, 10, 7));
  EXPECT_FALSE(Xregion::pointIn(ring.r, 5, 5, &hit));
  // x2 is exclusive, so x = 10 lies just past the right box 7..10.
  EXPECT_FALSE(Xregion::pointIn(ring.r, 10, 5, &hit));
  EXPECT_TRUE(Xregion::pointIn(ring.r, 0, 0, nullptr));
  EXPECT_FALSE(Xregion::pointIn(empty.r, 0, 0, nullptr));
}

TEST(BandRegion, AppendingInBandedOrderStaysBandedAndCoalesced) {
  // A staircase of rows, then a second box in the last row, then rows that
  // repeat the last row's spans: appended without the engine and coalesced.
  Rgn r(0, 0, 4, 1);
  // Row y has width 4+y, so each band differs from the one above and none coalesce.
  for (int y = 1; y < 6; y++) {
    r.add(0, y, 4 + y, y + 1);
    EXPECT_TRUE(Xregion::isValid(r.r)) << y;
  }
  r.add(20, 5, 25, 6);
  r.add(26, 5, 30, 6);
  // 20..25 and 26..30 stay apart over the one-pixel gap. 25..26 touches both, so the band holds
  // the single box 20..30.
  r.add(25, 5, 26, 6);  // joins the two: the last box widens to 30
  r.add(0, 6, 9, 7);
  // Row 6's spans 0..9 and 20..30 equal row 5's spans, so the two rows coalesce into bands y5..7.
  r.add(20, 6, 30, 7);
  EXPECT_TRUE(Xregion::isValid(r.r));
  std::vector<RgnRect> expected;
  for (int y = 0; y < 5; y++)
    expected.push_back(Rgn::box(0, y, 4 + y, y + 1));
  expected.push_back(Rgn::box(0, 5, 9, 7));
  expected.push_back(Rgn::box(20, 5, 30, 7));
  EXPECT_EQ(r.boxes(), expected);
  // A box already covered leaves the region as it was.
  r.add(21, 6, 29, 7);
  EXPECT_EQ(r.boxes(), expected);
  // A last band widened so that it matches the band above is merged into it.
  Rgn m(0, 0, 10, 5);
  // The bands y0-5 x0-10 and y5-10 x0-5 differ. Adding 3..10 widens the second band to 0..10,
  // which matches the first, so one box remains.
  m.add(0, 5, 5, 10);
  m.add(3, 5, 10, 10);
  EXPECT_EQ(m.boxes(), boxes({Rgn::box(0, 0, 10, 10)}));
  EXPECT_EQ(m.r.data, nullptr);
}

TEST(BandRegion, TenThousandAppendedBoxesKeepTheInvariants) {
  Rgn r;
  long long expectedArea = 0;
  for (int i = 0; i < 10000; i++) {
    // 100 boxes per row at x = 7k with width 5, and 100 rows at y = 3j with height 2. The extents
    // are therefore x up to 99*7+5 = 698 and y up to 99*3+2 = 299. Each box adds 10 pixels.
    int y = i / 100 * 3, x = i % 100 * 7;
    r.add(x, y, x + 5, y + 2);
    expectedArea += 10;
  }
  EXPECT_TRUE(Xregion::isValid(r.r));
  // Rows of identical boxes two pixels high, one apart: nothing coalesces.
  EXPECT_EQ(Xregion::numRects(r.r), 10000);
  EXPECT_EQ(area(r.r), expectedArea);
  EXPECT_EQ(r.r.extents, Rgn::box(0, 0, 698, 299));
}

TEST(BandRegion, BrokenRegionsPropagate) {
  Rgn a(0, 0, 10, 10);
  Rgn broken;
  Xregion::breakRegion(broken.r);
  EXPECT_TRUE(Xregion::isBroken(broken.r));
  // A broken region has all-zero extents.
  EXPECT_EQ(broken.r.extents, RgnRect());
  Rgn dst(1, 1, 2, 2);
  EXPECT_FALSE(Xregion::unite(dst.r, a.r, broken.r));
  EXPECT_TRUE(Xregion::isBroken(dst.r));
  // Any broken source makes the operation return false and leaves the destination broken. A later
  // copy from a sound source restores it.
  EXPECT_FALSE(Xregion::intersect(dst.r, broken.r, a.r));
  EXPECT_FALSE(Xregion::subtract(dst.r, a.r, broken.r));
  EXPECT_TRUE(Xregion::isBroken(dst.r));
  ASSERT_TRUE(Xregion::copy(dst.r, a.r));
  EXPECT_FALSE(Xregion::isBroken(dst.r));
}

TEST(BandRegion, CopyReusesABlockBigEnough) {
  Rgn ring(0, 0, 10, 10);
  Rgn hole(3, 3, 7, 7);
  ASSERT_TRUE(Xregion::subtract(ring.r, ring.r, hole.r));
  Rgn dst;
  ASSERT_TRUE(Xregion::copy(dst.r, ring.r));
  Xregion::RegData* block = dst.r.data;
  // The ring has 4 boxes, so copying it into an empty destination yields a block of exactly 4.
  EXPECT_EQ(block->size, 4);
  Rgn smaller(0, 0, 10, 10);
  Rgn mid(0, 4, 10, 6);
  // Cutting out y4..6 leaves two boxes, (0,0,10,4) and (0,6,10,10). They fit in the 4-box block,
  // so its pointer stays the same.
  ASSERT_TRUE(Xregion::subtract(smaller.r, smaller.r, mid.r));
  ASSERT_TRUE(Xregion::copy(dst.r, smaller.r));
  EXPECT_EQ(dst.r.data, block);
  EXPECT_TRUE(Xregion::equal(dst.r, smaller.r));
  ASSERT_TRUE(Xregion::copy(dst.r, ring.r));
  EXPECT_TRUE(Xregion::equal(dst.r, ring.r));
}

TEST(BandRegion, ALargeBlockLessThanHalfUsedIsShrunkToItsCount) {
  // 200 one-box bands two rows apart; the destination's own block of 400
  // boxes is reused for the result and then shrunk, however few boxes remain.
  Rgn stripes;
  // The stripes sit on rows 0,2,…,398. The rows between them keep the bands from coalescing, so
  // numRects is 200.
  for (int i = 0; i < 200; i++)
    stripes.add(0, 2 * i, 10, 2 * i + 1);
  ASSERT_EQ(Xregion::numRects(stripes.r), 200);
  struct Case {
    int rows;       // of the stripes the window covers
    int64_t block;  // the destination's block size afterwards
  };
  for (Case c : {Case{10, 10}, Case{30, 30}, Case{120, 120}}) {
    Rgn dst;
    Xregion::prepareBlock(dst.r, 400);
    // Height 2*rows-1 reaches stripe rows-1. For rows = 10 the window spans y0..19 and takes
    // stripes 0,2,…,18.
    Rgn window(0, 0, 10, 2 * c.rows - 1);
    ASSERT_TRUE(Xregion::intersect(dst.r, stripes.r, window.r));
    EXPECT_EQ(Xregion::numRects(dst.r), c.rows);
    EXPECT_EQ(dst.r.data->size, c.block) << c.rows;
    EXPECT_TRUE(Xregion::isValid(dst.r));
  }
  // Two columns over 100 stripes: 200 boxes use half the block, which stays.
  Rgn dst;
  Xregion::prepareBlock(dst.r, 400);
  // Both columns span y0..199, so they form one band. Each of the 100 stripes it meets yields two
  // boxes, which makes 200 of 400, not less than half.
  Rgn columns(0, 0, 4, 199);
  columns.add(6, 0, 10, 199);
  ASSERT_TRUE(Xregion::intersect(dst.r, stripes.r, columns.r));
  EXPECT_EQ(Xregion::numRects(dst.r), 200);
  EXPECT_EQ(dst.r.data->size, 400);
}

TEST(BandRegion, SetBoxesAndPrepareBlock) {
  Rgn r;
  const RgnRect list[] = {Rgn::box(0, 0, 2, 2), Rgn::box(4, 0, 6, 2)};
  Xregion::setBoxes(r.r, Rgn::box(0, 0, 6, 2), 2, list);
  EXPECT_TRUE(Xregion::isValid(r.r));
  EXPECT_EQ(Xregion::numRects(r.r), 2);
  Xregion::setBoxes(r.r, Rgn::box(3, 4, 9, 9), 0, nullptr);
  EXPECT_EQ(r.r.extents, Rgn::box(3, 4, 3, 4));
  EXPECT_EQ(Xregion::numRects(r.r), 0);
  // With n = 1 the result is just the extents box, and no box array is read.
  Xregion::setBoxes(r.r, Rgn::box(3, 4, 9, 9), 1, nullptr);
  EXPECT_EQ(r.boxes(), boxes({Rgn::box(3, 4, 9, 9)}));
  // The returned pointer is the block's first box, with size 3 and no boxes in use yet.
  RgnRect* b = Xregion::prepareBlock(r.r, 3);
  EXPECT_EQ(r.r.data->size, 3);
  EXPECT_EQ(r.r.data->numRects, 0);
  EXPECT_EQ(b, Xregion::boxesOf(r.r.data));
}

TEST(BandRegion, ValidityCheckSpotsBrokenInvariants) {
  Rgn r;
  // Installs each layout through setBoxes and lets isValid judge it. Each case reuses r.
  auto check = [&](std::initializer_list<RgnRect> list, RgnRect extents) {
    std::vector<RgnRect> v(list);
    Xregion::setBoxes(r.r, extents, int64_t(v.size()), v.data());
    return Xregion::isValid(r.r);
  };
  EXPECT_TRUE(check({Rgn::box(0, 0, 2, 2), Rgn::box(3, 0, 5, 2)}, Rgn::box(0, 0, 5, 2)));
  EXPECT_FALSE(check({Rgn::box(0, 0, 2, 2), Rgn::box(2, 0, 5, 2)}, Rgn::box(0, 0, 5, 2)));  // touching
  EXPECT_FALSE(check({Rgn::box(3, 0, 5, 2), Rgn::box(0, 0, 2, 2)}, Rgn::box(0, 0, 5, 2)));  // unsorted
  EXPECT_FALSE(check({Rgn::box(0, 0, 2, 2), Rgn::box(3, 0, 5, 3)}, Rgn::box(0, 0, 5, 3)));  // ragged band
  EXPECT_FALSE(check({Rgn::box(0, 0, 2, 2), Rgn::box(0, 2, 2, 4)}, Rgn::box(0, 0, 2, 4)));  // not coalesced
  EXPECT_FALSE(check({Rgn::box(0, 0, 2, 3), Rgn::box(0, 2, 3, 4)}, Rgn::box(0, 0, 3, 4)));  // bands overlap
  EXPECT_FALSE(check({Rgn::box(0, 0, 2, 2), Rgn::box(3, 0, 5, 2)}, Rgn::box(0, 0, 6, 2)));  // extents
  EXPECT_FALSE(check({Rgn::box(0, 0, 2, 2), Rgn::box(3, 0, 3, 2)}, Rgn::box(0, 0, 3, 2)));  // empty box
}

// Random regions of up to a dozen rectangles, combined every way and
// compared with the pixel model.
TEST(BandRegion, OperationsAgreeWithPixelSetsAndKeepTheInvariants) {
  // A fixed seed makes a failing round number reproduce.
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> coord(kGridMin, kGridMax);
  std::uniform_int_distribution<int> howMany(0, 12);
  // Builds a region by in-place union of up to 12 random boxes. Equal draws give zero-width or
  // zero-height boxes and so exercise empty regions. The ASSERTs return only from the lambda.
  auto randomRegion = [&](Rgn& out) {
    int n = howMany(rng);
    for (int i = 0; i < n; i++) {
      int x1 = coord(rng), x2 = coord(rng), y1 = coord(rng), y2 = coord(rng);
      if (x1 > x2)
        std::swap(x1, x2);
      if (y1 > y2)
        std::swap(y1, y2);
      Rgn box(x1, y1, x2, y2);
      ASSERT_TRUE(Xregion::unite(out.r, out.r, box.r));
      ASSERT_TRUE(Xregion::isValid(out.r));
    }
  };
  for (int round = 0; round < 300; round++) {
    Rgn a, b;
    randomRegion(a);
    randomRegion(b);
    Bitmap ba = bitmapOf(a.r), bb = bitmapOf(b.r);
    // Every pixel of a random region lies on the grid, so the model's count must equal the boxes'
    // area.
    EXPECT_EQ(count(ba), area(a.r));

    Rgn u, i, d;
    ASSERT_TRUE(Xregion::unite(u.r, a.r, b.r));
    ASSERT_TRUE(Xregion::intersect(i.r, a.r, b.r));
    ASSERT_TRUE(Xregion::subtract(d.r, a.r, b.r));
    for (const Rgn* r : {&u, &i, &d})
      ASSERT_TRUE(Xregion::isValid(r->r)) << round;
    Bitmap bu = bitmapOf(u.r), bi = bitmapOf(i.r), bd = bitmapOf(d.r);
    for (size_t k = 0; k < ba.size(); k++) {
      ASSERT_EQ(bu[k], ba[k] || bb[k]) << round;
      ASSERT_EQ(bi[k], ba[k] && bb[k]) << round;
      ASSERT_EQ(bd[k], ba[k] && !bb[k]) << round;
    }
    // Inclusion-exclusion: |a∪b| = |a| + |b| - |a∩b|, and |a-b| = |a| - |a∩b|.
    EXPECT_EQ(area(u.r), area(a.r) + area(b.r) - area(i.r));
    EXPECT_EQ(area(d.r), area(a.r) - area(i.r));

    // The representation is canonical: the same set built another way is
    // equal box for box.
    Rgn u2, back;
    ASSERT_TRUE(Xregion::unite(u2.r, b.r, a.r));
    EXPECT_TRUE(Xregion::equal(u.r, u2.r));
    // (a-b) ∪ (a∩b) is a, so the union must match a box for box. The check is skipped when a is
    // empty, because empty extents collapse to positions that depend on how the region was built,
    // and equal compares extents.
    ASSERT_TRUE(Xregion::unite(back.r, d.r, i.r));
    if (Xregion::numRects(a.r) > 0) {
      EXPECT_TRUE(Xregion::equal(back.r, a.r)) << round;
    }

    // Translation there and back keeps the region.
    Rgn moved;
    ASSERT_TRUE(Xregion::copy(moved.r, u.r));
    // The grid's -4..36 moves to x 996..1036 and y -81..-41, which is inside the 16-bit range.
    // Nothing is clipped, so moving back must restore the region.
    Xregion::translate(moved.r, 1000, -77);
    ASSERT_TRUE(Xregion::isValid(moved.r));
    Xregion::translate(moved.r, -1000, 77);
    if (Xregion::numRects(u.r) > 0) {
      EXPECT_TRUE(Xregion::equal(moved.r, u.r));
    }

    // rectIn agrees with the model on a random box.
    int x1 = coord(rng), x2 = coord(rng), y1 = coord(rng), y2 = coord(rng);
    if (x1 > x2)
      std::swap(x1, x2);
    if (y1 > y2)
      std::swap(y1, y2);
    long long inside = 0;
    for (int y = y1; y < y2; y++)
      for (int x = x1; x < x2; x++)
        inside += bu[(y - kGridMin) * kGrid + (x - kGridMin)];
    long long boxArea = (long long)(x2 - x1) * (y2 - y1);
    // A zero-area box gives inside = 0 = boxArea. Testing inside == 0 first makes rgnOut the
    // expected result for it.
    int expected = inside == 0 ? Xregion::rgnOut : inside == boxArea ? Xregion::rgnIn : Xregion::rgnPart;
    EXPECT_EQ(Xregion::rectIn(u.r, Rgn::box(x1, y1, x2, y2)), expected);
  }
}

TEST(BandRegion, ClampCoord) {
  EXPECT_EQ(Xregion::clampCoord(-40000), -32768);
  EXPECT_EQ(Xregion::clampCoord(40000), 32767);
  EXPECT_EQ(Xregion::clampCoord(-5), -5);
}

}  // namespace
