// rfb::ImageLoader: an image producer that fills a pixel buffer.
#pragma once

#include "rfb/PixelFormat.h"
#include "rfb/Rect.h"

namespace rfb {

class WritablePixelBuffer;

class ImageLoader {
public:
  virtual ~ImageLoader() = default;
  // The size of the image that load writes.
  virtual Point getSize() const = 0;
  // The format in which load writes.
  virtual const PixelFormat& getPf() const = 0;
  // Writes the image into pb at the rectangle from offset to offset + size.
  virtual void load(WritablePixelBuffer* pb, Point offset) = 0;
};

}  // namespace rfb
