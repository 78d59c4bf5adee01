/*
 * Passes painting, preferred size and focus acceptance to the callback when one is set, and
 * otherwise to WLayout. Drag events go to the owned drag controller when there is one;
 * setDragAndDrop builds it for the widget's drag source and host. Without a controller, drag
 * queries fall through to the layout. A press of button 0, and pointer motion while the target's
 * button mask is exactly 1, reach the controller at pointerPos_ before the layout handles the
 * event.
 */
#include "wvw/WCustom.h"

#include "wvw/DragDropController.h"

namespace wvw {

// ---- Callback defaults: the plain layout's behaviour

void WCustom::Callback::paint(WCustom* custom, rfb::WritablePixelBuffer& pb) { custom->WLayout::paint(pb); }

Size WCustom::Callback::preferredSize(WCustom* custom) { return custom->WLayout::preferredSize(); }

bool WCustom::Callback::acceptsFocus(WCustom* custom) { return custom->WLayout::acceptsFocus(); }

// ---- WCustom

WCustom::WCustom(Callback* callback, bool dispatchInput, DragSource* dragSource, WParent* dragHost)
    : WLayout(dispatchInput), callback_(callback), dragSource_(dragSource), dragHost_(dragHost) {}

WCustom::~WCustom() = default;

void WCustom::setDragAndDrop(const char* dragTypeName, const std::vector<char*>& acceptedTypes,
                             DragImagePainter* painter) {
  auto controller = std::make_unique<DragDropController>(dragSource_, dragHost_, painter);
  controller->setDragTypeName(dragTypeName);
  controller->setAcceptedTypes(acceptedTypes);
  setDragControl(std::move(controller));
}

void WCustom::setDragControl(std::unique_ptr<DragControl> control) { controller_ = std::move(control); }

bool WCustom::dropAccepted() { return controller_ && controller_->accepts(); }

bool WCustom::acceptsDrop(const std::vector<char*>& types) { return controller_ && controller_->acceptsTypes(types); }

bool WCustom::dragOver(tdutil::DragDropData* data, const Point& pos) {
  // With a controller, its answer is final and the layout's dragOver is not consulted.
  if (controller_)
    return controller_->dropQuery(data, pos);
  return WLayout::dragOver(data, pos);
}

void WCustom::dragEnded() {
  if (controller_)
    controller_->reset();
  WLayout::dragEnded();
}

void WCustom::drop(tdutil::DragDropData* data, const Point& pos) {
  // The drop reaches the drag source only when a controller is set; the layout sees it in every
  // case.
  if (controller_ && dragSource_)
    dragSource_->drop(data, pos);
  WLayout::drop(data, pos);
}

void WCustom::paint(rfb::WritablePixelBuffer& pb) {
  if (callback_)
    callback_->paint(this, pb);
  else
    WLayout::paint(pb);
}

Size WCustom::preferredSize() { return callback_ ? callback_->preferredSize(this) : WLayout::preferredSize(); }

bool WCustom::acceptsFocus() { return callback_ ? callback_->acceptsFocus(this) : WLayout::acceptsFocus(); }

bool WCustom::pointerMove(const Point& pos, Widget* target) {
  if (controller_ && target && target->getButtonMask() == 1)
    controller_->move(pointerPos_);
  return WLayout::pointerMove(pos, target);
}

bool WCustom::buttonDown(rfb::u8 button, Widget* target) {
  if (button == 0 && controller_)
    controller_->press(pointerPos_);
  return WLayout::buttonDown(button, target);
}

}  // namespace wvw
