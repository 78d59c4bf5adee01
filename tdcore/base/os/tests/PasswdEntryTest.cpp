/*
 * Tests PasswdEntry, which looks up an account by name or by uid and exposes the result through
 * accessors. A failed lookup throws a SystemException whose message names the call and its
 * subject, and found() then reads false.
 */
#include "os/PasswdEntry.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "plat/Exception.h"

namespace {

TEST(PasswdEntry, FindsRootByNameAndUid) {
  os::PasswdEntry byName;
  // With true the name is used; the uid argument is ignored.
  byName.lookup(true, "root", 0);
  ASSERT_TRUE(byName.found());
  EXPECT_EQ(byName.uid(), 0u);
  EXPECT_STREQ(byName.name(), "root");
  EXPECT_NE(byName.home(), nullptr);

  os::PasswdEntry byUid;
  // With false the uid (0 here) is used and no name is needed.
  byUid.lookup(false, nullptr, 0);
  EXPECT_STREQ(byUid.name(), "root");
  // Compares with root's name, so this line expects the test to run with uid 0.
  EXPECT_STREQ(byUid.nameForUid(getuid(), "x"), byUid.name());
}

TEST(PasswdEntry, UnknownAccountsAreReportedByCallAndSubject) {
  os::PasswdEntry entry;
  try {
    // A uid that no account is expected to have.
    entry.lookup(false, nullptr, 3999999999u);
    FAIL();
  } catch (const plat::SystemException& e) {
    EXPECT_STREQ(e.message(), "getpwuid(3999999999): account not found");
  }
  EXPECT_FALSE(entry.found());
  try {
    entry.lookup(true, "no-such-user-xyz", 0);
    FAIL();
  } catch (const plat::SystemException& e) {
    EXPECT_STREQ(e.message(), "getpwnam(no-such-user-xyz): account not found");
  }
  // For an unknown uid, nameForUid gives the fallback instead of throwing.
  EXPECT_STREQ(entry.nameForUid(3999999999u, "fallback"), "fallback");
}

TEST(PasswdEntry, NullNameIsInvalid) {
  os::PasswdEntry entry;
  try {
    entry.lookup(true, nullptr, 0);
    FAIL();
  } catch (const plat::SystemException& e) {
    EXPECT_EQ(e.error(), EINVAL);
    // rfind at position 0 is a starts-with check; more text follows the prefix.
    EXPECT_EQ(std::string(e.message()).rfind("getpwnam(<null>): null name: ", 0), 0u) << e.message();
  }
}

TEST(PasswdEntry, BufferReturnsTo1024BetweenLookups) {
  os::PasswdEntry entry;
  // After each lookup, whether by uid or by name, the buffer size must read 1024 again.
  entry.setSecure(true);
  entry.lookup(false, nullptr, 0);
  EXPECT_EQ(entry.bufferSize(), 1024u);
  entry.lookup(true, "root", 0);
  EXPECT_EQ(entry.bufferSize(), 1024u);
  EXPECT_STREQ(entry.name(), "root");
}

}  // namespace
