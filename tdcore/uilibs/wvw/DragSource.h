// What drag and drop asks of the widgets that take part in it: the drag
// source of a custom widget (where drags start, what they carry, where drops
// land) and the drag controller that a custom widget forwards its presses,
// motions and drop queries to. Drag and drop itself provides the controller.
#pragma once

#include <vector>

#include "rfb/Rect.h"

namespace tdutil {
class DragDropData;
}

namespace wvw {

class WDragDropData;

class DragSource {
public:
  virtual ~DragSource() = default;
  // Whether a drag may start from a press at p; *kindOut names the drag.
  virtual bool canStartDrag(const rfb::Point& p, int* kindOut) = 0;
  // Whether the offered payload may be dropped on the widget at all.
  virtual bool acceptsDropData(tdutil::DragDropData* data, const rfb::Point& p) = 0;
  // Whether a drop may land at p.
  virtual bool dropAllowedAt(const rfb::Point& p) = 0;
  virtual void drop(tdutil::DragDropData* data, const rfb::Point& p) = 0;
  // Fills the payload of a drag that starts at start; false starts none.
  virtual bool fillDragData(WDragDropData* data, const rfb::Point& start) = 0;
};

// The operations a custom widget forwards to its drag controller.
class DragControl {
public:
  virtual ~DragControl() = default;
  // A left press at p (widget coordinates).
  virtual void press(const rfb::Point& p) = 0;
  // Motion with the left button held; true when it started a drag.
  virtual bool move(const rfb::Point& p) = 0;
  // Whether any of the offered type names is accepted.
  virtual bool acceptsTypes(const std::vector<char*>& types) = 0;
  // Whether the payload may be dropped at p.
  virtual bool dropQuery(tdutil::DragDropData* data, const rfb::Point& p) = 0;
  // The drag ended.
  virtual void reset() = 0;
  // The settled drop answer.
  virtual bool accepts() const = 0;
};

}  // namespace wvw
