// For tests: a scope guard that puts the resource registry back as it was
// when the guard was made, so that names registered meanwhile are gone again
// and names registered anew point at their earlier blobs.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plat/Resources.h"

namespace plat {

class ResourceTestGuard {
public:
  ResourceTestGuard() {
    for (const auto& [name, resource] : resourceRegistry())
      saved_.emplace_back(name ? std::optional<std::string>(name.get()) : std::nullopt, resource);
  }
  ResourceTestGuard(const ResourceTestGuard&) = delete;
  ResourceTestGuard& operator=(const ResourceTestGuard&) = delete;

  ~ResourceTestGuard() {
    resourceRegistry().clear();
    for (const auto& [name, resource] : saved_)
      addResource(name ? name->c_str() : nullptr, resource.size, resource.data);
  }

private:
  std::vector<std::pair<std::optional<std::string>, Resource>> saved_;
};

}  // namespace plat
