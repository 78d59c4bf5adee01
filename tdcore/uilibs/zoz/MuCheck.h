// zoz::MuCheck: the check box and the radio button of a declared dialog: a
// box with a caption, holding one of three states (unchecked, checked,
// indeterminate). Radio buttons share a MuCheck::Group, the first observer of
// each member, which keeps exactly the last changed member checked.
//
// Only the user notifies: a toggle by pointer or keyboard and the text action
// "click" deliver code 0; setValue and setIndeterminate are silent.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "zoz/MuElement.h"

namespace zoz {

class MuContainer;

class MuCheck : public MuElement {
public:
  // The types; their dump names are "Normal" and "Radio".
  static constexpr uint32_t kNormal = 0;
  static constexpr uint32_t kRadio = 1;

  // The radio group: an observer shared by its members (not owned by any one
  // of them) that lives until its last member leaves.
  class Group : public MuObserver {
  public:
    Group();
    ~Group() override;
    Group(const Group&) = delete;
    Group& operator=(const Group&) = delete;

    // add: observes the check and appends it to the members; remove: stops
    // observing it and takes out every occurrence.
    void setMember(MuCheck* check, bool add);
    // Every member in joining order is checked exactly when it is the source.
    void onChange(MuElement* element) override;

    const std::vector<MuCheck*>& members() const { return members_; }
    unsigned memberCount() const { return static_cast<unsigned>(members_.size()); }

  private:
    std::vector<MuCheck*> members_;
  };

  // The creator behind muCheckFactory ("muCheckFactory" fails without it);
  // the parent takes the new element. groupWith names a radio whose group to
  // join (null: a new group); a null imageSet takes the type's default.
  static MuCheck* create(MuContainer* parent, const char* name, const char* label, uint32_t type,
                         MuCheck* groupWith, const char* imageSet);

  // A radio joins groupWith's group (none when that has none) or a new one.
  MuCheck(MuElement* parent, const char* name, const char* label, uint32_t type,
          MuCheck* groupWith);
  // Leaves the group; the last member takes the group with it.
  ~MuCheck() override;

  const char* typeName() const override;
  // The element dump, then "element Check\ntype %s\nvalue %d\nindeterminate %d\n".
  std::string dump() override;
  // "click" with a decimal argument: setValue(argument != 0), then code 0.
  // False when any flag is set, the element is not visible, or for anything else.
  bool action(const char* name, const char* argument) override;

  // Silent: no observer is told.
  virtual void setValue(bool checked) = 0;
  // True in the checked state (not when indeterminate).
  virtual bool getValue() = 0;
  virtual void setIndeterminate() = 0;
  virtual bool isIndeterminate() = 0;
  // Nothing here; the binding shows the text unchanged ('&' included).
  virtual void setLabel(const char* text);

  uint32_t getType() const { return type_; }
  Group* getGroup() const { return group_.get(); }

  // The default image sets of check boxes and radio buttons.
  static const char* defaultImageSet(uint32_t type);

private:
  uint32_t type_;
  std::shared_ptr<Group> group_;
};

}  // namespace zoz
