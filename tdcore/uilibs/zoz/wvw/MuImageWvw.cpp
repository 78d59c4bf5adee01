/*
 * Binds the image element to a WImage widget that shows either a named image or a given pixel
 * buffer. Each change calls sizeHintsChanged, so containers re-measure the element; getImageSize
 * reads the widget's current buffer.
 */
#include "zoz/wvw/MuImageWvw.h"

#include <memory>

#include "plat/LogSrc.h"
#include "rfb/PixelBuffer.h"
#include "zoz/wvw/MuCommonWvw.h"

namespace zoz {

namespace {

plat::LogSrc vlog("MuImage");

}  // namespace

MuImageWvw::MuImageWvw(MuElement* parent, const char* name, const char* imageName, const Size* size)
    : MuImage(parent, name), widget_(nullptr, Size(0, 0)) {
  setImage(imageName, size);
  setCommon(std::make_unique<MuCommonWvw>(this, &widget_));
}

MuImageWvw::~MuImageWvw() = default;

MuImage* MuImageWvw::factory(MuContainer* parent, const char* name, const char* imageName,
                             const Size* size) {
  return std::make_unique<MuImageWvw>(parent, name, imageName, size).release();
}

bool MuImageWvw::setImage(const char* imageName, const Size* size) {
  storeImageName(imageName);
  // A null size passes (0, 0) to the widget.
  const Size want = size ? *size : Size(0, 0);
  const bool shown = widget_.setImage(imageName_.get(), want);
  // A failure is logged only when a name was given.
  if (!shown && imageName_)
    vlog.error("Image '%s' (%dx%d) not found: %s shows nothing", imageName_.get(), want.x, want.y,
               getPath().c_str());
  sizeHintsChanged();
  return shown;
}

void MuImageWvw::setPixelBuffer(rfb::PixelBuffer* pb, bool takeOwnership) {
  // The stored name is cleared, since the buffer replaces any named image.
  imageName_ = plat::String();
  widget_.setPixelBuffer(pb, takeOwnership);
  sizeHintsChanged();
}

Size MuImageWvw::getImageSize() {
  const rfb::PixelBuffer* pb = widget_.image();
  // Returns (0, 0) when no image is shown.
  if (!pb)
    return {0, 0};
  const Rect r = pb->getRect();
  return {r.width(), r.height()};
}

}  // namespace zoz
