/*
 * Tests findInPath, which turns a program name into a path or gives null. PathGuard swaps PATH for
 * one scope. The fixture makes a fresh directory under /tmp and files with chosen modes. The cases
 * cover: the first file found on PATH ends the search, '~' in PATH throws, names with a slash skip
 * PATH and come back absolute, an empty PATH component, and an unset PATH.
 */
#include "os/ProgramSearch.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <optional>
#include <string>

#include "plat/Exception.h"

namespace {

// Sets PATH for one test and puts the old value back.
class PathGuard {
public:
  explicit PathGuard(const char* value) {
    // An empty old_ means PATH was unset, so the destructor unsets it again.
    if (const char* old = getenv("PATH"))
      old_ = old;
    if (value)
      setenv("PATH", value, 1);
    else
      unsetenv("PATH");
  }
  ~PathGuard() {
    if (old_)
      setenv("PATH", old_->c_str(), 1);
    else
      unsetenv("PATH");
  }

private:
  std::optional<std::string> old_;
};

class ProgramSearchTest : public ::testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/progsearchXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    char resolved[PATH_MAX];
    // /tmp may be reached through a link; the real path lets found paths compare equal as strings.
    ASSERT_NE(realpath(tmpl, resolved), nullptr);
    dir_ = resolved;
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  std::string makeFile(const std::string& rel, mode_t mode) {
    std::string path = dir_ + "/" + rel;
    size_t slash = path.rfind('/');
    // Makes only the parent directory; an error because it already exists is ignored.
    mkdir(path.substr(0, slash).c_str(), 0700);
    int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0600);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, "#!/bin/sh\n", 10), 10);
    close(fd);
    // open creates the file with 0600, so the chosen mode is applied afterwards.
    chmod(path.c_str(), mode);
    return path;
  }
  std::string dir_;
};

TEST_F(ProgramSearchTest, FindsTheFirstExistingCandidateOnPath) {
  std::string exe = makeFile("bin/tool", 0755);
  // dir_/none does not exist, so the search goes on to dir_/bin.
  PathGuard path((dir_ + "/none:" + dir_ + "/bin").c_str());
  plat::String found = os::findInPath("tool", true);
  ASSERT_TRUE(found);
  EXPECT_EQ(std::string(found.get()), exe);
  // With false, the same PATH search gives nothing.
  EXPECT_FALSE(os::findInPath("tool", false));
  EXPECT_FALSE(os::findInPath(nullptr, true));
  EXPECT_FALSE(os::findInPath("absent", true));
}

TEST_F(ProgramSearchTest, NonExecutableFirstCandidateEndsTheSearch) {
  makeFile("usrbin/tool", 0644);
  makeFile("bin/tool", 0755);
  PathGuard path((dir_ + "/usrbin:" + dir_ + "/bin").c_str());
  // The non-executable usrbin/tool comes first and gives null, although bin/tool would run.
  EXPECT_FALSE(os::findInPath("tool", true));
  // A directory of that name ends it too.
  mkdir((dir_ + "/dirs").c_str(), 0700);
  mkdir((dir_ + "/dirs/tool").c_str(), 0700);
  PathGuard path2((dir_ + "/dirs:" + dir_ + "/bin").c_str());
  EXPECT_FALSE(os::findInPath("tool", true));
}

TEST_F(ProgramSearchTest, TildeInPathIsRefused) {
  makeFile("bin/tool", 0755);
  PathGuard path((dir_ + "/bin:~/bin").c_str());
  try {
    os::findInPath("tool", true);
    FAIL() << "no exception";
  } catch (const plat::Exception& e) {
    EXPECT_STREQ(e.message(), "PATH contains invalid '~' character");
  }
  // Names with a slash never look at PATH.
  EXPECT_TRUE(os::findInPath((dir_ + "/bin/tool").c_str(), true));
}

TEST_F(ProgramSearchTest, NamesWithASlashAreTestedDirectlyAndMadeAbsolute) {
  std::string exe = makeFile("tool", 0755);
  makeFile("plain", 0644);
  char cwd[PATH_MAX];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // Changes into dir_ so "./tool" names the file made there. The old directory is restored before
  // any ASSERT can return early.
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  // An empty PATH is a single empty component.
  PathGuard path("");
  plat::String found = os::findInPath("./tool", false);
  // "./plain" is not executable, so it is not returned.
  plat::String plain = os::findInPath("./plain", true);
  // An empty PATH component stands for the root, not the current directory.
  plat::String bare = os::findInPath("tool", true);
  ASSERT_EQ(chdir(cwd), 0);
  ASSERT_TRUE(found);
  // The relative "./tool" comes back as the absolute path of the file.
  EXPECT_EQ(std::string(found.get()), exe);
  EXPECT_FALSE(plain);
  EXPECT_FALSE(bare);
}

TEST_F(ProgramSearchTest, UnsetPathFindsNothing) {
  PathGuard path(nullptr);
  EXPECT_FALSE(os::findInPath("sh", true));
}

}  // namespace
