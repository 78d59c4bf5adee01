/*
 * Maps each fixed atom name to an index into a zero-initialised cache, so an atom is interned on
 * its first use and reused until forgetAtoms clears the cache. atomName keeps a separate map from
 * atom to name text, filled by asking the server under an ErrorCatcher. Both caches are file-wide
 * and use the global display.
 */
#include "tx/TXAtoms.h"

#include <cstdio>
#include <map>
#include <string>

#include "plat/Exception.h"
#include "tx/ErrorCatcher.h"
#include "tx/TXDisplay.h"

namespace tx {

namespace {

// Each enumerator indexes both kAtomNames and cache, so the names must stay in this order;
// kAtomCount sizes both arrays.
enum AtomIndex {
  kWmProtocols,
  kWmDeleteWindow,
  kWmTakeFocus,
  kWmChangeState,
  kWmState,
  kTimestamp,
  kTargets,
  kSelectionString,
  kClipboard,
  kIncr,
  kUtf8String,
  kNetWmName,
  kNetWmIcon,
  kNetWmIconName,
  kNetWmPid,
  kNetWmState,
  kNetWmStateAbove,
  kNetWmStateHidden,
  kNetWmStateFullscreen,
  kNetWmMoveResize,
  kNetActiveWindow,
  kNetCurrentDesktop,
  kNetSupportingWmCheck,
  kNetSupported,
  kNetWorkarea,
  kMotifWmHints,
  kMitPriorityColors,
  kMotifWmInfo,
  kAtomCount
};

const char* const kAtomNames[kAtomCount] = {
    "WM_PROTOCOLS",
    "WM_DELETE_WINDOW",
    "WM_TAKE_FOCUS",
    "WM_CHANGE_STATE",
    "WM_STATE",
    "TIMESTAMP",
    "TARGETS",
    "SELECTION_STRING",
    "CLIPBOARD",
    "INCR",
    "UTF8_STRING",
    "_NET_WM_NAME",
    "_NET_WM_ICON",
    "_NET_WM_ICON_NAME",
    "_NET_WM_PID",
    "_NET_WM_STATE",
    "_NET_WM_STATE_ABOVE",
    "_NET_WM_STATE_HIDDEN",
    "_NET_WM_STATE_FULLSCREEN",
    "_NET_WM_MOVERESIZE",
    "_NET_ACTIVE_WINDOW",
    "_NET_CURRENT_DESKTOP",
    "_NET_SUPPORTING_WM_CHECK",
    "_NET_SUPPORTED",
    "_NET_WORKAREA",
    "_MOTIF_WM_HINTS",
    "_MIT_PRIORITY_COLORS",
    "_MOTIF_WM_INFO",
};

// Zero marks an atom not interned yet.
Atom cache[kAtomCount];
std::map<Atom, std::string> names;
// One buffer shared by every unknown-atom result, so each such call overwrites the text returned
// by the previous one.
char unknownName[48];

Atom intern(AtomIndex i) {
  if (!cache[i]) {
    PLAT_ASSERT(display);
    // With only_if_exists False the server creates a missing atom, so the cached value is a real
    // atom.
    cache[i] = XInternAtom(display, kAtomNames[i], False);
  }
  return cache[i];
}

}  // namespace

Atom atomWmProtocols() { return intern(kWmProtocols); }
Atom atomWmDeleteWindow() { return intern(kWmDeleteWindow); }
Atom atomWmTakeFocus() { return intern(kWmTakeFocus); }
Atom atomWmChangeState() { return intern(kWmChangeState); }
Atom atomWmState() { return intern(kWmState); }
Atom atomTimestamp() { return intern(kTimestamp); }
Atom atomTargets() { return intern(kTargets); }
Atom atomSelectionString() { return intern(kSelectionString); }
Atom atomClipboard() { return intern(kClipboard); }
Atom atomIncr() { return intern(kIncr); }
Atom atomUtf8String() { return intern(kUtf8String); }
Atom atomNetWmName() { return intern(kNetWmName); }
Atom atomNetWmIcon() { return intern(kNetWmIcon); }
Atom atomNetWmIconName() { return intern(kNetWmIconName); }
Atom atomNetWmPid() { return intern(kNetWmPid); }
Atom atomNetWmState() { return intern(kNetWmState); }
Atom atomNetWmStateAbove() { return intern(kNetWmStateAbove); }
Atom atomNetWmStateHidden() { return intern(kNetWmStateHidden); }
Atom atomNetWmStateFullscreen() { return intern(kNetWmStateFullscreen); }
Atom atomNetWmMoveResize() { return intern(kNetWmMoveResize); }
Atom atomNetActiveWindow() { return intern(kNetActiveWindow); }
Atom atomNetCurrentDesktop() { return intern(kNetCurrentDesktop); }
Atom atomNetSupportingWmCheck() { return intern(kNetSupportingWmCheck); }
Atom atomNetSupported() { return intern(kNetSupported); }
Atom atomNetWorkarea() { return intern(kNetWorkarea); }
Atom atomMotifWmHints() { return intern(kMotifWmHints); }
Atom atomMitPriorityColors() { return intern(kMitPriorityColors); }
Atom atomMotifWmInfo() { return intern(kMotifWmInfo); }

const char* atomName(Atom a) {
  auto found = names.find(a);
  if (found != names.end())
    return found->second.c_str();
  char* text = nullptr;
  {
    // The trap covers only this request: an unknown atom's error is logged at level 100 instead of
    // ending the process, and the code below then sees no name.
    ErrorCatcher ec(100);
    text = XGetAtomName(display, a);
  }
  if (!text) {
    // Example: an unknown atom 999 gives "<unknown atom 999>", which is not stored, so a later
    // call asks the server again.
    snprintf(unknownName, sizeof unknownName, "<unknown atom %lu>", a);
    return unknownName;
  }
  // The map copies the Xlib string, so the Xlib buffer can be freed; map nodes do not move, so the
  // returned pointer stays valid until forgetAtoms.
  const char* kept = names.emplace(a, text).first->second.c_str();
  XFree(text);
  return kept;
}

void forgetAtoms() {
  // Zeroing makes the next use intern again, as a new connection needs.
  for (Atom& a : cache)
    a = 0;
  names.clear();
}

}  // namespace tx
