// The file functions called by root on paths in a folder that another user
// (uid 65534) owns, while that user plants links, hard links and FIFOs or flips
// a name between a folder and a link in a loop.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <string>

#include "PlatTestUtil.h"
#include "plat/Exception.h"
#include "plat/File.h"

namespace {

using plattest::kNobody;
using plattest::NobodyLoop;
using plattest::runAsNobody;
using plattest::writeFile;
using plattest::namesIn;

struct stat lstatOf(const std::string& path) {
  struct stat st = {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st;
}

// Swaps two names: at once where the file system can, else in three renames.
void swapNames(const std::string& a, const std::string& b, const std::string& spare) {
  if (renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0 || errno != EINVAL)
    return;
  rename(a.c_str(), spare.c_str());
  rename(b.c_str(), a.c_str());
  rename(spare.c_str(), b.c_str());
}

// Root's temporary folder holding "home", a folder of user 65534's, and
// "rootplace", a folder of root's that the user would like to get at.
class FileAttackTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (geteuid() != 0)
      GTEST_SKIP() << "needs root to play against another user";
    char tmpl[] = "/tmp/fileattack.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    oldUmask_ = umask(022);
    ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(home().c_str(), 0755), 0);
    ASSERT_EQ(chown(home().c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(mkdir(rootPlace().c_str(), 0755), 0);
  }
  void TearDown() override {
    if (dir_.empty())
      return;
    umask(oldUmask_);
    plat::tryRmDir(dir_.c_str(), true);
    EXPECT_FALSE(plat::fileExists(dir_.c_str()));
  }
  std::string at(const std::string& name) const { return dir_ + "/" + name; }
  std::string home() const { return at("home"); }
  std::string home(const std::string& name) const { return home() + "/" + name; }
  std::string rootPlace() const { return at("rootplace"); }

  std::string dir_;
  mode_t oldUmask_ = 0;
};

TEST_F(FileAttackTest, NewFolderMatchingItsParentIsNeverGivenAwayWhileTheParentPathFlips) {
  // "flip" is a folder of the user's; "other" a link of theirs to root's
  // folder. The user swaps the two names while root makes folders under
  // "flip": none of root's place may end up belonging to the user.
  const std::string flip = home("flip");
  const std::string other = home("other");
  const std::string spare = home("spare");
  ASSERT_EQ(runAsNobody([&] {
              return mkdir(flip.c_str(), 0755) == 0 && symlink(rootPlace().c_str(), other.c_str()) == 0 ? 0 : 1;
            }),
            0);
  int created = 0;
  {
    NobodyLoop flipper([&] { swapNames(flip, other, spare); });
    ASSERT_TRUE(flipper.running());
    for (int i = 0; i < 1000; ++i) {
      try {
        if (plat::mkDirMatchParent(flip + "/n" + std::to_string(i), false))
          ++created;
      } catch (const plat::Exception&) {
        // A refusal, or the name missing for a moment: nothing was given away.
      }
    }
  }
  EXPECT_GT(created, 0);
  std::string givenAway;
  int count = 0;
  for (const std::string& name : namesIn(rootPlace())) {
    if (lstatOf(rootPlace() + "/" + name).st_uid != 0) {
      givenAway += " " + name;
      ++count;
    }
  }
  EXPECT_EQ(count, 0) << "folders in root's place given to the user:" << givenAway;
}

// What the user plants at a name in their folder: a link (hard or symbolic)
// to root's file or folder, or a FIFO of their own.
int plantHardLink(const std::string& at, const std::string& rootFile, const std::string&) {
  return link(rootFile.c_str(), at.c_str()) == 0 ? 0 : 1;
}
int plantLinkToFile(const std::string& at, const std::string& rootFile, const std::string&) {
  return symlink(rootFile.c_str(), at.c_str()) == 0 ? 0 : 1;
}
int plantLinkToFolder(const std::string& at, const std::string&, const std::string& rootDir) {
  return symlink(rootDir.c_str(), at.c_str()) == 0 ? 0 : 1;
}
int plantFifo(const std::string& at, const std::string&, const std::string&) {
  return mkfifo(at.c_str(), 0666) == 0 ? 0 : 1;
}

TEST_F(FileAttackTest, ModeChangesByPathNeverReachWhatAPlantedNamePointsAt) {
  struct Case {
    const char* label;
    int (*plant)(const std::string&, const std::string&, const std::string&);
    std::function<void(const std::string&)> call;
    int error;
    const char* reason;
  };
  auto makePrivate = [](const std::string& path) { plat::fileMakePrivate(path); };
  auto makeSticky = [](const std::string& path) { plat::fileMakeSticky(path); };
  const Case cases[] = {
      {"private: hard link to root's file", plantHardLink, makePrivate, EMLINK, "a file with 2 links"},
      {"private: the user's FIFO", plantFifo, makePrivate, EPERM, "owned by user 65534, not by user 0"},
      {"sticky: link to root's folder", plantLinkToFolder, makeSticky, ELOOP, "a symbolic link"},
      {"sticky: link to root's file", plantLinkToFile, makeSticky, ELOOP, "a symbolic link"},
      {"sticky: hard link to root's file", plantHardLink, makeSticky, EMLINK, "a file with 2 links"},
      {"sticky: the user's FIFO", plantFifo, makeSticky, EPERM, "owned by user 65534, not by user 0"},
  };
  // Root's file is writable by all, so that the user may link to it even
  // where the system protects hard links.
  const std::string rootFile = at("rootfile");
  const std::string planted = home("planted");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    writeFile(rootFile, "root's");
    ASSERT_EQ(chmod(rootFile.c_str(), 0666), 0);
    ASSERT_EQ(chmod(rootPlace().c_str(), 0755), 0);
    ASSERT_EQ(runAsNobody([&] { return c.plant(planted, rootFile, rootPlace()); }), 0);
    const struct stat plantedBefore = lstatOf(planted);
    try {
      c.call(planted);
      ADD_FAILURE() << "not refused";
    } catch (const plat::SystemException& e) {
      EXPECT_EQ(e.error(), c.error) << e.message();
      EXPECT_EQ(std::string(e.message()), planted + ": refused: " + c.reason);
    }
    EXPECT_EQ(lstatOf(rootFile).st_mode & 07777, 0666u);
    EXPECT_EQ(lstatOf(rootPlace()).st_mode & 07777, 0755u);
    EXPECT_EQ(lstatOf(planted).st_mode, plantedBefore.st_mode);
    EXPECT_EQ(lstatOf(planted).st_uid, plantedBefore.st_uid);
    EXPECT_EQ(plattest::readFile(rootFile), "root's");
    ASSERT_EQ(unlink(planted.c_str()), 0);
  }
}

TEST_F(FileAttackTest, RemovingATreeNeverFollowsAFolderFlippedToALink) {
  // Root removes a tree that holds a folder of the user's. Inside it the user
  // swaps "d", a folder of files, with "alt", a link to root's folder holding
  // files of the same names: root's files must all stay.
  constexpr int kFiles = 200;
  const std::string tree = at("tree");
  const std::string user = tree + "/user";
  for (int i = 0; i < kFiles; ++i)
    writeFile(rootPlace() + "/f" + std::to_string(i), "root's");
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_EQ(mkdir(tree.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(user.c_str(), 0755), 0);
    ASSERT_EQ(chown(user.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(runAsNobody([&] {
                if (mkdir((user + "/d").c_str(), 0755) != 0)
                  return 1;
                if (symlink(rootPlace().c_str(), (user + "/alt").c_str()) != 0)
                  return 1;
                for (int i = 0; i < kFiles; ++i) {
                  int fd = open((user + "/d/f" + std::to_string(i)).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
                  if (fd < 0)
                    return 2;
                  close(fd);
                }
                return 0;
              }),
              0);
    {
      const std::string d = user + "/d", alt = user + "/alt", spare = user + "/spare";
      NobodyLoop flipper([&] { swapNames(d, alt, spare); });
      ASSERT_TRUE(flipper.running());
      plat::tryRmDir(tree.c_str(), true);
    }
    EXPECT_EQ(namesIn(rootPlace()).size(), static_cast<size_t>(kFiles));
    if (plat::fileExists(tree.c_str())) {
      EXPECT_TRUE(plat::tryRmDir(tree.c_str(), true));
    }
    if (testing::Test::HasFailure())
      break;
  }
}

TEST_F(FileAttackTest, RemovingATreeThroughALinkRemovesNothingBehindIt) {
  // The tree's own name is a link of the user's to root's folder.
  writeFile(rootPlace() + "/keep", "root's");
  const std::string planted = home("tree");
  ASSERT_EQ(runAsNobody([&] { return symlink(rootPlace().c_str(), planted.c_str()) == 0 ? 0 : 1; }), 0);
  EXPECT_FALSE(plat::tryRmDir(planted.c_str(), true));
  EXPECT_EQ(errno, ENOTDIR);
  EXPECT_EQ(plattest::readFile(rootPlace() + "/keep"), "root's");
  EXPECT_EQ(lstatOf(planted).st_uid, kNobody);
}

}  // namespace
