/*
 * Checks the plat path helpers, which work on text alone. They normalise components, split off the
 * directory and name, find parents and base names, trim a suffix, tell absolute and root paths
 * apart, make file names safe, and spot reserved device names.
 */
#include "plat/PathText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// ".." above the root collapses into "/", while in a relative path leading ".." components stay.
// Empty and null paths give ".". "..." is an ordinary name. Each result is normalised a second
// time to show that normalising is idempotent.
TEST(PathText, NormalizesComponents) {
  const struct {
    const char* path;
    const char* expected;
  } cases[] = {
      {"/a/./b/../c//", "/a/c"},
      {"../x", "../x"},
      {"/..", "/"},
      {"", "."},
      {nullptr, "."},
      {"/", "/"},
      {"///", "/"},
      {".", "."},
      {"./", "."},
      {"a/..", "."},
      {"a/../..", ".."},
      {"../../a/../b", "../../b"},
      {"/a/../../b", "/b"},
      {"a//b/./c/", "a/b/c"},
      {"..", ".."},
      {"/x/..", "/"},
      {"...", "..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path ? c.path : "(null)");
    plat::String n = plat::pathNormalize(c.path);
    EXPECT_STREQ(n.get(), c.expected);
    // Normalising is idempotent.
    EXPECT_STREQ(plat::pathNormalize(n.get()).get(), c.expected);
  }
}

// The two indexes point into the normalised text. For "/a/b", dirEnd is 2, the last slash, so the
// directory is "/a", and the name starts at 3. A root directory keeps its slash, so "/b" gives 1
// and 1. A name with no slash gives 0 and 0.
TEST(PathText, SplitsDirectoryAndName) {
  const struct {
    const char* path;
    const char* normalized;
    int dirEnd, nameStart;
  } cases[] = {
      {"/a/b", "/a/b", 2, 3},
      {"b", "b", 0, 0},
      {"/b", "/b", 1, 1},
      {"/", "/", 1, 1},
      {"x/./y/", "x/y", 1, 2},
      {"", ".", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    int dirEnd = -1, nameStart = -1;
    plat::String n = plat::pathSplit(c.path, &dirEnd, &nameStart);
    EXPECT_STREQ(n.get(), c.normalized);
    EXPECT_EQ(dirEnd, c.dirEnd);
    EXPECT_EQ(nameStart, c.nameStart);
  }
}

// Parents are found textually, after normalising: the parent of "." is "..", and the parent of
// ".." is "../..". A path that ends in ".." has "." as its base name, and "/" is its own base
// name.
TEST(PathText, FindsParentAndBaseName) {
  const struct {
    const char* path;
    const char* parent;
    const char* base;
  } cases[] = {
      {"/a/b/c", "/a/b", "c"},
      {"/a", "/", "a"},
      {"/", "/", "/"},
      {"a", ".", "a"},
      {"a/b/", "a", "b"},
      {".", "..", "."},
      {"", "..", "."},
      {"..", "../..", "."},
      {"../..", "../../..", "."},
      {"../a", "..", "a"},
      {"a/./b/..", ".", "a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_STREQ(plat::pathParent(c.path).get(), c.parent);
    EXPECT_STREQ(plat::pathBaseName(c.path).get(), c.base);
  }
}

// The suffix is matched without regard to case and cut only when the base name is longer than it.
TEST(PathText, CutsBaseNameSuffixIgnoringCase) {
  EXPECT_STREQ(plat::pathBaseName("/tmp/report.TXT", ".txt").get(), "report");
  EXPECT_STREQ(plat::pathBaseName("/tmp/.txt", ".txt").get(), ".txt");  // not longer than suffix
  EXPECT_STREQ(plat::pathBaseName("/tmp/report.txt", ".log").get(), "report.txt");
  EXPECT_STREQ(plat::pathBaseName("/tmp/a.txt", nullptr).get(), "a.txt");
}

TEST(PathText, TellsRootAndAbsolutePaths) {
  EXPECT_TRUE(plat::pathIsAbsolute("/usr"));
  EXPECT_FALSE(plat::pathIsAbsolute("usr"));
  EXPECT_FALSE(plat::pathIsAbsolute(""));
  EXPECT_FALSE(plat::pathIsAbsolute(nullptr));
  // Only text made wholly of slashes counts as root; empty text does not. pathSkipRoot returns a
  // pointer into the same text, past every leading slash.
  EXPECT_FALSE(plat::pathIsNotRoot("/"));
  EXPECT_FALSE(plat::pathIsNotRoot("///"));
  EXPECT_TRUE(plat::pathIsNotRoot("/a"));
  EXPECT_TRUE(plat::pathIsNotRoot("a"));
  EXPECT_TRUE(plat::pathIsNotRoot(""));
  const char* p = "//usr/bin";
  EXPECT_EQ(plat::pathSkipRoot(p), p + 2);
  EXPECT_STREQ(plat::pathSkipRoot("rel"), "rel");
}

TEST(PathText, MakesSafeFileNames) {
  // '/', tab and DEL become the replacement character; the two bytes above 0x7F pass through
  // unchanged. Null input gives a null result.
  EXPECT_STREQ(plat::makeSafeFileName("a/b\tc\x7F" "d\xC3\xA9", '_').get(), "a_b_c_d\xC3\xA9");
  EXPECT_STREQ(plat::makeSafeFileName("fine.txt", '_').get(), "fine.txt");
  EXPECT_EQ(plat::makeSafeFileName(nullptr, '_').get(), nullptr);
}

// The result is the length of the reserved stem, or 0. The stem must end the name or be followed
// by '.', with case ignored. COM and LPT need a single digit from 1 to 9, so "COM0" and "COM10"
// give 0.
TEST(PathText, RecognisesReservedDeviceNames) {
  const struct {
    const char* name;
    int length;
  } cases[] = {
      {"CON", 3},   {"con.txt", 3}, {"Nul", 3},   {"aux.", 3},   {"COM1", 4},  {"lpt9.log", 4},
      {"COM0", 0},  {"CONSOLE", 0}, {"LPT", 0},   {"xcon", 0},   {"", 0},      {"prn.a.b", 3},
      {"COM10", 0}, {"lpt5", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(plat::isReservedDeviceName(c.name), c.length);
  }
  EXPECT_EQ(plat::isReservedDeviceName(nullptr), 0);
}

}  // namespace
