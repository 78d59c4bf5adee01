/*
 * Region wraps one Xregion band region and forwards each set operation to Xregion, passing rgn_ as
 * both the target and the first operand. Constructors, unionRects, expandToMultiple and read build
 * a union of many boxes by recursive halving. They adopt the result by releasing a region before
 * buildUnion initialises it again. write sends the wire form, and read takes it back in resumable
 * steps, keeping the boxes read so far in the region's block between calls. PieceIterator holds a
 * reference to its Region, so the Region must outlive it and stay unchanged while pieces are
 * taken.
 */
#include "rfb/Region.h"

#include <utility>

#include "plat/DString.h"
#include "plat/Exception.h"
#include "rdr/InStream.h"
#include "rdr/OutStream.h"

namespace rfb {

namespace {

// Builds the union of n rectangles by halving the list: each half is built
// the same way and the second is united into the first.
void buildUnion(Xregion::BandRegion& out, const RgnRect* boxes, int n) {
  // These cases end the recursion: n = 0 initialises out as the empty region, and n = 1
  // initialises it as that one box.
  if (n <= 1) {
    if (n == 1)
      Xregion::init(out, boxes[0]);
    else
      Xregion::init(out);
    return;
  }
  // Halving keeps the recursion depth near log2 n. For n = 5, boxes 0..1 go into out and boxes
  // 2..4 go into second.
  int first = n / 2;
  buildUnion(out, boxes, first);
  Xregion::BandRegion second;
  buildUnion(second, boxes + first, n - first);
  // out is both the target and an operand. second was initialised by its recursive call, so it is
  // released after the union.
  Xregion::unite(out, out, second);
  Xregion::uninit(second);
}

void buildUnion(Xregion::BandRegion& out, const std::vector<RgnRect>& boxes) {
  buildUnion(out, boxes.data(), static_cast<int>(boxes.size()));
}

// The boxes of n rectangles (none for n <= 0).
std::vector<RgnRect> toBoxes(const Rect* rects, int n) {
  std::vector<RgnRect> boxes;
  // A negative n reserves 0 rather than turning into a huge size_t.
  boxes.reserve(n > 0 ? n : 0);
  for (int i = 0; i < n; i++)
    boxes.push_back(toRgnRect(rects[i]));
  return boxes;
}

// x rounded down to the grid of `cell` through `origin`, in 64 bits: with
// large cells the grid lines lie far outside the int range.
long long roundDown(long long x, int cell, int origin) {
  // C++ % truncates toward zero, so a negative remainder is moved into 0..cell-1. With x = -5,
  // cell 8 and origin 0, rem goes from -5 to 3 and the result is -8.
  long long rem = (x - origin) % cell;
  if (rem < 0)
    rem += cell;
  return x - rem;
}

RgnRect readBox(rdr::InStream& is) {
  RgnRect b;
  // Each u16 is read back as a signed 16-bit coordinate, undoing the u16 casts in write; 0xFFFF
  // reads as -1.
  b.x1 = static_cast<int16_t>(is.readU16());
  b.y1 = static_cast<int16_t>(is.readU16());
  b.x2 = static_cast<int16_t>(is.readU16());
  b.y2 = static_cast<int16_t>(is.readU16());
  return b;
}

}  // namespace

RgnRect toRgnRect(const Rect& r) {
  return {Xregion::clampCoord(r.x1), Xregion::clampCoord(r.y1), Xregion::clampCoord(r.x2),
          Xregion::clampCoord(r.y2)};
}

Region::Region() { Xregion::init(rgn_); }

Region::Region(const Rect& r) { Xregion::init(rgn_, toRgnRect(r)); }

Region::Region(const std::vector<Rect>& rects) {
  buildUnion(rgn_, toBoxes(rects.data(), static_cast<int>(rects.size())));
}

Region::Region(const Region& other) {
  // rgn_ is initialised before copy writes into it, the same state operator= hands to copy.
  Xregion::init(rgn_);
  Xregion::copy(rgn_, other.rgn_);
}

Region::Region(Region&& other) noexcept {
  // The moved-from object receives this freshly initialised empty region through the swap, so its
  // destructor still uninits a valid region.
  Xregion::init(rgn_);
  swap(other);
}

Region& Region::operator=(const Region& other) {
  Xregion::copy(rgn_, other.rgn_);
  return *this;
}

Region& Region::operator=(Region&& other) noexcept {
  if (this != &other) {
    // This region's storage is released and other's is taken over. other is then re-initialised to
    // empty so the two never share storage.
    Xregion::uninit(rgn_);
    rgn_ = other.rgn_;
    Xregion::init(other.rgn_);
  }
  return *this;
}

Region::~Region() { Xregion::uninit(rgn_); }

void Region::swap(Region& other) noexcept { std::swap(rgn_, other.rgn_); }

void Region::setBoxes(const RgnRect& extents, int n, const RgnRect* boxes) {
  Xregion::setBoxes(rgn_, extents, n, boxes);
}

void Region::unite(const Region& other) { Xregion::unite(rgn_, rgn_, other.rgn_); }
void Region::unite(const Rect& r) { unite(Region(r)); }
void Region::intersect(const Region& other) { Xregion::intersect(rgn_, rgn_, other.rgn_); }
void Region::intersect(const Rect& r) { intersect(Region(r)); }
void Region::subtract(const Region& other) { Xregion::subtract(rgn_, rgn_, other.rgn_); }
void Region::subtract(const Rect& r) { subtract(Region(r)); }
void Region::translate(int dx, int dy) { Xregion::translate(rgn_, dx, dy); }

void Region::unionRects(const Rect* rects, int n) {
  Region added;
  // buildUnion initialises its output itself, so the region that Region() set up is released
  // first.
  Xregion::uninit(added.rgn_);
  buildUnion(added.rgn_, toBoxes(rects, n));
  // When this region is empty, swapping takes the built union as it is and skips a union pass.
  // added is destroyed on return either way.
  if (isEmpty())
    swap(added);
  else
    unite(added);
}

std::vector<Rect> Region::rects() const {
  std::vector<Rect> out;
  out.reserve(numRects());
  const RgnRect* b = boxes();
  for (int i = 0; i < numRects(); i++)
    out.push_back(toRect(b[i]));
  return out;
}

Region Region::expandToMultiple(Point cell, Point origin) const {
  PLAT_ASSERT(cell.x > 0 && cell.y > 0);
  std::vector<RgnRect> grown;
  grown.reserve(numRects());
  const RgnRect* b = boxes();
  for (int i = 0; i < numRects(); i++) {
    // Left and top edges round down, and right and bottom edges round up by adding cell - 1 first.
    // With cell 16 and origin 0, x 5..20 becomes 0..32. The results are clamped back into the box
    // range.
    grown.push_back({Xregion::clampCoord(roundDown(b[i].x1, cell.x, origin.x)),
                     Xregion::clampCoord(roundDown(b[i].y1, cell.y, origin.y)),
                     Xregion::clampCoord(roundDown(b[i].x2 + (long long)cell.x - 1, cell.x, origin.x)),
                     Xregion::clampCoord(roundDown(b[i].y2 + (long long)cell.y - 1, cell.y, origin.y))});
  }
  Region out;
  Xregion::uninit(out.rgn_);
  // Grown boxes may overlap, so they are united rather than set as they are.
  buildUnion(out.rgn_, grown);
  return out;
}

void Region::write(rdr::OutStream& os) const {
  int n = numRects();
  if (n > 0xFFFF)
    throw plat::Exception(1, "Region of %d rectangles is too large to write", n);
  auto writeBox = [&os](const RgnRect& b) {
    os.writeU16(static_cast<u16>(b.x1));
    os.writeU16(static_cast<u16>(b.y1));
    os.writeU16(static_cast<u16>(b.x2));
    os.writeU16(static_cast<u16>(b.y2));
  };
  // For a count below 2 only the extents are sent, and they stand for the whole region.
  os.writeU16(static_cast<u16>(n));
  writeBox(rgn_.extents);
  if (n >= 2) {
    const RgnRect* b = boxes();
    for (int i = 0; i < n; i++)
      writeBox(b[i]);
  }
}

void Region::read(rdr::InStream& is, int& index) {
  if (index < 0) {
    int count = is.readU16();
    RgnRect extents = readBox(is);
    if (count < 2) {
      // The region is rebuilt from the extents alone: one box when they are non-empty, none when
      // they are empty.
      Xregion::setBoxes(rgn_, extents, extents.isEmpty() ? 0 : 1, nullptr);
      return;
    }
    // The checkpoint after the header makes a later short read rewind to the boxes, not to the
    // count and extents.
    is.setCheckpoint();
    Xregion::prepareBlock(rgn_, count);
    rgn_.extents = extents;
    index = 0;
  }
  // While a record is being read the block holds the boxes read so far and
  // its size is the record's count.
  PLAT_ASSERT(rgn_.data && rgn_.data->size >= 2 && rgn_.data->numRects == index);
  int count = static_cast<int>(rgn_.data->size);
  while (index < count) {
    RgnRect b = readBox(is);
    Xregion::boxesOf(rgn_.data)[index] = b;
    // numRects and the checkpoint advance only after a whole box has been read. A rewind therefore
    // repeats at most the box that ran short, and the assertion matches on the next call.
    rgn_.data->numRects = index + 1;
    is.setCheckpoint();
    index++;
  }
  // The record is complete; -1 makes the next call read a new header.
  index = -1;
  if (Xregion::isValid(rgn_))
    return;
  // Boxes out of order, overlapping, empty or with wrong extents: the region
  // is what they cover.
  std::vector<RgnRect> boxes;
  const RgnRect* b = Xregion::boxesOf(rgn_.data);
  // Empty boxes are dropped and the rest are united, so unordered or overlapping input still gives
  // a valid region.
  for (int i = 0; i < count; i++) {
    if (!b[i].isEmpty())
      boxes.push_back(b[i]);
  }
  Xregion::uninit(rgn_);
  buildUnion(rgn_, boxes);
}

void Region::debugPrint(plat::DString& out) const {
  char buf[64];
  out.appendf("num rects %3d extents %s\n", numRects(), rectText(buf, toRect(rgn_.extents)));
  const RgnRect* b = boxes();
  for (int i = 0; i < numRects(); i++)
    out.appendf("    rect %s\n", rectText(buf, toRect(b[i])));
}

Region::PieceIterator::PieceIterator(const Region& region, int maxPixels, int multipleOf)
    : region_(region), maxPixels_(maxPixels), multipleOf_(multipleOf) {}

void Region::PieceIterator::startBox() {
  box_ = toRect(region_.boxes()[boxIndex_]);
  pos_ = box_.tl();
  // The area is computed in 64 bits because sides of up to 65535 can overflow an int product.
  long long area = (long long)box_.width() * box_.height();
  // A box under maxPixels is returned whole as a single piece.
  if (area < maxPixels_) {
    pieceSize_ = box_.size();
    return;
  }
  int m = multipleOf_;
  if (m <= 0) [[unlikely]]
    plat::assertionFailed(plat::AssertionFail("multipleOf > 0", __FILE__, __LINE__));
  // w is the widest multiple of m whose m rows fit in maxPixels. For maxPixels 1000 and m 16:
  // 1000/16 = 62, 62/16 = 3, 3*16 = 48.
  int w = maxPixels_ / m / m * m;
  // A narrower box gets full-width pieces with as many rows, a multiple of m, as fit. For width
  // 20, maxPixels 1000 and m 16: 50 becomes 48 rows.
  if (box_.width() < w)
    pieceSize_ = {box_.width(), maxPixels_ / box_.width() / m * m};
  else
    pieceSize_ = {w, m};
  // A piece size of 0 would never get past the box.
  PLAT_ASSERT(pieceSize_.x > 0 && pieceSize_.y > 0);
}

bool Region::PieceIterator::next(Rect* piece) {
  // boxIndex_ of -1 means iteration has not begun, and pos_.y at or below the bottom means the box
  // is used up.
  if (boxIndex_ < 0 || pos_.y >= box_.y2) {
    if (++boxIndex_ >= region_.numRects())
      return false;
    startBox();
  }
  *piece = Rect(pos_.x, pos_.y, std::min(pos_.x + pieceSize_.x, box_.x2), std::min(pos_.y + pieceSize_.y, box_.y2));
  pos_.x += pieceSize_.x;
  // When a row of pieces is finished, the position returns to the left edge and steps down one
  // piece height.
  if (pos_.x >= box_.x2) {
    pos_.x = box_.x1;
    pos_.y += pieceSize_.y;
  }
  return true;
}

}  // namespace rfb
