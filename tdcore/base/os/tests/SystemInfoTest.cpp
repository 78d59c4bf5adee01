/*
 * Tests how os::SystemInfo reports the kernel, the CPU architecture and the distribution. Kernel
 * and architecture are compared with uname; distribution detection reads files written into a
 * temporary directory that ReleaseFilesTest passes in place of /etc. The cases follow the lookup
 * order the code is expected to use: NAME and VERSION_ID from os-release first, lsb-release when
 * VERSION_ID is missing, then a distribution release file found by its name. readKeyValueLine
 * parses key=value lines, and readReleaseFile parses free-form release lines.
 */
#include "os/SystemInfo.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/utsname.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "rdr/MemInStream.h"

namespace {

TEST(SystemInfo, KernelVersionIsTheReleaseBeforeItsFirstDash) {
  struct utsname names;
  ASSERT_EQ(uname(&names), 0);
  std::string release = names.release;
  // find returns npos when there is no dash, and substr(0, npos) keeps the whole release.
  release = release.substr(0, release.find('-'));
  EXPECT_EQ(std::string(os::getKernelVersion().get()), "Linux " + release);
}

TEST(SystemInfo, CpuArchitectureUsesDebianNames) {
  struct utsname names;
  ASSERT_EQ(uname(&names), 0);
  char arch[32];
  os::getCpuArch(arch);
  // Only x86_64 is renamed, to amd64; any other machine name must come back unchanged.
  if (std::string(names.machine) == "x86_64")
    EXPECT_STREQ(arch, "amd64");
  else
    EXPECT_STREQ(arch, names.machine);
}


// A private directory standing in for /etc.
class ReleaseFilesTest : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp rewrites the XXXXXX in place, so tmpl holds the new directory's path once it
    // succeeds.
    char tmpl[] = "/tmp/etcXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  // Removes the directory with every file and subdirectory the test made.
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
  std::string write(const std::string& name, const std::string& text) {
    std::string path = dir_ + "/" + name;
    // The "e" mode flag makes glibc open the file with O_CLOEXEC.
    FILE* f = fopen(path.c_str(), "we");
    EXPECT_NE(f, nullptr);
    fputs(text.c_str(), f);
    fclose(f);
    return path;
  }
  std::string dir_;
};

TEST(KeyValueLines, FollowShellQuoting) {
  struct Case {
    const char* line;
    const char* key;
    const char* value;  // null: the line has no value
  };
  const Case cases[] = {
      {"NAME=Ubuntu", "NAME", "Ubuntu"},
      {"NAME=\"Ubuntu\"", "NAME", "Ubuntu"},
      {"NAME='Ubuntu Linux'", "NAME", "Ubuntu Linux"},
      {"X=\"a\\\"b\"", "X", "a\"b"},
      {"X=\"\\$\\'\\\\\\`\\n\"", "X", "$'\\`\\n"},
      {"X='a\\\"b'", "X", "a\\\"b"},
      {"X=a\\\"b", "X", "a\\\"b"},
      {"X=\"open", "X", nullptr},
      {"X='", "X", nullptr},
      {"X=", "X", ""},
      {"X=a=b", "X", "a=b"},
      {"no equals sign", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    std::string data = std::string(c.line) + "\n";
    rdr::MemInStream in(data.data(), data.size());
    plat::DString line;
    char* value = os::readKeyValueLine(in, line);
    if (!c.value) {
      EXPECT_EQ(value, nullptr) << c.line;
    } else {
      ASSERT_NE(value, nullptr) << c.line;
      EXPECT_STREQ(value, c.value) << c.line;
      // The key comes back in line and is checked only when a value is returned.
      EXPECT_STREQ(line.c_str(), c.key) << c.line;
    }
  }
  rdr::MemInStream empty("", 0);
  plat::DString line;
  // An empty stream throws EndOfStream instead of returning null.
  EXPECT_THROW(os::readKeyValueLine(empty, line), rdr::EndOfStream);
}

TEST_F(ReleaseFilesTest, OsReleaseGivesNameAndVersion) {
  write("os-release", "PRETTY_NAME=\"Ubuntu 22.04.3 LTS\"\nNAME=\"Ubuntu\"\nVERSION_ID=\"22.04\"\nID=ubuntu\nID_LIKE=debian\n");
  // NAME and VERSION_ID combine into the answer, PRETTY_NAME is not used, and ID_LIKE=debian marks
  // the file Debian-like.
  EXPECT_STREQ(os::getDistribution(dir_.c_str()).get(), "Ubuntu 22.04");
  EXPECT_TRUE(os::isDebianLike((dir_ + "/os-release").c_str()));
}

TEST_F(ReleaseFilesTest, LaterLinesReplaceEarlierOnes) {
  std::string path = write("any", "NAME=First\nVERSION_ID=1\nNAME=Second\n");
  // NAME=Second replaces NAME=First, giving "Second 1". A missing key or a missing file gives a
  // null String.
  EXPECT_STREQ(os::readNameVersion(path.c_str(), "NAME", "VERSION_ID").get(), "Second 1");
  EXPECT_FALSE(os::readNameVersion(path.c_str(), "NAME", "MISSING"));
  EXPECT_FALSE(os::readNameVersion((dir_ + "/absent").c_str(), "NAME", "VERSION_ID"));
}

TEST_F(ReleaseFilesTest, WithoutVersionIdLsbReleaseIsNext) {
  write("os-release", "NAME=\"Ubuntu\"\n");
  write("lsb-release", "DISTRIB_ID=Ubuntu\nDISTRIB_RELEASE=20.04\n");
  // os-release has NAME but no VERSION_ID, so the answer comes from DISTRIB_ID and
  // DISTRIB_RELEASE.
  EXPECT_STREQ(os::getDistribution(dir_.c_str()).get(), "Ubuntu 20.04");
}

TEST_F(ReleaseFilesTest, DistributionFilesInTheDirectory) {
  struct Case {
    const char* name;
    const char* text;
    const char* expected;
  };
  // The word release and any parenthesised tail drop out, only the first line of a file counts, a
  // debian_version file gives just the version with a fixed prefix, and an empty file gives null.
  const Case cases[] = {
      {"debian_version", "12.4\n", "Debian 12.4"},
      {"SuSE-release", "SUSE Linux Enterprise Server 11 (x86_64)\nVERSION = 11\n", "SUSE Linux Enterprise Server 11"},
      {"fedora-release", "Fedora release 38 (Thirty Eight)\n", "Fedora 38"},
      {"centos-release", "CentOS Linux release 7.9.2009 (Core)", "CentOS Linux 7.9.2009"},
      {"redhat-release", "Red Hat Enterprise Linux release 9.2 (Plow)\n", "Red Hat Enterprise Linux 9.2"},
      {"arch-release", "", nullptr},
      {"gentoo-release", "Gentoo Base System release 2.14\n", "Gentoo Base System 2.14"},
      // Not a release file: no '-' or '_' before the marker, unknown prefix.
      {"debianversion", "12.4\n", nullptr},
      {"other-release", "Other release 1\n", nullptr},
  };
  for (const Case& c : cases) {
    // Each case gets its own subdirectory, so no release file from an earlier case is found
    // instead.
    std::string sub = dir_ + "/" + c.name + ".d";
    ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
    FILE* f = fopen((sub + "/" + c.name).c_str(), "we");
    ASSERT_NE(f, nullptr);
    fputs(c.text, f);
    fclose(f);
    plat::String found = os::getDistribution(sub.c_str());
    if (c.expected) {
      EXPECT_STREQ(found.get(), c.expected) << c.name;
    } else {
      EXPECT_FALSE(found) << c.name << ": " << found.get();
    }
  }
}

TEST_F(ReleaseFilesTest, ReleaseFileLines) {
  struct Case {
    const char* text;
    const char* defaultName;
    const char* expected;
  };
  // When a line has no release word, the default name, capitalised, goes in front, as the 15.0
  // case with a default shows. A bare version, a lone parenthesis or an empty line gives null, and
  // text after the parenthesis is dropped.
  const Case cases[] = {
      {"Fedora release 38 (Thirty Eight)", nullptr, "Fedora 38"},
      {"Mageia release 9 (Official) for x86_64", nullptr, "Mageia 9"},
      {"Slackware 15.0", "slackware", "Slackware Slackware 15.0"},
      {"15.0", nullptr, nullptr},
      {"(only)", "x", nullptr},
      {"Linux release", nullptr, "Linux"},
      {"", "debian", nullptr},
  };
  for (const Case& c : cases) {
    std::string path = write("r", std::string(c.text) + "\n");
    plat::String found = os::readReleaseFile(path.c_str(), c.defaultName);
    if (c.expected) {
      EXPECT_STREQ(found.get(), c.expected) << c.text;
    } else {
      EXPECT_FALSE(found) << c.text << ": " << found.get();
    }
  }
  // A 2000-character name before the release word gives null.
  std::string longLine = write("long", std::string(2000, 'x') + " release 1\n");
  EXPECT_FALSE(os::readReleaseFile(longLine.c_str(), nullptr));
  EXPECT_FALSE(os::readReleaseFile((dir_ + "/absent").c_str(), "debian"));
}

TEST_F(ReleaseFilesTest, DebianLikeNeedsDebianInIdOrIdLike) {
  struct Case {
    const char* text;
    bool expected;
  };
  // Only ID and ID_LIKE are checked, with case ignored; debian under NAME does not count.
  const Case cases[] = {
      {"ID=debian\n", true},
      {"ID=ubuntu\nID_LIKE=\"Debian\"\n", true},
      {"ID=fedora\nNAME=debian\n", false},
      {"ID_LIKE=\"rhel centos fedora\"\n", false},
  };
  for (const Case& c : cases) {
    std::string path = write("os-release", c.text);
    EXPECT_EQ(os::isDebianLike(path.c_str()), c.expected) << c.text;
  }
  EXPECT_FALSE(os::isDebianLike((dir_ + "/absent").c_str()));
}

TEST(SystemInfo, RealSystemIsDescribedOrNull) {
  // Whatever the machine, the call neither throws nor returns an empty text.
  plat::String found = os::getDistribution();
  if (found) {
    EXPECT_GT(strlen(found.get()), 0u);
  }
}

}  // namespace
