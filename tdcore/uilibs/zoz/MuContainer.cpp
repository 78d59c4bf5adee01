/*
 * Implements the container behaviour shared by every element with children. Locking, focus, fonts,
 * layout checks and path lookup walk the children by index. Relayout travels up through parent
 * containers, and size-cache drops travel down through nested ones. New elements are handed to a
 * parent that takes ownership. MuContainerSingle keeps its one child in a unique_ptr, so replacing
 * or removing it deletes the old element.
 */
#include "zoz/MuContainer.h"

#include <cstring>
#include <string>

namespace zoz {

MuContainer::MuContainer(MuElement* parent, const char* name) : MuElement(parent, name, nullptr) {}

MuContainer::~MuContainer() = default;

// Works bottom-up: this container measures and lays out before its parent, so each ancestor sees
// its children's new sizes. The recursion stops at the first parent that is not a container.
void MuContainer::relayoutUp() {
  sizeHintsChanged();
  layout();
  if (MuContainer* parent = getParentContainer())
    parent->relayoutUp();
}

Point MuContainer::childOffset(MuElement*) { return {}; }

void MuContainer::layout() {}

void MuContainer::deleteAllChildren() {}

const char* MuContainer::typeName() const { return "container"; }

bool MuContainer::isLocked() {
  // The own flag short-circuits; hidden children never count as locked.
  if (getFlags() & kLocked)
    return true;
  int count = getChildCount();
  for (int i = 0; i < count; i++) {
    MuElement* child = getChild(i);
    if (child && child->isShown() && child->isLocked())
      return true;
  }
  return false;
}

// Depth-first in index order: earlier children and their descendants are asked before later
// siblings.
MuElement* MuContainer::findFocus() {
  int count = getChildCount();
  for (int i = 0; i < count; i++) {
    MuElement* child = getChild(i);
    if (!child)
      continue;
    if (MuElement* focus = child->findFocus())
      return focus;
  }
  return nullptr;
}

void MuContainer::setSize(const Size& size) {
  MuElement::setSize(size);
  layout();
}

void MuContainer::applyFont() {
  int count = getChildCount();
  for (int i = 0; i < count; i++) {
    if (MuElement* child = getChild(i))
      child->applyFont();
  }
  if (MuCommon* common = getCommon())
    common->applyFont();
  sizeHintsChanged();
}

void MuContainer::relayout() {
  sizeHintsChangedBelow();
  layout();
}

// For "a.b.c", first is "a" and rest is "b.c". A child named "a" searches "b.c", while an unnamed
// child searches the whole "a.b.c", so unnamed wrappers are transparent. On the last segment rest
// is null, which a container answers with itself.
MuElement* MuContainer::find(const char* path) {
  if (!path)
    return this;
  const char* dot = strchr(path, '.');
  std::string first = dot ? std::string(path, static_cast<size_t>(dot - path)) : std::string(path);
  const char* rest = dot ? dot + 1 : nullptr;
  int count = getChildCount();
  for (int i = 0; i < count; i++) {
    MuElement* child = getChild(i);
    if (!child)
      continue;
    MuElement* found = nullptr;
    const char* name = child->getName();
    if (!name)
      found = child->find(path);
    else if (first == name)
      found = child->find(rest);
    if (found)
      return found;
  }
  return nullptr;
}

void MuContainer::checkLayout(MuLayoutReporter& reporter) {
  int count = getChildCount();
  for (int i = 0; i < count; i++) {
    MuElement* child = getChild(i);
    if (child && child->isShown())
      child->checkLayout(reporter);
  }
}

void MuContainer::deleteChild(MuElement* element) {
  PLAT_ASSERT_THROW(element);
  removeChild(element);
}

MuContainer* MuContainer::getParentContainer() const {
  return dynamic_cast<MuContainer*>(getParent());
}

void MuContainer::sizeHintsChangedBelow() {
  dropCachesBelow();
  sizeHintsChanged();
}

// Only containers are visited; the dynamic_cast skips plain elements and their caches.
void MuContainer::dropCachesBelow() {
  int count = getChildCount();
  for (int i = 0; i < count; i++) {
    MuElement* child = getChild(i);
    if (auto* container = dynamic_cast<MuContainer*>(child)) {
      container->dropSizeCache();
      container->dropCachesBelow();
    }
  }
}

// With count 3: -1 gives 2, -3 gives 0, and both -4 and 3 give -1. Count 0 turns every index into
// -1.
int MuContainer::resolveIndex(int index, int count) {
  if (index < 0)
    index += count;
  return index < 0 || index >= count ? -1 : index;
}

void MuContainer::addToParent(MuContainer* parent, MuElement* element) {
  if (!parent) {
    // The element is held by a unique_ptr around the failing assertion, so it is deleted as the
    // block is left instead of leaking.
    std::unique_ptr<MuElement> orphan(element);
    PLAT_ASSERT_THROW(parent);
  }
  parent->addChild(element);
}

MuContainerSingle::MuContainerSingle(MuElement* parent, const char* name)
    : MuContainer(parent, name) {}

MuContainerSingle::~MuContainerSingle() { child_.reset(); }

MuElement* MuContainerSingle::getChild(int index) {
  // Both 0 and -1 name the single child, matching resolveIndex for a count of one.
  return index == 0 || index == -1 ? child_.get() : nullptr;
}

int MuContainerSingle::getChildCount() { return child_ ? 1 : 0; }

void MuContainerSingle::addChild(MuElement* element) {
  // exchange installs the new child before the old one is deleted, so child_ already holds the new
  // element while the old destructor runs.
  std::unique_ptr<MuElement> previous = std::exchange(child_, std::unique_ptr<MuElement>(element));
  previous.reset();
  sizeHintsChanged();
}

void MuContainerSingle::removeChild(MuElement* element) {
  const auto& child = child_;
  PLAT_ASSERT_THROW(element == child.get());
  child_.reset();
  sizeHintsChanged();
}

void MuContainerSingle::deleteAllChildren() {
  child_.reset();
  sizeHintsChanged();
}

}  // namespace zoz
