// winshot <title> <file.png> [seconds]: waits up to `seconds` (default 20)
// for a viewable window whose WM_NAME is exactly `title` on $DISPLAY, lets its
// drawing settle, and writes its pixels to file.png (8-bit RGB). Exit status
// 0 on success, 1 on a timeout or a write error.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Searches depth-first from `window`: the window itself matches when it is viewable and its name
// equals `title` exactly, otherwise its children are searched in the order XQueryTree returns
// them, stopping at the first hit. Returns 0 when nothing matches or the tree query fails.
Window findWindow(Display* display, Window window, const char* title) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable) {
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
      const bool match = std::strcmp(name, title) == 0;
      XFree(name);
      if (match)
        return window;
    }
  }
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, window, &root, &parent, &children, &count))
    return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && !found; i++)
    found = findWindow(display, children[i], title);
  // Freed only after the loop, because the recursive calls read `children` while it runs.
  if (children)
    XFree(children);
  return found;
}

// Sets `width` and `height` from the window's attributes, so the caller's size always belongs to
// the latest successful grab.
bool grab(Display* display, Window window, std::vector<unsigned char>& rgb, int& width, int& height) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes))
    return false;
  width = attributes.width;
  height = attributes.height;
  XImage* image = XGetImage(display, window, 0, 0, width, height, AllPlanes, ZPixmap);
  if (!image)
    return false;
  // Row-major with 3 bytes per pixel and no row padding; writePng depends on this stride of width
  // * 3.
  rgb.assign(static_cast<size_t>(width) * height * 3, 0);
  for (int y = 0; y < height; y++) {
    for (int x = 0; x < width; x++) {
      const unsigned long pixel = XGetPixel(image, x, y);
      unsigned char* out = &rgb[(static_cast<size_t>(y) * width + x) * 3];
      // Masks each channel, then shifts it down by the mask's lowest set bit. For example, with
      // red_mask 0xFF0000 the shift is 16, so pixel 0x336699 gives red 0x33.
      out[0] = (pixel & image->red_mask) >> __builtin_ctzl(image->red_mask);
      out[1] = (pixel & image->green_mask) >> __builtin_ctzl(image->green_mask);
      out[2] = (pixel & image->blue_mask) >> __builtin_ctzl(image->blue_mask);
    }
  }
  XDestroyImage(image);
  return true;
}

bool writePng(const char* path, const std::vector<unsigned char>& rgb, int width, int height) {
  FILE* file = std::fopen(path, "wb");
  if (!file)
    return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports a later error by jumping back here with a nonzero result, which frees both
  // structs and closes the file.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; y++)
    png_write_row(png, const_cast<unsigned char*>(&rgb[static_cast<size_t>(y) * width * 3]));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // The result comes from fclose, so a failure to flush the last bytes also counts as a write
  // error.
  return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: winshot <window title> <file.png> [seconds]\n");
    return 2;
  }
  // A non-numeric or zero argument gives 0, so the deadline has already passed and the run ends in
  // a timeout.
  const int seconds = argc > 3 ? std::atoi(argv[3]) : 20;
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "winshot: cannot open the display\n");
    return 1;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  std::vector<unsigned char> last, now;
  int width = 0, height = 0;
  int same = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    // Sleeping first spaces the polls 100 ms apart.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Window window = findWindow(display, DefaultRootWindow(display), argv[1]);
    // A missing window or a failed grab resets the count, so the pixels must stay stable without
    // interruption.
    if (!window || !grab(display, window, now, width, height)) {
      same = 0;
      continue;
    }
    // Settled: the same pixels three times running.
    same = now == last ? same + 1 : 0;
    // Keeps the latest grab in `last`; the older buffer is overwritten by the next grab.
    last.swap(now);
    if (same >= 3) {
      // The pixels are already copied into `last`, so the display can be closed before the file is
      // written.
      XCloseDisplay(display);
      if (!writePng(argv[2], last, width, height)) {
        std::fprintf(stderr, "winshot: cannot write %s\n", argv[2]);
        return 1;
      }
      return 0;
    }
  }
  XCloseDisplay(display);
  std::fprintf(stderr, "winshot: no settled window \"%s\" within %d s\n", argv[1], seconds);
  return 1;
}
