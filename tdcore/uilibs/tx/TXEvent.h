// The one X event dispatch of the process: every event passes through
// handleXEvent, which traces it (_DebugEvents), offers it to process-wide and
// root-window handlers, applies grab redirection and the modal filter, and
// hands it to the TXWindow it belongs to.
#pragma once

#include <X11/Xlib.h>

#include "plat/ConfigParameter.h"

namespace tx {

class TXWindow;

class TXEventHandler {
public:
  // True: the event is consumed (only per-window dispatch stops on it).
  virtual bool handleEvent(XEvent* event) = 0;
  virtual ~TXEventHandler() = default;
};

extern plat::BoolParameter debugEvents;

// Dispatches every event already received or buffered; never blocks.
void processPendingEvents();
// Dispatches one event; redirection may rewrite its window and coordinates.
void handleXEvent(XEvent* event);
// Waits until the X connection has input to read, at most timeoutMs (0 only
// polls, negative waits without limit); a signal does not cut the wait
// short. Throws plat::SystemException "select" when waiting fails.
void waitForInput(int timeoutMs);

// Process-wide handlers, asked oldest registration first for every event.
void setGlobalEventHandler(TXEventHandler* h, bool add);
// Handlers of root-window events; the root selects the union of their masks.
void setRootEventHandler(TXEventHandler* h, bool add, long mask);

// A WM_PROTOCOLS ClientMessage carrying WM_DELETE_WINDOW.
bool isDeleteWindowEvent(const XEvent* e);
// Makes a pointer or key event w's: its window and its coordinates relative to w.
void retargetEvent(XEvent* event, TXWindow* w);
// Whether one of the process's windows has the input focus.
bool hasFocus();
// The X time of the last key or button event dispatched (CurrentTime before
// the first): when the user made the request that the code running in its
// dispatch answers.
Time lastInputTime();

// Notes the time of the last change of CUT_BUFFER0 on the root.
class CutBufferEventHandler : public TXEventHandler {
public:
  bool handleEvent(XEvent* event) override;
  // The instance registered when the display opens.
  static CutBufferEventHandler& instance();
  static Time lastChange();
};

// The one-line trace of an event (without the newline) at the wall-clock
// time `ticks` (100 ns since 1601, shown in UTC).
void formatEventTrace(char* out, int size, const XEvent* event, int64_t ticks);

// Forgets the registered handlers, the focus flag and the input time; the
// connection is going away.
void forgetEventState();

}  // namespace tx
