// One X window: creation and destruction, the window-manager properties of
// top-level windows, size and position hints, mapping and activation, grabs
// arbitrated across the process's windows, the modal list, the window's own
// event handlers, and the selections it owns (TXSelection.cpp).
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "plat/ConfigParameter.h"
#include "plat/MBuf.h"
#include "rfb/Rect.h"
#include "tx/HandlerList.h"
#include "tx/TXDisplay.h"
#include "tx/TXEvent.h"

namespace tx {

class TXWindow;

// Told when the window manager asks to close a window (WM_DELETE_WINDOW).
class TXDeleteWindowCallback {
public:
  virtual void deleteWindow(TXWindow* w) = 0;
  virtual ~TXDeleteWindowCallback() = default;
};

extern plat::BoolParameter noGrab;

// The time limits of the selection transfers with other clients. The
// defaults are the product's; tests set others to check the rules that use
// them far from their edges.
struct SelectionLimits {
  // A paste waits that long for the owner's answer to each request and for
  // each piece of a transfer in pieces.
  int pieceWaitMs = 1000;
  // A paste in all, its answer and every piece: an owner that keeps a
  // transfer going without ending it is dropped then, unless the transfer
  // has moved at least fastBytesPerSecond on average (a large text from a
  // local owner); that one goes on up to fastReceiveMs.
  int receiveMs = 3000;
  int fastReceiveMs = 6000;
  uint64_t fastBytesPerSecond = 2ull << 20;
  // A transfer in pieces to another client is dropped when its requestor
  // asks for no next piece for that long.
  int sendStallMs = 2000;
};

class TXWindow {
public:
  // parent null: a window on the root. With create, the X window is made at
  // once with the default background pixel and the layer's colormap.
  TXWindow(int width, int height, TXWindow* parent = nullptr, int borderWidth = 0, bool overrideRedirect = false,
           bool create = true);
  virtual ~TXWindow();
  TXWindow(const TXWindow&) = delete;
  TXWindow& operator=(const TXWindow&) = delete;

  // Makes the X window (once). A window with a parent is mapped at once.
  void createWindow(TXWindow* parent, int borderWidth, unsigned long backgroundPixel, Colormap colormap, int depth,
                    Visual* visual);

  Window win() const { return win_; }
  int width() const { return width_; }
  int height() const { return height_; }
  bool isMapped() const { return mapped_; }
  bool isFocused() const { return focused_; }
  bool isToplevel() const { return toplevel_; }
  bool isOverrideRedirect() const { return overrideRedirect_; }
  bool isFixedSize() const { return fixedSize_; }
  long getEventMask() const { return eventMask_; }
  const XSizeHints& getSizeHints() const { return sizeHints_; }

  // WM_CLASS, WM_NAME and _NET_WM_NAME, WM_HINTS, WM_PROTOCOLS (WM_TAKE_FOCUS,
  // and WM_DELETE_WINDOW when there is a callback), _NET_WM_PID and the
  // default icon. wmClass null: "<company in lower case>-<application>".
  void setupToplevel(const char* name, TXDeleteWindowCallback* callback = nullptr, const char* wmClass = nullptr);

  // WM_NAME (Latin-1), WM_ICON_NAME, _NET_WM_NAME and _NET_WM_ICON_NAME (UTF-8).
  void setName(const char* utf8);
  // Both non-zero sets the hint, anything else clears it.
  void setMinSize(int w, int h);
  void setMaxSize(int w, int h);
  // Minimum = maximum = the current size, or neither.
  void setFixedSize(bool fixed);
  void setPosition(rfb::Point p, bool move);
  // Centres the window on the screen, leaving room for a frame and title;
  // the place is kept inside the work area.
  void centreOnScreen();
  void setGeometry(const char* userGeometry, rfb::Rect r);
  // 0 deletes WM_TRANSIENT_FOR.
  void setTransientFor(Window owner);
  Window getTransientFor() const { return transientFor_; }
  void setInputHint(bool input);
  void setUrgent(bool urgent);
  void setInitialIconic(bool iconic);
  void setOverrideRedirect(bool on);
  void setBorderWidth(int width);
  void addEventMask(long mask);
  void removeEventMask(long mask);

  void map();
  // Unmaps, leaves the modal list and, for a managed top-level window, tells
  // the window manager of the withdrawal.
  void unmap();
  void remapNormal();
  void iconify();
  // Raises the window and asks the window manager to activate it.
  void activate();
  void takeInputFocus(Time t);
  // Sizes below 1 become 1; takes the window's queued ConfigureNotify events
  // first, and does nothing when the size is already right (unless the size
  // was only recorded: then the server's window is given it).
  void resize(rfb::Point size);
  // Takes size as the window's size and runs resizeNotify without asking the
  // server: the X window keeps its size until the next resize, and the size
  // the server reports meanwhile does not replace the recorded one.
  void recordSize(rfb::Point size);
  // Whether the size was recorded (recordSize) and not yet sent to the server.
  bool isSizeOnlyRecorded() const { return sizeOnlyRecorded_; }
  // The window's origin in root coordinates.
  rfb::Point rootPosition() const;

  // Window-manager requests and queries (TXWmQueries.cpp).
  void changeNetWmState(int action, Atom first, Atom second);
  void setMotifWmHints(long flags, long functions, long decorations, long inputMode, long status);
  bool isHidden(bool* hidden) const;

  // Removes every registration of h; with add, registers it once more (as the
  // newest, so it is asked first).
  void setEventHandler(TXEventHandler* h, bool add);
  // The wishes for the pointer and keyboard grabs; the newest mapped window
  // that wants a grab holds it.
  void setGrab(bool pointer, bool keyboard, Cursor cursor, bool keyboardOwnerEvents);
  bool wantsPointerGrab() const { return wantPointerGrab_; }
  bool wantsKeyboardGrab() const { return wantKeyboardGrab_; }

  void drawBevel(GC gc, int x, int y, int w, int h, int bevel, unsigned long fill, unsigned long topLeft,
                 unsigned long bottomRight);

  // Selections (TXSelection.cpp).
  void ownPrimaryAndClipboard(int len, const char* utf8, Time t);
  void ownSelection(Atom selection, Time t);
  bool ownsSelection(Atom selection) const { return ownedSelections_.count(selection) != 0; }
  void storeCutBuffer(int len, const char* utf8);
  // The text of the selection as UTF-8, or null; owned by this window and
  // valid until its next selection operation. Null too when the owner's
  // answer could not be received whole (logged as an error): never a part.
  // With length, *length is set to the text's length in bytes: the text may
  // hold NUL bytes (as any other control character) before its end.
  // `asked` is the X time of the user's request (CurrentTime: none): a
  // paste asked for before the last paste given up for its time ended
  // waited behind it, and is dropped (null, logged once for all of them).
  const char* getSelection(Atom selection, size_t* length = nullptr, Time asked = CurrentTime);
  // Asks for the selection as target and receives the answer, a large one
  // in pieces (INCR), each piece within timeoutMs and the whole within a
  // few seconds, counted from `started` (monotonic ticks; -1: now). Only the
  // answer to this request is taken (this window, the selection and the
  // target) and only the property named in it is read. False when no answer
  // came in time; true otherwise, the text (possibly null) then set.
  bool convertSelection(Atom selection, Atom target, int timeoutMs, int64_t started = -1);
  // Waits up to timeoutMs for an event of that type on this window; other
  // events stay queued.
  bool waitForEvent(int type, int timeoutMs, XEvent* out);
  // A SelectionNotify that arrived outside a conversion's wait: late, not
  // asked for or forged; ignored (nothing read or deleted).
  void handleSelectionNotify(const XEvent* event);
  // Writes the text as target to the requestor's property; a text longer
  // than incrChunkBytes() goes in pieces (INCR), each written when the
  // requestor has taken the one before. The requestor is another client's
  // window: requests naming the root or a window of this process are
  // refused before they come here. The window's own text is not
  // copied for that: every transfer of it shares it. False (nothing
  // written) for a target other than STRING and UTF8_STRING, and for a
  // transfer in pieces past the bounds below or to a window that is gone.
  bool setSelectionProperty(Window requestor, Atom property, Atom target, int len, const char* utf8);
  // The largest piece of a text sent or one property's worth: texts above
  // it go in pieces.
  static int incrChunkBytes();
  // The transfers in pieces to other clients still in progress.
  static int outgoingTransfers();
  // At most that many transfers in pieces are under way in the process, and
  // at most that many to one requestor window; requests past them are refused.
  static constexpr int kMaxOutgoingTransfers = 16;
  static constexpr int kMaxOutgoingTransfersPerRequestor = 4;
  // The limits of every selection transfer of the process, to and from
  // other clients; a transfer under way keeps the deadline it has.
  static const SelectionLimits& selectionLimits();
  static void setSelectionLimits(const SelectionLimits& limits);
  // The window's selection text (null when there is none).
  const char* selectionText() const { return text_ ? text_->data() : nullptr; }
  // Whether the selection text is overwritten with zeros before it is released.
  void setWipeSelectionText(bool wipe);

  // The window's own handling of an event, then its handlers, newest first.
  void dispatchEvent(XEvent* event);

protected:
  virtual void resizeNotify() {}
  virtual void configureNotify() {}
  virtual void mapNotify() {}
  virtual void focusNotify() {}
  virtual void takeFocus(Time /*t*/) {}
  virtual void selectionNotify(const XSelectionEvent* event, const WindowProperty& data);
  virtual bool selectionRequest(Window requestor, Atom selection, Atom property, Atom target);

  // Replaces the selection text by len bytes and a NUL (null text: none).
  void setText(const char* utf8, int len);
  void clearText();

private:
  void handleSelectionRequest(const XSelectionRequestEvent* request);
  void handleSelectionClear(const XSelectionClearEvent* clear);
  // The answer to a conversion requested at `started` (monotonic ticks):
  // the property read and, for INCR, its pieces, each within pieceTimeoutMs
  // and all within the few seconds a transfer has; then selectionNotify.
  // False (nothing stored, an error logged) when it could not be had whole.
  bool receiveSelection(const XSelectionEvent& event, int pieceTimeoutMs, int64_t started);
  bool receiveIncr(const XSelectionEvent& event, WindowProperty& data, int pieceTimeoutMs, int64_t started);
  // Waits up to timeoutMs for the answer to this window's request for the
  // selection as target; other events stay queued.
  bool waitForReply(Atom selection, Atom target, int timeoutMs, XSelectionEvent* out);
  // Waits up to timeoutMs for a new value of the property on this window.
  bool waitForNewValue(Atom property, int timeoutMs);
  // The Latin-1 form of the text, made on first use; null without a text.
  std::shared_ptr<const plat::MBuf<char>> latin1Text();
  // The Latin-1 form of len bytes of UTF-8 in a buffer of its own, wiped
  // when the selection text is.
  std::shared_ptr<plat::MBuf<char>> latin1Of(const char* utf8, int len) const;
  void writeSizeHints();
  void setStateHint(int state);
  // The process-wide owner map of the selections (TXSelection.cpp).
  static void forgetOwner(Atom selection, TXWindow* w);
  static void forgetAllOwners();
  friend void forgetWindowState();

  Window win_ = 0;
  int width_;
  int height_;
  HandlerList<TXEventHandler> handlers_;
  TXDeleteWindowCallback* deleteCallback_ = nullptr;
  long eventMask_ = 0;
  XSizeHints sizeHints_{};
  std::map<Atom, Time> ownedSelections_;
  bool toplevel_ = false;
  bool mapped_ = false;
  bool focused_ = false;
  bool overrideRedirect_;
  bool fixedSize_ = false;
  bool sizeOnlyRecorded_ = false;
  // The last conversion was answered but could not be received whole.
  bool transferBroken_ = false;
  // The last conversion was given up for its time: no answer, or not all
  // of it, within the time it had.
  bool timedOut_ = false;
  Window transientFor_ = 0;
  // The selection text with its NUL, null when there is none. Never changed
  // once made, so that transfers still sending it share it; a new text is a
  // new buffer.
  std::shared_ptr<plat::MBuf<char>> text_;
  // Its Latin-1 form, once asked for as STRING; shared in the same way.
  std::shared_ptr<plat::MBuf<char>> latin1Text_;
  bool wipeText_ = false;
  bool wantPointerGrab_ = false;
  bool wantKeyboardGrab_ = false;
  bool keyboardOwnerEvents_ = false;
  Cursor grabCursor_ = 0;
};

// The TXWindow of an X window of this process, or null.
TXWindow* findWindow(Window w);
// Appends w to the modal list; the last entry is the current modal window.
void addModalWindow(TXWindow* w);
TXWindow* getModalWindow();
// The newest mapped window of the grab list that wants the pointer
// (respectively the keyboard), or null.
TXWindow* getPointerGrabWindow();
TXWindow* getKeyboardGrabWindow();
// _NET_ACTIVE_WINDOW of the root, 0 when absent.
Window getActiveWindow();

// The _NET_WM_ICON of every later top-level window: for each size, width,
// height and width x height 0xAARRGGBB pixels. The caller keeps the items.
void setDefaultWindowIconData(const long* items, int count);
const long* getDefaultWindowIcon(int* count);

// Writes size, size and the size x size pixels of the named image (opaque
// when its format has no alpha) at cursor and advances it; false, writing
// nothing, when the image is missing, broken or not in a 32-bit format.
bool appendWindowIcon(long*& cursor, const char* imageName, int size);
// Fills buffer with the named image at 16 x 16 and 48 x 48 and makes it the
// default icon; when either size is missing the default stays as it was.
// The caller keeps the buffer alive as long as windows are made.
void setDefaultWindowIcon(std::vector<long>& buffer, const char* imageName);

// The WM_CLASS class used when none is given.
const char* defaultWmClass();

// Forgets windows, lists and the default icon; the connection is going away.
void forgetWindowState();

}  // namespace tx
