// Saves of the configuration store by root to a settings file in a folder
// another user controls: the old lines are read only from a file of root's
// own, so a planted link, FIFO or file of that user's makes the save fail
// and change nothing; nothing of theirs or of another root file is read in.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "plat/ConfigStore.h"
#include "plat/File.h"
#include "plat/tests/PlantTestUtil.h"

namespace configsaveplant {

using planttest::AttackerFolder;
using planttest::Plant;

using planttest::PlantCase;

struct SaveKind {
  const char* name;
  std::function<void(const char* path)> save;
};

const SaveKind kSaves[] = {
    {"saveConfigFileParam",
     [](const char* path) { tdutil::ConfigStoreFile::saveConfigFileParam(path, "Mine", "1", 0); }},
    {"addConfigFileDefault",
     [](const char* path) { tdutil::ConfigStoreFile::addConfigFileDefault(path, "Mine", "1", 0); }},
};

TEST(ConfigStoreSavePlanted, RootRefusesToReadTheOldLinesThroughWhatWasPlanted) {
  if (geteuid() != 0)
    GTEST_SKIP() << "needs root";
  for (const SaveKind& kind : kSaves) {
    for (const PlantCase& c : planttest::refusedPlants()) {
      SCOPED_TRACE(std::string(kind.name) + ", " + planttest::plantName(c.what));
      AttackerFolder attacker;
      attacker.plant(c.what, "settings");
      std::string path = attacker.at("settings");
      // In a child within a time limit: reading the old lines from the FIFO
      // would block.
      int rc = planttest::inChildWithin(10, [&] {
        try {
          kind.save(path.c_str());
        } catch (const plat::PathRefused& e) {
          return e.error() == c.error ? 0 : 1;
        }
        return 2;
      });
      EXPECT_EQ(rc, 0) << "the save was not refused";
      EXPECT_TRUE(attacker.plantIntact(c.what, "settings"));
      EXPECT_TRUE(attacker.victimIntact());
      EXPECT_NE(access((path + ".tmp").c_str(), F_OK), 0);
    }
  }
}

TEST(ConfigStoreSavePlanted, AnOwnSettingsFileKeepsItsLinesAndItsPermissionBits) {
  char tmpl[] = "/tmp/td-configsave-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl;
  std::string path = dir + "/settings";
  {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_EQ(write(fd, "Old=1\n", 6), 6);
    close(fd);
    ASSERT_EQ(chmod(path.c_str(), 02640), 0);
  }
  tdutil::ConfigStoreFile::saveConfigFileParam(path.c_str(), "Mine", "1", 0);
  EXPECT_EQ(planttest::readText(path), "Mine=1\nOld=1\n");
  struct stat st {};
  ASSERT_EQ(lstat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u) << "permission bits kept, the set-group-id bit not";
  std::string cmd = "rm -rf '" + dir + "'";
  EXPECT_EQ(system(cmd.c_str()), 0);
}

}  // namespace configsaveplant
