/*
 * Hosts one widget tree in an X window: X input becomes widget pointer and key calls, and the
 * widget paints into an off-screen image that is then copied to the window. The widget is attached
 * only while the window is mapped (setVisible, MapNotify and UnmapNotify run updateAttachment),
 * and attaching creates the backing store that detaching drops with any pending damage. Damage
 * reported by the widget collects in one region and is painted when repaintTimer_ fires, while
 * Expose paints at once and removes the damage it covered. A second timer shows a tooltip once the
 * pointer rests. Every instance sits on an intrusive list so resumeRepaints can restart stalled
 * repaint timers.
 */
#include "tx/TXWParent.h"

#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstring>

#include "plat/LogSrc.h"
#include "rfb/FullFramePixelBuffer.h"
#include "tx/TXImage.h"
#include "tx/TXWRoot.h"
#include "wvw/Widget.h"

namespace tx {

namespace {

plat::LogSrc vlog("TXWParent");

// StructureNotifyMask brings the MapNotify and UnmapNotify events that attach and detach the
// widget.
constexpr long kEventMask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | EnterWindowMask |
                            LeaveWindowMask | PointerMotionMask | ExposureMask | StructureNotifyMask;

// Every host window alive, for resumeRepaints: a list through the windows
// themselves, so that it needs no destruction at exit.
TXWParent* firstLive = nullptr;

// Counts a handleEvent frame for as long as it runs.
class Depth {
public:
  explicit Depth(int& depth) : depth_(depth) { depth_++; }
  ~Depth() { depth_--; }
  Depth(const Depth&) = delete;
  Depth& operator=(const Depth&) = delete;

private:
  int& depth_;
};

// Takes the first MotionNotify of w off the queue when no other event of w
// comes before it: motion is merged, but never moved past a press, a release
// or a key.
bool takeQueuedMotion(Window w, XEvent* out) {
  // blocked latches on the first queued event of w that is not motion, so no later motion is taken
  // past it.
  struct Scan {
    Window w;
    bool blocked;
  } scan{w, false};
  // For a queue of motion A, a press and motion B for w, the first call takes A; the next stops at
  // the press and leaves B queued.
  auto predicate = [](Display*, XEvent* e, XPointer arg) -> Bool {
    auto* s = reinterpret_cast<Scan*>(arg);
    if (s->blocked || e->xany.window != s->w)
      return False;
    if (e->type == MotionNotify)
      return True;
    s->blocked = true;
    return False;
  };
  // Does not wait; it returns true only when an event was taken off the queue.
  return XCheckIfEvent(display, out, predicate, reinterpret_cast<XPointer>(&scan));
}

}  // namespace

// The window starts at 1x1 and gets its size from resize or fitToContent; having a parent makes it
// a child window, which setVisible maps directly.
TXWParent::TXWParent(wvw::Widget* content, TXWindow* parent, bool overrideRedirect)
    : TXWindow(1, 1, parent, 0, overrideRedirect),
      repaintTimer_(this),
      tooltipTimer_(this),
      childWindow_(parent != nullptr) {
  // Pushes this window on the head of the live list.
  nextLive_ = firstLive;
  if (firstLive)
    firstLive->prevLive_ = this;
  firstLive = this;
  setEventHandler(this, true);
  addEventMask(kEventMask);
  // With no background the server leaves exposed areas as they are, so the backing store repaints
  // them without a blank flash first.
  XSetWindowBackgroundPixmap(display, win(), None);
  setWidget(content);
}

TXWParent::~TXWParent() {
  // Hiding goes through updateAttachment, which detaches the widget and drops the backing store.
  if (isMapped())
    setVisible(false);
  cancelTooltip();
  tooltip_.reset();
  // Only a widget still hanging from this window is cleared; one moved to another parent is left
  // alone.
  if (content_ && content_->getParent() == this)
    content_->clearParent();
  if (prevLive_)
    prevLive_->nextLive_ = nextLive_;
  else
    firstLive = nextLive_;
  if (nextLive_)
    nextLive_->prevLive_ = prevLive_;
}

void TXWParent::setWidget(wvw::Widget* w) {
  // Giving the same widget again keeps it attached; only a different one makes the old one let go
  // of this window.
  if (content_ && content_ != w && content_->getParent() == this) {
    cancelTooltip();
    detachContent();
  }
  content_ = w;
  if (!w) {
    setVisible(false);
    return;
  }
  w->setEnabled(true);
  w->setVisible(true);
  // Remembering the old state lets damageAll run only for a widget attached by this call while the
  // window is already mapped.
  const bool attached = w->getParent() == this;
  updateAttachment();
  // A window already on the screen gets no Expose for its new widget.
  if (!attached && w->getParent() == this)
    w->damageAll();
}

void TXWParent::setVisible(bool show) {
  if (!show) {
    unmap();
  } else if (childWindow_ || isOverrideRedirect()) {
    map();
  } else if (isMapped()) {
    activate();
  } else {
    remapNormal();
  }
  updateAttachment();
}

void TXWParent::fitToContent() {
  if (content_)
    resize(content_->getSize());
}

void TXWParent::updateAttachment() {
  if (!content_)
    return;
  // A widget that already has another parent is never taken over. The damage is cleared because
  // the first Expose paints everything.
  if (isMapped() && !content_->getParent()) {
    content_->setParent(this, this, this);
    content_->focusChanged(0, content_);
    damage_ = rfb::Region();
    backingStore_ = std::make_unique<TXImage>(rfb::Point(width(), height()));
  } else if (!isMapped() && content_->getParent() == this) {
    detachContent();
  }
}

// Stopping the timer and dropping the store makes damageChild ignore damage until the next attach.
void TXWParent::detachContent() {
  content_->clearParent();
  repaintTimer_.stop();
  damage_ = rfb::Region();
  backingStore_.reset();
}

void TXWParent::resizeNotify() {
  const rfb::Point size(width(), height());
  // The widget and the backing store both follow the window's size.
  if (content_ && content_->getSize() != size)
    content_->resize(size);
  if (backingStore_)
    backingStore_->setSize(size);
}

// ---- WParent

void TXWParent::damageChild(wvw::Widget*, const rfb::Region& region) {
  if (!backingStore_)
    return;
  damage_.unite(region);
  // The timer is not restarted, so the first damage sets the deadline and a burst of damage is
  // painted by one repaint.
  if (!repaintTimer_.isStarted())
    repaintTimer_.start(kRepaintDelayMs);
}

void TXWParent::bell() { XBell(display, 0); }

// Focus has one place: the content always counts as focused and Tab traversal never moves it.
void TXWParent::setFocus(wvw::Widget*) {}

bool TXWParent::isFocused(wvw::Widget* child) { return child && child == content_; }

bool TXWParent::focusNext() { return false; }

bool TXWParent::focusPrev() { return false; }

bool TXWParent::isKeyDown(rfb::u32 keysym) {
  // While a Shift+Tab is being injected, Shift_L reads as held even though no key is recorded for
  // it.
  if (syntheticShift_ && keysym == XK_Shift_L)
    return true;
  // Compares the keysym against each held keycode's recorded keysym.
  return std::any_of(pressedKeys_.begin(), pressedKeys_.end(), [keysym](const auto& k) { return k.second == keysym; });
}

std::string_view TXWParent::getClipboard() {
  size_t length = 0;
  // Asked for by the key or click being handled: a paste asked for while
  // an earlier one held the window is dropped once that was given up.
  const char* text = getSelection(atomClipboard(), &length, lastInputTime());
  return text ? std::string_view(text, length) : std::string_view();
}

void TXWParent::setClipboard(const char* text) {
  // Bounding the scan at 0x7fffffff keeps the length within int; null text gives length 0.
  const int len = text ? static_cast<int>(strnlen(text, 0x7fffffff)) : 0;
  ownPrimaryAndClipboard(len, text, getServerTime());
}

void TXWParent::startDrag(tdutil::DragDropData* data, const rfb::PixelBuffer* image) {
  dragFeedback_.start(data, win(), image);
}

wvw::WRoot* TXWParent::getRoot(rfb::Point* offset) {
  if (offset)
    *offset = rootPosition();
  return TXWRoot::instance();
}

// ---- Events

bool TXWParent::handleEvent(XEvent* event) {
  Depth depth(handlingEvents_);
  // Motion compression: the event becomes the latest queued motion of this window, stopping before
  // any other event of it.
  if (event->type == MotionNotify) {
    XEvent later;
    while (takeQueuedMotion(win(), &later))
      *event = later;
  }
  // While a drag is running its feedback may take the event before the widget sees it.
  if (content_ && dragFeedback_.handleEvent(event, win(), content_))
    return true;
  switch (event->type) {
    case KeyPress:
    case KeyRelease:
      keyInput(&event->xkey);
      break;
    case ButtonPress:
    case ButtonRelease:
    case MotionNotify:
      pointerInput(event);
      break;
    case EnterNotify:
      lastPointerPos_ = {event->xcrossing.x, event->xcrossing.y};
      break;
    case LeaveNotify:
      // Crossings caused by grabs are ignored, so a grab does not make the widget see the pointer
      // leave.
      if (event->xcrossing.mode == NotifyNormal && content_)
        content_->pointerLeave();
      break;
    case FocusOut:
      // Releasing every held key keeps widgets from seeing stuck keys; releaseKey erases each
      // entry, so the loop ends.
      while (!pressedKeys_.empty()) {
        const auto first = *pressedKeys_.begin();
        releaseKey(first.first, first.second);
      }
      break;
    case Expose:
    case GraphicsExpose:
      expose(event);
      break;
    case MapNotify:
    case UnmapNotify:
      updateAttachment();
      break;
    default:
      break;
  }
  // Every event is reported handled, even ones it ignores.
  return true;
}

void TXWParent::pointerInput(XEvent* event) {
  unsigned state;
  int x, y;
  unsigned button = 0;
  bool press = false;
  if (event->type == MotionNotify) {
    state = event->xmotion.state;
    x = event->xmotion.x;
    y = event->xmotion.y;
  } else {
    state = event->xbutton.state;
    x = event->xbutton.x;
    y = event->xbutton.y;
    button = event->xbutton.button;
    press = event->type == ButtonPress;
  }
  // Bit 0 is button 1; the state holds buttons 1 to 5.
  rfb::u32 mask = (state >> 8) & 31;
  // Buttons above 32 would shift past the mask's width and are left out.
  if (button >= 1 && button <= 32) {
    const rfb::u32 bit = 1u << (button - 1);
    mask = press ? mask | bit : mask & ~bit;
  }
  cancelTooltip();
  lastPointerPos_ = {x, y};
  if (content_)
    content_->pointerEvent(rfb::Point(x, y), mask);
}

void TXWParent::keyInput(XKeyEvent* event) {
  cancelTooltip();
  const int keycode = static_cast<int>(event->keycode);
  if (event->type == KeyRelease) {
    // A release goes out with the keysym recorded at press, so changing modifiers in between still
    // releases the same key; a release without a recorded press is dropped.
    auto found = pressedKeys_.find(keycode);
    if (found != pressedKeys_.end())
      releaseKey(keycode, found->second);
    return;
  }
  char text[256];
  KeySym keysym = 0;
  XLookupString(event, text, sizeof text, &keysym, nullptr);
  // With Shift in the state, ISO_Left_Tab becomes a plain Tab. Otherwise a Shift_L press and
  // release is sent around the Tab; the Tab stays recorded, so its release follows later.
  if (keysym == XK_ISO_Left_Tab) {
    if (!(event->state & ShiftMask)) {
      // Shift+Tab on a keyboard whose state does not say Shift: the widgets
      // get a Tab with Shift_L held around it.
      syntheticShift_ = true;
      if (content_)
        content_->handleKey(XK_Shift_L, true);
      pressKey(keycode, XK_Tab);
      syntheticShift_ = false;
      if (content_)
        content_->handleKey(XK_Shift_L, false);
      return;
    }
    keysym = XK_Tab;
  }
  pressKey(keycode, static_cast<rfb::u32>(keysym));
}

void TXWParent::pressKey(int keycode, rfb::u32 keysym) {
  vlog.verbose("keycode %d keysym 0x%x down %d win 0x%lx", keycode, keysym, 1, win());
  // Auto-repeat presses overwrite the same entry, so one release clears the key.
  pressedKeys_[keycode] = keysym;
  if (content_)
    content_->handleKey(keysym, true);
}

void TXWParent::releaseKey(int keycode, rfb::u32 keysym) {
  vlog.verbose("keycode %d keysym 0x%x down %d win 0x%lx", keycode, keysym, 0, win());
  pressedKeys_.erase(keycode);
  if (content_)
    content_->handleKey(keysym, false);
}

void TXWParent::expose(XEvent* event) {
  rfb::Rect area;
  // Each exposed rectangle widens one bounding box; empty ones add nothing.
  auto add = [&area](const XEvent& e) {
    rfb::Rect r;
    if (e.type == Expose)
      r = {e.xexpose.x, e.xexpose.y, e.xexpose.x + e.xexpose.width, e.xexpose.y + e.xexpose.height};
    else
      r = {e.xgraphicsexpose.x, e.xgraphicsexpose.y, e.xgraphicsexpose.x + e.xgraphicsexpose.width,
           e.xgraphicsexpose.y + e.xgraphicsexpose.height};
    if (r.isEmpty())
      return;
    if (area.isEmpty())
      area = r;
    else
      area = {std::min(area.x1, r.x1), std::min(area.y1, r.y1), std::max(area.x2, r.x2), std::max(area.y2, r.y2)};
  };
  add(*event);
  XEvent more;
  // All queued exposures of this window are drained first, so the area is painted once.
  while (XCheckTypedWindowEvent(display, win(), Expose, &more) ||
         XCheckTypedWindowEvent(display, win(), GraphicsExpose, &more))
    add(more);
  if (!backingStore_ || !content_)
    return;
  // Parts of the window beyond the widget's size are not painted.
  area = area.intersected(backingStore_->getRect()).intersected(rfb::Rect(0, 0, content_->width(), content_->height()));
  if (area.isEmpty())
    return;
  paintRect(area);
  // What was just painted is up to date: damage inside it waits no more (a
  // window's first exposure paints everything that the tree did while it
  // was being shown, once).
  damage_.subtract(area);
  if (damage_.isEmpty())
    repaintTimer_.stop();
}

void TXWParent::paintRect(const rfb::Rect& r) {
  // A view of r that keeps window coordinates: the content, at the window's
  // origin, paints where it lies and r clips.
  int stride = 0;
  rfb::u8* data = backingStore_->getPixelsRW(r, &stride);
  rfb::FullFramePixelBuffer view(backingStore_->getPf(), r, backingStore_->getColourMap(), data, stride);
  content_->paint(view);
  // The painted rectangle is then copied from the store to the window.
  backingStore_->put(win(), r, rfb::Point(0, 0), defaultGC);
}

void TXWParent::repaint() {
  rfb::Region todo;
  // Swapping empties damage_ first, so damage raised while painting waits for the next timer;
  // without an attached widget the damage is just dropped.
  todo.swap(damage_);
  if (!backingStore_ || !content_)
    return;
  todo.intersect(backingStore_->getRect());
  for (const rfb::Rect& r : todo.rects())
    paintRect(r);
}

// ---- Tooltips

bool TXWParent::pointerMove(const rfb::Point& pos, wvw::Widget* target) {
  tooltipPos_ = pos;
  tooltipTarget_ = target;
  // Each move restarts the delay, so the tooltip appears only once the pointer rests.
  tooltipTimer_.start(kTooltipDelayMs);
  return false;
}

bool TXWParent::pointerLeft(wvw::Widget*) {
  cancelTooltip();
  return false;
}

bool TXWParent::detached(wvw::Widget* target) {
  // A widget leaving the tree is dropped as target so showTooltip never reaches it.
  if (target && target == tooltipTarget_)
    cancelTooltip();
  return false;
}

void TXWParent::showTooltip() {
  wvw::Widget* target = tooltipTarget_;
  if (!target || !target->getTooltip())
    return;
  // The tooltip is built once, on first need; if building fails nothing is shown and the next
  // attempt tries again.
  if (!tooltip_)
    tooltip_ = wvw::makeTooltip(kTooltipMaxWidth);
  if (!tooltip_)
    return;
  tooltip_->setText(target->getTooltip());
  // Placed 2 pixels right of and 16 below the pointer position.
  tooltip_->show(tooltipPos_ + rfb::Point(2, 16), target);
}

void TXWParent::cancelTooltip() {
  tooltipTarget_ = nullptr;
  tooltipTimer_.stop();
  if (tooltip_)
    tooltip_->hide();
}

bool TXWParent::timerExpired(plat::Timer* timer) {
  if (timer == &repaintTimer_)
    repaint();
  else if (timer == &tooltipTimer_)
    showTooltip();
  return false;
}

void TXWParent::resumeRepaints() {
  // Restarts the timer only for attached windows that hold damage and have no timer running.
  for (TXWParent* w = firstLive; w; w = w->nextLive_) {
    if (w->backingStore_ && !w->damage_.isEmpty() && !w->repaintTimer_.isStarted())
      w->repaintTimer_.start(kRepaintDelayMs);
  }
}

}  // namespace tx
