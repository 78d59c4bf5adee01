/*
 * Paths are handled as strings only. normalize splits a path into components and applies '.' and
 * '..' as it goes, and Normalized::text joins them back. Every public function here normalises
 * first, then reads or trims the component list. Results are returned as owned String copies.
 */
#include "plat/PathText.h"

#include <cstring>
#include <string>
#include <vector>

#include "plat/StrUtil.h"

namespace plat {

namespace {

// A path as its component list: parts never holds "" or ".", and holds ".." only as a leading run
// of a relative path.
struct Normalized {
  bool absolute = false;
  std::vector<std::string> parts;

  std::string text() const {
    std::string out = absolute ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i) {
      if (i)
        out += '/';
      out += parts[i];
    }
    // An absolute path with no parts gives "/" here; only a relative one with no parts is empty
    // and becomes ".".
    return out.empty() ? "." : out;
  }
};

Normalized normalize(const char* path) {
  Normalized n;
  if (!path)
    return n;
  n.absolute = path[0] == '/';
  const char* p = path;
  while (*p) {
    while (*p == '/')
      ++p;
    const char* start = p;
    while (*p && *p != '/')
      ++p;
    std::string part(start, p);
    if (part.empty() || part == ".")
      continue;
    if (part == "..") {
      // Example: "a/../../b" pops "a", then keeps the second ".." since nothing is left to remove,
      // giving "../b". Under the root, "/../b" drops the ".." and gives "/b".
      if (!n.parts.empty() && n.parts.back() != "..")
        n.parts.pop_back();
      else if (!n.absolute)
        n.parts.push_back(part);
      continue;
    }
    n.parts.push_back(std::move(part));
  }
  return n;
}

String owned(const std::string& s) { return String::copy(s.c_str(), static_cast<int>(s.size())); }

}  // namespace

String pathNormalize(const char* path) { return owned(normalize(path).text()); }

String pathSplit(const char* path, int* dirEnd, int* nameStart) {
  Normalized n = normalize(path);
  std::string text = n.text();
  int end = 0, start = 0;
  size_t slash = text.rfind('/');
  if (slash != std::string::npos) {
    start = static_cast<int>(slash) + 1;
    // A slash at index 0 is the root, and the directory part keeps it: "/b" gives 1 and 1, not 0
    // and 1.
    end = slash == 0 ? 1 : static_cast<int>(slash);
  }
  if (dirEnd)
    *dirEnd = end;
  if (nameStart)
    *nameStart = start;
  return owned(text);
}

String pathParent(const char* path) {
  Normalized n = normalize(path);
  if (n.parts.empty())
    return owned(n.absolute ? "/" : "..");
  if (!n.absolute && n.parts.back() == "..") {
    n.parts.push_back("..");
    return owned(n.text());
  }
  n.parts.pop_back();
  return owned(n.text());
}

String pathBaseName(const char* path, const char* suffix) {
  Normalized n = normalize(path);
  if (n.parts.empty())
    return owned(n.absolute ? "/" : ".");
  std::string name = n.parts.back();
  if (name == "..")
    return owned(".");
  if (suffix) {
    size_t s = strlen(suffix);
    // The length test keeps a name equal to the suffix whole: "foo.txt" with ".TXT" becomes "foo",
    // but ".txt" stays ".txt".
    if (name.size() > s && strEndsWithNoCase(name.c_str(), suffix))
      name.resize(name.size() - s);
  }
  return owned(name);
}

bool pathIsAbsolute(const char* path) { return path && path[0] == '/'; }

bool pathIsNotRoot(const char* path) {
  if (!path || !*path)
    return true;
  // strspn counts the leading slashes; the path is the root only when nothing follows them.
  return path[strspn(path, "/")] != '\0';
}

const char* pathSkipRoot(const char* path) {
  if (!path)
    return path;
  return path + strspn(path, "/");
}

String makeSafeFileName(const char* text, char replacement) {
  String copy = String::copy(text);
  for (char* p = copy.data(); p && *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c < 32 || c == 127 || c == '/')
      *p = replacement;
  }
  return copy;
}

int isReservedDeviceName(const char* name) {
  if (!name)
    return 0;
  static const char* const kNames[] = {
      "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
      "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9",
  };
  for (const char* reserved : kNames) {
    size_t n = strlen(reserved);
    // The end-or-'.' test stops a reserved name from matching the start of a longer one: "COM10"
    // gives 0, "nul.txt" gives 3.
    if (strStartsWithNoCase(name, reserved) && (name[n] == '\0' || name[n] == '.'))
      return static_cast<int>(n);
  }
  return 0;
}

}  // namespace plat
