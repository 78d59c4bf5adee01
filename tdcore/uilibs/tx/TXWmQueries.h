// Queries and requests about the window manager (EWMH and ICCCM): whether
// one runs and what it supports, the work area, a window's state. The
// per-window requests (changeNetWmState, setMotifWmHints, isHidden) are
// members of TXWindow and live in TXWmQueries.cpp.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>

#include "rfb/Rect.h"

namespace tx {

// The window named by _NET_SUPPORTING_WM_CHECK on the root when it names
// itself in turn (a live EWMH window manager); 0 otherwise.
Window getWmCheckWindow();
// An EWMH window manager, or any client holding SubstructureRedirect on the root.
bool isWindowManagerRunning();
// Whether the window manager lists `a` in _NET_SUPPORTED.
bool wmSupportsAtom(Atom a);
// The work area of the current desktop (_NET_WORKAREA, which any client may
// set) as workAreaOnScreen takes it; the whole screen without one.
rfb::Rect getWorkArea();
// The work area given by x, y, width and height on `screen`: used only when
// it lies within the screen and covers at least half its width and half its
// height; otherwise the whole screen. Any 32-bit values may come.
rfb::Rect workAreaOnScreen(const rfb::Rect& screen, uint32_t x, uint32_t y, uint32_t width, uint32_t height);
// Where a window of `size` wanted at `pos` goes to lie inside the work area:
// moved as little as needed, its top left corner first where it is larger
// than the area.
rfb::Point keptInWorkArea(rfb::Point pos, rfb::Point size);
// A PropertyNotify on the root that says the window manager or the desktop
// settings changed.
bool isWmChangeEvent(const XEvent* e);

}  // namespace tx
