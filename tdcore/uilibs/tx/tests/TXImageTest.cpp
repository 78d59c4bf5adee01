/*
 * Tests tx::TXImage against a virtual X server at depth 24 (with and without shared memory), depth
 * 16 and depth 8. Each test's SetUp makes a fresh temporary directory, points SharedMem's runtime
 * directory at it, and starts the server with the options the fixture or parameter chooses. The
 * stripe tests paint eight colours, five pixels wide, through the image's client pixel format.
 * They put the image into a mapped window, grab it back, and compare every pixel with what that
 * depth shows for the colour. The other tests cover row padding, the depth-8 colour cube,
 * resizing, client colour maps, clipping in put and the life of the SysV segment.
 */
#include "TxTestUtil.h"

#include <sys/shm.h>

#include <cstring>
#include <filesystem>

#include "plat/ConfigTestGuard.h"
#include "plat/Configuration.h"
#include "plat/File.h"
#include "plat/LogCapture.h"
#include "plat/SharedMem.h"
#include "rfb/Graphics.h"
#include "testsupport/Screenshot.h"
#include "tx/TXImage.h"
#include "tx/TXWindow.h"

namespace {

// Segment markers go to a folder of the test's own.
std::string runtimeDir;
// Reads the namespace-level string that SetUp fills, so the answer belongs to whichever test is
// running.
plat::String testRuntimeDir() { return plat::String::copy(runtimeDir.c_str()); }

// One server setup per parameter: a name for test names and messages, the server options, whether
// the image should use shared memory, and the native format it should report.
struct Screen {
  const char* name;
  testsupport::XvfbOptions options;
  bool shm;
  rfb::PixelFormat native;
};

// Lets gtest print a parameter by its name instead of its bytes.
void PrintTo(const Screen& s, std::ostream* os) { *os << s.name; }

// The depth-8 format is the only one with a false fourth argument, which these tests treat as not
// true colour, so images there translate even in their native format.
const Screen kScreens[] = {
    {"depth24", {}, true, rfb::PixelFormat(32, 24, false, true, 255, 255, 255, 16, 8, 0)},
    {"depth24NoShm", testsupport::XvfbOptions::noShm(), false,
     rfb::PixelFormat(32, 24, false, true, 255, 255, 255, 16, 8, 0)},
    {"depth16", testsupport::XvfbOptions::depth16(), true, rfb::PixelFormat(16, 16, false, true, 31, 63, 31, 11, 5, 0)},
    {"depth8", testsupport::XvfbOptions::depth8(), true, rfb::PixelFormat(8, 8, false, false, 0, 0, 0, 0, 0, 0)},
};

class TXImageTest : public ::testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/td-tximage-XXXXXX";
    // mkdtemp rewrites the XXXXXX in place, so tmpl then holds the created path; ASSERT ends SetUp
    // if creation fails.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    runtimeDir = tmpl;
    // Set before any image is made, so segment markers land under this test's directory.
    plat::SharedMem::setRuntimeDirProvider(testRuntimeDir);
    // options() is virtual and called here rather than in a constructor, so the subclass or
    // parameter override takes effect.
    txtest::useServer(options());
  }
  void TearDown() override {
    // Cleared before the directory is removed, so nothing later resolves to a deleted path.
    plat::SharedMem::setRuntimeDirProvider(nullptr);
    plat::tryRmDir(runtimeDir.c_str(), true);
  }
  virtual testsupport::XvfbOptions options() const { return {}; }

  // A mapped window to put images into.
  std::unique_ptr<tx::TXWindow> window(int w, int h) {
    auto win = std::make_unique<tx::TXWindow>(w, h);
    win->map();
    // Makes the server handle the map before callers put and grab.
    XSync(tx::display, False);
    return win;
  }

  static rfb::Pixel pixelOf(const rfb::PixelBuffer& pb, uint32_t rgb) {
    const rfb::u32 c[3] = {rgb >> 16 & 0xff, rgb >> 8 & 0xff, rgb & 0xff};
    return pb.pixelFromRGB(c);
  }
};

// Colours drawn in stripes, and what each screen shows for them.
struct Colour {
  uint32_t drawn;
  // What a grab reads back at depth 24, 16 and 8; for example, drawn 0x808080 comes back as
  // 0x848284 at depth 16 and 0xaaaaaa at depth 8.
  uint32_t shown24, shown16, shown8;
};
const Colour kColours[] = {
    {0x000000, 0x000000, 0x000000, 0x000000}, {0xffffff, 0xffffff, 0xffffff, 0xffffff},
    {0xff0000, 0xff0000, 0xff0000, 0xff0000}, {0x00ff00, 0x00ff00, 0x00ff00, 0x00ff00},
    {0x0000ff, 0x0000ff, 0x0000ff, 0x0000ff}, {0xffff00, 0xffff00, 0xffff00, 0xffff00},
    {0x808080, 0x808080, 0x848284, 0xaaaaaa}, {0x123456, 0x123456, 0x103552, 0x005555},
};

// Any depth other than 16 or 8, meaning both depth-24 screens, uses shown24.
uint32_t shownOn(const Screen& s, const Colour& c) {
  if (s.native.depth == 16)
    return c.shown16;
  if (s.native.depth == 8)
    return c.shown8;
  return c.shown24;
}

// Fills the image with one vertical stripe of each colour, 5 pixels wide.
void paintStripes(rfb::WritablePixelBuffer& pb) {
  // There are eight colours, so the stripes cover x 0 to 39, the width the stripe tests use.
  const rfb::u32 n = sizeof kColours / sizeof kColours[0];
  for (rfb::u32 i = 0; i < n; i++) {
    // Each colour is encoded in the image's current client format, so any translation happens at
    // put time.
    const rfb::u32 c[3] = {kColours[i].drawn >> 16 & 0xff, kColours[i].drawn >> 8 & 0xff, kColours[i].drawn & 0xff};
    rfb::fillRect(pb, rfb::Rect(static_cast<int>(i) * 5, 0, static_cast<int>(i) * 5 + 5, pb.height()),
                  pb.pixelFromRGB(c));
  }
}

void expectStripes(const testsupport::Screenshot& shot, const Screen& s, const char* what) {
  for (int y = 0; y < shot.height; y++) {
    for (int x = 0; x < shot.width; x++) {
      // x / 5 picks the stripe, e.g. x = 27 is stripe 5 (0xffff00); ASSERT returns from this
      // helper at the first wrong pixel.
      ASSERT_EQ(shot.at(x, y), shownOn(s, kColours[x / 5])) << what << " " << s.name << " at " << x << "," << y;
    }
  }
}

class TXImageScreen : public TXImageTest, public ::testing::WithParamInterface<Screen> {
protected:
  testsupport::XvfbOptions options() const override { return GetParam().options; }
};

TEST_P(TXImageScreen, NativeImageIsPutAndReadBackPixelByPixel) {
  const Screen& s = GetParam();
  tx::TXImage image({40, 6});
  // Only the noShm screen expects a plain image.
  EXPECT_EQ(image.usesSharedMemory(), s.shm);
  EXPECT_TRUE(image.getNativeFormat().equal(s.native));
  EXPECT_TRUE(image.getPf().equal(s.native));
  // In its native format, an image translates only when that format is colour-mapped.
  EXPECT_EQ(image.translates(), !s.native.trueColour);
  paintStripes(image);
  auto win = window(40, 6);
  image.put(win->win(), image.getRect(), {0, 0}, tx::defaultGC);
  testsupport::Screenshot shot = testsupport::grabWindow(tx::display, win->win());
  testsupport::savePng(shot, std::string("TXImage-") + s.name);
  expectStripes(shot, s, "native");
}

TEST_P(TXImageScreen, ClientFormatsOtherThanTheNativeOneAreTranslated) {
  const Screen& s = GetParam();
  // Big-endian clients of more than 16 bits are not translated (the pixel
  // layer refuses them), so only host-order ones are tried.
  const rfb::PixelFormat formats[] = {rfb::PixelFormat::rgb888(), rfb::PixelFormat::bgr888(),
                                      rfb::PixelFormat(32, 24, false, true, 255, 255, 255, 0, 8, 16, 24, 255)};
  auto win = window(40, 6);
  for (const rfb::PixelFormat& pf : formats) {
    tx::TXImage image({40, 6});
    image.setPF(pf);
    EXPECT_TRUE(image.getPf().equal(pf));
    // Translation is expected whenever the client format differs from the native one, or the
    // native one is colour-mapped.
    EXPECT_EQ(image.translates(), !pf.equal(s.native) || !s.native.trueColour);
    paintStripes(image);
    image.put(win->win(), image.getRect(), {0, 0}, tx::defaultGC);
    char what[rfb::PixelFormat::kPrintSize] = "";
    pf.print(what);
    expectStripes(testsupport::grabWindow(tx::display, win->win()), s, what);
  }
}

TEST_P(TXImageScreen, PartOfTheImageGoesToItsPlaceInTheWindow) {
  tx::TXImage image({40, 6});
  paintStripes(image);
  auto win = window(60, 20);
  XClearWindow(tx::display, win->win());
  // The offset {10,10} is added to source positions, so source pixel (5,1), in stripe 1, lands at
  // (15,11); the 10x3 source covers x 15 to 24 and y 11 to 13.
  image.put(win->win(), rfb::Rect(5, 1, 15, 4), {10, 10}, tx::defaultGC);
  testsupport::Screenshot shot = testsupport::grabWindow(tx::display, win->win());
  const Screen& s = GetParam();
  // The corner lies outside the put area, so it holds the cleared background.
  uint32_t background = shot.at(0, 0);
  for (int y = 0; y < 20; y++) {
    for (int x = 0; x < 60; x++) {
      bool inside = x >= 15 && x < 25 && y >= 11 && y < 14;
      uint32_t expected = inside ? shownOn(s, kColours[(x - 10) / 5]) : background;
      ASSERT_EQ(shot.at(x, y), expected) << x << "," << y;
    }
  }
}

// Names each instance after its screen, e.g. Screens/TXImageScreen.X/depth16.
INSTANTIATE_TEST_SUITE_P(Screens, TXImageScreen, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<Screen>& info) { return std::string(info.param.name); });

TEST_F(TXImageTest, RowsArePaddedToTheScanlinePad) {
  tx::TXImage wide({101, 3});
  EXPECT_EQ(wide.getImageStride(), 101);
  // At 4 bytes a pixel on the default depth-24 screen, 101 pixels take 404 bytes, already a whole
  // number of 32-bit words.
  EXPECT_EQ(wide.imBytesPerLine(), 404);
  EXPECT_EQ(wide.getXImage()->bytes_per_line, 404);
  EXPECT_EQ(wide.getStride(), 101);
}

class TXImageDepth8 : public TXImageTest {
protected:
  testsupport::XvfbOptions options() const override { return testsupport::XvfbOptions::depth8(); }
};

TEST_F(TXImageDepth8, EightBitRowsAreRoundedUpToWholeWords) {
  tx::TXImage wide({101, 3});
  // At one byte a pixel, 101 bytes round up to 104, the next multiple of 4.
  EXPECT_EQ(wide.getImageStride(), 104);
  EXPECT_EQ(wide.imBytesPerLine(), 104);
  EXPECT_EQ(wide.getXImage()->bytes_per_line, 104);
  EXPECT_EQ(wide.getStride(), 101);  // the client buffer has no padding
}

TEST_F(TXImageDepth8, CubeOfTwoLevelsAllocatesTheEightCorners) {
  plat::ConfigTestGuard guard;
  // Set before the image is constructed.
  plat::Configuration::global().setParam("ColorCubeSize", "2", 10);
  tx::TXImage image({4, 4});
  const rfb::ColorCubePlusTable* cube = image.getXCube();
  ASSERT_NE(cube, nullptr);
  ASSERT_EQ(cube->count(), 8);
  // Bit 4 of i is red, 2 green and 1 blue; e.g. i = 6 should be full red and green with no blue
  // (yellow).
  for (int i = 0; i < 8; i++) {
    XColor c;
    c.pixel = cube->tableEntry(i);
    XQueryColor(tx::display, tx::colormap, &c);
    EXPECT_EQ(c.red, i & 4 ? 0xffff : 0) << i;
    EXPECT_EQ(c.green, i & 2 ? 0xffff : 0) << i;
    EXPECT_EQ(c.blue, i & 1 ? 0xffff : 0) << i;
  }
}

TEST_F(TXImageDepth8, DefaultCubeHasFourLevels) {
  tx::TXImage image({4, 4});
  ASSERT_NE(image.getXCube(), nullptr);
  // Four levels per channel give 4³ = 64 cube entries; the client draws with a 6³ = 216 map.
  EXPECT_EQ(image.getXCube()->count(), 64);
  EXPECT_EQ(image.getColourMap()->size(), 216);  // what the client draws with
}

TEST_F(TXImageTest, GrowingKeepsTheSharedTopLeftAndClearsTheRest) {
  // Runs once in the native format and once translated through rgb565.
  for (bool translated : {false, true}) {
    tx::TXImage image({10, 10});
    if (translated)
      image.setPF(rfb::PixelFormat::rgb565());
    EXPECT_EQ(image.translates(), translated);
    rfb::fillRect(image, image.getRect(), 0xffff);
    // Columns 0 to 9 keep 0xffff, columns 10 to 19 must read 0, and rows 5 to 9 are dropped.
    image.setSize({20, 5});
    EXPECT_EQ(image.getRect(), rfb::Rect(0, 0, 20, 5));
    for (int y = 0; y < 5; y++) {
      for (int x = 0; x < 20; x++)
        ASSERT_EQ(image.getPixel({x, y}), x < 10 ? 0xffffu : 0u) << translated << " " << x << "," << y;
    }
    // The X image follows the new size.
    EXPECT_EQ(image.getXImage()->width, 20);
    EXPECT_EQ(image.getXImage()->height, 5);
  }
}

TEST_F(TXImageTest, ResizedImageStillReachesTheScreen) {
  tx::TXImage image({10, 10});
  // bgr888 forces the translated path through the resize; expected colours come from kScreens[0]
  // because this fixture's server is depth 24.
  image.setPF(rfb::PixelFormat::bgr888());
  image.setSize({40, 6});
  paintStripes(image);
  auto win = window(40, 6);
  image.put(win->win(), image.getRect(), {0, 0}, tx::defaultGC);
  expectStripes(testsupport::grabWindow(tx::display, win->win()), kScreens[0], "resized");
}

TEST_F(TXImageTest, SameSizeAndNativeFormatAgainChangeNothing) {
  tx::TXImage image({10, 10});
  rfb::fillRect(image, image.getRect(), 0x123456);
  int stride;
  // Keeps the pixel pointer and XImage so the test can show that neither call reallocated.
  const rfb::u8* before = image.getPixelsR(image.getRect(), &stride);
  XImage* xim = image.getXImage();
  image.setSize({10, 10});
  image.setPF(image.getNativeFormat());
  EXPECT_EQ(image.getPixelsR(image.getRect(), &stride), before);
  EXPECT_EQ(image.getXImage(), xim);
  EXPECT_EQ(image.getPixel({9, 9}), 0x123456u);
}

TEST_F(TXImageTest, ColourMappedClientWithoutMapDrawsThroughTheSixCube) {
  tx::TXImage image({40, 6});
  // A colour-mapped client with no map of its own falls back to the 216-entry map, and white is
  // its last entry, 215.
  image.setPF(rfb::PixelFormat(8, 8, false, false, 0, 0, 0, 0, 0, 0));
  ASSERT_NE(image.getColourMap(), nullptr);
  EXPECT_EQ(image.getColourMap()->size(), 216);
  const rfb::u32 white[3] = {255, 255, 255};
  EXPECT_EQ(image.pixelFromRGB(white), 215u);
  paintStripes(image);
  auto win = window(40, 6);
  image.put(win->win(), image.getRect(), {0, 0}, tx::defaultGC);
  testsupport::Screenshot shot = testsupport::grabWindow(tx::display, win->win());
  // The pure colours sit on cube levels; the grey 128 and 0x123456 do not.
  EXPECT_EQ(shot.at(2, 2), 0x000000u);
  EXPECT_EQ(shot.at(7, 2), 0xffffffu);
  EXPECT_EQ(shot.at(27, 2), 0xffff00u);
  // Expected values sit on steps of 0x33: grey 0x80 (128) is nearer 0x99 (153) than 0x66 (102),
  // and 0x123456 goes to 0x003366.
  EXPECT_EQ(shot.at(32, 2), 0x999999u);
  EXPECT_EQ(shot.at(37, 2), 0x003366u);
}

// A colour map of the client's own: two entries.
struct TwoColours : rfb::ColourMap {
  // Index 0 is blue; every other index is orange.
  void getColour(int index, rfb::RGB* out) const override {
    *out = index == 0 ? rfb::RGB{0, 0, 255} : rfb::RGB{255, 128, 0};
  }
  int size() const override { return 2; }
};

TEST_F(TXImageTest, NewClientColourMapRebuildsTheTranslation) {
  tx::TXImage image({4, 1});
  image.setPF(rfb::PixelFormat(8, 8, false, false, 0, 0, 0, 0, 0, 0));
  TwoColours map;
  image.setColourMap(&map);
  EXPECT_EQ(image.getColourMap(), &map);
  image.setPixel({0, 0}, 0);
  image.setPixel({1, 0}, 1);
  auto win = window(4, 1);
  image.put(win->win(), image.getRect(), {0, 0}, tx::defaultGC);
  testsupport::Screenshot shot = testsupport::grabWindow(tx::display, win->win());
  EXPECT_EQ(shot.at(0, 0), 0x0000ffu);
  EXPECT_EQ(shot.at(1, 0), 0xff8000u);
  image.setColourMap(nullptr);
  // Clearing the map restores the 216-entry default.
  EXPECT_EQ(image.getColourMap()->size(), 216);
}

TEST_F(TXImageTest, EmptyOrOutsideRectanglesPutNothing) {
  tx::TXImage image({10, 10});
  auto win = window(10, 10);
  // An unchanged NextRequest shows that the zero-width rectangle (x 3 to 3) and the one outside
  // the 10x10 image sent no request.
  unsigned long before = NextRequest(tx::display);
  image.put(win->win(), rfb::Rect(3, 3, 3, 8), {0, 0}, tx::defaultGC);
  image.put(win->win(), rfb::Rect(20, 20, 30, 30), {0, 0}, tx::defaultGC);
  EXPECT_EQ(NextRequest(tx::display), before);
  // Reaching outside is clipped to the image.
  rfb::fillRect(image, image.getRect(), 0xff0000);
  // Clipped to the image's 0 to 10 on both axes, so the window's far corner is still written.
  image.put(win->win(), rfb::Rect(-5, -5, 50, 50), {0, 0}, tx::defaultGC);
  EXPECT_EQ(testsupport::grabWindow(tx::display, win->win()).at(9, 9), 0xff0000u);
}

TEST_F(TXImageTest, EmptyImageIsUsable) {
  tx::TXImage image({0, 0});
  EXPECT_TRUE(image.getRect().isEmpty());
  image.setSize({3, 2});
  // The grown area reads as zero.
  EXPECT_EQ(image.getPixel({2, 1}), 0u);
  image.setSize({0, 5});
  EXPECT_TRUE(image.getRect().isEmpty());
}

TEST_F(TXImageTest, SegmentIsMarkedForRemovalOnceAttachedAndGoesWithTheImage) {
  int id;
  {
    tx::TXImage image({16, 16});
    ASSERT_TRUE(image.usesSharedMemory());
    id = image.getSharedMemoryId();
    struct shmid_ds ds;
    ASSERT_EQ(shmctl(id, IPC_STAT, &ds), 0);
    // SHM_DEST marks the segment for removal after its last detach; both this process and the
    // server still hold it.
    EXPECT_TRUE(ds.shm_perm.mode & SHM_DEST);
    EXPECT_EQ(ds.shm_nattch, 2u);  // this process and the server
    // No marker file is left under the runtime directory for a segment already marked for removal.
    EXPECT_FALSE(plat::fileExists(runtimeDir + "/shm/SysV/" + std::to_string(id)));
    int previous = id;
    image.setSize({32, 32});  // a new segment replaces the old one
    id = image.getSharedMemoryId();
    struct shmid_ds old;
    // The old segment is gone once the resize detached it.
    EXPECT_NE(shmctl(previous, IPC_STAT, &old), 0);
  }
  struct shmid_ds ds;
  EXPECT_NE(shmctl(id, IPC_STAT, &ds), 0);
}

TEST_F(TXImageTest, SharedPixmapIsMadeWhenTheServerOffersIt) {
  // 16x16 pixels at 4 bytes each.
  plat::SharedMemSysV segment(16 * 16 * 4);
  tx::ShmSegmentInfo info(segment);
  int screen = DefaultScreen(tx::display);
  // Where the server offers no ZPixmap shared pixmaps, creation is expected to throw rather than
  // return.
  if (XShmPixmapFormat(tx::display) != ZPixmap) {
    EXPECT_THROW(tx::createShmPixmap(info, tx::root, {16, 16}, DefaultDepth(tx::display, screen)), plat::Exception);
    return;
  }
  Pixmap p = tx::createShmPixmap(info, tx::root, {16, 16}, DefaultDepth(tx::display, screen));
  Window rootReturn;
  int x, y;
  unsigned w, h, border, depth;
  ASSERT_TRUE(XGetGeometry(tx::display, p, &rootReturn, &x, &y, &w, &h, &border, &depth));
  EXPECT_EQ(w, 16u);
  EXPECT_EQ(depth, static_cast<unsigned>(DefaultDepth(tx::display, screen)));
  XFreePixmap(tx::display, p);
}

class TXImageRemote : public TXImageTest {
protected:
  // A TCP connection, on which the server is expected to refuse the shared-memory attach.
  testsupport::XvfbOptions options() const override { return testsupport::XvfbOptions::tcp(); }
};

TEST_F(TXImageRemote, RefusedAttachIsLoggedOnceAndAPlainImageWorks) {
  ASSERT_TRUE(XShmQueryExtension(tx::display));
  // Captures TXImage log lines at level 30.
  plat::LogCapture capture("TXImage", 30);
  tx::TXImage image({40, 6});
  EXPECT_FALSE(image.usesSharedMemory());
  std::vector<plat::LogDestCapture::Line> lines = capture.lines();
  // The refusal is logged exactly once.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, 30);
  EXPECT_EQ(lines[0].text, "[XError] XShmAttach failed: BadAccess (attempt to access private resource denied) (10)");
  paintStripes(image);
  auto win = window(40, 6);
  image.put(win->win(), image.getRect(), {0, 0}, tx::defaultGC);
  expectStripes(testsupport::grabWindow(tx::display, win->win()), kScreens[0], "remote");
  // The refused segment was not left behind.
  std::filesystem::path markers = runtimeDir + "/shm/SysV";
  // The refused segment left no marker behind.
  EXPECT_TRUE(!std::filesystem::exists(markers) || std::filesystem::is_empty(markers));
}

}  // namespace
