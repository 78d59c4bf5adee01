/*
 * Shows a source buffer scaled and, optionally, reformatted. setSize, setPF and setSource hand
 * each setting to the Scaler and resize the cache. updateRegion has the source refresh the
 * matching source area before scaling it into the cache. Reads come from the cache, or from the
 * source itself when passesThrough.
 */
#include "tdutil/ScaledPixelBuffer.h"

#include <algorithm>

#include "plat/Exception.h"

namespace tdutil {

using rfb::Point;
using rfb::Rect;

namespace {

int clamp16(int64_t v) { return int(std::clamp<int64_t>(v, -32768, 32767)); }

}  // namespace

ScaledPixelBuffer::ScaledPixelBuffer() = default;
ScaledPixelBuffer::~ScaledPixelBuffer() = default;

bool ScaledPixelBuffer::passesThrough() const {
  const Scaler::Coords& c = scaler_.coords();
  return c.srcSz == c.dstSz && (!source_ || getPf().equal(source_->getPf()));
}

// A pass-through buffer keeps a 0 x 0 cache; otherwise the cache is this buffer's size, addressed
// from (0, 0).
void ScaledPixelBuffer::sizeCache() {
  if (passesThrough())
    cache_.setSize(Point(0, 0));
  else
    cache_.setSize(Point(width(), height()));
}

void ScaledPixelBuffer::setSize(Point size) {
  rect_ = Rect(rect_.tl(), rect_.tl() + size);
  scaler_.setDstSize(size);
  sizeCache();
}

void ScaledPixelBuffer::setPF(const rfb::PixelFormat& pf, rfb::ColourMap* cm) {
  pf_ = pf;
  colourMap_ = cm;
  scaler_.setPF(pf, cm);
  cache_.setPF(pf);
  cache_.setColourMap(cm);
  sizeCache();
}

void ScaledPixelBuffer::setSource(rfb::PixelBuffer* src, bool takeFormat) {
  source_ = src;
  colourMap_ = src->getColourMap();
  scaler_.setSource(src, takeFormat);
  if (takeFormat)
    setPF(src->getPf(), src->getColourMap());
  // A 0 x 0 cache means either no size yet or a pass-through buffer; either way the source's size
  // is taken.
  if (cache_.width() == 0 && cache_.height() == 0)
    setSize(Point(src->width(), src->height()));
}

const rfb::u8* ScaledPixelBuffer::getPixelsR(const Rect& r, int* stride) const {
  rfb::PixelBuffer* pb = source_;
  PLAT_ASSERT_THROW(pb);
  if (passesThrough())
    return pb->getPixelsR(r.translated(pb->getRect().tl() - getRect().tl()), stride);
  return cache_.getPixelsRW(r.translated(-getRect().tl()), stride);
}

void ScaledPixelBuffer::updateRegion(const rfb::Region& rgn) {
  if (rgn.isEmpty() || !source_)
    return;
  // Only what lies within this buffer can be brought up to date.
  Rect e = rgn.getBoundingRect().translated(-getRect().tl()).intersected(Rect(0, 0, width(), height()));
  if (e.isEmpty())
    return;
  // sourceRect works in source-local coordinates, so the source's top left is added and each sum
  // is clamped into 16 bits.
  Point stl = source_->getRect().tl();
  Rect f = scaler_.sourceRect(e);
  Rect s(clamp16(int64_t(f.x1) + stl.x), clamp16(int64_t(f.y1) + stl.y), clamp16(int64_t(f.x2) + stl.x),
         clamp16(int64_t(f.y2) + stl.y));
  source_->updateRegion(s.isEmpty() ? rfb::Region() : rfb::Region(s));
  if (passesThrough())
    return;
  int stride = 0;
  rfb::u8* pixels = cache_.getPixelsRW(e, &stride);
  scaler_.getImage(pixels, e, stride);
}

}  // namespace tdutil
