/*
 * Builds a combo box from a text field, a down-arrow button and a popup list. items_ owns the rows
 * shown in list_, keyed by id. The field's text is the selection: getSelectedId looks up an item
 * by caption, and setSelectedId writes an item's caption into the field. Activating the button
 * opens the list below the widget, or picks the focused row when the list is already open. Up and
 * Down in the field step through the items in id order. Keys on the button steer the open list.
 */
#include "wvw/WChoice.h"

#include <X11/keysym.h>

#include <algorithm>

#include "plat/Exception.h"
#include "plat/StrUtil.h"

namespace wvw {

WChoice::WChoice(Widget* owner, bool editable, int maxLength)
    : WLayout(true),
      owner_(owner),
      editable_(editable),
      field_(maxLength, editable),
      list_(false, nullptr, true, nullptr),
      button_(WArrow::kDown) {
  setPropagateEnabled(true);
  // The field and button share the field's preferred height. The field starts 0 wide until
  // sizeChanged lays the children out.
  const int h = field_.preferredSize().y;
  addChildRect(&field_, Rect(0, 0, 0, h), nullptr);
  addChildRect(&button_, Rect(0, 0, kButtonWidth, h), nullptr);
  // A field that is not editable takes no focus.
  field_.setFocusable(editable);
  // Keys on the list come back through this widget's keyEvent.
  list_.setKeyHandler(this);
}

// The rows are destroyed in the destructor's body, before any member, list_ included, is
// destroyed.
WChoice::~WChoice() { items_.clear(); }

// ---- Items

void WChoice::addItem(int id, const char* caption) {
  // An existing row with this id is destroyed before its replacement is created.
  items_.erase(id);
  items_[id] = std::make_unique<WMenuItem>(&list_, caption, nullptr, false);
}

void WChoice::removeItem(int id) { items_.erase(id); }

void WChoice::clearItems() { items_.clear(); }

void WChoice::getItems(std::vector<std::string>& out) {
  const auto& items = items_;
  for (WMenuItem* row : list_.items()) {
    // Rows follow the list's order, each mapped back to its id as "id:caption", for example
    // "3:Red". Every row must belong to items_.
    auto j = std::find_if(items.begin(), items.end(), [row](const auto& item) { return item.second.get() == row; });
    PLAT_ASSERT(j != items.end());
    out.push_back(std::to_string(j->first) + ":" + (row->caption().getText() ? row->caption().getText() : ""));
  }
}

const char* WChoice::itemCaption(int id) const {
  auto found = items_.find(id);
  return found == items_.end() ? nullptr : found->second->caption().getText();
}

std::map<int, std::unique_ptr<WMenuItem>>::const_iterator WChoice::findByCaption(const char* text) const {
  // Searches in id order, so for duplicate captions the lowest id wins.
  return std::find_if(items_.begin(), items_.end(), [text](const auto& item) {
    return plat::strCompare(item.second->caption().getText(), text) == 0;
  });
}

// ---- Text and selection

void WChoice::setText(const char* text) {
  // The field's text is never null: a null text is the empty one.
  if (!text)
    text = "";
  // Setting the same text again reports nothing.
  if (plat::strCompare(text, field_.getText()) == 0)
    return;
  field_.setText(text, false);
  changed(this);
}

int WChoice::getSelectedId() const {
  auto found = findByCaption(field_.getText());
  // Text that matches no caption, such as freely typed text, gives -1.
  return found == items_.end() ? -1 : found->first;
}

void WChoice::setSelectedId(int id) {
  const char* caption = itemCaption(id);
  // An unknown id clears the field.
  setText(caption ? caption : "");
}

void WChoice::selectByText(const char* text, int fallbackId) {
  if (findByCaption(text) != items_.end())
    setText(text);
  else
    setSelectedId(fallbackId);
}

int WChoice::selectAdjacent(bool forward) {
  if (items_.empty())
    return -1;
  auto current = findByCaption(field_.getText());
  std::map<int, std::unique_ptr<WMenuItem>>::const_iterator next;
  if (forward) {
    // Forward from no match starts at the first id, and from the last id it wraps: with ids 1, 4,
    // 7, stepping from 7 gives 1.
    next = current == items_.end() ? items_.begin() : std::next(current);
    if (next == items_.end())
      next = items_.begin();
  } else {
    // Backward from no match or from the first id goes to the last id.
    next = current == items_.end() || current == items_.begin() ? std::prev(items_.end()) : std::prev(current);
  }
  const int id = next->first;
  setSelectedId(id);
  return id;
}

void WChoice::selectAllText() {
  if (editable_)
    field_.setSelection(0, -1);
}

void WChoice::setAutocomplete(bool on) {
  std::vector<std::string> captions;
  if (on) {
    for (const auto& [id, row] : items_)
      captions.emplace_back(row->caption().getText() ? row->caption().getText() : "");
  }
  // Turning autocomplete off passes an empty list, which clears the completions.
  field_.setCompletions(captions, false);
}

// ---- Widget operations

void WChoice::choose(WMenuItem* row) {
  setText(row->caption().getText());
  if (editable_)
    field_.setSelection(0, -1);
  // Choosing a row fills the field, selects all of it when editable, and closes the list.
  list_.popup(false, nullptr, nullptr);
}

bool WChoice::activated(Widget* target) {
  if (target == &button_) {
    if (!listShown()) {
      if (!items_.empty()) {
        // The popup opens at (0, height_) in this widget's coordinates, which is just below it.
        const Point below(0, height_);
        list_.popup(true, &below, this);
      }
      // The button click is consumed even when there are no items.
      return true;
    }
    // With the list open, the button's activation stands for the focused row, which the loop below
    // then chooses.
    if (list_.getFocusChild())
      target = list_.getFocusChild();
  }
  for (const auto& [id, row] : items_) {
    if (row.get() == target) {
      choose(row.get());
      return true;
    }
  }
  return WLayout::activated(target);
}

bool WChoice::keyEvent(rfb::u32 keysym, bool down, Widget* target) {
  if (!down)
    return WLayout::keyEvent(keysym, down, target);
  // Arrow keys in the field step through the items directly, without opening the list.
  if ((keysym == XK_Up || keysym == XK_Down) && target == &field_) {
    selectAdjacent(keysym == XK_Down);
    if (editable_)
      field_.setSelection(0, -1);
    return true;
  }
  // While the list is shown, the button consumes every key press.
  if (target == &button_ && listShown()) {
    if (keysym == XK_Up)
      list_.focusPrev();
    else if (keysym == XK_Down)
      list_.focusNext();
    else if (keysym == XK_Escape)
      list_.popup(false, nullptr, nullptr);
    return true;
  }
  return WLayout::keyEvent(keysym, down, target);
}

bool WChoice::sizeChanged(Widget* target) {
  if (target != this)
    return WLayout::sizeChanged(target);
  const int bw = button_.width();
  // The field runs 4 pixels under the button. For a width of 100 and a 20-pixel button, the field
  // spans 0 to 84 and the button starts at 80.
  setChildRect(&field_, Rect(0, 0, width_ - bw + 4, field_.height()));
  moveChild(&button_, Point(width_ - bw, 0));
  // The list's minimum width is 7 pixels less than the widget's width.
  list_.setMinWidth(width_ - 7);
  list_.relayout();
  return true;
}

void WChoice::setTooltip(const char* text) {
  WLayout::setTooltip(text);
  button_.setTooltip(text);
  // An editable field keeps its own tooltip.
  if (!editable_)
    field_.setTooltip(text);
}

Size WChoice::preferredSize() {
  int widest = 0;
  // Widest caption plus 8, plus the button's width: captions of 40 and 60 with a 20-pixel button
  // give 88; the height is the button's.
  for (const auto& [id, row] : items_)
    widest = std::max(widest, row->preferredSize().x + 8);
  return {widest + button_.width(), button_.height()};
}

}  // namespace wvw
