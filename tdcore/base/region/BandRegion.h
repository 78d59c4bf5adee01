// Band regions: an area of the plane as non-overlapping 16-bit boxes in y-x
// banded order, with union, intersection, difference and translation.
//
// A region is its extents box and a data pointer with four kinds of value:
//  - null: the region is exactly its extents box;
//  - a heap block of numRects >= 2 boxes;
//  - the shared empty block: the empty region (extents with x2 = x1, y2 = y1);
//  - the shared broken block: an operation ran out of memory (extents 0).
// The boxes of a block are sorted by y1 then x1; boxes with the same y1 form
// a band with one y2; bands do not overlap; boxes in a band neither overlap
// nor touch; vertically adjacent bands never have identical x-spans; the
// extents are the bounding box of the boxes.
#pragma once

#include <cstdint>

namespace Xregion {

constexpr int kMinCoord = -32768;
constexpr int kMaxCoord = 32767;

// x2 and y2 are exclusive.
struct RgnRect {
  int16_t x1 = 0;
  int16_t y1 = 0;
  int16_t x2 = 0;
  int16_t y2 = 0;

  constexpr bool operator==(const RgnRect&) const = default;
  constexpr bool isEmpty() const { return x2 <= x1 || y2 <= y1; }
};

// Followed in the same allocation by `size` boxes.
struct RegData {
  int64_t size;      // boxes the block can hold; 0 marks a shared static block
  int64_t numRects;  // boxes in use
};

struct BandRegion {
  RgnRect extents;
  RegData* data;
};

inline RgnRect* boxesOf(RegData* d) { return reinterpret_cast<RgnRect*>(d + 1); }

// Coordinates outside -32768..32767 are clamped to it.
int16_t clampCoord(long long v);

// An empty box gives the empty region (extents kept, collapsed to the top-left).
void init(BandRegion& r, const RgnRect& box);
void init(BandRegion& r);
// Releases a heap block; leaves the region without one (data null).
void uninit(BandRegion& r);

bool isBroken(const BandRegion& r);
int64_t numRects(const BandRegion& r);
// The boxes in banded order: the extents when the region has no block.
const RgnRect* boxes(const BandRegion& r);

// Operations return false when memory ran out; the destination is then
// broken. The destination may be either source.
bool copy(BandRegion& dst, const BandRegion& src);
bool intersect(BandRegion& dst, const BandRegion& r1, const BandRegion& r2);
bool unite(BandRegion& dst, const BandRegion& r1, const BandRegion& r2);
bool subtract(BandRegion& dst, const BandRegion& rM, const BandRegion& rS);
// Moves the region, clipping it to -32768..32767.
void translate(BandRegion& r, int dx, int dy);

enum RectInResult { rgnOut = 0, rgnIn = 1, rgnPart = 2 };
// rgnOut when the box misses the region, rgnIn when the region covers it
// entirely, rgnPart otherwise.
int rectIn(const BandRegion& r, const RgnRect& box);
// True when (x, y) lies in the region; *box (may be null) gets the box.
bool pointIn(const BandRegion& r, int x, int y, RgnRect* box);
// Same extents, same count and the same boxes in order.
bool equal(const BandRegion& r1, const BandRegion& r2);
// Releases the block; the region becomes broken.
void breakRegion(BandRegion& r);

// Replaces the contents by boxes the caller guarantees to be in banded order
// with the given extents; n = 0 gives the empty region with the extents
// collapsed to their top-left.
void setBoxes(BandRegion& r, const RgnRect& extents, int64_t n, const RgnRect* boxes);
// Makes r hold a fresh (or its own, when that is exactly n boxes big) block of
// n >= 2 boxes with none in use, for a caller that fills it box by box.
RgnRect* prepareBlock(BandRegion& r, int64_t n);
// Whether the representation keeps every invariant listed above.
bool isValid(const BandRegion& r);

}  // namespace Xregion
