/*
 * Exercises WTable, a scrolling multi-column table that gets each cell's text, image, style and
 * selectability from a callback, against a fake host that records notifications and paints into a
 * pixel buffer. The Rows callback answers every question and counts them, so tests can check which
 * rows the table asks about. TableFixture builds a two-column table with a header, attaches it at
 * a chosen row count and computes click points from the table's own geometry. Tests cover layout
 * and the scroll bar, mouse, key and wheel selection, double-click timing, column removal,
 * painting and how little work ten thousand rows cost.
 */
#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "ControlTestUtil.h"
#include "plat/ConfigTestGuard.h"
#include "tdutil/Font.h"
#include "wvw/WTable.h"

namespace {

using rfb::Point;
using rfb::Rect;
using wvw::WidgetStyle;
using wvw::WTable;
using wvwtest::FakeClockManager;
using wvwtest::FakeHost;
using wvwtest::rgbOf;

// Rows named "r<row>c<column id>"; counts what it is asked.
struct Rows : WTable::Callback {
  // Returns a pointer into the member string, so each call overwrites the text handed out by the
  // previous one; the table must use it before asking again.
  const char* cellText(WTable*, int row, rfb::u32 id) override {
    texts++;
    rowsAsked.insert(row);
    text = "r" + std::to_string(row) + "c" + std::to_string(id);
    return text.c_str();
  }
  // Records the row but does not add to texts; the image is whatever pointer a test set, null
  // otherwise.
  const rfb::PixelBuffer* cellImage(WTable*, int row, rfb::u32) override {
    rowsAsked.insert(row);
    return image;
  }
  // Every row is selectable unless listed in unselectable; each query is counted so the many-rows
  // test can compare work.
  bool canSelect(WTable*, int row) override {
    selectQueries++;
    return !unselectable.count(row);
  }
  // Returning false leaves the cell in the table's own colours; only the (row, column id) pairs
  // put in styles get a record.
  bool cellStyle(WTable*, int row, rfb::u32 id, plat::Markup::Style& out) override {
    auto it = styles.find({row, id});
    if (it == styles.end())
      return false;
    out = it->second;
    return true;
  }
  // Logs each double-click as "row:id", e.g. "1:1" for column id 1 of row 1.
  void doubleClicked(WTable*, int row, rfb::u32 id) override {
    doubles.push_back(std::to_string(row) + ":" + std::to_string(id));
  }
  std::string text;
  int texts = 0;
  int selectQueries = 0;
  std::set<int> rowsAsked;
  std::set<int> unselectable;
  std::map<std::pair<int, rfb::u32>, plat::Markup::Style> styles;
  std::vector<std::string> doubles;
  const rfb::PixelBuffer* image = nullptr;
};

class TableFixture : public ::testing::Test {
protected:
  // The second constructor argument shows the header (a table built with false has header height
  // 0), and the table built with a true third argument passes clicks through. Column 1 takes width
  // -1 and so shares the flexible width; column 2 is fixed at 60 pixels.
  TableFixture() : style(wvwtest::distinctStyle()), table(&rows, true, false) {
    table.setStyle(&style);
    table.addColumn(1, WTable::kText, "Name", -1, {0, 0}, 0, 1);
    table.addColumn(2, WTable::kText, "Value", 60, {0, 0}, 0, 1);
    // Names the table "t" in the host's log, so notifications read "host changed t" and "host
    // activated t".
    host.targetName = [this](wvw::Widget* t) { return t == &table ? std::string("t") : std::string("?"); };
  }
  ~TableFixture() override { shown.reset(); }
  // Sizes the table and sets its rows before attaching it, then clears the log so each test counts
  // only the notifications it causes.
  void show(int rowCount, Point size = {200, 0}) {
    if (size.y == 0)
      size.y = 2 * WTable::kBorder + table.rowHeight() * 5;  // header and four rows
    table.resize(size);
    table.setRowCount(rowCount, true);
    shown = std::make_unique<wvwtest::Attached>(host, table);
    host.log.clear();
  }
  // The point in the middle of a row's first cell.
  Point cellPoint(int row, int column = 0) {
    // Three pixels below the top of the row, counted from the first visible row so it stays right
    // after scrolling; e.g. with firstVisibleRow 5, row 6 lies one row height below the header.
    const int y = WTable::kBorder + table.headerHeight() + (row - table.firstVisibleRow()) * table.rowHeight() + 3;
    // Column 0 is hit at x 10, any other column 10 pixels past the flexible first column, which is
    // column id 2 in this fixture.
    return {column == 0 ? 10 : WTable::kBorder + table.flexWidth() + 10, y};
  }
  // Counts the log lines exactly equal to what.
  int notes(const std::string& what) {
    int n = 0;
    for (const std::string& s : host.log)
      n += s == what;
    return n;
  }

  // Constructed before the table and destroyed after it; the double-click tests advance it.
  FakeClockManager timers;
  WidgetStyle style;
  Rows rows;
  WTable table;
  FakeHost host{{240, 200}};
  std::unique_ptr<wvwtest::Attached> shown;
};

TEST_F(TableFixture, RowHeightComesFromTheFontAndImageColumns) {
  const int fh = style.font->lineHeight();
  // Text rows and the header are the font's line height plus 8 pixels.
  EXPECT_EQ(table.rowHeight(), fh + 8);
  EXPECT_EQ(table.headerHeight(), fh + 8);
  table.addColumn(3, WTable::kImage, "", -1, {20, 40}, 1, 1);
  // An image column with a 40-pixel cell height raises rows to 44, the image size plus 4, matching
  // the 2-pixel inset per side the image placement test finds; the header stays text-sized.
  EXPECT_EQ(table.rowHeight(), std::max(fh + 8, 44));
  EXPECT_EQ(table.headerHeight(), fh + 8);
  WTable plain(&rows, false, false);
  EXPECT_EQ(plain.headerHeight(), 0);
}

TEST_F(TableFixture, TenRowsInFourShowTheScrollBarAndNarrowTheFlexibleColumns) {
  show(4);
  EXPECT_EQ(table.visibleRows(), 4);
  EXPECT_FALSE(table.scrollbar().isVisible());
  // 200 wide less a 2-pixel border on each side and the fixed 60-pixel column leaves 136 for the
  // one flexible column.
  EXPECT_EQ(table.flexWidth(), 200 - 4 - 60);
  table.setRowCount(10, true);
  EXPECT_TRUE(table.scrollbar().isVisible());
  // Ten rows need a 16-pixel scroll bar, taken from the flexible width: 120.
  EXPECT_EQ(table.flexWidth(), 200 - 4 - 60 - 16);
  EXPECT_EQ(table.childRect(&table.scrollbar()),
            Rect(200 - 2 - 16, 2 + table.headerHeight(), 198, table.height() - 2));
  // Range 0 to 6 is 10 rows less the 4 visible; the page steps one row and spans four.
  EXPECT_EQ(table.scrollbar().slider().range(), Point(0, 6));
  EXPECT_EQ(table.scrollbar().slider().page(), Point(1, 4));
  table.setRowCount(4, true);
  EXPECT_FALSE(table.scrollbar().isVisible());
}

TEST_F(TableFixture, FlexibleWidthIsSharedAndImageColumnsCountTheirCells) {
  table.addColumn(3, WTable::kText, "More", -1, {0, 0}, 0, 1);
  table.addColumn(4, WTable::kImage, "", -1, {16, 16}, 1, 1);
  show(2);
  // The image column's 16-pixel cell plus its 4-pixel inset is 20; the remaining 116 are split
  // between the two flexible columns, 58 each.
  EXPECT_EQ(table.flexWidth(), (200 - 4 - 60 - 20) / 2);
  EXPECT_EQ(table.columnWidth(table.columns()[3]), 20);
}

TEST_F(TableFixture, ClickingARowSelectsItAndItsColumn) {
  show(10);
  // A point past the flexible column selects column id 2, notifies changed and activated once each
  // and asks the host for focus.
  wvwtest::click(table, cellPoint(2, 1));
  EXPECT_EQ(table.selectedRow(), 2);
  EXPECT_EQ(table.selectedColumnId(), 2);
  EXPECT_EQ(notes("host changed t"), 1);
  EXPECT_EQ(notes("host activated t"), 1);
  EXPECT_EQ(host.focusRequests.back(), &table);
  // Beyond every column: the last one.
  wvwtest::click(table, {180, cellPoint(3).y});
  EXPECT_EQ(table.selectedRow(), 3);
  EXPECT_EQ(table.selectedColumnId(), 2);
}

TEST_F(TableFixture, AClickBelowTheRowsClearsTheSelectionUnlessClickThrough) {
  show(2);
  table.setSelection(1, 1);
  // A two-row table has no row 3, so this point is empty space below the rows.
  wvwtest::click(table, cellPoint(3));
  EXPECT_EQ(table.selectedRow(), -1);

  WTable through(&rows, true, true);
  through.addColumn(1, WTable::kText, "Name", -1, {0, 0}, 0, 1);
  // Same size and header as the fixture table, so cellPoint's geometry applies to this table too.
  through.resize(table.getSize());
  through.setRowCount(2, true);
  through.setSelection(1, 1);
  // Detaches the fixture table before the second table is attached to the same host.
  shown.reset();
  wvwtest::Attached other(host, through);
  wvwtest::click(through, cellPoint(3));
  EXPECT_EQ(through.selectedRow(), 1);
  // An unselectable row is passed through as well.
  rows.unselectable = {0};
  wvwtest::click(through, cellPoint(0));
  EXPECT_EQ(through.selectedRow(), 1);
}

TEST_F(TableFixture, UpAndDownMoveTheSelectionAndStopAtTheEnds) {
  show(5);
  // Up and Down skip rows the callback refuses: from 4, Up goes to 2, then to 0.
  rows.unselectable = {1, 3};
  table.setSelection(4, -1);
  table.handleKey(XK_Up, true);
  EXPECT_EQ(table.selectedRow(), 2);
  table.handleKey(XK_Up, true);
  EXPECT_EQ(table.selectedRow(), 0);
  table.handleKey(XK_Up, true);  // Up on row 0 stays
  EXPECT_EQ(table.selectedRow(), 0);
  table.setSelection(4, -1);
  table.handleKey(XK_Down, true);  // Down on the last row stays
  EXPECT_EQ(table.selectedRow(), 4);
  // moveSelection returns false when no selectable row lies that way and true when it moved, here
  // from 4 past unselectable 3 to 2.
  EXPECT_FALSE(table.moveSelection(1));
  EXPECT_TRUE(table.moveSelection(-1));
  EXPECT_EQ(table.selectedRow(), 2);
  // Releases and other keys take the widget's route.
  host.log.clear();
  // A key release leaves the selection where it was.
  table.handleKey(XK_Down, false);
  EXPECT_EQ(table.selectedRow(), 2);
}

TEST_F(TableFixture, TheWheelMovesTheSelection) {
  show(5);
  table.setSelection(2, 1);
  // A wheel step arrives as a press mask followed by a release with mask 0; here bit 1 << 4 moves
  // one row down and 1 << 3 one row up, keeping the selected column.
  table.pointerEvent(cellPoint(0), 0);
  table.pointerEvent(cellPoint(0), 1 << 4);
  table.pointerEvent(cellPoint(0), 0);
  EXPECT_EQ(table.selectedRow(), 3);
  table.pointerEvent(cellPoint(0), 1 << 3);
  table.pointerEvent(cellPoint(0), 0);
  table.pointerEvent(cellPoint(0), 1 << 3);
  table.pointerEvent(cellPoint(0), 0);
  EXPECT_EQ(table.selectedRow(), 1);
  EXPECT_EQ(table.selectedColumnId(), 1);
}

TEST_F(TableFixture, SelectingScrollsTheRowIntoView) {
  show(50);
  table.setSelection(20, -1);
  // Scrolling down puts the selected row at the bottom: 20 - 4 + 1 = 17 is the first visible row.
  EXPECT_EQ(table.firstVisibleRow(), 17);  // the last of four visible
  table.setSelection(5, -1);
  // Scrolling up puts the selected row at the top.
  EXPECT_EQ(table.firstVisibleRow(), 5);
  table.setSelection(7, -1);  // already visible
  EXPECT_EQ(table.firstVisibleRow(), 5);
  // Clicking the row under the pointer after scrolling selects that row.
  wvwtest::click(table, cellPoint(6));
  EXPECT_EQ(table.selectedRow(), 6);
}

TEST_F(TableFixture, SetSelectionOfTheSameCellReportsNothing) {
  show(5);
  table.setSelection(2, 1);
  host.log.clear();
  table.setSelection(2, 1);
  EXPECT_EQ(notes("host changed t"), 0);
  // The same row in another column still counts as a change.
  table.setSelection(2, 2);
  EXPECT_EQ(notes("host changed t"), 1);
  // A row out of range clears the selection.
  table.setSelection(99, 2);
  EXPECT_EQ(table.selectedRow(), -1);
}

TEST_F(TableFixture, TwoClicksOnOneCellAreADoubleClick) {
  show(5);
  wvwtest::click(table, cellPoint(1));
  // 100 ms later on the same cell is within the double-click time, so the second click reports a
  // double-click instead of a second activation.
  timers.advanceMs(100);
  wvwtest::click(table, cellPoint(1));
  EXPECT_EQ(notes("host activated t"), 1);
  EXPECT_EQ(rows.doubles, std::vector<std::string>{"1:1"});
  // Different cells: two activations.
  timers.advanceMs(1000);
  host.log.clear();
  wvwtest::click(table, cellPoint(2));
  wvwtest::click(table, cellPoint(3));
  EXPECT_EQ(notes("host activated t"), 2);
  EXPECT_EQ(rows.doubles.size(), 1u);
}

TEST_F(TableFixture, TheDoubleClickTimeIsReadAtEveryClick) {
  plat::ConfigTestGuard guard;
  show(5);
  // Each click starts its timer with the time set at that moment: the second click here is 60 ms
  // after the first, past its 50 ms, so it is single and starts a 50 ms timer of its own.
  wvw::doubleClickTime.setInt(50, 10);
  wvwtest::click(table, cellPoint(1));
  timers.advanceMs(60);
  wvwtest::click(table, cellPoint(1));
  EXPECT_TRUE(rows.doubles.empty());
  wvw::doubleClickTime.setInt(500, 10);
  timers.advanceMs(60);
  wvwtest::click(table, cellPoint(1));  // the timer of this click runs 500 ms
  // The second click's 50 ms ran out, so the third starts afresh with 500 ms and the fourth, 400
  // ms later, is the one double-click.
  timers.advanceMs(400);
  wvwtest::click(table, cellPoint(1));
  EXPECT_EQ(rows.doubles.size(), 1u);
}

TEST_F(TableFixture, RemovingTheSelectedColumnKeepsTheRow) {
  show(5);
  table.setSelection(2, 2);
  // The row stays selected; no column is selected once its column is gone.
  table.removeColumn(2);
  EXPECT_EQ(table.selectedRow(), 2);
  EXPECT_EQ(table.selectedColumnId(), -1);
  // Removing a column before the selected one: the index names the next one.
  table.addColumn(3, WTable::kText, "C", 20, {0, 0}, 0, 1);
  table.addColumn(4, WTable::kText, "D", 20, {0, 0}, 0, 1);
  table.setSelection(2, 3);
  // Columns are now ids 1, 3, 4 with id 3 at index 1 selected; removing id 1 leaves index 1 naming
  // id 4.
  table.removeColumn(1);
  EXPECT_EQ(table.selectedColumnId(), 4);
  table.removeColumn(77);  // a missing id changes nothing
  EXPECT_EQ(table.columns().size(), 2u);
}

TEST_F(TableFixture, PaintsHeaderRowsSelectionAndFrame) {
  show(3);
  table.setSelection(1, 1);
  host.focused = false;
  host.paintAll();
  const int fh = style.font->lineHeight();
  const int hh = table.headerHeight();
  const int rh = table.rowHeight();
  // Header captions in colour 0 on the background; the separator pair at the
  // first column's right edge.
  const int boundary = 2 + table.flexWidth();
  EXPECT_EQ(host.pixel(boundary - 1, 5), rgbOf(style, WidgetStyle::kDarkEdge));
  EXPECT_EQ(host.pixel(boundary, 5), rgbOf(style, WidgetStyle::kLightEdge));
  EXPECT_GT(wvwtest::countOf(host, rgbOf(style, WidgetStyle::kText), Rect(2, 2, boundary, 2 + hh)), 0);
  // Row 1 selected: its rectangle in colour 10 with colour 9 text.
  const Rect sel(2, 2 + hh + rh, 198, 2 + hh + 2 * rh);
  EXPECT_EQ(host.pixel(sel.x1 + 1, sel.y1 + 1), rgbOf(style, WidgetStyle::kSelectionBg));
  EXPECT_GT(wvwtest::countOf(host, rgbOf(style, WidgetStyle::kSelectionText), sel), 0);
  EXPECT_EQ(wvwtest::countOf(host, rgbOf(style, WidgetStyle::kText), sel), 0);
  // Unselected rows: colour 0 text on colour 2; empty space below the rows in colour 2.
  const Rect row0(2, 2 + hh, 198, 2 + hh + rh);
  EXPECT_GT(wvwtest::countOf(host, rgbOf(style, WidgetStyle::kText), row0), 0);
  // Three rows end at y = 2 + hh + 3 * rh; a pixel just below is plain content background.
  EXPECT_EQ(host.pixel(100, 2 + hh + 3 * rh + 2), rgbOf(style, WidgetStyle::kContentBg));
  // The border: colour 4 under the bevel's two outlines.
  EXPECT_EQ(host.pixel(100, 0), rgbOf(style, WidgetStyle::kLightEdge));
  EXPECT_EQ(host.pixel(100, 1), rgbOf(style, WidgetStyle::kDarkEdge));
  // No pixel of the table is left at value 0.
  EXPECT_EQ(wvwtest::countOf(host, 0, Rect(0, 0, 200, table.height())), 0);
  (void)fh;
  // With the focus a rounded outline in colour 11.
  host.focused = true;
  host.paintAll();
  // With focus the outer line takes the frame colour in place of the light edge.
  EXPECT_EQ(host.pixel(100, 0), rgbOf(style, WidgetStyle::kFrame));
}

TEST_F(TableFixture, CellStylesColourAndEmboldenCells) {
  plat::Markup::Style red(0, 120, 700, "#ff0000", "#00ff00");
  rows.styles[{0, 1}] = red;
  rows.styles[{1, 1}] = red;
  show(3);
  table.setSelection(1, -1);
  host.paintAll();
  const int hh = table.headerHeight(), rh = table.rowHeight();
  const Rect cell0(2, 2 + hh, 2 + table.flexWidth(), 2 + hh + rh);
  // Row 0 paints the record's background at the cell's corner and its text colour inside the cell.
  EXPECT_EQ(host.pixel(cell0.x1 + 1, cell0.y1 + 1), 0x00ff00u);
  EXPECT_GT(wvwtest::countOf(host, 0xff0000, cell0), 0);
  // The selected row ignores the record's colours.
  const Rect cell1 = cell0.translated({0, rh});
  EXPECT_EQ(wvwtest::countOf(host, 0x00ff00, cell1), 0);
  EXPECT_EQ(wvwtest::countOf(host, 0xff0000, cell1), 0);
}

TEST_F(TableFixture, ImageCellsArePlacedByTheirAlignment) {
  rfb::ManagedPixelBuffer image(rfb::PixelFormat::rgb888(), Rect(0, 0, 30, 30));  // cut to the 10 x 10 cell
  rfb::fillRect(image, image.getRect(), 0x0000ff);
  rows.image = &image;
  table.addColumn(9, WTable::kImage, "", 40, {10, 10}, 2, 0);
  show(2);
  host.paintAll();
  const int hh = table.headerHeight();
  const int x0 = 2 + table.flexWidth() + 60;  // the image column's left
  // Cell less the image inset: (x0 + 2, top + 2) to (x0 + 38, ...); right-aligned, top.
  const Rect expect(x0 + 2 + 26, 2 + hh + 2, x0 + 38, 2 + hh + 12);
  // Blue may cover only that 10 x 10 square in row 0: 36 inner pixels less 10 is the 26-pixel
  // offset of a right-aligned image.
  EXPECT_EQ(wvwtest::boundsOf(host, 0x0000ff, Rect(0, 2 + hh, 240, 2 + hh + table.rowHeight())), expect);
}

TEST_F(TableFixture, ACallbackMayPaintWholeRows) {
  struct Painter : Rows {
    // Claims only the whole-row call for row 0 (column id -1) and paints it magenta; every other
    // call returns false and is painted normally.
    bool paintCell(WTable*, int row, int columnId, rfb::WritablePixelBuffer& pb, const Rect& r) override {
      if (columnId != -1 || row != 0)
        return false;
      rfb::fillRect(pb, r, 0xff00ff);
      return true;
    }
  } painter;
  WTable t(&painter, false, false);
  t.addColumn(1, WTable::kText, "A", -1, {0, 0}, 0, 1);
  t.resize({100, 60});
  t.setRowCount(2, true);
  FakeHost h({100, 60});
  wvwtest::Attached a(h, t);
  h.paintAll();
  // With no header, row 0 spans the inner width from the 2-pixel border, (2, 2) to (98, 2 + rh).
  EXPECT_EQ(wvwtest::boundsOf(h, 0xff00ff), Rect(2, 2, 98, 2 + t.rowHeight()));
  // Row 0, painted whole by the callback, is never asked for text or images; only row 1 is.
  EXPECT_EQ(painter.rowsAsked, std::set<int>{1});
}

// ---- Many rows

TEST_F(TableFixture, TenThousandRowsCostAsLittleAsTen) {
  // Runs one fixed script of painting, selecting the middle row, two keys and three wheel steps
  // over a table of count rows, and returns how many text and selectability questions were asked
  // plus the rows they named.
  auto work = [this](int count) {
    Rows counted;
    WTable t(&counted, true, false);
    t.addColumn(1, WTable::kText, "Name", -1, {0, 0}, 0, 1);
    t.addColumn(2, WTable::kText, "Value", 60, {0, 0}, 0, 1);
    // Header plus eight rows, so rows 0 to 7 show before the selection scrolls.
    t.resize({200, 2 * WTable::kBorder + t.rowHeight() * 9});  // header and eight rows
    t.setRowCount(count, true);
    FakeHost h({200, t.height()});
    wvwtest::Attached a(h, t);
    h.paintAll();
    t.setSelection(count / 2, 1);  // scrolls there
    h.repaint();
    t.handleKey(XK_Down, true);
    t.handleKey(XK_Up, true);
    h.repaint();
    for (int i = 0; i < 3; i++) {
      t.pointerEvent({20, 40}, 1 << 4);
      t.pointerEvent({20, 40}, 0);
    }
    h.repaint();
    return std::make_pair(counted.texts + counted.selectQueries, counted.rowsAsked);
  };
  const auto small = work(10);
  const auto large = work(10000);
  // The same number of questions; only the rows shown first and those
  // around the selection are asked for.
  EXPECT_EQ(large.first, small.first);
  // Only the first eight rows and a window around the middle row 5000 may have been asked about.
  for (int row : large.second)
    EXPECT_TRUE(row < 8 || (row >= 4990 && row < 5020)) << row;
  EXPECT_LE(large.second.size(), 40u);
}

TEST_F(TableFixture, ScrollingPaintsOnlyTheVisibleRows) {
  show(10000);
  // Slider value 9996 makes that the first visible row, leaving the last four rows on screen.
  table.scrollbar().slider().setValue({0, 9996});
  rows.rowsAsked.clear();
  host.repaint();
  EXPECT_EQ(rows.rowsAsked, (std::set<int>{9996, 9997, 9998, 9999}));
  // The last row is visible at the bottom.
  table.setSelection(9999, 1);
  // Row 9999 is already visible, so the view does not move.
  EXPECT_EQ(table.firstVisibleRow(), 9996);
}

TEST_F(TableFixture, ShrinkingTheRowsDropsASelectionBeyondThem) {
  show(10);
  table.setSelection(8, 1);
  // With false a selection survives while its row still exists; at 5 rows row 8 is gone and the
  // selection with it.
  table.setRowCount(9, false);
  EXPECT_EQ(table.selectedRow(), 8);
  table.setRowCount(5, false);
  EXPECT_EQ(table.selectedRow(), -1);
  table.setSelection(2, 1);
  // With true the selection is dropped even though row 2 is within the new count.
  table.setRowCount(5, true);
  EXPECT_EQ(table.selectedRow(), -1);
}

}  // namespace
