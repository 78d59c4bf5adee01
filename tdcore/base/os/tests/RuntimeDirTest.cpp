/*
 * Tests the per-owner runtime directories under /tmp: creation with mode 0700, naming of other
 * owners' directories, socket paths, entry matching, owner parsing, stale-socket cleaning, and
 * refusal of directories that are links or belong to someone else. The fixture's OwnRuntimeDirs
 * supplies the component, and dirOf gives the expected directory for an owner. Refusal tests run
 * in a child through inChild or asNobody. There, refusedEverywhere checks every entry point and
 * the log, while FolderState snapshots the folder to show it was left unchanged.
 */
#include "os/RuntimeDir.h"

#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ChildTestUtil.h"
#include "plat/Exception.h"
#include "plat/File.h"
#include "plat/LogCapture.h"
#include "plat/SharedMem.h"

namespace {

// A path component of this test process's own, so that its runtime
// directories (/tmp/.<component>-<owner>) are not anybody else's; removed at
// the end of each test.
class RuntimeDirTest : public ::testing::Test {
protected:
  const std::string& component() const { return runtime_.component(); }
  std::string dirOf(const std::string& owner) const { return runtime_.dirOf(owner); }
  // The own directory is named after the effective uid as a number.
  std::string ownDir() const { return dirOf(std::to_string(geteuid())); }

  // The first string is the program name that prefixes socket names, as the path checks expect.
  testutil::OwnRuntimeDirs runtime_{"vedizavov-e11-zirerev", "tdrt"};
};

TEST_F(RuntimeDirTest, OwnDirectoryIsCreatedPrivate) {
  // The directory must not exist before the first call creates it.
  ASSERT_NE(access(ownDir().c_str(), F_OK), 0);
  plat::String dir = os::getRuntimeDir(nullptr);
  EXPECT_EQ(std::string(dir.get()), ownDir());
  struct stat st;
  ASSERT_EQ(lstat(dir.get(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // An existing directory is made private again.
  chmod(dir.get(), 0755);
  os::getRuntimeDir(nullptr);
  ASSERT_EQ(lstat(dir.get(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(RuntimeDirTest, OtherOwnersDirectoriesAreOnlyNamed) {
  // Another owner's directory is named but not created.
  EXPECT_EQ(std::string(os::getRuntimeDir("alice").get()), dirOf("alice"));
  EXPECT_NE(access(dirOf("alice").c_str(), F_OK), 0);
  EXPECT_STREQ(os::getRuntimeBaseDir(), "/tmp");
}

TEST_F(RuntimeDirTest, UnprivilegedUserGetsADirectoryOfItsOwn) {
  // 65534 is the uid that asNobody runs as.
  std::string expected = dirOf("65534");
  int rc = testutil::asNobody([&] {
    plat::String dir = os::getRuntimeDir(nullptr);
    struct stat st;
    if (expected != dir.get() || lstat(dir.get(), &st) != 0)
      return 1;
    // 1 means a wrong path or no directory; 2 means a wrong owner or mode.
    return st.st_uid == 65534 && (st.st_mode & 0777) == 0700 ? 0 : 2;
  });
  EXPECT_EQ(rc, 0);
}

TEST_F(RuntimeDirTest, BuildsSocketPathsWithOptionalSuffixes) {
  const std::string pid = std::to_string(getpid());
  struct Case {
    long long id;
    int n;
    std::string suffix;
  };
  // An id of -1 stands for this process's pid. The n part is dropped when n is -1, and there is no
  // suffix when id is 0 and n is 0 or -1. Example: {-1, 3} gives ".<pid>.3" and {7, -1} gives
  // ".7".
  const Case cases[] = {
      {0, 0, ""},      {0, -1, ""},         {0, 2, ".0.2"},          {5, 0, ".5.0"},
      {7, -1, ".7"},   {-1, 0, "." + pid + ".0"}, {-1, -1, "." + pid}, {-1, 3, "." + pid + ".3"},
  };
  for (const Case& c : cases) {
    plat::String path = os::getRuntimePath("CtrlComms", nullptr, nullptr, c.id, c.n);
    EXPECT_EQ(std::string(path.get()), ownDir() + "/vedizavov-e11-zirerev.CtrlComms" + c.suffix)
        << c.id << " " << c.n;
  }
  // An explicit owner and program give dirOf(owner)/<program>.<name>, with no suffix for 0, 0.
  EXPECT_EQ(std::string(os::getRuntimePath("launchpipe", "wylservice", "other", 0, 0).get()),
            dirOf("wylservice") + "/other.launchpipe");
}

TEST_F(RuntimeDirTest, MatchesEntriesByProgramAndPurpose) {
  struct Case {
    const char* entry;
    const char* name;
    const char* app;
    bool expected;
  };
  // An entry matches as "<app>.<name>" with any further suffix, and a null name or app matches
  // anything there. "prog" alone matches only with a null name. "progCtrlComms" fails because no
  // dot follows the program.
  const Case cases[] = {
      {"prog.CtrlComms.5.0", "CtrlComms", "prog", true},
      {"prog.CtrlComms", "CtrlComms", "prog", true},
      {"prog.CtrlComms.5.0", nullptr, "prog", true},
      {"prog.CtrlComms.5.0", "CtrlComms", nullptr, true},
      {"prog.CtrlComms.5.0", nullptr, nullptr, true},
      {"prog.launchpipe", "CtrlComms", "prog", false},
      {"other.CtrlComms", "CtrlComms", "prog", false},
      {"prog", "CtrlComms", "prog", false},
      {"prog", nullptr, "prog", true},
      {"progCtrlComms", nullptr, "prog", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(os::runtimeNameMatches(c.entry, c.name, c.app), c.expected) << c.entry;
}

TEST_F(RuntimeDirTest, RecognisesRuntimeDirectoriesByPrefix) {
  const std::string prefix = "." + component() + "-";
  struct Case {
    std::string entry;
    const char* owner;
  };
  // The owner is whatever follows ".<component>-", possibly empty. Without the dash, or with
  // another prefix, the result is null.
  const Case cases[] = {
      {prefix + "1000", "1000"}, {prefix + "alice", "alice"}, {prefix, ""},
      {"." + component() + "1000", nullptr}, {"wyl-1000", nullptr}, {".X11-unix", nullptr},
  };
  for (const Case& c : cases) {
    plat::String owner = os::runtimeDirOwner(c.entry.c_str());
    if (c.owner)
      EXPECT_STREQ(owner.get(), c.owner) << c.entry;
    else
      EXPECT_EQ(owner.get(), nullptr) << c.entry;
  }
}

TEST_F(RuntimeDirTest, ParsesOwnersAsUids) {
  struct Case {
    const char* text;
    uid_t expected;
  };
  // Negative values down to -2147483648 wrap into uid_t; for example "-1" gives 4294967295.
  const Case cases[] = {{"0", 0}, {"1000", 1000}, {"4294967295", 4294967295u}, {"-1", static_cast<uid_t>(-1)},
                        {"-2147483648", static_cast<uid_t>(-2147483648LL)}};
  for (const Case& c : cases) {
    uid_t out = 7;
    EXPECT_EQ(os::parseUid(&out, c.text), c.expected) << c.text;
    EXPECT_EQ(out, c.expected) << c.text;
  }
  // Null text means the effective uid.
  EXPECT_EQ(os::parseUid(nullptr, nullptr), geteuid());
  // Empty text, trailing characters, values outside the range and account names all throw.
  for (const char* bad : {"", "12a", "4294967296", "-2147483649", "alice"})
    EXPECT_THROW(os::parseUid(nullptr, bad), plat::Exception) << bad;
}

TEST_F(RuntimeDirTest, SharedMemoryUsesTheOwnRuntimeDirectory) {
  // The os library installs its provider before main: creating a POSIX
  // segment puts its marker under the caller's runtime directory.
  auto mem = plat::SharedMemPosix::create(4096);
  ASSERT_TRUE(mem);
  struct stat st;
  // The shm marker must sit under the own directory.
  EXPECT_EQ(stat((ownDir() + "/shm").c_str(), &st), 0);
}

}  // namespace

namespace {

// A socket file at path: with a listener when live, else left behind by a
// server that has gone. Returns the listening descriptor (or -1).
int makeSocket(const std::string& path, bool live) {
  // Binding creates the socket file. Closing it without unlinking leaves a file that nothing
  // listens on, which is what makes a socket stale.
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The address is zeroed, and copying at most size-1 bytes keeps a terminating NUL.
  strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << path;
  EXPECT_EQ(listen(fd, 4), 0);
  if (live)
    return fd;
  close(fd);
  return -1;
}

bool exists(const std::string& path) {
  struct stat st;
  // lstat, so a link counts as existing without being followed.
  return lstat(path.c_str(), &st) == 0;
}

TEST_F(RuntimeDirTest, CleaningRemovesOnlyStaleSockets) {
  std::string dir = os::getRuntimeDir(nullptr).get();
  testutil::TempDir elsewhere;
  // Setup: .1 is live, .2 is stale, then another program's and another purpose's stale sockets, a
  // regular file, and .4, a link to a stale socket outside the directory.
  int live = makeSocket(dir + "/prog.CtrlComms.1", true);
  makeSocket(dir + "/prog.CtrlComms.2", false);
  makeSocket(dir + "/other.CtrlComms.2", false);
  makeSocket(dir + "/prog.launchpipe.2", false);
  testutil::writeFile(dir + "/prog.CtrlComms.3", "not a socket");
  makeSocket(elsewhere.file("stale"), false);
  ASSERT_EQ(symlink(elsewhere.file("stale").c_str(), (dir + "/prog.CtrlComms.4").c_str()), 0);

  os::removeAllStaleSockets("CtrlComms", "prog");
  EXPECT_TRUE(exists(dir + "/prog.CtrlComms.1"));
  // Only prog.CtrlComms.2 goes. The link is neither removed nor followed, so its target stays.
  EXPECT_FALSE(exists(dir + "/prog.CtrlComms.2"));
  EXPECT_TRUE(exists(dir + "/other.CtrlComms.2"));
  EXPECT_TRUE(exists(dir + "/prog.launchpipe.2"));
  EXPECT_TRUE(exists(dir + "/prog.CtrlComms.3"));
  EXPECT_TRUE(exists(dir + "/prog.CtrlComms.4"));
  EXPECT_TRUE(exists(elsewhere.file("stale")));

  // Without a name or program every stale socket goes.
  os::removeStaleSockets(dir.c_str(), nullptr, nullptr);
  // Live sockets survive even the unfiltered clean.
  EXPECT_TRUE(exists(dir + "/prog.CtrlComms.1"));
  EXPECT_FALSE(exists(dir + "/other.CtrlComms.2"));
  EXPECT_FALSE(exists(dir + "/prog.launchpipe.2"));
  EXPECT_TRUE(exists(elsewhere.file("stale")));
  close(live);
  // A directory that does not exist must not throw.
  os::removeStaleSockets((dir + "/missing").c_str(), nullptr, nullptr);
}

TEST_F(RuntimeDirTest, RootFollowsNoLinkedRuntimeDirectory) {
  if (geteuid() != 0)
    GTEST_SKIP() << "needs root";
  testutil::TempDir target;
  makeSocket(target.file("prog.CtrlComms"), false);
  std::string linked = dirOf("linked");
  ASSERT_EQ(symlink(target.path().c_str(), linked.c_str()), 0);
  std::string real = dirOf("real");
  ASSERT_EQ(mkdir(real.c_str(), 0700), 0);
  makeSocket(real + "/prog.CtrlComms", false);

  // As root, cleaning reaches the "real" owner's directory, but not the target behind the linked
  // one.
  os::removeAllStaleSockets("CtrlComms", "prog");
  EXPECT_TRUE(exists(target.file("prog.CtrlComms")));
  EXPECT_FALSE(exists(real + "/prog.CtrlComms"));
}

TEST_F(RuntimeDirTest, UnprivilegedCleaningStaysInItsOwnDirectory) {
  if (geteuid() != 0)
    GTEST_SKIP() << "needs root to prepare two users' directories";
  std::string rootDir = os::getRuntimeDir(nullptr).get();
  makeSocket(rootDir + "/prog.CtrlComms", false);
  std::string nobodyDir = dirOf("65534");
  ASSERT_EQ(mkdir(nobodyDir.c_str(), 0700), 0);
  makeSocket(nobodyDir + "/prog.CtrlComms", false);
  ASSERT_EQ(chown(nobodyDir.c_str(), 65534, 65534), 0);
  ASSERT_EQ(chown((nobodyDir + "/prog.CtrlComms").c_str(), 65534, 65534), 0);

  // The unprivileged cleaner removes its own stale socket; root's identical one stays.
  int rc = testutil::asNobody([] {
    os::removeAllStaleSockets("CtrlComms", "prog");
    return 0;
  });
  EXPECT_EQ(rc, 0);
  EXPECT_FALSE(exists(nobodyDir + "/prog.CtrlComms"));
  EXPECT_TRUE(exists(rootDir + "/prog.CtrlComms"));
}

}  // namespace

namespace {

// What a refused runtime directory must leave as it found it.
struct FolderState {
  // mode keeps the set-uid, set-gid and sticky bits (07777) as well as the permissions.
  mode_t mode = 0;
  uid_t owner = 0;
  std::vector<std::string> entries;
  // The defaulted comparison covers mode, owner and the sorted entry list.
  bool operator==(const FolderState&) const = default;
};

FolderState folderState(const std::string& dir) {
  FolderState s;
  struct stat st;
  if (lstat(dir.c_str(), &st) == 0) {
    s.mode = st.st_mode & 07777;
    s.owner = st.st_uid;
  }
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      // "." and ".." are skipped; strcmp's nonzero result is used as true.
      if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, ".."))
        s.entries.emplace_back(e->d_name);
    }
    closedir(d);
  }
  // Sorting makes the comparison independent of readdir's order.
  std::sort(s.entries.begin(), s.entries.end());
  return s;
}

// In the calling process, whose own runtime directory `dir` is refused for
// `reason`: 0 when every way of asking for it reports the refusal, the
// refusal is logged exactly once, and cleaning and shared memory do without
// the directory; otherwise the number of the first check that failed.
int refusedEverywhere(const std::string& dir, const std::string& reason) {
  plat::LogCapture capture("RuntimeDir");
  const std::string expected = dir + ": refused: " + reason;
  // Both attempts must throw the same message, yet the refusal may be logged only once.
  for (int attempt = 0; attempt < 2; attempt++) {
    try {
      os::getRuntimeDir(nullptr);
      return 1;
    } catch (const plat::PathRefused& e) {
      if (e.message() != expected)
        return 2;
    }
  }
  try {
    // The one-argument form defaults to the refused own directory, so it must throw too.
    os::getRuntimePath("CtrlComms");
    return 3;
  } catch (const plat::PathRefused&) {
  }
  try {
    // Cleaning must carry on without the directory rather than throw.
    os::removeAllStaleSockets("CtrlComms", nullptr);
  } catch (const plat::Exception&) {
    return 4;
  }
  try {
    // Shared memory needs the directory, so its creation must fail.
    plat::SharedMemPosix::create(4096);
    return 5;
  } catch (const plat::Exception&) {
  }
  const std::vector<std::string> lines = capture.texts();
  if (lines.size() != 1 || lines[0] != "no runtime directory: " + expected)
    return 6;
  return 0;
}

TEST_F(RuntimeDirTest, APlantedLinkIsNeverFollowedAndTheDirectoryIsUnavailable) {
  // The victim: a shared folder of the user who runs the program.
  testutil::TempDir victim;
  testutil::writeFile(victim.file("keep"), "kept");
  chmod(victim.path().c_str(), 0755);
  const std::string own = ownDir();
  // The own directory's name is planted as a link to the victim folder.
  ASSERT_EQ(symlink(victim.path().c_str(), own.c_str()), 0);
  const FolderState before = folderState(victim.path());
  // Runs in a child, so the refusal it records and logs stays out of this test process.
  EXPECT_EQ(testutil::inChild([&] { return refusedEverywhere(own, "a symbolic link"); }), 0);
  // Mode, owner and entries must all be as they were, so nothing was made or changed through the
  // link.
  EXPECT_EQ(folderState(victim.path()), before);

  // The rest needs root to prepare another user's files.
  if (geteuid() != 0)
    return;
  // The same for an unprivileged user, whose victim folder is its own.
  testutil::TempDir theirs;
  testutil::writeFile(theirs.file("keep"), "kept");
  chmod(theirs.path().c_str(), 0755);
  ASSERT_EQ(chown(theirs.path().c_str(), 65534, 65534), 0);
  ASSERT_EQ(chown(theirs.file("keep").c_str(), 65534, 65534), 0);
  const std::string nobodys = dirOf("65534");
  ASSERT_EQ(symlink(theirs.path().c_str(), nobodys.c_str()), 0);
  const FolderState theirsBefore = folderState(theirs.path());
  EXPECT_EQ(testutil::asNobody([&] { return refusedEverywhere(nobodys, "a symbolic link"); }), 0);
  EXPECT_EQ(folderState(theirs.path()), theirsBefore);
}

TEST_F(RuntimeDirTest, AnotherUsersDirectoryInItsPlaceIsRefusedAndKept) {
  if (geteuid() != 0)
    GTEST_SKIP() << "needs root for two users' directories";
  // Made by the unprivileged user where root's directory goes ...
  const std::string roots = ownDir();
  // mkdir's mode is reduced by the umask, so chmod sets 0777 again. The folder is then handed to
  // 65534, so root finds it owned by someone else.
  ASSERT_EQ(mkdir(roots.c_str(), 0777), 0);
  chmod(roots.c_str(), 0777);
  ASSERT_EQ(chown(roots.c_str(), 65534, 65534), 0);
  const FolderState rootsBefore = folderState(roots);
  EXPECT_EQ(testutil::inChild([&] { return refusedEverywhere(roots, "owned by user 65534, not by user 0"); }), 0);
  EXPECT_EQ(folderState(roots), rootsBefore);

  // ... and by root where the unprivileged user's goes.
  const std::string nobodys = dirOf("65534");
  // Root makes the unprivileged user's directory and leaves a file in it, which must also survive.
  ASSERT_EQ(mkdir(nobodys.c_str(), 0755), 0);
  testutil::writeFile(nobodys + "/keep", "kept");
  const FolderState nobodysBefore = folderState(nobodys);
  EXPECT_EQ(testutil::asNobody([&] { return refusedEverywhere(nobodys, "owned by user 0, not by user 65534"); }), 0);
  EXPECT_EQ(folderState(nobodys), nobodysBefore);
}

}  // namespace
