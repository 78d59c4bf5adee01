// The selection and clipboard operations of TXWindow: owning PRIMARY and
// CLIPBOARD with a text, answering other clients' requests for it, cut
// buffer 0, and reading a selection synchronously as UTF-8 text.
#include <X11/Xatom.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>

#include "plat/LogSrc.h"
#include "plat/Time.h"
#include "plat/Utf8.h"
#include "tx/ErrorCatcher.h"
#include "tx/TXWindow.h"

namespace tx {

namespace {

plat::LogSrc vlog("TXWindow");

// The window of this process that owns each selection.
std::map<Atom, TXWindow*> owners;

}  // namespace

void TXWindow::forgetOwner(Atom selection, TXWindow* w) {
  auto found = owners.find(selection);
  if (found != owners.end() && found->second == w)
    owners.erase(found);
}

void TXWindow::forgetAllOwners() { owners.clear(); }

void TXWindow::setText(const char* utf8, int len) {
  bool secure = text_.secure();
  if (!utf8) {
    text_.release();
    return;
  }
  // Copied before the old text goes: utf8 may point into it.
  len = std::max(len, 0);
  plat::MBuf<char> fresh(len + 1, secure);
  memcpy(fresh.data(), utf8, static_cast<size_t>(len));
  fresh.data()[len] = '\0';
  text_.release();
  text_ = std::move(fresh);
}

void TXWindow::clearText() { text_.release(); }

void TXWindow::ownPrimaryAndClipboard(int len, const char* utf8, Time t) {
  vlog.debug("Acquiring PRIMARY and CLIPBOARD selections timestamp %lu", t);
  setText(utf8, len);
  storeCutBuffer(text_.empty() ? 0 : text_.length() - 1, selectionText());
  ownSelection(XA_PRIMARY, t);
  ownSelection(atomClipboard(), t);
}

void TXWindow::ownSelection(Atom selection, Time t) {
  XSetSelectionOwner(display, selection, win_, t);
  if (XGetSelectionOwner(display, selection) != win_)
    return;
  auto found = owners.find(selection);
  if (found != owners.end() && found->second != this)
    found->second->ownedSelections_.erase(selection);
  ownedSelections_[selection] = t;
  owners[selection] = this;
}

void TXWindow::storeCutBuffer(int len, const char* utf8) {
  int latin1Length = 0;
  plat::String latin1 = plat::utf8ToLatin1(utf8, std::max(len, 0), &latin1Length);
  // A text beyond the server's largest request is refused with BadLength;
  // the cut buffer is a courtesy to old clients, so that only gets logged.
  ErrorCatcher ec(100);
  XStoreBytes(display, latin1.c_str(), latin1Length);
}

const char* TXWindow::getSelection(Atom selection) {
  auto found = owners.find(selection);
  if (found != owners.end())
    return found->second->selectionText();
  convertSelection(selection, atomUtf8String(), 1000);
  if (selectionText())
    return selectionText();
  convertSelection(selection, XA_STRING, 1000);
  return selectionText();
}

bool TXWindow::convertSelection(Atom selection, Atom target, int timeoutMs) {
  clearText();
  XConvertSelection(display, selection, target, atomSelectionString(), win_, CurrentTime);
  XEvent event;
  if (!waitForEvent(SelectionNotify, timeoutMs, &event)) {
    vlog.debug("timed out waiting for %s %s for 0x%lx", atomName(selection), atomName(target), win_);
    return false;
  }
  handleSelectionNotify(&event);
  return true;
}

bool TXWindow::waitForEvent(int type, int timeoutMs, XEvent* out) {
  int64_t deadline = plat::getMonotonicTime() + static_cast<int64_t>(std::max(timeoutMs, 0)) * plat::kTicksPerMs;
  while (true) {
    if (XCheckTypedWindowEvent(display, win_, type, out))
      return true;
    int64_t now = plat::getMonotonicTime();
    if (now >= deadline)
      return false;
    int64_t remaining = (deadline - now + plat::kTicksPerMs - 1) / plat::kTicksPerMs;
    waitForInput(static_cast<int>(std::min<int64_t>(remaining, INT_MAX)));
  }
}

void TXWindow::handleSelectionNotify(const XEvent* event) {
  if (event->type == SelectionNotify && event->xselection.property != None) {
    WindowProperty data(win_, event->xselection.property, AnyPropertyType, true);
    pendingIncrProperty_ = None;
    if (data.ok && data.type == atomIncr()) {
      vlog.info("Ignoring large selection - replacing with empty string");
      pendingIncrProperty_ = event->xselection.property;
      WindowProperty empty;
      empty.type = atomUtf8String();
      empty.format = 8;
      empty.ok = true;
      selectionNotify(&event->xselection, empty);
      return;
    }
    if (data.ok) {
      selectionNotify(&event->xselection, data);
      return;
    }
  }
  WindowProperty none;
  selectionNotify(&event->xselection, none);
}

void TXWindow::selectionNotify(const XSelectionEvent*, const WindowProperty& data) {
  clearText();
  const char* bytes = reinterpret_cast<const char*>(data.data);
  int count = static_cast<int>(std::min<unsigned long>(data.nItems, INT_MAX - 1));
  if (!bytes)
    count = 0;
  if (data.type == XA_STRING) {
    int length = 0;
    plat::String utf8 = plat::latin1ToUtf8(bytes ? bytes : "", count, &length);
    setText(utf8.c_str(), length);
  } else if (data.type == atomUtf8String()) {
    const char* start = bytes ? bytes : "";
    plat::String utf8 = plat::utf8Sanitize(start, start + count);
    setText(utf8.c_str(), static_cast<int>(strlen(utf8.c_str())));
  }
}

bool TXWindow::selectionRequest(Window requestor, Atom, Atom property, Atom target) {
  if (text_.empty())
    return false;
  setSelectionProperty(requestor, property, target, text_.length() - 1, text_.data());
  return true;
}

void TXWindow::setSelectionProperty(Window requestor, Atom property, Atom target, int len, const char* utf8) {
  if (target == XA_STRING) {
    int latin1Length = 0;
    plat::String latin1 = plat::utf8ToLatin1(utf8, std::max(len, 0), &latin1Length);
    XChangeProperty(display, requestor, property, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(latin1.c_str()), latin1Length);
  } else if (target == atomUtf8String()) {
    XChangeProperty(display, requestor, property, atomUtf8String(), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8 ? utf8 : ""), utf8 ? std::max(len, 0) : 0);
  }
}

void TXWindow::handleSelectionRequest(const XSelectionRequestEvent* request) {
  // The requestor may be gone by now: its errors must not end the process.
  ErrorCatcher ec(100);
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.display = display;
  reply.xselection.requestor = request->requestor;
  reply.xselection.selection = request->selection;
  reply.xselection.target = request->target;
  reply.xselection.time = request->time;
  Atom property = request->property != None ? request->property : request->target;

  auto owned = ownedSelections_.find(request->selection);
  if (owned == ownedSelections_.end()) {
    property = None;
  } else if (request->target == atomTargets()) {
    Atom targets[3] = {atomTimestamp(), atomUtf8String(), XA_STRING};
    XChangeProperty(display, request->requestor, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(targets), 3);
  } else if (request->target == atomTimestamp()) {
    long time = static_cast<long>(owned->second);
    XChangeProperty(display, request->requestor, property, XA_INTEGER, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&time), 1);
  } else if (request->target == atomUtf8String() || request->target == XA_STRING) {
    if (!selectionRequest(request->requestor, request->selection, property, request->target))
      property = None;
  } else {
    property = None;
  }
  reply.xselection.property = property;
  XSendEvent(display, request->requestor, False, 0, &reply);
}

void TXWindow::handleSelectionClear(const XSelectionClearEvent* clear) {
  ownedSelections_.erase(clear->selection);
  forgetOwner(clear->selection, this);
}

void TXWindow::handleIncrProperty(const XPropertyEvent* event) {
  if (!pendingIncrProperty_ || event->atom != pendingIncrProperty_ || event->state != PropertyNewValue)
    return;
  // A notification may be stale (its chunk already read): only an existing,
  // empty property is the end marker.
  WindowProperty chunk(win_, pendingIncrProperty_, AnyPropertyType, true);
  if (chunk.ok && chunk.type != None && chunk.nItems == 0)
    pendingIncrProperty_ = None;
}

}  // namespace tx
