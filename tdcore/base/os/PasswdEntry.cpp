/*
 * Looks up one account with getpwnam_r or getpwuid_r, growing the buffer and retrying while the
 * call reports ERANGE. A miss or a failure becomes an exception, and nameForUid turns those
 * exceptions into its fallback.
 */
#include "os/PasswdEntry.h"

#include <cerrno>
#include <cstdio>

#include "plat/Exception.h"
#include "plat/StrUtil.h"

namespace os {

namespace {

// A lookup that found no account: the call reported no error.
class AccountNotFound : public plat::SystemException {
public:
  AccountNotFound(const char* call, const char* subject) {
    char text[plat::Exception::kTextSize] = "";
    plat::strAppendf(text, sizeof text, "%s(%s): account not found", call, subject);
    appendMessage(text);
  }
};

}  // namespace

void PasswdEntry::lookup(bool byName, const char* name, uid_t uid) {
  // The state is reset first, so after any throw found() is false and name, home and shell return
  // null.
  buffer_.reset();
  pw_ = passwd{};
  found_ = false;
  if (byName && !name) {
    throw plat::SystemExceptionFmt("%s(%s): null name", EINVAL, "getpwnam", "<null>");
  }
  // The uid as text, used only in error messages; uid 1000 gives "1000".
  char subject[32];
  if (!byName)
    snprintf(subject, sizeof subject, "%u", static_cast<unsigned>(uid));
  while (true) {
    passwd* result = nullptr;
    int rc = byName ? getpwnam_r(name, &pw_, buffer_.data(), buffer_.size(), &result)
                    : getpwuid_r(uid, &pw_, buffer_.data(), buffer_.size(), &result);
    if (result) {
      found_ = true;
      return;
    }
    if (rc == ERANGE) {
      buffer_.grow();
      continue;
    }
    pw_ = passwd{};
    const char* call = byName ? "getpwnam" : "getpwuid";
    const char* what = byName ? name : subject;
    // rc 0 with a null result means the account does not exist, rather than that the call failed.
    if (rc == 0)
      throw AccountNotFound(call, what);
    throw plat::SystemExceptionFmt("%s(%s)", rc, call, what);
  }
}

const char* PasswdEntry::nameForUid(uid_t uid, const char* fallback) {
  try {
    lookup(false, nullptr, uid);
    return pw_.pw_name;
  } catch (const plat::Exception&) {
    return fallback;
  }
}

}  // namespace os
