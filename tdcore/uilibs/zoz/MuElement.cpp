/*
 * Implements the element base. Geometry, focus and shown state go to the optional back-end link,
 * with neutral answers when there is none, and the style record is inherited up the parent chain.
 * Paths and roots come from walking parent_. notify() walks from the element to the top and calls
 * deliverLevel on each level, which keeps a stack of Delivery records; the destructor and
 * setObserver update that stack so that removals and deletion during observer callbacks stay
 * consistent.
 */
#include "zoz/MuElement.h"

#include <cstdarg>
#include <cstdio>

#include "plat/SettingsMap.h"
#include "plat/StrUtil.h"
#include "zoz/MuContainer.h"
#include "zoz/MuDialog.h"

namespace zoz {

MuLayoutReporter::~MuLayoutReporter() = default;

void dumpf(std::string& out, const char* format, ...) {
  char buffer[256];
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  // The first pass formats into 256 bytes. When the text is longer, n is its full length, so the
  // string grows by n plus one for the terminator and is written again with the copied list,
  // because the first pass consumed args; it then shrinks by the terminator. Example: 300
  // characters gives a resize to at+301, the write, then a resize to at+300.
  int n = vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0) {
    va_end(again);
    return;
  }
  if (static_cast<size_t>(n) < sizeof buffer) {
    out.append(buffer, static_cast<size_t>(n));
  } else {
    size_t at = out.size();
    out.resize(at + static_cast<size_t>(n) + 1);
    vsnprintf(out.data() + at, static_cast<size_t>(n) + 1, format, again);
    out.resize(at + static_cast<size_t>(n));
  }
  va_end(again);
}

MuElement::MuElement(MuElement* parent, const char* name, const char* label)
    : label_(plat::String::copy(label)), name_(plat::String::copy(name)), parent_(parent) {}

MuElement::~MuElement() {
  // The deliveries still running on this element stop where they are.
  for (Delivery* d = deliveries_; d; d = d->next) {
    d->destroyed = true;
    d->end = d->pos;
  }
  deliveries_ = nullptr;
  // The dialog must not keep this element as its Return or Escape element.
  if (parent_) {
    if (MuDialog* dialog = getRootDialog())
      dialog->forgetKeyElement(this);
  }
}

// ---- Virtual operations

void MuElement::setShown(bool show) {
  if (!common_)
    return;
  bool was = common_->isShown();
  common_->setShown(show);
  // The boxes above measured this element as shown or hidden.
  if (was != show)
    sizeHintsChanged();
}

bool MuElement::isShown() { return common_ ? common_->isShown() : false; }

bool MuElement::isLocked() { return (flags_ & kLocked) != 0; }

void MuElement::setFocus() {
  if (common_)
    common_->setFocus();
  if (MuDialog* dialog = getRootDialog())
    dialog->setFocusElement(this);
}

bool MuElement::hasFocus() { return common_ ? common_->hasFocus() : false; }

MuElement* MuElement::findFocus() { return hasFocus() ? this : nullptr; }

void MuElement::setTooltip(const char* text) {
  if (common_)
    common_->setTooltip(text);
}

void MuElement::setSize(const Size& size) {
  if (common_)
    common_->setSize(size);
}

Size MuElement::getSize() { return common_ ? common_->getSize() : Size(); }

void MuElement::setPos(const Point& pos) {
  if (common_)
    common_->setPos(pos);
}

Point MuElement::getPos() { return common_ ? common_->getPos() : Point(); }

// Each level adds its own position inside its parent. This base version asserts a parent, so the
// recursion must end at an ancestor that answers without reaching it.
Point MuElement::getAbsolutePos() {
  MuElement* parent = parent_;
  PLAT_ASSERT_THROW(parent);
  return getPos() + parent->getAbsolutePos();
}

int MuElement::preferredWidth(int height) { return common_ ? common_->preferredWidth(height) : 0; }

int MuElement::preferredHeight(int width) { return common_ ? common_->preferredHeight(width) : 0; }

namespace {

// Replaces an owned colour name unless it is equal already.
void setName(plat::String& field, const char* name) {
  if (plat::strCompare(field.get(), name) != 0)
    field = plat::String::copy(name);
}

}  // namespace

// Fields are copied one by one; the names go through setName, so an equal name is kept.
// sizeHintsChanged follows because size or weight can change the natural size, while the colour
// setters below skip it.
void MuElement::setFont(const plat::Markup::Style& style) {
  plat::Markup::Style& own = fontRecord();
  own.flags = style.flags;
  own.size = style.size;
  own.weight = style.weight;
  setName(own.color, style.color.get());
  setName(own.background, style.background.get());
  applyFont();
  sizeHintsChanged();
}

void MuElement::applyFont() {
  if (common_)
    common_->applyFont();
}

void MuElement::makeVisible() {
  if (common_)
    common_->makeVisible();
}

void MuElement::damage(const Rect& rect) {
  if (common_)
    common_->damage(rect);
}

void MuElement::setLabelWidths(int, int) {}

int MuElement::captionWidth() { return preferredWidth(1); }

const char* MuElement::typeName() const { return "element"; }

std::string MuElement::dump() {
  std::string out;
  Point pos = getPos();
  Size size = getSize();
  // The shown line uses isVisible, so an element inside a hidden ancestor dumps shown 0 even when
  // its own back-end says shown.
  dumpf(out, "shown %d\nenabled %d\nlocked %d\npos %d,%d\nsize %d,%d\n", isVisible() ? 1 : 0,
        isEnabled() ? 1 : 0, (flags_ & kLocked) ? 1 : 0, pos.x, pos.y, size.x, size.y);
  if (label_)
    appendLabelLine(out, label_.get());
  return out;
}

std::string MuElement::dumpItems() { return {}; }

// Only a null path names a leaf element; any path at all finds nothing here.
MuElement* MuElement::find(const char* path) { return path ? nullptr : this; }

void MuElement::relayout() {}

bool MuElement::action(const char*, const char*) { return false; }

bool MuElement::mouseEvent(const wvw::WidgetEvent* event) {
  return mouseDelegate_ ? mouseDelegate_->widgetEvent(event) : false;
}

void MuElement::checkLayout(MuLayoutReporter& reporter) {
  Size size = getSize();
  // Example: width 100, preferredHeight(100) 50 and height 40 report "Overflowing by 10 units"; an
  // equal or smaller preference reports nothing.
  int preferred = preferredHeight(size.x);
  if (preferred > size.y) {
    std::string message;
    dumpf(message, "Overflowing by %d units", preferred - size.y);
    reporter.report(this, message.c_str());
  }
}

void MuElement::stateChanged() {}

bool MuElement::widgetEvent(const wvw::WidgetEvent* event) { return mouseEvent(event); }

// ---- Notification

void MuElement::notify(MuElement* source, int code) {
  for (MuElement* e = this; e;) {
    // After a deletion, e's memory is gone, so the walk stops before reading e->parent_, and the
    // ancestors are not told.
    if (!e->deliverLevel(source, code))
      return;  // e was deleted by one of its observers
    e = e->parent_;
  }
}

bool MuElement::deliverLevel(MuElement* source, int code) {
  Delivery delivery;
  // end is fixed here, so observers appended during the delivery sit beyond it and are not called
  // by it. The records of nested notify calls on this element form a stack through next.
  delivery.next = deliveries_;
  delivery.end = observers_.size();
  // The record lives on this stack frame; the guard below unlinks it on
  // every way out (g++ cannot see that).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
  deliveries_ = &delivery;
#pragma GCC diagnostic pop
  // Pops the record on every way out, unless the element is gone.
  struct Pop {
    MuElement* element;
    Delivery& delivery;
    // Runs on normal return and on an exception from an observer. Compaction waits until no
    // delivery on this element remains, because each running one indexes observers_ by position.
    ~Pop() {
      if (delivery.destroyed)
        return;
      element->deliveries_ = delivery.next;
      if (!element->deliveries_ && element->observersHaveGaps_)
        element->compactObservers();
    }
  } pop{this, delivery};
  while (delivery.pos < delivery.end) {
    MuObserver* observer = observers_[delivery.pos++];
    if (!observer)
      continue;  // removed during this delivery
    observer->onEvent(source, code);
    if (delivery.destroyed)
      return false;
  }
  return true;
}

void MuElement::setObserver(MuObserver* observer, bool add) {
  if (add) {
    observers_.push_back(observer);
    return;
  }
  // While any delivery runs, erasing would shift positions under it, so each matching entry
  // becomes null and the last Pop drops it.
  if (deliveries_) {
    // Running deliveries index the list: mark the entries, drop them later.
    for (MuObserver*& entry : observers_) {
      if (entry == observer) {
        entry = nullptr;
        observersHaveGaps_ = true;
      }
    }
    return;
  }
  // Removes every occurrence, since add allows duplicates.
  std::erase(observers_, observer);
}

void MuElement::compactObservers() {
  std::erase(observers_, nullptr);
  observersHaveGaps_ = false;
}

// ---- State

void MuElement::setEnabled(bool enabled) {
  if (enabled)
    flags_ &= ~kDisabled;
  else
    flags_ |= kDisabled;
  // The widget is sensitive only when neither disabled nor locked is set, so enabling a locked
  // element leaves it insensitive; setLocked applies the same rule.
  if (common_)
    common_->setEnabled(flags_ == 0);
  stateChanged();
}

void MuElement::setLocked(bool locked) {
  if (locked)
    flags_ |= kLocked;
  else
    flags_ &= ~kLocked;
  if (common_)
    common_->setEnabled(flags_ == 0);
  stateChanged();
}

namespace {

// Top ancestor first, stopping at the first hidden one.
bool visibleFromTop(MuElement* element) {
  if (element->getParent() && !visibleFromTop(element->getParent()))
    return false;
  return element->isShown();
}

}  // namespace

bool MuElement::isVisible() { return visibleFromTop(this); }

// ---- Text style

const plat::Markup::Style* MuElement::findFont() const {
  // The first own style up the chain wins, and an element without one takes its nearest ancestor's
  // whole record, not single fields.
  for (const MuElement* e = this; e; e = e->parent_) {
    if (e->style_)
      return e->style_.get();
  }
  return nullptr;
}

const plat::Markup::Style& MuElement::getFont() const {
  const plat::Markup::Style* parent = findFont();
  PLAT_ASSERT_THROW(parent);
  return *parent;
}

plat::Markup::Style& MuElement::fontRecord() {
  // Created lazily, so hasOwnFont stays false until a setter or setFont touches the record.
  if (!style_)
    style_ = std::make_unique<plat::Markup::Style>();
  return *style_;
}

void MuElement::setBackgroundColor(const char* name) {
  setName(fontRecord().background, name);
  applyFont();
}

void MuElement::setTextColor(const char* name) {
  setName(fontRecord().color, name);
  applyFont();
}

void MuElement::setFontSize(int size) {
  fontRecord().size = size;
  applyFont();
  sizeHintsChanged();
}

// ---- Tree

std::string MuElement::getPath() const {
  // The top ancestor yields the empty path, so its name is never included. Example: top "dlg",
  // frame "panel", edit "port" gives "panel.port"; with the frame unnamed, just "port".
  if (!parent_)
    return {};
  std::string path = parent_->getPath();
  if (!name_)
    return path;
  if (!path.empty())
    path += '.';
  path += name_.get();
  return path;
}

MuElement* MuElement::getRoot(MuElement* element) {
  PLAT_ASSERT_THROW(element);
  while (element->parent_)
    element = element->parent_;
  return element;
}

MuDialog* MuElement::getRootDialog() { return dynamic_cast<MuDialog*>(getRoot(this)); }

// ---- Back-end

void MuElement::setCommon(std::unique_ptr<MuCommon> common) { common_ = std::move(common); }

void MuElement::sizeHintsChanged() {
  // Walks from this element up through every ancestor, letting each drop its cached measurements.
  for (MuElement* e = this; e; e = e->parent_)
    e->dropSizeCache();
}

void MuElement::dropSizeCache() {}

void MuElement::appendLabelLine(std::string& out, const char* label) {
  plat::String escaped;
  plat::strEscape(escaped, label);
  out += "label ";
  out += escaped.c_str();
  out += '\n';
}

void MuElement::setLabelText(const char* label) { label_ = plat::String::copy(label); }

}  // namespace zoz
