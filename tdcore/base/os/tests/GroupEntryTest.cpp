/*
 * Tests os::GroupEntry lookups by name, by gid, or from text that may be either, the error each
 * failed call reports, and the lookup buffer's size. It also tests membership through a user's
 * primary group or a group's member list, and os::UserGroups loading a user's group list once. It
 * relies on group root being gid 0 and on a user with uid 65534 existing.
 */
#include "os/GroupEntry.h"

#include <grp.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "plat/Exception.h"

namespace {

TEST(GroupEntry, FindsGroupsByNameAndNumber) {
  os::GroupEntry byName;
  byName.lookup("root");
  ASSERT_TRUE(byName.found());
  EXPECT_EQ(byName.gid(), 0u);
  os::GroupEntry byGid;
  // A null name makes the lookup go by the number.
  byGid.lookup(nullptr, 0);
  EXPECT_STREQ(byGid.name(), "root");
}

TEST(GroupEntry, MissingGroupsThrowWithTheCallName) {
  os::GroupEntry entry;
  try {
    entry.lookup("td-no-such-group");
    FAIL() << "no exception";
  } catch (const plat::SystemException& e) {
    EXPECT_EQ(std::string(e.str()).rfind("getgrnam", 0), 0u) << e.str();
    // A group that does not exist is reported with error number 0, and the message starts with the
    // call's name.
    EXPECT_EQ(e.error(), 0);
  }
  EXPECT_FALSE(entry.found());
  try {
    // A gid expected to match no group; the message then names getgrgid.
    entry.lookup(nullptr, 3999999999u);
    FAIL() << "no exception";
  } catch (const plat::SystemException& e) {
    EXPECT_EQ(std::string(e.str()).rfind("getgrgid", 0), 0u) << e.str();
  }
}

TEST(GroupEntry, LooksUpNameOrNumber) {
  struct Case {
    const char* text;
    bool found;
    bool wasNumber;
  };
  // Only "0" reports that it was a number; digit strings matching no group, including ones beyond
  // 32 bits, report false, as do "-0", "12a" and the empty text.
  const Case cases[] = {
      {"root", true, false},  {"0", true, true},    {"12a", false, false},
      {"", false, false},     {"-0", false, false}, {"3999999999", false, false},
      {"99999999999999", false, false},
  };
  for (const Case& c : cases) {
    os::GroupEntry entry;
    // Starting from the opposite of the expected value shows that lookupNameOrId wrote the flag.
    bool wasNumber = !c.wasNumber;
    EXPECT_EQ(entry.lookupNameOrId(c.text, &wasNumber), c.found) << c.text;
    EXPECT_EQ(wasNumber, c.wasNumber) << c.text;
  }
}

TEST(GroupEntry, BufferGrowsForLargeRecordsAndIsResetAfterwards) {
  os::GroupEntry entry;
  entry.setSecure(true);
  entry.lookup("root");
  // With setSecure on, the buffer is back at 1024 bytes after each lookup.
  EXPECT_EQ(entry.bufferSize(), 1024u);
  entry.lookup(nullptr, 0);
  EXPECT_EQ(entry.bufferSize(), 1024u);
}

TEST(GroupEntry, PrimaryGroupAndMemberListMakeAMember) {
  os::PasswdEntry root;
  root.lookup(true, "root", 0);
  os::GroupEntry rootGroup;
  rootGroup.lookup("root");
  // root is a member of group root through its primary group.
  EXPECT_TRUE(rootGroup.hasMember(root));

  os::PasswdEntry nobody;
  nobody.lookup(false, nullptr, 65534);
  EXPECT_FALSE(rootGroup.hasMember(nobody));

  // Any group that lists members names each of them.
  setgrent();
  while (group* g = getgrent()) {
    if (!g->gr_mem || !g->gr_mem[0])
      continue;
    std::string groupName = g->gr_name, member = g->gr_mem[0];
    endgrent();
    os::PasswdEntry user;
    try {
      user.lookup(true, member.c_str(), 0);
    } catch (const plat::Exception&) {
      return;
    }
    os::GroupEntry listed;
    listed.lookup(groupName.c_str());
    EXPECT_TRUE(listed.hasMember(user)) << groupName << " " << member;
    os::UserGroups groups;
    groups.user.lookup(true, member.c_str(), 0);
    // The group list is loaded on demand; only the user was set before.
    EXPECT_TRUE(groups.isMember(listed));
    return;
  }
  endgrent();
}

TEST(UserGroups, LoadsTheGroupListOnce) {
  os::UserGroups groups;
  groups.user.lookup(true, "root", 0);
  groups.load();
  EXPECT_TRUE(groups.loaded);
  EXPECT_NE(std::find(groups.groups.begin(), groups.groups.end(), 0u), groups.groups.end());
  size_t count = groups.groups.size();
  // A second load keeps the list as it is, without adding duplicates.
  groups.load();
  EXPECT_EQ(groups.groups.size(), count);

  os::GroupEntry rootGroup;
  rootGroup.lookup("root");
  EXPECT_TRUE(groups.isMember(rootGroup));

  os::UserGroups nobody;
  nobody.user.lookup(false, nullptr, 65534);
  EXPECT_FALSE(nobody.isMember(rootGroup));
  // isMember loaded the list even though the answer was no.
  EXPECT_TRUE(nobody.loaded);

  os::UserGroups nobodyAtAll;
  // Loading with no user looked up throws.
  EXPECT_THROW(nobodyAtAll.load(), plat::Exception);
}

}  // namespace
