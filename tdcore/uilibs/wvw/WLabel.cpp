/*
 * Shows text as one line or as word-wrapped lines, and lets the user select and copy it. Each
 * setter that affects layout reruns splitLines, which rebuilds lines_ and textLength_. The
 * selection is an anchor plus a signed length over offsets into the lines laid end to end, with no
 * separator counted. charIndexAt, paint and selectedText each walk lines_ with a running offset to
 * map between those offsets and on-screen positions. A mouse drag grows the selection, and a right
 * click opens a Copy / Select All menu whose choices return through editMenuAction.
 */
#include "wvw/WLabel.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "plat/StrUtil.h"
#include "rfb/Graphics.h"
#include "tdutil/Font.h"
#include "wvw/WidgetStyle.h"

namespace wvw {

WLabel::WLabel(const char* text, rfb::u32 hAlign) : hAlign_(hAlign) { setText(text); }

WLabel::~WLabel() = default;

// ---- Setters

void WLabel::setText(const char* text) {
  // An unchanged text returns early, skipping the rewrap and the repaint.
  if (plat::strCompare(text, text_.get()) == 0)
    return;
  text_ = plat::String::copy(text);
  splitLines();
  damageAll();
}

void WLabel::stripMnemonic() {
  // The marker is stripped in place inside text_, and the lines are then rebuilt from the result.
  if (text_)
    plat::extractMnemonic(text_.data());
  splitLines();
  damageAll();
}

void WLabel::setAlignment(rfb::u32 h, rfb::u32 v) {
  hAlign_ = h;
  vAlign_ = v;
  // The rich text places its runs when it lays them out.
  splitLines();
  damageAll();
}

void WLabel::setMargin(rfb::u32 margin) {
  margin_ = margin;
  splitLines();
  damageAll();
}

void WLabel::setWordWrap(bool wrap) {
  wordWrap_ = wrap;
  splitLines();
  damageAll();
}

void WLabel::setTransparent(bool transparent) {
  transparent_ = transparent;
  damageAll();
}

void WLabel::setUnderline(bool underline) {
  underline_ = underline;
  damageAll();
}

void WLabel::setSelectable(bool selectable) {
  selectable_ = selectable;
  damageAll();
}

void WLabel::selectAll() {
  if (!selectable_)
    return;
  selAnchor_ = 0;
  // Covers every byte of lines_, which is exactly what textLength_ counts.
  selLength_ = static_cast<int>(textLength_);
  takeFocus();
  damageAll();
}

void WLabel::getSelection(rfb::u32* start, rfb::u32* end) const {
  // Widened to long long so the anchor plus a negative length cannot wrap. Anchor 5 with length -3
  // gives [2, 5), and a sum below 0 clamps to 0.
  const long long a = selAnchor_;
  const long long b = a + selLength_;
  *start = static_cast<rfb::u32>(std::max(0LL, std::min(a, b)));
  *end = static_cast<rfb::u32>(std::max(0LL, std::max(a, b)));
}

// ---- Lines

void WLabel::splitLines() {
  lines_.clear();
  textLength_ = 0;
  if (!text_)
    return;
  // The wrap width is the widget width less both margins; without wrapping, the whole text is one
  // line.
  if (wordWrap_)
    font()->wrapText(text_.get(), width_ - 2 * static_cast<int>(margin_), lines_, false, false);
  else
    lines_.push_back(plat::String::copy(text_.get()));
  // Counts only the bytes of the lines, with nothing between lines, and all selection offsets use
  // this count.
  for (const plat::String& line : lines_)
    textLength_ += static_cast<rfb::u32>(strlen(line.get()));
}

int WLabel::blockTop(int blockHeight) const {
  // Factor 1 centres the block, 2 puts it a margin above the bottom, and anything else puts it a
  // margin below the top. For example, height 50 with two lines of 12 centred gives a top of 13.
  if (vAlign_ == 1)
    return (height_ - blockHeight) / 2;
  if (vAlign_ == 2)
    return height_ - blockHeight - static_cast<int>(margin_);
  return static_cast<int>(margin_);
}

Point WLabel::linePosition(size_t i) {
  const int fh = font()->lineHeight();
  const int margin = static_cast<int>(margin_);
  const int y0 = blockTop(static_cast<int>(lines_.size()) * fh);
  // An index past the last line measures as an empty line, so it is placed as if zero wide.
  const int lineWidth = i < lines_.size() ? font()->textWidth(lines_[i].get()) : 0;
  int x = margin;
  if (hAlign_ == 1)
    x = (width_ - lineWidth) / 2;
  else if (hAlign_ == 2)
    x = width_ - lineWidth - margin;
  return {x, y0 + static_cast<int>(i) * fh};
}

int WLabel::charIndexAt(const Point& p) {
  if (lines_.empty())
    return 0;
  const int fh = font()->lineHeight();
  int n = 0;
  for (size_t i = 0; i < lines_.size(); i++) {
    const Point pos = linePosition(i);
    const char* line = lines_[i].get();
    // A point above the block maps to offset 0; one below the last line falls through to
    // textLength_.
    if (pos.y > p.y)
      return 0;
    if (p.y < pos.y + fh)
      return n + static_cast<int>(font()->charAtX(p.x - pos.x, line) - line);
    n += static_cast<int>(strlen(line));
  }
  return static_cast<int>(textLength_);
}

// ---- Painting

void WLabel::paint(rfb::WritablePixelBuffer& pb) {
  const WidgetStyle* style = getStyle();
  tdutil::Font* f = font();
  if (!transparent_)
    rfb::fillRect(pb, Rect(0, 0, width_, height_), style->pixel(pb, WidgetStyle::kBackground));
  const rfb::Pixel text = textPixel(pb);
  const rfb::Pixel selText = style->pixel(pb, WidgetStyle::kSelectionText);
  const rfb::Pixel selBg = style->pixel(pb, WidgetStyle::kSelectionBg);
  rfb::u32 s = 0, e = 0;
  getSelection(&s, &e);
  // The selection is kept without focus but drawn only while the label has it.
  const bool showSelection = selLength_ != 0 && hasFocus();
  const int fh = f->lineHeight();

  rfb::u32 a = 0;
  for (size_t i = 0; i < lines_.size(); i++) {
    const char* line = lines_[i].get();
    const auto len = static_cast<rfb::u32>(strlen(line));
    const rfb::u32 b = a + len;
    const Point pos = linePosition(i);
    // This line covers [a, b). It is drawn in up to three parts: plain before s, highlighted [lo,
    // hi) on the selection background, and plain after e.
    if (showSelection && e >= a && s < b) {
      if (s > a)
        f->drawText(pb, line, pos, text, line + (s - a));
      const rfb::u32 lo = std::max(s, a) - a;
      const rfb::u32 hi = std::min(e, b) - a;
      const int x = pos.x + f->textWidth(line, line + lo);
      const int w = f->textWidth(line + lo, line + hi);
      rfb::fillRect(pb, Rect(x, pos.y, x + w, pos.y + fh), selBg);
      f->drawText(pb, line + lo, Point(x, pos.y), selText, line + hi);
      // The plain tail is drawn only when the selection ends inside this line.
      if (e >= a && e < b)
        f->drawText(pb, line + (e - a), Point(pos.x + f->textWidth(line, line + (e - a)), pos.y), text);
    } else {
      f->drawText(pb, line, pos, text);
      if (underline_) {
        // The underline runs two pixels above the bottom of the line box, across the line's
        // measured width.
        const int y = pos.y + fh - 2;
        rfb::drawLine(pb, Point(pos.x, y), Point(pos.x + f->textWidth(line), y), text);
      }
    }
    a = b;
  }
}

// ---- Sizes

Size WLabel::preferredSize() {
  int widest = 0;
  for (const plat::String& line : lines_)
    widest = std::max(widest, font()->textWidth(line.get()));
  // The widest line plus both margins, by the line count times the line height.
  return {widest + 2 * static_cast<int>(margin_), static_cast<int>(lines_.size()) * font()->lineHeight()};
}

int WLabel::preferredWidth() {
  if (lines_.empty())
    return 0;
  int total = 0;
  for (const plat::String& line : lines_)
    total += font()->textWidth(line.get());
  // All lines laid end to end with one space's width between neighbours: "ab" and "cd" give
  // width(ab) + width(cd) + width(" ").
  return total + static_cast<int>(lines_.size() - 1) * font()->textWidth(" ");
}

int WLabel::preferredHeight(int width) {
  if (!wordWrap_)
    return font()->lineHeight();
  // Wraps into a local list at the asked width, so lines_ and the current layout stay as they are.
  std::vector<plat::String> lines;
  font()->wrapText(text_.get(), width - 2 * static_cast<int>(margin_), lines, false, false);
  return static_cast<int>(lines.size()) * font()->lineHeight();
}

bool WLabel::acceptsFocus() { return selectable_ && enabled_ && visible_; }

// ---- Notifications

bool WLabel::focusChanged(rfb::u8 direction, Widget* target) {
  // Repainting on a focus change shows or hides the selection, since paint draws it only with
  // focus.
  if (target == this && selectable_)
    damageAll();
  return Widget::focusChanged(direction, target);
}

bool WLabel::enabledChanged(Widget* target) {
  if (target == this)
    damageAll();
  return Widget::enabledChanged(target);
}

bool WLabel::sizeChanged(Widget* target) {
  // A new width moves the wrap points, so the lines are split again.
  if (target == this)
    splitLines();
  return Widget::sizeChanged(target);
}

void WLabel::styleChanged() {
  splitLines();
  damageAll();
}

bool WLabel::copy(Widget* target) {
  // A handler up the tree that takes the copy wins; a label that is not selectable still answers
  // handled.
  if (Widget::copy(target) || !selectable_)
    return true;
  // Nothing selected leaves the clipboard as it is, as in an edit.
  const std::string text = selectedText();
  if (parent_ && !text.empty())
    parent_->setClipboard(text.c_str());
  return true;
}

std::string WLabel::selectedText() {
  rfb::u32 s = 0, e = 0;
  getSelection(&s, &e);
  std::string out;
  bool any = false;
  rfb::u32 a = 0;
  for (const plat::String& line : lines_) {
    const auto len = static_cast<rfb::u32>(strlen(line.get()));
    const rfb::u32 b = a + len;
    if (e >= a && s < b) {
      // Lines after the first selected one are joined with a newline, although offsets count none.
      if (any)
        out += '\n';
      const rfb::u32 lo = std::max(s, a) - a;
      const rfb::u32 hi = std::min(e, b) - a;
      out.append(line.get() + lo, hi - lo);
      any = true;
    }
    a = b;
  }
  return out;
}

// ---- Selection with the mouse

bool WLabel::pointerMove(const Point& pos, Widget* target) {
  if (selecting_) {
    // A move with no button held ends the drag instead of extending it.
    if (buttonMask_ != 0) {
      // The length is signed: dragging left of the anchor makes it negative, and getSelection
      // orders the ends.
      selLength_ = charIndexAt(pos) - static_cast<int>(selAnchor_);
    } else {
      selecting_ = false;
    }
    damageAll();
  }
  return Widget::pointerMove(pos, target);
}

bool WLabel::buttonDown(rfb::u8 button, Widget* target) {
  if (selectable_ && button == 0 && target == this) {
    // pointerPos_ is the last pointer position; the anchor goes there with an empty selection.
    selAnchor_ = static_cast<rfb::u32>(charIndexAt(pointerPos_));
    selLength_ = 0;
    selecting_ = true;
    damageAll();
  }
  return Widget::buttonDown(button, target);
}

bool WLabel::buttonUp(rfb::u8 button, Widget* target) {
  if (selectable_) {
    damageAll();
    selecting_ = false;
    // The right button consumes the click. The menu is made on the first right click with only
    // Copy and Select All, then kept; if the factory gives none, nothing opens.
    if (button == 2) {
      if (!editMenu_)
        editMenu_ = makeEditMenu(this, EditMenuCallback::kCopy | EditMenuCallback::kSelectAll);
      if (editMenu_)
        editMenu_->show(true, pointerPos_, this);
      return true;
    }
  }
  return Widget::buttonUp(button, target);
}

void WLabel::editMenuAction(int action) {
  if (action == kSelectAll)
    selectAll();
  else if (action == kCopy)
    copy(this);
}

}  // namespace wvw
