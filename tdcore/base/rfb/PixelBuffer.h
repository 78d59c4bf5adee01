// Pixel buffers: rectangles of pixels in one pixel format. PixelBuffer gives
// read access, WritablePixelBuffer write access; strides are in pixels.
#pragma once

#include "rfb/PixelFormat.h"
#include "rfb/Rect.h"
#include "rfb/Types.h"

namespace rfb {

class ColourMap;
class Region;

class ImageGetter {
public:
  virtual ~ImageGetter();
  // Copies the pixels of r into dst, rows dstStride pixels apart (0: r's
  // width).
  virtual void getImage(void* dst, const Rect& r, int dstStride = 0) const = 0;
};

class PixelBuffer : public ImageGetter {
public:
  ~PixelBuffer() override;

  // Rows of getPixelsR(r) copied with copyPixels.
  void getImage(void* dst, const Rect& r, int dstStride = 0) const override;
  virtual ColourMap* getColourMap() const { return colourMap_; }
  // The address of r's top-left pixel (null for an empty r) and, through
  // stride when not null, the row distance in pixels. r must lie within the
  // buffer's rectangle.
  virtual const u8* getPixelsR(const Rect& r, int* stride) const = 0;
  // Brings the pixels of the region up to date before they are read; only
  // buffers that compute their pixels from another buffer do anything.
  virtual void updateRegion(const Region& region);

  const PixelFormat& getPf() const { return pf_; }
  const Rect& getRect() const { return rect_; }
  int width() const { return rect_.width(); }
  int height() const { return rect_.height(); }

  // The pixel of this buffer's format for a colour given as red, green and
  // blue (0 to 255), byte-swapped for a big-endian format so that it can be
  // stored as a native integer.
  Pixel pixelFromRGB(const u32 rgb[3]) const;
  // updateRegion of the whole rectangle (clamped to the region range).
  void updateAll();

protected:
  PixelBuffer() = default;
  PixelBuffer(const PixelFormat& pf, const Rect& rect, ColourMap* colourMap)
      : pf_(pf), rect_(rect), colourMap_(colourMap) {}

  // The rectangle of a view of r inside a buffer of these bounds: the part of
  // r inside them, collapsed to its top-left when empty.
  static Rect viewRect(const Rect& r, const Rect& bounds);
  // Aborts with "<call> out of bounds: <r> outside <rectangle>" unless r lies
  // within the buffer's rectangle.
  void checkEncloses(const Rect& r, const char* call) const {
    if (!rect_.encloses(r)) [[unlikely]]
      outOfBounds(r, call);
  }

  PixelFormat pf_;
  Rect rect_;
  ColourMap* colourMap_ = nullptr;  // not owned; null for true colour

private:
  [[noreturn]] void outOfBounds(const Rect& r, const char* call) const;
};

class WritablePixelBuffer : public PixelBuffer {
public:
  // Forwards to getPixelsRW.
  const u8* getPixelsR(const Rect& r, int* stride) const override;
  // As getPixelsR, for writing.
  virtual u8* getPixelsRW(const Rect& r, int* stride) = 0;

protected:
  using PixelBuffer::PixelBuffer;
};

}  // namespace rfb
