// zoz::MuChoice: the drop-down choice of a declared dialog: a caption, a text
// part showing the current choice and a button opening the menu of items.
// Items carry ids chosen by the caller; the selection is the id of the item
// whose caption equals the shown text (-1 when none does).
//
// Only the user notifies: a pick in the menu, Up and Down in the text part and
// the text actions deliver code 0 ("click" code 1); setSelected and
// setSelectedText are silent.
#pragma once

#include <cstdint>

#include "zoz/MuElement.h"

namespace zoz {

class MuContainer;

class MuChoice : public MuElement {
public:
  // The creation flags.
  static constexpr uint32_t kEditable = 1;
  static constexpr uint32_t kAutocomplete = 2;

  // The creator behind muChoiceFactory ("muChoiceFactory" fails without it);
  // the parent takes the new element.
  static MuChoice* create(MuContainer* parent, const char* name, const char* label, uint32_t flags);

  MuChoice(MuElement* parent, const char* name, const char* label);
  ~MuChoice() override;

  const char* typeName() const override;
  // The element dump, then "element Choice\nvalue %d\nvaluestr %s\n".
  std::string dump() override;
  // With no flag set: "click" (visible only) notifies code 1; "select" with
  // a decimal id and "settext" with a text set the choice silently, then
  // notify code 0. False otherwise.
  bool action(const char* name, const char* argument) override;

  // The caption of that item, or the empty text without one. Silent.
  virtual void setSelected(int id) = 0;
  // The smallest id whose caption equals the text; -1 when none.
  virtual int getSelected() = 0;
  virtual int itemCount() = 0;
  // Shows any text, an item's caption or not. Silent.
  virtual void setSelectedText(const char* text) = 0;
  virtual const char* getSelectedText() = 0;
  // Replaces an item with the same id; the caption is shown literally.
  virtual void addItem(int id, const char* caption) = 0;
  virtual void removeItem(int id) = 0;
  virtual void clearItems() = 0;
};

}  // namespace zoz
