// wvw::WCustom: a layout whose painting, preferred size and focus acceptance
// come from a callback, and which can carry a drag controller that turns
// presses and motions into drags and answers drop queries. Custom-drawn
// buttons and splitters are built on it.
#pragma once

#include <memory>

#include "wvw/DragSource.h"
#include "wvw/WLayout.h"

namespace wvw {

class DragImagePainter;

class WCustom : public WLayout {
public:
  // What the owner supplies; each default gives the plain layout's answer.
  class Callback {
  public:
    virtual ~Callback() = default;
    virtual void paint(WCustom* custom, rfb::WritablePixelBuffer& pb);
    virtual Size preferredSize(WCustom* custom);
    virtual bool acceptsFocus(WCustom* custom);
  };

  // callback, dragSource and dragHost are not owned; the last two may be null.
  WCustom(Callback* callback, bool dispatchInput, DragSource* dragSource, WParent* dragHost);
  ~WCustom() override;

  // A new drag controller for this widget's drag source and host with the
  // given painter (may be null), payload type name and accepted types (all
  // copied) replaces the old one.
  void setDragAndDrop(const char* dragTypeName, const std::vector<char*>& acceptedTypes, DragImagePainter* painter);
  // Replaces the drag controller (null: none); the old one goes with its state.
  void setDragControl(std::unique_ptr<DragControl> control);
  DragControl* dragControl() const { return controller_.get(); }
  DragSource* dragSource() const { return dragSource_; }
  WParent* dragHost() const { return dragHost_; }
  Callback* callback() const { return callback_; }

  // The controller's settled drop answer; false without one.
  virtual bool dropAccepted();

  bool acceptsDrop(const std::vector<char*>& types) override;
  bool dragOver(tdutil::DragDropData* data, const Point& pos) override;
  void dragEnded() override;
  void drop(tdutil::DragDropData* data, const Point& pos) override;
  void paint(rfb::WritablePixelBuffer& pb) override;
  Size preferredSize() override;
  bool acceptsFocus() override;
  bool pointerMove(const Point& pos, Widget* target) override;
  bool buttonDown(rfb::u8 button, Widget* target) override;

private:
  Callback* callback_;
  DragSource* dragSource_;
  std::unique_ptr<DragControl> controller_;
  WParent* dragHost_;
};

}  // namespace wvw
