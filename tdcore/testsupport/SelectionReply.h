// The answer a selection owner written for a test sends to a request: a
// SelectionNotify to the requestor naming the property that holds the value,
// or None for a refusal.
#pragma once

#include <X11/Xlib.h>

namespace testsupport {

inline void answerSelectionRequest(Display* display, const XSelectionRequestEvent& request, Atom property) {
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.time = request.time;
  reply.xselection.property = property;
  XSendEvent(display, request.requestor, False, 0, &reply);
}

}  // namespace testsupport
