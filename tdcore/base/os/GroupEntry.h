// Group records of the local machine looked up by name or number, and the
// test whether a user belongs to a group.
#pragma once

#include <grp.h>
#include <sys/types.h>

#include "os/LookupBuffer.h"

#include "os/PasswdEntry.h"

namespace os {

class GroupEntry {
public:
  GroupEntry() = default;
  ~GroupEntry() = default;
  GroupEntry(const GroupEntry&) = delete;
  GroupEntry& operator=(const GroupEntry&) = delete;

  // By name when not null, else by gid. Throws plat::SystemException
  // "getgrnam" / "getgrgid" with the call's result code (0 for a group that
  // does not exist).
  void lookup(const char* name, gid_t gid = 0);
  // By name, else, when text is a whole unsigned decimal number, by that gid
  // (*wasNumber set). False when nothing is found.
  bool lookupNameOrId(const char* text, bool* wasNumber);
  // The group is the user's primary group or lists the user's name.
  bool hasMember(const PasswdEntry& user) const;

  bool found() const { return found_; }
  const group& gr() const { return gr_; }
  const char* name() const { return found_ ? gr_.gr_name : nullptr; }
  gid_t gid() const { return gr_.gr_gid; }

  // Wipe the buffer before it is released or shrunk.
  void setSecure(bool on) { buffer_.secure = on; }
  size_t bufferSize() const { return buffer_.size(); }

private:

  group gr_{};
  LookupBuffer buffer_;
  bool found_ = false;
};

// A user and, loaded on demand, every group the user belongs to.
class UserGroups {
public:
  // getgrouplist for the user (up to three attempts, the list growing to the
  // size the system reports). Throws plat::Exception "getgrouplist(<name>)
  // failed". Nothing once loaded.
  void load();
  // hasMember, else the loaded group list holds the group's gid.
  bool isMember(const GroupEntry& group);

  PasswdEntry user;
  std::vector<gid_t> groups;
  bool loaded = false;
};

}  // namespace os
