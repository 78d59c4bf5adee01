/*
 * Keeps the data of a list. rows_ holds one string vector per row, indexed by column position, and
 * findColumn maps a column id to that position through cols_. Cells are read through getCell and
 * cellAt and written through storeCell, which tells the subclass implementing setCell whether the
 * text changed. Selection, setCell and the display come from the subclass that muListFactory
 * creates.
 */
#include "zoz/MuList.h"

#include <cstdlib>
#include <cstring>

#include "zoz/MuContainer.h"
#include "zoz/Zoz.h"

namespace zoz {

MuListCallback::~MuListCallback() = default;

bool MuListCallback::canSelect(MuList*, int) { return true; }

bool MuListCallback::getCellAppearance(MuList*, int, uint32_t, plat::Markup::Style&) {
  return false;
}

MuList* MuList::create(MuContainer* parent, const char* name, uint32_t flags, Callback* callback) {
  MuListFactory hook = requireHook(muListFactory, "muListFactory");
  return MuContainer::adopt(parent, hook(parent, name, flags, callback));
}

MuList::MuList(MuElement* parent, const char* name, uint32_t flags, Callback* callback)
    : MuElement(parent, name, nullptr), callback_(callback), listFlags_(flags) {}

MuList::~MuList() = default;

const char* MuList::typeName() const { return "list"; }

std::string MuList::dump() {
  std::string out = MuElement::dump();
  dumpf(out, "element List\nvalue %d\n", getSelected());
  return out;
}

std::string MuList::dumpItems() {
  std::string out;
  for (size_t r = 0; r < rows_.size(); r++) {
    dumpf(out, "%zu:", r);
    for (size_t c = 0; c < rows_[r].size(); c++) {
      if (c > 0)
        out += '|';
      out += '"';
      out += rows_[r][c];
      out += '"';
    }
    out += '\n';
  }
  return out;
}

bool MuList::action(const char* name, const char* argument) {
  // getFlags() is the element's flag word, not listFlags_. A non-numeric argument parses as row 0.
  // The change is notified even when the selection was already that row.
  if (getFlags() != 0 || !name || strcmp(name, "select") != 0 || !argument)
    return false;
  setSelected(static_cast<int>(strtol(argument, nullptr, 10)));
  notify(this, kNotifyChanged);
  return true;
}

void MuList::addColumn(uint32_t id, uint32_t kind, const char*, int) {
  cols_.push_back({id, kind});
}

// Example with 3 rows: an index of −1 or 5 gives 3, and 3 itself gives 3, which appends.
int MuList::insertionPoint(int index) const {
  return index < 0 || index > rowCount() ? rowCount() : index;
}

void MuList::insertRow(int index) {
  // The new row holds one empty string per column that exists now.
  rows_.insert(rows_.begin() + insertionPoint(index), std::vector<std::string>(cols_.size()));
}

void MuList::removeRow(int index) {
  if (isValidRow(index))
    rows_.erase(rows_.begin() + index);
}

void MuList::clear() { rows_.clear(); }

void MuList::scrollToRow(int) {}

void MuList::refresh() {}

void MuList::addRow(int index, std::initializer_list<const char*> cells) {
  // The index is brought into range here as well, because setRow needs the row's real position.
  if (index < 0 || index >= rowCount())
    index = rowCount();
  insertRow(index);
  setRow(index, cells);
}

void MuList::setRow(int row, std::initializer_list<const char*> cells) {
  setRowV(row, std::span<const char* const>(cells.begin(), cells.size()));
}

void MuList::setRowV(int row, std::span<const char* const> cells) {
  // Texts beyond the last column are ignored; a missing text is passed as null, which stores the
  // empty text.
  for (size_t c = 0; c < cols_.size(); c++)
    setCell(row, cols_[c].id, c < cells.size() ? cells[c] : nullptr);
}

int MuList::findColumn(uint32_t id) const {
  for (size_t c = 0; c < cols_.size(); c++) {
    if (cols_[c].id == id)
      return static_cast<int>(c);
  }
  return -1;
}

const char* MuList::cellAt(int row, int col) const {
  // The row is not checked here, so callers check it first; a column past the row's size returns
  // "", as happens for rows made before a later addColumn.
  const std::vector<std::string>& cells = rows_[static_cast<size_t>(row)];
  return static_cast<size_t>(col) < cells.size() ? cells[static_cast<size_t>(col)].c_str() : "";
}

const char* MuList::getCell(int row, uint32_t columnId) const {
  const int col = findColumn(columnId);
  // Null means an unknown column or row, which callers can tell apart from "" for an empty cell.
  if (col < 0 || !isValidRow(row))
    return nullptr;
  return cellAt(row, col);
}

bool MuList::storeCell(int row, uint32_t columnId, const char* text) {
  const int col = findColumn(columnId);
  PLAT_ASSERT_THROW(col >= 0);
  PLAT_ASSERT_THROW(isValidRow(row));
  if (!text)
    text = "";
  std::vector<std::string>& cells = rows_[static_cast<size_t>(row)];
  // A column added after the row was made: the row grows to hold the cell.
  if (static_cast<size_t>(col) >= cells.size())
    cells.resize(static_cast<size_t>(col) + 1);
  std::string& cell = cells[static_cast<size_t>(col)];
  // Storing the same text returns false, so the caller can skip work for unchanged cells.
  if (cell == text)
    return false;
  cell = text;
  return true;
}

}  // namespace zoz
