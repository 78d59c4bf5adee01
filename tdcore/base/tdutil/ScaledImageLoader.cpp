#include "tdutil/ScaledImageLoader.h"

#include "plat/Exception.h"
#include "rfb/ManagedPixelBuffer.h"
#include "tdutil/Scaler.h"

namespace tdutil {

void ScaledImageLoader::load(rfb::WritablePixelBuffer* pb, rfb::Point offset) {
  rfb::ImageLoader* il = source_;
  if (il->getSize() == size_) {
    il->load(pb, offset);
    return;
  }
  PLAT_ASSERT_THROW(pb->getPf().equal(il->getPf()));
  rfb::ManagedPixelBuffer original(il);
  scale(original, pb, offset, size_);
}

void ScaledImageLoader::scale(const rfb::PixelBuffer& original, rfb::WritablePixelBuffer* pb, rfb::Point offset,
                              rfb::Point size) {
  PLAT_ASSERT_THROW(pb->getPf().equal(original.getPf()));
  int stride = 0;
  rfb::u8* pixels = pb->getPixelsRW(rfb::Rect(offset, offset + size), &stride);
  Scaler scaler;
  scaler.setPF(pb->getPf(), pb->getColourMap());
  scaler.setDstSize(size);
  scaler.setSource(&original, false);
  // The pixels already point at the offset: the rectangle asked of the
  // scaler is the whole scaled image.
  scaler.getImage(pixels, rfb::Rect(rfb::Point(0, 0), size), stride);
}

}  // namespace tdutil
