/*
 * Implements a check element on a labelled check box widget that this object owns. The constructor
 * gives the box its caption with mnemonic markers stripped and makes this object its key handler.
 * setValue raises setting_ through a scope guard, so activated, the only place that notifies,
 * stays silent for changes made by code.
 */
#include "zoz/wvw/MuCheckWvw.h"

#include "plat/StrUtil.h"
#include "zoz/MuContainer.h"
#include "zoz/Zoz.h"
#include "zoz/wvw/MuCommonWvw.h"
#include "zoz/wvw/MuSettingScope.h"

namespace zoz {

MuCheckWvw::MuCheckWvw(MuElement* parent, const char* name, const char* label, uint32_t type,
                       MuCheck* groupWith, const char* imageSet)
    : MuCheck(parent, name, label, type, groupWith),
      widget_(std::make_unique<wvw::WLabelCheckBoxHK>(
          nullptr, imageSet ? imageSet : defaultImageSet(type), wvw::WCheckBox::kOff)) {
  // With a null label the caption is left unset.
  if (label) {
    widget_->setCaption(label);
    widget_->caption().stripMnemonic();
  }
  widget_->setKeyHandler(this);
  widget_->setControlFirst(true);
  widget_->setWidths(-1, 0);
  widget_->setSpacing(static_cast<rfb::u32>(Zoz::metric(Zoz::LabelGap)));
  setCommon(std::make_unique<MuCommonWvw>(this, widget_.get()));
}

MuCheckWvw::~MuCheckWvw() { widget_.reset(); }

MuCheck* MuCheckWvw::factory(MuContainer* parent, const char* name, const char* label,
                             uint32_t type, MuCheck* groupWith, const char* imageSet) {
  return std::make_unique<MuCheckWvw>(parent, name, label, type, groupWith, imageSet).release();
}

void MuCheckWvw::applyFont() {}

void MuCheckWvw::setValue(bool checked) {
  MuSettingScope scope(setting_);
  widget_->checkBox().setState(checked ? wvw::WCheckBox::kOn : wvw::WCheckBox::kOff);
}

bool MuCheckWvw::getValue() { return widget_->checkBox().getState() == wvw::WCheckBox::kOn; }

// Unlike setValue, this sets the box without the setting_ guard.
void MuCheckWvw::setIndeterminate() {
  widget_->checkBox().setState(wvw::WCheckBox::kIndeterminate);
}

bool MuCheckWvw::isIndeterminate() {
  return widget_->checkBox().getState() == wvw::WCheckBox::kIndeterminate;
}

// Equal text does nothing. Otherwise the label and the caption take the text with its markers
// kept, and new size hints are reported.
void MuCheckWvw::setLabel(const char* text) {
  if (plat::strCompare(getLabel(), text) == 0)
    return;
  setLabelText(text);
  widget_->setCaption(text);
  sizeHintsChanged();
}

// Only the box's own activation notifies, and only outside setValue; returning true claims every
// activation.
bool MuCheckWvw::activated(wvw::Widget* widget) {
  if (widget == &widget_->checkBox() && !setting_)
    notify(this, kNotifyChanged);
  return true;
}

}  // namespace zoz
