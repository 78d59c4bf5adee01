/*
 * Resolves user and group principals through the system account database. Lookups try the text as
 * a name first and then, when it is a decimal number, as an id. resolveDisplayName turns the match
 * into list text or falls back to a translated unknown label, while canonicalName looks the match
 * up again by id and returns that entry's name. An empty user name stands for the server owner.
 */
#include "smisc/NameResolverSystemAuth.h"

#include <unistd.h>

#include "loc/ArgList.h"
#include "loc/Localize.h"
#include "os/GroupEntry.h"
#include "os/PasswdEntry.h"
#include "plat/DString.h"
#include "plat/Exception.h"
#include "plat/NumParse.h"
#include "score/ServerMode.h"
#include "smisc/SmiscCatalogue.h"

namespace smisc {

namespace {

// Calls registerTranslations during static initialization; the bool only gives the call somewhere
// to run.
[[maybe_unused]] const bool registered = (registerTranslations(), true);

// Produces "<translated label> (<name>)"; a null name gives empty parentheses.
std::string unknown(const char* key, const char* name) {
  return plat::DString::format("%s (%s)", LOC_TR(key), name ? name : "").c_str();
}

// Looks `text` up by name first and then, when it is a number, by id; false
// when neither finds it (a lookup that throws finds nothing). byId tells
// which lookup found it.
template <class ByName, class ById>
bool findByNameOrId(const char* text, bool& byId, ByName lookupName, ById lookupId) {
  // Cleared first so byId is false after a name hit and after a miss. A text that is both an
  // existing name and a number is found by name.
  byId = false;
  try {
    lookupName();
    return true;
  } catch (const plat::Exception&) {
  }
  unsigned id = 0;
  if (!isIdNumber(text, id))
    return false;
  try {
    lookupId(id);
    byId = true;
    return true;
  } catch (const plat::Exception&) {
    return false;
  }
}

bool findGroup(os::GroupEntry& entry, const char* text, bool& byId) {
  return findByNameOrId(
      text, byId, [&] { entry.lookup(text); }, [&](unsigned id) { entry.lookup(nullptr, static_cast<gid_t>(id)); });
}

bool findUser(os::PasswdEntry& entry, const char* text, bool& byId) {
  return findByNameOrId(
      text, byId, [&] { entry.lookup(true, text, 0); },
      [&](unsigned id) { entry.lookup(false, nullptr, static_cast<uid_t>(id)); });
}

std::string groupDisplayName(const char* text) {
  os::GroupEntry entry;
  bool byId = false;
  std::string shown;
  if (findGroup(entry, text, byId))
    shown = byId ? plat::DString::format("%u (=%s)", static_cast<unsigned>(entry.gid()), entry.name()).c_str()
                 : text;
  if (shown.empty())
    return unknown("smisc_suimodulesystemauth_unknown_group", text);
  return shown;
}

std::string serverOwnerName() {
  // In service mode the owner is uid 0, otherwise the real uid of this process; nameForUid gets
  // the translated unknown-user text as its second argument.
  uid_t owner = score::isServiceMode() ? 0 : getuid();
  os::PasswdEntry entry;
  const char* account = entry.nameForUid(owner, LOC_TR("smisc_suimodulesystemauth_unknown_user"));
  plat::String text = loc::formatArgs(LOC_TR_RAW("smisc_suimodulesystemauth_server_owner"), loc::ArgList(account));
  return text.c_str();
}

std::string userDisplayName(const char* name) {
  if (!name || !*name)
    return serverOwnerName();
  os::PasswdEntry entry;
  bool byId = false;
  if (!findUser(entry, name, byId))
    return unknown("smisc_suimodulesystemauth_unknown_user", name);
  std::string fullName = entry.pw().pw_gecos ? entry.pw().pw_gecos : "";
  // Keeps the first comma-separated GECOS field, e.g. "Full Name,Office" gives "Full Name"; with
  // no comma, find returns npos and the whole text stays.
  fullName = fullName.substr(0, fullName.find(','));
  if (byId)
    return plat::DString::format("%s (%u=%s)", fullName.c_str(), static_cast<unsigned>(entry.uid()), entry.name())
        .c_str();
  return plat::DString::format("%s (%s)", fullName.c_str(), name).c_str();
}

}  // namespace

bool isIdNumber(const char* text, unsigned& id) {
  // Rejects null, empty text and anything not starting with a digit, such as a sign or a leading
  // space, before parsing.
  if (!text || *text < '0' || *text > '9')
    return false;
  const char* cursor = text;
  // parseUnsigned advances cursor; requiring it to stop at the terminator rejects trailing text
  // such as "12a".
  return plat::parseUnsigned(id, cursor, 10) && *cursor == '\0';
}

std::optional<std::string> NameResolverSystemAuth::resolveDisplayName(const char* name, const char*, bool isGroup) {
  return isGroup ? groupDisplayName(name ? name : "") : userDisplayName(name);
}

std::string NameResolverSystemAuth::canonicalName(const char* name, bool isGroup) {
  std::string text = name ? name : "";
  bool byId = false;
  try {
    if (isGroup) {
      os::GroupEntry found;
      if (!findGroup(found, text.c_str(), byId))
        return text;
      // The second lookup by id makes the answer the name the database reports for that id rather
      // than the text as typed, e.g. the text "0" becomes the name of the entry with id 0.
      os::GroupEntry byGid;
      byGid.lookup(nullptr, found.gid());
      return byGid.name();
    }
    os::PasswdEntry found;
    if (!findUser(found, text.c_str(), byId))
      return text;
    os::PasswdEntry byUid;
    byUid.lookup(false, nullptr, found.uid());
    return byUid.name();
  } catch (const plat::Exception&) {
    return text;
  }
}

}  // namespace smisc
