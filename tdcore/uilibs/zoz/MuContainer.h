// zoz::MuContainer: the abstract element that owns children: counting and
// indexing them, adding and removing them, finding a descendant by path, and
// passing state questions, style changes and layout checks down the tree.
// zoz::MuContainerSingle holds at most one child (frames, scroll areas).
#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "zoz/MuElement.h"

namespace zoz {

class MuContainer : public MuElement {
public:
  MuContainer(MuElement* parent, const char* name);
  ~MuContainer() override;

  // ---- Virtual operations added by containers

  virtual MuElement* getChild(int index) = 0;
  virtual int getChildCount() = 0;
  // layout, then the parent's relayoutUp, up to the top.
  virtual void relayoutUp();
  // Takes ownership of a new child.
  virtual void addChild(MuElement* element) = 0;
  // Detaches and deletes a child.
  virtual void removeChild(MuElement* element) = 0;
  // Offset of the child area inside this container's widget; (0,0) here.
  virtual Point childOffset(MuElement* child);
  // Places the children; nothing here.
  virtual void layout();
  // Deletes every child; nothing here.
  virtual void deleteAllChildren();

  // ---- Element operations over the children (index 0 upward)

  const char* typeName() const override;
  // The own locked flag, or any shown child that is locked.
  bool isLocked() override;
  // The first child's non-null findFocus.
  MuElement* findFocus() override;
  // The element's setSize, then layout.
  void setSize(const Size& size) override;
  // Each child's applyFont, then the own back-end's.
  void applyFont() override;
  // Measures this subtree again (sizeHintsChanged), then layout.
  void relayout() override;
  // Path search: null finds this container; the first segment selects the
  // named children (unnamed children are searched with the whole path), the
  // rest is searched in them; the first answer wins.
  MuElement* find(const char* path) override;
  // Each shown child's check.
  void checkLayout(MuLayoutReporter& reporter) override;

  // ---- Non-virtual

  // removeChild; "element" fails for null.
  void deleteChild(MuElement* element);
  // The parent as a container, or null.
  MuContainer* getParentContainer() const;

  // The creators' last step: parent->addChild(element), which takes
  // ownership. A null parent deletes the element and fails "parent".
  template <typename T>
  static T* adopt(MuContainer* parent, T* element) {
    addToParent(parent, element);
    return element;
  }

  // Every box layout in this subtree and above it measures again at its next
  // layout.
  void sizeHintsChangedBelow();

protected:
  // Index rule of the vector-based containers: a negative index counts from
  // the end; the result is -1 when still out of range.
  static int resolveIndex(int index, int count);

  // For containers that keep their children in entries with an owning
  // `element` member:
  // The element of the entry at index (index rule above), or null.
  template <typename Entry>
  static MuElement* entryAt(const std::vector<Entry>& entries, int index) {
    int i = resolveIndex(index, static_cast<int>(entries.size()));
    return i < 0 ? nullptr : entries[static_cast<size_t>(i)].element.get();
  }
  // The entry holding the element, or the end (a const iterator for const
  // entries).
  template <typename Entries>
  static auto findEntryIn(Entries& entries, MuElement* element) {
    return std::find_if(entries.begin(), entries.end(),
                        [element](const auto& e) { return e.element.get() == element; });
  }
  // Takes the element's entry out, then deletes the element; false when no
  // entry holds it.
  template <typename Entry>
  static bool eraseEntry(std::vector<Entry>& entries, MuElement* element) {
    auto i = findEntryIn(entries, element);
    if (i == entries.end())
      return false;
    std::unique_ptr<MuElement> removed = std::move(i->element);
    entries.erase(i);
    removed.reset();
    return true;
  }
  // Deletes the elements from the last to the first, each after its entry
  // left the vector.
  template <typename Entry>
  static void eraseAllEntries(std::vector<Entry>& entries) {
    while (!entries.empty()) {
      std::unique_ptr<MuElement> last = std::move(entries.back().element);
      entries.pop_back();
      last.reset();
    }
  }

private:
  static void addToParent(MuContainer* parent, MuElement* element);
  void dropCachesBelow();
};

class MuContainerSingle : public MuContainer {
public:
  MuContainerSingle(MuElement* parent, const char* name);
  // Deletes the child first.
  ~MuContainerSingle() override;

  // The child for index 0 or -1.
  MuElement* getChild(int index) override;
  int getChildCount() override;
  // The new element becomes the child; a previous child is deleted.
  void addChild(MuElement* element) override;
  // "element == child.get()" fails for any other element.
  void removeChild(MuElement* element) override;
  void deleteAllChildren() override;

  MuElement* child() const { return child_.get(); }

protected:
  std::unique_ptr<MuElement> child_;
};

}  // namespace zoz
