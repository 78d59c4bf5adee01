#include "loc/PoFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

#include "loc/Localize.h"
#include "plat/Exception.h"
#include "plat/File.h"
#include "plat/LogSrc.h"
#include "plat/Resources.h"
#include "rdr/Exceptions.h"
#include "rdr/MemInStream.h"

namespace loc {

namespace {

// Larger translation files are refused rather than read into memory.
constexpr size_t kMaxPoFileSize = 64 * 1024 * 1024;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool isFileLocaleName(const char* locale) {
  if (!*locale)
    return false;
  for (const char* p = locale; *p; p++) {
    if (!std::isalpha(static_cast<unsigned char>(*p)) && *p != '_')
      return false;
  }
  return true;
}

// The whole file, read through a close-on-exec descriptor.
std::vector<unsigned char> readWholeFile(const char* path) {
  int fd = plat::fileOpenFd(path, O_RDONLY);
  std::vector<unsigned char> bytes;
  try {
    unsigned char buffer[16384];
    for (;;) {
      ssize_t n = read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR)
        continue;
      if (n < 0)
        throw plat::SystemExceptionFmt("read(%s)", errno, path);
      if (n == 0)
        break;
      if (bytes.size() + static_cast<size_t>(n) > kMaxPoFileSize)
        throw plat::ExceptionFmt("%s is larger than %zu bytes", path, kMaxPoFileSize);
      bytes.insert(bytes.end(), buffer, buffer + n);
    }
  } catch (...) {
    close(fd);
    throw;
  }
  close(fd);
  return bytes;
}

enum class PoState { None, Msgid, Msgstr };

// One source being read: the state of the entry under way.
class PoReader {
public:
  PoReader(Localize& store, const char* locale) : store_(store), locale_(locale) {}

  const char* msgid() const { return msgid_.c_str(); }

  void handleLine(const char* line) {
    if (!*line) {
      finishEntry();
    } else if (line[0] == '#') {
      // comment
    } else if (line[0] == '"') {
      parsePoString(line, state_ == PoState::Msgid ? msgid_ : msgstr_);
    } else {
      handleKeyword(line);
    }
  }

  void finishEntry() {
    if (state_ == PoState::Msgid) {
      // Forget the entry, so that a later msgstr never attaches to its key.
      reset();
      throw plat::Exception("Expected msgstr");
    }
    if (!msgid_.empty())
      store_.setFileTranslation(locale_, msgid_.c_str(), msgstr_.c_str());
    reset();
  }

private:
  void handleKeyword(const char* line) {
    const char* blank = line;
    while (*blank && !isBlank(*blank))
      blank++;
    std::string keyword(line, blank - line);
    const char* text = *blank ? blank + 1 : blank;
    if (!*text || state_ == PoState::Msgstr)
      throw plat::Exception("Bad command or string");
    if (state_ == PoState::None) {
      if (keyword != "msgid")
        throw plat::ExceptionFmt("Expected %s", "msgid");
      state_ = PoState::Msgid;
      parsePoString(text, msgid_);
    } else {
      if (keyword != "msgstr") {
        reset();
        throw plat::ExceptionFmt("Expected %s", "msgstr");
      }
      state_ = PoState::Msgstr;
      parsePoString(text, msgstr_);
    }
  }

  void reset() {
    msgid_.clear();
    msgstr_.clear();
    state_ = PoState::None;
  }

  Localize& store_;
  const char* locale_;
  PoState state_ = PoState::None;
  plat::DString msgid_;
  plat::DString msgstr_;
};

}  // namespace

void parsePoString(const char* s, plat::DString& out) {
  const char* p = s;
  while (isBlank(*p))
    p++;
  if (!*p)
    throw plat::Exception("Missing terminator");
  if (*p != '"')
    throw plat::Exception("Junk preceding string data");
  p++;
  plat::DString decoded;
  decoded.appendRaw("");
  for (;;) {
    const char* run = p;
    while (*p && *p != '"' && *p != '\\')
      p++;
    decoded.append(run, static_cast<int>(p - run));
    if (!*p)
      throw plat::Exception("Missing terminator");
    if (*p == '"')
      break;
    p++;  // the backslash
    char c;
    switch (*p) {
    case '\0':
      throw plat::Exception("Invalid escape at end");
    case '"': c = '"'; break;
    case '\'': c = '\''; break;
    case '?': c = '?'; break;
    case '\\': c = '\\'; break;
    case 'a': c = '\a'; break;
    case 'b': c = '\b'; break;
    case 'f': c = '\f'; break;
    case 'n': c = '\n'; break;
    case 'r': c = '\r'; break;
    case 't': c = '\t'; break;
    case 'v': c = '\v'; break;
    default:
      throw plat::Exception("Invalid escape code");
    }
    decoded.append(&c, 1);
    p++;
  }
  if (p[1])
    throw plat::Exception("Junk following string data");
  out.append(decoded.c_str());
}

void Localize::parsePo(rdr::InStream& stream, const char* sourceName, const char* locale) {
  std::lock_guard<std::recursive_mutex> lock(mutex());
  PoReader reader(*this, locale);
  int lineNo = 0;
  for (;;) {
    plat::DString line;
    bool valid;
    try {
      valid = stream.readLine(line, 0, nullptr, true);
    } catch (const rdr::EndOfStream&) {
      try {
        reader.finishEntry();
      } catch (const plat::Exception& e) {
        log().error("%s:%d %s", sourceName, lineNo, e.str());
      }
      return;
    }
    lineNo++;
    if (!valid)
      log().error("%s:%d Bad UTF-8 (%s) for '%s' locale", sourceName, lineNo, reader.msgid(), locale);
    try {
      reader.handleLine(line.c_str());
    } catch (const plat::Exception& e) {
      log().error("%s:%d %s", sourceName, lineNo, e.str());
    }
  }
}

void Localize::setFileTranslation(const char* locale, const char* key, const char* text) {
  std::lock_guard<std::recursive_mutex> lock(mutex());
  // The compiled-in texts come first, so that the file's text replaces them.
  applyCatalogues(locale);
  KeyMap& keys = localeEntry(locale);
  auto it = keys.find(key);
  if (it == keys.end()) {
    size_t length = std::strlen(key);
    auto owned = std::make_unique<char[]>(length + 1);
    std::memcpy(owned.get(), key, length + 1);
    it = keys.emplace(owned.get(), "").first;
    ownedKeys_.push_back(std::move(owned));
    generation_++;
  }
  it->second.setOwnedCopy(text);
}

bool Localize::loadBuiltinPo(const char* locale) {
  std::string name = "strings." + std::string(locale) + ".po";
  std::string source = "built-in resource " + name;
  plat::Resource resource = plat::findResource(name.c_str());
  if (!resource.data)
    return false;
  try {
    if (resource.size > kMaxPoFileSize)
      throw plat::ExceptionFmt("%s is larger than %zu bytes", name.c_str(), kMaxPoFileSize);
    rdr::MemInStream stream(resource.data, static_cast<size_t>(resource.size));
    parsePo(stream, source.c_str(), locale);
    log().info("Loaded strings from %s", source.c_str());
    return true;
  } catch (const plat::Exception& e) {
    log().error("Error loading strings from %s: %s", source.c_str(), e.str());
    return false;
  }
}

bool Localize::loadPoFile(const char* dir, const char* locale) {
  if (!isFileLocaleName(locale))
    return false;
  std::string path = std::string(dir) + '/' + "strings." + locale + ".po";
  try {
    if (!plat::fileExists(path))
      return false;
    std::vector<unsigned char> bytes = readWholeFile(path.c_str());
    rdr::MemInStream stream(bytes.data(), bytes.size());
    parsePo(stream, path.c_str(), locale);
    log().info("Loaded strings from %s", path.c_str());
    return true;
  } catch (const plat::Exception& e) {
    log().error("Error loading strings from %s: %s", path.c_str(), e.str());
    return false;
  }
}

bool Localize::loadLocales(const std::vector<std::string>& locales) {
  std::lock_guard<std::recursive_mutex> lock(mutex());
  bool loaded = false;
  for (const std::string& locale : locales) {
    if (loaded_.count(locale))
      continue;
    loaded_.insert(locale);
    if (loadBuiltinPo(locale.c_str()))
      loaded = true;
    for (const std::string& dir : searchDirs_) {
      if (loadPoFile(dir.c_str(), locale.c_str()))
        loaded = true;
    }
  }
  return loaded;
}

}  // namespace loc
