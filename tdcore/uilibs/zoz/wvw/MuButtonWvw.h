// zoz::MuButtonWvw: a button element bound to a custom-drawn widget
// (wvw::WCustom). It paints the face itself (a bevelled gradient, a
// nine-patch image or nothing for a hyperlink), follows the pointer through
// the element's mouse entry, and places its own children inside the widget:
// an icon, the caption and a drop-down arrow. A private copy of the widget
// style lets it change its font and text colour alone.
#pragma once

#include "wvw/WButton.h"
#include "wvw/WCustom.h"
#include "wvw/WImage.h"
#include "wvw/WLabel.h"
#include "wvw/WidgetStyle.h"
#include "zoz/MuButton.h"

namespace zoz {

class MuButtonWvw : public MuButton, public wvw::WInputHandler, public wvw::WCustom::Callback {
public:
  // The state bits.
  static constexpr uint32_t kHovered = 1;
  static constexpr uint32_t kPressed = 2;

  MuButtonWvw(MuElement* parent, const char* name, const char* label, uint32_t type, uint32_t flags,
              uint32_t alignment);
  ~MuButtonWvw() override;

  // The creator behind muButtonFactory.
  static MuButton* factory(MuContainer* parent, const char* name, const char* label, uint32_t type,
                           uint32_t flags, uint32_t alignment);

  // The widget's answers; a normal button with a face and a label is at
  // least ButtonMinWidth by ButtonMinHeight.
  int preferredWidth(int height) override;
  int preferredHeight(int width) override;
  // The font of the effective text style and (except for a hyperlink) its
  // text colour; the widget and its children repaint.
  void applyFont() override;
  // The pointer state machine; nothing while disabled or locked.
  bool mouseEvent(const wvw::WidgetEvent* event) override;
  // Icon, caption and arrow are sensitive exactly when no flag is set.
  void stateChanged() override;

  // The caption shows the text without its mnemonic markers.
  void setLabel(const char* text) override;
  // A name that names no image leaves the image empty and is logged.
  void setImage(const char* name, Point size, int index) override;
  void setImagePixels(rfb::PixelBuffer* buffer, bool owned, int index) override;

  // wvw::WInputHandler: Return and space pressed on the button click it.
  bool keyEvent(rfb::u32 keysym, bool down, wvw::Widget* target) override;
  bool focusChanged(rfb::u8 direction, wvw::Widget* target) override;
  bool sizeChanged(wvw::Widget* widget) override;

  // wvw::WCustom::Callback
  void paint(wvw::WCustom* custom, rfb::WritablePixelBuffer& pb) override;
  wvw::Size preferredSize(wvw::WCustom* custom) override;
  bool acceptsFocus(wvw::WCustom* custom) override;

  wvw::WCustom& widget() { return widget_; }
  wvw::WLabel& caption() { return caption_; }
  wvw::WImage& image(int index) { return images_[index]; }
  wvw::WArrow& arrow() { return arrow_; }
  const wvw::WidgetStyle& style() const { return style_; }
  uint32_t state() const { return state_; }

private:
  // Places the caption (custom) or the content items.
  void layoutContent();
  // The icon, caption and arrow that take part, with their sizes.
  struct Item {
    wvw::Widget* widget;
    wvw::Size size;
  };
  int contentItems(Item items[3]);
  wvw::Size contentSize();
  // The face image of a custom button for a state; null when it has none.
  const rfb::PixelBuffer* faceFor(uint32_t state);
  void setState(uint32_t state);
  static bool holdsImage(const wvw::WImage& image);
  // A normal button with its frame: padded, and held to the minimum size
  // when it has a label.
  bool framed() const { return type_ == Normal && !(buttonFlags_ & kFrameless); }
  bool hasLabel() const { return getLabel() && *getLabel(); }
  void repaint();

  wvw::WCustom widget_;
  wvw::WidgetStyle style_;
  wvw::WImage images_[kImageCount];
  wvw::WLabel caption_;
  wvw::WArrow arrow_;
  uint32_t state_ = 0;
};

}  // namespace zoz
