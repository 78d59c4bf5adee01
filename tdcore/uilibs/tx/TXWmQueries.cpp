/*
 * Answers questions about the window manager from properties on the root. getWmCheckWindow trusts
 * _NET_SUPPORTING_WM_CHECK only when the window it names names itself in turn, and
 * isWindowManagerRunning and wmSupportsAtom build on that check. getWorkArea reads the current
 * desktop's four _NET_WORKAREA items and passes them to workAreaOnScreen, which falls back to the
 * whole screen unless the area is plausible. keptInWorkArea clamps a position into that result.
 * The TXWindow members send _NET_WM_STATE client messages, write _MOTIF_WM_HINTS and read the
 * hidden state, preferring _NET_WM_STATE and falling back to WM_STATE.
 */
#include "tx/TXWmQueries.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <cstdint>

#include "tx/ErrorCatcher.h"
#include "tx/TXDisplay.h"
#include "tx/TXWindow.h"

namespace tx {

Window getWmCheckWindow() {
  WindowProperty rootProperty(root, atomNetSupportingWmCheck(), XA_WINDOW, false);
  // Anything but a list of 32-bit items with at least one entry counts as no EWMH window manager.
  if (!rootProperty.ok || rootProperty.format != 32 || rootProperty.nItems < 1)
    return 0;
  Window check = static_cast<Window>(rootProperty.longs()[0]);
  // The named window may be stale: reading it must not end the process.
  ErrorCatcher ec(100);
  WindowProperty own(check, atomNetSupportingWmCheck(), XA_WINDOW, false);
  // A property left behind by a window manager that has exited names a window that is gone or does
  // not point back to itself, so it yields 0.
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
  // all_event_masks is the union of every client's event selections on the root, so this also
  // detects a window manager that does not set the EWMH check window.
  return (attr.all_event_masks & SubstructureRedirectMask) != 0;
}

bool wmSupportsAtom(Atom a) {
  // Without a live check window, _NET_SUPPORTED may be left over from an exited manager, so it is
  // not consulted.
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

rfb::Rect workAreaOnScreen(const rfb::Rect& screen, uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
  // In 64 bits: the sums and doubles of 32-bit items do not fit an int.
  const int64_t left = x;
  const int64_t top = y;
  const int64_t right = left + width;
  const int64_t bottom = top + height;
  const int64_t screenWidth = int64_t{screen.x2} - screen.x1;
  const int64_t screenHeight = int64_t{screen.y2} - screen.y1;
  const bool within = left >= screen.x1 && top >= screen.y1 && right <= screen.x2 && bottom <= screen.y2;
  // Example: on a 1920 x 1080 screen, an area of 0,0 1920 x 1040 is kept, while a width of 800
  // fails (1600 < 1920) and the whole screen is returned.
  const bool largeEnough = 2 * int64_t{width} >= screenWidth && 2 * int64_t{height} >= screenHeight;
  if (!within || !largeEnough)
    return screen;
  // Within the screen, so every coordinate fits an int.
  return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom)};
}

rfb::Rect getWorkArea() {
  const rfb::Rect screen = getScreenRect();
  uint32_t desktop = 0;
  if (!getCardinalProperty(root, atomNetCurrentDesktop(), XA_CARDINAL, &desktop))
    desktop = 0;
  WindowProperty area(root, atomNetWorkarea(), XA_CARDINAL, false);
  // In 64 bits, so a huge desktop number cannot wrap; it just fails the item count. Example:
  // desktop 2 uses items 8 to 11 and needs nItems of at least 12.
  const uint64_t first = uint64_t{4} * desktop;
  if (area.ok && area.format == 32 && area.nItems >= first + 4) {
    // Each item is a 32-bit CARDINAL, whatever sign the long that holds it got.
    const long* items = area.longs() + first;
    return workAreaOnScreen(screen, static_cast<uint32_t>(items[0]), static_cast<uint32_t>(items[1]),
                            static_cast<uint32_t>(items[2]), static_cast<uint32_t>(items[3]));
  }
  return screen;
}

rfb::Point keptInWorkArea(rfb::Point pos, rfb::Point size) {
  const rfb::Rect area = getWorkArea();
  // min is applied first and max last, so when the window is larger than the area the low edge
  // wins. Example: an area from 0 to 1920 with a window 800 wide wanted at x 1500 gives min(1500,
  // 1120) = 1120.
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
  // For an unmapped window the request is dropped, not remembered.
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
  // When _NET_WM_STATE can be read, it alone decides. When neither property can be read, false is
  // returned and *hidden is left untouched.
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
