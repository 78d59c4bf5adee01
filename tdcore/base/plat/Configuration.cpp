/*
 * Keeps a named group of configuration parameters as an intrusive singly linked list, with the
 * newest parameter at the head. It also holds child groups, searched after its own parameters, and
 * named aliases that expand one name into several. Parameters made through the add*Parameter
 * methods are kept alive by shared_ptr in owned_, while any other parameter is only linked in.
 * Setting a value resolves aliases first (to a bounded depth), then searches the group's own list,
 * then its children. ParamIterator walks a group and, when asked, its children in breadth-first
 * order. The comparing, copying and merging helpers match parameters by name and compare their
 * values as text.
 */
#include "plat/Configuration.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <strings.h>

#include "loc/Localize.h"

namespace plat {

namespace {

// A null text gives a copy of "", so the result is never null.
char* dupText(const char* text) {
  char* copy = strdup(text ? text : "");
  if (!copy)
    throw Exception("Out of memory copying a text");
  return copy;
}

// Two nulls are equal, but null and "" are not.
bool sameText(const String& a, const String& b) {
  if (!a.get() || !b.get())
    return !a.get() && !b.get();
  return strcmp(a.get(), b.get()) == 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// ParameterAlias

ParameterAlias::ParameterAlias(const char* e1, const char* e2, const char* e3) {
  // Null expansions are skipped: ("a", nullptr, "c") keeps {"a", "c"}.
  for (const char* e : {e1, e2, e3}) {
    if (e)
      expansions_.emplace_back(e);
  }
}

// The alias registers itself under aliasName in the group (the global one if null). The group
// keeps the pointer but does not own it.
ParameterAlias::ParameterAlias(const char* aliasName, ConfigParameter* target,
                               Configuration* group) {
  expansions_.emplace_back(target->getName());
  (group ? *group : Configuration::global()).addAlias(aliasName, this);
}

ParameterAlias::~ParameterAlias() = default;

// Every expansion gets the same value, whatever the name. This alias always reports success.
bool ParameterAlias::expand(const char*, const char* value, SettingsMap& out) {
  for (const std::string& e : expansions_)
    out.set(e.c_str(), value);
  return true;
}

// ---------------------------------------------------------------------------
// Configuration

Configuration::Configuration(const char* name, const char* titleKey)
    : name_(dupText(name)), titleKey_(titleKey) {}

// Aliases are shared with src, while its parameters are cloned into this group by merge with
// addMissing.
Configuration::Configuration(const Configuration& src)
    : name_(dupText(src.getName())), titleKey_(src.titleKey_) {
  copyAliases(&src);
  merge(&src, true, true);
}

// Detaching first clears group_ and next_ in parameters this group does not own, so they do not
// keep pointing at it.
Configuration::~Configuration() {
  detachAll();
  owned_.clear();
}

Configuration& Configuration::global() {
  // Never destroyed before the static parameters that live in it: it is
  // created inside the first of their constructors, so it completes first and
  // is destroyed last.
  static Configuration global("Global", "plat_configuration_global_params");
  return global;
}

// New parameters go at the head, so with two of the same name, lookups find the newer one.
void Configuration::push(ConfigParameter* param) {
  param->group_ = this;
  param->next_ = params_;
  params_ = param;
}

// Walking pointers to links removes the head the same way as any other node. A parameter that is
// not found still has its fields cleared.
void Configuration::unlink(ConfigParameter* param) {
  for (ConfigParameter** link = &params_; *link; link = &(*link)->next_) {
    if (*link == param) {
      *link = param->next_;
      break;
    }
  }
  param->group_ = nullptr;
  param->next_ = nullptr;
}

void Configuration::detachAll() {
  while (params_) {
    ConfigParameter* p = params_;
    params_ = p->next_;
    p->group_ = nullptr;
    p->next_ = nullptr;
  }
}

// Adding never duplicates a child; removing erases every copy.
void Configuration::addChild(Configuration* child, bool add) {
  auto i = std::find(children_.begin(), children_.end(), child);
  if (add) {
    if (i == children_.end())
      children_.push_back(child);
  } else {
    std::erase(children_, child);
  }
}

// The group's own parameters come first, then each child's subtree depth-first in order; names
// compare case-insensitively.
ConfigParameter* Configuration::findParam(const char* name, bool searchChildren) const {
  if (!name)
    return nullptr;
  for (ConfigParameter* p = params_; p; p = p->next_) {
    if (strcasecmp(p->getName(), name) == 0)
      return p;
  }
  if (searchChildren) {
    for (Configuration* child : children_) {
      if (ConfigParameter* p = child->findParam(name, true))
        return p;
    }
  }
  return nullptr;
}

ConfigParameter* Configuration::getParam(const char* name) const {
  ConfigParameter* p = findParam(name, true);
  if (!p)
    throw Exception(1, "Parameter %s not found", name ? name : "<null>");
  return p;
}

namespace {

template <typename P>
P* typedParam(const Configuration& group, const char* name) {
  P* p = dynamic_cast<P*>(group.getParam(name));
  PLAT_ASSERT_THROW(p);
  return p;
}

}  // namespace

BoolParameter* Configuration::getBoolParam(const char* name) const {
  return typedParam<BoolParameter>(*this, name);
}

IntParameter* Configuration::getIntParam(const char* name) const {
  return typedParam<IntParameter>(*this, name);
}

StringParameter* Configuration::getStringParam(const char* name) const {
  return typedParam<StringParameter>(*this, name);
}

EnumParameter* Configuration::getEnumParam(const char* name) const {
  return typedParam<EnumParameter>(*this, name);
}

BinaryParameter* Configuration::getBinaryParam(const char* name) const {
  return typedParam<BinaryParameter>(*this, name);
}

S64Parameter* Configuration::getS64Param(const char* name) const {
  return typedParam<S64Parameter>(*this, name);
}

// Any plat::Exception from the lookup, such as an unknown name, gives dflt.
bool Configuration::getBoolValue(const char* name, bool dflt) const {
  try {
    return getBoolParam(name)->getValue();
  } catch (const Exception&) {
    return dflt;
  }
}

bool Configuration::setParam(const char* name, const char* value, int priority) {
  return setParamExpanding(name, value, priority, 0);
}

// An alias is checked before any parameter, so it shadows a parameter of the same name. Example:
// alias a expands to {b, c}; the call returns true if either is set. An alias that names itself
// stops at kMaxAliasDepth and returns false.
bool Configuration::setParamExpanding(const char* name, const char* value, int priority,
                                      int aliasDepth) {
  if (!name)
    return false;
  if (ParameterAlias* alias = findAlias(name)) {
    // Aliases may name aliases; a cycle ends here instead of in a stack overflow.
    if (aliasDepth >= kMaxAliasDepth)
      return false;
    SettingsMap expanded;
    if (!alias->expand(name, value, expanded))
      return false;
    // An empty expansion counts as success.
    bool any = expanded.empty();
    for (const auto& [n, v] : expanded) {
      if (setParamExpanding(n.c_str(), v ? v->c_str() : nullptr, priority, aliasDepth + 1))
        any = true;
    }
    return any;
  }
  for (ConfigParameter* p = params_; p; p = p->next_) {
    if (strcasecmp(p->getName(), name) == 0)
      return p->setParam(value, priority);
  }
  // Children are set through setParam, so alias expansion starts again at depth 0 there.
  for (Configuration* child : children_) {
    if (child->setParam(name, value, priority))
      return true;
  }
  return false;
}

// The name need not end with NUL within nameLength: ("timeout=5", 7) sets "timeout", and strnlen
// also stops early at an embedded NUL.
bool Configuration::setParamN(const char* name, int nameLength, const char* value, int priority) {
  if (!name || nameLength < 0)
    return false;
  std::string n(name, strnlen(name, static_cast<size_t>(nameLength)));
  return setParam(n.c_str(), value, priority);
}

void Configuration::addAlias(const char* name, ParameterAlias* alias) {
  if (!name)
    return;
  // An existing alias of the same name is replaced, not duplicated.
  auto i = aliases_.find(name);
  if (i != aliases_.end())
    i->second = alias;
  else
    aliases_.emplace(name, alias);
}

void Configuration::removeAlias(const char* name) {
  if (!name)
    return;
  auto i = aliases_.find(name);
  if (i != aliases_.end())
    aliases_.erase(i);
}

ParameterAlias* Configuration::findAlias(const char* name) const {
  if (!name)
    return nullptr;
  auto i = aliases_.find(name);
  return i == aliases_.end() ? nullptr : i->second;
}

// On a name conflict, this group keeps its own alias.
void Configuration::copyAliases(const Configuration* src) {
  for (const auto& [name, alias] : src->aliases_) {
    if (!aliases_.count(name))
      aliases_.emplace(name, alias);
  }
}

// For each alias name the visitor holds, each expansion is written only if the visitor lacks it
// already, and then the alias entry is removed. Child groups are handled afterwards.
void Configuration::expandStoredAliases(AliasVisitor* visitor) const {
  for (const auto& [name, alias] : aliases_) {
    String value;
    if (!visitor->get(name.c_str(), &value))
      continue;
    SettingsMap expanded;
    alias->expand(name.c_str(), value.get(), expanded);
    for (const auto& [n, v] : expanded) {
      if (!visitor->get(n.c_str(), nullptr))
        visitor->set(n.c_str(), v ? v->c_str() : nullptr);
    }
    visitor->remove(name.c_str());
  }
  for (Configuration* child : children_)
    child->expandStoredAliases(visitor);
}

void Configuration::adopt(std::shared_ptr<ConfigParameter> param) {
  if (param)
    owned_.push_back(std::move(param));
}

// The raw pointer stays valid until removeParam, clearOwnedParams or the group's destruction
// releases the shared_ptr, unless another shared_ptr copy still holds it.
BoolParameter* Configuration::addBoolParameter(const char* name, const char* locDesc, bool dflt,
                                               bool advanced, const char* tags) {
  auto p = std::make_shared<BoolParameter>(name, LocDesc(locDesc), dflt, advanced, this, tags);
  adopt(p);
  return p.get();
}

IntParameter* Configuration::addIntParameter(const char* name, const char* locDesc, int dflt,
                                             bool advanced, int min, int max, const char* tags) {
  auto p = std::make_shared<IntParameter>(name, LocDesc(locDesc), dflt, advanced, this, min, max,
                                          tags);
  adopt(p);
  return p.get();
}

StringParameter* Configuration::addStringParameter(const char* name, const char* locDesc,
                                                   const char* dflt, bool advanced,
                                                   const char* tags) {
  auto p = std::make_shared<StringParameter>(name, LocDesc(locDesc), dflt, advanced, this, tags);
  adopt(p);
  return p.get();
}

EnumParameter* Configuration::addEnumParameter(const char* name, const char* locDesc,
                                               const char* dfltName, const char* const* names,
                                               bool advanced, const char* tags) {
  auto p = std::make_shared<EnumParameter>(name, LocDesc(locDesc), dfltName, names, advanced, this,
                                           tags);
  adopt(p);
  return p.get();
}

BinaryParameter* Configuration::addBinaryParameter(const char* name, const char* locDesc,
                                                   int length, const void* data, bool advanced,
                                                   const char* tags) {
  auto p = std::make_shared<BinaryParameter>(name, LocDesc(locDesc), length, data, advanced, this,
                                             tags);
  adopt(p);
  return p.get();
}

S64Parameter* Configuration::addS64Parameter(const char* name, const char* locDesc, int64_t dflt,
                                             bool advanced, const char* tags) {
  auto p = std::make_shared<S64Parameter>(name, LocDesc(locDesc), dflt, advanced, this, tags);
  adopt(p);
  return p.get();
}

// Unlinks every parameter, owned or not, then releases the owned ones.
void Configuration::clearOwnedParams() {
  detachAll();
  owned_.clear();
}

// Parameters of other groups are ignored. A parameter that is only linked is unlinked but not
// freed.
void Configuration::removeParam(ConfigParameter* param) {
  if (!param || param->group_ != this)
    return;
  unlink(param);
  std::erase_if(owned_, [param](const std::shared_ptr<ConfigParameter>& p) {
    return p.get() == param;
  });
}

// Checks one way only: a parameter that exists in b but not in a is never looked at.
bool Configuration::sameValues(const Configuration* a, const Configuration* b) {
  for (ParamIterator i(a, true); i.current(); i.next()) {
    ConfigParameter* theirs = b->findParam(i.current()->getName(), true);
    if (!theirs || !sameText(i.current()->getString(), theirs->getString()))
      return false;
  }
  return true;
}

// Builds a comma-separated list, such as "a,b". Unlike sameValues, a parameter missing from b is
// skipped, not counted as a difference.
void Configuration::listDifferences(String* out, const Configuration* a, const Configuration* b) {
  std::string names;
  for (ParamIterator i(a, true); i.current(); i.next()) {
    ConfigParameter* theirs = b->findParam(i.current()->getName(), true);
    if (!theirs || sameText(i.current()->getString(), theirs->getString()))
      continue;
    if (!names.empty())
      names += ',';
    names += i.current()->getName();
  }
  out->reset(dupText(names.c_str()));
}

// Only names known to base are applied. Each value is set at from's current priority, through
// setParam, so aliases and children take part.
void Configuration::applyDifferences(const Configuration* from, const Configuration* base) {
  for (ParamIterator i(from, true); i.current(); i.next()) {
    ConfigParameter* p = i.current();
    ConfigParameter* theirs = base->findParam(p->getName(), true);
    if (!theirs)
      continue;
    String text = p->getString();
    if (sameText(text, theirs->getString()))
      continue;
    setParam(p->getName(), text.get(), p->getPriority());
  }
}

void Configuration::merge(const Configuration* src, bool addMissing, bool recurse) {
  // Collect first: adding clones to this group must not disturb the walk
  // when src is this group or one of its children.
  std::vector<ConfigParameter*> theirs;
  for (ParamIterator i(src, recurse); i.current(); i.next())
    theirs.push_back(i.current());
  for (ConfigParameter* p : theirs) {
    // A parameter already present gets src's values; otherwise a clone is adopted only with
    // addMissing.
    if (ConfigParameter* q = findParam(p->getName(), recurse))
      q->copyValuesFrom(p);
    else if (addMissing)
      adopt(p->clone(this));
  }
}

Configuration& Configuration::assign(const Configuration* src) {
  copyAliases(src);
  merge(src, true, true);
  return *this;
}

// operator[] is safe here because hasPriority has already confirmed the entry exists.
void Configuration::collectAtPriority(int priority, SettingsMap& out) const {
  for (ParamIterator i(this, true); i.current(); i.next()) {
    ConfigParameter* p = i.current();
    if (!p->hasPriority(priority))
      continue;
    std::map<int, String> all = p->getAllValues();
    out.set(p->getName(), all[priority].get());
  }
}

const char* Configuration::getUsageText() {
  return loc::translate("plat_configuration_param_usage", __FILE__, __LINE__, false);
}

// ---------------------------------------------------------------------------
// ParamIterator

ParamIterator::ParamIterator(const Configuration* group, bool recurse) : recurse_(recurse) {
  if (group)
    waiting_.push_back(group);
  next();
}

// When recursing, the children are queued behind the groups already waiting. head() may be null
// for an empty group.
void ParamIterator::enter(const Configuration* group) {
  if (recurse_) {
    for (Configuration* child : group->getChildren())
      waiting_.push_back(child);
  }
  current_ = group->head();
}

// Empty groups are passed over. The order is the group, then its children, then their children.
void ParamIterator::next() {
  if (current_)
    current_ = current_->getNext();
  while (!current_ && !waiting_.empty()) {
    const Configuration* group = waiting_.front();
    waiting_.pop_front();
    enter(group);
  }
}

}  // namespace plat
