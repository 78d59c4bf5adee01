// zoz::MuList: a table of rows and columns. Every cell holds a string that a
// text column shows as text and an image column as the named image of that
// name; one row at a time can be selected. The list keeps the data; its
// back-end shows it and keeps the selection.
//
// Notifications: the user's selection changes give code 0, clicks code 1, row
// activations (double clicks) code 2; setSelected, insertRow, removeRow and
// clear are silent, the text action "select" notifies code 0 itself.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "plat/Markup.h"
#include "zoz/MuElement.h"

namespace zoz {

class MuContainer;
class MuList;

// The optional callback of a list (MuList::Callback).
class MuListCallback {
public:
  virtual ~MuListCallback();
  // Whether the user may select the row; true by default.
  virtual bool canSelect(MuList* list, int row);
  // Fills the cell's text style; false (the default) leaves it unused.
  virtual bool getCellAppearance(MuList* list, int row, uint32_t columnId,
                                 plat::Markup::Style& record);
};

class MuList : public MuElement {
public:
  using Callback = MuListCallback;

  // The creation flags (others are kept and not used).
  static constexpr uint32_t kShowHeader = 0x1;
  static constexpr uint32_t kKeepSelection = 0x8;
  // The column kinds (any non-zero kind is an image column).
  static constexpr uint32_t kTextColumn = 0;
  static constexpr uint32_t kImageColumn = 1;

  struct Column {
    uint32_t id;
    uint32_t kind;
  };

  // The creator behind muListFactory ("muListFactory" fails without it); the
  // parent takes the new list. The callback is not owned and may be null.
  static MuList* create(MuContainer* parent, const char* name, uint32_t flags, Callback* callback);

  MuList(MuElement* parent, const char* name, uint32_t flags, Callback* callback);
  ~MuList() override;

  const char* typeName() const override;
  // The element dump, then "element List\nvalue %d\n" (the selected row).
  std::string dump() override;
  // "%d:" and the row's cells, each in double quotes, joined by "|", per row.
  std::string dumpItems() override;
  // "select" with a decimal row: setSelected, then code 0. False when any
  // flag is set, without argument or for any other word.
  bool action(const char* name, const char* argument) override;

  // -1, a row out of range or one that may not be selected clears the
  // selection. Silent.
  virtual void setSelected(int row) = 0;
  // The selected row, -1 when none.
  virtual int getSelected() = 0;
  // Columns are added before the first row.
  virtual void addColumn(uint32_t id, uint32_t kind, const char* title, int width);
  // A row of empty cells at index; a negative index or one past the end
  // appends.
  virtual void insertRow(int index);
  // Nothing for an index out of range.
  virtual void removeRow(int index);
  virtual void clear();
  // A null text stores the empty text. "col >= 0" fails for an unknown
  // column id, "isValidRow(row)" for a row out of range.
  virtual void setCell(int row, uint32_t columnId, const char* text) = 0;
  virtual void scrollToRow(int row);
  // Lays the shown rows out again.
  virtual void refresh();

  // A row at index (appended when out of range), its cells from the texts in
  // column order (missing texts give empty cells, extra ones are ignored).
  void addRow(int index, std::initializer_list<const char*> cells);
  // setCell for each column in order with the next text.
  void setRow(int row, std::initializer_list<const char*> cells);
  void setRowV(int row, std::span<const char* const> cells);
  // The column's index, or -1.
  int findColumn(uint32_t id) const;

  int rowCount() const { return static_cast<int>(rows_.size()); }
  bool isValidRow(int row) const { return row >= 0 && row < rowCount(); }
  // The cell's text; the empty text for a cell that its row does not have.
  const char* getCell(int row, uint32_t columnId) const;
  const std::vector<Column>& columns() const { return cols_; }
  uint32_t getListFlags() const { return listFlags_; }
  Callback* getCallback() const { return callback_; }

protected:
  // The position at which insertRow(index) puts its row.
  int insertionPoint(int index) const;
  // Stores text (null: empty) in the cell unless it holds it already; true
  // when it stored. Asserts the column and the row.
  bool storeCell(int row, uint32_t columnId, const char* text);
  const char* cellAt(int row, int col) const;

  Callback* callback_;
  std::vector<Column> cols_;
  std::vector<std::vector<std::string>> rows_;
  uint32_t listFlags_;
};

}  // namespace zoz
