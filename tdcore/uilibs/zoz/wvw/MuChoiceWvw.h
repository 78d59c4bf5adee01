// zoz::MuChoiceWvw: a choice element bound to a labelled choice of the widget
// set (wvw::WLabelChoice: the caption at its preferred width, the choice the
// rest). The choice's own change reports (a pick in its menu, Up and Down in
// its text part) become code 0, except while a silent setter runs; reports of
// the text part itself (typing) are not told.
#pragma once

#include "wvw/WLabelWidget.h"
#include "zoz/MuChoice.h"

namespace zoz {

class MuChoiceWvw : public MuChoice, private wvw::WInputHandler {
public:
  // The text part's byte limit.
  static constexpr int kTextLimit = 255;

  // flags: MuChoice::kEditable, MuChoice::kAutocomplete.
  MuChoiceWvw(MuElement* parent, const char* name, const char* label, uint32_t flags);
  ~MuChoiceWvw() override;

  // The creator behind muChoiceFactory.
  static MuChoice* factory(MuContainer* parent, const char* name, const char* label,
                           uint32_t flags);

  void setLabelWidths(int captionWidth, int controlWidth) override;
  // The caption's width on one line.
  int captionWidth() override;
  // "%d:%s\n" (id and caption) per item in menu order.
  std::string dumpItems() override;

  void setSelected(int id) override;
  int getSelected() override;
  int itemCount() override;
  void setSelectedText(const char* text) override;
  const char* getSelectedText() override;
  void addItem(int id, const char* caption) override;
  void removeItem(int id) override;
  void clearItems() override;

  wvw::WLabelChoice& widget() { return widget_; }

private:
  // Every report is handled; the choice's own notifies code 0 unless setting.
  bool changed(wvw::Widget* widget) override;
  // The text part completes from every caption, or from none.
  void refreshCompletions();
  // An editable choice selects its whole text.
  void selectAllWhenEditable();

  wvw::WLabelChoice widget_;
  bool setting_ = false;
  bool autocomplete_;
};

}  // namespace zoz
