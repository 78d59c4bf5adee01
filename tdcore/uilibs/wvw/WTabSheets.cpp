/*
 * Implements the tab control: tabs_ and sheets_ run in parallel, so index i names both a tab and
 * its sheet. The vectors own both; each tab is a child of the strip_ canvas, and only the current
 * sheet is a child of the control. relayout derives all geometry from the current width, tab
 * widths and stripOffset_: it shows or hides the arrows, clamps the strip's scroll, places the
 * strip, the current sheet and every tab, and hands each sheet its tab's box and the offset, which
 * the sheet's paint uses to open its frame under the tab. addSheet, removeSheet, selectSheet,
 * caption changes, resizing and arrow clicks all end in relayout.
 */
#include "wvw/WTabSheets.h"

#include <X11/keysym.h>

#include <algorithm>

#include "plat/Exception.h"
#include "rfb/Graphics.h"
#include "wvw/WidgetStyle.h"

namespace wvw {

namespace {

// A tab is sized to its preferred size plus this.
constexpr Size kTabExtra{6, 4};

}  // namespace

// ---- WTab

WTab::WTab(const char* caption) : label_(caption, 1) {
  // Zero margin and a transparent background let the tab's own gradient show behind the caption.
  label_.setMargin(0);
  label_.setTransparent(true);
  label_.setAlignment(1, 1);
  setContent(&label_);
}

// Members are destroyed before the base class, so the button is detached from label_ here, before
// the label goes.
WTab::~WTab() { setContent(nullptr); }

void WTab::setCaption(const char* caption) { label_.setText(caption); }

void WTab::setSelected(bool selected) {
  if (selected == selected_)
    return;
  selected_ = selected;
  damageAll();
}

bool WTab::sizeChanged(Widget* target) {
  if (target == this)
    setChildRect(&label_, Rect(3, 0, width_ - 3, height_ - 4));
  // The label's place differs from a plain bevel button's content.
  return WButton::sizeChanged(target);
}

// The gradient is painted before WButton::paint and stops one row short of the bottom.
void WTab::paint(rfb::WritablePixelBuffer& pb) {
  const WidgetStyle* style = getStyle();
  // A lit tab starts from a released face's top, an idle one from the shade.
  const int top = pressed_ || selected_ ? WidgetStyle::kLightEdge : WidgetStyle::kFaceShade;
  rfb::fillGradient(pb, Rect(-2, -2, width_ + 2, height_ - 1), colourRGB(style->colours[top]), colourRGB(style->colours[WidgetStyle::kBackground]));
  WButton::paint(pb);
  // An unselected tab's outlines drop one pixel; relayout also places it one row lower, so the
  // selected tab stands taller.
  const int shift = selected_ ? 0 : 1;
  rfb::drawRoundRect(pb, Rect(-1, -1 + shift, width_ + 1, height_ + 1 + shift), 2,
                     style->pixel(pb, WidgetStyle::kLightEdge));
  const int edge = hasFocus() && acceptsFocus() ? WidgetStyle::kFrame : WidgetStyle::kDarkEdge;
  rfb::drawRoundRect(pb, Rect(0, shift, width_, height_ + shift), 3, style->pixel(pb, edge));
}

// addSheet and setTabCaption add kTabExtra on top of this.
Size WTab::preferredSize() {
  const Size s = label_.preferredSize();
  return {s.x + 6, s.y + 10};
}

bool WTab::acceptsFocus() { return enabled_ && visible_ && !selected_; }

// ---- WSheet

WSheet::WSheet(Widget* content) : WLayout(true), content_(content) {
  // A null content leaves an empty framed page.
  if (content_)
    addChildAt(content_, Point(static_cast<int>(margin_), static_cast<int>(margin_)), nullptr);
}

WSheet::~WSheet() = default;

// Calling sizeChanged re-places the content inside the new margin at once, without waiting for a
// resize.
void WSheet::setMargin(rfb::u32 margin) {
  margin_ = margin;
  sizeChanged(this);
}

bool WSheet::sizeChanged(Widget* target) {
  if (target == this && content_) {
    const int m = static_cast<int>(margin_);
    setChildRect(content_, Rect(m, m, width_ - m, height_ - m));
  }
  return WLayout::sizeChanged(target);
}

void WSheet::paint(rfb::WritablePixelBuffer& pb) {
  WLayout::paint(pb);
  const WidgetStyle* style = getStyle();
  const rfb::Pixel light = style->pixel(pb, WidgetStyle::kLightEdge);
  const rfb::Pixel dark = style->pixel(pb, WidgetStyle::kDarkEdge);
  rfb::drawRoundRect(pb, Rect(-1, -1, width_ + 1, height_ + 1), 2, light);
  rfb::drawRoundRect(pb, Rect(0, 0, width_, height_), 3, dark);
  // Open the top edge under the tab and join the tab's sides to the frame.
  const int L = tabBox_.x1 + stripOffset_;
  const int R = tabBox_.x2 + stripOffset_;
  rfb::fillRect(pb, Rect(L + 2, 0, R - 2, 2), style->pixel(pb, WidgetStyle::kBackground));
  // Only while the strip is unscrolled is a dark stub drawn at x 0 down to row 2.
  if (stripOffset_ == 0)
    rfb::drawLine(pb, Point(0, 0), Point(0, 2), dark);
  rfb::drawLine(pb, Point(L, 0), Point(L, 1), dark);
  rfb::drawLine(pb, Point(L + 1, 0), Point(L + 1, 2), light);
  rfb::drawLine(pb, Point(R - 1, 0), Point(R - 1, 1), dark);
  rfb::drawLine(pb, Point(R - 2, 0), Point(R - 2, 2), light);
}

Size WSheet::preferredSize() {
  const Size s = content_ ? content_->preferredSize() : Size(0, 0);
  const int m = static_cast<int>(margin_);
  return {s.x + 2 * m, s.y + 2 * m};
}

// ---- WTabSheets

WTabSheets::WTabSheets() : WLayout(true), leftArrow_(WArrow::kLeft), rightArrow_(WArrow::kRight) {
  // The strip is a child from the start; the arrows are added only when relayout finds the tabs
  // too wide.
  addChild(&strip_, nullptr);
}

WTabSheets::~WTabSheets() = default;

int WTabSheets::stripWidth() const {
  int w = 0;
  for (const auto& tab : tabs_)
    w += tab->width();
  return w;
}

// When the tabs overflow, the two arrows take the right end: width 300 with 20-pixel arrows leaves
// 260.
int WTabSheets::visibleStripWidth() const {
  return width_ < stripWidth() ? width_ - 2 * leftArrow_.width() : width_;
}

// The tab is sized before the strip width is summed in relayout, and the unique_ptr keeps
// ownership while strip_ holds a pointer.
int WTabSheets::addSheet(const char* caption, Widget* content, int index) {
  auto tab = std::make_unique<WTab>(caption);
  const Size pref = tab->preferredSize();
  tab->resize(pref + kTabExtra);
  if (tabs_.empty()) {
    // The first tab fixes the arrows' size, and stripHeight is the arrows' height. A caption 20
    // pixels high gives 17 x 20 arrows and a 20-pixel strip for the control's life.
    const Size arrow(static_cast<int>(pref.y * 0.85), pref.y);
    leftArrow_.resize(arrow);
    rightArrow_.resize(arrow);
  }
  if (index < 0 || index > sheetCount())
    index = sheetCount();
  strip_.addChild(tab.get(), nullptr);
  tabs_.insert(tabs_.begin() + index, std::move(tab));
  sheets_.insert(sheets_.begin() + index, std::make_unique<WSheet>(content));
  // Shifting current_ keeps the same sheet shown when a sheet is inserted at or before it.
  if (current_ >= index)
    current_++;
  relayout();
  return index;
}

void WTabSheets::removeSheet(int index) {
  WSheet* sheet = sheetAt(index);
  // Removing the shown sheet leaves none shown, and the callbacks are not asked.
  if (index == current_) {
    current_ = -1;
    removeChild(sheet);
  }
  // The content stays with its owner, free of the sheet that goes.
  if (sheet->getContent())
    sheet->removeChild(sheet->getContent());
  sheets_.erase(sheets_.begin() + index);
  // The tab leaves the strip while its unique_ptr still holds it, and only then is it erased and
  // destroyed.
  strip_.removeChild(tabs_[static_cast<size_t>(index)].get());
  tabs_.erase(tabs_.begin() + index);
  // Keeps current_ on the same sheet after an earlier one is removed.
  if (current_ > index)
    current_--;
  relayout();
  damageAll();
}

// The callbacks are asked even when index equals current_, in registration order, and the first
// refusal leaves everything unchanged.
void WTabSheets::selectSheet(int index) {
  const auto& sheets = sheets_;
  PLAT_ASSERT(index < (int)sheets.size());
  if (index < -1)
    return;
  for (Callback* cb : callbacks_) {
    if (!cb->sheetChanging(current_, index))
      return;
  }
  if (index != current_) {
    if (current_ >= 0)
      removeChild(sheets_[static_cast<size_t>(current_)].get());
    // The sheet starts one row above the strip's bottom, so its top frame row overlaps the tabs'
    // lower edge.
    if (index >= 0)
      addChildAt(sheets_[static_cast<size_t>(index)].get(), Point(0, stripHeight() - 1), nullptr);
  }
  if (index >= 0)
    scrollToTab(index);
  current_ = index;
  relayout();
  damageAll();
}

// Moves the strip so the tab clears its edge by 10 pixels. Offset -100 and box 40 to 100 give L
// -60: offset rises by min(260 - 0, 70) to -30, and the tab sits at 10. The min stops the tab's
// far edge from leaving the view, and relayout clamps the result.
void WTabSheets::scrollToTab(int index) {
  const Rect& box = sheets_[static_cast<size_t>(index)]->getTabBox();
  const int L = box.x1 + stripOffset_;
  const int R = box.x2 + stripOffset_;
  const int W = visibleStripWidth();
  if (L < 0)
    stripOffset_ += std::min(W - R, 10 - L);
  else if (R > W)
    stripOffset_ -= std::min(R - W + 10, L);
}

void WTabSheets::setTabCaption(int index, const char* caption) {
  WTab* tab = tabAt(index);
  tab->setCaption(caption);
  tab->resize(tab->preferredSize() + kTabExtra);
  relayout();
}

// Only existing sheets change; a sheet added later keeps the default margin of 10.
void WTabSheets::setSheetMargin(rfb::u32 margin) {
  for (auto& sheet : sheets_)
    sheet->setMargin(margin);
}

void WTabSheets::addCallback(Callback* callback) { callbacks_.push_back(callback); }

// Removes one registration per call; an unknown callback is ignored.
void WTabSheets::removeCallback(Callback* callback) {
  auto found = std::find(callbacks_.begin(), callbacks_.end(), callback);
  if (found != callbacks_.end())
    callbacks_.erase(found);
}

WSheet* WTabSheets::sheetAt(int index) {
  const auto& sheets = sheets_;
  PLAT_ASSERT(index >= 0);
  PLAT_ASSERT(index < (int)sheets.size());
  return sheets_[static_cast<size_t>(index)].get();
}

WTab* WTabSheets::tabAt(int index) {
  const auto& tabs = tabs_;
  PLAT_ASSERT(index >= 0);
  PLAT_ASSERT(index < (int)tabs.size());
  return tabs_[static_cast<size_t>(index)].get();
}

// The shown sheet's position plus its margin, the point where setChildRect placed the content.
Point WTabSheets::contentOrigin() {
  if (current_ < 0)
    return {0, 0};
  WSheet* sheet = sheets_[static_cast<size_t>(current_)].get();
  const int m = static_cast<int>(sheet->getMargin());
  return childPosition(sheet) + Point(m, m);
}

void WTabSheets::relayout() {
  const int total = stripWidth();
  const int aw = leftArrow_.width();
  const bool needArrows = width_ < total;
  // The arrows are added or removed only when the need changes, so repeated relayouts never add
  // them twice.
  if (needArrows != arrowsShown_) {
    arrowsShown_ = needArrows;
    if (needArrows) {
      addChild(&leftArrow_, nullptr);
      addChild(&rightArrow_, nullptr);
    } else {
      removeChild(&leftArrow_);
      removeChild(&rightArrow_);
    }
  }
  const int area = visibleStripWidth();
  // The offset may range from 0 down to area - total: 400 pixels of tabs in 260 gives -140..0.
  // When everything fits, it is forced to 0.
  stripOffset_ = std::clamp(stripOffset_, std::min(0, area - total), 0);
  // Right scrolling is possible while part of the strip lies past the view, and left scrolling
  // while the strip is shifted left.
  rightArrow_.setEnabled(stripOffset_ > area - total);
  leftArrow_.setEnabled(stripOffset_ < 0);

  const int sh = stripHeight();
  // The strip keeps its full width and scrolls by moving its origin to the negative offset.
  setChildRect(&strip_, Rect(stripOffset_, 0, stripOffset_ + total, sh));
  for (auto& sheet : sheets_)
    sheet->setStripOffset(stripOffset_);
  if (needArrows) {
    moveChild(&leftArrow_, Point(width_ - 2 * aw, 2));
    moveChild(&rightArrow_, Point(width_ - aw, 2));
  }
  if (current_ >= 0) {
    WSheet* sheet = sheets_[static_cast<size_t>(current_)].get();
    setChildRect(sheet, Rect(0, sh - 1, width_, height_ - 1));
  }
  int x = 0;
  for (size_t i = 0; i < tabs_.size(); i++) {
    WTab* tab = tabs_[i].get();
    const bool selected = static_cast<int>(i) == current_;
    tab->setSelected(selected);
    // Tabs are packed left to right in index order, and their selection state is synced with
    // current_ here.
    const Point at(x, selected ? 0 : 1);
    strip_.moveChild(tab, at);
    sheets_[i]->setTabBox(Rect(at.x, at.y, at.x + tab->width(), at.y + tab->height()));
    x += tab->width();
  }
}

// Acts whatever the target. With no current sheet, next picks 0 and previous picks the last. The
// key is consumed even with no sheets.
bool WTabSheets::keyEvent(rfb::u32 keysym, bool down, Widget* target) {
  if (down && keysym == XK_Tab && isCtrlDown()) {
    const int n = sheetCount();
    if (n > 0) {
      if (isShiftDown())
        selectSheet(current_ <= 0 ? n - 1 : current_ - 1);
      else
        selectSheet(current_ + 1 >= n ? 0 : current_ + 1);
    }
    return true;
  }
  return WLayout::keyEvent(keysym, down, target);
}

bool WTabSheets::activated(Widget* target) {
  if (target == &leftArrow_ || target == &rightArrow_) {
    // The offset may overshoot here; relayout clamps it. The strip is damaged because its tabs are
    // now shown elsewhere.
    stripOffset_ += target == &leftArrow_ ? kScrollStep : -kScrollStep;
    strip_.damageAll();
    relayout();
    damageAll();
    return true;
  }
  for (size_t i = 0; i < tabs_.size(); i++) {
    if (tabs_[i].get() == target) {
      selectSheet(static_cast<int>(i));
      return true;
    }
  }
  return WLayout::activated(target);
}

bool WTabSheets::sizeChanged(Widget* target) {
  if (target == this)
    relayout();
  return WLayout::sizeChanged(target);
}

// With no sheets this is (0, stripHeight). Tabs wider than this width make relayout show the
// arrows.
Size WTabSheets::preferredSize() {
  Size s(0, 0);
  for (auto& sheet : sheets_) {
    const Size p = sheet->preferredSize();
    s.x = std::max(s.x, p.x);
    s.y = std::max(s.y, p.y);
  }
  return {s.x, s.y + stripHeight()};
}

}  // namespace wvw
