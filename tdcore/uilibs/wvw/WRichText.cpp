/*
 * Shows marked-up text by letting the markup parser lay it out with this object as the layout
 * callback. During relayout, the parser's setStyle calls go through applyStyle to set the current
 * run style, and its placeText and placeLink calls go through addRun, which appends a Run stamped
 * with that style and the current paragraph state. relayout then shifts each line into place.
 * Painting, hit testing and copying all walk runs_ in order with a running byte offset, so
 * selection offsets cover the runs' text joined end to end. Hover, press and focus are indices
 * into runs_, and size queries lay the text out on a cached probe.
 */
#include "wvw/WRichText.h"

#include <X11/keysym.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "plat/Color.h"
#include "plat/StrUtil.h"
#include "rfb/Graphics.h"
#include "tdutil/Font.h"

namespace wvw {

namespace {

// Checked in keyEvent so that Space follows the focused link the same way Return does.
constexpr rfb::u32 kSpace = 0x20;

// Counts bytes up to the first NUL; every running offset in this file uses this length.
int byteLength(const WRichText::Run& run) { return static_cast<int>(strlen(run.text.c_str())); }

}  // namespace

// runStyle_ starts as a copy of the widget's own style, so it is valid before the parser sets any
// markup style.
WRichText::WRichText(plat::Markup::LinkCallback* linkCallback, const char* text)
    : WLabel(nullptr, 0), linkCallback_(linkCallback), runStyle_(*getStyle()) {
  // Set here, not by the label's constructor, so that our own layout runs.
  setText(text);
}

WRichText::~WRichText() = default;

// ---- Layout

void WRichText::splitLines() { relayout(); }

// The label's hit test goes through offsetAt, so the label's selection holds byte offsets into the
// joined runs.
int WRichText::charIndexAt(const Point& p) { return offsetAt(p); }

void WRichText::relayout() {
  // Every result is cleared first, so a null text leaves no runs, no links and a zero size.
  runs_.clear();
  hasLinks_ = false;
  textLength_ = 0;
  laidOutSize_ = Size();
  widestBrokenWord_ = 0;
  if (!text_)
    return;
  const int margin = static_cast<int>(margin_);
  // Wrap width 0 means no wrapping; with a width of 100 and a margin of 4, lines wrap at 92.
  const int wrap = wordWrap_ ? width_ - 2 * margin : 0;
  // Reset so that the first paragraph's indents are stamped from run 0 onwards.
  paragraphStart_ = 0;
  plat::Markup::Layout layout(*this, wrap);
  // The parse calls back into this object's layout callbacks, which fill runs_ in text order.
  plat::Markup::ParserHtml::instance().parse(text_.get(), &layout);
  laidOutSize_ = Size(layout.extentWidth(), layout.extentHeight());
  widestBrokenWord_ = layout.widestBrokenWord();

  // A single vertical shift, from blockTop for the laid-out height, applies to every line alike.
  const int dy = blockTop(laidOutSize_.y);

  // Lines are the consecutive runs with one top; each is placed by the
  // alignment and the indents of its last run's paragraph. The layout starts
  // every line at its paragraph's left indent already, so a line moves by its
  // wanted start less its laid-out start.
  for (size_t first = 0; first < runs_.size();) {
    size_t end = first + 1;
    // Runs stay in placement order, so one line's runs are next to each other and share a top.
    while (end < runs_.size() && runs_[end].box.y1 == runs_[first].box.y1)
      end++;
    int lineWidth = 0;
    for (size_t i = first; i < end; i++)
      lineWidth += runs_[i].box.width();
    const Run& last = runs_[end - 1];
    // The last run decides the line's placement; indents are stamped on a paragraph's runs only at
    // endParagraph.
    const int l = last.leftIndent, r = last.rightIndent;
    int x = margin + l;
    if (last.align == 1)
      x = l + (width_ - l - r - lineWidth) / 2;
    else if (last.align == 2)
      x = width_ - lineWidth - margin - r;
    // For example, a line laid out from x 10 that should start at 65 moves 55 to the right.
    const Point shift(x - runs_[first].box.x1, dy);
    for (size_t i = first; i < end; i++)
      runs_[i].box.translate(shift);
    first = end;
  }
}

void WRichText::beginParagraph(uint32_t alignment) {
  paragraphAlign_ = alignment;
  // Indents are unknown until the paragraph ends, so runs placed in the meantime carry 0 until
  // endParagraph stamps them.
  leftIndent_ = rightIndent_ = 0;
  paragraphStart_ = runs_.size();
}

void WRichText::endParagraph(int leftIndent, int rightIndent) {
  leftIndent_ = leftIndent;
  rightIndent_ = rightIndent;
  // Only the runs from paragraphStart_ on belong to this paragraph; earlier paragraphs keep their
  // own indents.
  for (size_t i = paragraphStart_; i < runs_.size(); i++) {
    runs_[i].leftIndent = leftIndent;
    runs_[i].rightIndent = rightIndent;
  }
  paragraphStart_ = runs_.size();
}

tdutil::Font* WRichText::applyStyle(const plat::Markup::Style& style) {
  // Starting from the widget style each time stops colour and font from carrying over from the
  // previous run.
  runStyle_ = *getStyle();
  // An explicit markup colour wins over the link colour.
  if (style.color)
    runStyle_.colours[WidgetStyle::kText] = plat::getColor(style.color.get(), plat::Color());
  else if (style.flags & plat::Markup::Style::kLink)
    runStyle_.colours[WidgetStyle::kText] = runStyle_.colours[WidgetStyle::kLink];
  runStyle_.font = tdutil::getFont(style);
  // Links are always underlined, whether or not the markup asks for it.
  runUnderline_ = (style.flags & (plat::Markup::Style::kUnderline | plat::Markup::Style::kLink)) != 0;
  return runStyle_.font;
}

// Both overloads ignore the text and the href; a link's href reaches the run through placeLink.
void WRichText::setStyle(const plat::Markup::Style& style, const char*) { applyStyle(style); }

void WRichText::setStyle(const plat::Markup::Style& style, const char*, const char*) { applyStyle(style); }

int WRichText::lineHeight(const char* text, const char*) {
  // Without a text the layout asks for the unit of paragraph indents: the
  // widget's own line height, whatever the last run's font was.
  if (!text)
    return font()->lineHeight();
  // The measurements follow the latest applyStyle, so the parser has to set a piece's style before
  // it asks about that piece.
  return runStyle_.font->lineHeight();
}

// For example, a line height of 15 gives a gap of 7.
int WRichText::paragraphGap() { return font()->lineHeight() / 2; }

int WRichText::measure(const char* begin, const char* end) { return runStyle_.font->textWidth(begin, end); }

void WRichText::placeText(const char* begin, const char* end, const plat::Markup::Layout::Rect& rect, int) {
  addRun(nullptr, begin, end, rect);
}

void WRichText::placeLink(const char* href, const char* begin, const char* end,
                          const plat::Markup::Layout::Rect& rect, int) {
  addRun(href, begin, end, rect);
}

// Takes a snapshot of the current run style, the paragraph's alignment, its indents so far and the
// underline flag.
void WRichText::addRun(const char* href, const char* begin, const char* end, const plat::Markup::Layout::Rect& rect) {
  Run run;
  run.style = runStyle_;
  run.align = paragraphAlign_;
  run.leftIndent = leftIndent_;
  run.rightIndent = rightIndent_;
  run.underline = runUnderline_;
  run.text = plat::String::copy(begin, static_cast<int>(end - begin));
  run.href = plat::String::copy(href);
  run.box = Rect(rect.left, rect.top, rect.right, rect.bottom);
  textLength_ += static_cast<rfb::u32>(end - begin);
  // hasLinks_ decides whether focusChanged takes part in link focus at all.
  if (href)
    hasLinks_ = true;
  runs_.push_back(std::move(run));
}

int WRichText::offsetAt(const Point& p) {
  // sum is the byte offset where the current run starts.
  int sum = 0;
  for (const Run& run : runs_) {
    // Runs come top to bottom, so a run that starts below p means p lies above its line: the
    // offset is the end of the runs before it.
    if (run.box.y1 > p.y)
      return sum;
    if (run.box.contains(p))
      return sum + static_cast<int>(run.style.font->charAtX(p.x - run.box.x1, run.text.c_str()) - run.text.c_str());
    // Left of a run in its own band: before its first character.
    if (p.y >= run.box.y1 && p.y < run.box.y2 && p.x < run.box.x1)
      return sum;
    sum += byteLength(run);
  }
  // Below or right of every run: the whole text's length.
  return sum;
}

// ---- Painting

void WRichText::paint(rfb::WritablePixelBuffer& pb) {
  const WidgetStyle* style = getStyle();
  if (!transparent_)
    rfb::fillRect(pb, Rect(0, 0, width_, height_), style->pixel(pb, WidgetStyle::kBackground));
  // Links are compared by href, so all the runs of a link that wraps light up together.
  const char* hoverHref = linkHref(hoverRun_);
  const char* focusHref = linkHref(focusRun_);
  rfb::u32 s = 0, e = 0;
  getSelection(&s, &e);
  // The selection shows only while the widget has focus, but the colours are fetched anyway.
  const bool showSelection = selLength_ != 0 && hasFocus();
  const rfb::Pixel selText = style->pixel(pb, WidgetStyle::kSelectionText);
  const rfb::Pixel selBg = style->pixel(pb, WidgetStyle::kSelectionBg);

  // a is the byte offset where the current run starts, and b is where it ends.
  rfb::u32 a = 0;
  for (const Run& run : runs_) {
    const tdutil::Font* f = run.style.font;
    const char* text = run.text.c_str();
    const auto len = static_cast<rfb::u32>(byteLength(run));
    const rfb::u32 b = a + len;
    plat::Color colour = run.style.colours[WidgetStyle::kText];
    if (!enabled_)
      colour = run.style.colours[WidgetStyle::kDisabledText];
    else if (run.href && ((hoverHref && strcmp(run.href.get(), hoverHref) == 0) ||
                          (focusHref && strcmp(run.href.get(), focusHref) == 0)))
      colour = run.style.colours[WidgetStyle::kActiveLink];
    const rfb::Pixel p = colourPixel(pb, colour);
    const Point at = run.box.tl();
    // The run overlaps the selection; with s 4, e 9 and a run covering bytes 6 to 11, lo is 0 and
    // hi is 3.
    if (showSelection && e > a && s < b) {
      const rfb::u32 lo = std::max(s, a) - a, hi = std::min(e, b) - a;
      const int x0 = at.x + f->textWidth(text, text + lo);
      const int x1 = x0 + f->textWidth(text + lo, text + hi);
      // The run is drawn in three pieces: before, inside and after the selection, with the inside
      // piece on the selection background.
      f->drawText(pb, text, at, p, text + lo);
      rfb::fillRect(pb, Rect(x0, at.y, x1, at.y + f->lineHeight()), selBg);
      f->drawText(pb, text + lo, Point(x0, at.y), selText, text + hi);
      f->drawText(pb, text + hi, Point(x1, at.y), p);
    } else {
      f->drawText(pb, text, at, p);
    }
    if (run.underline) {
      // The underline is one pixel high, two pixels above the bottom of the run's line, and as
      // wide as its text.
      const int y = at.y + f->lineHeight() - 2;
      rfb::fillRect(pb, Rect(at.x, y, at.x + f->textWidth(text), y + 1), p);
    }
    a = b;
  }
}

// ---- Sizes

Size WRichText::layoutSizeFor(int width, bool wrap) {
  WidgetStyle* style = getStyle();
  const tdutil::Font* font = style ? style->font : nullptr;
  const char* text = text_ ? text_.get() : "";
  // The cache key holds every input of a layout, and the text is compared by content.
  for (const MeasuredSize& m : measured_)
    if (m.width == width && m.wrap == wrap && m.margin == margin_ && m.style == style && m.font == font &&
        m.text == text)
      return m.size;

  // A separate widget with no link callback is laid out, so this widget's runs and state stay as
  // they are.
  WRichText probe(nullptr, nullptr);
  probe.setStyle(style);
  probe.margin_ = margin_;
  probe.wordWrap_ = wrap;
  // Resizing before setText makes the layout triggered by the text use this width.
  probe.resize(Size(width, 0));
  probe.setText(text);
  // A few widths are in use at a time (the preferred width, the height at
  // the width given); older answers make room.
  constexpr size_t kKept = 4;
  // With four answers kept, the oldest one is dropped first.
  if (measured_.size() == kKept)
    measured_.erase(measured_.begin());
  measured_.push_back({text, style, font, margin_, width, wrap, probe.laidOutSize_});
  return probe.laidOutSize_;
}

Size WRichText::preferredSize() {
  // The margins are added across only; the height is the laid-out height as it stands.
  return {laidOutSize_.x + 2 * static_cast<int>(margin_), laidOutSize_.y};
}

int WRichText::preferredWidth() {
  if (!text_)
    return 2 * static_cast<int>(margin_);
  // Width 0 without wrapping gives the text's natural width.
  return layoutSizeFor(0, false).x + 2 * static_cast<int>(margin_);
}

int WRichText::preferredHeight(int width) {
  if (!text_)
    return 0;
  return layoutSizeFor(width, wordWrap_).y;
}

// ---- Links

const char* WRichText::linkHref(int index) const {
  // Indices -1 and runs_.size(), which the hover and focus code uses for "none", give null.
  if (index < 0 || static_cast<size_t>(index) >= runs_.size())
    return nullptr;
  return runs_[static_cast<size_t>(index)].href.get();
}

bool WRichText::isLink(int index) const { return linkHref(index) != nullptr; }

int WRichText::runAt(const Point& p) const {
  for (size_t i = 0; i < runs_.size(); i++) {
    if (runs_[i].box.contains(p))
      return static_cast<int>(i);
  }
  return -1;
}

void WRichText::setHover(int index) {
  const int old = hoverRun_;
  hoverRun_ = index;
  // Moving off links cancels a press, so a release elsewhere does not follow the link.
  if (!isLink(index))
    pressedRun_ = -1;
  // Repaints only when a link's highlight may have changed.
  if (old != index && (isLink(old) || isLink(index)))
    damageAll();
}

bool WRichText::focusNextLink(bool backwards) {
  const int n = static_cast<int>(runs_.size());
  const int step = backwards ? -1 : 1;
  // Runs with the current href are skipped, so a link split over several runs counts as one stop.
  const char* current = linkHref(focusRun_);
  int i = focusRun_;
  // Past the far end already (the focus stayed after the last link): start
  // over from the other end, so that the links stay reachable.
  if (!backwards && i >= n)
    i = -1;
  else if (backwards && i < 0)
    i = n;
  for (;;) {
    i += step;
    // Running past either end leaves focusRun_ at -1 or n, which counts as no link; the next call
    // starts again from the other end.
    if (i < 0 || i >= n) {
      focusRun_ = i;
      return false;
    }
    const Run& run = runs_[static_cast<size_t>(i)];
    if (run.href && (!current || strcmp(run.href.get(), current) != 0)) {
      focusRun_ = i;
      damageAll();
      return true;
    }
  }
}

bool WRichText::focusChanged(rfb::u8 direction, Widget* target) {
  if (target == this && hasLinks_) {
    if (hasFocus()) {
      // Direction 1 means the focus arrived backwards, so link focus starts at the last link.
      const bool backwards = direction == 1;
      // Starting one step outside the runs lets focusNextLink land on the first or the last link.
      focusRun_ = backwards ? static_cast<int>(runs_.size()) : -1;
      focusNextLink(backwards);
    } else {
      focusRun_ = -1;
      damageAll();
    }
  }
  return WLabel::focusChanged(direction, target);
}

bool WRichText::keyEvent(rfb::u32 keysym, bool down, Widget* target) {
  if (target == this && hasFocus()) {
    // At the last link, Tab falls through to the label so that the focus can leave the widget.
    if (keysym == XK_Tab && down && focusNextLink(isShiftDown()))
      return true;
    // Return and Space are consumed both down and up while focused; only a press with a focused
    // link calls the callback.
    if (keysym == XK_Return || keysym == kSpace) {
      if (down && enabled_ && isLink(focusRun_) && linkCallback_)
        linkCallback_->linkClicked(linkHref(focusRun_));
      return true;
    }
  }
  return WLabel::keyEvent(keysym, down, target);
}

bool WRichText::pointerMove(const Point& pos, Widget* target) {
  if (target == this)
    setHover(runAt(pos));
  return WLabel::pointerMove(pos, target);
}

bool WRichText::pointerLeft(Widget* target) {
  if (target == this)
    setHover(-1);
  return WLabel::pointerLeft(target);
}

bool WRichText::buttonDown(rfb::u8 button, Widget* target) {
  // The press records the run under the pointer, fetched again from pointerPos_.
  if (button == 0 && target == this) {
    setHover(runAt(pointerPos_));
    pressedRun_ = hoverRun_;
  }
  return WLabel::buttonDown(button, target);
}

bool WRichText::buttonUp(rfb::u8 button, Widget* target) {
  if (button == 0 && target == this) {
    setHover(runAt(pointerPos_));
    // A click needs the release over the same run index as the press; moving onto another run of
    // the same link cancels it.
    if (hoverRun_ == pressedRun_ && enabled_ && linkCallback_ && isLink(hoverRun_))
      linkCallback_->linkClicked(linkHref(hoverRun_));
    pressedRun_ = -1;
  }
  return WLabel::buttonUp(button, target);
}

// ---- Copy

std::string WRichText::selectedText() {
  rfb::u32 s = 0, e = 0;
  getSelection(&s, &e);
  std::string out;
  bool any = false;
  int lastTop = 0;
  rfb::u32 a = 0;
  for (const Run& run : runs_) {
    const rfb::u32 b = a + static_cast<rfb::u32>(byteLength(run));
    // Same overlap test as in paint; pieces that touch the selection are copied.
    if (e > a && s < b) {
      // For example, "Hello " and "world" on two lines, all selected, copy as "Hello \nworld".
      if (any && run.box.y1 != lastTop)
        out += '\n';
      const rfb::u32 lo = std::max(s, a) - a, hi = std::min(e, b) - a;
      out.append(run.text.c_str() + lo, hi - lo);
      any = true;
      lastTop = run.box.y1;
    }
    a = b;
  }
  return out;
}

}  // namespace wvw
