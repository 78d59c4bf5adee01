// Permission sets and their permission strings ("d", "ks!q", ...), and the
// process-wide registry of permission letters, group letters and level names.
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <vector>

#include "plat/Exception.h"

namespace tdauth {

// One registered feature permission.
struct PermissionDefn {
  char code = 0;                            // the permission letter, 'a' to 'z'
  std::string description;                  // translated when it was registered
  std::vector<std::string> parameterNames;  // configuration parameters it governs
};

// The permissions one principal is given: a three-state slot per letter 'a' to
// 'z', together with the permission string the set was parsed from (or was last
// formatted to).
class Permissions {
public:
  enum Slot : uint32_t { kUnset = 0, kAllowed = 1, kDenied = 2 };
  static constexpr int nCodes = 26;

  // A permission string that breaks the grammar. Message "Invalid permissions
  // string: <input>", type name "PermissionsParse".
  class ParseException : public plat::Exception {
  public:
    explicit ParseException(const char* text);
  };

  Permissions();
  // Parses `text` (null: the empty set); throws ParseException.
  explicit Permissions(const char* text);

  // Replaces the set by the one `text` describes (null: the empty set). On a
  // ParseException the set keeps its slots and its string.
  void set(const char* text);
  void clear();

  // Formats the canonical string (allowed letters, then "!" and the denied
  // ones), caches it and returns it.
  const char* format();
  // The cached string, formatting it first when there is none. The pointer is
  // valid until the set's string next changes.
  const char* toString() const;
  // Drops the cached string and caches the canonical form as current.
  void refreshString();
  // Drops the cached string, so that toString formats the slots anew.
  void dropString();
  bool hasString() const { return string_.has_value(); }
  bool isStringCurrent() const { return stringCurrent_; }

  // Direct slot access for editors; letter is 'a' to 'z'. Changing a slot
  // drops the cached string.
  Slot getSlot(char letter) const;
  void setSlot(char letter, Slot value);

  bool anyAllowed() const;
  bool allowsInput() const;
  bool sameSlots(const Permissions& other) const;
  // Compares the permission strings as toString gives them, byte for byte.
  bool operator==(const Permissions& other) const;
  bool sameAllowed(const Permissions& other) const;
  bool isCoveredBy(const Permissions& other) const;

  // Denials of `other` win; its allowances fill this set's unset slots.
  void merge(const Permissions& other);
  // Denials of `other` win; this set's allowances that `other` leaves unset
  // are cleared.
  void restrictTo(const Permissions& other);

  // The registry. Each operation registers the built-in letters first.
  static void registerPermission(char code, const char* description, const char* groups,
                                 const char* parameterNames);
  static void unregisterPermission(char code);
  static const std::list<PermissionDefn>& getPermissionDefns();
  static const PermissionDefn* lookupPermissionDefn(char code);
  static void ensureBuiltins();
  // The translated level name of the set's allowed letters, or null.
  static const char* getLevelName(const Permissions& permissions);
  // The level name of a permission string, or "Custom (<string>)".
  static std::string describe(const char* permissionString);

private:
  using Slots = std::array<uint32_t, nCodes>;

  static void parseInto(Slots& slots, const char* text);
  static std::string formatSlots(const Slots& slots);
  void afterCombine(const Slots& before, const Permissions& other, bool otherQualifies);

  Slots slots_{};
  mutable std::optional<std::string> string_;
  bool stringCurrent_ = false;
};

}  // namespace tdauth
