/*
 * Builds one-line descriptions of the running system for diagnostics. The kernel and architecture
 * come from uname(). The distribution is looked up first in os-release, then in lsb-release, and
 * then in any release or version file in the directory whose name starts with a known prefix. The
 * two key-value files go through readKeyValueLine, which splits a line in place and unquotes its
 * value, and readNameVersion, which keeps the last value of each key. Other release files go
 * through readReleaseFile, which reads only their first line.
 */
#include "os/SystemInfo.h"

#include <sys/utsname.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "plat/Exception.h"
#include "os/DirEnum.h"
#include "plat/StrUtil.h"
#include "rdr/FileInStream.h"

namespace os {

plat::String getKernelVersion() {
  struct utsname names;
  if (uname(&names) != 0)
    return plat::String::copy(plat::SystemException("uname", errno).message());
  // Cuts at the first '-', so release "5.15.0-91-generic" yields "Linux 5.15.0".
  if (char* dash = strchr(names.release, '-'))
    *dash = '\0';
  return plat::String::format("Linux %s", names.release);
}

void getCpuArch(char (&out)[32]) {
  out[0] = '\0';
  struct utsname names;
  if (uname(&names) != 0) {
    plat::strAppend(out, sizeof out, plat::SystemException("uname", errno).message());
    return;
  }
  // x86_64 is renamed amd64; strAppend bounds the text to the 32-byte buffer.
  plat::strAppend(out, sizeof out, strcmp(names.machine, "x86_64") == 0 ? "amd64" : names.machine);
}

}  // namespace os

namespace os {

namespace {

// Only the first line of a release file is read, up to this many bytes.
constexpr int kReleaseLineMax = 1024;

// Matched case-sensitively against the start of each directory entry name.
const char* const kReleasePrefixes[] = {
    "SuSE",   "debian",    "fedora",    "redhat", "centos",      "mandrake",   "mandriva", "rocks",
    "slackware", "yellowdog", "gentoo", "UnitedLinux", "turbolinux", "arch",   "mageia",
};

// Removes the quotes of a quoted value in place; false for an unterminated one.
bool unquote(char*& value) {
  char quote = value[0];
  if (quote != '"' && quote != '\'')
    return true;
  size_t len = strlen(value);
  if (len < 2 || value[len - 1] != quote)
    return false;
  value[len - 1] = '\0';
  value++;
  if (quote == '"') {
    char* out = value;
    for (char* in = value; *in; in++) {
      if (in[0] == '\\' && in[1] && strchr("\"$'\\`", in[1]))
        in++;
      *out++ = *in;
    }
    *out = '\0';
  }
  return true;
}

// The entry's "release" or "version" marker: after the first character and
// directly after '-' or '_'.
bool releaseFileKind(const char* name, bool& isRelease) {
  if (!name[0])
    return false;
  // The search starts after the first character, so an entry named just "release" does not count.
  // "fedora-release" counts with isRelease set, "debian_version" counts without it, and
  // "redhatrelease" fails the separator test.
  const char* at = strstr(name + 1, "release");
  isRelease = at != nullptr;
  if (!at)
    at = strstr(name + 1, "version");
  return at && (at[-1] == '-' || at[-1] == '_');
}

}  // namespace

char* readKeyValueLine(rdr::InStream& in, plat::DString& line) {
  in.readLine(line, 0, nullptr, true);
  char* text = line.data();
  if (!text)
    return nullptr;
  char* eq = strchr(text, '=');
  if (!eq)
    return nullptr;
  *eq = '\0';
  // With the '=' replaced by a NUL, line's text reads as the key alone, and the value points into
  // the same buffer.
  char* value = eq + 1;
  if (!unquote(value))
    return nullptr;
  return value;
}

plat::String readNameVersion(const char* path, const char* nameKey, const char* versionKey) {
  std::string name, version;
  bool haveName = false, haveVersion = false;
  try {
    rdr::FileInStream in(path);
    plat::DString line;
    while (!in.atEnd()) {
      char* value;
      try {
        value = readKeyValueLine(in, line);
      } catch (const rdr::EndOfStream&) {
        break;
      }
      if (!value)
        continue;
      // A later line with the same key overwrites the earlier value.
      if (strcmp(line.c_str(), nameKey) == 0) {
        name = value;
        haveName = true;
      } else if (strcmp(line.c_str(), versionKey) == 0) {
        version = value;
        haveVersion = true;
      }
    }
  } catch (const plat::Exception&) {
    // An unreadable file or any other plat::Exception gives null rather than partial values.
    return {};
  }
  if (!haveName || !haveVersion)
    return {};
  return plat::String::format("%s %s", name.c_str(), version.c_str());
}

plat::String readReleaseFile(const char* path, const char* defaultName) {
  plat::DString line;
  try {
    rdr::FileInStream in(path);
    in.readLine(line, kReleaseLineMax, nullptr, true);
  } catch (const plat::Exception&) {
    return {};
  }
  std::vector<std::string> words;
  {
    std::string text = line.c_str();
    size_t at = 0;
    while (at < text.size()) {
      size_t blank = text.find_first_of(" \t", at);
      if (blank == std::string::npos)
        blank = text.size();
      if (blank > at)
        words.push_back(text.substr(at, blank - at));
      at = blank + 1;
    }
  }
  bool marked = false;
  for (const std::string& word : words) {
    // A word "release", or a word opening with '(', means the line carries its own name, as in
    // "Fedora release 38 (Thirty Eight)".
    if (word == "release" || word[0] == '(')
      marked = true;
  }
  if (marked) {
    std::string result;
    // Words are copied until the one after "release", the first word starting with a digit, or a
    // '(' word. So "CentOS Linux release 7.9.2009 (Core)" gives "CentOS Linux 7.9.2009", and "Foo
    // 2 release x" stops at "Foo 2".
    for (size_t i = 0; i < words.size(); i++) {
      const std::string& word = words[i];
      bool last = false;
      if (word == "release") {
        // A "release" as the last word ends the copy with what came before it.
        if (i + 1 == words.size())
          break;
        i++;
        last = true;
      } else if (word[0] == '(') {
        break;
      }
      if (!result.empty())
        result += ' ';
      result += words[i];
      if (last || isdigit(static_cast<unsigned char>(words[i][0])))
        break;
    }
    if (result.empty())
      return {};
    return plat::String::copy(result.c_str());
  }
  // A line without such marks, such as a version file holding "12.4", becomes the default name,
  // its first letter raised, followed by the line: "debian" gives "Debian 12.4".
  if (!defaultName || line.empty())
    return {};
  plat::String result = plat::String::format("%s %s", defaultName, line.c_str());
  result.data()[0] = static_cast<char>(toupper(static_cast<unsigned char>(result.data()[0])));
  return result;
}

plat::String getDistribution(const char* etcDir) {
  std::string etc = etcDir;
  if (plat::String found = readNameVersion((etc + "/os-release").c_str(), "NAME", "VERSION_ID"))
    return found;
  if (plat::String found = readNameVersion((etc + "/lsb-release").c_str(), "DISTRIB_ID", "DISTRIB_RELEASE"))
    return found;
  try {
    DirEnum dir(etc.c_str());
    while (const char* name = dir.next()) {
      bool isRelease = false;
      if (!releaseFileKind(name, isRelease))
        continue;
      // Every matching prefix is tried. A release file gets no default name, so only a line with
      // its own marks yields a result; a version file uses the prefix as its name. The first entry
      // with a result wins, in whatever order the directory lists them.
      for (const char* prefix : kReleasePrefixes) {
        if (strncmp(name, prefix, strlen(prefix)) != 0)
          continue;
        plat::String path = plat::String::format("%s/%s", etc.c_str(), name);
        if (plat::String found = readReleaseFile(path.get(), isRelease ? nullptr : prefix))
          return found;
      }
    }
  } catch (const plat::Exception&) {
  }
  // A directory that cannot be listed also ends the search with null.
  return {};
}

bool isDebianLike(const char* osReleasePath) {
  try {
    rdr::FileInStream in(osReleasePath);
    plat::DString line;
    // Ends only by returning true or by an exception, and a caught plat::Exception gives false.
    // Lines without '=' are skipped.
    for (;;) {
      char* value = readKeyValueLine(in, line);
      if (!value)
        continue;
      if (strcmp(line.c_str(), "ID") != 0 && strcmp(line.c_str(), "ID_LIKE") != 0)
        continue;
      // Case-insensitive substring match, so ID_LIKE="ubuntu debian" counts.
      if (strcasestr(value, "debian"))
        return true;
    }
  } catch (const plat::Exception&) {
  }
  return false;
}

}  // namespace os
