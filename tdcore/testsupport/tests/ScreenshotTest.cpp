// GoogleTest comes before Xlib, whose macros (None, Bool) break its names.
#include <gtest/gtest.h>

#include "testsupport/Screenshot.h"

#include <X11/Xutil.h>
#include <png.h>

#include <cstdio>
#include <memory>

#include "testsupport/XvfbServer.h"

namespace {

// A mapped window of the given size whose left half is red and right half blue.
struct PaintedWindow {
  // Connects to the shared server for options. If the connection fails, display stays null and
  // nothing is drawn, which the tests check with ASSERT_TRUE.
  explicit PaintedWindow(const testsupport::XvfbOptions& options, int w = 40, int h = 30) {
    display = XOpenDisplay(testsupport::XvfbServer::shared(options).displayName().c_str());
    if (!display)
      return;
    int screen = DefaultScreen(display);
    window = XCreateSimpleWindow(display, RootWindow(display, screen), 5, 5, w, h, 0, 0, 0);
    XSelectInput(display, window, ExposureMask);
    XMapWindow(display, window);
    XEvent e;
    // Waits for the first Expose, so the window is viewable before drawing; drawing before that
    // could be lost.
    XWindowEvent(display, window, ExposureMask, &e);
    GC gc = XCreateGC(display, window, 0, nullptr);
    XSetForeground(display, gc, pixel(0xffff, 0, 0));
    XFillRectangle(display, window, gc, 0, 0, w / 2, h);
    XSetForeground(display, gc, pixel(0, 0, 0xffff));
    // w - w / 2 covers odd widths. For w = 7, red fills columns 0..2 and blue fills columns 3..6,
    // as the PNG test expects.
    XFillRectangle(display, window, gc, w / 2, 0, w - w / 2, h);
    XFreeGC(display, gc);
  }
  ~PaintedWindow() {
    if (display)
      XCloseDisplay(display);
  }
  // Asks the default colormap for the colour. At depth 8 the visual is PseudoColor, which is why
  // grabWindow has to map pixels back through the colormap.
  unsigned long pixel(unsigned short r, unsigned short g, unsigned short b) {
    XColor c{};
    c.red = r;
    c.green = g;
    c.blue = b;
    XAllocColor(display, DefaultColormap(display, DefaultScreen(display)), &c);
    return c.pixel;
  }
  Display* display = nullptr;
  Window window = 0;
};

class ScreenshotDepth : public ::testing::TestWithParam<int> {};

TEST_P(ScreenshotDepth, ReadsBackWhatWasDrawnAsRgb) {
  testsupport::XvfbOptions options;
  options.depth = GetParam();
  PaintedWindow w(options);
  ASSERT_TRUE(w.display);
  testsupport::Screenshot shot = testsupport::grabWindow(w.display, w.window);
  ASSERT_EQ(shot.width, 40);
  ASSERT_EQ(shot.height, 30);
  for (int y = 0; y < 30; y++) {
    for (int x = 0; x < 40; x++)
      ASSERT_EQ(shot.at(x, y), x < 20 ? 0xff0000u : 0x0000ffu) << x << "," << y;
  }
}

// These depths exercise both the mask-scaling path and the colormap path of grabWindow.
INSTANTIATE_TEST_SUITE_P(Depths, ScreenshotDepth, ::testing::Values(24, 16, 8));

TEST(Screenshot, PartOfTheWindowIsClippedToItsEdge) {
  PaintedWindow w({});
  ASSERT_TRUE(w.display);
  // Clipped to 40 - 15 = 25 by 30 - 20 = 10. at(4, 0) is window column 19, the last red one, and
  // at(5, 9) is column 20, the first blue one.
  testsupport::Screenshot shot = testsupport::grabWindow(w.display, w.window, 15, 20, 100, 0);
  EXPECT_EQ(shot.width, 25);
  EXPECT_EQ(shot.height, 10);
  EXPECT_EQ(shot.at(4, 0), 0xff0000u);
  EXPECT_EQ(shot.at(5, 9), 0x0000ffu);
}

TEST(Screenshot, UnmappedWindowIsRefused) {
  PaintedWindow w({});
  ASSERT_TRUE(w.display);
  // grabWindow syncs before checking map_state, so it sees this unmap and refuses the window.
  XUnmapWindow(w.display, w.window);
  EXPECT_THROW(testsupport::grabWindow(w.display, w.window), std::runtime_error);
}

TEST(Screenshot, PngFileInTheBuildFolderHoldsThePixels) {
  PaintedWindow w({}, 7, 3);
  ASSERT_TRUE(w.display);
  std::string path = testsupport::saveWindowPng(w.display, w.window, "ScreenshotTest-red-blue");
  EXPECT_NE(path.find("/screenshots/ScreenshotTest-red-blue.png"), std::string::npos);

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << image.message;
  image.format = PNG_FORMAT_RGB;
  // For PNG_FORMAT_RGB this is 7 * 3 * 3 = 63 bytes.
  std::vector<unsigned char> data(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, data.data(), 0, nullptr)) << image.message;
  ASSERT_EQ(image.width, 7u);
  ASSERT_EQ(image.height, 3u);
  for (unsigned y = 0; y < 3; y++) {
    for (unsigned x = 0; x < 7; x++) {
      const unsigned char* p = &data[(y * 7 + x) * 3];
      bool red = x < 3;
      EXPECT_EQ(p[0], red ? 255 : 0);
      EXPECT_EQ(p[1], 0);
      EXPECT_EQ(p[2], red ? 0 : 255);
    }
  }
  std::remove(path.c_str());
}

TEST(Screenshot, EmptyShotCannotBeWritten) {
  // The size check comes before fopen, so this path is never opened.
  EXPECT_THROW(testsupport::writePng(testsupport::Screenshot{}, "/tmp/never.png"), std::runtime_error);
}

}  // namespace
