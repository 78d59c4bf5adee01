/*
 * Tests rfb::Region through its set operations, copying, grid expansion, debug printing, piece
 * iteration and wire form. Region is a set of banded boxes with coordinates clamped to the signed
 * 16-bit range. regionWire serialises a region to a byte string, be16 builds the expected
 * big-endian 16-bit values, and readAll reads a complete byte string back. Together they let the
 * wire tests compare exact bytes and check round trips. Death tests check that PieceIterator
 * asserts on piece sizes that could not advance.
 */
#include "rfb/Region.h"

#include <gtest/gtest.h>

#include <climits>

#include <random>
#include <string>
#include <vector>

#include "../../rdr/tests/StreamTestUtil.h"
#include "plat/DString.h"
#include "rdr/MemInStream.h"
#include "rdr/MemOutStream.h"

namespace {

using rfb::Point;
using rfb::Rect;
using rfb::Region;

using Rects = std::vector<Rect>;

// Serialises through write() into a memory stream and copies the bytes out, so tests can compare
// the exact wire form.
std::string regionWire(const Region& r) {
  rdr::MemOutStream os;
  r.write(os);
  return std::string(reinterpret_cast<const char*>(os.data()), os.length());
}

// Encodes each value as two bytes, high byte first. Only the low 16 bits survive, so -1 and 0xFFFF
// give the same bytes.
std::string be16(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) {
    s += static_cast<char>((v >> 8) & 0xFF);
    s += static_cast<char>(v & 0xFF);
  }
  return s;
}

// Reads one region from the bytes, with index starting at -1. Afterwards index must be back at -1
// and every byte must be consumed, so a wire form with trailing or missing bytes fails the test.
Region readAll(const std::string& bytes) {
  rdr::MemInStream is(bytes.data(), bytes.size());
  Region r;
  int index = -1;
  r.read(is, index);
  EXPECT_EQ(index, -1);
  EXPECT_TRUE(is.atEnd());
  return r;
}

// Sums box areas in 64-bit so large boxes cannot overflow an int. The piece tests compare their
// piece totals with this sum.
long long area(const Region& r) {
  long long a = 0;
  for (const Rect& b : r.rects())
    a += (long long)b.width() * b.height();
  return a;
}

TEST(Region, RectanglesAreClampedToTheBoxRange) {
  // Coordinates are clamped to -32768..32767: x1 -40000 becomes -32768, and 70000 and 40000 both
  // become 32767.
  EXPECT_EQ(Region(Rect(-40000, 0, 10, 10)).rects(), Rects({{-32768, 0, 10, 10}}));
  EXPECT_EQ(Region(Rect(0, 0, 70000, 40000)).rects(), Rects({{0, 0, 32767, 32767}}));
  // A zero-width box, or one lying wholly beyond 32767, leaves the region empty. A default region
  // has no boxes and a default Rect as its bounds.
  EXPECT_TRUE(Region(Rect(5, 5, 5, 9)).isEmpty());
  EXPECT_TRUE(Region(Rect(40000, 0, 50000, 10)).isEmpty());
  Region empty;
  EXPECT_TRUE(empty.isEmpty());
  EXPECT_EQ(empty.numRects(), 0);
  EXPECT_EQ(empty.getBoundingRect(), Rect());
}

TEST(Region, BuiltFromAListIsTheUnion) {
  // The first three boxes tile 0,0 to 20,20 and the fifth lies inside them, so the union keeps one
  // box plus the separate 30,30 to 40,40.
  Region r(Rects{{0, 0, 10, 10}, {10, 0, 20, 10}, {0, 10, 20, 20}, {30, 30, 40, 40}, {5, 5, 6, 6}});
  EXPECT_EQ(r.rects(), Rects({{0, 0, 20, 20}, {30, 30, 40, 40}}));
  EXPECT_EQ(r.getBoundingRect(), Rect(0, 0, 40, 40));
  EXPECT_TRUE(Xregion::isValid(r.rgn()));
  // An empty list gives an empty region, and a single box is kept unchanged.
  EXPECT_TRUE(Region(Rects{}).isEmpty());
  EXPECT_EQ(Region(Rects{{1, 2, 3, 4}}).rects(), Rects({{1, 2, 3, 4}}));
}

TEST(Region, SetOperationsWithRegionsAndRectangles) {
  Region r(Rect(0, 0, 10, 10));
  r.subtract(Rect(2, 2, 8, 8));
  // Cutting a hole out of the middle leaves four banded boxes: a full-width top band, left and
  // right pieces in the middle band, and a full-width bottom band.
  EXPECT_EQ(r.rects(), Rects({{0, 0, 10, 2}, {0, 2, 2, 8}, {8, 2, 10, 8}, {0, 8, 10, 10}}));
  r.intersect(Rect(0, 0, 5, 10));
  // Keeping only x < 5 drops the right-hand middle piece and shortens the top and bottom bands.
  EXPECT_EQ(r.rects(), Rects({{0, 0, 5, 2}, {0, 2, 2, 8}, {0, 8, 5, 10}}));
  r.unite(Rect(2, 2, 5, 8));
  // Filling the hole's left part rejoins the three boxes into one.
  EXPECT_EQ(r.rects(), Rects({{0, 0, 5, 10}}));
  r.translate(Point(3, -1));
  EXPECT_EQ(r.rects(), Rects({{3, -1, 8, 9}}));
  Region other(Rect(8, -1, 9, 9));
  r.unite(other);
  // The 1-wide strip abuts the right edge at x 8, so the union coalesces into a single box.
  EXPECT_EQ(r.rects(), Rects({{3, -1, 9, 9}}));
  // Passing the same object as the argument must still yield an empty region.
  r.subtract(r);
  EXPECT_TRUE(r.isEmpty());
}

TEST(Region, UnionRectsTakesTheNewRegionWhenEmpty) {
  Region r;
  const Rect rects[] = {{0, 0, 4, 4}, {4, 0, 8, 4}, {20, 0, 24, 4}};
  // Uniting into an empty region merges the new boxes among themselves: the two adjacent 4-wide
  // boxes join, and the one at x 20 stays separate.
  r.unionRects(rects, 3);
  EXPECT_EQ(r.rects(), Rects({{0, 0, 8, 4}, {20, 0, 24, 4}}));
  const Rect more[] = {{8, 0, 20, 4}};
  // The 8..20 box bridges the gap, so all three join into 0..24.
  r.unionRects(more, 1);
  EXPECT_EQ(r.rects(), Rects({{0, 0, 24, 4}}));
  // A null array with count 0 leaves the region unchanged.
  r.unionRects(nullptr, 0);
  EXPECT_EQ(r.rects(), Rects({{0, 0, 24, 4}}));
}

TEST(Region, CopyMoveAndSwap) {
  // A ring has several boxes, so a copy must carry the whole box array.
  Region ring(Rect(0, 0, 10, 10));
  ring.subtract(Rect(3, 3, 7, 7));
  Region copy(ring);
  EXPECT_TRUE(copy.equals(ring));
  // The copy owns its own box storage rather than sharing the source's.
  EXPECT_NE(copy.rgn().data, ring.rgn().data);
  Region assigned(Rect(1, 1, 2, 2));
  assigned = ring;
  EXPECT_TRUE(assigned.equals(ring));
  Region moved(std::move(copy));
  EXPECT_TRUE(moved.equals(ring));
  // Move construction leaves the source empty, and the move assignment below does the same.
  EXPECT_TRUE(copy.isEmpty());
  Region target(Rect(0, 0, 1, 1));
  target = std::move(moved);
  EXPECT_TRUE(target.equals(ring));
  EXPECT_TRUE(moved.isEmpty());
  Region box(Rect(5, 5, 6, 6));
  // swap exchanges the contents in both directions.
  box.swap(target);
  EXPECT_TRUE(box.equals(ring));
  EXPECT_EQ(target.rects(), Rects({{5, 5, 6, 6}}));
}

TEST(Region, SetBoxes) {
  Region r(Rect(0, 0, 100, 100));
  const rfb::RgnRect boxes[] = {{0, 0, 2, 2}, {4, 0, 6, 2}, {0, 2, 6, 3}};
  // setBoxes replaces the contents with the given extents and box list, so the earlier 100x100 box
  // is gone.
  r.setBoxes({0, 0, 6, 3}, 3, boxes);
  EXPECT_EQ(r.rects(), Rects({{0, 0, 2, 2}, {4, 0, 6, 2}, {0, 2, 6, 3}}));
  // With count 1 and no array, the extents alone become the single box.
  r.setBoxes({7, 8, 9, 10}, 1, nullptr);
  EXPECT_EQ(r.rects(), Rects({{7, 8, 9, 10}}));
  // With count 0 the region is empty, yet the extents are kept as a zero-size box at 7,8.
  r.setBoxes({7, 8, 9, 10}, 0, nullptr);
  EXPECT_TRUE(r.isEmpty());
  EXPECT_EQ(r.getBoundingRect(), Rect(7, 8, 7, 8));
}

TEST(Region, ExpandToMultipleRoundsOutwardsToTheGrid) {
  Region r(Rect(3, 17, 20, 18));
  // Edges move outwards to the nearest grid lines. With origin 0, x 3..20 becomes 0..32 and y
  // 17..18 becomes 16..32. Moving the origin to 8,8 puts the lines at -8, 8, 24, so the box
  // becomes -8..24 by 8..24.
  EXPECT_EQ(r.expandToMultiple({16, 16}, {0, 0}).rects(), Rects({{0, 16, 32, 32}}));
  EXPECT_EQ(r.expandToMultiple({16, 16}, {8, 8}).rects(), Rects({{-8, 8, 24, 24}}));
  // Already aligned boxes stay; neighbours that grow together merge.
  Region two(Rects{{0, 0, 16, 16}, {17, 0, 20, 4}});
  // The second box grows to 16,0 to 32,16 and then abuts the already aligned first box, so one box
  // remains.
  EXPECT_EQ(two.expandToMultiple({16, 16}, {0, 0}).rects(), Rects({{0, 0, 32, 16}}));
  // Clamped at the range's end.
  Region edge(Rect(32760, 0, 32767, 1));
  // The right edge would round up to 32768, which is outside the range, so it stays at 32767.
  EXPECT_EQ(edge.expandToMultiple({16, 16}, {0, 0}).rects(), Rects({{32752, 0, 32767, 16}}));
  // An empty region expands to an empty region.
  EXPECT_TRUE(Region().expandToMultiple({4, 4}, {0, 0}).isEmpty());
  // Cells far larger than the box range: the grid lines lie outside it.
  EXPECT_EQ(Region(Rect(0, 0, 10, 10)).expandToMultiple({INT_MAX, INT_MAX}, {0, 0}).rects(),
            Rects({{0, 0, 32767, 32767}}));
  // Extreme cell sizes and origins give the whole clamped range.
  EXPECT_EQ(Region(Rect(-5, -5, 10, 10)).expandToMultiple({INT_MAX, 1 << 30}, {INT_MIN, INT_MAX}).rects(),
            Rects({{-32768, -32768, 32767, 32767}}));

  // Randomised property check with a fixed seed over varied box sets, cell sizes and origins. The
  // grown region must be valid, cover the source, and place box edges on grid lines.
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> c(-50, 50);
  for (int round = 0; round < 50; round++) {
    Region src;
    for (int i = 0; i < 5; i++) {
      int x = c(rng), y = c(rng);
      src.unite(Rect(x, y, x + 1 + round % 9, y + 1 + i));
    }
    Point cell(1 + round % 7, 1 + round % 5), origin(c(rng), c(rng));
    Region grown = src.expandToMultiple(cell, origin);
    ASSERT_TRUE(Xregion::isValid(grown.rgn()));
    Region covered = src;
    covered.subtract(grown);
    // No part of the source may lie outside the grown region.
    EXPECT_TRUE(covered.isEmpty());
    for (const Rect& b : grown.rects()) {
      // The double remainder keeps the result in 0..cell-1 even when b.x1 - origin.x is negative.
      // Only x1 and y2 are checked here.
      EXPECT_EQ(((b.x1 - origin.x) % cell.x + cell.x) % cell.x, 0);
      EXPECT_EQ(((b.y2 - origin.y) % cell.y + cell.y) % cell.y, 0);
    }
  }
}

TEST(Region, WireFormOfSingleAndEmptyRegions) {
  // A one-box region is written as count 1 followed by that box's x1, y1, x2, y2 only. Here -1
  // appears as 0xFFFF.
  EXPECT_EQ(regionWire(Region(Rect(1, 2, 3, 4))), be16({1, 1, 2, 3, 4}));
  EXPECT_EQ(regionWire(Region(Rect(-1, 0, 3, 4))), be16({1, 0xFFFF, 0, 3, 4}));
  // Subtracting everything leaves an empty region. Its wire form is count 0 plus a zero-size
  // extents box, checked only by x1 equalling x2 and y1 equalling y2.
  Region empty(Rect(9, 9, 10, 10));
  empty.subtract(Rect(0, 0, 20, 20));
  std::string bytes = regionWire(empty);
  ASSERT_EQ(bytes.size(), 10u);
  EXPECT_EQ(bytes.substr(0, 2), be16({0}));
  EXPECT_EQ(bytes.substr(2, 2), bytes.substr(6, 2));
  EXPECT_EQ(bytes.substr(4, 2), bytes.substr(8, 2));
  EXPECT_TRUE(readAll(bytes).isEmpty());
}

TEST(Region, WireFormRoundTrips) {
  Region ring(Rect(-10, -10, 10, 10));
  ring.subtract(Rect(-3, -3, 3, 3));
  std::string bytes = regionWire(ring);
  // With several boxes, the count is followed by the extents and then each box in banded order: 1
  // + 4 + 4 * 4 = 21 values. Negative coordinates appear as their 16-bit two's complement.
  EXPECT_EQ(bytes, be16({4, 0xFFF6, 0xFFF6, 10, 10, 0xFFF6, 0xFFF6, 10, 0xFFFD, 0xFFF6, 0xFFFD, 0xFFFD, 3,
                         3, 0xFFFD, 10, 3, 0xFFF6, 3, 10, 10}));
  EXPECT_TRUE(readAll(bytes).equals(ring));
  // Round trips must hold for empty, one-box and two-box regions; the wire size is printed on
  // failure.
  for (const Region& r : {Region(), Region(Rect(0, 0, 5, 5)), Region(Rects{{0, 0, 2, 2}, {3, 3, 5, 5}})})
    EXPECT_TRUE(readAll(regionWire(r)).equals(r)) << regionWire(r).size();
}

TEST(Region, ReadingResumesWhereTheStreamRanShort) {
  // Five small holes along the diagonal give the ring many boxes, making the wire form long enough
  // for several interruptions.
  Region ring(Rect(0, 0, 30, 30));
  for (int i = 0; i < 5; i++)
    ring.subtract(Rect(2 + 5 * i, 2 + 5 * i, 4 + 5 * i, 4 + 5 * i));
  std::string bytes = regionWire(ring);
  // The stream throws rdr::BlockException on reaching each blocked offset. Offset 0 blocks before
  // the count is read.
  rdrtest::ScriptedInStream is(bytes, 64, 3);
  for (size_t at : {size_t(0), size_t(9), size_t(21), size_t(51), size_t(60)})
    is.blockAt(at);
  // The region starts non-empty, which shows that read replaces the contents.
  Region r(Rect(100, 100, 200, 200));
  int index = -1;
  int calls = 0;
  std::vector<int> resumedAt;
  while (true) {
    calls++;
    try {
      // After a BlockException, calling read again with the same index continues where it stopped.
      // index is -1 before any box has been read and is reset to -1 when the read completes.
      r.read(is, index);
      break;
    } catch (const rdr::BlockException&) {
      resumedAt.push_back(index);
    }
    // Stops the loop if read never finishes.
    ASSERT_LT(calls, 20);
  }
  EXPECT_EQ(index, -1);
  EXPECT_TRUE(r.equals(ring));
  EXPECT_EQ(resumedAt.size(), 5u);
  // The first interruption, at offset 0, comes before any box; the last comes partway through the
  // box list.
  EXPECT_EQ(resumedAt.front(), -1);
  EXPECT_GT(resumedAt.back(), 0);
}

TEST(Region, ReadRebuildsBoxesThatBreakTheBandedOrder) {
  struct Case {
    const char* what;
    std::string bytes;
    Rects expected;
  };
  // Each case is a hand-made wire form whose boxes break the banded order, and read must rebuild a
  // valid region from them. The last two cases show that a count below 2 takes the extents as the
  // only box.
  const Case cases[] = {
      {"unsorted", be16({2, 0, 0, 10, 2, 5, 0, 10, 2, 0, 0, 2, 2}), {{0, 0, 2, 2}, {5, 0, 10, 2}}},
      {"overlapping", be16({2, 0, 0, 10, 10, 0, 0, 8, 8, 2, 2, 10, 10}),
       {{0, 0, 8, 2}, {0, 2, 10, 8}, {2, 8, 10, 10}}},
      {"touching", be16({2, 0, 0, 4, 1, 0, 0, 2, 1, 2, 0, 4, 1}), {{0, 0, 4, 1}}},
      {"not coalesced", be16({2, 0, 0, 4, 2, 0, 0, 4, 1, 0, 1, 4, 2}), {{0, 0, 4, 2}}},
      {"wrong extents", be16({2, 0, 0, 99, 99, 0, 0, 1, 1, 2, 0, 3, 1}), {{0, 0, 1, 1}, {2, 0, 3, 1}}},
      {"empty and inverted boxes", be16({3, 0, 0, 9, 9, 0, 0, 0, 5, 4, 4, 2, 2, 1, 1, 2, 2}), {{1, 1, 2, 2}}},
      {"all empty", be16({2, 0, 0, 9, 9, 0, 0, 0, 5, 4, 4, 2, 2}), {}},
      {"count 1 uses the extents", be16({1, 3, 4, 5, 6}), {{3, 4, 5, 6}}},
      {"count 0 with a box uses it", be16({0, 3, 4, 5, 6}), {{3, 4, 5, 6}}},
  };
  for (const Case& c : cases) {
    Region r = readAll(c.bytes);
    EXPECT_EQ(r.rects(), c.expected) << c.what;
    EXPECT_TRUE(Xregion::isValid(r.rgn())) << c.what;
  }
}

TEST(Region, WritingMoreBoxesThanTheCountHoldsThrows) {
  Region many;
  std::vector<Rect> rects;
  // Each band holds 256 boxes of width 2 spaced 4 apart, and the 256 bands are separated by empty
  // rows. Nothing coalesces, so the region holds exactly 65536 boxes.
  for (int i = 0; i < 65536; i++)
    rects.push_back(Rect(i % 256 * 4, i / 256 * 2, i % 256 * 4 + 2, i / 256 * 2 + 1));
  many.unionRects(rects.data(), int(rects.size()));
  ASSERT_EQ(many.numRects(), 65536);
  rdr::MemOutStream os;
  // The count is written as one 16-bit value, which cannot hold 65536, so write throws. Removing
  // one box leaves 65535, which writes and reads back.
  EXPECT_THROW(many.write(os), plat::Exception);
  many.subtract(Rect(0, 0, 4, 1));
  EXPECT_EQ(readAll(regionWire(many)).numRects(), 65535);
}

TEST(Region, DebugPrint) {
  plat::DString out;
  Region(Rect(0, 0, 10, 10)).debugPrint(out);
  // The header gives the box count padded to width 3 and the extents, followed by one indented
  // line per box.
  EXPECT_STREQ(out.c_str(), "num rects   1 extents 0,0 to 10,10\n    rect 0,0 to 10,10\n");
  plat::DString two;
  // The extents span both boxes, -5,0 to 1,4, and the boxes are listed in banded order, top band
  // first.
  Region(Rects{{0, 0, 1, 1}, {-5, 3, -4, 4}}).debugPrint(two);
  EXPECT_STREQ(two.c_str(),
               "num rects   2 extents -5,0 to 1,4\n    rect 0,0 to 1,1\n    rect -5,3 to -4,4\n");
}

// Collects every piece the iterator yields for the region, in order.
std::vector<Rect> pieces(const Region& r, int maxPixels, int multipleOf) {
  std::vector<Rect> out;
  Region::PieceIterator it(r, maxPixels, multipleOf);
  Rect piece;
  while (it.next(&piece))
    out.push_back(piece);
  return out;
}

TEST(Region, PieceIteratorSplitsNarrowBoxesIntoRows) {
  // A 100-wide box with 1000 pixels allows 10 rows, rounded down to a multiple of 8. That gives
  // twelve 8-row pieces and a 4-row remainder.
  std::vector<Rect> p = pieces(Region(Rect(0, 0, 100, 100)), 1000, 8);
  ASSERT_EQ(p.size(), 13u);
  for (int i = 0; i < 12; i++)
    EXPECT_EQ(p[i], Rect(0, 8 * i, 100, 8 * i + 8));
  EXPECT_EQ(p[12], Rect(0, 96, 100, 100));
}

TEST(Region, PieceIteratorCutsWideBoxesIntoTiles) {
  // 1000 / 4 / 4 * 4 = 248 wide, 4 high, cut at the right and bottom edges.
  std::vector<Rect> p = pieces(Region(Rect(10, 20, 510, 26)), 1000, 4);
  EXPECT_EQ(p, Rects({{10, 20, 258, 24}, {258, 20, 506, 24}, {506, 20, 510, 24}, {10, 24, 258, 26},
                      {258, 24, 506, 26}, {506, 24, 510, 26}}));
  // Small boxes are one piece each, in banded order.
  Region two(Rects{{0, 0, 2, 2}, {5, 0, 7, 2}});
  // multipleOf 0 passes here because neither box needs cutting.
  EXPECT_EQ(pieces(two, 1000, 0), Rects({{0, 0, 2, 2}, {5, 0, 7, 2}}));
  // An empty region yields no pieces.
  EXPECT_TRUE(pieces(Region(), 10, 1).empty());
}

TEST(Region, PiecesPartitionEveryBox) {
  // Boxes of very different widths are cut under several piece limits.
  Region r(Rects{{0, 0, 300, 7}, {-40, 10, 3, 200}, {500, 500, 2000, 900}});
  for (auto [maxPixels, multipleOf] : {std::pair{64, 1}, {1000, 8}, {4096, 16}, {100, 3}}) {
    Region rebuilt;
    long long total = 0;
    for (const Rect& piece : pieces(r, maxPixels, multipleOf)) {
      // No piece may exceed maxPixels. The pieces must also add up to the region's area and unite
      // back into it, so they neither overlap nor leave gaps.
      EXPECT_LE((long long)piece.width() * piece.height(), std::max<long long>(maxPixels, 1)) << maxPixels;
      total += (long long)piece.width() * piece.height();
      rebuilt.unite(piece);
    }
    EXPECT_EQ(total, area(r));
    EXPECT_TRUE(rebuilt.equals(r));
  }
}

TEST(RegionDeathTest, PieceIteratorRefusesPieceSizesThatCannotAdvance) {
  Region r(Rect(0, 0, 100, 100));
  // multipleOf 0 is rejected once a box has to be cut.
  EXPECT_DEATH(pieces(r, 1000, 0), "Assertion 'multipleOf > 0' failed");
  // 50 pixels cannot hold even one row of a 100-wide box, so the piece size would be zero.
  EXPECT_DEATH(pieces(r, 50, 8), "Assertion 'pieceSize_.x > 0 && pieceSize_.y > 0' failed");
  // A narrow box fails too: 50 / 10 gives 5 rows, fewer than the multiple of 8.
  EXPECT_DEATH(pieces(Region(Rect(0, 0, 10, 100)), 50, 8), "pieceSize_");
}

}  // namespace
