// Settings files in memory: a map from parameter name (ASCII case ignored) to
// value text, with the line syntax used to read and write them.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <strings.h>

namespace plat {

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

}  // namespace plat
