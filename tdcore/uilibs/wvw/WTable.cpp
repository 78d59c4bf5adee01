/*
 * Implements a table that holds no cell data: it knows a row count and column descriptions and
 * asks its Callback at paint time for text, images, styles or whole custom painting. Column widths
 * are fixed, taken from an image cell size, or shared out evenly from what is left. A vertical
 * scroll bar's slider value is the first visible row, so scrolling is just changing that value and
 * repainting. relayout recomputes row height, flexible width and the slider after every change to
 * columns, rows or size. Selection is a row plus a column index; keys and buttons change it, and a
 * click timer turns a second release on the same cell into a double click.
 */
#include "wvw/WTable.h"

#include <X11/keysym.h>

#include <algorithm>

#include "plat/Color.h"
#include "rfb/Graphics.h"
#include "rfb/RectOps.h"
#include "tdutil/Font.h"
#include "wvw/WidgetStyle.h"

namespace wvw {

// ---- Callback defaults

bool WTable::Callback::canSelect(WTable*, int) { return true; }

// Returning false, here and in cellStyle, leaves the table's default drawing in place.
bool WTable::Callback::paintCell(WTable*, int, int, rfb::WritablePixelBuffer&, const Rect&) { return false; }

bool WTable::Callback::cellStyle(WTable*, int, rfb::u32, plat::Markup::Style&) { return false; }

void WTable::Callback::doubleClicked(WTable*, int, rfb::u32) {}

// ---- Construction and columns

WTable::WTable(Callback* callback, bool showHeader, bool clickThrough)
    : WLayout(true), callback_(callback), showHeader_(showHeader), clickThrough_(clickThrough) {
  // The scroll bar is always a child; relayout only shows or hides it.
  addChild(&scrollbar_, nullptr);
  relayout();
}

// Stops the double-click timer so nothing stays pending for a table that is going away.
WTable::~WTable() {
  clickTimer_.stop();
  removeChild(&scrollbar_);
}

// A cell size of (0, 0) becomes 16 x 16. A negative width makes a text column flexible and sizes
// an image column from its cell.
void WTable::addColumn(rfb::u32 id, rfb::u32 kind, const char* caption, int width, Size cell, rfb::u32 hAlign,
                       rfb::u32 vAlign) {
  Column c;
  c.id = id;
  c.kind = kind;
  c.caption = plat::String::copy(caption);
  c.width = width;
  c.cell = (cell.x == 0 && cell.y == 0) ? Size(16, 16) : cell;
  c.hAlign = hAlign;
  c.vAlign = vAlign;
  columns_.push_back(std::move(c));
  relayout();
}

// An id not found changes nothing but still runs relayout. Removing the selected column clears the
// column selection.
void WTable::removeColumn(rfb::u32 id) {
  for (size_t i = 0; i < columns_.size(); i++) {
    if (columns_[i].id != id)
      continue;
    if (static_cast<int>(i) == selectedColumn_)
      selectedColumn_ = -1;
    columns_.erase(columns_.begin() + static_cast<std::ptrdiff_t>(i));
    break;
  }
  relayout();
}

// Range-checked because selectedColumn_ is an index that column changes can leave stale.
int WTable::selectedColumn() const {
  return selectedColumn_ >= 0 && selectedColumn_ < static_cast<int>(columns_.size()) ? selectedColumn_ : -1;
}

int WTable::selectedColumnId() const { return columnIdAt(selectedColumn()); }

// Negative indexes, including "no column", map to id -1.
int WTable::columnIdAt(int index) const {
  return index < 0 ? -1 : static_cast<int>(columns_[static_cast<size_t>(index)].id);
}

// A replaced row set, or one too short for the selected row, drops the row selection.
void WTable::setRowCount(int count, bool replaced) {
  rowCount_ = std::max(0, count);
  if (replaced || selectedRow_ >= rowCount_)
    selectedRow_ = -1;
  relayout();
  damageAll();
}

// ---- Geometry

int WTable::firstVisibleRow() const { return scrollbar_.slider().value().y; }

// Counts only whole rows in the space below the header and inside the borders: 170 pixels with
// 20-pixel rows gives 8. The divisor is kept at least 1.
int WTable::visibleRows() const {
  return std::max(0, (height_ - 2 * kBorder - headerHeight_) / std::max(1, rowHeight_));
}

int WTable::columnWidth(const Column& c) const {
  if (c.width >= 0)
    return c.width;
  if (c.kind == kImage)
    return c.cell.x + 2 * kImageInsetX;
  return flexWidth_;
}

// Excludes the scroll bar's strip only while the bar is visible.
Rect WTable::cellArea() const {
  const int right = width_ - kBorder - (scrollbar_.isVisible() ? kScrollbarWidth : 0);
  return {kBorder, kBorder + headerHeight_, right, height_ - kBorder};
}

// rowHeight_ and headerHeight_ must be set before visibleRows, which depends on both.
void WTable::relayout() {
  rowHeight_ = font()->lineHeight() + 2 * kCellInsetY;
  headerHeight_ = showHeader_ ? rowHeight_ : 0;
  for (const Column& c : columns_) {
    if (c.kind == kImage)
      rowHeight_ = std::max(rowHeight_, c.cell.y + 2 * kImageInsetY);
  }
  const int visible = visibleRows();
  const bool scrolling = rowCount_ > visible;

  // Whether the bar will show is known before widths are shared, so flexible columns give up its
  // strip.
  int rest = width_ - 2 * kBorder - (scrolling ? kScrollbarWidth : 0);
  int flexColumns = 0;
  for (const Column& c : columns_) {
    if (c.width < 0 && c.kind != kImage)
      flexColumns++;
    else
      rest -= columnWidth(c);
  }
  // Fixed and image columns are paid first, and the remainder is split evenly: rest 300, one
  // 100-pixel fixed column and two flexible ones give 100 each. The integer division leaves any
  // remainder unused.
  flexWidth_ = std::max(0, flexColumns ? rest / flexColumns : rest);

  // The slider's value counts rows: page is the visible rows, and the range is the rows past the
  // first screen. A negative range is raised to 0 by setRange, so with everything visible the
  // value is pinned at 0.
  WSlider& slider = scrollbar_.slider();
  slider.setPage(Point(0, visible));
  slider.setRange(Point(0, rowCount_ - visible));
  setChildRect(&scrollbar_,
               Rect(width_ - kBorder - kScrollbarWidth, kBorder + headerHeight_, width_ - kBorder, height_ - kBorder));
  scrollbar_.setVisible(scrolling);
}

// Rows come from the offset below the header plus the first visible row. A point below the last
// row stays inside but gets no row.
WTable::Hit WTable::hitTest(const Point& p) const {
  Hit hit;
  const Rect area = cellArea();
  if (!area.contains(p))
    return hit;
  hit.inside = true;
  const int row = (p.y - area.y1) / std::max(1, rowHeight_) + firstVisibleRow();
  if (row >= rowCount_)
    return hit;
  hit.row = row;
  int x = p.x - kBorder;
  // Subtracts column widths until the point falls inside one. A point right of every column is
  // given the last column.
  for (size_t i = 0; i < columns_.size(); i++) {
    hit.column = static_cast<int>(i);
    x -= columnWidth(columns_[i]);
    if (x < 0)
      break;
  }
  return hit;
}

// ---- Selection

bool WTable::canSelectRow(int row) { return !callback_ || callback_->canSelect(this, row); }

// An invalid or refused row still clears the selection and reports "changed". A negative or
// unknown column id selects no column.
void WTable::setSelection(int row, int columnId) {
  const int selectedId = selectedColumnId();
  if (row == selectedRow_ && columnId == selectedId)
    return;
  const bool valid = row >= 0 && row < rowCount_ && canSelectRow(row);
  selectedRow_ = valid ? row : -1;
  selectedColumn_ = -1;
  for (size_t i = 0; i < columns_.size(); i++) {
    if (columnId >= 0 && columns_[i].id == static_cast<rfb::u32>(columnId)) {
      selectedColumn_ = static_cast<int>(i);
      break;
    }
  }
  if (valid)
    scrollToRow(row);
  damageAll();
  changed(this);
}

// Scrolls minimally: first 10, 5 visible rows, row 17 gives first 13, so row 17 is the bottom one.
// With no visible rows the row goes to the top. setValue clamps the result to the slider's range.
void WTable::scrollToRow(int row) {
  const int visible = visibleRows();
  int first = firstVisibleRow();
  if (visible == 0)
    first = row;
  else if (row < first)
    first = row;
  else if (row >= std::min(first + visible, rowCount_))
    first = row - visible + 1;
  scrollbar_.slider().setValue(Point(0, first));
}

// Skips rows the callback refuses, in the step's direction: from row 3 going up with rows 2 and 1
// refused it lands on 0. With no selection, a downward step starts at row 0.
bool WTable::moveSelection(int step) {
  if (step == 0)
    return false;
  int row = selectedRow_ + step;
  while (row >= 0 && row < rowCount_ && !canSelectRow(row))
    row += step;
  // Running off the top scrolls to the first row instead of leaving the view where it is.
  if (row < 0) {
    if (rowCount_ > 0)
      scrollToRow(0);
    return false;
  }
  if (row >= rowCount_)
    return false;
  setSelection(row, selectedColumnId());
  return true;
}

// ---- Input

bool WTable::keyEvent(rfb::u32 keysym, bool down, Widget* target) {
  if (target == this && down && (keysym == XK_Up || keysym == XK_Down)) {
    moveSelection(keysym == XK_Up ? -1 : 1);
    return true;
  }
  return WLayout::keyEvent(keysym, down, target);
}

bool WTable::focusChanged(rfb::u8 direction, Widget* target) {
  if (target == this)
    damageAll();
  return WLayout::focusChanged(direction, target);
}

// A slider move changes the first visible row, so the whole table repaints.
bool WTable::changed(Widget* target) {
  if (target == &scrollbar_.slider())
    damageAll();
  return WLayout::changed(target);
}

bool WTable::sizeChanged(Widget* target) {
  if (target == this)
    relayout();
  return WLayout::sizeChanged(target);
}

bool WTable::acceptsFocus() { return enabled_ && visible_; }

// Buttons 3 and 4 move the selection, whatever the target, and return without passing the press
// on.
bool WTable::buttonDown(rfb::u8 button, Widget* target) {
  if (button == 3 || button == 4)
    return moveSelection(button == 3 ? -1 : 1);
  // Without click-through, a click on a refused row, or inside but past the last row, clears the
  // selection through setSelection. With click-through, such clicks leave it alone.
  if (button == 0 && target == this) {
    const Hit hit = hitTest(pointerPos_);
    if (hit.inside && hit.row >= 0) {
      if (!clickThrough_ || canSelectRow(hit.row))
        setSelection(hit.row, columnIdAt(hit.column));
    } else if (hit.inside && !clickThrough_) {
      setSelection(-1, -1);
    }
  }
  return WLayout::buttonDown(button, target);
}

bool WTable::buttonUp(rfb::u8 button, Widget* target) {
  if (button == 0 && target == this) {
    const Hit hit = hitTest(pointerPos_);
    if (hit.inside && hit.row >= 0) {
      // A second release on the same cell while the timer still runs is a double click. The first
      // release has already sent activated, and the second does not.
      if (clickTimer_.isStarted() && hit.row == lastClickRow_ && hit.column == lastClickColumn_) {
        clickTimer_.stop();
        if (callback_)
          callback_->doubleClicked(this, hit.row, static_cast<rfb::u32>(columnIdAt(hit.column)));
      } else {
        lastClickRow_ = hit.row;
        lastClickColumn_ = hit.column;
        clickTimer_.start(doubleClickTime.getValue());
        activated(this);
      }
    }
  }
  return WLayout::buttonUp(button, target);
}

bool WTable::timerExpired(plat::Timer*) { return false; }

// ---- Painting

void WTable::paint(rfb::WritablePixelBuffer& pb) {
  const WidgetStyle* style = getStyle();
  const Rect area = cellArea();

  // The header spans under the scroll bar's column too, and separators are drawn between columns
  // only, not after the last.
  if (showHeader_) {
    // The header row has no cells beneath it: it gets the background first.
    rfb::fillRect(pb, Rect(kBorder, kBorder, width_ - kBorder, kBorder + headerHeight_),
                  style->pixel(pb, WidgetStyle::kBackground));
    const rfb::Pixel text = style->pixel(pb, WidgetStyle::kText);
    const rfb::Pixel dark = style->pixel(pb, WidgetStyle::kDarkEdge);
    const rfb::Pixel light = style->pixel(pb, WidgetStyle::kLightEdge);
    tdutil::Font* const captionFont = font();
    int x = kBorder;
    for (size_t i = 0; i < columns_.size(); i++) {
      const int w = columnWidth(columns_[i]);
      const Rect box(x + kCellInsetX, kBorder + kCellInsetY, x + w - kCellInsetX, kBorder + headerHeight_ - kCellInsetY);
      if (columns_[i].caption)
        captionFont->drawElided(pb, columns_[i].caption.get(), box, text, 0, 1);
      x += w;
      if (i + 1 < columns_.size()) {
        rfb::fillRect(pb, Rect(x - 1, kBorder, x, kBorder + headerHeight_), dark);
        rfb::fillRect(pb, Rect(x, kBorder, x + 1, kBorder + headerHeight_), light);
      }
    }
  }

  // The content fill reaches the right border under the bar's strip. The rows stop at the last row
  // or the area's bottom, whichever comes first.
  rfb::fillRect(pb, Rect(area.x1, area.y1, width_ - kBorder, area.y2), style->pixel(pb, WidgetStyle::kContentBg));
  for (int row = firstVisibleRow(), y = area.y1; row < rowCount_ && y < area.y2; row++, y += rowHeight_)
    paintRow(pb, row, Rect(area.x1, y, area.x2, y + rowHeight_));

  // Children, namely the scroll bar, are drawn over the rows, and then the border, bevel and focus
  // frame are drawn over everything.
  WLayout::paint(pb);
  const Rect all(0, 0, width_, height_);
  rfb::frameRect(pb, all, style->pixel(pb, WidgetStyle::kBackground), kBorder);
  paintBevel(pb, all, false, false);
  if (hasFocus())
    paintFrame(pb, all, true);
}

// The selection fill goes down first, so the cells paint on top of it.
void WTable::paintRow(rfb::WritablePixelBuffer& pb, int row, const Rect& r) {
  const WidgetStyle* style = getStyle();
  const bool selected = row == selectedRow_;
  if (selected)
    rfb::fillRect(pb, r, style->pixel(pb, WidgetStyle::kSelectionBg));
  // Without a callback, a row shows only its selection fill. A callback that paints column -1
  // takes over the whole row.
  if (!callback_ || callback_->paintCell(this, row, -1, pb, r))
    return;
  tdutil::Font* const plainFont = font();
  int x = r.x1;
  for (const Column& c : columns_) {
    const int w = columnWidth(c);
    const Rect cell(x, r.y1, x + w, r.y2);
    x += w;
    // A per-cell paintCell, keyed by column id, replaces the default drawing of that cell.
    if (callback_->paintCell(this, row, static_cast<int>(c.id), pb, cell))
      continue;
    if (c.kind == kImage) {
      const rfb::PixelBuffer* image = callback_->cellImage(this, row, c.id);
      if (!image)
        continue;
      // The image is clipped to the column's cell size.
      const int iw = std::min(image->width(), c.cell.x), ih = std::min(image->height(), c.cell.y);
      const Rect inner(cell.x1 + kImageInsetX, cell.y1 + kImageInsetY, cell.x2 - kImageInsetX, cell.y2 - kImageInsetY);
      // Alignment 0, 1 and 2 put the image at the start, centre and end: inner width 30, image 16,
      // hAlign 1 gives offset 7.
      const int ix = inner.x1 + (inner.width() - iw) * static_cast<int>(c.hAlign) / 2;
      const int iy = inner.y1 + (inner.height() - ih) * static_cast<int>(c.vAlign) / 2;
      if (iw > 0 && ih > 0)
        rfb::copyRect(*image, {0, 0}, pb, Rect(ix, iy, ix + iw, iy + ih), rfb::blendOver);
      continue;
    }
    plat::Markup::Style record;
    const bool styled = callback_->cellStyle(this, row, c.id, record);
    plat::Color textColour = style->colours[WidgetStyle::kText];
    // A selected row ignores the callback's background and colour, so the selection colours always
    // show.
    if (!selected) {
      if (record.background)
        rfb::fillRect(pb, cell, colourPixel(pb, plat::getColor(record.background.get(), plat::Color())));
      if (record.color)
        textColour = plat::getColor(record.color.get(), plat::Color());
    } else {
      textColour = style->colours[WidgetStyle::kSelectionText];
    }
    // The callback's style record picks the font only when cellStyle returned true.
    tdutil::Font* cellFont = styled ? tdutil::getFont(record) : plainFont;
    const char* text = callback_->cellText(this, row, c.id);
    if (!text)
      continue;
    const Rect box(cell.x1 + kCellInsetX, cell.y1 + kCellInsetY, cell.x2 - kCellInsetX, cell.y2 - kCellInsetY);
    cellFont->drawElided(pb, text, box, colourPixel(pb, textColour), static_cast<int>(c.hAlign),
                     static_cast<int>(c.vAlign));
  }
}

}  // namespace wvw
