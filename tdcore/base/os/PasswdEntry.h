// One account of the user database, looked up by name or uid with the
// re-entrant calls; owns the buffer that holds the record's strings.
#pragma once

#include <pwd.h>
#include <sys/types.h>

#include "os/LookupBuffer.h"

namespace os {

class PasswdEntry {
public:
  PasswdEntry() = default;
  ~PasswdEntry() = default;
  PasswdEntry(const PasswdEntry&) = delete;
  PasswdEntry& operator=(const PasswdEntry&) = delete;

  // By name when byName, else by uid. Throws plat::SystemException
  // "getpwnam(<name>)" / "getpwuid(<uid>)", with ": account not found" when
  // the account does not exist.
  void lookup(bool byName, const char* name, uid_t uid);
  // The account name of uid, or fallback when it cannot be found.
  const char* nameForUid(uid_t uid, const char* fallback);

  bool found() const { return found_; }
  const passwd& pw() const { return pw_; }
  const char* name() const { return found_ ? pw_.pw_name : nullptr; }
  uid_t uid() const { return pw_.pw_uid; }
  gid_t gid() const { return pw_.pw_gid; }
  const char* home() const { return found_ ? pw_.pw_dir : nullptr; }
  const char* shell() const { return found_ ? pw_.pw_shell : nullptr; }

  // Wipe every buffer before it is released or shrunk.
  void setSecure(bool on) { buffer_.secure = on; }
  size_t bufferSize() const { return buffer_.size(); }

private:

  passwd pw_{};
  LookupBuffer buffer_;
  bool found_ = false;
};

}  // namespace os
