/*
 * Reentrant group lookups that fill gr_ from a growable LookupBuffer. UserGroups combines a
 * PasswdEntry with the list from getgrouplist. isMember tries the cheap hasMember test first and
 * loads the full list only when that test fails.
 */
#include "os/GroupEntry.h"

#include <cerrno>
#include <cstring>

#include "plat/Exception.h"
#include "plat/NumParse.h"
#include "plat/StrUtil.h"

namespace os {

void GroupEntry::lookup(const char* name, gid_t gid) {
  // Earlier results are cleared first, so after a throw found_ is false and gr_ is empty.
  buffer_.reset();
  gr_ = group{};
  found_ = false;
  for (;;) {
    group* result = nullptr;
    int rc = name ? getgrnam_r(name, &gr_, buffer_.data(), buffer_.size(), &result)
                  : getgrgid_r(gid, &gr_, buffer_.data(), buffer_.size(), &result);
    if (result) {
      found_ = true;
      return;
    }
    // ERANGE means the buffer was too small; it grows and the same query is repeated until it fits
    // or fails otherwise.
    if (rc == ERANGE) {
      buffer_.grow();
      continue;
    }
    gr_ = group{};
    throw plat::SystemException(name ? "getgrnam" : "getgrgid", rc);
  }
}

bool GroupEntry::lookupNameOrId(const char* text, bool* wasNumber) {
  if (wasNumber)
    *wasNumber = false;
  if (!text)
    return false;
  try {
    // The name is tried first, so a group whose name is "100" wins over gid 100.
    lookup(text);
    return true;
  } catch (const plat::Exception&) {
  }
  const char* cursor = text;
  unsigned number = 0;
  // The whole text must be decimal digits: "12x" and "" are rejected without a gid lookup.
  if (!*text || !plat::parseUnsigned(number, cursor, 10) || *cursor)
    return false;
  try {
    lookup(nullptr, static_cast<gid_t>(number));
  } catch (const plat::Exception&) {
    return false;
  }
  if (wasNumber)
    *wasNumber = true;
  return true;
}

bool GroupEntry::hasMember(const PasswdEntry& user) const {
  if (!found_ || !user.found())
    return false;
  if (user.gid() == gr_.gr_gid)
    return true;
  for (char** member = gr_.gr_mem; member && *member; member++) {
    if (strcmp(*member, user.name()) == 0)
      return true;
  }
  return false;
}

void UserGroups::load() {
  if (loaded)
    return;
  const char* name = user.name();
  // A user that was never looked up has no name, and the error reports "(null)".
  if (!name)
    throw plat::Exception(1, "getgrouplist(%s) failed", "(null)");
  for (int attempt = 0; attempt < 3; attempt++) {
    int count = static_cast<int>(groups.size());
    // count goes in as the vector's capacity and comes back as the number of groups, or as the
    // size needed when the call fails.
    int rv = getgrouplist(name, user.gid(), groups.data(), &count);
    if (count < 0)
      count = 0;
    groups.resize(static_cast<size_t>(count));
    // A negative rv means the list was too short; the resize to the reported count lets the next
    // attempt fit.
    loaded = rv >= 0;
    if (loaded)
      return;
  }
  throw plat::Exception(1, "getgrouplist(%s) failed", name);
}

bool UserGroups::isMember(const GroupEntry& group) {
  if (group.hasMember(user))
    return true;
  // A group that was never found cannot match by gid, so the list is not loaded for it.
  if (!group.found())
    return false;
  load();
  for (gid_t gid : groups) {
    if (gid == group.gid())
      return true;
  }
  return false;
}

}  // namespace os
