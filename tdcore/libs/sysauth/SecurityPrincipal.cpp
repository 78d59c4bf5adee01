/*
 * Parses, orders and formats security principals: a user or group id with a permission set,
 * written as "[%]name[:permissions]". A single principal reads text in parse and writes it with
 * toString. SecurityPrincipalList splits comma-separated text, parses every piece and orders them
 * all in one sort, while insert places one principal by bisection. Both put users before groups
 * and compare display names with ASCII letters folded. Display names come lazily from one
 * process-wide resolver pointer and are cached per principal, so the resolver's names shape the
 * order only if it is installed before principals are placed.
 */
#include "sysauth/SecurityPrincipal.h"

#include <algorithm>
#include <cstring>

#include "loc/Localize.h"
#include "plat/Exception.h"
#include "sysauth/SysauthCatalogue.h"

namespace sysauth {

namespace {

// Built during static initialization, so the texts LOC_TR reads in applyAllUsersRule are
// registered before any principal exists; registerTranslations adds its rows only on its first
// call.
struct StaticInit {
  StaticInit() { registerTranslations(); }
} staticInit;

SecurityPrincipal::NameResolver* resolver = nullptr;

// Folds only 'A' to 'Z'; other bytes, including non-ASCII ones, pass unchanged and compare by raw
// value.
char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// strcmp order with ASCII letters folded to lower case.
int compareNames(const char* a, const char* b) {
  // Example: "Bob" against "alice" compares 'b' (98) with 'a' (97) and returns 1; "ann" against
  // "Anna" meets the terminator against 'a' and returns -1, so a prefix sorts first. Comparing as
  // unsigned char matches std::string::compare, which fromString's keys rely on.
  for (;; ++a, ++b) {
    unsigned char ca = static_cast<unsigned char>(asciiLower(*a));
    unsigned char cb = static_cast<unsigned char>(asciiLower(*b));
    if (ca != cb)
      return ca < cb ? -1 : 1;
    if (!ca)
      return 0;
  }
}

}  // namespace

SecurityPrincipal::NameResolver::~NameResolver() = default;

void SecurityPrincipal::setNameResolver(NameResolver* r) { resolver = r; }

SecurityPrincipal::NameResolver* SecurityPrincipal::nameResolver() { return resolver; }

SecurityPrincipal::SecurityPrincipal() = default;

SecurityPrincipal::SecurityPrincipal(const char* id_, const tdauth::Permissions& permissions_,
                                     bool isGroup_, const char* displayName_)
    : permissions(permissions_), isGroup(isGroup_) {
  if (id_)
    id = id_;
  if (displayName_)
    displayName = displayName_;
  if (!applyAllUsersRule())
    throw plat::Exception("Invalid security principal");
}

// The second argument is ignored; a null text parses as an empty piece, giving a user with an
// empty id and default permissions.
bool SecurityPrincipal::fromString(const char* text, bool) {
  if (!text)
    text = "";
  return parse(text, text + strlen(text));
}

bool SecurityPrincipal::parse(const char* begin, const char* end) {
  bool group = begin != end && *begin == '%';
  if (group)
    ++begin;
  // Only the first colon splits, so "a:b:c" gives id "a" and permission text "b:c"; with no colon
  // the whole rest is the id and the permissions are default-constructed.
  const char* colon = static_cast<const char*>(memchr(begin, ':', end - begin));
  // Build everything first, so that a bad permission string changes nothing.
  tdauth::Permissions parsed =
      colon ? tdauth::Permissions(std::string(colon + 1, end).c_str()) : tdauth::Permissions();
  id.emplace(begin, colon ? colon : end);
  isGroup = group;
  permissions = std::move(parsed);
  // Dropping the cached name makes the next displayNameRef ask the resolver about the new id;
  // altName is left as it was.
  displayName.reset();
  return applyAllUsersRule();
}

void SecurityPrincipal::toString(std::string& out) const {
  // Appends rather than replaces, so the list can build one string; altName wins over id, and the
  // colon is written even when the permission text is empty.
  if (isGroup)
    out += '%';
  if (altName)
    out += *altName;
  else if (id)
    out += *id;
  out += ':';
  out += permissions.toString();
}

const char* SecurityPrincipal::displayNameRef() {
  // The resolver is asked only while nothing is cached: a nullopt answer leaves the cache empty,
  // so it is asked again next time, while an empty string is cached and falls through to altName
  // or id. Only plat::Exception is swallowed.
  if (!displayName && resolver) {
    try {
      displayName = resolver->resolveDisplayName(id ? id->c_str() : nullptr,
                                                 altName ? altName->c_str() : nullptr, isGroup);
    } catch (const plat::Exception&) {
    }
  }
  if (displayName && !displayName->empty())
    return displayName->c_str();
  if (altName)
    return altName->c_str();
  return id ? id->c_str() : "";
}

std::string SecurityPrincipal::getDisplayName() { return displayNameRef(); }

bool SecurityPrincipal::applyAllUsersRule() {
  PLAT_ASSERT(id);
  if (!isGroup && *id == "*") {
    const char* allUsers = LOC_TR("sysauth_securityprincipal_all_users");
    if (!displayName || *displayName != allUsers)
      displayName = allUsers;
  }
  return true;
}

bool SecurityPrincipal::hasCustomPermissions() const {
  const char* text = permissions.toString();
  return strcmp(text, "f") != 0 && strcmp(text, "d") != 0 && strcmp(text, "v") != 0;
}

// The list.

SecurityPrincipalList::SecurityPrincipalList() = default;

SecurityPrincipalList::~SecurityPrincipalList() = default;

void SecurityPrincipalList::clear() { principals.clear(); }

int SecurityPrincipalList::insert(std::unique_ptr<SecurityPrincipal> principal) {
  PLAT_ASSERT(principal);
  // Resolving may call the resolver, and the comparisons below call displayNameRef on existing
  // principals, so one insert can resolve several names.
  const char* name = principal->displayNameRef();
  // Users come first; within each kind the list is sorted, so the place after
  // the last name that does not compare greater is found by bisection.
  auto firstGroup = std::partition_point(principals.begin(), principals.end(),
                                         [](const auto& p) { return !p->isGroup; });
  auto from = principal->isGroup ? firstGroup : principals.begin();
  auto to = principal->isGroup ? principals.end() : firstGroup;
  // upper_bound lands after every equal name, keeping insertion order among them. Example: users
  // [ann, Bob] before group [adm]; inserting user "bob" searches indexes 0 to 1, finds "bob" not
  // less than "Bob", and returns 2, just before the group.
  auto at = std::upper_bound(from, to, name, [](const char* n, const auto& p) {
    return compareNames(n, p->displayNameRef()) < 0;
  });
  int index = static_cast<int>(at - principals.begin());
  principals.insert(at, std::move(principal));
  return index;
}

void SecurityPrincipalList::fromString(const char* text, bool discardInvalid) {
  clear();
  if (!text)
    return;

  // Inserting one by one into a sorted list is a stable sort by (kind, name);
  // doing it in one pass avoids moving the tail of a long list for each entry.
  // The keys are the display names with ASCII letters folded to lower case,
  // so that a byte comparison gives the list's order.
  struct Key {
    bool isGroup;
    std::string name;
    size_t index;
    bool operator<(const Key& other) const {
      if (isGroup != other.isGroup)
        return !isGroup;
      if (int c = name.compare(other.name))
        return c < 0;
      // The original position breaks ties because std::sort is not stable, so "Ann" and "ann" keep
      // their order in the text.
      return index < other.index;
    }
  };
  std::vector<std::unique_ptr<SecurityPrincipal>> parsed;
  std::vector<Key> keys;
  auto commit = [&] {
    std::vector<const Key*> order(keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
      order[i] = &keys[i];
    std::sort(order.begin(), order.end(), [](const Key* a, const Key* b) { return *a < *b; });
    principals.reserve(parsed.size());
    for (const Key* key : order)
      principals.push_back(std::move(parsed[key->index]));
  };

  try {
    for (const char* piece = text; *piece;) {
      const char* end = strchr(piece, ',');
      if (!end)
        end = piece + strlen(piece);
      // Empty pieces, as in "a:d,,b:f" or after a leading comma, are skipped.
      if (end != piece) {
        auto principal = std::make_unique<SecurityPrincipal>();
        bool valid = principal->parse(piece, end);
        if (valid || !discardInvalid) {
          Key key{principal->isGroup, principal->displayNameRef(), parsed.size()};
          for (char& c : key.name)
            c = asciiLower(c);
          keys.push_back(std::move(key));
          parsed.push_back(std::move(principal));
        }
      }
      // Steps past a comma only when there is one; a trailing comma leaves piece on the terminator
      // and ends the loop.
      piece = *end ? end + 1 : end;
    }
  } catch (...) {
    // The principals parsed before the failing piece are still ordered into the list before the
    // exception passes on.
    commit();
    throw;
  }
  commit();
}

size_t SecurityPrincipalList::firstUnreadable(std::string_view text) {
  for (size_t piece = 0; piece < text.size();) {
    size_t end = text.find(',', piece);
    if (end == std::string_view::npos)
      end = text.size();
    if (end != piece) {
      try {
        SecurityPrincipal principal;
        principal.parse(text.data() + piece, text.data() + end);
      } catch (const plat::Exception&) {
        return piece;
      }
    }
    piece = end + 1;
  }
  return std::string_view::npos;
}

std::string SecurityPrincipalList::toString() const {
  std::string out;
  out.reserve(32 * principals.size() + 1);
  for (size_t i = 0; i < principals.size(); ++i) {
    if (i)
      out += ',';
    principals[i]->toString(out);
  }
  return out;
}

SecurityPrincipal& SecurityPrincipalList::get(int index) {
  PLAT_ASSERT(index >=0 && index < (int)principals.size());
  return *principals[index];
}

const SecurityPrincipal& SecurityPrincipalList::get(int index) const {
  PLAT_ASSERT(index >=0 && index < (int)principals.size());
  return *principals[index];
}

void SecurityPrincipalList::remove(int index) {
  PLAT_ASSERT(index >=0 && index < (int)principals.size());
  principals.erase(principals.begin() + index);
}

int SecurityPrincipalList::find(const char* id, bool isGroup) const {
  for (size_t i = 0; i < principals.size(); ++i) {
    const SecurityPrincipal& p = *principals[i];
    if (p.isGroup != isGroup)
      continue;
    // Matches on id alone, not altName or display name; a null id matches only principals with no
    // id.
    if (id ? p.id && *p.id == id : !p.id)
      return static_cast<int>(i);
  }
  return -1;
}

void SecurityPrincipalList::removeCustom() {
  std::erase_if(principals, [](const auto& p) { return p->hasCustomPermissions(); });
}

}  // namespace sysauth
