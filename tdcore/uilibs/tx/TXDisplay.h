// The process's one X display connection and the X state every window, image
// and handler shares: root window, colormap, default GC and font, the default
// pixels; property and client-message helpers, window-tree walks, colour
// allocation and the native pixel format of a visual.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <vector>

#include "plat/ConfigParameter.h"
#include "rfb/PixelFormat.h"
#include "rfb/Rect.h"
#include "tx/TXAtoms.h"

namespace tx {

// Null until initDisplay() has opened the connection.
extern Display* display;
extern Window root;
// The default screen's colormap, or a private one (owncmap).
extern Colormap colormap;
extern GC defaultGC;
extern XFontStruct* defaultFontStruct;
extern Font defaultFont;
// The allocated black and grey 0xBBBB (the background of every window).
extern unsigned long defaultFgPixel;
extern unsigned long defaultBgPixel;

extern plat::BoolParameter xsync;
extern plat::BoolParameter owncmap;
extern plat::IntParameter wmDecorationWidth;
extern plat::IntParameter wmDecorationHeight;

// Opens the display (DISPLAY decides; a non-empty name is first stored in
// DISPLAY), with one retry under XAUTHLOCALHOSTNAME=localhost; throws
// plat::Exception "unable to open display \"%s\"". Nothing when already open.
void initDisplay(const char* displayName);

// Tests only: closes the connection and forgets everything tied to it (atoms,
// windows, handlers, selections), so that one test binary can use several
// servers in turn. The program itself never closes its display.
void resetDisplayForTests();

// The server's current time, from a PropertyNotify on a hidden window.
Time getServerTime();

// XChangeProperty in PropModeReplace.
void setProperty(Window w, Atom property, Atom type, int format, const void* data, int count);

// One property read whole, released when the holder goes or reads again.
class WindowProperty {
public:
  // The largest property read: 64 MiB on the wire.
  static constexpr unsigned long kMaxBytes = 64ul << 20;

  WindowProperty() = default;
  WindowProperty(Window w, Atom property, Atom requiredType, bool deleteAfterRead,
                 unsigned long maxBytes = kMaxBytes) {
    read(w, property, requiredType, deleteAfterRead, maxBytes);
  }
  ~WindowProperty() { release(); }
  WindowProperty(const WindowProperty&) = delete;
  WindowProperty& operator=(const WindowProperty&) = delete;

  // The whole property from offset 0, however long. ok: the call succeeded,
  // the property holds at most maxBytes and its type is requiredType (any
  // type for AnyPropertyType). A longer property is not read: ok is false,
  // tooLarge is set, type and format are the property's and bytesAfter is
  // its whole size in bytes; with deleteAfterRead it is deleted all the same.
  bool read(Window w, Atom property, Atom requiredType, bool deleteAfterRead, unsigned long maxBytes = kMaxBytes);
  // Holds `bytes` as the format-8 items of a property of that type, as if
  // read (data assembled from several reads); ok is set.
  void assign(Atom propertyType, std::vector<unsigned char> bytes);
  void release();

  // Items of format 32 (one long each on the client side).
  const long* longs() const { return reinterpret_cast<const long*>(data); }

  unsigned char* data = nullptr;
  Atom type = 0;
  int format = 0;
  unsigned long nItems = 0;
  unsigned long bytesAfter = 0;
  bool ok = false;
  bool tooLarge = false;

private:
  // The items of assign (with a NUL after them); data points into it then.
  std::vector<unsigned char> assigned_;
};

// The first 32-bit item of the property, read without deleting it.
bool getCardinalProperty(Window w, Atom property, Atom type, uint32_t* out);

// A format-32 ClientMessage about `about` sent to the root window for the
// window manager (SubstructureRedirectMask | SubstructureNotifyMask).
void sendRootClientMessage(Window about, Atom type, long l0, long l1 = 0, long l2 = 0, long l3 = 0, long l4 = 0);
void sendClientMessage(Window destination, long eventMask, Window about, Atom type, long l0, long l1 = 0,
                       long l2 = 0, long l3 = 0, long l4 = 0);

// The pointer in root coordinates; (-1, -1) when it is on another screen.
rfb::Point queryPointer();
// (0, 0, width, height) of the default screen.
rfb::Rect getScreenRect();
// (WMDecorationWidth, WMDecorationHeight).
rfb::Point getWMDecorationSize();

// The display number of the open connection; -1 without one.
int getDisplayNumber();
// The number in a display name: after the first ':' (and a second one right
// after it) up to '.', all decimal digits; -1 otherwise.
int parseDisplayNumber(const char* name);

// A GC on d that draws into inferiors and makes no graphics exposures.
GC createGC(Drawable d);

class WindowVisitor {
public:
  // False stops the walk.
  virtual bool visit(Window w) = 0;
  virtual ~WindowVisitor() = default;
};

// Offers every child of w (bottom-most first) to the visitor, descending into
// each when recursive; false when the visitor stopped the walk.
bool walkWindowTree(WindowVisitor& visitor, Window w, bool recursive);
// The same inside an error trap (windows may vanish meanwhile); w 0 = root.
bool walkWindows(WindowVisitor& visitor, Window w, bool recursive);

// Keeps the windows found on the screen, topmost first.
void sortByStacking(std::vector<Window>& windows);

// Bits per pixel of the pixmap format of `depth` (8, 16, 24 or 32), and its
// scanline pad; throws "Error: couldn't find suitable pixmap format".
int getPixmapBitsPerPixel(int depth, int* scanlinePad);
// The pixel format of images of that visual and depth; colour-mapped
// visuals only at 8 bits per pixel and depth 8.
rfb::PixelFormat getNativePixelFormat(Visual* visual, int depth, int* scanlinePad);

// Allocates read-only colours; those that cannot be had exactly get the
// nearest colormap cell that can be shared (pixel 0 when none).
void allocColours(XColor* colours, int count);

}  // namespace tx
