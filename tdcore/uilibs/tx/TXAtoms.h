// The atoms the X11 layer uses, each interned on its first use and cached
// for the life of the display connection. The display must be open.
#pragma once

#include <X11/Xlib.h>

namespace tx {

Atom atomWmProtocols();          // WM_PROTOCOLS
Atom atomWmDeleteWindow();       // WM_DELETE_WINDOW
Atom atomWmTakeFocus();          // WM_TAKE_FOCUS
Atom atomWmChangeState();        // WM_CHANGE_STATE
Atom atomWmState();              // WM_STATE
Atom atomTimestamp();            // TIMESTAMP
Atom atomTargets();              // TARGETS
Atom atomSelectionString();      // SELECTION_STRING
Atom atomClipboard();            // CLIPBOARD
Atom atomIncr();                 // INCR
Atom atomUtf8String();           // UTF8_STRING
Atom atomNetWmName();            // _NET_WM_NAME
Atom atomNetWmIcon();            // _NET_WM_ICON
Atom atomNetWmIconName();        // _NET_WM_ICON_NAME
Atom atomNetWmPid();             // _NET_WM_PID
Atom atomNetWmState();           // _NET_WM_STATE
Atom atomNetWmStateAbove();      // _NET_WM_STATE_ABOVE
Atom atomNetWmStateHidden();     // _NET_WM_STATE_HIDDEN
Atom atomNetWmStateFullscreen(); // _NET_WM_STATE_FULLSCREEN
Atom atomNetWmMoveResize();      // _NET_WM_MOVERESIZE
Atom atomNetActiveWindow();      // _NET_ACTIVE_WINDOW
Atom atomNetCurrentDesktop();    // _NET_CURRENT_DESKTOP
Atom atomNetSupportingWmCheck(); // _NET_SUPPORTING_WM_CHECK
Atom atomNetSupported();         // _NET_SUPPORTED
Atom atomNetWorkarea();          // _NET_WORKAREA
Atom atomMotifWmHints();         // _MOTIF_WM_HINTS
Atom atomMitPriorityColors();    // _MIT_PRIORITY_COLORS
Atom atomMotifWmInfo();          // _MOTIF_WM_INFO

// The name of any atom, for log messages: asked of the server once per atom
// and kept for the life of the connection. An atom the server does not know
// gives "<unknown atom N>" (not kept).
const char* atomName(Atom a);

// Forgets every cached atom and name; the connection is going away.
void forgetAtoms();

}  // namespace tx
