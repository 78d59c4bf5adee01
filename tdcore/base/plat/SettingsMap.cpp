#include "plat/SettingsMap.h"

#include <cstring>

namespace plat {

void SettingsMap::store(const char* name, const char* value, SettingsMap& map,
                        const SettingsHandlers* handlers) {
  if (!name)
    return;
  if (handlers) {
    auto h = handlers->find(name);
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

}  // namespace plat
