// zoz::MuEditWvw: an edit element bound to a labelled edit of the widget set
// (wvw::WLabelEdit: the caption at its preferred width, the edit the rest,
// with the edit menu). The edit draws with a private copy of its style, so
// that each edit can have its own background colour, and the binding stands
// between the edit and the element's filter. The edit's change reports
// become code 0 except while setText runs.
#pragma once

#include "wvw/WLabelWidget.h"
#include "wvw/WidgetStyle.h"
#include "zoz/MuEdit.h"

namespace zoz {

class MuEditWvw : public MuEdit, private wvw::WInputHandler, private wvw::WEdit::Filter {
public:
  // type MuEdit::kPassword masks the text; the others show it.
  MuEditWvw(MuElement* parent, const char* name, const char* label, uint32_t type, uint32_t flags);
  ~MuEditWvw() override;

  // The creator behind muEditFactory.
  static MuEdit* factory(MuContainer* parent, const char* name, const char* label, uint32_t type,
                         uint32_t flags);

  // The element's focus, then the whole text selected.
  void setFocus() override;
  // The edit's background becomes the text style's background colour (white
  // when it names none); font and text colour stay those of the widget style.
  void applyFont() override;
  void setLabelWidths(int captionWidth, int controlWidth) override;
  // The caption's width on one line.
  int captionWidth() override;

  void setText(const char* text) override;
  const char* getText() override;
  void setPlaceholder(const char* text) override;
  void setSelection(int start, int length) override;
  int getSelection(int* length) override;
  void setFilter(MuEdit::Filter* filter) override;
  void setAlignment(int horizontal, int vertical) override;
  void setMaxLength(int bytes) override;
  void setReadOnly(bool readOnly) override;

  wvw::WLabelEdit& widget() { return widget_; }
  wvw::WEdit& edit() { return widget_.edit(); }
  MuEdit::Filter* getFilter() const { return filter_; }

private:
  // Every report is handled; the edit's own notifies code 0 unless setting.
  bool changed(wvw::Widget* widget) override;
  // The element's filter decides; without one every change passes.
  bool accept(wvw::WEdit* edit, const char* candidate, unsigned codePoint) override;

  wvw::WLabelEdit widget_;
  wvw::WidgetStyle style_;
  bool setting_ = false;
  MuEdit::Filter* filter_ = nullptr;
};

}  // namespace zoz
