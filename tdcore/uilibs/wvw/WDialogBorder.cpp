/*
 * Keeps one unowned content layout filling the border and paints the frame after the children, so
 * the frame lies over the content's edge.
 */
#include "wvw/WDialogBorder.h"

#include "rfb/Graphics.h"
#include "wvw/WidgetStyle.h"

namespace wvw {

WDialogBorder::WDialogBorder(WLayout* content, rfb::u32 borderWidth)
    : WLayout(true), content_(content), borderWidth_(borderWidth) {
  addChild(content_, nullptr);
}

WDialogBorder::~WDialogBorder() {
  // Removes the content only while it is still this border's child, so content moved elsewhere
  // keeps its new parent.
  if (content_->getParentLayout() == this)
    removeChild(content_);
}

void WDialogBorder::paint(rfb::WritablePixelBuffer& pb) {
  WLayout::paint(pb);
  rfb::frameRect(pb, Rect(0, 0, width(), height()), getStyle()->pixel(pb, WidgetStyle::kFrame),
                 static_cast<int>(borderWidth_));
}

bool WDialogBorder::sizeChanged(Widget* target) {
  if (target == this && content_->getParentLayout() == this) {
    moveChild(content_, {0, 0});
    content_->resize(getSize());
  }
  return WLayout::sizeChanged(target);
}

}  // namespace wvw
