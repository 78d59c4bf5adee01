/*
 * Wraps one X window and the process-wide bookkeeping around it. A map from X window ids to
 * objects lets callers find the object for an event, and dispatchEvent keeps the focus, mapped and
 * size fields in step with server events before handing every event to the registered handlers.
 * Grab wishes sit in a list: the newest mapped window that wants a pointer or keyboard grab holds
 * it. setGrab moves the X grab only when that holder changes. The size is kept locally: resize
 * reads queued ConfigureNotify events first, and recordSize marks a size the server has not been
 * sent.
 */
#include "tx/TXWindow.h"

#include <X11/Xatom.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "os/AppInfo.h"
#include "plat/LogSrc.h"
#include "plat/String.h"
#include "plat/Utf8.h"
#include "tx/ErrorCatcher.h"
#include "tx/TXWmQueries.h"

namespace tx {

// When set, setGrab still keeps the grab list but never calls XGrabPointer or XGrabKeyboard.
plat::BoolParameter noGrab("_NoGrab", "", false);

namespace {

plat::LogSrc vlog("TXWindow");

// X window id to object, filled by createWindow and read by findWindow; the destructor erases an
// entry only while it still points at that object.
std::unordered_map<Window, TXWindow*> windowMap;
// Windows with a grab wish, oldest first.
std::vector<TXWindow*> grabList;
// getModalWindow returns the last entry; unmap and the destructor take a window out.
std::vector<TXWindow*> modalList;
// The icon array is stored as given, not copied; setupToplevel writes it to _NET_WM_ICON.
const long* defaultIcon = nullptr;
int defaultIconCount = 0;

// Searches newest first and skips unmapped windows, whose wish stays listed. With [A wants
// pointer, B wants pointer but is unmapped], A holds the pointer until B is mapped and setGrab
// runs again.
TXWindow* grabHolder(bool pointer) {
  for (auto it = grabList.rbegin(); it != grabList.rend(); ++it) {
    TXWindow* w = *it;
    if (w->isMapped() && (pointer ? w->wantsPointerGrab() : w->wantsKeyboardGrab()))
      return w;
  }
  return nullptr;
}

void leaveModalList(TXWindow* w) { std::erase(modalList, w); }

// Takes the next queued ConfigureNotify about window w itself (not about a
// child of it) into *out.
bool takeOwnConfigureNotify(Window w, XEvent* out) {
  // Requiring both event and window to be the id drops the SubstructureNotify copies, where event
  // is this window and window is a child.
  auto own = [](Display*, XEvent* e, XPointer arg) -> Bool {
    Window id = *reinterpret_cast<Window*>(arg);
    return e->type == ConfigureNotify && e->xconfigure.event == id && e->xconfigure.window == id;
  };
  // XCheckIfEvent removes the matching event from the queue and does not block when none is
  // queued.
  return XCheckIfEvent(display, out, own, reinterpret_cast<XPointer>(&w));
}

}  // namespace

TXWindow::TXWindow(int width, int height, TXWindow* parent, int borderWidth, bool overrideRedirect, bool create)
    : width_(width), height_(height), overrideRedirect_(overrideRedirect) {
  if (create)
    createWindow(parent, borderWidth, defaultBgPixel, colormap, CopyFromParent, nullptr);
}

TXWindow::~TXWindow() {
  if (win_) {
    // Dropping the wish lets the grab pass to the next holder in the list.
    setGrab(false, false, None, true);
    auto found = windowMap.find(win_);
    if (found != windowMap.end() && found->second == this)
      windowMap.erase(found);
    leaveModalList(this);
    for (auto& [selection, time] : ownedSelections_)
      forgetOwner(selection, this);
    XDestroyWindow(display, win_);
  }
  clearText();
}

void TXWindow::createWindow(TXWindow* parent, int borderWidth, unsigned long backgroundPixel, Colormap cmap,
                            int depth, Visual* visual) {
  PLAT_ASSERT(!win_);
  // X rejects zero sizes, so both dimensions are at least 1.
  width_ = std::max(width_, 1);
  height_ = std::max(height_, 1);
  XSetWindowAttributes attr{};
  attr.background_pixel = backgroundPixel;
  attr.border_pixel = 0;
  attr.override_redirect = overrideRedirect_ ? True : False;
  attr.colormap = cmap;
  win_ = XCreateWindow(display, parent ? parent->win_ : root, 0, 0, static_cast<unsigned>(width_),
                       static_cast<unsigned>(height_), static_cast<unsigned>(borderWidth), depth, CopyFromParent,
                       visual, CWBackPixel | CWBorderPixel | CWOverrideRedirect | CWColormap, &attr);
  // A child window is mapped at once; a top-level one waits for map or setVisible.
  if (parent) {
    XMapWindow(display, win_);
    mapped_ = true;
  }
  // Kept in eventMask_, so later addEventMask and removeEventMask calls keep these bits selected.
  eventMask_ |= FocusChangeMask | PropertyChangeMask;
  XSelectInput(display, win_, eventMask_);
  windowMap[win_] = this;
}

const char* defaultWmClass() {
  // Built once: the company name in lower case, a hyphen, then the app name, so company "Abc" and
  // app "Viewer" give "abc-Viewer".
  static const std::string wmClass = [] {
    std::string company = os::getCompany(true);
    for (char& c : company)
      c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return company + "-" + os::getApp(true);
  }();
  return wmClass.c_str();
}

void TXWindow::setupToplevel(const char* name, TXDeleteWindowCallback* callback, const char* wmClass) {
  toplevel_ = true;
  // The window manager must manage a top-level window, so override-redirect is turned off here.
  if (overrideRedirect_) {
    XSetWindowAttributes attr{};
    attr.override_redirect = False;
    XChangeWindowAttributes(display, win_, CWOverrideRedirect, &attr);
    overrideRedirect_ = false;
  }
  std::string resName = name ? name : "";
  std::string resClass = wmClass ? wmClass : defaultWmClass();
  XClassHint classHint;
  classHint.res_name = resName.data();
  classHint.res_class = resClass.data();
  XWMHints wmHints{};
  wmHints.flags = InputHint | StateHint;
  wmHints.input = True;
  wmHints.initial_state = NormalState;
  XSetWMProperties(display, win_, nullptr, nullptr, nullptr, 0, &sizeHints_, &wmHints, &classHint);

  setName(name);

  Atom protocols[2] = {atomWmTakeFocus(), atomWmDeleteWindow()};
  // WM_TAKE_FOCUS is always advertised, WM_DELETE_WINDOW only when a callback is given to receive
  // it.
  XSetWMProtocols(display, win_, protocols, callback ? 2 : 1);
  deleteCallback_ = callback;

  // Top-level windows need StructureNotify for the map, unmap and configure tracking in
  // dispatchEvent.
  addEventMask(StructureNotifyMask);

  long pid = getpid();
  setProperty(win_, atomNetWmPid(), XA_CARDINAL, 32, &pid, 1);
  if (defaultIcon)
    setProperty(win_, atomNetWmIcon(), XA_CARDINAL, 32, defaultIcon, defaultIconCount);
}

void TXWindow::setName(const char* utf8) {
  if (!utf8)
    utf8 = "";
  // WM_NAME gets a Latin-1 copy; the icon name and both _NET_WM properties get the UTF-8 bytes,
  // counted without the terminator.
  plat::String latin1 = plat::utf8ToLatin1(utf8, -1, nullptr);
  XStoreName(display, win_, latin1.c_str());
  XSetIconName(display, win_, utf8);
  int len = static_cast<int>(strlen(utf8));
  setProperty(win_, atomNetWmName(), atomUtf8String(), 8, utf8, len);
  setProperty(win_, atomNetWmIconName(), atomUtf8String(), 8, utf8, len);
}

void TXWindow::writeSizeHints() { XSetWMNormalHints(display, win_, &sizeHints_); }

void TXWindow::setMinSize(int w, int h) {
  // A zero in either dimension clears the hint instead of setting it.
  if (w && h) {
    sizeHints_.flags |= PMinSize;
    sizeHints_.min_width = w;
    sizeHints_.min_height = h;
  } else {
    sizeHints_.flags &= ~PMinSize;
  }
  writeSizeHints();
}

void TXWindow::setMaxSize(int w, int h) {
  if (w && h) {
    sizeHints_.flags |= PMaxSize;
    sizeHints_.max_width = w;
    sizeHints_.max_height = h;
  } else {
    sizeHints_.flags &= ~PMaxSize;
  }
  writeSizeHints();
}

void TXWindow::setFixedSize(bool fixed) {
  if (fixed) {
    sizeHints_.flags |= PMinSize | PMaxSize;
    // Min and max are pinned to the current size; resize re-pins them from fixedSize_ after any
    // size change.
    sizeHints_.min_width = sizeHints_.max_width = width_;
    sizeHints_.min_height = sizeHints_.max_height = height_;
  } else {
    sizeHints_.flags &= ~(PMinSize | PMaxSize);
  }
  fixedSize_ = fixed;
  writeSizeHints();
}

void TXWindow::setPosition(rfb::Point p, bool move) {
  sizeHints_.flags |= USPosition;
  sizeHints_.x = p.x;
  sizeHints_.y = p.y;
  writeSizeHints();
  if (move)
    XMoveWindow(display, win_, p.x, p.y);
}

void TXWindow::centreOnScreen() {
  // For an 800x600 window on a 1920x1080 screen the start point is ((1920-800-10)/2,
  // (1080-600-30)/2) = (555, 225), before keptInWorkArea adjusts it.
  const rfb::Point screen = getScreenRect().size();
  // Kept inside the work area, so that no part a user needs lies off the screen.
  const rfb::Point at =
      keptInWorkArea({(screen.x - width_ - 10) / 2, (screen.y - height_ - 30) / 2}, {width_, height_});
  sizeHints_.flags |= USPosition;
  sizeHints_.x = at.x;
  sizeHints_.y = at.y;
  writeSizeHints();
  XMoveWindow(display, win_, at.x, at.y);
}

void TXWindow::setGeometry(const char* userGeometry, rfb::Rect r) {
  char defaultGeometry[64];
  // The rectangle becomes the fallback geometry, e.g. (10,20)-(410,320) gives "400x300+10+20";
  // parts of a non-empty user string replace parts of it.
  snprintf(defaultGeometry, sizeof defaultGeometry, "%dx%d+%d+%d", r.width(), r.height(), r.x1, r.y1);
  int x = 0, y = 0, w = 0, h = 0, gravity = 0;
  XWMGeometry(display, DefaultScreen(display), userGeometry && *userGeometry ? userGeometry : nullptr,
              defaultGeometry, 0, &sizeHints_, &x, &y, &w, &h, &gravity);
  sizeHints_.win_gravity = gravity;
  sizeHints_.flags |= USPosition | PWinGravity;
  sizeHints_.x = x;
  sizeHints_.y = y;
  writeSizeHints();
  XMoveWindow(display, win_, x, y);
  resize({w, h});
}

void TXWindow::setTransientFor(Window owner) {
  // An unchanged owner writes nothing; owner 0 deletes WM_TRANSIENT_FOR instead of setting it.
  if (owner == transientFor_)
    return;
  transientFor_ = owner;
  if (!owner)
    XDeleteProperty(display, win_, XA_WM_TRANSIENT_FOR);
  else
    XSetTransientForHint(display, win_, owner);
}

namespace {

// Runs change on the window's WM hints and writes them back; nothing when it
// has none.
template <typename Fn>
void editWmHints(Window w, Fn change) {
  // XGetWMHints returns null when the window has no WM_HINTS property; these helpers then change
  // nothing, unlike setStateHint.
  XWMHints* hints = XGetWMHints(display, w);
  if (!hints)
    return;
  change(*hints);
  XSetWMHints(display, w, hints);
  XFree(hints);
}

}  // namespace

void TXWindow::setInputHint(bool input) {
  editWmHints(win_, [input](XWMHints& h) {
    h.flags |= InputHint;
    h.input = input ? True : False;
  });
}

void TXWindow::setUrgent(bool urgent) {
  editWmHints(win_, [urgent](XWMHints& h) {
    if (urgent)
      h.flags |= XUrgencyHint;
    else
      h.flags &= ~XUrgencyHint;
  });
}

void TXWindow::setInitialIconic(bool iconic) {
  editWmHints(win_, [iconic](XWMHints& h) {
    h.flags |= StateHint;
    h.initial_state = iconic ? IconicState : NormalState;
  });
}

void TXWindow::setStateHint(int state) {
  XWMHints* hints = XGetWMHints(display, win_);
  XWMHints fresh{};
  // Unlike editWmHints, this starts from zeroed hints when the window has none, so the state is
  // always written.
  XWMHints* h = hints ? hints : &fresh;
  h->flags |= StateHint;
  h->initial_state = state;
  XSetWMHints(display, win_, h);
  if (hints)
    XFree(hints);
}

void TXWindow::setOverrideRedirect(bool on) {
  overrideRedirect_ = on;
  XSetWindowAttributes attr{};
  attr.override_redirect = on ? True : False;
  XChangeWindowAttributes(display, win_, CWOverrideRedirect, &attr);
}

void TXWindow::setBorderWidth(int width) {
  XWindowChanges changes{};
  changes.border_width = width;
  XConfigureWindow(display, win_, CWBorderWidth, &changes);
}

void TXWindow::addEventMask(long mask) {
  eventMask_ |= mask;
  XSelectInput(display, win_, eventMask_);
}

void TXWindow::removeEventMask(long mask) {
  eventMask_ &= ~mask;
  XSelectInput(display, win_, eventMask_);
}

void TXWindow::map() {
  XMapWindow(display, win_);
  mapped_ = true;
}

void TXWindow::unmap() {
  XUnmapWindow(display, win_);
  leaveModalList(this);
  // A managed top-level window also sends the synthetic UnmapNotify to the root that ICCCM asks
  // for on withdrawal, and XSync sends it before unmap returns.
  if (toplevel_ && !overrideRedirect_) {
    XEvent e{};
    e.xunmap.type = UnmapNotify;
    e.xunmap.display = display;
    e.xunmap.event = root;
    e.xunmap.window = win_;
    e.xunmap.from_configure = False;
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XSync(display, False);
  }
  mapped_ = false;
}

void TXWindow::remapNormal() {
  // Withdrawing first and setting the Normal state before mapping makes the manager show the
  // window normally even if it was iconic.
  unmap();
  setStateHint(NormalState);
  XMapWindow(display, win_);
  mapped_ = true;
}

void TXWindow::iconify() {
  // A mapped window asks the manager through WM_CHANGE_STATE; an unmapped one is mapped with
  // Iconic as its initial state.
  if (mapped_) {
    sendRootClientMessage(win_, atomWmChangeState(), IconicState);
  } else {
    setStateHint(IconicState);
    XMapWindow(display, win_);
    mapped_ = true;
  }
}

void TXWindow::activate() {
  XRaiseWindow(display, win_);
  // The _NET_ACTIVE_WINDOW request carries source indication 1, the one for a normal application.
  sendRootClientMessage(win_, atomNetActiveWindow(), 1, 0, 0, 0, 0);
}

void TXWindow::takeInputFocus(Time t) {
  if (!mapped_)
    return;
  ErrorCatcher ec(100);
  XSetInputFocus(display, win_, RevertToParent, t);
}

void TXWindow::resize(rfb::Point size) {
  int w = std::max(size.x, 1);
  int h = std::max(size.y, 1);
  // XSync brings every ConfigureNotify the server has sent into the queue before it is read.
  XSync(display, False);
  // Size changes already queued are taken first; one that reached the size
  // asked for still has to be announced, or the content keeps the old size.
  const int oldWidth = width_;
  const int oldHeight = height_;
  XEvent e;
  while (takeOwnConfigureNotify(win_, &e)) {
    if (sizeOnlyRecorded_)
      continue;
    width_ = e.xconfigure.width;
    height_ = e.xconfigure.height;
  }
  // A recorded size was never sent: zeroing the fields makes the comparison below fail, so
  // recordSize(800,600) followed by resize(800,600) still sends XResizeWindow.
  if (sizeOnlyRecorded_) {
    // The server's window still has its old size: send the request even
    // when the recorded size is the one asked for.
    sizeOnlyRecorded_ = false;
    width_ = 0;
    height_ = 0;
  }
  if (width_ == w && height_ == h) {
    // Say width_ was 300, a queued event reports 400 and 400 is asked for: no request goes out,
    // but resizeNotify runs because the size changed.
    if (width_ != oldWidth || height_ != oldHeight)
      resizeNotify();
    return;
  }
  if (fixedSize_) {
    // The pinned min and max hints would hold the old size, so they are lifted for the request and
    // re-pinned to the new size afterwards.
    sizeHints_.flags &= ~(PMinSize | PMaxSize);
    writeSizeHints();
    XResizeWindow(display, win_, static_cast<unsigned>(w), static_cast<unsigned>(h));
    width_ = w;
    height_ = h;
    resizeNotify();
    sizeHints_.flags |= PMinSize | PMaxSize;
    sizeHints_.min_width = sizeHints_.max_width = width_;
    sizeHints_.min_height = sizeHints_.max_height = height_;
    writeSizeHints();
  } else {
    XResizeWindow(display, win_, static_cast<unsigned>(w), static_cast<unsigned>(h));
    width_ = w;
    height_ = h;
    // resizeNotify runs before the server confirms; the later ConfigureNotify with the same size
    // notifies nothing.
    resizeNotify();
  }
}

// Only the local fields change and the server window keeps its size. dispatchEvent ignores
// reported sizes until the next resize sends a request.
void TXWindow::recordSize(rfb::Point size) {
  width_ = std::max(size.x, 1);
  height_ = std::max(size.y, 1);
  sizeOnlyRecorded_ = true;
  resizeNotify();
}

rfb::Point TXWindow::rootPosition() const {
  int x = 0, y = 0;
  Window child;
  // A server round trip: the window's (0, 0) in root coordinates.
  XTranslateCoordinates(display, win_, root, 0, 0, &x, &y, &child);
  return {x, y};
}

void TXWindow::setEventHandler(TXEventHandler* h, bool add) {
  // Removing first keeps at most one entry per handler; add false only removes.
  handlers_.remove(h);
  if (add)
    handlers_.add(h);
}

void TXWindow::setGrab(bool pointer, bool keyboard, Cursor cursor, bool keyboardOwnerEvents) {
  // The holders are taken before and after the change, so X grabs move only when a holder differs.
  // If A holds the pointer and a mapped B asks, A is ungrabbed and B grabbed; if B is unmapped,
  // nothing changes.
  TXWindow* p0 = grabHolder(true);
  TXWindow* k0 = grabHolder(false);
  // Re-adding puts this window at the end, making it the newest wish.
  std::erase(grabList, this);
  wantPointerGrab_ = pointer;
  wantKeyboardGrab_ = keyboard;
  grabCursor_ = cursor;
  keyboardOwnerEvents_ = keyboardOwnerEvents;
  if (pointer || keyboard)
    grabList.push_back(this);
  TXWindow* p1 = grabHolder(true);
  TXWindow* k1 = grabHolder(false);

  if (p1 != p0) {
    if (p0)
      XUngrabPointer(display, CurrentTime);
    if (p1 && !noGrab) {
      int r = XGrabPointer(display, p1->win_, True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                           GrabModeAsync, GrabModeAsync, None, p1->grabCursor_, CurrentTime);
      if (r != GrabSuccess)
        vlog.error("XGrabPointer failed: %d", r);
    }
  }
  if (k1 != k0) {
    if (k0)
      XUngrabKeyboard(display, CurrentTime);
    if (k1 && !noGrab) {
      // Owner events for the keyboard come from the holder's own setting; the pointer grab always
      // uses True.
      int r = XGrabKeyboard(display, k1->win_, k1->keyboardOwnerEvents_ ? True : False, GrabModeAsync,
                            GrabModeAsync, CurrentTime);
      if (r != GrabSuccess)
        vlog.error("XGrabKeyboard failed: %d", r);
    }
  }
}

void TXWindow::drawBevel(GC gc, int x, int y, int w, int h, int bevel, unsigned long fill, unsigned long topLeft,
                         unsigned long bottomRight) {
  // The interior is inset by bevel on each side and filled only when at least 1x1 remains.
  if (w - 2 * bevel >= 1 && h - 2 * bevel >= 1) {
    XSetForeground(display, gc, fill);
    XFillRectangle(display, win_, gc, x + bevel, y + bevel, static_cast<unsigned>(w - 2 * bevel),
                   static_cast<unsigned>(h - 2 * bevel));
  }
  if (bevel > 0 && w > 0 && h > 0) {
    XSetForeground(display, gc, topLeft);
    XFillRectangle(display, win_, gc, x, y, static_cast<unsigned>(w), static_cast<unsigned>(bevel));
    XFillRectangle(display, win_, gc, x, y, static_cast<unsigned>(bevel), static_cast<unsigned>(h));
  }
  XSetForeground(display, gc, bottomRight);
  // Bottom rows run the full width, while right columns start one pixel lower per step, so the
  // top-left strip keeps its corner. With w=10, h=6, bevel=2, rows y+5 and y+4 and columns x+9
  // from y+1 and x+8 from y+2 are drawn.
  for (int i = 0; i < bevel; i++) {
    if (w - i > 0)  // row from x + i to x + w - 1 at y + h - 1 - i
      XDrawLine(display, win_, gc, x + i, y + h - 1 - i, x + w - 1, y + h - 1 - i);
    if (h - 1 - i > 0)  // column from y + 1 + i to y + h - 1 at x + w - 1 - i
      XDrawLine(display, win_, gc, x + w - 1 - i, y + 1 + i, x + w - 1 - i, y + h - 1);
  }
}

void TXWindow::dispatchEvent(XEvent* event) {
  // A delete request with a callback stops here and reaches no handler.
  if (isDeleteWindowEvent(event) && deleteCallback_) {
    deleteCallback_->deleteWindow(this);
    return;
  }
  switch (event->type) {
    case FocusIn:
    case FocusOut:
      focused_ = event->type == FocusIn;
      focusNotify();
      break;
    case MapNotify:
    case UnmapNotify:
      // Only the window's own map state counts; notifications about child windows are ignored.
      if (event->xany.type == MapNotify ? event->xmap.window == win_ : event->xunmap.window == win_) {
        mapped_ = event->type == MapNotify;
        mapNotify();
      }
      break;
    case ConfigureNotify:
      if (event->xconfigure.window == win_) {
        // Drains to the newest own ConfigureNotify, overwriting event, so only the final size
        // applies.
        while (takeOwnConfigureNotify(win_, event)) {
        }
        // While the size is only recorded, the reported size is ignored, but configureNotify still
        // runs.
        if (sizeOnlyRecorded_) {
          configureNotify();
          break;
        }
        int oldWidth = width_;
        int oldHeight = height_;
        width_ = event->xconfigure.width;
        height_ = event->xconfigure.height;
        configureNotify();
        // A pure move gives configureNotify only; resizeNotify needs a changed size.
        if (width_ != oldWidth || height_ != oldHeight)
          resizeNotify();
      }
      break;
    case SelectionClear:
      handleSelectionClear(&event->xselectionclear);
      break;
    case SelectionRequest:
      handleSelectionRequest(&event->xselectionrequest);
      break;
    case SelectionNotify:
      handleSelectionNotify(event);
      break;
    case ClientMessage:
      if (event->xclient.message_type == atomWmProtocols() &&
          static_cast<Atom>(event->xclient.data.l[0]) == atomWmTakeFocus() && mapped_)
        takeFocus(static_cast<Time>(event->xclient.data.l[1]));
      break;
    default:
      break;
  }
  handlers_.call(true, [event](TXEventHandler* h) { return h->handleEvent(event); });
}

TXWindow* findWindow(Window w) {
  auto found = windowMap.find(w);
  return found == windowMap.end() ? nullptr : found->second;
}

void addModalWindow(TXWindow* w) { modalList.push_back(w); }

TXWindow* getModalWindow() { return modalList.empty() ? nullptr : modalList.back(); }

TXWindow* getPointerGrabWindow() { return grabHolder(true); }

TXWindow* getKeyboardGrabWindow() { return grabHolder(false); }

Window getActiveWindow() {
  // Reads _NET_ACTIVE_WINDOW on the root; a missing property, a format other than 32 or no items
  // give 0.
  WindowProperty p(root, atomNetActiveWindow(), XA_WINDOW, false);
  if (!p.ok || p.format != 32 || p.nItems < 1)
    return 0;
  return static_cast<Window>(p.longs()[0]);
}

void setDefaultWindowIconData(const long* items, int count) {
  // A count of zero or less clears the icon.
  defaultIcon = count > 0 ? items : nullptr;
  defaultIconCount = count > 0 ? count : 0;
}

const long* getDefaultWindowIcon(int* count) {
  if (count)
    *count = defaultIconCount;
  return defaultIcon;
}

void forgetWindowState() {
  // Only the bookkeeping is cleared: no window is destroyed and no grab is released.
  windowMap.clear();
  grabList.clear();
  modalList.clear();
  TXWindow::forgetAllOwners();
}

}  // namespace tx
