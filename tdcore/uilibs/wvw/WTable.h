// wvw::WTable: the list widget. Rows come on demand from a callback, columns
// are described by the owner, an optional header row names them; one row is
// selected (with the column clicked in it), Up, Down and the wheel move the
// selection, clicks and double clicks are reported, and a vertical scroll
// bar shows only when the rows do not fit. Only the visible rows are laid out
// and painted, so the number of rows costs nothing.
#pragma once

#include <vector>

#include "plat/Markup.h"
#include "plat/String.h"
#include "plat/Timer.h"
#include "wvw/WLayout.h"
#include "wvw/WScrollbar.h"

namespace wvw {

class WTable : public WLayout {
public:
  // Supplies the rows.
  class Callback {
  public:
    virtual ~Callback() = default;
    virtual const char* cellText(WTable* table, int row, rfb::u32 columnId) = 0;
    // For image columns; must answer with an image.
    virtual const rfb::PixelBuffer* cellImage(WTable* table, int row, rfb::u32 columnId) = 0;
    virtual bool canSelect(WTable* table, int row);
    // Paints the cell (columnId -1: the whole row) itself when it answers true.
    virtual bool paintCell(WTable* table, int row, int columnId, rfb::WritablePixelBuffer& pb, const Rect& r);
    // Fills the cell's text style (it arrives as the normal style); true when
    // the text takes the record's font.
    virtual bool cellStyle(WTable* table, int row, rfb::u32 columnId, plat::Markup::Style& out);
    virtual void doubleClicked(WTable* table, int row, rfb::u32 columnId);
  };

  enum Kind : rfb::u32 { kText = 0, kImage = 1 };

  struct Column {
    rfb::u32 id = 0;
    rfb::u32 kind = kText;
    plat::String caption;
    int width = -1;  // negative: a share of the width left
    Size cell;       // the image size of image columns
    rfb::u32 hAlign = 0;
    rfb::u32 vAlign = 1;
  };

  static constexpr int kScrollbarWidth = 16;
  static constexpr int kBorder = 2;
  static constexpr int kCellInsetX = 4;
  static constexpr int kCellInsetY = 4;
  static constexpr int kImageInsetX = 2;
  static constexpr int kImageInsetY = 2;

  WTable(Callback* callback, bool showHeader, bool clickThrough);
  ~WTable() override;

  // A 0 x 0 cell becomes 16 x 16.
  void addColumn(rfb::u32 id, rfb::u32 kind, const char* caption, int width, Size cell, rfb::u32 hAlign,
                 rfb::u32 vAlign);
  void removeColumn(rfb::u32 id);
  // A new number of rows; with replaced (the rows are new ones) the selection
  // goes. A selected row beyond the new end goes in any case.
  void setRowCount(int count, bool replaced);
  // Selects row (when it can be selected; otherwise none) and the column of
  // that id (-1: none), scrolls it into view and reports "changed".
  void setSelection(int row, int columnId);
  // Steps the selection to the next selectable row; false at either end.
  bool moveSelection(int step);
  // Scrolls just enough to show the row.
  void scrollToRow(int row);
  // Row height, visible rows, the flexible column width and the scroll bar.
  void relayout();

  int rowCount() const { return rowCount_; }
  int selectedRow() const { return selectedRow_; }
  // The selected column's index, or -1.
  int selectedColumn() const;
  // The selected column's id, or -1.
  int selectedColumnId() const;
  int rowHeight() const { return rowHeight_; }
  int headerHeight() const { return headerHeight_; }
  int flexWidth() const { return flexWidth_; }
  int firstVisibleRow() const;
  int visibleRows() const;
  const std::vector<Column>& columns() const { return columns_; }
  WScrollbar& scrollbar() { return scrollbar_; }
  // The width a column takes.
  int columnWidth(const Column& c) const;

  bool keyEvent(rfb::u32 keysym, bool down, Widget* target) override;
  bool focusChanged(rfb::u8 direction, Widget* target) override;
  bool changed(Widget* target) override;
  bool sizeChanged(Widget* target) override;
  void paint(rfb::WritablePixelBuffer& pb) override;
  bool acceptsFocus() override;
  bool buttonDown(rfb::u8 button, Widget* target) override;
  bool buttonUp(rfb::u8 button, Widget* target) override;
  // The table's own timers just run out.
  bool timerExpired(plat::Timer* timer) override;

private:
  struct Hit {
    bool inside = false;  // within the cell area
    int row = -1;         // -1 below the rows
    int column = -1;      // index
  };
  // The cell under p (widget coordinates).
  Hit hitTest(const Point& p) const;
  // The id of the column at index, or -1 for a negative index.
  int columnIdAt(int index) const;
  // The cells' area, less the scroll bar when it shows.
  Rect cellArea() const;
  bool canSelectRow(int row);
  void paintRow(rfb::WritablePixelBuffer& pb, int row, const Rect& r);

  struct TimerCallback : plat::Timer::Callback {
    explicit TimerCallback(WTable* table) : table(table) {}
    bool handleTimeout(plat::Timer* timer) override { return table->timerExpired(timer); }
    WTable* table;
  };

  Callback* callback_;
  std::vector<Column> columns_;
  bool showHeader_;
  bool clickThrough_;
  WScrollbar scrollbar_{false, 1};
  int rowCount_ = 0;
  int selectedRow_ = -1;
  int selectedColumn_ = -1;
  int rowHeight_ = 1;
  int headerHeight_ = 0;
  int flexWidth_ = 0;
  TimerCallback timerCallback_{this};
  plat::Timer clickTimer_{&timerCallback_};
  int lastClickRow_ = -1;
  int lastClickColumn_ = -1;
};

}  // namespace wvw
