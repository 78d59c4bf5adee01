#include "tx/TXWmQueries.h"

#include <X11/Xatom.h>

#include <algorithm>

#include "tx/ErrorCatcher.h"
#include "tx/TXDisplay.h"
#include "tx/TXWindow.h"

namespace tx {

Window getWmCheckWindow() {
  WindowProperty rootProperty(root, atomNetSupportingWmCheck(), XA_WINDOW, false);
  if (!rootProperty.ok || rootProperty.format != 32 || rootProperty.nItems < 1)
    return 0;
  Window check = static_cast<Window>(rootProperty.longs()[0]);
  // The named window may be stale: reading it must not end the process.
  ErrorCatcher ec(100);
  WindowProperty own(check, atomNetSupportingWmCheck(), XA_WINDOW, false);
  if (own.ok && own.format == 32 && own.nItems >= 1 && static_cast<Window>(own.longs()[0]) == check)
    return check;
  return 0;
}

bool isWindowManagerRunning() {
  if (getWmCheckWindow())
    return true;
  XWindowAttributes attr;
  if (!XGetWindowAttributes(display, root, &attr))
    return false;
  return (attr.all_event_masks & SubstructureRedirectMask) != 0;
}

bool wmSupportsAtom(Atom a) {
  if (!getWmCheckWindow())
    return false;
  WindowProperty supported(root, atomNetSupported(), XA_ATOM, false);
  if (!supported.ok || supported.format != 32)
    return false;
  for (unsigned long i = 0; i < supported.nItems; i++) {
    if (static_cast<Atom>(supported.longs()[i]) == a)
      return true;
  }
  return false;
}

rfb::Rect getWorkArea() {
  uint32_t desktop = 0;
  if (!getCardinalProperty(root, atomNetCurrentDesktop(), XA_CARDINAL, &desktop))
    desktop = 0;
  WindowProperty area(root, atomNetWorkarea(), XA_CARDINAL, false);
  unsigned long first = 4ul * desktop;
  if (area.ok && area.format == 32 && area.nItems >= first + 4) {
    const long* items = area.longs() + first;
    int x = static_cast<int>(items[0]);
    int y = static_cast<int>(items[1]);
    return {x, y, x + static_cast<int>(items[2]), y + static_cast<int>(items[3])};
  }
  return getScreenRect();
}

rfb::Point keptInWorkArea(rfb::Point pos, rfb::Point size) {
  const rfb::Rect area = getWorkArea();
  const auto within = [](int at, int length, int low, int high) { return std::max(low, std::min(at, high - length)); };
  return {within(pos.x, size.x, area.x1, area.x2), within(pos.y, size.y, area.y1, area.y2)};
}

bool isWmChangeEvent(const XEvent* e) {
  if (e->type != PropertyNotify || e->xproperty.window != root)
    return false;
  Atom a = e->xproperty.atom;
  return a == atomNetSupported() || a == atomNetSupportingWmCheck() || a == atomMitPriorityColors() ||
         a == atomMotifWmInfo() || a == XA_RESOURCE_MANAGER;
}

void TXWindow::changeNetWmState(int action, Atom first, Atom second) {
  if (!isMapped())
    return;
  sendRootClientMessage(win(), atomNetWmState(), action, static_cast<long>(first), static_cast<long>(second), 0, 0);
}

void TXWindow::setMotifWmHints(long flags, long functions, long decorations, long inputMode, long status) {
  long hints[5] = {flags, functions, decorations, inputMode, status};
  setProperty(win(), atomMotifWmHints(), atomMotifWmHints(), 32, hints, 5);
}

bool TXWindow::isHidden(bool* hidden) const {
  WindowProperty state(win(), atomNetWmState(), XA_ATOM, false);
  if (state.ok && state.format == 32) {
    bool found = false;
    for (unsigned long i = 0; i < state.nItems; i++) {
      if (static_cast<Atom>(state.longs()[i]) == atomNetWmStateHidden())
        found = true;
    }
    *hidden = found;
    return true;
  }
  uint32_t wmState = 0;
  if (getCardinalProperty(win(), atomWmState(), atomWmState(), &wmState)) {
    *hidden = wmState != NormalState;
    return true;
  }
  return false;
}

}  // namespace tx
