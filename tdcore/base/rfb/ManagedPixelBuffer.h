// rfb::ManagedPixelBuffer: a configurable buffer that owns its frame.
//
// Sizes are computed in 64 bits. A rectangle outside -32768..32767 is a
// fatal caller error; a frame of more than INT_MAX bytes cannot be had and
// throws std::bad_alloc like any failed allocation.
#pragma once

#include <memory>

#include "plat/NonCopyable.h"
#include "rfb/ConfigurablePixelBuffer.h"

namespace rfb {

class ImageLoader;

class ManagedPixelBuffer : public ConfigurablePixelBuffer, private plat::NonCopyable {
public:
  // A frame for the rectangle; its contents are not cleared.
  ManagedPixelBuffer(const PixelFormat& pf, const Rect& rect, ColourMap* colourMap = nullptr);
  // Empty, in the default format; with a loader, then takes the loader's
  // format and size and lets it write its image at 0,0.
  explicit ManagedPixelBuffer(ImageLoader* loader = nullptr);
  ~ManagedPixelBuffer() override;

  // A new format clears the whole block; the block is kept when it is big
  // enough, never shrunk.
  void setPF(const PixelFormat& pf) override;
  // A new size gets a new cleared block of exactly that size; the same size
  // keeps the pixels.
  void setSize(Point size) override;

  // Adopts a block of at least sizeBytes() bytes; the stride becomes the
  // width. The second form first takes the rectangle.
  void setData(std::unique_ptr<u8[]> data, int capacity);
  void setData(std::unique_ptr<u8[]> data, int capacity, const Rect& rect);
  // Hands the block over; the buffer becomes empty.
  [[nodiscard]] std::unique_ptr<u8[]> takeData();

  int capacity() const { return capacity_; }

protected:
  // Fits the storage to the rectangle and format: the stride becomes the
  // width; no bytes releases the block; a block that is big enough is kept;
  // otherwise a new block of exactly the bytes needed replaces it.
  void allocateStorage();

private:
  std::unique_ptr<u8[]> block_;
  int capacity_ = 0;  // bytes of block_
};

}  // namespace rfb
