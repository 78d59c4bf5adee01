// Principal names resolved through this machine's user and group database:
// the text a principal shows in the list, and the account's own name under
// which a newly added principal is stored.
#pragma once

#include <optional>
#include <string>

#include "sysauth/SecurityPrincipal.h"

namespace smisc {

class NameResolverSystemAuth : public sysauth::SecurityPrincipal::NameResolver {
public:
  // Users: "<full name> (<name>)", "<full name> (<uid>=<name>)" for a number
  // that only names an id, "Unknown user (<name>)"; the empty name is the
  // server owner. Groups: the name, "<gid> (=<name>)" for a number that only
  // names an id, "Unknown group (<name>)". alternativeName is not used; the
  // answer is never empty-handed.
  std::optional<std::string> resolveDisplayName(const char* name, const char* alternativeName,
                                                bool isGroup) override;
  // The database's name for the account or group that `name` finds (by name,
  // then as a number by id); `name` itself when none.
  std::string canonicalName(const char* name, bool isGroup) override;
};

// The whole text is a decimal number without a sign that fits in 32 bits.
bool isIdNumber(const char* text, unsigned& id);

}  // namespace smisc
