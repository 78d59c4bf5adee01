/*
 * Paints a colour image, a one-bit mask, or a button whose content is such a mask. WImage reads
 * everything through image_, which points into a named-image reference, an owned buffer or a
 * borrowed one. Each setter drops the previous holder and repaints. WIcon fills its mask in the
 * text colour. WIconButton installs its own icon member as the button's content and removes it
 * again before the member is destroyed.
 */
#include "wvw/WImage.h"

#include "rfb/Graphics.h"
#include "rfb/RectOps.h"

namespace wvw {

// ---- WImage

WImage::WImage(const char* name, const Point& size) {
  if (name)
    setImage(name, size);
}

WImage::~WImage() = default;

bool WImage::setImage(const char* name, const Point& size) {
  if (!name) {
    imageRef_.reset();
    ownedImage_.reset();
    image_ = nullptr;
    damageAll();
    return true;
  }
  // The named-image reference holds the image; image_ only points into it, and any owned buffer is
  // dropped.
  imageRef_ = tdutil::getNamedImage(name, size);
  ownedImage_.reset();
  image_ = imageRef_.get();
  // Only a widget still 0 x 0 adopts the image's size; a size already set stays.
  if (width_ == 0 && height_ == 0)
    resize(Size(image_->width(), image_->height()));
  damageAll();
  return image_->width() != 0 || image_->height() != 0;
}

void WImage::setPixelBuffer(rfb::PixelBuffer* buffer, bool takeOwnership) {
  imageRef_.reset();
  // The old buffer goes only once the new one is held: the caller may hand
  // the same buffer again.
  std::unique_ptr<rfb::PixelBuffer> old = std::move(ownedImage_);
  if (takeOwnership && old.get() == buffer)
    old.release();
  image_ = buffer;
  if (takeOwnership)
    ownedImage_.reset(buffer);
  damageAll();
}

void WImage::setAlignment(rfb::u32 xAlign, rfb::u32 yAlign) {
  xAlign_ = xAlign;
  yAlign_ = yAlign;
  damageAll();
}

void WImage::setTile(bool tile) {
  tile_ = tile;
  damageAll();
}

void WImage::paint(rfb::WritablePixelBuffer& pb) {
  if (!image_)
    return;
  const int iw = image_->width(), ih = image_->height();
  if (iw <= 0 || ih <= 0)
    return;
  // A disabled widget draws the same pixels through the grey-over operation instead of plain
  // blending.
  const rfb::PixelOp op = enabled_ ? rfb::blendOver : rfb::opGreyOver;
  if (!tile_) {
    // Factors 0, 1 and 2 give start, centre and end. For example, width 100 and image 40 give x =
    // 60 * 1 / 2 = 30 with factor 1, and 60 with factor 2.
    const int x = (width_ - iw) * static_cast<int>(xAlign_) / 2;
    const int y = (height_ - ih) * static_cast<int>(yAlign_) / 2;
    rfb::copyRect(*image_, {0, 0}, pb, Rect(x, y, x + iw, y + ih), op);
    return;
  }
  const Rect bounds = pb.getRect();
  // Tiles start at the widget origin in steps of the image size; only tiles that overlap the
  // buffer's rectangle are copied.
  for (int y = 0; y < height_; y += ih) {
    for (int x = 0; x < width_; x += iw) {
      const Rect tile(x, y, x + iw, y + ih);
      if (!tile.intersected(bounds).isEmpty())
        rfb::copyRect(*image_, {0, 0}, pb, tile, op);
    }
  }
}

Size WImage::preferredSize() {
  if (!image_)
    return {0, 0};
  return {image_->width(), image_->height()};
}

bool WImage::acceptsFocus() { return false; }

// ---- WIcon

WIcon::WIcon(const rfb::u8* bits, const Size& size) : bits_(bits), size_(size) {}

WIcon::~WIcon() = default;

bool WIcon::enabledChanged(Widget* target) {
  if (target == this)
    damageAll();
  return Widget::enabledChanged(target);
}

void WIcon::paint(rfb::WritablePixelBuffer& pb) {
  if (!bits_)
    return;
  // Centred by integer halving: a widget 21 wide with a 16-wide mask gives x = 2.
  const int x = (width_ - size_.x) / 2, y = (height_ - size_.y) / 2;
  rfb::fillMask(pb, Rect(x, y, x + size_.x, y + size_.y), textPixel(pb), bits_, 0, 0);
}

Size WIcon::preferredSize() { return size_; }

bool WIcon::acceptsFocus() { return false; }

// ---- WIconButton

WIconButton::WIconButton(const rfb::u8* bits, const Size& size) : icon_(bits, size) { setContent(&icon_); }

// icon_ is destroyed after this body but before the base button. Clearing the content here keeps
// the button from holding a pointer to the destroyed member.
WIconButton::~WIconButton() { setContent(nullptr); }

}  // namespace wvw
