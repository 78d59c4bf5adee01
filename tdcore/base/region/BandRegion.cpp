#include "region/BandRegion.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "plat/Exception.h"

namespace Xregion {

namespace {

RegData emptyData = {0, 0};
RegData brokenData = {0, 0};

constexpr int64_t kMaxBoxes = (INT64_MAX - int64_t(sizeof(RegData))) / int64_t(sizeof(RgnRect));

size_t blockBytes(int64_t n) { return sizeof(RegData) + size_t(n) * sizeof(RgnRect); }

bool hasHeapBlock(const BandRegion& r) { return r.data && r.data->size != 0; }

// A fresh block of n boxes, none in use; running out of memory here is fatal.
RegData* allocData(int64_t n) {
  void* p = n >= 1 && n <= kMaxBoxes ? malloc(blockBytes(n)) : nullptr;
  PLAT_ASSERT(p);
  RegData* d = static_cast<RegData*>(p);
  d->size = n;
  d->numRects = 0;
  return d;
}

void freeData(BandRegion& r) {
  if (hasHeapBlock(r))
    free(r.data);
  r.data = nullptr;
}

void makeEmpty(BandRegion& r) {
  freeData(r);
  r.extents.x2 = r.extents.x1;
  r.extents.y2 = r.extents.y1;
  r.data = &emptyData;
}

// Makes room for n more boxes. A region without a block gets n + 1 with its
// extents as the first box; one on a static block gets exactly n; a heap
// block grows to numRects + n, or for a single box by numRects (at most 500)
// or by 250. False (region broken) when a heap block cannot grow.
bool rectAlloc(BandRegion& r, int64_t n) {
  if (!r.data) {
    RegData* d = allocData(n + 1);
    boxesOf(d)[0] = r.extents;
    d->numRects = 1;
    r.data = d;
    return true;
  }
  if (r.data->size == 0) {
    r.data = allocData(n);
    return true;
  }
  int64_t used = r.data->numRects;
  int64_t grow = n;
  if (n == 1)
    grow = used <= 500 ? std::max<int64_t>(used, 1) : 250;
  int64_t newSize = used + grow;
  void* p = newSize <= kMaxBoxes ? realloc(r.data, blockBytes(newSize)) : nullptr;
  if (!p) {
    breakRegion(r);
    return false;
  }
  r.data = static_cast<RegData*>(p);
  r.data->size = newSize;
  return true;
}

bool appendBox(BandRegion& r, int x1, int y1, int x2, int y2) {
  if (r.data->numRects == r.data->size && !rectAlloc(r, 1))
    return false;
  boxesOf(r.data)[r.data->numRects++] = {int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2)};
  return true;
}

bool overlaps(const RgnRect& a, const RgnRect& b) {
  return a.x2 > b.x1 && a.x1 < b.x2 && a.y2 > b.y1 && a.y1 < b.y2;
}

bool contains(const RgnRect& outer, const RgnRect& inner) {
  return outer.x1 <= inner.x1 && outer.x2 >= inner.x2 && outer.y1 <= inner.y1 && outer.y2 >= inner.y2;
}

// Merges the band starting at curStart (running to numRects) into the band
// starting at prevStart when the two are vertically adjacent and have the
// same x-spans. Returns the start of the band that now ends the list.
int64_t coalesce(RgnRect* b, int64_t& numRects, int64_t prevStart, int64_t curStart) {
  int64_t count = curStart - prevStart;
  if (count == 0 || numRects - curStart != count)
    return curStart;
  if (b[prevStart].y2 != b[curStart].y1)
    return curStart;
  for (int64_t i = 0; i < count; i++) {
    if (b[prevStart + i].x1 != b[curStart + i].x1 || b[prevStart + i].x2 != b[curStart + i].x2)
      return curStart;
  }
  int16_t y2 = b[curStart].y2;
  for (int64_t i = 0; i < count; i++)
    b[prevStart + i].y2 = y2;
  numRects -= count;
  return prevStart;
}

int64_t bandStart(const RgnRect* b, int64_t end) {
  int64_t i = end - 1;
  while (i > 0 && b[i - 1].y1 == b[end - 1].y1)
    i--;
  return i;
}

// After a change at the end of the list: coalesces the last two bands and
// turns a single remaining box into the extents.
void coalesceLastBands(BandRegion& r) {
  RgnRect* b = boxesOf(r.data);
  int64_t& n = r.data->numRects;
  int64_t cur = bandStart(b, n);
  // Only a band of as many boxes directly above can take this one in.
  int64_t prev = cur - (n - cur);
  if (prev >= 0 && b[prev].y1 == b[cur - 1].y1 && (prev == 0 || b[prev - 1].y1 != b[prev].y1))
    coalesce(b, n, prev, cur);
  if (n == 1) {
    r.extents = b[0];
    freeData(r);
  }
}

// The bounding box of n >= 1 boxes in banded order: y from the first and last
// band, x the least x1 and the greatest x2.
RgnRect boundsOf(const RgnRect* b, int64_t n) {
  RgnRect e = {b[0].x1, b[0].y1, b[0].x2, b[n - 1].y2};
  for (int64_t i = 1; i < n; i++) {
    e.x1 = std::min(e.x1, b[i].x1);
    e.x2 = std::max(e.x2, b[i].x2);
  }
  return e;
}

// Extents from the boxes; collapsed for no boxes.
void setExtentsFromBoxes(BandRegion& r) {
  if (!r.data)
    return;
  int64_t n = r.data->numRects;
  if (n == 0) {
    r.extents.x2 = r.extents.x1;
    r.extents.y2 = r.extents.y1;
    return;
  }
  r.extents = boundsOf(boxesOf(r.data), n);
}

// ---- The banded engine

using OverlapFn = bool (*)(BandRegion& dst, const RgnRect* r1, const RgnRect* r1End, const RgnRect* r2,
                           const RgnRect* r2End, int y1, int y2);

bool intersectO(BandRegion& dst, const RgnRect* r1, const RgnRect* r1End, const RgnRect* r2,
                const RgnRect* r2End, int y1, int y2) {
  while (r1 != r1End && r2 != r2End) {
    int x1 = std::max(r1->x1, r2->x1);
    int x2 = std::min(r1->x2, r2->x2);
    if (x1 < x2 && !appendBox(dst, x1, y1, x2, y2))
      return false;
    if (r1->x2 == x2)
      r1++;
    if (r2->x2 == x2)
      r2++;
  }
  return true;
}

bool unionO(BandRegion& dst, const RgnRect* r1, const RgnRect* r1End, const RgnRect* r2, const RgnRect* r2End,
            int y1, int y2) {
  bool have = false;
  int curX1 = 0;
  int curX2 = 0;
  auto merge = [&](const RgnRect* r) {
    if (!have) {
      curX1 = r->x1;
      curX2 = r->x2;
      have = true;
    } else if (r->x1 <= curX2) {
      curX2 = std::max<int>(curX2, r->x2);
    } else {
      if (!appendBox(dst, curX1, y1, curX2, y2))
        return false;
      curX1 = r->x1;
      curX2 = r->x2;
    }
    return true;
  };
  while (r1 != r1End || r2 != r2End) {
    const RgnRect* next;
    if (r2 == r2End || (r1 != r1End && r1->x1 < r2->x1))
      next = r1++;
    else
      next = r2++;
    if (!merge(next))
      return false;
  }
  return !have || appendBox(dst, curX1, y1, curX2, y2);
}

bool subtractO(BandRegion& dst, const RgnRect* r1, const RgnRect* r1End, const RgnRect* r2,
               const RgnRect* r2End, int y1, int y2) {
  int x1 = r1->x1;
  auto nextMinuend = [&]() {
    if (++r1 != r1End)
      x1 = r1->x1;
  };
  while (r1 != r1End && r2 != r2End) {
    if (r2->x2 <= x1) {
      r2++;  // subtrahend wholly left of what is left of the minuend
    } else if (r2->x1 <= x1) {
      x1 = r2->x2;  // subtrahend covers the left part
      if (x1 >= r1->x2)
        nextMinuend();
      else
        r2++;
    } else if (r2->x1 < r1->x2) {
      if (!appendBox(dst, x1, y1, r2->x1, y2))  // subtrahend starts inside
        return false;
      x1 = r2->x2;
      if (x1 >= r1->x2)
        nextMinuend();
      else
        r2++;
    } else {
      if (r1->x2 > x1 && !appendBox(dst, x1, y1, r1->x2, y2))  // subtrahend right of it
        return false;
      nextMinuend();
    }
  }
  while (r1 != r1End) {
    if (!appendBox(dst, x1, y1, r1->x2, y2))
      return false;
    nextMinuend();
  }
  return true;
}

const RgnRect* bandEnd(const RgnRect* r, const RgnRect* end) {
  const RgnRect* e = r;
  while (e != end && e->y1 == r->y1)
    e++;
  return e;
}

bool appendBand(BandRegion& dst, const RgnRect* r, const RgnRect* end, int y1, int y2) {
  for (; r != end; r++) {
    if (!appendBox(dst, r->x1, y1, r->x2, y2))
      return false;
  }
  return true;
}

// Walks both sources band by band from the top; where only one source has
// boxes they are copied when its flag is set, where both have boxes the
// overlap routine makes the result's boxes. Each new band is coalesced with
// the one above.
bool regionOp(BandRegion& dst, const BandRegion& reg1, const BandRegion& reg2, OverlapFn overlap, bool append1,
              bool append2) {
  if (isBroken(reg1) || isBroken(reg2)) {
    breakRegion(dst);
    return false;
  }
  const RgnRect* r1 = boxes(reg1);
  const RgnRect* r1End = r1 + numRects(reg1);
  const RgnRect* r2 = boxes(reg2);
  const RgnRect* r2End = r2 + numRects(reg2);
  int64_t needed = std::max<int64_t>(2 * std::max(numRects(reg1), numRects(reg2)), 1);

  // A destination that is a source with a block keeps that block, which the
  // source boxes point into, until the end.
  RegData* oldData = nullptr;
  if ((&dst == &reg1 && numRects(reg1) > 1) || (&dst == &reg2 && numRects(reg2) > 1)) {
    oldData = dst.data;
    dst.data = allocData(needed);
  } else if (hasHeapBlock(dst)) {
    dst.data->numRects = 0;
    if (dst.data->size < needed && !rectAlloc(dst, needed))
      return false;
  } else {
    dst.data = allocData(needed);
  }
  auto fail = [&]() {
    if (oldData)
      free(oldData);
    breakRegion(dst);
    return false;
  };
  int64_t prevBand = 0;
  auto finishBand = [&](int64_t curBand) {
    prevBand = coalesce(boxesOf(dst.data), dst.data->numRects, prevBand, curBand);
  };
  // A band of the boxes from r to end over the rows top to bot, coalesced
  // with the band above.
  auto addBand = [&](const RgnRect* r, const RgnRect* end, int top, int bot) {
    int64_t cur = dst.data->numRects;
    if (!appendBand(dst, r, end, top, bot))
      return false;
    finishBand(cur);
    return true;
  };

  int ybot = INT_MIN;  // bottom of the y-range handled so far
  if (r1 != r1End && r2 != r2End) {
    ybot = std::min(r1->y1, r2->y1);
    do {
      const RgnRect* r1BandEnd = bandEnd(r1, r1End);
      const RgnRect* r2BandEnd = bandEnd(r2, r2End);
      int ytop;
      if (r1->y1 < r2->y1) {
        int top = std::max<int>(r1->y1, ybot);
        int bot = std::min(r1->y2, r2->y1);
        if (append1 && top < bot && !addBand(r1, r1BandEnd, top, bot))
          return fail();
        ytop = std::max<int>(r2->y1, ybot);
      } else if (r2->y1 < r1->y1) {
        int top = std::max<int>(r2->y1, ybot);
        int bot = std::min(r2->y2, r1->y1);
        if (append2 && top < bot && !addBand(r2, r2BandEnd, top, bot))
          return fail();
        ytop = std::max<int>(r1->y1, ybot);
      } else {
        ytop = std::max<int>(r1->y1, ybot);
      }
      ybot = std::min(r1->y2, r2->y2);
      if (ybot > ytop) {
        int64_t cur = dst.data->numRects;
        if (!overlap(dst, r1, r1BandEnd, r2, r2BandEnd, ytop, ybot))
          return fail();
        finishBand(cur);
      }
      if (r1->y2 == ybot)
        r1 = r1BandEnd;
      if (r2->y2 == ybot)
        r2 = r2BandEnd;
    } while (r1 != r1End && r2 != r2End);
  }

  // What is left of one source lies below the other.
  const RgnRect* rest = nullptr;
  const RgnRect* restEnd = nullptr;
  if (r1 != r1End && append1) {
    rest = r1;
    restEnd = r1End;
  } else if (r2 != r2End && append2) {
    rest = r2;
    restEnd = r2End;
  }
  if (rest) {
    const RgnRect* firstEnd = bandEnd(rest, restEnd);
    if (!addBand(rest, firstEnd, std::max<int>(rest->y1, ybot), rest->y2))
      return fail();
    // The source's own bands below are coalesced among themselves already.
    for (const RgnRect* r = firstEnd; r != restEnd; r++) {
      if (!appendBox(dst, r->x1, r->y1, r->x2, r->y2))
        return fail();
    }
  }

  if (oldData)
    free(oldData);
  int64_t n = dst.data->numRects;
  if (n == 0) {
    freeData(dst);
    dst.data = &emptyData;
  } else if (n == 1) {
    dst.extents = boxesOf(dst.data)[0];
    freeData(dst);
  } else if (dst.data->size > 50 && n < dst.data->size / 2) {
    if (void* p = realloc(dst.data, blockBytes(n))) {
      dst.data = static_cast<RegData*>(p);
      dst.data->size = n;
    }
  }
  return true;
}

// In-place union of r with one box, without the engine, where the box lies
// at the end of r's banded order. False when the engine must run.
bool tryAppendBox(BandRegion& r, const RgnRect& box) {
  RgnRect& e = r.extents;
  if (!r.data) {
    if (e.y1 == box.y1 && e.y2 == box.y2 && box.x1 <= e.x2 && e.x1 <= box.x2) {
      e.x1 = std::min(e.x1, box.x1);
      e.x2 = std::max(e.x2, box.x2);
      return true;
    }
    if (e.x1 == box.x1 && e.x2 == box.x2 && box.y1 <= e.y2 && e.y1 <= box.y2) {
      e.y1 = std::min(e.y1, box.y1);
      e.y2 = std::max(e.y2, box.y2);
      return true;
    }
    return false;
  }
  if (r.data->size == 0)
    return false;
  RgnRect* b = boxesOf(r.data);
  int64_t n = r.data->numRects;
  RgnRect& last = b[n - 1];
  if (box.y1 == last.y1 && box.y2 == last.y2) {
    // Boxes left of the last one can cover the new box only when it starts
    // left of the last one.
    if (box.x1 < last.x1) {
      for (int64_t i = bandStart(b, n); i < n; i++) {
        if (b[i].x1 <= box.x1 && box.x2 <= b[i].x2)
          return true;
      }
      return false;
    }
    if (box.x2 <= last.x2)
      return true;
    if (box.x1 <= last.x2) {
      last.x2 = std::max(last.x2, box.x2);
      e.x2 = std::max(e.x2, box.x2);
      e.y2 = box.y2;
      coalesceLastBands(r);
      return true;
    }
  } else if (box.y1 < last.y2) {
    return false;
  }
  if (n == r.data->size)
    return false;
  b[n] = box;
  r.data->numRects++;
  e.x1 = std::min(e.x1, box.x1);
  e.x2 = std::max(e.x2, box.x2);
  e.y2 = box.y2;
  coalesceLastBands(r);
  return true;
}

}  // namespace

int16_t clampCoord(long long v) { return static_cast<int16_t>(std::clamp<long long>(v, kMinCoord, kMaxCoord)); }

void init(BandRegion& r, const RgnRect& box) {
  r.extents = box;
  r.data = nullptr;
  if (box.isEmpty()) {
    r.extents.x2 = box.x1;
    r.extents.y2 = box.y1;
    r.data = &emptyData;
  }
}

void init(BandRegion& r) {
  r.extents = {};
  r.data = &emptyData;
}

void uninit(BandRegion& r) { freeData(r); }

bool isBroken(const BandRegion& r) { return r.data == &brokenData; }

int64_t numRects(const BandRegion& r) { return r.data ? r.data->numRects : 1; }

const RgnRect* boxes(const BandRegion& r) { return r.data ? boxesOf(r.data) : &r.extents; }

bool copy(BandRegion& dst, const BandRegion& src) {
  if (&dst == &src)
    return true;
  if (!hasHeapBlock(src)) {
    freeData(dst);
    dst.extents = src.extents;
    dst.data = src.data;
    return true;
  }
  setBoxes(dst, src.extents, src.data->numRects, boxesOf(src.data));
  return true;
}

bool intersect(BandRegion& dst, const BandRegion& r1, const BandRegion& r2) {
  if (isBroken(r1) || isBroken(r2)) {
    breakRegion(dst);
    return false;
  }
  if (numRects(r1) == 0 || numRects(r2) == 0 || !overlaps(r1.extents, r2.extents)) {
    makeEmpty(dst);
    return true;
  }
  if (!r1.data && !r2.data) {
    RgnRect box = {std::max(r1.extents.x1, r2.extents.x1), std::max(r1.extents.y1, r2.extents.y1),
                   std::min(r1.extents.x2, r2.extents.x2), std::min(r1.extents.y2, r2.extents.y2)};
    freeData(dst);
    dst.extents = box;
    return true;
  }
  if (!r2.data && contains(r2.extents, r1.extents))
    return copy(dst, r1);
  if (!r1.data && contains(r1.extents, r2.extents))
    return copy(dst, r2);
  if (&r1 == &r2)
    return copy(dst, r1);
  if (!regionOp(dst, r1, r2, intersectO, false, false))
    return false;
  setExtentsFromBoxes(dst);
  return true;
}

bool unite(BandRegion& dst, const BandRegion& r1, const BandRegion& r2) {
  if (&r1 == &r2)
    return copy(dst, r1);
  if (isBroken(r1) || isBroken(r2)) {
    breakRegion(dst);
    return false;
  }
  if (numRects(r1) == 0)
    return copy(dst, r2);
  if (numRects(r2) == 0)
    return copy(dst, r1);
  if (!r1.data && contains(r1.extents, r2.extents))
    return copy(dst, r1);
  if (!r2.data && contains(r2.extents, r1.extents))
    return copy(dst, r2);
  if (&dst == &r1 && !r2.data && tryAppendBox(dst, r2.extents))
    return true;
  RgnRect ext = {std::min(r1.extents.x1, r2.extents.x1), std::min(r1.extents.y1, r2.extents.y1),
                 std::max(r1.extents.x2, r2.extents.x2), std::max(r1.extents.y2, r2.extents.y2)};
  if (!regionOp(dst, r1, r2, unionO, true, true))
    return false;
  if (dst.data)
    dst.extents = ext;
  return true;
}

bool subtract(BandRegion& dst, const BandRegion& rM, const BandRegion& rS) {
  if (isBroken(rM) || isBroken(rS)) {
    breakRegion(dst);
    return false;
  }
  if (numRects(rM) == 0 || numRects(rS) == 0 || !overlaps(rM.extents, rS.extents))
    return copy(dst, rM);
  if (&rM == &rS) {
    makeEmpty(dst);
    return true;
  }
  if (!regionOp(dst, rM, rS, subtractO, true, false))
    return false;
  setExtentsFromBoxes(dst);
  return true;
}

void translate(BandRegion& r, int dx, int dy) {
  if (numRects(r) == 0)
    return;
  RgnRect& e = r.extents;
  long long x1 = e.x1 + (long long)dx, x2 = e.x2 + (long long)dx;
  long long y1 = e.y1 + (long long)dy, y2 = e.y2 + (long long)dy;
  if (x1 >= kMinCoord && x2 <= kMaxCoord && y1 >= kMinCoord && y2 <= kMaxCoord) {
    e = {int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2)};
    if (r.data) {
      RgnRect* b = boxesOf(r.data);
      for (int64_t i = 0; i < r.data->numRects; i++)
        b[i] = {int16_t(b[i].x1 + dx), int16_t(b[i].y1 + dy), int16_t(b[i].x2 + dx), int16_t(b[i].y2 + dy)};
    }
    return;
  }
  if (x2 <= kMinCoord || x1 >= kMaxCoord || y2 <= kMinCoord || y1 >= kMaxCoord) {
    e = {clampCoord(x1), clampCoord(y1), clampCoord(x1), clampCoord(y1)};
    makeEmpty(r);
    return;
  }
  auto moved = [&](const RgnRect& b) {
    return RgnRect{clampCoord(b.x1 + (long long)dx), clampCoord(b.y1 + (long long)dy),
                   clampCoord(b.x2 + (long long)dx), clampCoord(b.y2 + (long long)dy)};
  };
  if (!r.data) {
    e = moved(e);
    return;
  }
  // Clipping may remove boxes and make bands that differed only outside the
  // range alike; such bands are coalesced again as they are compacted.
  RgnRect* b = boxesOf(r.data);
  int64_t n = r.data->numRects;
  int64_t out = 0;
  int64_t prevBand = 0;
  for (int64_t i = 0; i < n;) {
    int64_t end = bandEnd(b + i, b + n) - b;
    int64_t cur = out;
    for (; i < end; i++) {
      RgnRect m = moved(b[i]);
      if (!m.isEmpty())
        b[out++] = m;
    }
    if (out > cur)
      prevBand = coalesce(b, out, prevBand, cur);
  }
  r.data->numRects = out;
  if (out == 0) {
    e = {clampCoord(x1), clampCoord(y1), clampCoord(x1), clampCoord(y1)};
    makeEmpty(r);
  } else if (out == 1) {
    e = b[0];
    freeData(r);
  } else {
    setExtentsFromBoxes(r);
  }
}

int rectIn(const BandRegion& r, const RgnRect& box) {
  if (numRects(r) == 0 || box.isEmpty() || !overlaps(r.extents, box))
    return rgnOut;
  long long area = (long long)(box.x2 - box.x1) * (box.y2 - box.y1);
  long long covered = 0;
  const RgnRect* b = boxes(r);
  for (int64_t i = 0, n = numRects(r); i < n && b[i].y1 < box.y2; i++) {
    int x1 = std::max(b[i].x1, box.x1), x2 = std::min(b[i].x2, box.x2);
    int y1 = std::max(b[i].y1, box.y1), y2 = std::min(b[i].y2, box.y2);
    if (x1 < x2 && y1 < y2)
      covered += (long long)(x2 - x1) * (y2 - y1);
  }
  if (covered == 0)
    return rgnOut;
  return covered == area ? rgnIn : rgnPart;
}

bool pointIn(const BandRegion& r, int x, int y, RgnRect* box) {
  if (numRects(r) == 0)
    return false;
  const RgnRect& e = r.extents;
  if (x < e.x1 || x >= e.x2 || y < e.y1 || y >= e.y2)
    return false;
  const RgnRect* b = boxes(r);
  for (int64_t i = 0, n = numRects(r); i < n && b[i].y1 <= y; i++) {
    if (y < b[i].y2 && x >= b[i].x1 && x < b[i].x2) {
      if (box)
        *box = b[i];
      return true;
    }
  }
  return false;
}

bool equal(const BandRegion& r1, const BandRegion& r2) {
  if (!(r1.extents == r2.extents) || numRects(r1) != numRects(r2))
    return false;
  const RgnRect* b1 = boxes(r1);
  const RgnRect* b2 = boxes(r2);
  return std::equal(b1, b1 + numRects(r1), b2);
}

void breakRegion(BandRegion& r) {
  freeData(r);
  r.extents = {};
  r.data = &brokenData;
}

void setBoxes(BandRegion& r, const RgnRect& extents, int64_t n, const RgnRect* src) {
  if (n <= 0) {
    freeData(r);
    r.extents = {extents.x1, extents.y1, extents.x1, extents.y1};
    r.data = &emptyData;
  } else if (n == 1) {
    freeData(r);
    r.extents = extents;
  } else {
    if (!hasHeapBlock(r) || r.data->size < n) {
      freeData(r);
      r.data = allocData(n);
    }
    memmove(boxesOf(r.data), src, size_t(n) * sizeof(RgnRect));
    r.data->numRects = n;
    r.extents = extents;
  }
}

RgnRect* prepareBlock(BandRegion& r, int64_t n) {
  if (!hasHeapBlock(r) || r.data->size != n) {
    freeData(r);
    r.data = allocData(n);
  }
  r.data->numRects = 0;
  return boxesOf(r.data);
}

bool isValid(const BandRegion& r) {
  if (!r.data)
    return !r.extents.isEmpty();
  if (r.data->size == 0)
    return r.data->numRects == 0 && r.extents.x1 == r.extents.x2 && r.extents.y1 == r.extents.y2;
  int64_t n = r.data->numRects;
  if (n < 2 || n > r.data->size)
    return false;
  const RgnRect* b = boxesOf(r.data);
  int64_t prevStart = -1;
  for (int64_t start = 0; start < n;) {
    int64_t end = bandEnd(b + start, b + n) - b;
    for (int64_t i = start; i < end; i++) {
      if (b[i].isEmpty() || b[i].y2 != b[start].y2 || (i > start && b[i].x1 <= b[i - 1].x2))
        return false;
    }
    if (prevStart >= 0) {
      if (b[start].y1 < b[prevStart].y2)
        return false;
      if (b[start].y1 == b[prevStart].y2 && end - start == start - prevStart &&
          std::equal(b + start, b + end, b + prevStart,
                     [](const RgnRect& p, const RgnRect& q) { return p.x1 == q.x1 && p.x2 == q.x2; }))
        return false;
    }
    prevStart = start;
    start = end;
  }
  return boundsOf(b, n) == r.extents;
}

}  // namespace Xregion
