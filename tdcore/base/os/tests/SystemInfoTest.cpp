#include "os/SystemInfo.h"

#include <gtest/gtest.h>

#include <sys/utsname.h>

#include <string>

namespace {

TEST(SystemInfo, KernelVersionIsTheReleaseBeforeItsFirstDash) {
  struct utsname names;
  ASSERT_EQ(uname(&names), 0);
  std::string release = names.release;
  release = release.substr(0, release.find('-'));
  EXPECT_EQ(std::string(os::getKernelVersion().get()), "Linux " + release);
}

TEST(SystemInfo, CpuArchitectureUsesDebianNames) {
  struct utsname names;
  ASSERT_EQ(uname(&names), 0);
  char arch[32];
  os::getCpuArch(arch);
  if (std::string(names.machine) == "x86_64")
    EXPECT_STREQ(arch, "amd64");
  else
    EXPECT_STREQ(arch, names.machine);
}

}  // namespace
