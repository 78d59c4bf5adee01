/*
 * Builds a row of standard dialog buttons from bit flags and keeps a map from each button element
 * to its flag. The constructor places the row, inside a footer frame when the parent is the dialog
 * itself, then calls addButtons. addButtons empties the row's buttons and lays out stretch,
 * leading buttons, an optional gap and trailing buttons. It can then point the dialog's Return and
 * Escape keys at buttons found through the map.
 */
#include "zoz/MuButtonBar.h"

#include <utility>

#include "loc/Localize.h"
#include "plat/Exception.h"
#include "plat/StrUtil.h"
#include "zoz/MuButton.h"
#include "zoz/MuDialog.h"
#include "zoz/MuFrame.h"
#include "zoz/MuLayout.h"
#include "zoz/MuSpacer.h"
#include "zoz/Zoz.h"

namespace zoz {

namespace {

struct StandardButton {
  uint32_t flag;
  const char* name;
  const char* labelKey;
};

// Gives the flag, element name and label key of each standard button. findStandard matches a
// single flag exactly.
constexpr StandardButton kStandard[] = {
    {MuButtonBar::Ok, "ok", "ui_button_ok"},
    {MuButtonBar::Cancel, "cancel", "ui_button_cancel"},
    {MuButtonBar::Apply, "apply", "ui_button_apply"},
    {MuButtonBar::Yes, "yes", "ui_button_yes"},
    {MuButtonBar::No, "no", "ui_button_no"},
    {MuButtonBar::Back, "back", "ui_button_back"},
    {MuButtonBar::Next, "next", "ui_button_next"},
    {MuButtonBar::Continue, "continue", "ui_button_continue"},
    {MuButtonBar::Save, "save", "ui_button_save"},
    {MuButtonBar::Open, "open", "ui_button_open"},
};

// A value with several bits, zero or Custom matches no entry, so the result is null.
const StandardButton* findStandard(uint32_t flag) {
  for (const StandardButton& b : kStandard) {
    if (b.flag == flag)
      return &b;
  }
  return nullptr;
}

// The buttons that sit left of the gap, and right of it, in row order.
constexpr uint32_t kLeading[] = {MuButtonBar::Back, MuButtonBar::Next};
constexpr uint32_t kTrailing[] = {MuButtonBar::Apply, MuButtonBar::Cancel, MuButtonBar::No,
                                  MuButtonBar::Save,  MuButtonBar::Open,   MuButtonBar::Ok,
                                  MuButtonBar::Yes,   MuButtonBar::Continue};
// A set with one of these has the gap.
constexpr uint32_t kGapMask = MuButtonBar::Cancel | MuButtonBar::Back | MuButtonBar::Next;
// The candidates for Return and Escape, in order of preference.
constexpr uint32_t kReturnKeys[] = {MuButtonBar::Ok,   MuButtonBar::Yes,  MuButtonBar::Continue,
                                    MuButtonBar::Next, MuButtonBar::Save, MuButtonBar::Open};
constexpr uint32_t kEscapeKeys[] = {MuButtonBar::Cancel, MuButtonBar::No};

// Asserts that the element is a container, because children are created in it and deleted from it.
MuContainer* asContainer(MuElement* element) {
  auto* container = dynamic_cast<MuContainer*>(element);
  PLAT_ASSERT_THROW(container);
  return container;
}

}  // namespace

MuButtonBar::MuButtonBar(MuElement* parent, uint32_t buttons, bool setKeys) : parent_(parent) {
  PLAT_ASSERT_THROW(!(buttons & Custom));
  try {
    build(buttons, setKeys);
  } catch (...) {
    // The destructor will not run: take back what the parent holds already.
    if (footer_ || row_)
      asContainer(parent_)->deleteChild(footer_ ? static_cast<MuElement*>(footer_) : row_);
    throw;
  }
}

void MuButtonBar::build(uint32_t buttons, bool setKeys) {
  MuContainer* parent = asContainer(parent_);
  // The root dialog is kept for setKeys. Only a parent that is the dialog itself gets the docked
  // footer.
  dialog_ = parent_->getRootDialog();
  if (parent_ == dialog_) {
    footer_ = MuFrame::create(parent, "buttons", nullptr, MuFrame::Footer);
    dialog_->setPanelMode(footer_, MuDialog::PanelBottom);
    row_ = MuLayout::create(footer_, "layout", MuLayout::Horizontal);
  } else {
    row_ = MuLayout::create(parent, "buttons", MuLayout::Horizontal);
  }
  addButtons(buttons, setKeys);
}

MuButtonBar::~MuButtonBar() {
  asContainer(parent_)->deleteChild(footer_ ? static_cast<MuElement*>(footer_) : row_);
}

void MuButtonBar::makeLeadSpacer() {
  if (leadSpacer_)
    row_->deleteChild(std::exchange(leadSpacer_, nullptr));
  // This spacer is created right after the old buttons go, so the buttons added later sit to its
  // right and its stretch pushes them right.
  leadSpacer_ = MuSpacer::create(row_, 0, 0);
  row_->setChildMode(leadSpacer_, MuLayout::ModeStretch, 1);
  // The first custom button is placed just left of this spacer.
  customAnchor_ = leadSpacer_;
}

void MuButtonBar::addButtons(uint32_t buttons, bool setKeys) {
  // A deleted button leaves the dialog's Return and Escape keys by itself.
  std::map<MuElement*, uint32_t> old;
  // The map is swapped out before the deletions, so it never holds a deleted element.
  old.swap(buttons_);
  for (auto& [element, flag] : old)
    row_->deleteChild(element);
  makeLeadSpacer();
  for (uint32_t flag : kLeading) {
    if (buttons & flag)
      createButton(flag, nullptr, nullptr);
  }
  // For example, Ok | Cancel gives stretch, gap, Cancel, OK, while Ok alone gives stretch, OK with
  // no gap.
  if (buttons & kGapMask) {
    if (gapSpacer_)
      row_->deleteChild(std::exchange(gapSpacer_, nullptr));
    gapSpacer_ = MuSpacer::create(row_, 0, 0);
    // The gap has a fixed width equal to the layout spacing metric.
    row_->setChildMode(gapSpacer_, MuLayout::ModeFixed, Zoz::metric(Zoz::LayoutSpacing));
  }
  for (uint32_t flag : kTrailing) {
    if (buttons & flag)
      createButton(flag, nullptr, nullptr);
  }
  if (setKeys)
    this->setKeys();
}

MuElement* MuButtonBar::createButton(uint32_t flag, const char* name, const char* label) {
  MuButton* button = nullptr;
  if (const StandardButton* standard = findStandard(flag)) {
    // A standard button is centred (alignment 1) and labelled with the translation of its key.
    button = MuButton::create(row_, standard->name, LOC_TR(standard->labelKey), MuButton::Normal, 0, 1);
  } else if (flag == Custom) {
    button = MuButton::create(row_, name, label, MuButton::Normal, 0, 1);
    // Each custom button goes left of the previous one: adding A and then B gives B, A, stretch.
    row_->moveChild(button, MuLayout::MoveBefore, customAnchor_);
    customAnchor_ = button;
  } else {
    return nullptr;
  }
  buttons_[button] = flag;
  return button;
}

uint32_t MuButtonBar::getButton(MuElement* element) const {
  // An element outside this bar's row is rejected before the map lookup.
  if (!element || element->getParent() != row_)
    return 0;
  auto i = buttons_.find(element);
  return i == buttons_.end() ? 0 : i->second;
}

MuElement* MuButtonBar::getElement(uint32_t flag, const char* name) const {
  // The map is ordered by element address, so when two buttons share a flag, the one at the lower
  // address is returned.
  for (const auto& [element, f] : buttons_) {
    if (f == flag && (flag != Custom || plat::strCompare(element->getName(), name) == 0))
      return element;
  }
  return nullptr;
}

void MuButtonBar::setEnabled(bool enabled) {
  for (const auto& [element, flag] : buttons_)
    element->setEnabled(enabled);
}

void MuButtonBar::setKeys() {
  // Without a root dialog there are no keys to set.
  if (!dialog_)
    return;
  auto assign = [this](int key, const auto& candidates) {
    // Each key takes the first candidate present in the bar, and the later candidates are skipped.
    for (uint32_t flag : candidates) {
      if (MuElement* element = getElement(flag, nullptr)) {
        dialog_->setKeyElement(key, element);
        return;
      }
    }
  };
  assign(MuDialog::KeyReturn, kReturnKeys);
  assign(MuDialog::KeyEscape, kEscapeKeys);
}

}  // namespace zoz
