/*
 * The single event path of the process: handleXEvent traces an event when _DebugEvents is set,
 * records focus and the last input time, and offers the event to every global handler. A
 * root-window event then goes only to the root handlers. Any other event goes to the TXWindow
 * found for its window, after grab redirection or the modal filter. setRootEventHandler keeps a
 * mask for each handler and selects their union on the root. waitForInput blocks in select on the
 * connection until it has input, and processPendingEvents drains the queue through handleXEvent.
 * forgetEventState empties all of this file-scope state.
 */
#include "tx/TXEvent.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <sys/select.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>
#include <map>

#include "plat/Exception.h"
#include "plat/Time.h"
#include "tx/HandlerList.h"
#include "tx/TXDisplay.h"
#include "tx/TXWindow.h"

namespace tx {

plat::BoolParameter debugEvents("_DebugEvents", "", false);

namespace {

HandlerList<TXEventHandler> globalHandlers;
HandlerList<TXEventHandler> rootHandlers;
// The mask of each root handler; its keys are exactly the handlers in rootHandlers, which is how
// setRootEventHandler tells a new handler from one being re-registered.
std::map<TXEventHandler*, long> rootMasks;
bool focused = false;
Time cutBufferTime = 0;
// Stays CurrentTime until the first key or button event arrives.
Time inputTime = CurrentTime;

const char* const kEventNames[] = {
    "Error",         "Reply",           "KeyPress",         "KeyRelease",       "ButtonPress",
    "ButtonRelease", "MotionNotify",    "EnterNotify",      "LeaveNotify",      "FocusIn",
    "FocusOut",      "KeymapNotify",    "Expose",           "GraphicsExpose",   "NoExpose",
    "VisibilityNotify", "CreateNotify", "DestroyNotify",    "UnmapNotify",      "MapNotify",
    "MapRequest",    "ReparentNotify",  "ConfigureNotify",  "ConfigureRequest", "GravityNotify",
    "ResizeRequest", "CirculateNotify", "CirculateRequest", "PropertyNotify",   "SelectionClear",
    "SelectionRequest", "SelectionNotify", "ColormapNotify", "ClientMessage",   "MappingNotify",
};
// The names are indexed by event type; a type at or beyond this count, such as an extension event,
// is printed as a number.
constexpr int kNamedEvents = sizeof kEventNames / sizeof kEventNames[0];

// The mask is rebuilt from every handler each time, so removing a handler also drops bits only it
// wanted: handlers with masks 0x1 and 0x4 select 0x5, and once the second is removed only 0x1
// remains.
void selectRootInput() {
  long mask = 0;
  for (auto& [handler, m] : rootMasks)
    mask |= m;
  XSelectInput(display, root, mask);
}

bool isPointerEventWithButton(const XEvent* e) {
  switch (e->type) {
    case ButtonPress:
    case ButtonRelease:
      return true;
    case MotionNotify:
      // 0x1F00 is Button1Mask through Button5Mask, so only a drag counts here; motion with no
      // button held is neither grabbed nor filtered.
      return (e->xmotion.state & 0x1F00) != 0;
    default:
      return false;
  }
}

}  // namespace

void formatEventTrace(char* out, int size, const XEvent* event, int64_t ticks) {
  struct tm tm;
  plat::splitTime(ticks, tm);
  // Division truncates toward zero, so a ticks value before the epoch gives a negative remainder;
  // -1 ms becomes 999.
  int ms = static_cast<int>((ticks / plat::kTicksPerMs) % 1000);
  if (ms < 0)
    ms += 1000;
  char name[16];
  const char* eventName = name;
  if (event->type >= 0 && event->type < kNamedEvents)
    eventName = kEventNames[event->type];
  else
    snprintf(name, sizeof name, "%d", event->type);
  char detail[64] = "";
  switch (event->type) {
    case Expose:
      snprintf(detail, sizeof detail, "%d,%d to %d,%d", event->xexpose.x, event->xexpose.y,
               event->xexpose.x + event->xexpose.width, event->xexpose.y + event->xexpose.height);
      break;
    case ConfigureNotify:
      snprintf(detail, sizeof detail, "%d,%d to %d,%d", event->xconfigure.x, event->xconfigure.y,
               event->xconfigure.x + event->xconfigure.width, event->xconfigure.y + event->xconfigure.height);
      break;
    case ButtonPress:
    case ButtonRelease:
      snprintf(detail, sizeof detail, "%d%s%d", event->xbutton.x, ",", event->xbutton.y);
      break;
    case MotionNotify:
      snprintf(detail, sizeof detail, "%d%s%d", event->xmotion.x, ",", event->xmotion.y);
      break;
    case EnterNotify:
    case LeaveNotify:
      snprintf(detail, sizeof detail, "%d%s%d", event->xcrossing.x, ",", event->xcrossing.y);
      break;
    default:
      break;
  }
  // Example: "13:05:09.042 Expose window 1a00003 0,0 to 640,480".
  snprintf(out, static_cast<size_t>(size), "%02d:%02d:%02d.%03d %s window %lx %s", tm.tm_hour, tm.tm_min,
           tm.tm_sec, ms, eventName, event->xany.window, detail);
}

void processPendingEvents() {
  while (XPending(display)) {
    XEvent event;
    XNextEvent(display, &event);
    handleXEvent(&event);
  }
}

void waitForInput(int timeoutMs) {
  const int fd = ConnectionNumber(display);
  // FD_SET cannot address a descriptor at or above FD_SETSIZE, so the wait is refused with EMFILE
  // instead.
  if (fd >= FD_SETSIZE)
    throw plat::SystemException("select", EMFILE);
  // A delay of 0 polls; any other gets a millisecond more, so that what the
  // caller waits for is due when the wait ends.
  int wait = timeoutMs;
  // Without the INT_MAX check, the added millisecond would overflow.
  if (wait > 0 && wait < INT_MAX)
    wait++;
  const int64_t deadline = plat::getMonotonicTime() + int64_t(wait) * plat::kTicksPerMs;
  while (true) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(fd, &readable);
    timeval tv{};
    // A negative wait passes a null timeout to select, which waits with no limit.
    if (wait >= 0) {
      tv.tv_sec = wait / 1000;
      tv.tv_usec = (wait % 1000) * 1000;
    }
    // Both readiness and a timeout end the wait; the caller reads whatever is pending afterwards.
    if (select(fd + 1, &readable, nullptr, nullptr, wait >= 0 ? &tv : nullptr) >= 0)
      return;
    if (errno != EINTR)
      throw plat::SystemException("select", errno);
    // After EINTR, a poll is simply repeated and an unlimited wait stays unlimited. A positive
    // wait resumes with what remains until the deadline: a 101 ms wait interrupted after 40.3 ms
    // resumes with 61 ms.
    if (wait > 0) {
      // What is left of the whole wait, rounded up to milliseconds.
      const int64_t leftTicks = deadline - plat::getMonotonicTime();
      wait = static_cast<int>(std::max<int64_t>(0, (leftTicks + plat::kTicksPerMs - 1) / plat::kTicksPerMs));
    }
  }
}

void handleXEvent(XEvent* event) {
  if (debugEvents) {
    char line[160];
    formatEventTrace(line, sizeof line, event, plat::getTime());
    fprintf(stderr, "%s\n", line);
  }
  // The keyboard mapping is refreshed before any handler runs, so later keysym lookups see the new
  // mapping.
  if (event->type == MappingNotify)
    XRefreshKeyboardMapping(&event->xmapping);
  if (event->type == FocusIn)
    focused = true;
  else if (event->type == FocusOut)
    focused = false;
  if (event->type == KeyPress || event->type == KeyRelease)
    inputTime = event->xkey.time;
  else if (event->type == ButtonPress || event->type == ButtonRelease)
    inputTime = event->xbutton.time;

  // Each handler's return value is discarded here, so every global handler sees every event.
  globalHandlers.call(false, [event](TXEventHandler* h) {
    h->handleEvent(event);
    return false;
  });

  // Root events end here and never reach findWindow or the grab and modal logic.
  if (event->xany.window == root) {
    rootHandlers.call(false, [event](TXEventHandler* h) {
      h->handleEvent(event);
      return false;
    });
    return;
  }

  // Events for windows that are not this process's end here; only the global handlers have seen
  // them.
  TXWindow* target = findWindow(event->xany.window);
  if (!target)
    return;
  TXWindow* modal = getModalWindow();

  // A target that wants the grab keeps its own events. Otherwise a grab window takes them, with
  // coordinates rewritten; with no grab, a modal window blocks events for every other window.
  if (isPointerEventWithButton(event)) {
    if (!target->wantsPointerGrab()) {
      if (TXWindow* grab = getPointerGrabWindow()) {
        retargetEvent(event, grab);
        target = grab;
      } else if (modal && modal != target) {
        return;
      }
    }
  } else if (event->type == KeyPress || event->type == KeyRelease) {
    if (!target->wantsKeyboardGrab()) {
      if (TXWindow* grab = getKeyboardGrabWindow()) {
        retargetEvent(event, grab);
        target = grab;
      } else if (modal && modal != target) {
        return;
      }
    }
  } else if (isDeleteWindowEvent(event)) {
    if (!target->wantsPointerGrab() && modal && modal != target)
      return;
  }
  target->dispatchEvent(event);
}

void setGlobalEventHandler(TXEventHandler* h, bool add) {
  if (add)
    globalHandlers.add(h);
  else
    globalHandlers.remove(h);
}

void setRootEventHandler(TXEventHandler* h, bool add, long mask) {
  // Re-adding a registered handler replaces its mask and keeps its place in the call order.
  if (add) {
    if (!rootMasks.count(h))
      rootHandlers.add(h);
    rootMasks[h] = mask;
  } else {
    rootMasks.erase(h);
    rootHandlers.remove(h);
  }
  selectRootInput();
}

bool isDeleteWindowEvent(const XEvent* e) {
  return e->type == ClientMessage && e->xclient.message_type == atomWmProtocols() &&
         static_cast<Atom>(e->xclient.data.l[0]) == atomWmDeleteWindow();
}

void retargetEvent(XEvent* event, TXWindow* w) {
  // Local coordinates are derived from the root coordinates: with x_root 500 and w at root x 120,
  // x becomes 380. Only the window and x, y fields change, and any other event type is left as it
  // was.
  rfb::Point origin = w->rootPosition();
  switch (event->type) {
    case KeyPress:
    case KeyRelease:
      event->xkey.window = w->win();
      event->xkey.x = event->xkey.x_root - origin.x;
      event->xkey.y = event->xkey.y_root - origin.y;
      break;
    case ButtonPress:
    case ButtonRelease:
      event->xbutton.window = w->win();
      event->xbutton.x = event->xbutton.x_root - origin.x;
      event->xbutton.y = event->xbutton.y_root - origin.y;
      break;
    case MotionNotify:
      event->xmotion.window = w->win();
      event->xmotion.x = event->xmotion.x_root - origin.x;
      event->xmotion.y = event->xmotion.y_root - origin.y;
      break;
    case EnterNotify:
    case LeaveNotify:
      event->xcrossing.window = w->win();
      event->xcrossing.x = event->xcrossing.x_root - origin.x;
      event->xcrossing.y = event->xcrossing.y_root - origin.y;
      break;
    default:
      break;
  }
}

bool hasFocus() { return focused; }

Time lastInputTime() { return inputTime; }

bool CutBufferEventHandler::handleEvent(XEvent* event) {
  // Only a change of CUT_BUFFER0 counts; other property changes on the root are ignored and the
  // event is never consumed.
  if (event->type == PropertyNotify && event->xproperty.atom == XA_CUT_BUFFER0)
    cutBufferTime = event->xproperty.time;
  return false;
}

CutBufferEventHandler& CutBufferEventHandler::instance() {
  static CutBufferEventHandler handler;
  return handler;
}

Time CutBufferEventHandler::lastChange() { return cutBufferTime; }

// No XSelectInput is issued for the emptied root masks because the connection is going away.
void forgetEventState() {
  globalHandlers.clear();
  rootHandlers.clear();
  rootMasks.clear();
  focused = false;
  cutBufferTime = 0;
  inputTime = CurrentTime;
}

}  // namespace tx
