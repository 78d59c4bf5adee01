// Security principals (a user or group with its permission set) and principal
// lists, the value of the server's Permissions parameter ("alice:d,%staff:f").
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tdauth/Permissions.h"

namespace sysauth {

class SecurityPrincipal {
public:
  // Supplies friendly names for principals; installed by the application.
  class NameResolver {
  public:
    virtual ~NameResolver();
    // The name to show for a principal, or nullopt; may throw plat::Exception.
    virtual std::optional<std::string> resolveDisplayName(const char* id, const char* alternativeName,
                                                          bool isGroup) = 0;
    // The name under which a newly added principal is stored.
    virtual std::string canonicalName(const char* name, bool isGroup) = 0;
  };

  // The process-wide resolver (null: none).
  static void setNameResolver(NameResolver* resolver);
  static NameResolver* nameResolver();

  SecurityPrincipal();
  // Copies everything and applies the all-users rule; throws plat::Exception
  // "Invalid security principal" when the rule fails.
  SecurityPrincipal(const char* id, const tdauth::Permissions& permissions, bool isGroup,
                    const char* displayName);

  // Replaces id, group flag and permissions from "[%]name[:permissions]" and
  // returns the all-users rule's answer (null text reads as empty). The flag
  // changes nothing; callers pass false. A ParseException leaves the
  // principal as it was.
  bool fromString(const char* text, bool flag = false);
  // Appends "[%]name:permissions".
  void toString(std::string& out) const;

  // The cached display name if not empty, else the resolver's answer (cached),
  // else the alternative name, else the id.
  std::string getDisplayName();

  // Asserts that the id is set; a user named "*" shows as "All users".
  bool applyAllUsersRule();

  // The permission string is none of "f", "d" and "v" (compared as text).
  bool hasCustomPermissions() const;

  std::optional<std::string> id;
  std::optional<std::string> altName;
  std::optional<std::string> displayName;
  tdauth::Permissions permissions;
  bool isGroup = false;

private:
  friend class SecurityPrincipalList;
  bool parse(const char* begin, const char* end);
  // getDisplayName without the copy; valid until the principal changes.
  const char* displayNameRef();
};

// An owning list of principals, always ordered: users before groups, each
// ascending by display name without regard to ASCII case, equal names in
// insertion order.
class SecurityPrincipalList {
public:
  SecurityPrincipalList();
  ~SecurityPrincipalList();
  SecurityPrincipalList(const SecurityPrincipalList&) = delete;
  SecurityPrincipalList& operator=(const SecurityPrincipalList&) = delete;

  void clear();
  // Takes ownership; returns the index the principal was inserted at.
  int insert(std::unique_ptr<SecurityPrincipal> principal);
  // Replaces the contents with the principals of a comma-separated text.
  // A ParseException keeps the principals parsed before the bad piece.
  void fromString(const char* text, bool discardInvalid);
  // The byte offset in text of the first piece at which fromString stops
  // with a ParseException, or npos when every piece reads. Looks up no
  // names, so that a long text is judged at once.
  static size_t firstUnreadable(std::string_view text);
  std::string toString() const;

  int size() const { return static_cast<int>(principals.size()); }
  SecurityPrincipal& get(int index);
  const SecurityPrincipal& get(int index) const;
  void remove(int index);
  // The first principal of that kind whose id is byte for byte `id`, or -1.
  int find(const char* id, bool isGroup) const;
  // Removes every principal with custom permissions.
  void removeCustom();

private:
  std::vector<std::unique_ptr<SecurityPrincipal>> principals;
};

}  // namespace sysauth
