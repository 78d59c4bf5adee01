/*
 * Blobs are kept in a process-wide map from copied names, reached through a function-local static
 * so that registrations from static initialisers find it already built. addResource overwrites an
 * existing entry in place.
 */
#include "plat/Resources.h"

#include <cstring>

namespace plat {

bool ResourceNameLess::less(const char* a, const char* b) {
  // Two nulls compare equal; a single null sorts first.
  if (!a || !b)
    return !a && b;
  return std::strcmp(a, b) < 0;
}

ResourceMap& resourceRegistry() {
  static ResourceMap registry;
  return registry;
}

void addResource(const char* name, uint64_t size, const void* data) {
  ResourceMap& registry = resourceRegistry();
  auto it = registry.find(name);
  if (it != registry.end())
    it->second = Resource{size, data};
  else
    registry.emplace(String::copy(name), Resource{size, data});
}

Resource findResource(const char* name) {
  ResourceMap& registry = resourceRegistry();
  auto it = registry.find(name);
  return it == registry.end() ? Resource{} : it->second;
}

}  // namespace plat
