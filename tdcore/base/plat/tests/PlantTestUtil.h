// A local attacker for the tests that run as root: a folder of user 65534's
// inside a temporary folder, a file of root's (the victim) beside it, and that
// user planting, in forked children, what attackers put at a name in their
// own folder: symbolic and hard links to the victim, FIFOs, files of their
// own, or all of them flipped at the name in a loop. Header only (POSIX and
// GoogleTest), shared by the tests of the libraries that open files by path.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace planttest {

constexpr uid_t kAttacker = 65534;
constexpr const char* kVictimText = "root secret\nSecret=1\n";
constexpr const char* kTheirText = "Evil=1\n";
constexpr mode_t kTheirMode = 06777;

// The file's text, read without following a final link or blocking ("" when
// it cannot be read).
inline std::string readText(const std::string& path) {
  std::string content;
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return content;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0)
    content.append(buf, static_cast<size_t>(n));
  close(fd);
  return content;
}

// Runs fn in a forked child and returns its result as the exit code: 97 when
// it threw, -1 when the child did not exit (killed, or hung past `seconds`
// and ended by its alarm: a blocking open shows as -1, not as a stuck test;
// 0 seconds: no alarm).
inline int inChildWithin(int seconds, const std::function<int()>& fn) {
  fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    alarm(static_cast<unsigned>(seconds));
    int rc = 97;
    try {
      rc = fn();
    } catch (...) {
    }
    _exit(rc);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// In a forked child: drops every group and becomes uid and gid 65534.
inline bool dropToAttacker() {
  return setgroups(0, nullptr) == 0 && setgid(kAttacker) == 0 && setuid(kAttacker) == 0;
}

// In a forked child that has dropped to uid and gid 65534 (exit code 99 when
// it could not), within `seconds`.
inline int asAttacker(const std::function<int()>& fn, int seconds = 30) {
  return inChildWithin(seconds, [&] { return dropToAttacker() ? fn() : 99; });
}

// What the attacker plants at a name.
enum class Plant {
  kSymlinkToVictim,  // a symbolic link to root's file
  kHardLinkToVictim,  // a hard link to root's file (one that root made where
                      // the system forbids users to: renamed into place)
  kFifo,              // a FIFO, on which a plain open blocks
  kTheirFile,         // a file of their own, mode 06777, holding kTheirText
  kSymlinkToTheirs,   // a symbolic link to such a file of theirs
};

inline const char* plantName(Plant what) {
  switch (what) {
    case Plant::kSymlinkToVictim:
      return "symbolic link to root's file";
    case Plant::kHardLinkToVictim:
      return "hard link to root's file";
    case Plant::kFifo:
      return "FIFO";
    case Plant::kTheirFile:
      return "file of the attacker's";
    case Plant::kSymlinkToTheirs:
      return "symbolic link to the attacker's set-id file";
  }
  return "?";
}

inline const std::vector<Plant>& allPlants() {
  static const std::vector<Plant> all{Plant::kSymlinkToVictim, Plant::kHardLinkToVictim, Plant::kFifo,
                                      Plant::kTheirFile, Plant::kSymlinkToTheirs};
  return all;
}

// How root's opening of a regular file of its own refuses each plant: the
// error number and the reason in the refusal's text.
struct PlantCase {
  Plant what;
  int error;
  const char* reason;
};

inline const std::vector<PlantCase>& refusedPlants() {
  static const std::vector<PlantCase> all{
      {Plant::kSymlinkToVictim, ELOOP, "a symbolic link"},
      {Plant::kHardLinkToVictim, EMLINK, "a file with 2 links"},
      {Plant::kFifo, EINVAL, "not a regular file"},
      {Plant::kTheirFile, EPERM, "owned by user 65534, not by user 0"},
      {Plant::kSymlinkToTheirs, ELOOP, "a symbolic link"},
  };
  return all;
}

// Only for a root process (check geteuid() first). The temporary folder is
// mode 0755 so that the attacker reaches their folder inside it.
class AttackerFolder {
public:
  AttackerFolder() {
    char tmpl[] = "/tmp/td-plant-XXXXXX";
    if (!mkdtemp(tmpl)) {
      perror("mkdtemp");
      std::abort();
    }
    base_ = tmpl;
    chmod(base_.c_str(), 0755);
    folder_ = base_ + "/theirs";
    victim_ = base_ + "/victim";
    theirFile_ = folder_ + "/their-file";
    EXPECT_EQ(mkdir(folder_.c_str(), 0755), 0);
    EXPECT_EQ(chown(folder_.c_str(), kAttacker, kAttacker), 0);
    int fd = open(victim_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    EXPECT_GE(fd, 0);
    std::string text = kVictimText;
    EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
    EXPECT_EQ(chmod(victim_.c_str(), 0600), 0);
    struct stat st {};
    EXPECT_EQ(stat(victim_.c_str(), &st), 0);
    victimIno_ = st.st_ino;
  }
  ~AttackerFolder() {
    std::string cmd = "rm -rf '" + base_ + "'";
    if (system(cmd.c_str()) != 0)
      ADD_FAILURE() << "could not remove " << base_;
  }
  AttackerFolder(const AttackerFolder&) = delete;
  AttackerFolder& operator=(const AttackerFolder&) = delete;

  const std::string& folder() const { return folder_; }
  std::string at(const std::string& name) const { return folder_ + "/" + name; }
  const std::string& victim() const { return victim_; }
  const std::string& theirFile() const { return theirFile_; }
  ino_t victimIno() const { return victimIno_; }

  // A spare hard link to the victim in their folder, for the attacker to
  // rename into place (kHardLinkToVictim).
  std::string spareHardLink() {
    std::string spare = at(".spare-" + std::to_string(spares_++));
    EXPECT_EQ(link(victim_.c_str(), spare.c_str()), 0) << spare;
    return spare;
  }

  // Plants `what` at name (a name in their folder), replacing what is there.
  void plant(Plant what, const std::string& name) {
    std::string spare = what == Plant::kHardLinkToVictim ? spareHardLink() : std::string();
    std::string path = at(name);
    int rc = asAttacker([&] {
      unlink(path.c_str());
      switch (what) {
        case Plant::kSymlinkToVictim:
          return symlink(victim_.c_str(), path.c_str()) == 0 ? 0 : 1;
        case Plant::kHardLinkToVictim:
          return rename(spare.c_str(), path.c_str()) == 0 ? 0 : 2;
        case Plant::kFifo:
          return mkfifo(path.c_str(), 0666) == 0 && chmod(path.c_str(), 0666) == 0 ? 0 : 3;
        case Plant::kTheirFile:
          return makeTheirFile(path) ? 0 : 4;
        case Plant::kSymlinkToTheirs:
          return makeTheirFile(theirFile_) && symlink(theirFile_.c_str(), path.c_str()) == 0 ? 0 : 5;
      }
      return 6;
    });
    ASSERT_EQ(rc, 0) << "planting a " << plantName(what) << " at " << path;
  }

  // The victim as it was made: root's, mode 0600, one link apart from the
  // spare ones, its text.
  ::testing::AssertionResult victimIntact() const { return intact(victim_, 0, 0600, kVictimText); }
  // The attacker's file as they made it.
  ::testing::AssertionResult theirFileIntact(const std::string& path) const {
    return intact(path, kAttacker, kTheirMode, kTheirText);
  }

  // What is at path now: the planted thing, unchanged? (A link planted stays
  // a link to the same target.)
  ::testing::AssertionResult plantIntact(Plant what, const std::string& name) const {
    std::string path = at(name);
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0)
      return ::testing::AssertionFailure() << path << " is gone";
    switch (what) {
      case Plant::kSymlinkToVictim:
      case Plant::kSymlinkToTheirs:
        if (!S_ISLNK(st.st_mode))
          return ::testing::AssertionFailure() << path << " is no longer a symbolic link";
        break;
      case Plant::kHardLinkToVictim:
        if (st.st_ino != victimIno_)
          return ::testing::AssertionFailure() << path << " is no longer the hard link";
        break;
      case Plant::kFifo:
        if (!S_ISFIFO(st.st_mode) || st.st_uid != kAttacker)
          return ::testing::AssertionFailure() << path << " is no longer their FIFO";
        break;
      case Plant::kTheirFile:
        return theirFileIntact(path);
    }
    if (what == Plant::kSymlinkToTheirs)
      return theirFileIntact(theirFile_);
    return victimIntact();
  }

private:
  static bool makeTheirFile(const std::string& path) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
      return false;
    std::string text = kTheirText;
    bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ok = fchmod(fd, kTheirMode) == 0 && ok;
    close(fd);
    return ok;
  }

  static ::testing::AssertionResult intact(const std::string& path, uid_t owner, mode_t mode,
                                           const std::string& text) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0)
      return ::testing::AssertionFailure() << path << " is gone";
    std::string content = readText(path);
    if (!S_ISREG(st.st_mode) || st.st_uid != owner || (st.st_mode & 07777) != mode || content != text) {
      char octal[16];
      snprintf(octal, sizeof octal, "%o", static_cast<unsigned>(st.st_mode & 07777));
      return ::testing::AssertionFailure() << path << " changed: owner " << st.st_uid << ", mode " << octal
                                           << ", text \"" << content << "\"";
    }
    return ::testing::AssertionSuccess();
  }

  std::string base_;
  std::string folder_;
  std::string victim_;
  std::string theirFile_;
  ino_t victimIno_ = 0;
  int spares_ = 0;
};

// The attacker flipping a name in their folder in a loop until the object
// goes: a symbolic link to the victim, then the hard link to it, then
// nothing, again and again (each planted by rename, so the name is never
// seen half made).
class NameFlipper {
public:
  NameFlipper(AttackerFolder& folder, const std::string& name) {
    std::string path = folder.at(name);
    std::string spare = folder.spareHardLink();
    std::string staged = folder.at(".staged-" + name);
    std::string victim = folder.victim();
    ino_t victimIno = folder.victimIno();
    fflush(nullptr);
    pid_ = fork();
    if (pid_ != 0)
      return;
    if (setgroups(0, nullptr) != 0 || setgid(kAttacker) != 0 || setuid(kAttacker) != 0)
      _exit(99);
    // The test ends this loop; the alarm only bounds a forgotten one.
    alarm(120);
    for (;;) {
      unlink(staged.c_str());
      if (symlink(victim.c_str(), staged.c_str()) == 0)
        rename(staged.c_str(), path.c_str());
      rename(spare.c_str(), path.c_str());
      // The hard link back to its spare name (only while it is still the
      // name's), so that it can be planted again.
      struct stat st {};
      if (lstat(path.c_str(), &st) == 0 && st.st_ino == victimIno)
        rename(path.c_str(), spare.c_str());
      else
        unlink(path.c_str());
    }
  }
  ~NameFlipper() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      int status = 0;
      while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
    }
  }
  NameFlipper(const NameFlipper&) = delete;
  NameFlipper& operator=(const NameFlipper&) = delete;

private:
  pid_t pid_ = -1;
};

}  // namespace planttest
