// The program's icons as the test binary carries them (registered under the
// program's resource names): stored sizes and PNG types, and the sizes at
// which named-image lookups produce them.
#include <gtest/gtest.h>
#include <png.h>

#include "plat/ConfigTestGuard.h"
#include "plat/Configuration.h"
#include "plat/Resources.h"
#include "tdutil/NamedImage.h"
#include "tdutil/PngFile.h"

namespace {

using rfb::PixelFormat;
using rfb::Point;

// One stored icon: its resource file name, its pixel size, and the IHDR colour type and bit depth
// it must carry as stored.
struct IconCase {
  const char* file;
  int width, height;
  int colourType, bitDepth;
};

// Looked up at ppmm 8, the @2x files keep their stored size. statusPrivate is odd-sized at 97 by
// 98, and noguest is the only 4-bit palette image here.
const IconCase kIcons[] = {
    {"statusError@2x.png", 96, 96, PNG_COLOR_TYPE_RGB_ALPHA, 8},
    {"statusWarning@2x.png", 96, 96, PNG_COLOR_TYPE_RGB_ALPHA, 8},
    {"statusInfo@2x.png", 96, 96, PNG_COLOR_TYPE_RGB_ALPHA, 8},
    {"statusQuestion@2x.png", 96, 96, PNG_COLOR_TYPE_RGB_ALPHA, 8},
    {"statusPrivate@2x.png", 97, 98, PNG_COLOR_TYPE_PALETTE, 8},
    {"infoframe_success@2x.png", 32, 32, PNG_COLOR_TYPE_RGB_ALPHA, 8},
    {"infoframe_warning@2x.png", 32, 32, PNG_COLOR_TYPE_RGB_ALPHA, 8},
    {"infoframe_error@2x.png", 32, 32, PNG_COLOR_TYPE_RGB_ALPHA, 8},
    {"infoframe_locked@2x.png", 32, 32, PNG_COLOR_TYPE_RGB_ALPHA, 8},
    {"infoframe_notify@2x.png", 32, 32, PNG_COLOR_TYPE_RGB_ALPHA, 8},
    {"infoframe_preference@2x.png", 32, 32, PNG_COLOR_TYPE_RGB_ALPHA, 8},
    {"infoframe_default@2x.png", 32, 32, PNG_COLOR_TYPE_RGB_ALPHA, 8},
    {"accept@2x.png", 32, 32, PNG_COLOR_TYPE_RGB_ALPHA, 8},
    {"deny@2x.png", 32, 32, PNG_COLOR_TYPE_RGB_ALPHA, 8},
    {"prompt@2x.png", 32, 32, PNG_COLOR_TYPE_RGB_ALPHA, 8},
    {"entryup@2x.png", 32, 32, PNG_COLOR_TYPE_GRAY_ALPHA, 8},
    {"entrydown@2x.png", 32, 32, PNG_COLOR_TYPE_GRAY_ALPHA, 8},
    {"user@2x.png", 28, 28, PNG_COLOR_TYPE_PALETTE, 8},
    {"group@2x.png", 28, 28, PNG_COLOR_TYPE_PALETTE, 8},
    {"global@2x.png", 28, 28, PNG_COLOR_TYPE_RGB_ALPHA, 8},
    {"guest@2x.png", 28, 28, PNG_COLOR_TYPE_PALETTE, 8},
    {"noguest@2x.png", 28, 28, PNG_COLOR_TYPE_PALETTE, 4},
    {"wylpermissionscreator.png", 512, 512, PNG_COLOR_TYPE_PALETTE, 8},
};

// Reads a 4-byte big-endian integer, the byte order PNG uses for every header field.
uint32_t be32(const unsigned char* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

TEST(BuiltInIcons, HaveTheirSizesAndPngTypes) {
  for (const IconCase& icon : kIcons) {
    SCOPED_TRACE(icon.file);
    plat::Resource res = plat::findResource(icon.file);
    ASSERT_NE(res.data, nullptr);
    // 33 bytes are the 8-byte signature plus the whole IHDR chunk (4 length, 4 type, 13 data, 4
    // CRC). With more than that, every offset read below lies inside the resource.
    ASSERT_GT(res.size, 33u);
    auto bytes = static_cast<const unsigned char*>(res.data);
    // IHDR must be the first chunk: its type sits at 12, after the signature and length. Width
    // follows at 16 and height at 20, then bit depth, colour type, compression, filter and
    // interlace at bytes 24 to 28.
    EXPECT_EQ(memcmp(bytes + 12, "IHDR", 4), 0);
    EXPECT_EQ(be32(bytes + 16), uint32_t(icon.width));
    EXPECT_EQ(be32(bytes + 20), uint32_t(icon.height));
    EXPECT_EQ(bytes[24], icon.bitDepth);
    EXPECT_EQ(bytes[25], icon.colourType);
    EXPECT_EQ(bytes[28], 0) << "not interlaced";
  }
}

TEST(BuiltInIcons, DecodeWithTransparentCornersAndSolidMiddles) {
  for (const IconCase& icon : kIcons) {
    SCOPED_TRACE(icon.file);
    plat::Resource res = plat::findResource(icon.file);
    tdutil::PngFile png(size_t(res.size), static_cast<const unsigned char*>(res.data), 1, icon.file);
    ASSERT_EQ(png.getSize(), Point(icon.width, icon.height));
    // Every icon has transparency: palettes carry tRNS.
    ASSERT_TRUE(png.getPf().equal(PixelFormat::argb8888()));
    rfb::ManagedPixelBuffer pb(&png);
    for (Point corner : {Point(0, 0), Point(icon.width - 1, 0), Point(0, icon.height - 1),
                         Point(icon.width - 1, icon.height - 1)})
      EXPECT_EQ(pb.getPixel(corner), 0u) << corner.x << "," << corner.y;
    int opaque = 0;
    for (int y = 0; y < icon.height; ++y)
      for (int x = 0; x < icon.width; ++x)
        opaque += (pb.getPixel(Point(x, y)) >> 24) == 255;
    // More than a twentieth of the pixels must be fully opaque: over 51 for a 32 by 32 icon, over
    // 475 for 97 by 98.
    EXPECT_GT(opaque, icon.width * icon.height / 20);
    // Premultiplied: no colour channel above alpha.
    for (int y = 0; y < icon.height; ++y) {
      for (int x = 0; x < icon.width; ++x) {
        uint32_t p = pb.getPixel(Point(x, y));
        uint32_t a = p >> 24;
        // ASSERT leaves the test at the first offending pixel, so after a failure the later icons
        // go unchecked.
        ASSERT_LE(p >> 16 & 255, a);
        ASSERT_LE(p >> 8 & 255, a);
        ASSERT_LE(p & 255, a);
      }
    }
  }
}

// One named-image lookup: the ppmm setting, the requested size, and the size expected back.
struct LookupCase {
  const char* name;
  int ppmm;
  Point request;
  Point size;
};

TEST(BuiltInIcons, ResolveToTheSizesTheProgramShows) {
  // With a 0,0 request, the @2x images come out at ppmm/8 of their stored size. For example, 96 at
  // ppmm 4 gives 48, 28 at ppmm 6 gives 21, and 97 by 98 at ppmm 4 gives 49 by 49, so half of 97
  // rounds up. wylpermissionscreator keeps 512 when nothing is requested and returns an explicit
  // request at exactly that size.
  const LookupCase cases[] = {
      {"statusError", 4, {0, 0}, {48, 48}},
      {"statusError", 8, {0, 0}, {96, 96}},
      {"statusPrivate", 4, {0, 0}, {49, 49}},
      {"statusPrivate", 8, {0, 0}, {97, 98}},
      {"infoframe_locked", 4, {0, 0}, {16, 16}},
      {"entryup", 4, {0, 0}, {16, 16}},
      {"user", 4, {0, 0}, {14, 14}},
      {"noguest", 6, {0, 0}, {21, 21}},
      {"wylpermissionscreator", 4, {16, 16}, {16, 16}},
      {"wylpermissionscreator", 4, {48, 48}, {48, 48}},
      {"wylpermissionscreator", 4, {0, 0}, {512, 512}},
  };
  for (const LookupCase& c : cases) {
    // The guard is created inside the loop, so each case's ppmm change sits under its own guard.
    plat::ConfigTestGuard guard;
    ASSERT_TRUE(plat::Configuration::global().setParam("ppmm", std::to_string(c.ppmm).c_str(), 10));
    rfb::ManagedPixelBuffer pb;
    tdutil::loadNamedImage(&pb, c.name, c.request);
    EXPECT_EQ(Point(pb.width(), pb.height()), c.size) << c.name << " at ppmm " << c.ppmm;
    EXPECT_TRUE(pb.getPf().equal(PixelFormat::argb8888())) << c.name;
  }
}

TEST(BuiltInIcons, WindowIconsAreCachedAtBothSizes) {
  tdutil::NamedImage small = tdutil::getNamedImage("wylpermissionscreator", Point(16, 16));
  tdutil::NamedImage large = tdutil::getNamedImage("wylpermissionscreator", Point(48, 48));
  EXPECT_EQ(small->width(), 16);
  EXPECT_EQ(large->width(), 48);
  // Asking again for the same name and size must return a handle equal to the one already
  // obtained.
  EXPECT_EQ(tdutil::getNamedImage("wylpermissionscreator", Point(16, 16)), small);
  // The tile is opaque blue in the middle of its left edge at both sizes.
  for (const tdutil::NamedImage& icon : {small, large}) {
    // An eighth of the width lands on column 2 of 16 and column 6 of 48, both at mid height. Full
    // alpha and blue above red there identify the tile.
    uint32_t p = icon->getPixel(Point(icon->width() / 8, icon->height() / 2));
    EXPECT_EQ(p >> 24, 255u);
    EXPECT_GT(p & 255, p >> 16 & 255);
  }
}

}  // namespace
