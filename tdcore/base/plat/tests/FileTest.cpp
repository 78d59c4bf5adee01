/*
 * Tests for plat's file helpers, most of them run inside a fresh temporary directory with umask
 * 022 that TearDown removes with tryRmDir. The cases cover path joining, existence and times, how
 * NUL-containing, null and overlong paths fail, close-on-exec opening, removing and renaming,
 * directory creation and removal, permission changes, locking, searching, unique names, path
 * resolution and pathSecure. Most failures are checked with expectSystemError, which compares the
 * errno and the start of the message. Tests that compare two users run only as root: runAsNobody
 * repeats a call as the unprivileged user and returns its result code. The other two-user tests
 * are skipped.
 */
#include "plat/File.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>

#include "PlatTestUtil.h"
#include "plat/Exception.h"
#include "plat/Time.h"

namespace {

using plattest::writeFile;

using plattest::kNobody;
using plattest::runAsNobody;
using plattest::runInChild;

// Uses lstat, so a symbolic link's own mode is read and not its target's; the 07777 mask keeps the
// set-id and sticky bits.
mode_t modeOf(const std::string& path) {
  struct stat st;
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// Also uses lstat, so for a link this gives the owner of the link itself.
uid_t ownerOf(const std::string& path) {
  struct stat st;
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st.st_uid;
}

// Expects fn to throw a SystemException with this error and message start.
void expectSystemError(const std::function<void()>& fn, int error, const std::string& start) {
  // A call that does not throw only adds a failure, so the test goes on; an exception of any other
  // type leaves the test body and fails it.
  try {
    fn();
    ADD_FAILURE() << "no exception, expected " << start;
  } catch (const plat::SystemException& e) {
    EXPECT_EQ(e.error(), error) << e.message();
    // Only the first start.size() characters are compared, so the error text the helpers append
    // after the call description is ignored.
    EXPECT_EQ(std::string(e.message()).substr(0, start.size()), start) << e.message();
  }
}

// Fixture that gives each test a private directory and a fixed umask, and removes the whole tree
// afterwards.
class FileTest : public ::testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/filetest.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    // mkdtemp creates the directory as 0700; opening it to 0755 lets the unprivileged user in
    // runAsNobody reach paths inside it.
    chmod(dir_.c_str(), 0755);
    // A fixed umask of 022 makes default modes predictable, such as 0755 for new directories and
    // 0644 for new files; TearDown restores the old mask.
    oldUmask_ = umask(022);
  }
  void TearDown() override {
    umask(oldUmask_);
    // The true argument removes the tree recursively, and the next line checks that nothing is
    // left.
    plat::tryRmDir(dir_.c_str(), true);
    EXPECT_FALSE(plat::fileExists(dir_.c_str()));
  }
  std::string at(const std::string& name) const { return dir_ + "/" + name; }

  std::string dir_;
  mode_t oldUmask_ = 0;
};

TEST(PathJoin, PutsOneSlashBetweenDirectoryAndName) {
  struct Case {
    const char* dir;
    const char* name;
    const char* expected;
  } cases[] = {
      {"", "x", "/x"}, {"/a/", "x", "/a/x"}, {"/a", "x", "/a/x"}, {"/", "x", "/x"}, {"a", "b", "a/b"},
  };
  // An empty directory gives "/x", a trailing slash is not doubled, "/" gives "/x", and a relative
  // directory stays relative.
  for (const Case& c : cases)
    EXPECT_STREQ(plat::pathJoin(c.dir, c.name).get(), c.expected) << c.dir;
}

// --- existence, size, times -----------------------------------------------------------

TEST_F(FileTest, TellsWhetherFilesAndDirectoriesExist) {
  writeFile(at("f"), "hello");
  EXPECT_TRUE(plat::fileExists(at("f")));
  EXPECT_TRUE(plat::fileExistsOrThrow(at("f")));
  EXPECT_FALSE(plat::fileIsDir(at("f")));
  EXPECT_TRUE(plat::fileIsDir(dir_));
  EXPECT_FALSE(plat::fileExists(at("missing")));
  EXPECT_FALSE(plat::fileExistsOrThrow(at("missing")));
  // f is a regular file, so "f/below" fails with ENOTDIR, which the throwing form treats as
  // missing and not as an error.
  EXPECT_FALSE(plat::fileExistsOrThrow(at("f/below")));  // ENOTDIR counts as missing
  EXPECT_EQ(plat::fileGetSize(at("f")), 5);
  expectSystemError([&] { plat::fileGetSize(at("missing")); }, ENOENT,
                    "fileGetSize(" + at("missing") + ")");
  expectSystemError([&] { plat::fileGetTime(at("missing")); }, ENOENT,
                    "fileGetTime(" + at("missing") + ")");
}

TEST_F(FileTest, SetsAndReadsModificationTimes) {
  writeFile(at("f"));
  int64_t when = plat::makeTimeOrThrow(2020, 5, 17, 10, 20, 30) + 1234560;
  // With a single time, fileSetTime sets the access time as well as the modification time, as the
  // st_atim check shows; the three-argument form sets the access time separately.
  plat::fileSetTime(at("f"), when);
  EXPECT_EQ(plat::fileGetTime(at("f")), when);
  struct stat st;
  ASSERT_EQ(stat(at("f").c_str(), &st), 0);
  EXPECT_EQ(plat::timeFromTimespec(st.st_atim.tv_sec, st.st_atim.tv_nsec), when);
  int64_t access = plat::makeTimeOrThrow(2021, 1, 1, 0, 0, 0);
  plat::fileSetTime(at("f"), when, access);
  ASSERT_EQ(stat(at("f").c_str(), &st), 0);
  EXPECT_EQ(plat::timeFromTimespec(st.st_atim.tv_sec, st.st_atim.tv_nsec), access);
  expectSystemError([&] { plat::fileSetTime(at("missing"), when); }, ENOENT, "fileSetTime(");
}

// --- bad paths ----------------------------------------------------------------------------

TEST_F(FileTest, PathsWithAnEmbeddedNulFailWithEinval) {
  writeFile(at("f"));
  // At the C level this path would end at "f"; each helper must refuse it instead of acting on the
  // shortened path, and the check after fileTryRemove confirms f survives.
  const std::string bad = at("f") + std::string(1, '\0') + "tail";
  EXPECT_FALSE(plat::fileExists(bad));
  EXPECT_FALSE(plat::fileIsDir(bad));
  errno = 0;
  // The try forms give -1, nullptr or false with errno EINVAL; the throwing forms raise EINVAL
  // with a message naming the call.
  EXPECT_EQ(plat::fileTryOpenFd(bad, O_RDONLY), -1);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(plat::fileOpen(bad, O_RDONLY, "r"), nullptr);
  EXPECT_FALSE(plat::fileTryRemove(bad));
  EXPECT_TRUE(plat::fileExists(at("f")));  // the cut-off path was not removed
  EXPECT_FALSE(plat::fileTryRename(bad, at("g")));
  EXPECT_FALSE(plat::fileTryRename(at("f"), bad));
  EXPECT_FALSE(plat::tryRmDir(bad, true));
  expectSystemError([&] { plat::fileOpenFd(bad, O_RDONLY); }, EINVAL, "fileOpenFd(");
  expectSystemError([&] { plat::fileExistsOrThrow(bad); }, EINVAL, "fileExists(");
  expectSystemError([&] { plat::fileGetSize(bad); }, EINVAL, "fileGetSize(");
  expectSystemError([&] { plat::mkDir(bad, false, false); }, EINVAL, "mkDir(");
  expectSystemError([&] { plat::chDir(bad); }, EINVAL, "chDir(");
  expectSystemError([&] { plat::pathMakeAbsolute(bad); }, EINVAL, "realpath(");
  expectSystemError([&] { plat::fileMakePrivate(bad); }, EINVAL, "fileMakePrivate/stat(");
  expectSystemError([&] { plat::fileRemove(bad); }, EINVAL, "fileRemove(");
  // A null path is refused the same way.
  const char* none = nullptr;
  EXPECT_FALSE(plat::fileExists(none));
  expectSystemError([&] { plat::fileOpenFd(none, O_RDONLY); }, EINVAL, "fileOpenFd((null))");
  // fileFindInTree gives an empty result for a null root or an empty root.
  EXPECT_FALSE(plat::fileFindInTree(none, "x"));
  EXPECT_FALSE(plat::fileFindInTree("", "x"));
}

TEST_F(FileTest, OverlongPathsFailWithTypedErrors) {
  // longName has a single 300-byte component, and longPath grows in 11-byte steps until it is at
  // least 5000 bytes; each throwing call must report ENAMETOOLONG for them.
  const std::string longName = at(std::string(300, 'n'));
  std::string longPath = dir_;
  while (longPath.size() < 5000)
    longPath += "/abcdefghij";
  expectSystemError([&] { plat::fileOpenFd(longName, O_RDONLY); }, ENAMETOOLONG, "fileOpenFd(");
  expectSystemError([&] { plat::fileOpenFd(longPath, O_RDONLY); }, ENAMETOOLONG, "fileOpenFd(");
  expectSystemError([&] { plat::mkDir(longPath, false, false); }, ENAMETOOLONG, "mkDir(");
  expectSystemError([&] { plat::pathMakeAbsolute(longName); }, ENAMETOOLONG, "realpath(");
  expectSystemError([&] { plat::fileExistsOrThrow(longPath); }, ENAMETOOLONG, "fileExists(");
  // A relative path of a few kilobytes under a deep directory still resolves.
  EXPECT_FALSE(plat::fileExists(longPath));
}

// --- opening, removing, renaming ---------------------------------------------------------

TEST_F(FileTest, OpensDescriptorsAndStreamsCloseOnExec) {
  writeFile(at("f"), "abc");
  // Descriptors from fileOpenFd carry FD_CLOEXEC, and so do streams from fileOpen; the mode passed
  // with O_CREAT is 0600, which umask 022 leaves unchanged.
  int fd = plat::fileOpenFd(at("f"), O_RDONLY);
  EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC);
  close(fd);
  FILE* file = plat::fileOpen(at("new"), O_RDWR | O_CREAT | O_EXCL, "w+", 0600);
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(fcntl(fileno(file), F_GETFD) & FD_CLOEXEC);
  EXPECT_EQ(modeOf(at("new")), 0600u);
  fclose(file);
  expectSystemError([&] { plat::fileOpenFd(at("missing"), O_RDONLY); }, ENOENT,
                    "fileOpenFd(" + at("missing") + "): ");
  errno = 0;
  EXPECT_EQ(plat::fileTryOpenFd(at("missing"), O_RDONLY), -1);
  EXPECT_EQ(errno, ENOENT);
}

TEST_F(FileTest, FailedStreamOpenClosesTheDescriptorAndKeepsTheError) {
  writeFile(at("f"), "abc");
  // dup returns the lowest free descriptor number; getting the same number before and after the
  // call shows that fileOpen closed the descriptor it opened when the stream could not be made.
  int before = dup(0);
  close(before);
  errno = 0;
  // A read-only descriptor cannot carry a stream for writing.
  EXPECT_EQ(plat::fileOpen(at("f"), O_RDONLY, "w"), nullptr);
  EXPECT_EQ(errno, EINVAL);
  int after = dup(0);
  close(after);
  EXPECT_EQ(before, after);  // no descriptor left open
}

TEST_F(FileTest, RemovesAndRenames) {
  writeFile(at("a"), "1");
  // The try forms return false on a missing source; the throwing forms report ENOENT, with both
  // paths in fileRename's message.
  plat::fileRename(at("a"), at("b"));
  EXPECT_FALSE(plat::fileExists(at("a")));
  EXPECT_TRUE(plat::fileExists(at("b")));
  EXPECT_FALSE(plat::fileTryRename(at("a"), at("c")));
  expectSystemError([&] { plat::fileRename(at("a"), at("c")); }, ENOENT,
                    "fileRename(" + at("a") + "," + at("c") + ")");
  EXPECT_TRUE(plat::fileTryRemove(at("b")));
  EXPECT_FALSE(plat::fileTryRemove(at("b")));
  expectSystemError([&] { plat::fileRemove(at("b")); }, ENOENT, "fileRemove(" + at("b") + ")");
}

// --- directories ----------------------------------------------------------------------------

TEST_F(FileTest, ChangesAndReadsTheCurrentDirectoryEvenWhenItIsLong) {
  plat::String old = plat::getCwd();
  std::string deep = dir_;
  // Nested 60-byte names are added until the path is at least 3000 bytes, so getCwd must return
  // the full path even at this length.
  while (deep.size() < 3000) {
    deep += "/" + std::string(60, 'd');
    ASSERT_TRUE(plat::mkDir(deep, false, false));
  }
  plat::chDir(deep);
  plat::String cwd = plat::getCwd();
  EXPECT_EQ(std::string(cwd.get()), deep);
  // tryChDir returns false for a missing directory, while chDir throws ENOENT naming the path.
  EXPECT_TRUE(plat::tryChDir(old.get()));
  EXPECT_FALSE(plat::tryChDir(at("missing")));
  expectSystemError([&] { plat::chDir(at("missing")); }, ENOENT, "chDir(" + at("missing") + ")");
}

TEST_F(FileTest, RemovesDirectoryTreesWithoutFollowingLinks) {
  ASSERT_TRUE(plat::mkDirs(at("t/a/b"), false, false));
  writeFile(at("t/a/b/f"));
  writeFile(at("t/g"));
  ASSERT_TRUE(plat::mkDir(at("outside"), false, false));
  writeFile(at("outside/keep"));
  // The link inside the tree points outside it; a recursive removal must delete the link itself
  // and leave outside/keep untouched.
  ASSERT_EQ(symlink(at("outside").c_str(), at("t/a/link").c_str()), 0);
  // A non-recursive rmDir of a directory with entries fails with ENOTEMPTY; once the tree is gone,
  // tryRmDir returns false.
  expectSystemError([&] { plat::rmDir(at("t"), false); }, ENOTEMPTY, "rmDir(" + at("t") + ")");
  EXPECT_TRUE(plat::rmDir(at("t"), true));
  EXPECT_FALSE(plat::fileExists(at("t")));
  EXPECT_TRUE(plat::fileExists(at("outside/keep")));
  EXPECT_FALSE(plat::tryRmDir(at("t"), true));
  EXPECT_TRUE(plat::tryRmDir(at("outside"), true));
}

TEST_F(FileTest, MakesDirectoriesPrivateOrShared) {
  // A true second argument gives mode 0700 instead of 0777 less the umask; the result is true only
  // when a directory was actually created.
  EXPECT_TRUE(plat::mkDir(at("p"), true, false));
  EXPECT_EQ(modeOf(at("p")), 0700u);
  EXPECT_TRUE(plat::mkDir(at("s"), false, false));
  EXPECT_EQ(modeOf(at("s")), 0755u);  // 0777 under the umask 022
  // An existing directory is not created again; fixing makes it private.
  EXPECT_FALSE(plat::mkDir(at("s"), true, false));
  EXPECT_EQ(modeOf(at("s")), 0755u);
  EXPECT_FALSE(plat::mkDir(at("s"), true, true));
  EXPECT_EQ(modeOf(at("s")), 0700u);
  writeFile(at("file"));
  // An existing non-directory gives EEXIST, and a missing parent gives ENOENT, because plain mkDir
  // creates only the last component.
  expectSystemError([&] { plat::mkDir(at("file"), false, false); }, EEXIST,
                    "mkDir(" + at("file") + ")");
  expectSystemError([&] { plat::mkDir(at("no/such"), false, false); }, ENOENT, "mkDir(");
}

TEST_F(FileTest, MakesMissingParentsFirst) {
  // Each missing parent is created with the same privacy as the leaf, 0700 here; the call returns
  // false when everything already exists, and a file used as a component fails with ENOTDIR.
  EXPECT_TRUE(plat::mkDirs(at("a/b/c"), true, false));
  EXPECT_TRUE(plat::fileIsDir(at("a/b/c")));
  EXPECT_EQ(modeOf(at("a")), 0700u);
  EXPECT_EQ(modeOf(at("a/b/c")), 0700u);
  EXPECT_FALSE(plat::mkDirs(at("a/b/c"), true, false));
  writeFile(at("f"));
  expectSystemError([&] { plat::mkDirs(at("f/x/y"), false, false); }, ENOTDIR, "mkDir(");
}

TEST_F(FileTest, NewDirectoryMatchesItsParent) {
  ASSERT_TRUE(plat::mkDir(at("parent"), false, false));
  // The parent has set-group-id plus group read and search bits. mkDirMatchParent copies that
  // mode, and the private form clears the group bits: 02750 becomes 02700. As root the parent is
  // also given to kNobody, so its owner and group carry over.
  chmod(at("parent").c_str(), 02750);
  if (getuid() == 0) {
    ASSERT_EQ(chown(at("parent").c_str(), kNobody, kNobody), 0);
  }
  EXPECT_TRUE(plat::mkDirMatchParent(at("parent/shared"), false));
  EXPECT_EQ(modeOf(at("parent/shared")), 02750u);
  EXPECT_TRUE(plat::mkDirMatchParent(at("parent/private"), true));
  EXPECT_EQ(modeOf(at("parent/private")), 02700u);
  if (getuid() == 0) {
    EXPECT_EQ(ownerOf(at("parent/shared")), kNobody);
    struct stat st;
    ASSERT_EQ(stat(at("parent/private").c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, kNobody);
  }
  // The call returns false for a directory that already exists.
  EXPECT_FALSE(plat::mkDirMatchParent(at("parent/shared"), false));
}

TEST_F(FileTest, UnprivilegedUserCannotCreateInAnotherUsersDirectory) {
  if (getuid() != 0)
    GTEST_SKIP() << "needs root to compare with an unprivileged user";
  ASSERT_TRUE(plat::mkDir(at("rootonly"), false, false));  // 0755, owned by root
  // Root may create inside it; the unprivileged user gets EACCES.
  EXPECT_TRUE(plat::mkDir(at("rootonly/byroot"), false, false));
  const std::string target = at("rootonly/bynobody");
  // The lambda's value comes back as rc: 0 means EACCES with a mkDir message, 1 means nothing was
  // thrown and 2 means some other error.
  int rc = runAsNobody([&] {
    try {
      plat::mkDir(target, false, false);
      return 1;
    } catch (const plat::SystemException& e) {
      return e.error() == EACCES && strstr(e.message(), "mkDir(") ? 0 : 2;
    }
  });
  EXPECT_EQ(rc, 0);
  EXPECT_FALSE(plat::fileExists(target));
  // An existing directory is still "not created" for the unprivileged user.
  EXPECT_EQ(runAsNobody([&] { return plat::mkDir(at("rootonly/byroot"), false, false) ? 1 : 0; }),
            0);
}

// --- permissions --------------------------------------------------------------------------------

TEST_F(FileTest, MakesFilesPrivateByPathDescriptorAndStream) {
  writeFile(at("a"));
  // Making a file private clears only the group and other bits: 04755 with 077 removed is 04700.
  chmod(at("a").c_str(), 04755);
  plat::fileMakePrivate(at("a"));
  EXPECT_EQ(modeOf(at("a")), 04700u);  // set-id and owner bits kept

  writeFile(at("b"));
  chmod(at("b").c_str(), 0666);
  int fd = open(at("b").c_str(), O_RDONLY);
  // The descriptor and stream forms change the open file itself, and here the path argument is
  // null.
  plat::fileMakePrivate(fd, nullptr);
  close(fd);
  EXPECT_EQ(modeOf(at("b")), 0600u);

  writeFile(at("c"));
  FILE* f = fopen(at("c").c_str(), "r");
  plat::fileMakePrivate(f, nullptr);
  fclose(f);
  EXPECT_EQ(modeOf(at("c")), 0600u);
  plat::fileMakePrivate(static_cast<FILE*>(nullptr), at("c"));  // already private: no change
  EXPECT_EQ(modeOf(at("c")), 0600u);

  expectSystemError([&] { plat::fileMakePrivate(at("missing")); }, ENOENT,
                    "fileMakePrivate/stat(" + at("missing") + ")");
  // The descriptor is invalid, yet the expected error is ENOENT with the stat prefix, which shows
  // the call reached the path here.
  expectSystemError([&] { plat::fileMakePrivate(-1 - 100, at("missing")); }, ENOENT,
                    "fileMakePrivate/stat(");
}

TEST_F(FileTest, AnotherUsersFileIsNeverTakenOverNotEvenByRoot) {
  if (getuid() != 0)
    GTEST_SKIP() << "needs root to compare with an unprivileged user";
  writeFile(at("theirs"));
  // Even root is refused with EPERM on a file another user owns; the message names both numeric
  // users, and the owner and mode stay unchanged.
  ASSERT_EQ(chown(at("theirs").c_str(), kNobody, kNobody), 0);
  expectSystemError([&] { plat::fileMakePrivate(at("theirs")); }, EPERM,
                    at("theirs") + ": refused: owned by user 65534, not by user 0");
  int fd = open(at("theirs").c_str(), O_RDONLY);
  expectSystemError([&] { plat::fileMakePrivate(fd, at("theirs")); }, EPERM, at("theirs") + ": refused: owned by");
  close(fd);
  EXPECT_EQ(ownerOf(at("theirs")), kNobody);
  EXPECT_EQ(modeOf(at("theirs")), 0644u);

  writeFile(at("roots"));  // 0644, owned by root
  const std::string path = at("roots");
  // The reverse case: the unprivileged user may not take over root's file either, and gets the
  // same refusal with the users swapped.
  int rc = runAsNobody([&] {
    try {
      plat::fileMakePrivate(path);
      return 1;
    } catch (const plat::SystemException& e) {
      return e.error() == EPERM && strstr(e.message(), ": refused: owned by user 0, not by user 65534") ? 0 : 2;
    }
  });
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(ownerOf(path), 0u);
  EXPECT_EQ(modeOf(path), 0644u);
}

// What a planted path points at: a shared folder holding a file, and a file.
struct Victims {
  std::string dir;
  std::string file;
};

// One way of putting something other than a plain directory at a path, with the call that must
// refuse it: error is the expected errno, and reason is the text expected after ": refused: ".
struct PlantedCase {
  const char* label;
  // Plants something at `path`, pointing at the victims where it is a link.
  std::function<void(const std::string& path, const Victims& v)> plant;
  // The call under test on `path`.
  std::function<void(const std::string& path)> call;
  int error;
  const char* reason;
};

TEST_F(FileTest, MakingPrivateNeverFollowsALinkOrTakesANonDirectoryForADirectory) {
  const Victims v{at("victim"), at("victim-file")};
  auto link = [](const char* to) {
    return [to](const std::string& path, const Victims& victims) {
      // "dir" and "file" select a victim; any other string is used as the target as it stands,
      // which gives a dangling link.
      const std::string target = std::string(to) == "dir" ? victims.dir : std::string(to) == "file" ? victims.file : to;
      ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
    };
  };
  // The true third argument makes mkDir and mkDirs fix an existing path to private, which is the
  // step that must refuse the planted entries.
  auto fixDir = [](const std::string& path) { plat::mkDir(path, true, true); };
  auto fixDirs = [](const std::string& path) { plat::mkDirs(path, true, true); };
  auto makePrivate = [](const std::string& path) { plat::fileMakePrivate(path); };
  // A link is refused with ELOOP whatever it points at, even nothing; a regular file is refused
  // with ENOTDIR; a trailing slash must not cause the link to be followed.
  const PlantedCase cases[] = {
      {"link to a folder", link("dir"), fixDir, ELOOP, "a symbolic link"},
      {"link to a folder, created with parents", link("dir"), fixDirs, ELOOP, "a symbolic link"},
      {"link to a file", link("file"), fixDir, ELOOP, "a symbolic link"},
      {"dangling link", link("/nonexistent/wyl"), fixDir, ELOOP, "a symbolic link"},
      {"regular file", [](const std::string& path, const Victims&) { writeFile(path, "data"); }, fixDir, ENOTDIR,
       "not a directory"},
      {"link with a trailing slash", link("dir"), [&](const std::string& path) { fixDir(path + "/"); }, ELOOP,
       "a symbolic link"},
      {"file made private through a link", link("file"), makePrivate, ELOOP, "a symbolic link"},
      {"folder made private through a link", link("dir"), makePrivate, ELOOP, "a symbolic link"},
  };
  for (const PlantedCase& c : cases) {
    SCOPED_TRACE(c.label);
    // The victims are recreated for each case, a 0755 directory and a 0644 file under umask 022,
    // and removed at the end of the loop so every case starts fresh.
    ASSERT_TRUE(plat::mkDir(v.dir, false, false));
    writeFile(v.dir + "/keep", "kept");
    writeFile(v.file, "victim");
    const std::string path = at("planted");
    c.plant(path, v);
    std::string message;
    try {
      c.call(path);
      ADD_FAILURE() << "not refused";
    } catch (const plat::SystemException& e) {
      message = e.message();
      EXPECT_EQ(e.error(), c.error) << message;
      // typeName gives the errno after "System/", for example "System/40" for an errno of 40.
      EXPECT_EQ(std::string(e.typeName()), "System/" + std::to_string(c.error));
    }
    EXPECT_NE(message.find(": refused: " + std::string(c.reason)), std::string::npos) << message;
    // rfind(path, 0) == 0 requires the message to begin with the planted path itself.
    EXPECT_EQ(message.rfind(path, 0), 0u) << "names the path: " << message;
    // Nothing that the planted path points at has changed.
    EXPECT_EQ(modeOf(v.dir), 0755u);
    EXPECT_EQ(modeOf(v.file), 0644u);
    EXPECT_EQ(plattest::readFile(v.dir + "/keep"), "kept");
    EXPECT_EQ(plattest::readFile(v.file), "victim");
    // Exactly one entry means nothing new was created in the victim folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(v.dir), std::filesystem::directory_iterator()), 1);
    EXPECT_TRUE(plat::tryRmDir(v.dir.c_str(), true));
    unlink(v.file.c_str());
    unlink(path.c_str());
  }
  // Without fixing, an existing link is only reported as there: nothing is
  // changed through it either.
  ASSERT_TRUE(plat::mkDir(v.dir, false, false));
  ASSERT_EQ(symlink(v.dir.c_str(), at("plain").c_str()), 0);
  // A link already at the path counts as "not created", so mkDir returns false and the victim
  // keeps mode 0755.
  EXPECT_FALSE(plat::mkDir(at("plain"), true, false));
  EXPECT_EQ(modeOf(v.dir), 0755u);
}

TEST_F(FileTest, AnotherUsersDirectoryIsRefusedAndKeepsOwnerAndMode) {
  if (getuid() != 0)
    GTEST_SKIP() << "needs root for two users' directories";
  ASSERT_TRUE(plat::mkDir(at("theirs"), false, false));
  ASSERT_EQ(chown(at("theirs").c_str(), kNobody, kNobody), 0);
  // Fixing another user's directory is refused just as for files, and the owner and mode are kept.
  expectSystemError([&] { plat::mkDir(at("theirs"), true, true); }, EPERM,
                    at("theirs") + ": refused: owned by user 65534, not by user 0");
  EXPECT_EQ(ownerOf(at("theirs")), kNobody);
  EXPECT_EQ(modeOf(at("theirs")), 0755u);

  ASSERT_TRUE(plat::mkDir(at("roots"), false, false));
  const std::string roots = at("roots");
  int rc = runAsNobody([&] {
    try {
      plat::mkDir(roots, true, true);
      return 1;
    } catch (const plat::SystemException& e) {
      return e.error() == EPERM && std::string(e.message()) == roots + ": refused: owned by user 0, not by user 65534"
                 ? 0
                 : 2;
    }
  });
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(ownerOf(roots), 0u);
  EXPECT_EQ(modeOf(roots), 0755u);
}

TEST_F(FileTest, CopiesPermissionsAndSetsTheStickyBit) {
  writeFile(at("src"));
  chmod(at("src").c_str(), 0640);
  writeFile(at("dst"));
  FILE* f = fopen(at("dst").c_str(), "r");
  // fileCopyPerms gives the open file the source's mode, 0640 here; it returns false when the
  // source cannot be stat'd (missing, or ENOTDIR), but throws when fchmod fails on descriptor -1.
  EXPECT_TRUE(plat::fileCopyPerms(at("src"), f));
  EXPECT_EQ(modeOf(at("dst")), 0640u);
  EXPECT_FALSE(plat::fileCopyPerms(at("missing"), f));
  EXPECT_FALSE(plat::fileCopyPerms(at("src/below"), fileno(f)));
  fclose(f);
  expectSystemError([&] { plat::fileCopyPerms(at("src"), -1); }, EBADF, "fileCopyPerms/fchmod");

  ASSERT_TRUE(plat::mkDir(at("d"), false, false));
  // fileMakeSticky adds 01000 to the existing mode, so 0755 becomes 01755; a second call changes
  // nothing.
  plat::fileMakeSticky(at("d"));
  EXPECT_EQ(modeOf(at("d")), 01755u);
  plat::fileMakeSticky(at("d"));
  EXPECT_EQ(modeOf(at("d")), 01755u);
  expectSystemError([&] { plat::fileMakeSticky(at("missing")); }, ENOENT,
                    "fileMakeSticky/stat(" + at("missing") + ")");
}

TEST_F(FileTest, ComparesADescriptorWithAPath) {
  writeFile(at("a"));
  writeFile(at("b"));
  ASSERT_EQ(link(at("a").c_str(), at("hard").c_str()), 0);
  int fd = open(at("a").c_str(), O_RDONLY);
  // A hard link shares the inode, so the check compares file identity and not names; a missing
  // path gives false, and a closed descriptor gives EBADF from fstat.
  EXPECT_TRUE(plat::fileIsSameAsFd(fd, at("a")));
  EXPECT_TRUE(plat::fileIsSameAsFd(fd, at("hard")));
  EXPECT_FALSE(plat::fileIsSameAsFd(fd, at("b")));
  EXPECT_FALSE(plat::fileIsSameAsFd(fd, at("missing")));
  close(fd);
  expectSystemError([&] { plat::fileIsSameAsFd(fd, at("a")); }, EBADF, "fileIsSameAsFd/fstat");
}

// --- streams and locks -----------------------------------------------------------------------

TEST_F(FileTest, TruncatesSeeksAndMeasuresStreams) {
  writeFile(at("f"), "0123456789");
  FILE* f = fopen(at("f").c_str(), "r+");
  ASSERT_NE(f, nullptr);
  plat::fileSeek(f, 3, SEEK_SET);
  EXPECT_EQ(plat::fileTell(f), 3);
  // fileStreamSize reports the size without moving the position; after truncating to 4 bytes the
  // size is 4, a seek before the start fails with EINVAL, and a read-only stream cannot be
  // truncated.
  EXPECT_EQ(plat::fileStreamSize(f), 10);
  EXPECT_EQ(plat::fileTell(f), 3);  // position kept
  plat::fileTruncate(f, 4);
  EXPECT_EQ(plat::fileStreamSize(f), 4);
  EXPECT_FALSE(plat::fileTrySeek(f, -100, SEEK_SET));
  expectSystemError([&] { plat::fileSeek(f, -100, SEEK_SET); }, EINVAL, "fileSeek");
  fclose(f);
  f = fopen(at("f").c_str(), "r");
  expectSystemError([&] { plat::fileTruncate(f, 0); }, EINVAL, "fileTruncate()");
  fclose(f);
}

TEST_F(FileTest, ReadsUntilTheEndOfAFile) {
  writeFile(at("f"), "abcdef");
  FILE* f = fopen(at("f").c_str(), "r");
  ASSERT_NE(f, nullptr);
  char buf[4];
  // fileRead returns short counts near the end and 0 for a zero-length request; a read that gets
  // no bytes when some were asked for throws rdr::EndOfStream.
  EXPECT_EQ(plat::fileRead(f, buf, 4), 4u);
  EXPECT_EQ(std::string(buf, 4), "abcd");
  EXPECT_EQ(plat::fileRead(f, buf, 4), 2u);
  EXPECT_EQ(std::string(buf, 2), "ef");
  EXPECT_EQ(plat::fileRead(f, buf, 0), 0u);
  try {
    plat::fileRead(f, buf, 4);
    ADD_FAILURE() << "no exception";
  } catch (const rdr::EndOfStream& e) {
    EXPECT_STREQ(e.message(), "End of file");
    EXPECT_STREQ(e.typeName(), "EndOfStream");
  }
  fclose(f);
  // Reading a stream opened only for writing is an error, not the end.
  f = fopen(at("f").c_str(), "a");
  try {
    plat::fileRead(f, buf, 4);
    ADD_FAILURE() << "no exception";
  } catch (const rdr::EndOfStream&) {
    ADD_FAILURE() << "error reported as the end of the file";
  } catch (const plat::SystemException& e) {
    EXPECT_EQ(e.error(), EBADF);
    EXPECT_EQ(std::string(e.message()).substr(0, 24), "reading from file failed");
  }
  fclose(f);
}

TEST_F(FileTest, LockWithoutWaitingFailsWhileAnotherProcessHoldsIt) {
  writeFile(at("lock"));
  FILE* mine = fopen(at("lock").c_str(), "r+");
  ASSERT_NE(mine, nullptr);
  int toChild[2];
  int fromChild[2];
  ASSERT_EQ(pipe(toChild), 0);
  ASSERT_EQ(pipe(fromChild), 0);
  const std::string path = at("lock");
  // Flushing every stdio buffer before fork keeps pending output from being written twice, once by
  // each process.
  fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    FILE* theirs = fopen(path.c_str(), "r+");
    // The child takes the lock without waiting, reports 'L' or 'F' through the pipe, then blocks
    // on the other pipe, holding the lock until the parent writes.
    bool locked = theirs && plat::fileLock(theirs, false);
    char c = locked ? 'L' : 'F';
    (void)!write(fromChild[1], &c, 1);
    (void)!read(toChild[0], &c, 1);  // hold until told
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(fromChild[0], &c, 1), 1);
  ASSERT_EQ(c, 'L');
  // While the child holds the lock, the non-waiting form returns false; after the parent's byte
  // the child exits and its lock is released.
  EXPECT_FALSE(plat::fileLock(mine, false));
  ASSERT_EQ(write(toChild[1], "x", 1), 1);
  // The waiting form gets it once the other process has gone.
  EXPECT_TRUE(plat::fileLock(mine, true));
  plat::fileUnlock(mine);
  // Once the child has been reaped, the lock is free again and the non-waiting form succeeds.
  waitpid(pid, nullptr, 0);
  EXPECT_TRUE(plat::fileLock(mine, false));
  plat::fileUnlock(mine);
  fclose(mine);
  for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]})
    close(fd);
}

// --- finding and naming files --------------------------------------------------------------

TEST_F(FileTest, FindsTheFirstDirectoryHoldingAName) {
  ASSERT_TRUE(plat::mkDir(at("one"), false, false));
  // A trailing slash on "two/" still gives "two/x"; the first listed directory that holds the name
  // wins even though "three" holds it too, and no match or an empty list gives an empty String.
  ASSERT_TRUE(plat::mkDir(at("two/"), false, false));
  ASSERT_TRUE(plat::mkDir(at("three"), false, false));
  writeFile(at("two/x"));
  writeFile(at("three/x"));
  plat::String hit = plat::fileFindInDirs({at("one"), at("two/"), at("three")}, "x");
  EXPECT_STREQ(hit.get(), at("two/x").c_str());
  EXPECT_FALSE(plat::fileFindInDirs({at("one")}, "x"));
  EXPECT_FALSE(plat::fileFindInDirs({}, "x"));
}

TEST_F(FileTest, FindsANameDeepInATreeAndSurvivesLinkCycles) {
  ASSERT_TRUE(plat::mkDirs(at("tree/a/b/c"), false, false));
  ASSERT_TRUE(plat::mkDirs(at("tree/d"), false, false));
  writeFile(at("tree/a/b/c/target.cfg"));
  // "up" leads back to the tree root, so a search that followed it would go round; the search must
  // still end and find the file.
  ASSERT_EQ(symlink("..", at("tree/d/up").c_str()), 0);  // a cycle
  plat::String hit = plat::fileFindInTree(at("tree"), "target.cfg");
  EXPECT_STREQ(hit.get(), at("tree/a/b/c/target.cfg").c_str());
  EXPECT_FALSE(plat::fileFindInTree(at("tree"), "absent"));
  EXPECT_FALSE(plat::fileFindInTree(at("missing"), "target.cfg"));
}

TEST_F(FileTest, FindInTreeGivesNothingWhenASubDirectoryCannotBeListed) {
  if (getuid() != 0)
    GTEST_SKIP() << "needs root to compare with an unprivileged user";
  ASSERT_TRUE(plat::mkDirs(at("tree/closed"), false, false));
  writeFile(at("tree/closed/name"));
  // With mode 0 the unprivileged user cannot list closed; root still finds the file, but for
  // nobody the whole search gives nothing rather than a partial answer.
  chmod(at("tree/closed").c_str(), 0);
  // Root lists every directory; the unprivileged user hits an enumeration error.
  EXPECT_STREQ(plat::fileFindInTree(at("tree"), "name").get(), at("tree/closed/name").c_str());
  const std::string tree = at("tree");
  EXPECT_EQ(runAsNobody([&] { return plat::fileFindInTree(tree, "name") ? 1 : 0; }), 0);
}

TEST_F(FileTest, MakesUniqueFileNames) {
  // With log.txt and log(1).txt taken, the counter goes to 2 before the extension; a slash or a
  // tab in the name becomes '-', and a free name comes back unchanged.
  writeFile(at("log.txt"));
  writeFile(at("log(1).txt"));
  struct Case {
    const char* name;
    const char* expected;
  } cases[] = {
      {"log.txt", "log(2).txt"},
      {"fresh.txt", "fresh.txt"},
      {"a/b.txt", "a-b.txt"},
      {"noext", "noext"},
      {"tab\tname", "tab-name"},
  };
  for (const Case& c : cases) {
    plat::String name = plat::fileUniqueName(dir_, c.name, "(", ")", 99);
    EXPECT_EQ(std::string(name.get()), at(c.expected)) << c.name;
  }
  writeFile(at("noext"));
  // With no extension the prefix, counter and suffix are added at the end, so "_" and "" give
  // noext_1.
  EXPECT_EQ(std::string(plat::fileUniqueName(dir_, "noext", "_", "", 5).get()), at("noext_1"));
}

TEST_F(FileTest, GivesUpAfterTheMaximumCount) {
  writeFile(at("x.log"));
  writeFile(at("x(1).log"));
  writeFile(at("x(2).log"));
  // A maximum of 3 still allows x(3).log; with counters 1 and 2 taken, a maximum of 2 throws, and
  // so do 0 and -1.
  EXPECT_EQ(std::string(plat::fileUniqueName(dir_, "x.log", "(", ")", 3).get()), at("x(3).log"));
  for (int max : {2, 0, -1}) {
    try {
      plat::fileUniqueName(dir_, "x.log", "(", ")", max);
      ADD_FAILURE() << "no exception for max " << max;
    } catch (const plat::Exception& e) {
      EXPECT_STREQ(e.message(), "Too many files with same name");
    }
  }
  // A negative maximum refuses even a free name.
  EXPECT_THROW(plat::fileUniqueName(dir_, "free.log", "(", ")", -1), plat::Exception);
}

TEST(CheckCall, PassesResultsAndThrowsOnNegativeOnes) {
  // checkCall returns non-negative values unchanged; -1 throws a SystemException with the current
  // errno and the printf-style formatted message.
  EXPECT_EQ(plat::checkCall(7, "call"), 7);
  EXPECT_EQ(plat::checkCall(0, "call"), 0);
  errno = EBADF;
  expectSystemError([] { plat::checkCall(-1, "close(%d)", 42); }, EBADF, "close(42)");
}

// --- canonical paths ------------------------------------------------------------------------------

TEST_F(FileTest, ResolvesRelativePathsAndLinks) {
  // rel is a relative link resolved against its own directory, abs is absolute, and up goes from
  // real/sub through ../sub back to f.
  ASSERT_TRUE(plat::mkDirs(at("real/sub"), false, false));
  writeFile(at("real/sub/f"));
  ASSERT_EQ(symlink("real/sub", at("rel").c_str()), 0);
  ASSERT_EQ(symlink(at("real").c_str(), at("abs").c_str()), 0);
  ASSERT_EQ(symlink("../sub/f", at("real/sub/up").c_str()), 0);
  struct Case {
    std::string input;
    std::string expected;
  } cases[] = {
      {at("rel/f"), at("real/sub/f")},
      {at("abs/sub/f"), at("real/sub/f")},
      {at("abs/sub/up"), at("real/sub/f")},
      {at("real/./sub//f"), at("real/sub/f")},
      {at("real/sub/../sub/f"), at("real/sub/f")},
      {"/", "/"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(std::string(plat::pathMakeAbsolute(c.input).get()), c.expected) << c.input;

  plat::String old = plat::getCwd();
  // Relative inputs resolve against the current directory: "../rel" becomes dir_/rel, which the
  // link turns into real/sub.
  plat::chDir(at("real"));
  EXPECT_EQ(std::string(plat::pathMakeAbsolute("sub/f").get()), at("real/sub/f"));
  EXPECT_EQ(std::string(plat::pathMakeAbsolute("../rel").get()), at("real/sub"));
  plat::chDir(old.get());
}

TEST_F(FileTest, ResolvingReportsLoopsMissingPartsAndFilesUsedAsDirectories) {
  // A chain of 20 links resolves; 21 are too many.
  writeFile(at("end"));
  std::string previous = at("end");
  for (int i = 1; i <= 21; ++i) {
    std::string link = at("l" + std::to_string(i));
    ASSERT_EQ(symlink(previous.c_str(), link.c_str()), 0);
    previous = link;
  }
  EXPECT_EQ(std::string(plat::pathMakeAbsolute(at("l20")).get()), at("end"));
  expectSystemError([&] { plat::pathMakeAbsolute(at("l21")); }, ELOOP, "realpath(" + at("l21") + ")");
  // Two links pointing at each other give ELOOP, a file used as a directory gives ENOTDIR, and a
  // missing component or a dangling link gives ENOENT.
  ASSERT_EQ(symlink("loopb", at("loopa").c_str()), 0);
  ASSERT_EQ(symlink("loopa", at("loopb").c_str()), 0);
  expectSystemError([&] { plat::pathMakeAbsolute(at("loopa/x")); }, ELOOP, "realpath(");
  expectSystemError([&] { plat::pathMakeAbsolute("/etc/passwd/x"); }, ENOTDIR,
                    "realpath(/etc/passwd/x)");
  expectSystemError([&] { plat::pathMakeAbsolute(at("missing/x")); }, ENOENT, "realpath(");
  ASSERT_EQ(symlink(at("gone").c_str(), at("dangling").c_str()), 0);
  expectSystemError([&] { plat::pathMakeAbsolute(at("dangling")); }, ENOENT, "realpath(");
}

// --- secure paths ------------------------------------------------------------------------------

TEST_F(FileTest, SecurePathAcceptsRootOwnedTreesAndRefusesWritableOnes) {
  if (getuid() != 0)
    GTEST_SKIP() << "the system directories are expected to belong to root";
  // pathSecure returns the resolved path for a root-owned tree; /tmp is world-writable, so a file
  // under it is refused, and the message names /tmp.
  EXPECT_STREQ(plat::pathSecure("/", nullptr).get(), "/");
  EXPECT_STREQ(plat::pathSecure("/usr/bin/env", nullptr).get(),
               plat::pathMakeAbsolute("/usr/bin/env").get());
  writeFile(at("f"));
  // /tmp is writable by everyone.
  try {
    plat::pathSecure(at("f"), nullptr);
    ADD_FAILURE() << "no exception";
  } catch (const plat::Exception& e) {
    EXPECT_STREQ(e.message(), "/tmp: permissions are not restrictive enough");
  }
  try {
    // With a second argument and a missing path, the message says the path must be created and
    // point to that target.
    plat::pathSecure(at("missing"), "/usr/bin/env");
    ADD_FAILURE() << "no exception";
  } catch (const plat::Exception& e) {
    EXPECT_EQ(std::string(e.message()), at("missing") + " must be created and point to /usr/bin/env");
  }
}

TEST_F(FileTest, SecurePathNamesTheFirstUntrustedDirectory) {
  if (getuid() != 0)
    GTEST_SKIP() << "needs root for a private mount namespace";
  // In a child with its own mount namespace, a fresh root-owned /tmp stands in
  // for a trusted tree; the machine's /tmp is not touched.
  int rc = runInChild([] {
    // A new mount namespace with private propagation keeps the tmpfs mounted over /tmp inside this
    // child; 77 means this is not possible here, and the test is skipped.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", "/tmp", "tmpfs", 0, "mode=0755") != 0)
      return 77;
    umask(022);
    // Under a root-owned /tmp/a are a good directory, a 0777 one and one owned by kNobody; each
    // refusal must name the first untrusted directory on the way down.
    if (!plat::mkDirs("/tmp/a/ok", false, false) || !plat::mkDirs("/tmp/a/open/x", false, false) ||
        !plat::mkDirs("/tmp/a/theirs/x", false, false))
      return 10;
    chmod("/tmp/a/open", 0777);
    if (chown("/tmp/a/theirs", kNobody, 0) != 0)
      return 11;
    if (symlink("/tmp/a/ok", "/tmp/a/link") != 0)
      return 12;
    // Returns "" on success, so a path that is wrongly accepted fails the comparison below.
    auto message = [](const char* path) -> std::string {
      try {
        plat::pathSecure(path, nullptr);
        return "";
      } catch (const plat::Exception& e) {
        return e.message();
      }
    };
    // The link is resolved first, so the path checked and returned is /tmp/a/ok.
    if (strcmp(plat::pathSecure("/tmp/a/link", nullptr).get(), "/tmp/a/ok") != 0)
      return 13;
    if (message("/tmp/a/open/x") != "/tmp/a/open: permissions are not restrictive enough")
      return 14;
    if (message("/tmp/a/theirs/x") != "/tmp/a/theirs: permissions are not restrictive enough")
      return 15;
    // Making /tmp/a group-writable moves the refusal up to /tmp/a, even for the good directory
    // below it.
    chmod("/tmp/a", 0775);  // group-writable
    if (message("/tmp/a/ok") != "/tmp/a: permissions are not restrictive enough")
      return 16;
    return 0;
  });
  if (rc == 77)
    GTEST_SKIP() << "no private mount namespace here";
  // Each distinct non-zero code from the child identifies the step that failed.
  EXPECT_EQ(rc, 0);
}

}  // namespace
