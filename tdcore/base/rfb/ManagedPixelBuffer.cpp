/*
 * Owns the pixel block of a ConfigurablePixelBuffer and sets data_, stride_ and capacity_ to match
 * block_ after every change. Sizes go through checkedFrameBytes, which aborts on a rectangle
 * outside the region range and throws std::bad_alloc past INT_MAX bytes. setSize always puts in a
 * new zeroed block. allocateStorage, used by the rectangle constructor and setPF, keeps a block
 * that is big enough.
 */
#include "rfb/ManagedPixelBuffer.h"

#include <climits>
#include <cstring>
#include <new>

#include "plat/Exception.h"
#include "rfb/ImageLoader.h"
#include "rfb/Region.h"

namespace rfb {

namespace {

// The bytes of a frame of rect in pf; the rectangle must lie in the region
// range, and a frame beyond INT_MAX bytes is refused like a failed allocation.
int checkedFrameBytes(const Rect& rect, const PixelFormat& pf) {
  if (!(toRect(toRgnRect(rect)) == rect)) [[unlikely]]
    plat::assertionFailed(plat::AssertionFail("Rect(RgnRect(rect)) == rect", __FILE__, __LINE__));
  // In 64 bits, because 30000 x 30000 pixels at 32 bpp is 3.6e9 bytes, which is over INT_MAX and
  // so throws.
  long long bytes = (long long)std::max(rect.width(), 0) * std::max(rect.height(), 0) * (pf.bpp / 8);
  if (bytes > INT_MAX)
    throw std::bad_alloc();
  return static_cast<int>(bytes);
}

}  // namespace

ManagedPixelBuffer::ManagedPixelBuffer(const PixelFormat& pf, const Rect& rect, ColourMap* colourMap) {
  pf_ = pf;
  rect_ = rect;
  colourMap_ = colourMap;
  allocateStorage();
}

ManagedPixelBuffer::ManagedPixelBuffer(ImageLoader* loader) {
  if (!loader)
    return;
  // The format has to be set before setSize, which sizes the block by pf_.
  pf_ = loader->getPf();
  setSize(loader->getSize());
  loader->load(this, Point(0, 0));
}

ManagedPixelBuffer::~ManagedPixelBuffer() = default;

void ManagedPixelBuffer::allocateStorage() {
  stride_ = std::max(width(), 0);
  int64_t needed = width() > 0 && height() > 0 ? sizeBytes() : 0;
  if (needed == 0) {
    block_.reset();
    capacity_ = 0;
  } else if (capacity_ < needed) {
    int bytes = checkedFrameBytes(rect_, pf_);
    block_ = std::make_unique_for_overwrite<u8[]>(bytes);
    capacity_ = bytes;
  }
  data_ = block_.get();
}

void ManagedPixelBuffer::setPF(const PixelFormat& pf) {
  if (pf.equal(pf_))
    return;
  pf_ = pf;
  allocateStorage();
  if (block_)
    memset(block_.get(), 0, capacity_);
}

void ManagedPixelBuffer::setSize(Point size) {
  if (size.x == width() && size.y == height())
    return;
  Rect rect(rect_.tl(), rect_.tl() + size);
  std::unique_ptr<u8[]> block;
  int bytes = 0;
  // The block is made before any member changes, so a throw leaves the buffer as it was;
  // make_unique zeroes it.
  if (size.x > 0 && size.y > 0) {
    bytes = checkedFrameBytes(rect, pf_);
    if (bytes > 0)
      block = std::make_unique<u8[]>(bytes);
  }
  rect_ = rect;
  block_ = std::move(block);
  capacity_ = bytes;
  data_ = block_.get();
  stride_ = std::max(width(), 0);
}

void ManagedPixelBuffer::setData(std::unique_ptr<u8[]> data, int capacity) {
  // Checked against the current rectangle and format, which is why the three-argument form sets
  // rect_ first.
  if (capacity < sizeBytes()) [[unlikely]]
    plat::assertionFailed(plat::AssertionFail("capacity_ >= sizeBytes()", __FILE__, __LINE__));
  block_ = std::move(data);
  capacity_ = capacity;
  data_ = block_.get();
  stride_ = std::max(width(), 0);
}

void ManagedPixelBuffer::setData(std::unique_ptr<u8[]> data, int capacity, const Rect& rect) {
  rect_ = rect;
  setData(std::move(data), capacity);
}

std::unique_ptr<u8[]> ManagedPixelBuffer::takeData() {
  rect_ = Rect(rect_.tl(), rect_.tl());
  stride_ = 0;
  capacity_ = 0;
  data_ = nullptr;
  return std::move(block_);
}

}  // namespace rfb
