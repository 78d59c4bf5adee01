// tdutil::ScaledPixelBuffer: a read-only pixel buffer that shows another
// buffer, its source, at a different size and, when asked, in a different
// pixel format. The scaled pixels are kept in a cache of its own, recomputed
// region by region when updateRegion is called; when size and format both
// match the source it keeps no cache and hands out the source's pixels.
//
// Usual order: setSize, setSource(src, true), updateAll, then read.
#pragma once

#include "rfb/ManagedPixelBuffer.h"
#include "rfb/PixelBuffer.h"
#include "rfb/Region.h"
#include "tdutil/Scaler.h"

namespace tdutil {

class ScaledPixelBuffer : public rfb::PixelBuffer {
public:
  ScaledPixelBuffer();
  ~ScaledPixelBuffer() override;

  void setSize(rfb::Point size);
  void setPF(const rfb::PixelFormat& pf, rfb::ColourMap* cm);
  // The source is not owned and must stay alive while this buffer uses it.
  // A buffer given no size takes the source's.
  void setSource(rfb::PixelBuffer* src, bool takeFormat);

  const rfb::u8* getPixelsR(const rfb::Rect& r, int* stride) const override;
  // Rescales the bounding box of rgn from the source (which is asked to
  // bring the area behind it up to date first).
  void updateRegion(const rfb::Region& rgn) override;

private:
  // Whether the source's pixels can be handed out unchanged.
  bool passesThrough() const;
  void sizeCache();

  rfb::PixelBuffer* source_ = nullptr;
  mutable rfb::ManagedPixelBuffer cache_;  // read through getPixelsRW
  Scaler scaler_;
};

}  // namespace tdutil
