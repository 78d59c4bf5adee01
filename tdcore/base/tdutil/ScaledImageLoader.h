// tdutil::ScaledImageLoader: loads another loader's image at another size,
// scaled by area averaging. Made on the stack for one load.
#pragma once

#include "rfb/ImageLoader.h"
#include "rfb/PixelBuffer.h"
#include "rfb/Rect.h"

namespace tdutil {

class ScaledImageLoader : public rfb::ImageLoader {
public:
  // source is not owned and must outlive the loader.
  ScaledImageLoader(rfb::ImageLoader* source, rfb::Point size) : source_(source), size_(size) {}

  rfb::Point getSize() const override { return size_; }
  const rfb::PixelFormat& getPf() const override { return source_->getPf(); }
  // pb's format must be the source's (unless no scaling is needed).
  void load(rfb::WritablePixelBuffer* pb, rfb::Point offset) override;

  // Scales the whole of original (already decoded) to size into pb at
  // offset; pb's format must be original's.
  static void scale(const rfb::PixelBuffer& original, rfb::WritablePixelBuffer* pb, rfb::Point offset,
                    rfb::Point size);

private:
  rfb::ImageLoader* source_;
  rfb::Point size_;
};

}  // namespace tdutil
