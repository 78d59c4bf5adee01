/*
 * Resolves a function pointer by trying shared libraries in order through dlopen and dlsym,
 * stopping at the first library that exports any of the listed symbol names. The spec parser turns
 * each entry into a file name and hands it to tryFile. tryFile opens, searches and closes the
 * DynLibrary under one process-wide lock, so it is the only place where a library stays open.
 */
#include "plat/DynFn.h"

#include <dlfcn.h>

#include <cstring>
#include <mutex>
#include <string>

#include "plat/LogSrc.h"

namespace plat {

namespace {

LogSrc vlog("DynamicFn");

std::recursive_mutex& loadMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

}  // namespace

// With a null file name, dlopen returns a handle for the main program.
bool DynLibrary::open(const char* fileName) {
  close();
  handle_ = dlopen(fileName, RTLD_LAZY | RTLD_GLOBAL);
  return handle_ != nullptr;
}

void DynLibrary::close() {
  if (handle_) {
    dlclose(handle_);
    handle_ = nullptr;
  }
}

void* DynLibrary::symbol(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

// The bracket is checked before the comma because the version list holds commas. Example:
// "c[6,7],m" sees '[' at 1, before the comma at 3, tries libc.so.6 and libc.so.7, then resumes
// after ']' and tries libm.so. An unclosed bracket ends the search after its versions.
DynFn::DynFn(const char* librarySpec, const char* symbols, bool raw) {
  if (!librarySpec || !symbols)
    return;
  std::string spec(librarySpec);
  size_t pos = 0;
  while (pos <= spec.size()) {
    size_t comma = spec.find(',', pos);
    size_t bracket = raw ? std::string::npos : spec.find('[', pos);
    if (bracket != std::string::npos && (comma == std::string::npos || bracket < comma)) {
      // A short name with a version list: lib<name>.so.<version> for each.
      std::string name = spec.substr(pos, bracket - pos);
      size_t close = spec.find(']', bracket);
      std::string versions = spec.substr(bracket + 1, close == std::string::npos ? std::string::npos
                                                                                  : close - bracket - 1);
      size_t vpos = 0;
      while (vpos <= versions.size()) {
        size_t vcomma = versions.find(',', vpos);
        std::string version = versions.substr(vpos, vcomma == std::string::npos ? std::string::npos
                                                                                : vcomma - vpos);
        std::string file = "lib" + name + ".so." + version;
        if (tryFile(file.c_str(), symbols))
          return;
        if (vcomma == std::string::npos)
          break;
        vpos = vcomma + 1;
      }
      if (close == std::string::npos)
        return;
      comma = spec.find(',', close);
    } else {
      std::string entry = spec.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
      std::string file;
      // Raw specs and entries that contain '/' are used unchanged, with no "lib" prefix or ".so"
      // suffix.
      if (raw || entry.find('/') != std::string::npos)
        file = entry;
      else
        file = "lib" + entry + ".so";
      if (tryFile(file.c_str(), symbols))
        return;
    }
    if (comma == std::string::npos)
      break;
    pos = comma + 1;
  }
}

// Symbol names are tried in order within one library before the next library is tried. When none
// is found, the library is closed again so that a failed lookup holds no handle.
bool DynFn::tryFile(const char* file, const char* symbols) {
  std::lock_guard<std::recursive_mutex> lock(loadMutex());
  library_.close();
  if (!library_.open(file)) {
    vlog.verbose(" [DynFnOpen(%s) failed]", file);
    return false;
  }
  const char* cursor = symbols;
  while (true) {
    const char* comma = strchr(cursor, ',');
    std::string name = comma ? std::string(cursor, comma) : std::string(cursor);
    if (void* fn = library_.symbol(name.c_str())) {
      function_ = fn;
      vlog.verbose("found '%s' in '%s'", name.c_str(), file);
      return true;
    }
    vlog.verbose("  [DynFnFind(%s) failed]", name.c_str());
    if (!comma)
      break;
    cursor = comma + 1;
  }
  library_.close();
  return false;
}

void DynFn::close() {
  std::lock_guard<std::recursive_mutex> lock(loadMutex());
  library_.close();
  function_ = nullptr;
}

}  // namespace plat
