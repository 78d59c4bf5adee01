// zoz::MuImageWvw: an image element bound to a picture widget (wvw::WImage),
// which loads named images (the dark-background variant first in dark mode)
// or shows a pixel buffer given to it.
#pragma once

#include "wvw/WImage.h"
#include "zoz/MuImage.h"

namespace zoz {

class MuImageWvw : public MuImage {
public:
  MuImageWvw(MuElement* parent, const char* name, const char* imageName, const Size* size);
  ~MuImageWvw() override;

  // The creator behind muImageFactory.
  static MuImage* factory(MuContainer* parent, const char* name, const char* imageName,
                          const Size* size);

  bool setImage(const char* imageName, const Size* size) override;
  void setPixelBuffer(rfb::PixelBuffer* pb, bool takeOwnership) override;
  Size getImageSize() override;

  wvw::WImage& widget() { return widget_; }

private:
  wvw::WImage widget_;
};

}  // namespace zoz
