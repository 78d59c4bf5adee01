// rfb::Region: the area type of the pixel layer, a set of pixels as
// non-overlapping rectangles; a value class over one band region, so its
// coordinates are limited to -32768..32767 (larger ones are clamped).
#pragma once

#include <vector>

#include "region/BandRegion.h"
#include "rfb/Rect.h"
#include "rfb/Types.h"

namespace plat {
class DString;
}
namespace rdr {
class InStream;
class OutStream;
}  // namespace rdr

namespace rfb {

using Xregion::RgnRect;

// The rectangle clamped to the box range; empty stays empty.
RgnRect toRgnRect(const Rect& r);
inline Rect toRect(const RgnRect& b) { return {b.x1, b.y1, b.x2, b.y2}; }

class Region {
public:
  // The empty region.
  Region();
  explicit Region(const Rect& r);
  // The union of the rectangles.
  explicit Region(const std::vector<Rect>& rects);
  Region(const Region& other);
  Region(Region&& other) noexcept;
  Region& operator=(const Region& other);
  Region& operator=(Region&& other) noexcept;
  ~Region();
  void swap(Region& other) noexcept;

  // n boxes that the caller guarantees to be in banded order with these
  // extents; n = 0 gives the empty region at the extents' top-left.
  void setBoxes(const RgnRect& extents, int n, const RgnRect* boxes);

  void unite(const Region& other);
  void unite(const Rect& r);
  void intersect(const Region& other);
  void intersect(const Rect& r);
  void subtract(const Region& other);
  void subtract(const Rect& r);
  void translate(int dx, int dy);
  void translate(const Point& d) { translate(d.x, d.y); }
  // Unites the region of the n rectangles with this one.
  void unionRects(const Rect* rects, int n);

  bool isEmpty() const { return Xregion::numRects(rgn_) == 0; }
  Rect getBoundingRect() const { return toRect(rgn_.extents); }
  int numRects() const { return static_cast<int>(Xregion::numRects(rgn_)); }
  // The boxes in banded order (top to bottom, left to right in a band).
  const RgnRect* boxes() const { return Xregion::boxes(rgn_); }
  std::vector<Rect> rects() const;
  // Same extents and the same boxes.
  bool equals(const Region& other) const { return Xregion::equal(rgn_, other.rgn_); }

  // Every box grown outwards to the grid of cells of size `cell` anchored at
  // `origin`.
  [[nodiscard]] Region expandToMultiple(Point cell, Point origin) const;

  // The wire form: u16 count, the extents, and when count >= 2 the boxes, all
  // as big-endian u16. write throws when the region has more than 65535 boxes.
  void write(rdr::OutStream& os) const;
  // Resumable: index is -1 before a record; when the stream runs short and
  // is rewound to its checkpoint, call again with the index it left. Boxes
  // that are not in banded order are united into a proper region.
  void read(rdr::InStream& is, int& index);

  // "num rects %3d extents %s\n" and one "    rect %s\n" line per box.
  void debugPrint(plat::DString& out) const;

  // The box of each rectangle in pieces of at most maxPixels pixels whose
  // sides are multiples of multipleOf (the last ones in a row or column cut
  // at the box's edge).
  class PieceIterator {
  public:
    PieceIterator(const Region& region, int maxPixels, int multipleOf);
    // The next piece; false when there are no more.
    bool next(Rect* piece);

  private:
    void startBox();

    const Region& region_;
    int maxPixels_;
    int multipleOf_;
    int boxIndex_ = -1;
    Rect box_;
    Point pieceSize_;
    Point pos_;
  };

  const Xregion::BandRegion& rgn() const { return rgn_; }
  Xregion::BandRegion& rgn() { return rgn_; }

private:
  Xregion::BandRegion rgn_;
};

}  // namespace rfb
