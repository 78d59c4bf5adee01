/*
 * Loads translation files into the store. loadLocales tries each locale once, first as a built-in
 * resource and then as strings.<locale>.po in each search directory, and every source is read
 * through parsePo. PoReader reads one line at a time and moves between the None, Msgid and Msgstr
 * states. A blank line or the end of the stream completes an entry, which the store's reader
 * passes to setFileTranslation. Syntax and UTF-8 problems are reported with their line number and
 * the read goes on, while size and read failures abandon that source with a logged error.
 */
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

// Only letters and underscores pass, so the name cannot bring a slash, a dot or a blank into the
// path that loadPoFile builds; an empty name is refused.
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
  // The descriptor is closed on the throwing path and on the normal one. An interrupted read is
  // retried, and the limit is checked before each append, so the vector never grows beyond
  // kMaxPoFileSize bytes.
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

}  // namespace

void PoReader::read(rdr::InStream& stream) {
  int lineNo = 0;
  for (;;) {
    plat::DString line;
    bool valid;
    try {
      valid = stream.readLine(line, 0, nullptr, true);
    } catch (const rdr::EndOfStream&) {
      // An entry still open at the end of the source is completed here; its error is reported with
      // the number of the last line read, which is 0 for an empty source.
      try {
        finishEntry();
      } catch (const plat::Exception& e) {
        syntaxError(lineNo, e.str());
      }
      return;
    }
    lineNo++;
    if (!valid)
      badUtf8(lineNo);
    try {
      handleLine(line.c_str());
    } catch (const plat::Exception& e) {
      // The loop carries on with the next line, in whatever state the throwing code left the
      // reader.
      syntaxError(lineNo, e.str());
    }
  }
}

void PoReader::handleLine(const char* line) {
  if (!*line) {
    finishEntry();
  } else if (line[0] == '#') {
    // comment
  } else if (line[0] == '"') {
    // A quoted line continues the msgid while that is the string being read, and otherwise
    // continues the msgstr.
    parsePoString(line, state_ == State::Msgid ? msgid_ : msgstr_);
  } else {
    handleKeyword(line);
  }
}

void PoReader::finishEntry() {
  if (state_ == State::Msgid) {
    // Forget the entry, so that a later msgstr never attaches to its key.
    reset();
    throw plat::Exception("Expected msgstr");
  }
  // An entry with an empty msgid, such as the header made of msgid "" and msgstr "Content-Type:
  // ...", is read but never handed to entry.
  if (!msgid_.empty())
    entry(msgid_.c_str(), msgstr_.c_str());
  reset();
}

void PoReader::handleKeyword(const char* line) {
  // The keyword runs up to the first blank, and its text starts one character after it. For the
  // bare line "msgid" the text is empty, which is an error. Once a msgstr has been read, any
  // further keyword before a blank line is refused.
  const char* blank = line;
  while (*blank && !isBlank(*blank))
    blank++;
  std::string keyword(line, blank - line);
  const char* text = *blank ? blank + 1 : blank;
  if (!*text || state_ == State::Msgstr)
    throw plat::Exception("Bad command or string");
  if (state_ == State::None) {
    if (keyword != "msgid")
      throw plat::ExceptionFmt("Expected %s", "msgid");
    state_ = State::Msgid;
    parsePoString(text, msgid_);
  } else {
    // After a msgid only msgstr is accepted, and a wrong keyword drops the half-read entry along
    // with it.
    if (keyword != "msgstr") {
      reset();
      throw plat::ExceptionFmt("Expected %s", "msgstr");
    }
    state_ = State::Msgstr;
    parsePoString(text, msgstr_);
  }
}

void PoReader::reset() {
  msgid_.clear();
  msgstr_.clear();
  state_ = State::None;
}

void parsePoString(const char* s, plat::DString& out) {
  const char* p = s;
  while (isBlank(*p))
    p++;
  if (!*p)
    throw plat::Exception("Missing terminator");
  if (*p != '"')
    throw plat::Exception("Junk preceding string data");
  p++;
  // Decoding goes into a local string that is appended only at the end, so out stays unchanged
  // whenever a throw happens. For the input "a\tb" (a, backslash-t, b in quotes) with blanks in
  // front, the blanks are skipped, "a" is copied as a run, \t becomes a tab, and "b" is copied up
  // to the closing quote.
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
  // p sits on the closing quote, so any character after it, a blank included, counts as junk.
  if (p[1])
    throw plat::Exception("Junk following string data");
  out.append(decoded.c_str());
}

void Localize::parsePo(rdr::InStream& stream, const char* sourceName, const char* locale) {
  // Entries go into the locale; problems are logged with the source's name
  // and line.
  class StoreReader : public PoReader {
  public:
    StoreReader(Localize& store, const char* sourceName, const char* locale)
        : store_(store), sourceName_(sourceName), locale_(locale) {}

  protected:
    void entry(const char* msgid, const char* msgstr) override {
      store_.setFileTranslation(locale_, msgid, msgstr);
    }
    void badUtf8(int lineNo) override {
      log().error("%s:%d Bad UTF-8 (%s) for '%s' locale", sourceName_, lineNo, msgid(), locale_);
    }
    void syntaxError(int lineNo, const char* message) override {
      log().error("%s:%d %s", sourceName_, lineNo, message);
    }

  private:
    Localize& store_;
    const char* sourceName_;
    const char* locale_;
  };
  // The store's lock is held for the whole read; setFileTranslation takes the same recursive mutex
  // again for each entry.
  std::lock_guard<std::recursive_mutex> lock(mutex());
  StoreReader reader(*this, sourceName, locale);
  reader.read(stream);
}

void Localize::setFileTranslation(const char* locale, const char* key, const char* text) {
  std::lock_guard<std::recursive_mutex> lock(mutex());
  // The compiled-in texts come first, so that the file's text replaces them.
  applyCatalogues(locale);
  KeyMap& keys = localeEntry(locale);
  auto it = keys.find(key);
  // The key map holds only a pointer, so a new key gets a copy owned by ownedKeys_ that lives as
  // long as the store. Only a new key raises generation_, which makes each TransMap rebuild on its
  // next lookup; a key that is already present just has its text replaced.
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
  // A locale with no built-in resource returns false without logging anything.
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
  // The name is checked before any file access. A missing file returns false without logging,
  // while an unreadable, oversized or malformed file is logged with its path.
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
    // A locale is marked before it is loaded, so it is tried at most once per process, even when
    // nothing loads or loading fails. The built-in resource is read first and then each directory
    // in order, so a later source's text replaces an earlier one for the same key. The result is
    // true when any source of a newly tried locale loaded.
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
