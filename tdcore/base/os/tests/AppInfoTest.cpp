#include "os/AppInfo.h"

#include <gtest/gtest.h>

#include <string>

#include "loc/Localize.h"

namespace {

TEST(AppInfo, UnsetValuesAreEmptyOnRequestAndFatalOtherwise) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A fresh process: nothing has been set yet.
  EXPECT_EXIT(
      {
        bool ok = std::string(os::getApp(true)).empty() && !os::hasApp() && !os::isAppInfoComplete() &&
                  std::string(os::getAppDisplayName(true)).empty();
        exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_DEATH(os::getApp(false), "Assertion 'emptyIfUnset \\|\\| app' failed");
  EXPECT_DEATH(os::getGroup(false), "Assertion 'emptyIfUnset \\|\\| group' failed");
  EXPECT_DEATH(os::setAppInfo(nullptr, "c", "p", nullptr, nullptr), "Assertion 'app' failed");
}

TEST(AppInfo, StoresTheIdentity) {
  os::setAppInfo("wylpermissionscreator", "Tandoro", "wyl", nullptr, nullptr);
  EXPECT_TRUE(os::hasApp());
  EXPECT_TRUE(os::isAppInfoComplete());
  EXPECT_STREQ(os::getApp(false), "wylpermissionscreator");
  EXPECT_STREQ(os::getCompany(false), "Tandoro");
  EXPECT_STREQ(os::getPathComp(false), "wyl");
  EXPECT_STREQ(os::getAppDisplayName(false), "wylpermissionscreator");

  // Null clears; an equal text keeps the stored copy.
  const char* before = os::getApp(false);
  os::setAppInfo("wylpermissionscreator", nullptr, "wyl", nullptr, nullptr);
  EXPECT_EQ(os::getApp(false), before);
  EXPECT_FALSE(os::isAppInfoComplete());
  EXPECT_STREQ(os::getCompany(true), "");
  EXPECT_DEATH(os::getCompany(false), "Assertion 'emptyIfUnset \\|\\| company' failed");

  os::setApp("other");
  EXPECT_STREQ(os::getApp(false), "other");
  os::setGroup("admins");
  EXPECT_STREQ(os::getGroup(false), "admins");
}

TEST(AppInfo, DisplayNamePrefersTheTranslatedKey) {
  loc::Localize::instance().add("en", "os_test_app_display_name", "Translated Tool");
  os::setAppInfo("tool", "Tandoro", "wyl", "os_test_app_display_name", "Plain Tool");
  EXPECT_STREQ(os::getAppDisplayName(false), "Translated Tool");
  os::setAppDisplayName("Plain Tool");
  EXPECT_STREQ(os::getAppDisplayName(false), "Plain Tool");
  os::setAppInfo("tool", "Tandoro", "wyl", nullptr, nullptr);
  EXPECT_STREQ(os::getAppDisplayName(false), "tool");
}

TEST(AppInfo, PlainDisplayNameDropsRegisteredSigns) {
  os::setAppInfo("tool", "Tandoro", "wyl", nullptr, "WYL\xC2\xAE Permissions\xC2\xAE Creator \xC3\xA9");
  EXPECT_STREQ(os::getAppDisplayNamePlain(false), "WYL Permissions Creator \xC3\xA9");
  EXPECT_STREQ(os::getAppDisplayName(false), "WYL\xC2\xAE Permissions\xC2\xAE Creator \xC3\xA9");
}

}  // namespace
