// tx::DragFeedback: what the user sees while dragging inside one host
// window: the pointer becomes a hand over a widget that takes the drag and a
// circle elsewhere, the drag image follows the pointer, and the button
// release ends the drag and drops the payload on the widget tree when it
// accepted it. Every host window has one; a widget starts it through its
// parent's startDrag.
#pragma once

#include <X11/Xlib.h>
#include <X11/cursorfont.h>

#include <memory>

#include "rfb/Rect.h"

namespace rfb {
class PixelBuffer;
}
namespace tdutil {
class DragDropData;
}
namespace wvw {
class Widget;
}

namespace tx {

class TXImage;

class DragFeedback {
public:
  // The X font cursors: a hand over an accepting widget, a circle elsewhere.
  static constexpr unsigned kDropCursorShape = XC_hand2;
  static constexpr unsigned kNoDropCursorShape = XC_circle;

  DragFeedback();
  // Deletes the image and frees both cursors.
  ~DragFeedback();
  DragFeedback(const DragFeedback&) = delete;
  DragFeedback& operator=(const DragFeedback&) = delete;

  // Starts a drag of data (not owned) in window w, showing a copy of image
  // (null: none) under the pointer and the hand cursor.
  void start(tdutil::DragDropData* data, Window w, const rfb::PixelBuffer* image);

  // While a drag runs: motion moves the image and updates the cursor,
  // the button release ends the drag and drops. True when the event was
  // consumed (the widgets do not see it).
  bool handleEvent(XEvent* event, Window w, wvw::Widget* content);

  bool isDragging() const { return image_ != nullptr; }
  bool accepted() const { return accepted_; }
  tdutil::DragDropData* getData() const { return data_; }
  // The cursor last defined on the window by the drag (None when none is).
  Cursor getDefinedCursor() const { return definedCursor_; }
  Cursor getDropCursor() const { return dropCursor_; }
  Cursor getNoDropCursor() const { return noDropCursor_; }
  const TXImage* getImage() const { return image_.get(); }

private:
  void freeCursors();
  void defineCursor(Window w, Cursor c);

  bool accepted_ = false;
  tdutil::DragDropData* data_ = nullptr;
  Cursor noDropCursor_ = 0;
  Cursor dropCursor_ = 0;
  std::unique_ptr<TXImage> image_;
  // The content repainted on each step to take the image away.
  std::unique_ptr<TXImage> erase_;
  Cursor definedCursor_ = 0;
};

}  // namespace tx
