/*
 * Keeps the application's identity (app, company, path component, group and display name or its
 * translation key) in one lazily built static record, plus helpers that locate the running
 * executable and programs beside it. Setters copy text into the record only when it differs, and
 * getters return pointers into the record rather than copies. The display name is taken, in this
 * order, from the translated key, the stored name or the app name. findProgram looks in the
 * executable's directory first and then searches for the name as given.
 */
#include "os/AppInfo.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "loc/Localize.h"
#include "os/ProgramSearch.h"
#include "plat/Exception.h"
#include "plat/File.h"

namespace os {

namespace {

// displayNameKey is stored as a bare pointer and not copied, so the caller's string must stay
// alive; plainName holds the text returned by getAppDisplayNamePlain.
struct Identity {
  plat::String app;
  plat::String company;
  plat::String pathComp;
  const char* displayNameKey = nullptr;
  plat::String displayName;
  plat::String group;
  plat::String plainName;
};

Identity& identity() {
  // The record is built on first use, so setters and getters called during static initialisation
  // still find it constructed.
  static Identity info;
  return info;
}

void replace(plat::String& stored, const char* text) {
  // Equal pointers or equal text skip the copy, so storing the current value again leaves the
  // existing string in place.
  if (stored.get() == text)
    return;
  if (stored && text && strcmp(stored.get(), text) == 0)
    return;
  stored = plat::String::copy(text);
}

// dir joined with name: "%s%s" when dir ends in '/', else "%s%c%s" with '/'.
plat::String joinPath(const std::string& dir, const char* name) {
  // Examples: "/" gives "/name", "/opt/bin" gives "/opt/bin/name" and an empty dir gives "/name".
  if (!dir.empty() && dir.back() == '/')
    return plat::String::format("%s%s", dir.c_str(), name);
  return plat::String::format("%s%c%s", dir.c_str(), '/', name);
}

std::string exeDir() {
  std::string path = getExePathCached();
  size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    return ".";
  // "/usr/bin/app" gives "/usr/bin", "/app" gives "/" because a slash at 0 keeps one character,
  // and a path with no slash gives ".".
  return path.substr(0, slash == 0 ? 1 : slash);
}

}  // namespace

void setAppInfo(const char* app, const char* company, const char* pathComp, const char* displayNameKey,
                const char* displayName) {
  PLAT_ASSERT(app);
  Identity& info = identity();
  replace(info.app, app);
  replace(info.company, company);
  replace(info.pathComp, pathComp);
  // A non-null key takes precedence over displayName in getAppDisplayName.
  info.displayNameKey = displayNameKey;
  replace(info.displayName, displayName);
}

void setApp(const char* app) {
  PLAT_ASSERT(app);
  replace(identity().app, app);
}

void setGroup(const char* group) {
  PLAT_ASSERT(group);
  replace(identity().group, group);
}

void setAppDisplayName(const char* name) {
  Identity& info = identity();
  replace(info.displayName, name);
  // Clearing the key lets the name just set be returned as given instead of a translation.
  info.displayNameKey = nullptr;
}

// With emptyIfUnset false an unset app is an assertion failure; otherwise "" is returned.
const char* getApp(bool emptyIfUnset) {
  const char* app = identity().app.get();
  PLAT_ASSERT(emptyIfUnset || app);
  return app ? app : "";
}

const char* getCompany(bool emptyIfUnset) {
  const char* company = identity().company.get();
  PLAT_ASSERT(emptyIfUnset || company);
  return company ? company : "";
}

const char* getPathComp(bool emptyIfUnset) {
  const char* pathComp = identity().pathComp.get();
  PLAT_ASSERT(emptyIfUnset || pathComp);
  return pathComp ? pathComp : "";
}

const char* getGroup(bool emptyIfUnset) {
  const char* group = identity().group.get();
  PLAT_ASSERT(emptyIfUnset || group);
  return group ? group : "";
}

const char* getAppDisplayName(bool emptyIfUnset) {
  const Identity& info = identity();
  // The translation is looked up on every call, so it follows the current locales.
  if (info.displayNameKey)
    return LOC_TR(info.displayNameKey);
  if (info.displayName)
    return info.displayName.get();
  return getApp(emptyIfUnset);
}

const char* getAppDisplayNamePlain(bool emptyIfUnset) {
  static const char kRegistered[] = "\xC2\xAE";  // U+00AE REGISTERED SIGN
  const char* name = getAppDisplayName(emptyIfUnset);
  std::string plain;
  // p[1] is read only after p[0] matched a nonzero byte, so it is at most the terminating NUL.
  for (const char* p = name; *p;) {
    if (p[0] == kRegistered[0] && p[1] == kRegistered[1]) {
      p += 2;
      continue;
    }
    plain += *p++;
  }
  Identity& info = identity();
  // The result is kept in the record so the returned pointer outlives this call; the next call
  // replaces it.
  info.plainName = plat::String::copy(plain.c_str());
  return info.plainName.get();
}

bool hasApp() { return identity().app.get() != nullptr; }

bool isAppInfoComplete() {
  const Identity& info = identity();
  // Display name and group are not required for completeness.
  return info.app && info.company && info.pathComp;
}

const char* getExePathCached() {
  // Computed once on first call and cached for the rest of the process.
  static const plat::String path = plat::pathMakeAbsolute("/proc/self/exe");
  return path.get();
}

plat::String getExePath() { return plat::String::copy(getExePathCached()); }

// Example: with executable "/opt/x/bin/app" and path component "tool" this gives
// "/opt/x/bin/tool"; an unset path component asserts.
plat::String getExeDirPathComp() { return joinPath(exeDir(), getPathComp(false)); }

plat::String findProgram(const char* name, bool mustExist, bool searchPath) {
  if (!name)
    return getExePath();
  plat::String found;
  // A relative name is first tried beside the executable, without a PATH search; an absolute name
  // skips this step.
  if (name[0] != '/') {
    plat::String candidate = joinPath(exeDir(), name);
    found = findInPath(candidate.get(), false);
  }
  if (!found)
    found = findInPath(name, searchPath);
  if (!found && mustExist)
    throw plat::SystemExceptionFmt("%s does not exist or is not executable", ENOENT, name);
  return found;
}

}  // namespace os
