/*
 * Reads a window's pixels back from the X server as 0x00RRGGBB values and writes such shots as
 * 8-bit RGB PNG files with libpng. grabWindow clips the requested area to the window and fetches
 * it with XGetImage. A true-colour visual has each pixel converted by scaling its channel masks; a
 * colour-mapped visual has the window's colormap queried once per distinct pixel value. savePng
 * gets a path under the build folder from screenshotPath and passes it to writePng, and
 * saveWindowPng chains grabWindow and savePng.
 */
#include "testsupport/Screenshot.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>

namespace testsupport {

namespace {

// The index of the lowest set bit; 0 for an empty mask.
int lowestBit(unsigned long mask) { return mask ? __builtin_ctzl(mask) : 0; }

// One channel of a true-colour pixel scaled to 0..255.
uint32_t channel(unsigned long pixel, unsigned long mask) {
  if (!mask)
    return 0;
  // Scales to 0..255 with rounding to nearest. For a mask of 0xf800: shift 11, max 31; a value of
  // 31 gives (7905 + 15) / 31 = 255, and a value of 16 gives (4080 + 15) / 31 = 132.
  int shift = lowestBit(mask);
  unsigned long max = mask >> shift;
  unsigned long value = (pixel & mask) >> shift;
  return static_cast<uint32_t>((value * 255 + max / 2) / max);
}

struct ImageDeleter {
  void operator()(XImage* image) const { XDestroyImage(image); }
};

}  // namespace

Screenshot grabWindow(Display* display, unsigned long window, int x, int y, int width, int height) {
  // Completes earlier drawing requests first, so that the image read back includes them.
  XSync(display, False);
  XWindowAttributes attr;
  if (!XGetWindowAttributes(display, window, &attr) || attr.map_state != IsViewable)
    throw std::runtime_error("grabWindow: the window is not viewable");
  if (x < 0)
    x = 0;
  if (y < 0)
    y = 0;
  // Clipping example: x 15 with width 100 on a 40-pixel-wide window gives width 25. A height of 0
  // with y 20 on a 30-pixel window reaches the edge, giving 10.
  if (width <= 0 || x + width > attr.width)
    width = attr.width - x;
  if (height <= 0 || y + height > attr.height)
    height = attr.height - y;
  Screenshot shot;
  // An origin at or past the window's edge leaves no area, and the shot comes back as 0x0 without
  // calling XGetImage.
  if (width <= 0 || height <= 0)
    return shot;

  std::unique_ptr<XImage, ImageDeleter> image(
      XGetImage(display, window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap));
  if (!image)
    throw std::runtime_error("grabWindow: XGetImage failed");
  shot.width = width;
  shot.height = height;
  shot.pixels.resize(static_cast<size_t>(width) * height);

  Visual* visual = attr.visual;
  bool trueColour = visual->c_class == TrueColor || visual->c_class == DirectColor;
  // XQueryColor is a round trip to the server, so each distinct pixel value is looked up only once
  // per grab.
  std::map<unsigned long, uint32_t> colours;  // colour-mapped pixel -> RGB
  for (int row = 0; row < height; row++) {
    for (int col = 0; col < width; col++) {
      unsigned long p = XGetPixel(image.get(), col, row);
      uint32_t rgb;
      if (trueColour) {
        rgb = channel(p, visual->red_mask) << 16 | channel(p, visual->green_mask) << 8 | channel(p, visual->blue_mask);
      } else {
        auto found = colours.find(p);
        if (found == colours.end()) {
          XColor c;
          c.pixel = p;
          XQueryColor(display, attr.colormap, &c);
          // XColor channels are 16-bit, and only the high byte is kept, so 0xffff becomes 0xff.
          found = colours.emplace(p, uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | (c.blue >> 8)).first;
        }
        rgb = found->second;
      }
      shot.pixels[static_cast<size_t>(row) * width + col] = rgb;
    }
  }
  return shot;
}

std::string screenshotPath(const std::string& name) {
  std::string dir = std::string(TD_BUILD_DIR) + "/screenshots";
  // An existing folder counts as success, so repeated calls work. mkdir makes only the last
  // component, so TD_BUILD_DIR itself must exist.
  if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST)
    throw std::runtime_error("cannot make " + dir + ": " + strerror(errno));
  return dir + "/" + name + ".png";
}

void writePng(const Screenshot& shot, const std::string& path) {
  if (shot.width <= 0 || shot.height <= 0)
    throw std::runtime_error("writePng: empty screenshot");
  FILE* file = fopen(path.c_str(), "wb");
  if (!file)
    throw std::runtime_error("cannot write " + path + ": " + strerror(errno));
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  std::vector<png_byte> row(static_cast<size_t>(shot.width) * 3);
  // Declared volatile so that its value is still reliable after libpng longjmps back to the setjmp
  // below.
  volatile bool ok = false;
  // libpng reports errors by longjmp to this point. A nonzero return skips the writing and leaves
  // ok false, so the failure is thrown after cleanup.
  if (png && info && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(shot.width), static_cast<png_uint_32>(shot.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < shot.height; y++) {
      for (int x = 0; x < shot.width; x++) {
        uint32_t p = shot.at(x, y);
        row[x * 3] = static_cast<png_byte>(p >> 16);
        row[x * 3 + 1] = static_cast<png_byte>(p >> 8);
        row[x * 3 + 2] = static_cast<png_byte>(p);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    ok = true;
  }
  // Runs on success and on failure alike; null pointers are passed for structures that were never
  // created.
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  // A failing fclose counts as a write failure, because buffered data is only flushed here.
  bool closed = fclose(file) == 0;
  if (!ok || !closed)
    throw std::runtime_error("writing " + path + " failed");
}

std::string savePng(const Screenshot& shot, const std::string& name) {
  std::string path = screenshotPath(name);
  writePng(shot, path);
  return path;
}

std::string saveWindowPng(Display* display, unsigned long window, const std::string& name) {
  return savePng(grabWindow(display, window), name);
}

}  // namespace testsupport
