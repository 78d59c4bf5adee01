/*
 * Tests os::DirEnum on temporary folders and on /etc. next returns entry names until nullptr; path
 * gives the directory joined to the current name, or the directory with one trailing slash before
 * any entry. A missing directory throws a system error and an empty path fails an assertion.
 */
#include "os/DirEnum.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <set>
#include <string>

#include "plat/Exception.h"

namespace {

class DirEnumTest : public ::testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/direnumXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  // Runs even when a test failed, removing whatever entries it left.
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
  void touch(const std::string& name) {
    int fd = open((dir_ + "/" + name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    close(fd);
  }
  std::string dir_;
};

TEST_F(DirEnumTest, EmptyDirectoryEndsAtOnce) {
  os::DirEnum e(dir_.c_str());
  EXPECT_EQ(e.next(), nullptr);
  // Before the first entry the path is the directory with a single slash appended.
  EXPECT_EQ(std::string(e.path()), dir_ + "/");
}

TEST_F(DirEnumTest, ListsEntriesWithTheirFullPaths) {
  touch("a");
  touch("b.txt");
  ASSERT_EQ(mkdir((dir_ + "/sub").c_str(), 0700), 0);
  // With or without a trailing slash, exactly one slash joins directory and name: "/tmp/direnumX/"
  // plus "a" gives "/tmp/direnumX/a", not a double slash.
  for (std::string path : {dir_, dir_ + "/"}) {
    os::DirEnum e(path.c_str());
    std::set<std::string> names;
    while (const char* name = e.next()) {
      EXPECT_EQ(std::string(e.path()), dir_ + "/" + name);
      names.insert(name);
    }
    // Only the three made entries are expected, so "." and ".." are not returned.
    EXPECT_EQ(names, (std::set<std::string>{"a", "b.txt", "sub"}));
  }
}

TEST_F(DirEnumTest, EtcEntriesFollowTheDirectoryPath) {
  os::DirEnum e("/etc");
  int count = 0;
  while (const char* name = e.next()) {
    EXPECT_EQ(std::string(e.path()), std::string("/etc/") + name);
    count++;
  }
  EXPECT_GT(count, 0);
}

TEST_F(DirEnumTest, MissingDirectoryAndEmptyPathThrow) {
  std::string missing = dir_ + "/none";
  try {
    os::DirEnum e(missing.c_str());
    FAIL() << "no exception";
  } catch (const plat::SystemException& e) {
    EXPECT_EQ(e.error(), ENOENT);
    // The message begins with the failed call and the path it was given.
    EXPECT_EQ(std::string(e.message()).rfind("opendir(" + missing + ")", 0), 0u) << e.message();
  }
  try {
    // An empty path is an assertion failure, not a system error.
    os::DirEnum e("");
    FAIL() << "no exception";
  } catch (const plat::AssertionFail& e) {
    EXPECT_STREQ(e.expression(), "dirLen > 0");
  }
}

}  // namespace
