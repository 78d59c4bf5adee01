/*
 * Permission sets are 26 three-state slots, one per letter, plus an optional cached permission
 * string and a flag that says whether the string is current. Parsing walks the text left to right,
 * moving between allow, clear and deny modes and expanding registered group letters into their
 * member letters. Formatting writes the allowed letters, then '!' and the denied ones. A
 * function-local static registry holds letter definitions and group membership, and each registry
 * entry point calls ensureBuiltins first, so the built-in letters exist whatever order static
 * initialisers run in.
 */
#include "tdauth/Permissions.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "loc/Localize.h"
#include "tdauth/TdauthCatalogue.h"

namespace tdauth {

namespace {

// Slot i stands for letter minCode + i, so isCode and indexOf map 'a'..'z' to 0..25.
constexpr char minCode = 'a';

using GroupMembers = std::array<bool, Permissions::nCodes>;

// The process-wide registry: built on first use (which may come from another
// library's static initialiser) and destroyed at exit.
struct Registry {
  // Set before the built-ins are registered, so when registerPermission calls ensureBuiltins again
  // from inside ensureBuiltins, the call returns at once.
  bool registered = false;
  // Elements of a std::list do not move on insertion, so pointers from lookupPermissionDefn stay
  // valid until that letter is unregistered.
  std::list<PermissionDefn> defns;
  // Maps a group letter to its members; parseInto treats any letter with an entry here as a group,
  // and registerPermission refuses such a letter.
  std::map<char, GroupMembers> groups;
};

Registry& registry() {
  static Registry instance;
  return instance;
}

struct StaticInit {
  StaticInit() {
    registerTranslations();
    registry();
  }
} staticInit;

bool isCode(char c) { return c >= minCode && c < minCode + Permissions::nCodes; }

int indexOf(char code) { return code - minCode; }

}  // namespace

Permissions::ParseException::ParseException(const char* text)
    : plat::Exception(1, "Invalid permissions string: %s", text ? text : "") {
  setTypeName("PermissionsParse");
}

Permissions::Permissions() { ensureBuiltins(); }

// The text is stored as given, not in canonical form, so "0" stays "0" although it sets no slot;
// on a throw no string is stored.
Permissions::Permissions(const char* text) : Permissions() {
  if (text) {
    parseInto(slots_, text);
    string_ = text;
    stringCurrent_ = true;
  }
}

// Each letter takes the current mode's value, and a group letter sets all its members, so "f!q"
// allows s, k, p, c and q and then denies q. '-' moves from allow to clear, '!' moves to deny, and
// the mode never goes back. One '+' is accepted, and only in allow mode; '0' is skipped anywhere;
// any other character throws. Work is done on a copy that is assigned only at the end, so a throw
// leaves `slots` unchanged.
void Permissions::parseInto(Slots& slots, const char* text) {
  enum class Mode { allow, clear, deny };
  Mode mode = Mode::allow;
  bool plusSeen = false;
  const auto& groups = registry().groups;
  Slots work = slots;
  for (const char* p = text; *p; ++p) {
    char c = *p;
    if (isCode(c)) {
      uint32_t value = mode == Mode::allow ? kAllowed : mode == Mode::clear ? kUnset : kDenied;
      auto group = groups.find(c);
      if (group == groups.end()) {
        work[indexOf(c)] = value;
      } else {
        for (int i = 0; i < nCodes; ++i) {
          if (group->second[i])
            work[i] = value;
        }
      }
    } else if (c == '-' && mode == Mode::allow) {
      mode = Mode::clear;
    } else if (c == '!' && mode != Mode::deny) {
      mode = Mode::deny;
    } else if (c == '+' && mode == Mode::allow && !plusSeen) {
      plusSeen = true;
    } else if (c != '0') {
      throw ParseException(text);
    }
  }
  slots = work;
}

// Parses into a zeroed array, so no old slot survives; slots and string are assigned only after
// the parse, so a throw changes neither.
void Permissions::set(const char* text) {
  Slots fresh{};
  if (text)
    parseInto(fresh, text);
  slots_ = fresh;
  if (text)
    string_ = text;
  else
    string_.reset();
  stringCurrent_ = text != nullptr;
}

void Permissions::clear() {
  slots_.fill(kUnset);
  string_.reset();
  stringCurrent_ = false;
}

// Example: allowed s and k with q denied gives "ks!q"; with no allowed or denied slot the result
// is empty.
std::string Permissions::formatSlots(const Slots& slots) {
  std::string out;
  out.reserve(32);
  for (int i = 0; i < nCodes; ++i) {
    if (slots[i] == kAllowed)
      out += static_cast<char>(minCode + i);
  }
  bool anyDenied = false;
  for (int i = 0; i < nCodes; ++i) {
    if (slots[i] == kDenied) {
      if (!anyDenied)
        out += '!';
      anyDenied = true;
      out += static_cast<char>(minCode + i);
    }
  }
  return out;
}

// Replaces the cached string but leaves stringCurrent_ as it was.
const char* Permissions::format() {
  string_ = formatSlots(slots_);
  return string_->c_str();
}

// Formats only when no string is cached; a cached string is returned whether or not it is current.
const char* Permissions::toString() const {
  if (!string_)
    string_ = formatSlots(slots_);
  return string_->c_str();
}

void Permissions::refreshString() {
  string_ = formatSlots(slots_);
  stringCurrent_ = true;
}

void Permissions::dropString() {
  string_.reset();
  stringCurrent_ = false;
}

Permissions::Slot Permissions::getSlot(char letter) const {
  PLAT_ASSERT(isCode(letter));
  return static_cast<Slot>(slots_[indexOf(letter)]);
}

// Only a real change drops the cached string, so setting a slot to its present value keeps the
// string and its flag.
void Permissions::setSlot(char letter, Slot value) {
  PLAT_ASSERT(isCode(letter));
  PLAT_ASSERT(value == kUnset || value == kAllowed || value == kDenied);
  uint32_t& slot = slots_[indexOf(letter)];
  if (slot != value) {
    slot = value;
    dropString();
  }
}

bool Permissions::anyAllowed() const {
  return std::find(slots_.begin(), slots_.end(), kAllowed) != slots_.end();
}

bool Permissions::allowsInput() const {
  return slots_[indexOf('k')] == kAllowed || slots_[indexOf('p')] == kAllowed;
}

bool Permissions::sameSlots(const Permissions& other) const { return slots_ == other.slots_; }

// Compares strings, not slots: a set parsed from "0" differs from an empty set formatted as "",
// though their slots match.
bool Permissions::operator==(const Permissions& other) const {
  return strcmp(toString(), other.toString()) == 0;
}

// Denied and unset count the same here, so "d!q" matches "d".
bool Permissions::sameAllowed(const Permissions& other) const {
  for (int i = 0; i < nCodes; ++i) {
    if ((slots_[i] == kAllowed) != (other.slots_[i] == kAllowed))
      return false;
  }
  return true;
}

// Each slot this set has decided must hold the same value in `other`; e.g. "s" is covered by "ks"
// but not by "!s".
bool Permissions::isCoveredBy(const Permissions& other) const {
  for (int i = 0; i < nCodes; ++i) {
    if (slots_[i] != kUnset && other.slots_[i] != slots_[i])
      return false;
  }
  return true;
}

// Example: this "s", other "k!s": s becomes denied and k allowed, equal to other, whose string is
// taken only if it is current.
void Permissions::merge(const Permissions& other) {
  Slots before = slots_;
  for (int i = 0; i < nCodes; ++i) {
    if (other.slots_[i] == kDenied)
      slots_[i] = kDenied;
    else if (other.slots_[i] == kAllowed && slots_[i] == kUnset)
      slots_[i] = kAllowed;
  }
  afterCombine(before, other, other.stringCurrent_ && other.string_);
}

// Where `other` allows, nothing changes; this set's denials stay. Example: "ks" restricted to "s"
// gives "s". Here any string of `other`, current or not, may be taken over.
void Permissions::restrictTo(const Permissions& other) {
  Slots before = slots_;
  for (int i = 0; i < nCodes; ++i) {
    if (other.slots_[i] == kDenied)
      slots_[i] = kDenied;
    else if (other.slots_[i] == kUnset && slots_[i] == kAllowed)
      slots_[i] = kUnset;
  }
  afterCombine(before, other, other.string_.has_value());
}

// Without a change the string and flag stay; if the result equals `other` and its string
// qualifies, that string is copied and marked current, otherwise it is dropped and toString
// formats anew.
void Permissions::afterCombine(const Slots& before, const Permissions& other, bool otherQualifies) {
  if (slots_ == before)
    return;
  if (otherQualifies && slots_ == other.slots_) {
    if (string_ != other.string_)
      string_ = other.string_;
    stringCurrent_ = true;
    return;
  }
  dropString();
}

// The registry.

void Permissions::ensureBuiltins() {
  Registry& r = registry();
  if (r.registered)
    return;
  r.registered = true;
  // The first set may be built by another file's static initialiser, before
  // this library's catalogue would otherwise be registered.
  registerTranslations();
  // s joins groups f, d and v; k, p and c join f, d and i; q joins only f. So "v" means s alone
  // and "i" means k, p and c.
  registerPermission('s', LOC_TR("tdauth_permissions_view_desc"), "fdv", nullptr);
  registerPermission('k', LOC_TR("tdauth_permissions_keyevents_desc"), "fdi", "AcceptKeyEvents");
  registerPermission('p', LOC_TR("tdauth_permissions_ptrevents_desc"), "fdi", "AcceptPointerEvents");
  registerPermission('c', LOC_TR("tdauth_permissions_cuttext_desc"), "fdi",
                     "AcceptCutText,SendCutText");
  registerPermission('q', LOC_TR("tdauth_permissions_noquery_desc"), "f", nullptr);
}

void Permissions::registerPermission(char code, const char* description, const char* groups,
                                     const char* parameterNames) {
  ensureBuiltins();
  Registry& r = registry();
  auto& permissionGroupDefns = r.groups;
  // The letter must be in range, not a group letter and not yet registered, or the assertion
  // fails.
  PLAT_ASSERT(code >= minCode && code < minCode+nCodes && permissionGroupDefns.find(code) == permissionGroupDefns.end());
  PLAT_ASSERT(!lookupPermissionDefn(code));

  PermissionDefn defn;
  defn.code = code;
  defn.description = description ? description : "";
  // Names are split at commas, so "AcceptCutText,SendCutText" gives two entries; an empty name
  // list gives none.
  if (parameterNames && *parameterNames) {
    const char* start = parameterNames;
    for (;;) {
      const char* comma = strchr(start, ',');
      if (!comma) {
        defn.parameterNames.emplace_back(start);
        break;
      }
      defn.parameterNames.emplace_back(start, comma);
      start = comma + 1;
    }
  }
  // New definitions go before q, so q stays last; without q they go at the end.
  auto at = std::find_if(r.defns.begin(), r.defns.end(),
                         [](const PermissionDefn& d) { return d.code == 'q'; });
  r.defns.insert(at, std::move(defn));

  // A group entry is created on its first member.
  for (const char* g = groups; g && *g; ++g)
    permissionGroupDefns[*g][indexOf(code)] = true;
}

// Group entries stay even when emptied, so their letters still parse as groups that set nothing.
void Permissions::unregisterPermission(char code) {
  ensureBuiltins();
  PLAT_ASSERT(code >= minCode && code < minCode+nCodes);
  Registry& r = registry();
  auto at = std::find_if(r.defns.begin(), r.defns.end(),
                         [code](const PermissionDefn& d) { return d.code == code; });
  if (at != r.defns.end())
    r.defns.erase(at);
  for (auto& group : r.groups)
    group.second[indexOf(code)] = false;
}

const std::list<PermissionDefn>& Permissions::getPermissionDefns() {
  ensureBuiltins();
  return registry().defns;
}

const PermissionDefn* Permissions::lookupPermissionDefn(char code) {
  ensureBuiltins();
  for (const PermissionDefn& d : registry().defns) {
    if (d.code == code)
      return &d;
  }
  return nullptr;
}

// No allowed letter gives the no-access name first; otherwise the allowed letters are matched
// against f, d, v and i in that order, and no match gives null. Example: "d!q" gives the defaults
// name.
const char* Permissions::getLevelName(const Permissions& permissions) {
  ensureBuiltins();
  if (!permissions.anyAllowed())
    return LOC_TR("tdauth_permissions_desc_noaccess");
  static const struct {
    const char* string;
    const char* key;
  } levels[] = {
      {"f", "tdauth_permissions_desc_full"},
      {"d", "tdauth_permissions_desc_defaults"},
      {"v", "tdauth_permissions_desc_viewonly"},
      {"i", "tdauth_permissions_desc_inputonly"},
  };
  for (const auto& level : levels) {
    if (permissions.sameAllowed(Permissions(level.string)))
      return LOC_TR(level.key);
  }
  return nullptr;
}

// A parse failure and a set that matches no level both give the custom form; a null text parses to
// the empty set and so gets the no-access name.
std::string Permissions::describe(const char* permissionString) {
  try {
    Permissions permissions(permissionString);
    if (const char* level = getLevelName(permissions))
      return level;
  } catch (const plat::Exception&) {
  }
  std::string out = LOC_TR("tdauth_permissions_desc_custom");
  out += " (";
  out += permissionString ? permissionString : "";
  out += ")";
  return out;
}

}  // namespace tdauth
