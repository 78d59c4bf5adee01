/*
 * Keeps a wvw::WTable in step with the list's rows. Each insert, removal or clear passes the new
 * row count to the table, and the selection is then put back through setSelected so that the move
 * stays silent. The table pulls its cells back through the callback methods, which find the column
 * by id and check both row and column. User actions arrive through the input handler, where
 * programmaticSelection_ (raised by MuSettingScope) tells the list's own selection changes from
 * the user's. Image cells are loaded by name on each request and held in lastImage_.
 */
#include "zoz/wvw/MuListWvw.h"

#include <algorithm>
#include <memory>

#include "tdutil/Font.h"
#include "wvw/WidgetStyle.h"
#include "zoz/MuContainer.h"
#include "zoz/Zoz.h"
#include "zoz/wvw/MuCommonWvw.h"
#include "zoz/wvw/MuSettingScope.h"

namespace zoz {

MuListWvw::MuListWvw(MuElement* parent, const char* name, uint32_t flags, MuListCallback* callback)
    : MuList(parent, name, flags, callback),
      table_(this, (flags & kShowHeader) != 0, (flags & kKeepSelection) != 0) {
  table_.setKeyHandler(this);
  setCommon(std::make_unique<MuCommonWvw>(this, &table_));
}

// The last loaded image is released in the body, before any member or base is destroyed.
MuListWvw::~MuListWvw() { lastImage_.reset(); }

MuList* MuListWvw::factory(MuContainer* parent, const char* name, uint32_t flags,
                           MuListCallback* callback) {
  return std::make_unique<MuListWvw>(parent, name, flags, callback).release();
}

// The table's font measures the texts, or the default style's font when the table has none.
// Example: one image column with IconSize 16 and one text column whose widest cell is 50 wide give
// 20 + 20 + 50 + 2 × kCellInsetX.
int MuListWvw::preferredWidth(int) {
  const int icon = Zoz::metric(Zoz::IconSize);
  tdutil::Font* font = table_.getStyle()->font;
  if (!font)
    font = wvw::getDefaultStyle()->font;
  int width = 20;
  for (size_t c = 0; c < cols_.size(); c++) {
    if (cols_[c].kind != kTextColumn) {
      width += icon + 4;
      continue;
    }
    int widest = 0;
    // A text column with no rows adds nothing, not even its margins.
    bool any = false;
    for (int row = 0; row < rowCount(); row++) {
      widest = std::max(widest, font->textWidth(cellAt(row, static_cast<int>(c))));
      any = true;
    }
    if (any)
      width += widest + 2 * wvw::WTable::kCellInsetX;
  }
  return width;
}

void MuListWvw::setSelected(int row) {
  // The scope keeps the table's resulting change report from being notified; a row outside the
  // list clears the selection (-1).
  MuSettingScope scope(programmaticSelection_);
  table_.setSelection(isValidRow(row) ? row : -1, -1);
}

int MuListWvw::getSelected() { return table_.selectedRow(); }

void MuListWvw::addColumn(uint32_t id, uint32_t kind, const char* title, int width) {
  MuList::addColumn(id, kind, title, width);
  const int icon = Zoz::metric(Zoz::IconSize);
  table_.addColumn(id, kind != kTextColumn ? wvw::WTable::kImage : wvw::WTable::kText, title, width,
                   {icon, icon}, 0, 1);
}

void MuListWvw::syncRowCount() { table_.setRowCount(rowCount(), true); }

void MuListWvw::insertRow(int index) {
  // The selection is read before the insert, because syncRowCount clears the table's selection;
  // insertionPoint gives the index the new row actually takes. Example: selection 3, row taken at
  // 2, selection becomes 4; taken at 5, it stays 3.
  const int selected = table_.selectedRow();
  const int at = insertionPoint(index);
  MuList::insertRow(index);
  syncRowCount();
  setSelected(selected >= 0 && selected >= at ? selected + 1 : selected);
}

void MuListWvw::removeRow(int index) {
  // The selection is read first, as syncRowCount clears it; an invalid index changes nothing.
  // Example: selection 4; removing 2 gives 3, removing 4 gives none, removing 6 keeps 4.
  const int selected = table_.selectedRow();
  if (!isValidRow(index))
    return;
  MuList::removeRow(index);
  syncRowCount();
  if (index == selected)
    setSelected(-1);
  else
    setSelected(index < selected ? selected - 1 : selected);
}

void MuListWvw::clear() {
  // No setSelected follows, so the selection stays cleared.
  MuList::clear();
  syncRowCount();
}

void MuListWvw::setCell(int row, uint32_t columnId, const char* text) {
  // refresh runs whether or not the stored text differs.
  storeCell(row, columnId, text);
  refresh();
}

void MuListWvw::scrollToRow(int row) {
  if (isValidRow(row))
    table_.scrollToRow(row);
}

void MuListWvw::refresh() {
  // The table lays out again before the repaint is asked for.
  table_.relayout();
  table_.damageAll();
}

// ---- Table callback

int MuListWvw::checkedColumn(int row, rfb::u32 columnId) const {
  // Both checks throw rather than let the table read outside the rows or the columns.
  PLAT_ASSERT_THROW(isValidRow(row));
  const std::vector<Column>& cols = cols_;
  const int col = findColumn(columnId);
  PLAT_ASSERT_THROW(col >= 0 && col < (int)cols.size());
  return col;
}

const char* MuListWvw::cellText(wvw::WTable*, int row, rfb::u32 columnId) {
  return cellAt(row, checkedColumn(row, columnId));
}

const rfb::PixelBuffer* MuListWvw::cellImage(wvw::WTable*, int row, rfb::u32 columnId) {
  const char* name = cellAt(row, checkedColumn(row, columnId));
  // An empty name gives no image, without calling the loader.
  if (!*name)
    return nullptr;
  const int icon = Zoz::metric(Zoz::IconSize);
  // A name without image gives an empty picture (logged by the loader).
  lastImage_ = tdutil::getNamedImage(name, {icon, icon});
  return lastImage_.get();
}

bool MuListWvw::canSelect(wvw::WTable*, int row) {
  // With no callback, every row can be selected.
  return !callback_ || callback_->canSelect(this, row);
}

bool MuListWvw::cellStyle(wvw::WTable*, int row, rfb::u32 columnId, plat::Markup::Style& out) {
  // With no callback, false: no style is given for the cell.
  return callback_ && callback_->getCellAppearance(this, row, columnId, out);
}

// Row and column are ignored; any double click is reported the same way.
void MuListWvw::doubleClicked(wvw::WTable*, int, rfb::u32) { notify(this, kNotifyRowActivated); }

// ---- Input handler

bool MuListWvw::activated(wvw::Widget* widget) {
  if (widget == &table_)
    notify(this, kNotifyClicked);
  return false;
}

bool MuListWvw::changed(wvw::Widget* widget) {
  // Changes made while programmaticSelection_ is up come from the list's own setters and are
  // dropped.
  if (widget == &table_ && !programmaticSelection_)
    notify(this, kNotifyChanged);
  return false;
}

}  // namespace zoz
