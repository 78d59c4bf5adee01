/*
 * Opens and holds the process-wide X connection and its defaults (root window, colormap, grey
 * pixels, GC, font), and offers helpers built on them. These cover server time, guarded property
 * reads, client messages, pointer and screen queries, window-tree walks and stacking sort, pixmap
 * and pixel formats, and colour allocation with a nearest-match fallback. initDisplay must run
 * before the others, which all use the global display. resetDisplayForTests frees the state in
 * dependency order so that initDisplay can run again.
 */
#include "tx/TXDisplay.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>

#include "os/Environment.h"
#include "plat/Exception.h"
#include "tx/ErrorCatcher.h"
#include "tx/TXEvent.h"
#include "tx/TXWindow.h"

namespace tx {

Display* display = nullptr;
Window root = 0;
Colormap colormap = 0;
GC defaultGC = nullptr;
XFontStruct* defaultFontStruct = nullptr;
Font defaultFont = 0;
unsigned long defaultFgPixel = 0;
unsigned long defaultBgPixel = 0;

plat::BoolParameter xsync("xsync", "Enable X synchronization for debugging", false, true);
plat::BoolParameter owncmap("owncmap",
                            "Use a private colormap rather than the default one, to prevent other "
                            "applications of being starved of colors.",
                            false, true);
plat::IntParameter wmDecorationWidth("WMDecorationWidth", "Width of window manager decoration around a window", 6,
                                     true, nullptr, 0, 2147483647);
plat::IntParameter wmDecorationHeight("WMDecorationHeight", "Height of window manager decoration around a window",
                                      24, true, nullptr, 0, 2147483647);

namespace {

// The hidden window whose PropertyNotify events tell the server time.
std::unique_ptr<TXWindow> timeWindow;

XFontStruct* loadDefaultFont() {
  // A 12-pixel Helvetica is tried first and "fixed" after it; if both fail, initDisplay ends the
  // process.
  XFontStruct* fs = XLoadQueryFont(display, "-*-helvetica-medium-r-*-*-12-*-*-*-*-*-*-*");
  if (!fs)
    fs = XLoadQueryFont(display, "fixed");
  return fs;
}

}  // namespace

void initDisplay(const char* displayName) {
  // A second call does nothing, so the first connection stays until resetDisplayForTests.
  if (display)
    return;
  // Setting DISPLAY lets both XOpenDisplay(nullptr) and XDisplayName(nullptr) below use the
  // requested name; a null or empty name keeps the inherited one.
  if (displayName && *displayName)
    os::setEnv("DISPLAY", displayName);
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    // The second attempt runs with XAUTHLOCALHOSTNAME set to localhost, and the variable stays set
    // afterwards.
    os::setEnv("XAUTHLOCALHOSTNAME", "localhost");
    d = XOpenDisplay(nullptr);
  }
  if (!d)
    throw plat::Exception(1, "unable to open display \"%s\"", XDisplayName(nullptr));
  display = d;
  // In synchronous mode each request waits for the server, so an error shows up at the call that
  // caused it.
  if (xsync)
    XSynchronize(display, True);
  int screen = DefaultScreen(display);
  root = RootWindow(display, screen);
  if (owncmap)
    colormap = XCreateColormap(display, root, DefaultVisual(display, screen), AllocNone);
  else
    colormap = DefaultColormap(display, screen);

  // Six colours with equal red, green and blue; only the first two become the default pixels here.
  const unsigned short greys[] = {0x0000, 0xBBBB, 0xEEEE, 0x5555, 0x8888, 0xFFFF};
  XColor colours[6];
  for (int i = 0; i < 6; i++) {
    colours[i] = XColor{};
    colours[i].red = colours[i].green = colours[i].blue = greys[i];
    colours[i].flags = DoRed | DoGreen | DoBlue;
  }
  // On a full colormap allocColours falls back to the nearest existing cells, so the pixels are
  // usable even when not exact.
  allocColours(colours, 6);
  defaultFgPixel = colours[0].pixel;
  defaultBgPixel = colours[1].pixel;

  defaultGC = XCreateGC(display, root, 0, nullptr);
  defaultFontStruct = loadDefaultFont();
  if (!defaultFontStruct) {
    fputs("Failed to load any font\n", stderr);
    exit(1);
  }
  defaultFont = defaultFontStruct->fid;
  XSetForeground(display, defaultGC, defaultFgPixel);
  XSetBackground(display, defaultGC, defaultBgPixel);
  XSetFont(display, defaultGC, defaultFont);

  setRootEventHandler(&CutBufferEventHandler::instance(), true, PropertyChangeMask);
}

void resetDisplayForTests() {
  if (!display)
    return;
  // The time window and the window, event and atom caches go first, while the connection they
  // refer to is still open.
  timeWindow.reset();
  forgetWindowState();
  forgetEventState();
  forgetAtoms();
  if (defaultFontStruct)
    XFreeFont(display, defaultFontStruct);
  if (defaultGC)
    XFreeGC(display, defaultGC);
  XCloseDisplay(display);
  display = nullptr;
  root = 0;
  colormap = 0;
  defaultGC = nullptr;
  defaultFontStruct = nullptr;
  defaultFont = 0;
  defaultFgPixel = defaultBgPixel = 0;
}

Time getServerTime() {
  if (!timeWindow) {
    // Created on the first call and kept until resetDisplayForTests.
    timeWindow = std::make_unique<TXWindow>(1, 1, nullptr, 0, true, true);
    timeWindow->addEventMask(PropertyChangeMask);
  }
  // Appending zero items leaves the property's value unchanged but still makes the server send
  // PropertyNotify stamped with its current time; XSync waits until that event has reached the
  // queue, so the non-blocking check finds it.
  XChangeProperty(display, timeWindow->win(), atomTimestamp(), XA_CARDINAL, 32, PropModeAppend, nullptr, 0);
  XSync(display, False);
  XEvent event;
  bool gotTime = XCheckTypedWindowEvent(display, timeWindow->win(), PropertyNotify, &event);
  PLAT_ASSERT(gotTime);
  return event.xproperty.time;
}

// count is in items of format bits (8, 16 or 32), as XChangeProperty takes it.
void setProperty(Window w, Atom property, Atom type, int format, const void* data, int count) {
  XChangeProperty(display, w, property, type, format, PropModeReplace, static_cast<const unsigned char*>(data),
                  count);
}

namespace {

// The bytes one item of a property takes on the wire.
unsigned long wireItemBytes(int format) { return format == 32 ? 4 : format == 16 ? 2 : 1; }

// Reads of a property that keeps growing between them before it is given up.
constexpr int kPropertyReadAttempts = 4;

}  // namespace

bool WindowProperty::read(Window w, Atom property, Atom requiredType, bool deleteAfterRead, unsigned long maxBytes) {
  release();
  type = 0;
  format = 0;
  nItems = 0;
  bytesAfter = 0;
  tooLarge = false;
  // The first read takes up to 256 KiB. A longer property is read again from
  // the start, whole, in one request, so that all items come from one state
  // of it; the server deletes it (when asked) only on a read that reaches
  // its end.
  long units = 65536;
  for (int attempt = 0; attempt < kPropertyReadAttempts; attempt++) {
    unsigned char* got = nullptr;
    Atom gotType = 0;
    int gotFormat = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    // Deletion is asked on every pass, but the server honours it only on a pass that reaches the
    // end, so an incomplete pass leaves the property for the next one.
    const int r = XGetWindowProperty(display, w, property, 0, units, deleteAfterRead ? True : False,
                                     AnyPropertyType, &gotType, &gotFormat, &count, &after, &got);
    if (r != Success)
      return false;
    // The whole size in bytes, saturated (it is only compared).
    const unsigned long itemBytes = wireItemBytes(gotFormat);
    // Example: format 16 with count 10 and after 100 gives readBytes 20 and total 120.
    const unsigned long readBytes = count <= ULONG_MAX / itemBytes ? count * itemBytes : ULONG_MAX;
    const unsigned long total = after <= ULONG_MAX - readBytes ? readBytes + after : ULONG_MAX;
    // Refused when over maxBytes, or when the 32-bit unit count for a whole read would not fit the
    // long that XGetWindowProperty takes.
    if (total > maxBytes || total / 4 >= static_cast<unsigned long>(LONG_MAX)) {
      if (got)
        XFree(got);
      type = gotType;
      format = gotFormat;
      bytesAfter = total;
      tooLarge = true;
      // When deletion was asked, an oversized property is still removed, as a full read would have
      // done.
      if (deleteAfterRead)
        XDeleteProperty(display, w, property);
      return false;
    }
    // With after 0 this pass holds every item; data then owns the Xlib buffer until release.
    if (after == 0) {
      data = got;
      type = gotType;
      format = gotFormat;
      nItems = count;
      // On a type mismatch the data and fields stay set, but false is returned.
      ok = requiredType == AnyPropertyType || type == requiredType;
      return ok;
    }
    if (got)
      XFree(got);
    // Rounds up to whole 32-bit units: a total of 10 bytes gives 3 units.
    units = static_cast<long>(total / 4 + (total % 4 != 0));
  }
  // Reached after every pass found more data left; no data is kept.
  return false;
}

void WindowProperty::assign(Atom propertyType, std::vector<unsigned char> bytes) {
  release();
  assigned_ = std::move(bytes);
  nItems = assigned_.size();
  // The zero goes in after nItems is taken, so data reads as a C string while nItems leaves it
  // out.
  assigned_.push_back(0);
  data = assigned_.data();
  type = propertyType;
  format = 8;
  bytesAfter = 0;
  tooLarge = false;
  ok = true;
}

void WindowProperty::release() {
  // Only an Xlib buffer is freed here; assigned data belongs to the vector.
  if (data && data != assigned_.data())
    XFree(data);
  assigned_.clear();
  assigned_.shrink_to_fit();
  data = nullptr;
  ok = false;
}

bool getCardinalProperty(Window w, Atom property, Atom type, uint32_t* out) {
  WindowProperty p(w, property, type, false);
  // Needs format 32 and at least one item; Xlib returns format-32 items as longs, so the first one
  // is narrowed to 32 bits.
  if (!p.ok || p.format != 32 || p.nItems < 1)
    return false;
  *out = static_cast<uint32_t>(p.longs()[0]);
  return true;
}

void sendClientMessage(Window destination, long eventMask, Window about, Atom type, long l0, long l1, long l2,
                       long l3, long l4) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.send_event = True;
  e.xclient.display = display;
  // The event's window field names the window it is about, which may differ from destination, the
  // window it is delivered to.
  e.xclient.window = about;
  e.xclient.message_type = type;
  e.xclient.format = 32;
  e.xclient.data.l[0] = l0;
  e.xclient.data.l[1] = l1;
  e.xclient.data.l[2] = l2;
  e.xclient.data.l[3] = l3;
  e.xclient.data.l[4] = l4;
  // With propagate False it reaches only the clients that select one of eventMask's events on
  // destination.
  XSendEvent(display, destination, False, eventMask, &e);
}

void sendRootClientMessage(Window about, Atom type, long l0, long l1, long l2, long l3, long l4) {
  // Root delivery with both substructure masks is how a window manager receives such requests.
  sendClientMessage(root, SubstructureRedirectMask | SubstructureNotifyMask, about, type, l0, l1, l2, l3, l4);
}

rfb::Point queryPointer() {
  Window rootReturn, child;
  int rootX, rootY, x, y;
  unsigned int mask;
  // XQueryPointer returns False when the pointer is on another screen, which gives (-1, -1).
  if (!XQueryPointer(display, root, &rootReturn, &child, &rootX, &rootY, &x, &y, &mask))
    return {-1, -1};
  return {rootX, rootY};
}

rfb::Rect getScreenRect() {
  const int screen = DefaultScreen(display);
  return {0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)};
}

rfb::Point getWMDecorationSize() { return {wmDecorationWidth, wmDecorationHeight}; }

// Example: "host:12.0" gives 12, "host::3" gives 3, and ":" or ":x" give -1. At most nine digits
// are read, so n cannot overflow an int.
int parseDisplayNumber(const char* name) {
  if (!name)
    return -1;
  const char* p = strchr(name, ':');
  if (!p)
    return -1;
  p++;
  if (*p == ':')
    p++;
  const char* end = strchr(p, '.');
  if (!end)
    end = p + strlen(p);
  if (end == p || end - p > 9)
    return -1;
  int n = 0;
  for (const char* c = p; c < end; c++) {
    if (*c < '0' || *c > '9')
      return -1;
    n = n * 10 + (*c - '0');
  }
  return n;
}

int getDisplayNumber() {
  if (!display)
    return -1;
  return parseDisplayNumber(XDisplayString(display));
}

GC createGC(Drawable d) {
  XGCValues values{};
  // IncludeInferiors lets drawing cover child windows, and with graphics exposures off, copies
  // generate no GraphicsExpose or NoExpose events.
  values.subwindow_mode = IncludeInferiors;
  values.graphics_exposures = False;
  return XCreateGC(display, d, GCSubwindowMode | GCGraphicsExposures, &values);
}

namespace {

// The children of w, bottom-most first; false when XQueryTree failed.
bool queryChildren(Window w, std::vector<Window>& out) {
  out.clear();
  Window rootReturn, parent;
  Window* children = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(display, w, &rootReturn, &parent, &children, &n))
    return false;
  if (children) {
    out.assign(children, children + n);
    XFree(children);
  }
  return true;
}

}  // namespace

// Depth-first, parent before children: a window whose query fails has its subtree skipped and the
// walk goes on, while a visitor returning false stops the whole walk.
bool walkWindowTree(WindowVisitor& visitor, Window w, bool recursive) {
  std::vector<Window> children;
  if (!queryChildren(w, children))
    return true;
  for (Window child : children) {
    if (!visitor.visit(child))
      return false;
    if (recursive && !walkWindowTree(visitor, child, true))
      return false;
  }
  return true;
}

bool walkWindows(WindowVisitor& visitor, Window w, bool recursive) {
  // One trap covers the whole walk, so a failed query is logged instead of ending the process.
  ErrorCatcher ec(100);
  return walkWindowTree(visitor, w ? w : root, recursive);
}

namespace {

// Walks topmost first; false once every wanted window was found.
bool collectByStacking(Window w, const std::set<Window>& wanted, std::vector<Window>& found) {
  std::vector<Window> children;
  {
    // The trap covers this one query; a window that fails yields no children and the walk goes on.
    ErrorCatcher ec(100);
    if (!queryChildren(w, children))
      return true;
  }
  // Reverse order visits topmost first, so found fills topmost first.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (wanted.count(*it)) {
      found.push_back(*it);
      if (found.size() == wanted.size())
        return false;
    }
    XWindowAttributes attr;
    bool viewable;
    {
      ErrorCatcher ec(100);
      // Only viewable windows are descended into, so a wanted window under an unmapped parent is
      // never found and is left out of the result.
      viewable = XGetWindowAttributes(display, *it, &attr) && attr.map_state == IsViewable;
    }
    if (viewable && !collectByStacking(*it, wanted, found))
      return false;
  }
  return true;
}

}  // namespace

// Replaces windows with those found, topmost first; duplicates collapse in the set, and the walk
// stops once all are found.
void sortByStacking(std::vector<Window>& windows) {
  std::set<Window> wanted(windows.begin(), windows.end());
  windows.clear();
  if (wanted.empty())
    return;
  collectByStacking(root, wanted, windows);
}

int getPixmapBitsPerPixel(int depth, int* scanlinePad) {
  int n = 0;
  XPixmapFormatValues* formats = XListPixmapFormats(display, &n);
  int bpp = 0;
  int pad = 0;
  // The first format listed for the depth wins; a depth with no format leaves bpp 0, which throws
  // below.
  for (int i = 0; i < n; i++) {
    if (formats[i].depth == depth) {
      bpp = formats[i].bits_per_pixel;
      pad = formats[i].scanline_pad;
      break;
    }
  }
  if (formats)
    XFree(formats);
  // Only 8, 16, 24 or 32 bits per pixel pass this test.
  if (bpp == 0 || bpp > 32 || bpp % 8 != 0)
    throw plat::Exception("Error: couldn't find suitable pixmap format");
  if (scanlinePad)
    *scanlinePad = pad;
  return bpp;
}

namespace {

// The index of the lowest set bit; 0 for an empty mask.
int lowestBit(unsigned long mask) { return mask ? __builtin_ctzl(mask) : 0; }

}  // namespace

rfb::PixelFormat getNativePixelFormat(Visual* visual, int depth, int* scanlinePad) {
  int bpp = getPixmapBitsPerPixel(depth, scanlinePad);
  bool bigEndian = ImageByteOrder(display) == MSBFirst;
  bool trueColour = visual->c_class == TrueColor || visual->c_class == DirectColor;
  if (trueColour) {
    // Example: a red mask of 0xFF0000 gives shift 16 and a maximum of 255.
    int redShift = lowestBit(visual->red_mask);
    int greenShift = lowestBit(visual->green_mask);
    int blueShift = lowestBit(visual->blue_mask);
    return rfb::PixelFormat(bpp, depth, bigEndian, true, static_cast<int>(visual->red_mask >> redShift),
                            static_cast<int>(visual->green_mask >> greenShift),
                            static_cast<int>(visual->blue_mask >> blueShift), redShift, greenShift, blueShift);
  }
  // A palettized visual is accepted only at depth 8 with 8 bits per pixel; its format has no masks
  // or shifts.
  if (bpp != 8 || depth != 8)
    throw plat::Exception(1, "Unsupported palettized visual depth %d", depth);
  return rfb::PixelFormat(8, 8, bigEndian, false, 0, 0, 0, 0, 0, 0);
}

void allocColours(XColor* colours, int count) {
  std::vector<bool> allocated(count);
  bool all = true;
  for (int i = 0; i < count; i++) {
    allocated[i] = XAllocColor(display, colormap, &colours[i]) != 0;
    all = all && allocated[i];
  }
  // When every colour got an exact cell, nothing more is done.
  if (all)
    return;

  // In both initDisplay cases colormap uses the default visual, so its map_entries counts the
  // cells.
  int cellCount = DefaultVisual(display, DefaultScreen(display))->map_entries;
  std::vector<XColor> cells(cellCount);
  for (int p = 0; p < cellCount; p++) {
    cells[p] = XColor{};
    cells[p].pixel = static_cast<unsigned long>(p);
  }
  XQueryColors(display, colormap, cells.data(), cellCount);

  // Shared read-only cells that this process now holds a reference to.
  std::vector<bool> usable(cellCount), used(cellCount);
  // Each cell's colour is allocated read-only again: getting the same pixel back means the cell is
  // shared read-only and is now referenced here, while a different pixel is a duplicate and is
  // freed at once.
  for (int p = cellCount - 1; p >= 0; p--) {
    XColor c = cells[p];
    if (!XAllocColor(display, colormap, &c))
      continue;
    if (c.pixel == static_cast<unsigned long>(p))
      usable[p] = true;
    else
      XFreeColors(display, colormap, &c.pixel, 1, 0);
  }

  for (int i = 0; i < count; i++) {
    if (allocated[i])
      continue;
    int best = -1;
    long long bestDistance = 0;
    for (int p = 0; p < cellCount; p++) {
      if (!usable[p])
        continue;
      // Each difference is halved before squaring. Example: differences of 100, 0 and 0 give 50 *
      // 50 = 2500.
      long long dr = (static_cast<int>(cells[p].red) - static_cast<int>(colours[i].red)) / 2;
      long long dg = (static_cast<int>(cells[p].green) - static_cast<int>(colours[i].green)) / 2;
      long long db = (static_cast<int>(cells[p].blue) - static_cast<int>(colours[i].blue)) / 2;
      long long distance = dr * dr + dg * dg + db * db;
      // Strict less-than keeps the lowest pixel on a tie.
      if (best < 0 || distance < bestDistance) {
        best = p;
        bestDistance = distance;
      }
    }
    if (best >= 0) {
      colours[i].pixel = static_cast<unsigned long>(best);
      used[best] = true;
    } else {
      // With no usable cell the colour falls back to pixel 0.
      colours[i].pixel = 0;
    }
  }

  // References taken in the scan but not chosen are released, so only cells handed out stay held.
  for (int p = 0; p < cellCount; p++) {
    if (usable[p] && !used[p]) {
      unsigned long pixel = static_cast<unsigned long>(p);
      XFreeColors(display, colormap, &pixel, 1, 0);
    }
  }
}

}  // namespace tx
