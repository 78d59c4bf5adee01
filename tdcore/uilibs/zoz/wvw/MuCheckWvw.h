// zoz::MuCheckWvw: a check element bound to a labelled check box of the widget
// set (wvw::WLabelCheckBoxHK): the box left of the caption. The box's own
// activations (a click on it or its caption, Return or space) become code 0;
// its change reports, and any activation while setValue runs, are not told.
#pragma once

#include <memory>

#include "wvw/WLabelCheckBoxHK.h"
#include "zoz/MuCheck.h"

namespace zoz {

class MuCheckWvw : public MuCheck, private wvw::WInputHandler {
public:
  // A null imageSet takes the type's default ("WCheck_check", "WCheck_dot").
  // The caption is the label with its mnemonic markers removed.
  MuCheckWvw(MuElement* parent, const char* name, const char* label, uint32_t type,
             MuCheck* groupWith, const char* imageSet);
  ~MuCheckWvw() override;

  // The creator behind muCheckFactory.
  static MuCheck* factory(MuContainer* parent, const char* name, const char* label, uint32_t type,
                          MuCheck* groupWith, const char* imageSet);

  // A check keeps the font and colours of the widget style.
  void applyFont() override;
  void setValue(bool checked) override;
  bool getValue() override;
  void setIndeterminate() override;
  bool isIndeterminate() override;
  // The label and the caption take the text unchanged ('&' included).
  void setLabel(const char* text) override;

  wvw::WLabelCheckBoxHK& widget() { return *widget_; }

private:
  // The box's own activation notifies code 0 unless setValue runs; every
  // activation is handled.
  bool activated(wvw::Widget* widget) override;

  std::unique_ptr<wvw::WLabelCheckBoxHK> widget_;
  bool setting_ = false;
};

}  // namespace zoz
