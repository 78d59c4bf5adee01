// The drag controller of a custom widget: it decides when a press and a
// motion become a drag (the pointer leaves a small square around the press),
// has the widget's drag source fill the payload and the image painter draw
// the drag image, and hands both to the host window, whose drag feedback
// follows the pointer. On the receiving side it answers whether the widget
// takes any of the offered types and whether a drop may land at a point.
#pragma once

#include <memory>
#include <vector>

#include "plat/String.h"
#include "rfb/Rect.h"
#include "wvw/DragSource.h"
#include "wvw/WDragDropData.h"

namespace rfb {
class ManagedPixelBuffer;
}

namespace wvw {

class WParent;

// Draws the drag image; the buffer starts empty (0 x 0) and is sized by the painter.
class DragImagePainter {
public:
  virtual ~DragImagePainter() = default;
  virtual void paintDragImage(int kind, rfb::ManagedPixelBuffer& image, const rfb::Point& p) = 0;
};

class DragDropController : public DragControl {
public:
  // Any of them may be null: without a source no drag starts and no drop is
  // taken; host is the widget tree's host window.
  DragDropController(DragSource* source, WParent* host, DragImagePainter* painter);
  ~DragDropController() override;
  DragDropController(const DragDropController&) = delete;
  DragDropController& operator=(const DragDropController&) = delete;

  void setDragTypeName(const char* name) { dragTypeName_ = plat::String::copy(name); }
  // Copies every name (null names included).
  void setAcceptedTypes(const std::vector<char*>& types);

  // A left-button press at p (widget coordinates).
  void press(const rfb::Point& p) override;
  // Motion with the left button held; true when this motion started a drag.
  bool move(const rfb::Point& p) override;
  // Whether any offered type is accepted; a match settles the drop answer.
  bool acceptsTypes(const std::vector<char*>& types) override;
  // Whether a drop of data may land at p.
  bool dropQuery(tdutil::DragDropData* data, const rfb::Point& p) override;
  // The drag is over.
  void reset() override;

  // The pixels the pointer must travel from the press before a drag starts:
  // (10 x ppmm + 4) / 8, 5 at the default density.
  static int threshold();

  bool isArmed() const { return armed_; }
  bool accepts() const override { return accepts_; }
  bool isDecided() const { return decided_; }
  int getKind() const { return kind_; }
  // The payload of the current or last drag, or null.
  WDragDropData* getData() const { return data_.get(); }
  const char* getDragTypeName() const { return dragTypeName_.get(); }
  const std::vector<plat::String>& getAcceptedTypes() const { return acceptedTypes_; }

private:
  DragSource* source_;
  DragImagePainter* imagePainter_;
  WParent* host_;
  std::unique_ptr<WDragDropData> data_;
  bool armed_ = false;
  bool accepts_ = false;
  bool decided_ = false;
  rfb::Point start_;
  bool moved_ = false;
  plat::String dragTypeName_;
  std::vector<plat::String> acceptedTypes_;
  int kind_ = -1;
};

}  // namespace wvw
