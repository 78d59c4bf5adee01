// Picture widgets. wvw::WImage shows a named colour image (or any pixel
// buffer), aligned inside the widget or tiled over it, in grey when disabled.
// wvw::WIcon shows a one-bit mask in the style's text colour, centred.
// wvw::WIconButton is a bevel button whose content is such an icon.
#pragma once

#include <memory>

#include "tdutil/NamedImage.h"
#include "wvw/WButton.h"

namespace wvw {

class WImage : public Widget {
public:
  // With a name, shows that image (see setImage).
  WImage(const char* name, const Point& size);
  ~WImage() override;

  // Shows the named image at size ((0, 0): its own size); a widget of size
  // 0 x 0 takes the image's size. False when the image is empty (the name is
  // not among the program's images). A null name clears the image (true).
  bool setImage(const char* name, const Point& size);
  // Shows any pixel buffer, owned by the widget with takeOwnership; the
  // widget's size stays.
  void setPixelBuffer(rfb::PixelBuffer* buffer, bool takeOwnership);
  const rfb::PixelBuffer* image() const { return image_; }

  // Placement factors: 0 start, 1 centre, 2 end.
  void setAlignment(rfb::u32 xAlign, rfb::u32 yAlign);
  // Repeats the image over the whole widget.
  void setTile(bool tile);
  rfb::u32 xAlign() const { return xAlign_; }
  rfb::u32 yAlign() const { return yAlign_; }
  bool isTiled() const { return tile_; }

  void paint(rfb::WritablePixelBuffer& pb) override;
  // The image's size; (0, 0) without one.
  Size preferredSize() override;
  bool acceptsFocus() override;

private:
  const rfb::PixelBuffer* image_ = nullptr;
  tdutil::NamedImage imageRef_;
  std::unique_ptr<rfb::PixelBuffer> ownedImage_;
  rfb::u32 xAlign_ = 1;
  rfb::u32 yAlign_ = 1;
  bool tile_ = false;
};

class WIcon : public Widget {
public:
  // bits (not owned): rows of (width + 7) / 8 bytes, bit 7 the leftmost pixel.
  WIcon(const rfb::u8* bits, const Size& size);
  ~WIcon() override;

  const rfb::u8* bits() const { return bits_; }
  Size maskSize() const { return size_; }

  bool enabledChanged(Widget* target) override;
  void paint(rfb::WritablePixelBuffer& pb) override;
  // The mask's size.
  Size preferredSize() override;
  bool acceptsFocus() override;

private:
  const rfb::u8* bits_;
  Size size_;
};

class WIconButton : public WBevelButton {
public:
  WIconButton(const rfb::u8* bits, const Size& size);
  ~WIconButton() override;

  WIcon& icon() { return icon_; }

private:
  WIcon icon_;
};

}  // namespace wvw
