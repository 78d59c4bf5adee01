// For tests: a scope guard that puts a configuration group back as it was when
// the guard was made (values at every priority, callback lists, aliases,
// children, change logging) and takes out the parameters added meanwhile.
#pragma once

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "plat/Configuration.h"

namespace plat {

// Restores only the group it was made for. Its own parameters are restored, but parameters of
// child groups are not, because both walks use recurse=false.
class ConfigTestGuard {
public:
  // Values are copied into std::string because the parameter's own texts change later. A null text
  // is kept as nullopt, so the destructor can set null back.
  explicit ConfigTestGuard(Configuration& group = Configuration::global()) : group_(group) {
    for (ParamIterator i(&group, false); i.current(); i.next()) {
      Saved s{i.current(), {}, i.current()->callbacks};
      for (auto& [priority, text] : i.current()->getAllValues())
        s.values.emplace(priority, text ? std::optional<std::string>(text.get()) : std::nullopt);
      saved_.push_back(std::move(s));
    }
    aliases_ = group.getAliases();
    children_ = group.getChildren();
    logChanges_ = group.logChanges;
  }
  ConfigTestGuard(const ConfigTestGuard&) = delete;
  ConfigTestGuard& operator=(const ConfigTestGuard&) = delete;

  // Added parameters are removed first. Then, for each saved parameter, priorities set since the
  // snapshot are unset before the saved values are set again, so no value set meanwhile survives
  // at any priority.
  ~ConfigTestGuard() {
    std::vector<ConfigParameter*> added;
    for (ParamIterator i(&group_, false); i.current(); i.next()) {
      if (!wasSaved(i.current()))
        added.push_back(i.current());
    }
    for (ConfigParameter* p : added)
      group_.removeParam(p);
    for (Saved& s : saved_) {
      // A saved parameter no longer in this group is not touched.
      if (s.param->getGroup() != &group_)
        continue;
      s.param->callbacks = s.callbacks;
      for (auto& [priority, text] : s.param->getAllValues()) {
        if (!s.values.count(priority))
          s.param->unsetParam(priority, true);
      }
      for (auto& [priority, text] : s.values)
        s.param->setParam(text ? text->c_str() : nullptr, priority);
    }
    // The names are copied out first so that removing aliases does not change the map during the
    // walk.
    std::vector<std::string> aliasNames;
    for (auto& [name, alias] : group_.getAliases())
      aliasNames.push_back(name);
    for (const std::string& name : aliasNames)
      group_.removeAlias(name.c_str());
    for (auto& [name, alias] : aliases_)
      group_.addAlias(name.c_str(), alias);
    // The copy is needed because addChild(child, false) erases from the vector being walked.
    std::vector<Configuration*> children = group_.getChildren();
    for (Configuration* child : children)
      group_.addChild(child, false);
    for (Configuration* child : children_)
      group_.addChild(child, true);
    group_.logChanges = logChanges_;
  }

private:
  struct Saved {
    ConfigParameter* param;
    std::map<int, std::optional<std::string>> values;
    std::vector<ParameterChangedCallback*> callbacks;
  };

  // A linear scan of the snapshot, run once for each parameter now in the group.
  bool wasSaved(const ConfigParameter* p) const {
    return std::any_of(saved_.begin(), saved_.end(), [p](const Saved& s) { return s.param == p; });
  }

  Configuration& group_;
  std::vector<Saved> saved_;
  std::map<std::string, ParameterAlias*, CaseInsensitiveLess> aliases_;
  std::vector<Configuration*> children_;
  bool logChanges_;
};

}  // namespace plat
