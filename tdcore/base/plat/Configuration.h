// Parameter groups: lookup and setting by name, aliases, child groups, owned
// parameters, and the process-wide group "Global".
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "plat/ConfigParameter.h"
#include "plat/SettingsMap.h"
#include "plat/String.h"

namespace rdr {
class InStream;
}  // namespace rdr

namespace plat {

class Configuration;

// A shorthand name that expands to one or more parameter names.
class ParameterAlias {
public:
  // Expansions are the non-null arguments, in order; not registered anywhere.
  explicit ParameterAlias(const char* e1 = nullptr, const char* e2 = nullptr,
                          const char* e3 = nullptr);
  // Expands to the target's name; registers itself in `group` (null: the
  // global group) under `aliasName`.
  ParameterAlias(const char* aliasName, ConfigParameter* target, Configuration* group);
  virtual ~ParameterAlias();
  ParameterAlias(const ParameterAlias&) = delete;
  ParameterAlias& operator=(const ParameterAlias&) = delete;

  // out[e] = value for every expansion e; true.
  virtual bool expand(const char* aliasName, const char* value, SettingsMap& out);

  const std::vector<std::string>& getExpansions() const { return expansions_; }

private:
  std::vector<std::string> expansions_;
};

// A store of name=value settings seen by Configuration::expandStoredAliases.
class AliasVisitor {
public:
  virtual ~AliasVisitor() = default;
  // Whether the store holds `name`; its value goes to `value` when given.
  virtual bool get(const char* name, String* value) = 0;
  virtual void set(const char* name, const char* value) = 0;
  virtual void remove(const char* name) = 0;
};

class Configuration {
public:
  // Copies the name; `titleKey` is the message key of the group's heading in
  // the usage text (not copied, may be null).
  Configuration(const char* name, const char* titleKey);
  // A flat copy: src's aliases and the parameters of src and of its children
  // (as heap copies owned by the new group); no children.
  Configuration(const Configuration& src);
  Configuration& operator=(const Configuration&) = delete;
  // Releases the owned parameters and leaves the others untouched, detached.
  ~Configuration();

  // The process-wide group "Global", created on first use.
  static Configuration& global();

  const char* getName() const { return name_.c_str(); }
  const char* getTitleKey() const { return titleKey_; }
  ConfigParameter* head() const { return params_; }
  const std::vector<Configuration*>& getChildren() const { return children_; }

  // add: appends `child` unless listed; otherwise removes every occurrence.
  void addChild(Configuration* child, bool add = true);

  // The newest parameter of the name (any case) in this group, else, with
  // searchChildren, in the children depth first; null when absent.
  ConfigParameter* findParam(const char* name, bool searchChildren = true) const;
  // findParam with children; throws plat::Exception "Parameter %s not found".
  ConfigParameter* getParam(const char* name) const;
  // getParam and a check of the class (a failed check throws
  // plat::AssertionFail). An enum passes as int; an s64 is not a string.
  BoolParameter* getBoolParam(const char* name) const;
  IntParameter* getIntParam(const char* name) const;
  StringParameter* getStringParam(const char* name) const;
  EnumParameter* getEnumParam(const char* name) const;
  BinaryParameter* getBinaryParam(const char* name) const;
  S64Parameter* getS64Param(const char* name) const;
  // The named bool's value, `dflt` when it is absent or of another class.
  bool getBoolValue(const char* name, bool dflt) const;

  // Aliases first, then this group's own parameter of that name (its answer
  // is final), then each child; false when nothing took the value.
  bool setParam(const char* name, const char* value, int priority);
  bool setParamN(const char* name, int nameLength, const char* value, int priority);

  // Inserts or replaces (names compared in any case); the alias is not owned.
  void addAlias(const char* name, ParameterAlias* alias);
  // Removes the alias entry of that name, if any.
  void removeAlias(const char* name);
  ParameterAlias* findAlias(const char* name) const;
  const std::map<std::string, ParameterAlias*, CaseInsensitiveLess>& getAliases() const {
    return aliases_;
  }
  // Adds every alias of src whose name this group lacks.
  void copyAliases(const Configuration* src);
  // Replaces stored alias settings by the settings they expand to, here and
  // in every child group.
  void expandStoredAliases(AliasVisitor* visitor) const;

  // The group becomes a shared owner of `param`.
  void adopt(std::shared_ptr<ConfigParameter> param);
  void adopt(ConfigParameter* param) { adopt(std::shared_ptr<ConfigParameter>(param)); }
  BoolParameter* addBoolParameter(const char* name, const char* locDesc, bool dflt, bool advanced,
                                  const char* tags = nullptr);
  IntParameter* addIntParameter(const char* name, const char* locDesc, int dflt, bool advanced,
                                int min, int max, const char* tags = nullptr);
  StringParameter* addStringParameter(const char* name, const char* locDesc, const char* dflt,
                                      bool advanced, const char* tags = nullptr);
  EnumParameter* addEnumParameter(const char* name, const char* locDesc, const char* dfltName,
                                  const char* const* names, bool advanced,
                                  const char* tags = nullptr);
  BinaryParameter* addBinaryParameter(const char* name, const char* locDesc, int length,
                                      const void* data, bool advanced, const char* tags = nullptr);
  S64Parameter* addS64Parameter(const char* name, const char* locDesc, int64_t dflt, bool advanced,
                                const char* tags = nullptr);
  // Releases every owned parameter and empties the parameter list (static
  // parameters leave it too).
  void clearOwnedParams();
  // Takes `param` out of this group's list (and releases it when owned).
  void removeParam(ConfigParameter* param);

  // Whole-group operations; they visit children too.
  static bool sameValues(const Configuration* a, const Configuration* b);
  static void listDifferences(String* out, const Configuration* a, const Configuration* b);
  void applyDifferences(const Configuration* from, const Configuration* base);
  void merge(const Configuration* src, bool addMissing, bool recurse);
  Configuration& assign(const Configuration* src);
  // out[name] = text of the entry of exactly `priority`, for every parameter
  // that has one.
  void collectAtPriority(int priority, SettingsMap& out) const;

  // Reads settings lines to the end of the stream and sets each at
  // `priority` (names that match nothing and refused values are skipped).
  // Lines holding a NUL byte are set up to it; damaged lines are passed to
  // onFault.
  static void readStream(rdr::InStream& is, Configuration* group, int priority,
                         const LineFaultHandler& onFault = {});
  // For every parameter of a (children included) that b also has with a
  // different text, map[name] = a's text. True when any differed.
  static bool applySettingsMap(const Configuration* a, const Configuration* b, SettingsMap& map);

  // The translated introduction of the usage text.
  static const char* getUsageText();

  // Whether parameters of this group log their set and unset lines.
  bool logChanges = true;

private:
  friend class ConfigParameter;

  static constexpr int kMaxAliasDepth = 16;

  bool setParamExpanding(const char* name, const char* value, int priority, int aliasDepth);
  void push(ConfigParameter* param);
  void unlink(ConfigParameter* param);
  void detachAll();

  String name_;
  const char* titleKey_;
  ConfigParameter* params_ = nullptr;
  std::vector<Configuration*> children_;
  std::vector<std::shared_ptr<ConfigParameter>> owned_;
  std::map<std::string, ParameterAlias*, CaseInsensitiveLess> aliases_;
};

// Visits a group's parameters in list order and then, with recurse, the
// groups below it breadth-first.
class ParamIterator {
public:
  ParamIterator(const Configuration* group, bool recurse);
  ConfigParameter* current() const { return current_; }
  void next();

private:
  void enter(const Configuration* group);

  bool recurse_;
  ConfigParameter* current_ = nullptr;
  std::deque<const Configuration*> waiting_;
};

}  // namespace plat
