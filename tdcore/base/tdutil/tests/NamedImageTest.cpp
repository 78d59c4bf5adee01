/*
 * Tests for named images: choosing a file for a name, decoding it, and caching the result.
 * resolveNamedImage picks among @2x, exact-size (NxN) and plain files using the configured ppmm
 * and a requested size. loadNamedImage decodes the chosen PNG into a buffer. getNamedImage and
 * getCachedNamedImage hand out shared entries keyed by name and size. The resolve cases use
 * FakeFinder instead of real files, while the fixture registers generated PNGs as resources once
 * per suite and compares decoded pixels with expectedPixel. Each fixture test runs under a
 * ConfigTestGuard and a NamedImageCacheTestGuard.
 */
#include "tdutil/NamedImage.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "PngFixtures.h"
#include "plat/Color.h"
#include "plat/ConfigTestGuard.h"
#include "plat/Configuration.h"
#include "plat/LogCapture.h"
#include "plat/Resources.h"

namespace {

using rfb::PixelFormat;
using rfb::Point;
using rfb::Rect;
using tdutil::getCachedNamedImage;
using tdutil::getNamedImage;
using tdutil::loadNamedImage;
using tdutil::NamedImage;
using tdutil::NamedImageFinder;
using tdutil::NamedImagePixelBuffer;
using tdutil::resolveNamedImage;
using tdutil::testing::Bgra;
using tdutil::testing::expectedPixel;
using tdutil::testing::PngSpec;
using tdutil::testing::writePng;

// Files by name (without ".png") and size; remembers which is current.
class FakeFinder : public NamedImageFinder {
public:
  explicit FakeFinder(std::map<std::string, Point> files) : files_(std::move(files)) {}
  // Succeeds only for names in the map, making that file current. A failed find leaves the
  // previous file current, so found() stays true after any earlier success.
  bool find(const char* name) override {
    auto it = files_.find(name);
    if (it == files_.end())
      return false;
    current_ = it->first;
    return true;
  }
  // Before any successful find, at() throws std::out_of_range unless the map holds an empty name.
  Point naturalSize() override { return files_.at(current_); }
  bool found() override { return !current_.empty(); }
  const std::string& current() const { return current_; }

private:
  std::map<std::string, Point> files_;
  std::string current_;
};

// A request of {0,0} asks for the natural size. Per the case labels, ppmm 4 is 100 % and 8 is 200
// %.
struct ResolveCase {
  const char* what;
  const char* name;
  std::map<std::string, Point> files;
  int ppmm;
  Point request;
  const char* file;     // the file resolved to, or null when it throws
  Point size;           // the size to produce
  const char* error;    // "[type] message" when it throws
};

TEST(NamedImage, ResolvesNamesAtTheDisplayScale) {
  // Worked examples: 97 x 98 halved at ppmm 4 gives 48.5 x 49, rounded to 49 x 49. A 40 x 40 @2x
  // at ppmm 6 becomes 40 * 6 / 8 = 30. An exact-size file wins over @2x for a natural request.
  const ResolveCase cases[] = {
      {"2x file halved at 100%", "statusError", {{"statusError@2x", {96, 96}}}, 4, {0, 0}, "statusError@2x", {48, 48}, nullptr},
      {"2x file unscaled at 200%", "statusError", {{"statusError@2x", {96, 96}}}, 8, {0, 0}, "statusError@2x", {96, 96}, nullptr},
      {"odd 2x sizes round to nearest", "statusPrivate", {{"statusPrivate@2x", {97, 98}}}, 4, {0, 0}, "statusPrivate@2x", {49, 49}, nullptr},
      {"1x file scaled down to 16", "prog", {{"prog", {512, 512}}}, 4, {16, 16}, "prog", {16, 16}, nullptr},
      {"1x file at its size at 100%", "a", {{"a", {20, 20}}, {"a@2x", {40, 40}}}, 4, {0, 0}, "a", {20, 20}, nullptr},
      {"2x file at 200%", "a", {{"a", {20, 20}}, {"a@2x", {40, 40}}}, 8, {0, 0}, "a@2x", {40, 40}, nullptr},
      {"2x file scaled at 150%", "a", {{"a", {20, 20}}, {"a@2x", {40, 40}}}, 6, {0, 0}, "a@2x", {30, 30}, nullptr},
      {"wider than 1x takes 2x", "a", {{"a", {20, 20}}, {"a@2x", {40, 40}}}, 4, {30, 30}, "a@2x", {30, 30}, nullptr},
      {"1x scaled down at 50%", "a", {{"a", {20, 12}}}, 2, {0, 0}, "a", {10, 6}, nullptr},
      {"1x scaled up without 2x", "a", {{"a", {20, 12}}}, 12, {0, 0}, "a", {60, 36}, nullptr},
      {"exact-size file", "ic", {{"ic@2x", {32, 32}}, {"ic16x16", {16, 16}}}, 4, {0, 0}, "ic16x16", {16, 16}, nullptr},
      {"exact-size file asked for", "ic", {{"ic", {16, 16}}, {"ic48x48", {48, 48}}}, 4, {48, 48}, "ic48x48", {48, 48}, nullptr},
      {"2x file at an explicit size", "b", {{"b@2x", {28, 28}}}, 4, {14, 14}, "b@2x", {14, 14}, nullptr},
      {"exact-size file of the wrong size", "ic", {{"ic@2x", {32, 32}}, {"ic16x16", {15, 15}}}, 4, {0, 0}, nullptr, {},
       "[NamedImageBadSize] Badly sized image 'ic16x16'"},
      {"1x and 2x disagree", "a", {{"a", {20, 20}}, {"a@2x", {30, 30}}}, 6, {0, 0}, nullptr, {},
       "[NamedImageBadSize] Badly sized image 'a': @2x/@1x images differ"},
      {"no file", "a", {{"other", {8, 8}}}, 4, {0, 0}, nullptr, {}, "[NamedImageNotFound] Bad image name 'a'"},
      {"no file at a size", "a", {{"other", {8, 8}}}, 4, {16, 16}, nullptr, {}, "[NamedImageNotFound] Bad image name 'a'"},
  };
  for (const ResolveCase& c : cases) {
    plat::ConfigTestGuard guard;
    ASSERT_TRUE(plat::Configuration::global().setParam("ppmm", std::to_string(c.ppmm).c_str(), 10));
    FakeFinder finder(c.files);
    // Passed in as the request and read back as the size resolved.
    Point size = c.request;
    try {
      resolveNamedImage(finder, c.name, size);
      // Reaching here when an error was expected fails the case.
      EXPECT_EQ(c.error, nullptr) << c.what;
      if (c.file) {
        EXPECT_EQ(finder.current(), c.file) << c.what;
        EXPECT_EQ(size, c.size) << c.what << ": " << size.x << "x" << size.y;
      }
    } catch (const plat::Exception& e) {
      ASSERT_NE(c.error, nullptr) << c.what << ": " << e.message();
      // describe() yields the "[type] message" form the table uses.
      EXPECT_EQ(plat::Exception::describe(e), c.error) << c.what;
    }
  }
}

// PNG files written at test time and registered as built-in resources for
// the rest of the process.
void addPng(const std::string& name, const PngSpec& spec) {
  // Resources keep pointers into these bytes. Being static keeps them alive for the process, and
  // deque::push_back never moves existing elements, so earlier registrations stay valid.
  static std::deque<std::vector<uint8_t>> files;
  files.push_back(writePng(spec));
  plat::addResource(name.c_str(), files.back().size(), files.back().data());
}

// Uses PngSpec's default colour type; the tests read such files back as rgb888.
PngSpec rgbSpec(int w, int h) {
  PngSpec s;
  s.width = w;
  s.height = h;
  return s;
}

PngSpec rgbaSpec(int w, int h) {
  PngSpec s = rgbSpec(w, h);
  s.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
  return s;
}

// Packs the fixture's colour as an ARGB word, the layout getPixel returns here.
uint32_t expectedWord(const PngSpec& spec, int x, int y) {
  Bgra c = expectedPixel(spec, x, y);
  return uint32_t(c.a) << 24 | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
}

class NamedImageFiles : public ::testing::Test {
protected:
  // Runs once for the suite. The sizes are chosen per test: box and box@2x agree at 10 x 6 and 20
  // x 12, while bad16x16 is deliberately 15 x 15.
  static void SetUpTestSuite() {
    addPng("nitest_box.png", rgbSpec(10, 6));
    addPng("nitest_box@2x.png", rgbSpec(20, 12));
    addPng("nitest_alpha@2x.png", rgbaSpec(8, 8));
    addPng("nitest_mode.png", rgbSpec(4, 4));
    addPng("nitest_mode_darkbg.png", rgbSpec(4, 4));
    addPng("nitest_light.png", rgbSpec(6, 6));
    addPng("nitest_bad16x16.png", rgbSpec(15, 15));
    addPng("nitest_bad@2x.png", rgbSpec(32, 32));
    std::vector<uint8_t> cut = writePng(rgbSpec(10, 10));
    // Dropping the last 30 bytes truncates the PNG so decoding fails.
    cut.resize(cut.size() - 30);
    // Static, so the resource's pointer stays valid after this function returns.
    static std::vector<uint8_t> damaged = cut;
    plat::addResource("nitest_damaged.png", damaged.size(), damaged.data());
  }

  void setPpmm(int value) {
    ASSERT_TRUE(plat::Configuration::global().setParam("ppmm", std::to_string(value).c_str(), 10));
  }

  plat::ConfigTestGuard guard_;
  // Each test finds the images it asks for not yet cached.
  tdutil::NamedImageCacheTestGuard images_;
};

TEST_F(NamedImageFiles, LoadsTheFileForTheScale) {
  struct Case {
    int ppmm;
    Point size;
    bool fromTwoX;
  };
  // Example: at ppmm 6 the 20 x 12 @2x file scales by 6/8 to 15 x 9; at ppmm 2 the 10 x 6 file
  // halves to 5 x 3.
  for (Case c : {Case{4, {10, 6}, false}, Case{8, {20, 12}, true}, Case{6, {15, 9}, true}, Case{2, {5, 3}, false}}) {
    setPpmm(c.ppmm);
    rfb::ManagedPixelBuffer pb;
    loadNamedImage(&pb, "nitest_box", Point(0, 0));
    ASSERT_EQ(Point(pb.width(), pb.height()), c.size) << "ppmm " << c.ppmm;
    EXPECT_TRUE(pb.getPf().equal(PixelFormat::rgb888()));
    // Only ppmm 4 and 8 load a file at its own size, so only they are compared pixel by pixel.
    if (c.ppmm == 4 || c.ppmm == 8) {
      PngSpec file = c.fromTwoX ? rgbSpec(20, 12) : rgbSpec(10, 6);
      for (int y = 0; y < c.size.y; ++y)
        for (int x = 0; x < c.size.x; ++x)
          ASSERT_EQ(pb.getPixel(Point(x, y)) & 0xffffff, expectedWord(file, x, y) & 0xffffff) << x << "," << y;
    }
  }
}

TEST_F(NamedImageFiles, ImagesWithAlphaArePremultiplied) {
  setPpmm(8);
  rfb::ManagedPixelBuffer pb;
  loadNamedImage(&pb, "nitest_alpha", Point(0, 0));
  ASSERT_TRUE(pb.getPf().equal(PixelFormat::argb8888()));
  PngSpec file = rgbaSpec(8, 8);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      Bgra c = expectedPixel(file, x, y);
      // Premultiplies with rounding. Example: v = 255, a = 128 gives (32640 + 127) / 255 = 128.
      auto mul = [&](uint8_t v) { return uint32_t((v * c.a + 127) / 255); };
      uint32_t want = uint32_t(c.a) << 24 | mul(c.r) << 16 | mul(c.g) << 8 | mul(c.b);
      EXPECT_EQ(pb.getPixel(Point(x, y)), want) << x << "," << y;
    }
  }
}

TEST_F(NamedImageFiles, CachesOneImagePerNameAndSize) {
  NamedImage a = getNamedImage("nitest_light", Point(0, 0));
  NamedImage b = getNamedImage("nitest_light", Point(0, 0));
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->width(), 6);
  EXPECT_TRUE(a->naturalRequested());
  NamedImage small = getNamedImage("nitest_light", Point(3, 3));
  EXPECT_NE(small, a);
  EXPECT_EQ(small->width(), 3);
  EXPECT_FALSE(small->naturalRequested());
  EXPECT_EQ(getNamedImage("nitest_light", Point(3, 3)), small);
  // An explicit size equal to the natural one finds the natural entry.
  EXPECT_EQ(getNamedImage("nitest_light", Point(6, 6)), a);
}

// Within a decode scope, scaled sizes of one file decode it once and come out
// exactly as without the scope; a file loaded at its own size is not kept.
TEST_F(NamedImageFiles, ADecodeScopeDecodesAFileOnceForAllItsScaledSizes) {
  setPpmm(8);
  addPng("nitest_scope.png", rgbaSpec(40, 40));
  const Point sizes[] = {{16, 16}, {7, 7}, {40, 40}, {16, 16}};
  // Loads without a scope first, as the reference the scoped results must match.
  std::vector<rfb::ManagedPixelBuffer> plain(std::size(sizes)), scoped(std::size(sizes));
  for (size_t i = 0; i < std::size(sizes); ++i)
    loadNamedImage(&plain[i], "nitest_scope", sizes[i]);
  {
    tdutil::NamedImageDecodeScope scope;
    // current() points at the live scope and is null once it ends.
    EXPECT_EQ(tdutil::NamedImageDecodeScope::current(), &scope);
    for (size_t i = 0; i < std::size(sizes); ++i)
      loadNamedImage(&scoped[i], "nitest_scope", sizes[i]);
    // Overwrites scoped[0], which is why the comparison below starts at index 1.
    loadNamedImage(&scoped[0], "nitest_alpha", Point(5, 5));
    // One decode serves all four nitest_scope loads; the other is nitest_alpha's.
    EXPECT_EQ(scope.decodes(), 2);
  }
  EXPECT_EQ(tdutil::NamedImageDecodeScope::current(), nullptr);
  for (size_t i = 1; i < std::size(sizes); ++i) {
    ASSERT_EQ(Point(scoped[i].width(), scoped[i].height()), sizes[i]);
    ASSERT_TRUE(scoped[i].getPf().equal(plain[i].getPf()));
    for (int y = 0; y < sizes[i].y; ++y)
      for (int x = 0; x < sizes[i].x; ++x)
        ASSERT_EQ(scoped[i].getPixel(Point(x, y)), plain[i].getPixel(Point(x, y))) << i << ": " << x << "," << y;
  }
}

// A scope told the largest size decodes a large file once, already reduced
// by a power of two that divides its sides and leaves twice that size, and
// scales from there to pixels within a few levels of the exact scaling (the
// fixtures' pixels all differ from their neighbours: an icon's differ less); a
// file that does not divide evenly, or an interlaced one, is decoded whole
// and comes out exactly.
TEST_F(NamedImageFiles, AReducingScopeScalesLargeFilesNearlyExactly) {
  setPpmm(8);
  struct Case {
    const char* name;
    PngSpec spec;
    std::vector<Point> sizes;
    int tolerance;
  };
  // Interlacing alone makes the decode whole and exact.
  PngSpec interlaced = rgbaSpec(64, 64);
  interlaced.interlaced = true;
  // Example: 64 x 64 with largest size 8 x 8 can be reduced by 4 to 16 x 16, twice 8, and scaled
  // from there within 6 levels. 63 is not evenly divisible, so that file decodes whole with
  // tolerance 0.
  const Case cases[] = {
      {"nitest_reduce_even", rgbaSpec(64, 64), {{8, 8}, {5, 5}, {3, 3}}, 6},
      {"nitest_reduce_power", rgbSpec(64, 32), {{8, 4}, {4, 2}}, 1},
      {"nitest_reduce_odd", rgbaSpec(63, 64), {{8, 8}, {5, 5}}, 0},
      {"nitest_reduce_interlaced", interlaced, {{8, 8}, {5, 5}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    addPng(std::string(c.name) + ".png", c.spec);
    std::vector<rfb::ManagedPixelBuffer> plain(c.sizes.size()), scoped(c.sizes.size());
    for (size_t i = 0; i < c.sizes.size(); ++i)
      loadNamedImage(&plain[i], c.name, c.sizes[i]);
    {
      tdutil::NamedImageDecodeScope scope(Point(8, 8));
      for (size_t i = 0; i < c.sizes.size(); ++i)
        loadNamedImage(&scoped[i], c.name, c.sizes[i]);
      // One decode per file covers every size asked for within the scope.
      EXPECT_EQ(scope.decodes(), 1);
    }
    for (size_t i = 0; i < c.sizes.size(); ++i) {
      ASSERT_EQ(Point(scoped[i].width(), scoped[i].height()), c.sizes[i]);
      ASSERT_TRUE(scoped[i].getPf().equal(plain[i].getPf()));
      int worst = 0;
      for (int y = 0; y < c.sizes[i].y; ++y) {
        for (int x = 0; x < c.sizes[i].x; ++x) {
          uint32_t a = scoped[i].getPixel(Point(x, y)), b = plain[i].getPixel(Point(x, y));
          // Compares all four bytes, alpha included, keeping the largest difference seen.
          for (int shift = 0; shift < 32; shift += 8)
            worst = std::max(worst, std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)));
        }
      }
      EXPECT_LE(worst, c.tolerance) << "size " << c.sizes[i].x << "x" << c.sizes[i].y;
    }
  }
}

// Unlike the natural-then-explicit order tested above, an explicit entry at the natural size does
// not serve a later natural request.
TEST_F(NamedImageFiles, NaturalRequestAfterAnExplicitOneMakesItsOwnEntry) {
  NamedImage explicitSize = getNamedImage("nitest_box", Point(10, 6));
  NamedImage natural = getNamedImage("nitest_box", Point(0, 0));
  EXPECT_NE(explicitSize, natural);
  EXPECT_EQ(natural->width(), 10);
  EXPECT_EQ(getNamedImage("nitest_box", Point(0, 0)), natural);
}

// Both the natural and an explicit size behave alike: an empty buffer with a default PixelFormat
// and one log line at level 100. The failed entry is then cached, so repeats log nothing.
TEST_F(NamedImageFiles, MissingImagesAreEmptyAndLoggedOnce) {
  for (Point size : {Point(0, 0), Point(16, 16)}) {
    plat::LogCapture capture("NamedImagePixelBuffer", 100);
    NamedImage first = getNamedImage("nitest_missing", size);
    EXPECT_EQ(first->width(), 0);
    EXPECT_EQ(first->height(), 0);
    EXPECT_TRUE(first->getPf().equal(PixelFormat()));
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0].level, 100);
    EXPECT_EQ(capture.lines()[0].text, "[NamedImageNotFound] Bad image name 'nitest_missing'");
    // Repeats come from the cache: the same entry, no new line.
    EXPECT_EQ(getNamedImage("nitest_missing", size), first);
    EXPECT_EQ(getCachedNamedImage(true, "nitest_missing", size), first);
    EXPECT_EQ(capture.lines().size(), 1u);
  }
}

// Neither an empty nor a null name logs anything, even to a capture at level 110.
TEST_F(NamedImageFiles, EmptyNamesAreEmptyWithoutALogLine) {
  plat::LogCapture capture("NamedImagePixelBuffer", 110);
  EXPECT_EQ(getNamedImage("", Point(0, 0))->width(), 0);
  EXPECT_EQ(getNamedImage(nullptr, Point(4, 4))->width(), 0);
  EXPECT_TRUE(capture.lines().empty());
}

// nitest_bad resolves to nitest_bad16x16, whose 15 x 15 size fails. This is logged at level 0
// rather than 100.
TEST_F(NamedImageFiles, BadSizesAreLoggedAsErrors) {
  plat::LogCapture capture("NamedImagePixelBuffer", 100);
  NamedImage image = getCachedNamedImage(false, "nitest_bad", Point(0, 0));
  EXPECT_EQ(image->width(), 0);
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_EQ(capture.lines()[0].level, 0);
  EXPECT_EQ(capture.lines()[0].text, "[NamedImageBadSize] Badly sized image 'nitest_bad16x16'");
}

TEST_F(NamedImageFiles, SizesNoBufferCanHoldAreRefused) {
  plat::LogCapture capture("NamedImagePixelBuffer", 100);
  // A negative side and a side of 40000 are both refused, giving one log line each; only the first
  // line's text is checked.
  for (Point size : {Point(-4, 4), Point(40000, 2)}) {
    NamedImage image = getNamedImage("nitest_light", size);
    EXPECT_EQ(image->width(), 0);
    EXPECT_EQ(image->height(), 0);
  }
  EXPECT_EQ(capture.lines().size(), 2u);
  EXPECT_TRUE(capture.contains("[NamedImageBadSize] Bad size -4x4 for image 'nitest_light'"));
}

// The entry cached for the refused size must not stand in for the natural size.
TEST_F(NamedImageFiles, AFailedSizeDoesNotAnswerForTheOwnSize) {
  plat::LogCapture capture("NamedImagePixelBuffer", 100);
  EXPECT_EQ(getNamedImage("nitest_light", Point(-4, 4))->width(), 0);
  NamedImage natural = getNamedImage("nitest_light", Point(0, 0));
  EXPECT_EQ(natural->width(), 6);
  EXPECT_EQ(natural->height(), 6);
  EXPECT_TRUE(natural->naturalRequested());
  // The failed size still answers for itself without a second log line.
  EXPECT_EQ(getNamedImage("nitest_light", Point(-4, 4))->width(), 0);
  EXPECT_EQ(capture.lines().size(), 1u);
}

// nitest_box is cached before the inner guard exists and must survive it.
TEST_F(NamedImageFiles, TheCacheTestGuardForgetsOnlyTheImagesAskedForMeanwhile) {
  NamedImage before = getNamedImage("nitest_box", Point(0, 0));
  {
    tdutil::NamedImageCacheTestGuard guard;
    plat::LogCapture capture("NamedImagePixelBuffer", 100);
    getNamedImage("nitest_guarded_missing", Point(0, 0));
    EXPECT_EQ(getNamedImage("nitest_box", Point(0, 0)), before);
    EXPECT_EQ(capture.lines().size(), 1u);
  }
  EXPECT_EQ(getNamedImage("nitest_box", Point(0, 0)), before);
  // Asked for anew, the missing image is looked up and logged again.
  plat::LogCapture capture("NamedImagePixelBuffer", 100);
  getNamedImage("nitest_guarded_missing", Point(0, 0));
  EXPECT_EQ(capture.lines().size(), 1u);
}

TEST_F(NamedImageFiles, DamagedFilesAreEmptyAndLoggedWhenAsked) {
  {
    plat::LogCapture capture("NamedImagePixelBuffer", 100);
    // With false, this cached call gives an empty image and no log line.
    EXPECT_EQ(getCachedNamedImage(false, "nitest_damaged", Point(0, 0))->width(), 0);
    EXPECT_TRUE(capture.lines().empty());
  }
  plat::LogCapture capture("NamedImagePixelBuffer", 100);
  // Constructed directly with true, the damaged file logs its PngException at level 100.
  NamedImagePixelBuffer direct("nitest_damaged", Point(0, 0), true);
  EXPECT_EQ(direct.width(), 0);
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_EQ(capture.lines()[0].level, 100);
  EXPECT_EQ(capture.lines()[0].text, "[PngException] Bad PNG data: nitest_damaged");
}

// Dark mode needs the generic colour provider; it is installed once for the
// whole process and stays.
void darkMode(bool on) {
  // Installs the generic provider only if no provider is present.
  if (!plat::haveSysColorsImpl())
    plat::setSysColorsImpl(&plat::SysColorsGeneric::instance());
  ASSERT_TRUE(plat::Configuration::global().setParam("_DarkMode", on ? "1" : "0", 10));
  ASSERT_EQ(plat::isDarkMode(), on);
}

TEST_F(NamedImageFiles, DarkModePrefersTheDarkVariant) {
  darkMode(true);
  NamedImage dark = getNamedImage("nitest_mode", Point(0, 0));
  // With dark mode on, the plain name resolves to the very entry cached for its _darkbg variant.
  EXPECT_EQ(dark, getCachedNamedImage(false, "nitest_mode_darkbg", Point(0, 0)));
  darkMode(false);
  NamedImage light = getNamedImage("nitest_mode", Point(0, 0));
  EXPECT_NE(light, dark);
  EXPECT_EQ(light->width(), 4);
}

// nitest_light has no _darkbg file, so each size falls back to the plain image without logging.
// The empty dark entry is cached per size.
TEST_F(NamedImageFiles, DarkModeFallsBackQuietlyAndOnlyOnce) {
  darkMode(true);
  plat::LogCapture capture("NamedImagePixelBuffer", 110);
  for (Point size : {Point(0, 0), Point(3, 3)}) {
    NamedImage image = getNamedImage("nitest_light", size);
    EXPECT_GT(image->width(), 0);
    NamedImage darkEntry = getCachedNamedImage(false, "nitest_light_darkbg", size);
    EXPECT_EQ(darkEntry->width(), 0);
    // The failed dark lookup is cached for its size, not repeated.
    EXPECT_EQ(getNamedImage("nitest_light", size), image);
    EXPECT_EQ(getCachedNamedImage(false, "nitest_light_darkbg", size), darkEntry);
  }
  EXPECT_TRUE(capture.lines().empty());
  // Turns dark mode back off so later tests in the process start in light mode.
  darkMode(false);
}

}  // namespace
