// Settings files in memory: a map from parameter name (ASCII case ignored) to
// value text, with the line syntax used to read and write them.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <strings.h>

#include "plat/String.h"

namespace rdr {
class InStream;
class OutStream;
}  // namespace rdr

namespace plat {

class DString;

// Orders names with strcasecmp: one entry per name regardless of ASCII case.
struct CaseInsensitiveLess {
  using is_transparent = void;
  bool operator()(const std::string& a, const std::string& b) const {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
  }
  bool operator()(const char* a, const std::string& b) const { return strcasecmp(a, b.c_str()) < 0; }
  bool operator()(const std::string& a, const char* b) const { return strcasecmp(a.c_str(), b) < 0; }
};

class SettingsMap;

// Takes the lines of a special name instead of the map.
class SettingsHandler {
public:
  virtual ~SettingsHandler() = default;
  virtual void handle(const char* name, const char* value, SettingsMap& map) = 0;
};

using SettingsHandlers = std::map<std::string, SettingsHandler*, CaseInsensitiveLess>;

// Name -> value (an absent value is a line without '='). An entry keeps the
// spelling of the name that created it.
class SettingsMap : public std::map<std::string, std::optional<std::string>, CaseInsensitiveLess> {
public:
  using Base = std::map<std::string, std::optional<std::string>, CaseInsensitiveLess>;
  using Base::Base;

  // Hands the line to the handler registered for `name`, if any; otherwise
  // inserts the name when absent and sets its value unless already equal.
  static void store(const char* name, const char* value, SettingsMap& map,
                    const SettingsHandlers* handlers = nullptr);

  // Inserts or replaces; a null value is stored as absent.
  void set(const char* name, const char* value);
  // The value of `name`, null when absent or without value.
  const char* getValue(const char* name) const;
};

// Line syntax: the name, then optionally '=' and the value. When writing,
// backslash, CR and LF in the value become "\\", "\r" and "\n"; when reading,
// the line is trimmed and the escapes are undone (a backslash before another
// character stays, as does a final one); characters that an escape produced
// are never trimmed.

// The writing escapes, to a stream or into a new heap text.
void strEscapeTo(rdr::OutStream& os, const char* text);
void strEscape(String& out, const char* text);
// The reading rules, in place: trim, undo escapes, trim the end.
void strUnescape(char* text);

// One line: the name, '=' and the escaped value (a null value writes the
// bare name), then LF.
void writeSettingLine(rdr::OutStream& os, const char* name, const char* value);
// Every entry in map order.
void writeSettingsMap(rdr::OutStream& os, const SettingsMap& map);

// Unescapes `line` in place and cuts it at the first '=': `line` then holds
// the name; the result points at the value inside it, null without '='.
char* splitSettingLine(char* line);
// Reads one line (at most 262144 bytes; rdr::StringTooLongException beyond)
// into `line` and splits it as splitSettingLine does. A NUL byte ends the
// line's text (the rest of the line is read and dropped) and sets *sawNul
// when given. Carriage returns are dropped; one with more text after it on
// the line (a line end of another system) sets *sawBareCr when given. The end
// of the stream passes to the caller as rdr::EndOfStream or rdr::EndOfMsg.
const char* readSettingLine(rdr::InStream& is, DString& line, bool* sawNul = nullptr, bool* sawBareCr = nullptr);
// The damage a line was read with: a NUL byte (the line was taken only up to
// it), or a carriage return inside it (the text after it was joined to the
// line, where it may have been meant as a line of its own).
enum class LineFault { kNul, kBareCr };
// Told the number (from 1) of each damaged line and its damage, so that the
// reader can report it.
using LineFaultHandler = std::function<void(long long lineNumber, LineFault fault)>;
// Reads lines to the end of the stream into `map` through
// SettingsMap::store.
void readSettingsMap(rdr::InStream& is, SettingsMap& map, const SettingsHandlers* handlers = nullptr,
                     const LineFaultHandler& onFault = {});

}  // namespace plat
