/*
 * Checks the global "permissions" parameter: its type, empty default and description, how
 * priorities rank values, and that PermissionsControl registers a callback only for its own
 * lifetime, passing each change to its listener.
 */
#include "smisc/PermissionsControl.h"

#include <gtest/gtest.h>

#include "loc/Localize.h"
#include "plat/ConfigTestGuard.h"
#include "plat/Configuration.h"

namespace {

TEST(PermissionsParameter, IsAnEmptyStringInTheGlobalConfiguration) {
  plat::ConfigParameter* p = plat::Configuration::global().findParam("permissions");
  ASSERT_EQ(p, &smisc::permissionsParam());
  EXPECT_STREQ(p->typeName(), "string");
  EXPECT_STREQ(p->getString().get(), "");
  EXPECT_FALSE(p->isAdvanced());
  EXPECT_STREQ(p->getDescription(),
               "A comma-separated list of permissions for connected users. Each entry in the list is of the form "
               "USER_OR_GROUP:PERMISSIONS.");
}

TEST(PermissionsParameter, PolicyOutranksAStoredPreference) {
  plat::ConfigTestGuard guard;
  // The preference set afterwards at 10 does not replace the value held at 30.
  smisc::permissionsParam().setParam("%admins:d", 30);
  smisc::permissionsParam().setParam("alice:s", 10);
  EXPECT_STREQ(smisc::permissionsParam().getString().get(), "%admins:d");
}

struct Counter : smisc::PermissionsControl::Listener {
  int changes = 0;
  void permissionsChanged() override { changes++; }
};

TEST(PermissionsControl, FollowsChangesForItsLifetime) {
  plat::ConfigTestGuard guard;
  // Records the count before the control exists, so the test can prove the control removes exactly
  // what it added.
  size_t before = smisc::permissionsParam().callbacks.size();
  Counter counter;
  {
    smisc::PermissionsControl control;
    EXPECT_STREQ(control.getValue().get(), "");
    control.listener = &counter;
    smisc::permissionsParam().setParam("bob:kp", 10);
    EXPECT_EQ(counter.changes, 1);
    EXPECT_STREQ(control.getValue().get(), "bob:kp");
  }
  EXPECT_EQ(smisc::permissionsParam().callbacks.size(), before);
  // With the control gone, this change must not reach the counter.
  smisc::permissionsParam().setParam("bob:s", 10);
  EXPECT_EQ(counter.changes, 1);
}

}  // namespace
