/*
 * Settings lines are escaped and written by writeSettingLine, and read back by readSettingLine,
 * which unescapes and splits each one. readLines drives the reading loop for both a SettingsMap
 * and a Configuration and reports damaged lines by number. Names are matched without regard to
 * ASCII case, so store and set update whichever spelling came first.
 */
#include "plat/SettingsMap.h"

#include <cctype>
#include <cstring>

#include "plat/Configuration.h"
#include "plat/DString.h"
#include "rdr/Exceptions.h"
#include "rdr/InStream.h"
#include "rdr/OutStream.h"

namespace plat {

namespace {

bool isBlank(char c) { return isspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace

void SettingsMap::store(const char* name, const char* value, SettingsMap& map,
                        const SettingsHandlers* handlers) {
  if (!name)
    return;
  if (handlers) {
    auto h = handlers->find(name);
    // A name with a handler never reaches the map.
    if (h != handlers->end()) {
      h->second->handle(name, value, map);
      return;
    }
  }
  auto i = map.find(name);
  if (i == map.end()) {
    map.emplace(name, value ? std::optional<std::string>(value) : std::nullopt);
    return;
  }
  // Two absent values count as equal. The value is assigned only when it changes, and the key
  // keeps its first spelling either way.
  bool same = value ? (i->second && *i->second == value) : !i->second;
  if (!same)
    i->second = value ? std::optional<std::string>(value) : std::nullopt;
}

void SettingsMap::set(const char* name, const char* value) {
  if (!name)
    return;
  std::optional<std::string> v = value ? std::optional<std::string>(value) : std::nullopt;
  auto i = find(name);
  if (i == end())
    emplace(name, std::move(v));
  else
    i->second = std::move(v);
}

const char* SettingsMap::getValue(const char* name) const {
  if (!name)
    return nullptr;
  auto i = find(name);
  if (i == end() || !i->second)
    return nullptr;
  return i->second->c_str();
}

void strEscapeTo(rdr::OutStream& os, const char* text) {
  if (!text)
    return;
  const char* run = text;
  // Characters without an escape are gathered into one run and written together. Example: a, line
  // feed, b writes "a", then backslash and n, then "b" once the terminator is reached.
  for (const char* p = text;; p++) {
    const char* escape = nullptr;
    switch (*p) {
      case '\\':
        escape = "\\\\";
        break;
      case '\r':
        escape = "\\r";
        break;
      case '\n':
        escape = "\\n";
        break;
      case '\0':
        os.writeBytes(run, static_cast<int>(p - run));
        return;
      default:
        continue;
    }
    os.writeBytes(run, static_cast<int>(p - run));
    os.writeBytes(escape, 2);
    run = p + 1;
  }
}

void strEscape(String& out, const char* text) {
  if (!text) {
    out.reset();
    return;
  }
  std::string escaped;
  for (const char* p = text; *p; p++) {
    switch (*p) {
      case '\\':
        escaped += "\\\\";
        break;
      case '\r':
        escaped += "\\r";
        break;
      case '\n':
        escaped += "\\n";
        break;
      default:
        escaped += *p;
    }
  }
  out = String::copy(escaped.c_str());
}

void strUnescape(char* text) {
  if (!text)
    return;
  // Leading blanks are skipped first. out never passes in, since each escape shrinks from two
  // bytes to one or stays two, so rewriting in place never overwrites unread input.
  const char* in = text;
  while (isBlank(*in))
    in++;
  char* out = text;
  char* keepTo = text;  // just after the last character that is never trimmed
  while (*in) {
    if (*in == '\\' && (in[1] == 'n' || in[1] == 'r' || in[1] == '\\')) {
      *out++ = in[1] == 'n' ? '\n' : in[1] == 'r' ? '\r' : '\\';
      in += 2;
      // The produced LF or CR counts as blank, so keepTo moves past it to keep it. Two spaces, x,
      // space, backslash, n, two spaces unescape to x, space, LF.
      keepTo = out;
    } else if (*in == '\\' && in[1]) {
      // Stays together with the character it stands before.
      *out++ = *in++;
      *out++ = *in++;
      // A backslash with any other character is copied as two bytes and shields that character
      // from trimming, so a backslash before a final space keeps the space.
      keepTo = out;
    } else {
      // A final lone backslash also lands here, since in[1] is the terminator. Only non-blank
      // characters move keepTo, so trailing blanks fall after the terminator written below.
      if (!isBlank(*in))
        keepTo = out + 1;
      *out++ = *in++;
    }
  }
  *keepTo = '\0';
}

void writeSettingLine(rdr::OutStream& os, const char* name, const char* value) {
  if (name)
    os.writeBytes(name, static_cast<int>(strlen(name)));
  if (value) {
    os.writeBytes("=", 1);
    strEscapeTo(os, value);
  }
  os.writeBytes("\n", 1);
}

void writeSettingsMap(rdr::OutStream& os, const SettingsMap& map) {
  for (const auto& [name, value] : map)
    writeSettingLine(os, name.c_str(), value ? value->c_str() : nullptr);
}

char* splitSettingLine(char* line) {
  strUnescape(line);
  // The whole line is trimmed before the split, so blanks around '=' remain: "a = b" gives name "a
  // " and value " b".
  char* eq = strchr(line, '=');
  if (!eq)
    return nullptr;
  *eq = '\0';
  return eq + 1;
}

const char* readSettingLine(rdr::InStream& is, DString& line, bool* sawNul, bool* sawBareCr) {
  bool nul = false;
  bool bareCr = false;
  is.readLine(line, 0, &nul, false, &bareCr);
  if (sawNul)
    *sawNul = nul;
  if (sawBareCr)
    *sawBareCr = bareCr;
  // splitSettingLine writes into the text, so a line that left DString without a buffer gets one
  // here rather than passing null on.
  if (!line.data())
    line.reserve(1);
  return splitSettingLine(line.data());
}

namespace {

// Reads lines to the end of the stream, counting them, and hands each to use
// (name, value); damaged lines also go to onFault.
template <class Use>
void readLines(rdr::InStream& is, const LineFaultHandler& onFault, Use use) {
  DString line;
  // Numbers start at 1 and count every line read, damaged or not.
  for (long long number = 1;; number++) {
    const char* value;
    bool sawNul = false;
    bool sawBareCr = false;
    try {
      value = readSettingLine(is, line, &sawNul, &sawBareCr);
    } catch (const rdr::EndOfStream&) {
      return;
    } catch (const rdr::EndOfMsg&) {
      return;
    }
    if (sawNul && onFault)
      onFault(number, LineFault::kNul);
    if (sawBareCr && onFault)
      onFault(number, LineFault::kBareCr);
    // After the split, line.c_str() is only the name. value points into the same buffer, so use
    // must copy it before the next read.
    use(line.c_str(), value);
  }
}

}  // namespace

void readSettingsMap(rdr::InStream& is, SettingsMap& map, const SettingsHandlers* handlers,
                     const LineFaultHandler& onFault) {
  readLines(is, onFault, [&](const char* name, const char* value) { SettingsMap::store(name, value, map, handlers); });
}

void Configuration::readStream(rdr::InStream& is, Configuration* group, int priority,
                               const LineFaultHandler& onFault) {
  Configuration& target = group ? *group : Configuration::global();
  readLines(is, onFault, [&](const char* name, const char* value) { target.setParam(name, value, priority); });
}

bool Configuration::applySettingsMap(const Configuration* a, const Configuration* b,
                                     SettingsMap& map) {
  bool differed = false;
  for (ConfigParameter* p = a->head(); p; p = p->getNext()) {
    ConfigParameter* theirs = b->findParam(p->getName(), true);
    if (!theirs)
      continue;
    String mine = p->getString();
    String other = theirs->getString();
    // Two null values count as equal; a null against a text differs.
    bool same = mine.get() && other.get() ? strcmp(mine.get(), other.get()) == 0
                                          : !mine.get() && !other.get();
    if (same)
      continue;
    // The value recorded is a's, not b's. No handlers are passed, so every difference lands in the
    // map itself.
    SettingsMap::store(p->getName(), mine.get(), map);
    differed = true;
  }
  // Children of a are compared against b itself, not against b's children, and a difference in any
  // of them makes the result true.
  for (const Configuration* child : a->getChildren()) {
    if (applySettingsMap(child, b, map))
      differed = true;
  }
  return differed;
}

}  // namespace plat
