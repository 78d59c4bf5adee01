/*
 * Handles one press-drag gesture and one incoming drag. press arms the controller when the source
 * allows a drag. The first move beyond threshold() builds the payload, paints the image and hands
 * both to the host, and reset disarms it. For incoming drags, acceptsTypes can settle accepts_ by
 * a name match; dropQuery then uses that answer instead of asking the source.
 */
#include "wvw/DragDropController.h"

#include <cstdlib>

#include "plat/DisplayScale.h"
#include "plat/StrUtil.h"
#include "rfb/ManagedPixelBuffer.h"
#include "rfb/PixelFormat.h"
#include "wvw/WParent.h"

namespace wvw {

DragDropController::DragDropController(DragSource* source, WParent* host, DragImagePainter* painter)
    : source_(source), imagePainter_(painter), host_(host) {}

DragDropController::~DragDropController() = default;

void DragDropController::setAcceptedTypes(const std::vector<char*>& types) {
  acceptedTypes_.clear();
  for (const char* t : types)
    acceptedTypes_.push_back(plat::String::copy(t));
}

// Rounds to the nearest pixel: a ppmm of 4 gives (40 + 4) / 8 = 5.
int DragDropController::threshold() { return (10 * plat::ppmm.getValue() + 4) / 8; }

void DragDropController::press(const rfb::Point& p) {
  armed_ = source_ && source_->canStartDrag(p, &kind_);
  if (armed_) {
    start_ = p;
    moved_ = false;
  }
}

bool DragDropController::move(const rfb::Point& p) {
  // moved_ limits each press to one drag attempt.
  if (!armed_ || moved_)
    return false;
  int t = threshold();
  // With t = 5 and a press at (10, 10), a move to (15, 12) stays inside the square and starts
  // nothing.
  if (std::abs(p.x - start_.x) <= t && std::abs(p.y - start_.y) <= t)
    return false;
  moved_ = true;
  data_ = std::make_unique<WDragDropData>(dragTypeName_.get());
  // moved_ is already true, so a failed fill is not retried until the next press.
  if (!source_->fillDragData(data_.get(), start_))
    return false;
  rfb::ManagedPixelBuffer image(rfb::PixelFormat::rgb888(), rfb::Rect(0, 0, 0, 0));
  if (imagePainter_)
    imagePainter_->paintDragImage(kind_, image, p);
  if (host_)
    host_->startDrag(data_.get(), &image);
  return true;
}

bool DragDropController::acceptsTypes(const std::vector<char*>& types) {
  for (const char* offered : types) {
    for (const plat::String& accepted : acceptedTypes_) {
      if (plat::strCompare(offered, accepted.get()) == 0) {
        // The match sets decided_, so later drop queries skip acceptsDropData.
        accepts_ = decided_ = true;
        return true;
      }
    }
  }
  // With no match, the previous answer stands unchanged.
  return accepts_;
}

bool DragDropController::dropQuery(tdutil::DragDropData* data, const rfb::Point& p) {
  if (!source_)
    return false;
  if (!decided_)
    accepts_ = source_->acceptsDropData(data, p);
  if (!accepts_)
    return false;
  return source_->dropAllowedAt(p);
}

void DragDropController::reset() { armed_ = false; }

}  // namespace wvw
