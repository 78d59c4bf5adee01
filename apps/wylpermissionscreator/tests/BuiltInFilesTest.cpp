/*
 * Looks up each icon and font face the program carries among the built-in resources. It checks
 * that the bytes of each start with the signature of its file format.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "plat/Resources.h"

namespace {

// The icons and faces the program carries, as the dialogs and fonts look them up.
TEST(BuiltInFiles, EveryIconAndFaceIsRegisteredWithItsFileSignature) {
  static const char* const kPng[] = {
      "statusError@2x.png", "statusWarning@2x.png", "statusInfo@2x.png",
      "statusQuestion@2x.png", "statusPrivate@2x.png", "infoframe_success@2x.png",
      "infoframe_warning@2x.png", "infoframe_error@2x.png", "infoframe_locked@2x.png",
      "infoframe_notify@2x.png", "infoframe_preference@2x.png", "infoframe_default@2x.png",
      "accept@2x.png", "deny@2x.png", "prompt@2x.png", "entryup@2x.png", "entrydown@2x.png",
      "user@2x.png", "group@2x.png", "global@2x.png", "guest@2x.png", "noguest@2x.png",
      "wylpermissionscreator.png"};
  for (const char* name : kPng) {
    SCOPED_TRACE(name);
    plat::Resource r = plat::findResource(name);
    // Requiring more than the eight signature bytes means the file holds data past the PNG
    // signature, and the compare below stays inside it.
    ASSERT_GT(r.size, 8u);
    EXPECT_EQ(std::memcmp(r.data, "\x89PNG\r\n\x1a\n", 8), 0);
  }
  for (const char* name : {"helv15.gz", "helvB15.gz"}) {
    SCOPED_TRACE(name);
    plat::Resource r = plat::findResource(name);
    // A gzip member needs a ten-byte header and an eight-byte trailer, so anything longer than 18
    // bytes carries some compressed data. The three bytes compared are the start of the gzip
    // header.
    ASSERT_GT(r.size, 18u);
    EXPECT_EQ(std::memcmp(r.data, "\x1f\x8b\x08", 3), 0);
  }
}

}  // namespace
