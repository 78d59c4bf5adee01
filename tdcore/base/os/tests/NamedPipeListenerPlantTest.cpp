// Listener sockets that root makes for another user in that user's folder:
// whatever the user swaps in at the socket's name while root makes it, no
// file of root's changes mode or owner, and the socket never shows at its
// name before it has its final mode and owner.
#include <dirent.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "os/NamedPipeListener.h"
#include "plat/Exception.h"
#include "plat/tests/PlantTestUtil.h"

namespace pipelistenerplant {

using planttest::AttackerFolder;

os::NamedPipeListener::Config handedTo(const std::string& path, uid_t owner) {
  os::NamedPipeListener::Config cfg;
  cfg.path = path;
  cfg.owner = owner;
  cfg.makeDir = true;
  cfg.privateSocket = true;
  return cfg;
}

// Names in the folder that are neither the attacker's nor the socket: what
// a listener would have left behind.
std::vector<std::string> leftovers(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name != "." && name != ".." && name != "sock" && name.rfind(".spare-", 0) != 0 &&
          name.rfind(".staged-", 0) != 0)
        names.push_back(name);
    }
    closedir(d);
  }
  return names;
}

TEST(NamedPipeListenerPlanted, RootFileSurvivesTheSocketNameFlippedInALoop) {
  if (geteuid() != 0)
    GTEST_SKIP() << "needs root";
  AttackerFolder attacker;
  std::string path = attacker.at("sock");
  int made = 0;
  {
    planttest::NameFlipper flipper(attacker, "sock");
    for (int i = 0; i < 400; i++) {
      try {
        os::NamedPipeListener listener(handedTo(path, planttest::kAttacker));
        made++;
      } catch (const plat::SystemException&) {
        // The name was taken at that moment: nothing was made.
      }
    }
  }
  EXPECT_TRUE(attacker.victimIntact());
  EXPECT_GT(made, 0) << "no listener was ever made: the test proves nothing";
  EXPECT_EQ(leftovers(attacker.folder()), std::vector<std::string>{});
}

// A watcher of the user's flips nothing; it only looks at the name as often
// as it can while root makes listeners for it, and reports a socket seen
// there with another owner, another mode or without its sticky bit.
TEST(NamedPipeListenerPlanted, TheSocketShowsAtItsNameOnlyWithItsFinalModeAndOwner) {
  if (geteuid() != 0)
    GTEST_SKIP() << "needs root";
  AttackerFolder attacker;
  std::string path = attacker.at("sock");
  std::string report = attacker.at("seen");
  // The folder handed over first, so that the watcher can look into it.
  { os::NamedPipeListener first(handedTo(path, planttest::kAttacker)); }
  fflush(nullptr);
  pid_t watcher = fork();
  if (watcher == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(planttest::kAttacker) != 0 || setuid(planttest::kAttacker) != 0)
      _exit(99);
    alarm(120);
    for (;;) {
      struct stat st {};
      if (lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) &&
          (st.st_uid != planttest::kAttacker || (st.st_mode & 07777) != (0600 | S_ISVTX))) {
        FILE* f = fopen(report.c_str(), "w");
        if (f) {
          fprintf(f, "owner %u mode %o\n", static_cast<unsigned>(st.st_uid),
                  static_cast<unsigned>(st.st_mode & 07777));
          fclose(f);
        }
        _exit(1);
      }
    }
  }
  for (int i = 0; i < 400; i++)
    os::NamedPipeListener listener(handedTo(path, planttest::kAttacker));
  kill(watcher, SIGKILL);
  int status = 0;
  waitpid(watcher, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status)) << "the watcher saw the socket half made: " << planttest::readText(report);
}

TEST(NamedPipeListenerPlanted, APlantedNameIsReplacedAndLeftAloneOnDestruction) {
  if (geteuid() != 0)
    GTEST_SKIP() << "needs root";
  for (planttest::Plant what : planttest::allPlants()) {
    SCOPED_TRACE(planttest::plantName(what));
    AttackerFolder attacker;
    { os::NamedPipeListener first(handedTo(attacker.at("sock"), planttest::kAttacker)); }
    attacker.plant(what, "sock");
    {
      os::NamedPipeListener listener(handedTo(attacker.at("sock"), planttest::kAttacker));
      struct stat st {};
      ASSERT_EQ(lstat(attacker.at("sock").c_str(), &st), 0);
      EXPECT_TRUE(S_ISSOCK(st.st_mode));
      EXPECT_EQ(st.st_uid, planttest::kAttacker);
      EXPECT_EQ(st.st_mode & 07777, 0600u | S_ISVTX);
      // The user puts their plant back over the socket: the listener's end
      // must not remove it.
      attacker.plant(what, "sock");
    }
    EXPECT_TRUE(attacker.plantIntact(what, "sock"));
    EXPECT_TRUE(attacker.victimIntact());
  }
}

}  // namespace pipelistenerplant
