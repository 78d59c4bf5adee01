// Screenshots for tests: a window's pixels read back from the X server
// (XGetImage) as 0xRRGGBB values, and written as PNG files into the build
// folder so that a person can look at what a test drew.
//
//   testsupport::Screenshot shot = testsupport::grabWindow(display, window);
//   EXPECT_EQ(shot.at(3, 4), 0xff0000u);
//   testsupport::savePng(shot, "TXImage-depth16");   // <build>/screenshots/TXImage-depth16.png
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Xlib's own declaration; this header leaves the rest of Xlib out, so that
// it can be included before or after GoogleTest (whose names Xlib's macros break).
typedef struct _XDisplay Display;

namespace testsupport {

struct Screenshot {
  int width = 0;
  int height = 0;
  // Row by row, each 0x00RRGGBB.
  std::vector<uint32_t> pixels;

  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The area (x, y, width, height) of a viewable window, clipped to the window;
// a width or height of 0 or less reaches to the window's edge. Pending
// requests of `display` are completed first. Throws std::runtime_error for a
// window that is not viewable.
Screenshot grabWindow(Display* display, unsigned long window, int x = 0, int y = 0, int width = 0, int height = 0);

// "<build folder>/screenshots/<name>.png"; the folder is made when missing.
std::string screenshotPath(const std::string& name);

// Writes the shot as an 8-bit RGB PNG to screenshotPath(name) and returns the
// path; throws std::runtime_error when the file cannot be written.
std::string savePng(const Screenshot& shot, const std::string& name);
// The same to an explicit path.
void writePng(const Screenshot& shot, const std::string& path);

// grabWindow followed by savePng.
std::string saveWindowPng(Display* display, unsigned long window, const std::string& name);

}  // namespace testsupport
