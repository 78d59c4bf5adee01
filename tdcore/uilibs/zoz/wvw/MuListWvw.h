// zoz::MuListWvw: a list element shown in a table widget of the widget set
// (wvw::WTable), whose row count and selection it keeps in step with the
// list's rows. The table asks the list for its cells: text columns show the
// cell's text, image columns the named image the cell names (nothing, and a
// log line, for a name without image). The table's selection changes made by
// the user become code 0, its clicks code 1 and its double clicks code 2;
// the list's own changes of the selection are not told.
//
// The table lays out and paints only the rows in view, so adding rows costs
// the same per row however many there are.
#pragma once

#include "tdutil/NamedImage.h"
#include "wvw/WTable.h"
#include "zoz/MuList.h"

namespace zoz {

class MuListWvw : public MuList, private wvw::WTable::Callback, private wvw::WInputHandler {
public:
  // The table shows its header with MuList::kShowHeader and keeps the
  // selection on presses outside the selectable rows with kKeepSelection.
  MuListWvw(MuElement* parent, const char* name, uint32_t flags, MuListCallback* callback);
  ~MuListWvw() override;

  // The creator behind muListFactory.
  static MuList* factory(MuContainer* parent, const char* name, uint32_t flags,
                         MuListCallback* callback);

  // 20, plus IconSize + 4 per image column and per text column the widest
  // cell text plus twice the table's text margin.
  int preferredWidth(int height) override;

  void setSelected(int row) override;
  int getSelected() override;
  // Image columns get cells of IconSize in both directions.
  void addColumn(uint32_t id, uint32_t kind, const char* title, int width) override;
  // The selection stays on the same row (moved down when the row was
  // inserted at or before it). Silent.
  void insertRow(int index) override;
  // The selection stays on the same row, or goes with it. Silent.
  void removeRow(int index) override;
  void clear() override;
  // Repaints even when the cell already held the text.
  void setCell(int row, uint32_t columnId, const char* text) override;
  void scrollToRow(int row) override;
  void refresh() override;

  wvw::WTable& table() { return table_; }
  // The list as the table's source of cells.
  wvw::WTable::Callback& tableCallback() { return *this; }

protected:
  // wvw::WTable::Callback. "isValidRow(row)" fails for a row out of range,
  // "col >= 0 && col < (int)cols.size()" for a column id that no column has.
  const char* cellText(wvw::WTable* table, int row, rfb::u32 columnId) override;
  // The image stays valid until the next call; null for an empty cell.
  const rfb::PixelBuffer* cellImage(wvw::WTable* table, int row, rfb::u32 columnId) override;
  bool canSelect(wvw::WTable* table, int row) override;
  bool cellStyle(wvw::WTable* table, int row, rfb::u32 columnId, plat::Markup::Style& out) override;
  void doubleClicked(wvw::WTable* table, int row, rfb::u32 columnId) override;

private:
  // wvw::WInputHandler: the table's clicks (code 1) and the user's selection
  // changes (code 0); neither is handled here.
  bool activated(wvw::Widget* widget) override;
  bool changed(wvw::Widget* widget) override;

  // The column index of a cell the table asks for, checked.
  int checkedColumn(int row, rfb::u32 columnId) const;
  // The table takes the row count (its selection cleared, nothing told).
  void syncRowCount();

  wvw::WTable table_;
  tdutil::NamedImage lastImage_;
  bool programmaticSelection_ = false;
};

}  // namespace zoz
