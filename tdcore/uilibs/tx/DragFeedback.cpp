/*
 * Runs what the user sees during a drag inside one window. start() creates the two font cursors
 * and copies the drag image, and handleEvent() then consumes motion and button-release events
 * while image_ is set. On each such event the content is repainted into erase_ and put over the
 * window, and the content is asked whether it takes the drag at the pointer. Motion redraws the
 * image there, while release restores the cursor, frees both images and drops when the drag was
 * accepted.
 */
#include "tx/DragFeedback.h"

#include "rfb/Graphics.h"
#include "rfb/PixelBuffer.h"
#include "rfb/RectOps.h"
#include "tx/TXDisplay.h"
#include "tx/TXImage.h"
#include "wvw/Widget.h"

namespace tx {

DragFeedback::DragFeedback() = default;

DragFeedback::~DragFeedback() {
  image_.reset();
  freeCursors();
}

void DragFeedback::freeCursors() {
  if (!display)
    return;
  if (dropCursor_)
    XFreeCursor(display, dropCursor_);
  if (noDropCursor_)
    XFreeCursor(display, noDropCursor_);
  dropCursor_ = noDropCursor_ = 0;
}

void DragFeedback::defineCursor(Window w, Cursor c) {
  if (c)
    XDefineCursor(display, w, c);
  else
    XUndefineCursor(display, w);
  definedCursor_ = c;
}

void DragFeedback::start(tdutil::DragDropData* data, Window w, const rfb::PixelBuffer* image) {
  data_ = data;
  // Frees cursors from an earlier drag first, so calling start again creates new ones without
  // leaking the old.
  freeCursors();
  dropCursor_ = XCreateFontCursor(display, kDropCursorShape);
  noDropCursor_ = XCreateFontCursor(display, kNoDropCursorShape);
  defineCursor(w, dropCursor_);
  rfb::Point size = image ? rfb::Point(image->width(), image->height()) : rfb::Point(0, 0);
  image_ = std::make_unique<TXImage>(size);
  if (image && !image->getRect().isEmpty())
    rfb::copyRect(*image, {0, 0}, *image_, image_->getRect(), rfb::opCopy);
}

bool DragFeedback::handleEvent(XEvent* event, Window w, wvw::Widget* content) {
  if (!image_ || !content || (event->type != ButtonRelease && event->type != MotionNotify))
    return false;
  rfb::Point pos = event->type == ButtonRelease ? rfb::Point(event->xbutton.x, event->xbutton.y)
                                                : rfb::Point(event->xmotion.x, event->xmotion.y);

  // Erase the image where it was: the whole content, painted afresh into an
  // image that lasts as long as the drag.
  if (erase_)
    erase_->setSize(content->getSize());
  else
    erase_ = std::make_unique<TXImage>(content->getSize());
  // Cleared first, so areas the content does not paint do not keep an earlier step's image.
  rfb::fillRect(*erase_, erase_->getRect(), 0);
  content->paint(*erase_);
  erase_->put(w, erase_->getRect(), {0, 0}, defaultGC);

  // The cursor is redefined only when acceptance flips, not on every motion event.
  bool previous = accepted_;
  accepted_ = content->dragOver(data_, pos);

  if (event->type == MotionNotify) {
    if (accepted_ != previous)
      defineCursor(w, accepted_ ? dropCursor_ : noDropCursor_);
    image_->put(w, image_->getRect(), pos, defaultGC);
  } else {
    defineCursor(w, 0);
    image_.reset();
    erase_.reset();
    content->dragEnded();
    if (accepted_)
      content->drop(data_, pos);
    // Reset so that accepted() reads false once the drag is over.
    accepted_ = false;
  }
  return true;
}

}  // namespace tx
