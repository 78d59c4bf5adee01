// wvw::WChoice: the drop-down choice. A one-line text field (a completing
// edit, editable or not) with a down-arrow button at its right end; the
// button pops up a list with one row per item. Items are keyed by an integer
// id; the current choice is the item whose caption equals the field's text.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "wvw/WButton.h"
#include "wvw/WEditAutocomplete.h"
#include "wvw/WRootMenu.h"

namespace wvw {

class WChoice : public WLayout {
public:
  // The button's width.
  static constexpr int kButtonWidth = 19;

  // owner: the enclosing widget (kept only). editable: the field takes the
  // keyboard focus, accepts typing and has the edit menu. maxLength: the
  // field's byte limit.
  WChoice(Widget* owner, bool editable, int maxLength);
  ~WChoice() override;

  // Adds the item, replacing one with the same id.
  void addItem(int id, const char* caption);
  void removeItem(int id);
  void clearItems();
  // "<id>:<caption>" for each row of the list, in row order.
  void getItems(std::vector<std::string>& out);
  // Sets the field's text and reports "changed" when it differs.
  void setText(const char* text);
  const char* getText() const { return field_.getText(); }
  // The lowest id whose caption equals the text; -1 for none.
  int getSelectedId() const;
  // The text becomes that item's caption, or empty without such an item.
  void setSelectedId(int id);
  // The text when it is an item's caption, else the fallback item's.
  void selectByText(const char* text, int fallbackId);
  // Selects the item after (or before) the current one, wrapping; its id, or
  // -1 without items.
  int selectAdjacent(bool forward);
  // Selects the field's whole text (editable choices only).
  void selectAllText();
  // The field completes from every item's caption, or from none.
  void setAutocomplete(bool on);

  bool isEditable() const { return editable_; }
  Widget* getOwner() const { return owner_; }
  WEditAutocomplete& field() { return field_; }
  WRootMenu& list() { return list_; }
  WArrowButton& button() { return button_; }
  // The caption of an item; null without that id.
  const char* itemCaption(int id) const;
  int itemCount() const { return static_cast<int>(items_.size()); }

  // ---- Widget operations

  // Up and Down in the field step through the items; keys on the button
  // while the list is shown are taken there.
  bool keyEvent(rfb::u32 keysym, bool down, Widget* target) override;
  // The button opens the list; an item's row chooses it.
  bool activated(Widget* target) override;
  bool sizeChanged(Widget* target) override;
  void setTooltip(const char* text) override;
  // The widest item row plus 8 and the button; the button's height.
  Size preferredSize() override;

private:
  // The id of the first item (ascending id) whose caption equals text, or
  // items_.end().
  std::map<int, std::unique_ptr<WMenuItem>>::const_iterator findByCaption(const char* text) const;
  bool listShown() const { return list_.isAttached(); }
  void choose(WMenuItem* row);

  Widget* owner_;
  bool editable_;
  WEditAutocomplete field_;
  WRootMenu list_;
  WArrowButton button_;
  std::map<int, std::unique_ptr<WMenuItem>> items_;
};

}  // namespace wvw
