/*
 * Implements the common part of check boxes and radio buttons. A radio joins a shared Group when
 * it is built. The Group observes every member, and when one reports a change it sets each
 * member's value, so only that one stays checked.
 */
#include "zoz/MuCheck.h"

#include <cstdlib>
#include <cstring>

#include "zoz/MuContainer.h"
#include "zoz/Zoz.h"

namespace zoz {

// ---- Group

MuCheck::Group::Group() = default;

MuCheck::Group::~Group() = default;

void MuCheck::Group::setMember(MuCheck* check, bool add) {
  check->setObserver(this, add);
  if (add)
    members_.push_back(check);
  else
    std::erase(members_, check);
}

void MuCheck::Group::onChange(MuElement* element) {
  // A member may leave while the values are set: walk a copy.
  const std::vector<MuCheck*> members = members_;
  // setValue is silent, so these calls raise no new changes and never re-enter onChange.
  for (MuCheck* member : members)
    member->setValue(member == element);
}

// ---- MuCheck

MuCheck* MuCheck::create(MuContainer* parent, const char* name, const char* label, uint32_t type,
                         MuCheck* groupWith, const char* imageSet) {
  MuCheckFactory hook = requireHook(muCheckFactory, "muCheckFactory");
  return MuContainer::adopt(parent, hook(parent, name, label, type, groupWith, imageSet));
}

MuCheck::MuCheck(MuElement* parent, const char* name, const char* label, uint32_t type,
                 MuCheck* groupWith)
    : MuElement(parent, name, label), type_(type) {
  // Only radios take part in groups, so a check box keeps a null group.
  if (type_ != kRadio)
    return;
  // Each member shares ownership of the group, so the group lives while any member does.
  group_ = groupWith ? groupWith->group_ : std::make_shared<Group>();
  if (group_)
    group_->setMember(this, true);
}

MuCheck::~MuCheck() {
  if (group_)
    group_->setMember(this, false);
}

const char* MuCheck::typeName() const { return "check"; }

std::string MuCheck::dump() {
  std::string out = MuElement::dump();
  dumpf(out, "element Check\ntype %s\nvalue %d\nindeterminate %d\n",
        type_ == kRadio ? "Radio" : "Normal", getValue() ? 1 : 0, isIndeterminate() ? 1 : 0);
  return out;
}

bool MuCheck::action(const char* name, const char* argument) {
  if (getFlags() != 0 || !isVisible())
    return false;
  if (!name || strcmp(name, "click") != 0 || !argument)
    return false;
  // Any nonzero decimal checks the box: "2" checks it, while "0" or a non-number unchecks it.
  setValue(strtol(argument, nullptr, 10) != 0);
  notify(this, kNotifyChanged);
  return true;
}

void MuCheck::setLabel(const char*) {}

const char* MuCheck::defaultImageSet(uint32_t type) {
  // Every type other than kRadio gets the check image set.
  return type == kRadio ? "WCheck_dot" : "WCheck_check";
}

}  // namespace zoz
