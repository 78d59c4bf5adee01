/*
 * Lays a WLabel caption and one control side by side in a row, and passes enabled state, tooltips
 * and size changes on to both. layoutParts turns the two width settings into two rectangles.
 * relayout, run on each change of the layout's own size, applies those rectangles and then moves
 * the control down against the caption's text block. preferredHeight reuses layoutParts to learn
 * each part's width. The caption is a member added as the first child, while the control is only
 * referenced, so each subclass detaches its own member control in its destructor.
 */
#include "wvw/WLabelWidget.h"

#include <algorithm>

#include "plat/Exception.h"
#include "tdutil/Font.h"
#include "wvw/WidgetStyle.h"

namespace wvw {

WLabelWidget::WLabelWidget(const char* caption, int captionWidth, int controlWidth)
    : WLayout(true), caption_(nullptr, 0), captionWidth_(captionWidth), controlWidth_(controlWidth) {
  // The caption is always the first child; a null caption leaves its text null, which hasCaption
  // reads as no caption.
  addChild(&caption_, nullptr);
  caption_.setText(caption);
  caption_.setTransparent(true);
  caption_.setMargin(0);
}

WLabelWidget::~WLabelWidget() = default;

void WLabelWidget::setControlFirst(bool controlFirst) {
  controlFirst_ = controlFirst;
  sizeChanged(this);
}

void WLabelWidget::setControl(Widget* control) {
  // Only the reference changes: the old control is detached, not deleted, and setControl itself
  // starts no relayout.
  if (control_)
    removeChild(control_);
  control_ = control;
  if (control_)
    addChild(control_, nullptr);
}

void WLabelWidget::setCaption(const char* caption) { caption_.setText(caption); }

void WLabelWidget::setWidths(int captionWidth, int controlWidth) {
  captionWidth_ = captionWidth;
  controlWidth_ = controlWidth;
  sizeChanged(this);
}

void WLabelWidget::setSpacing(rfb::u32 spacing) {
  spacing_ = spacing;
  sizeChanged(this);
}

int WLabelWidget::partGap() const {
  const int L = controlFirst_ ? controlWidth_ : captionWidth_;
  return L < 1 ? static_cast<int>(spacing_) : 0;
}

void WLabelWidget::layoutParts(int w, int h, Rect* captionRect, Rect* controlRect) {
  Widget* left = controlFirst_ ? control_ : &caption_;
  Widget* right = controlFirst_ ? &caption_ : control_;
  const int L = controlFirst_ ? controlWidth_ : captionWidth_;
  const int R = controlFirst_ ? captionWidth_ : controlWidth_;
  // A missing part counts as 0 pixels wide.
  const auto preferred = [](Widget* part) { return part ? part->preferredWidth() : 0; };

  // Example: w = 200, caption setting 0 with preferred width 60, control -1, spacing 4: gap 4,
  // used 64, remaining 136 goes wholly to the control's weight, so the caption gets (0,0,60,h) and
  // the control (64,0,200,h).
  const int gap = partGap();
  const int avail = w - gap;
  int f = 0;
  int s = 0;
  int used = gap;
  int totalWeight = 0;
  if (L > 0)
    f = L;
  else if (L == 0)
    f = preferred(left);
  if (L >= 0)
    used += f;
  else
    totalWeight += -L;
  if (R > 0) {
    s = R;
    used += s;
  } else if (R == 0) {
    s = preferred(right);
    used += s;
  } else {
    totalWeight += -R;
  }
  const int remaining = w - used;
  // Weighted parts split what the fixed parts, preferred parts and gap leave; the 64-bit product
  // keeps weight times width from overflowing, and integer division can leave a few pixels unused.
  if (L < 0)
    f = static_cast<int>(static_cast<int64_t>(-L) * remaining / totalWeight);
  if (R < 0)
    s = static_cast<int>(static_cast<int64_t>(-R) * remaining / totalWeight);
  int rightEnd;
  // When both parts ask for their preferred width and these do not fit, the left part gives up the
  // excess and the right part runs to the widget's edge.
  if (avail < used && L == 0 && R == 0) {
    f = avail - s;
    rightEnd = w;
  } else {
    rightEnd = f + gap + s;
  }
  // Rect takes two corners, so the right part spans from after the gap to rightEnd, which is s
  // pixels in the normal case.
  const Rect leftRect(0, 0, f, h);
  const Rect rightRect(f + gap, 0, rightEnd, h);
  *captionRect = controlFirst_ ? rightRect : leftRect;
  *controlRect = controlFirst_ ? leftRect : rightRect;
}

void WLabelWidget::relayout() {
  // Without a caption the control takes the whole widget and is not placed vertically.
  if (!hasCaption()) {
    if (control_)
      setChildRect(control_, Rect(0, 0, width_, height_));
    return;
  }
  Rect captionRect, controlRect;
  layoutParts(width_, height_, &captionRect, &controlRect);
  setChildRect(&caption_, captionRect);
  if (!control_)
    return;

  // The control's height is its preferred height at its width, at least one font line and at most
  // the widget's height; it starts at the top and is then moved down.
  const int h = height_;
  const tdutil::Font* font = getStyle()->font;
  int c = control_->preferredHeight(controlRect.width());
  c = std::min(std::max(c, font ? font->lineHeight() : 0), h);
  controlRect.y2 = c;
  int down = 0;
  PLAT_ASSERT_MSG(vAlign_ <= kAlignLastLine, "Unexpected vertical alignment: %u", vAlign_);
  // Centre puts the control in the middle of the widget. Otherwise b is the taller of the control
  // and the caption text, and the control lines up with the top or the bottom of that block
  // centred in h. Example: h = 40, c = 16, b = 30 gives down 5 for the first line and 24 - 5 = 19
  // for the last, so the control ends at 35 where the block does.
  if (vAlign_ == kAlignCentre) {
    down = (h - c) / 2;
  } else {
    const int b = std::max(c, caption_.preferredHeight(captionRect.width()));
    if (h > b)
      down = vAlign_ == kAlignFirstLine ? (h - b) / 2 : (h - c) - (h - b) / 2;
  }
  controlRect.y1 += down;
  controlRect.y2 += down;
  setChildRect(control_, controlRect);
}

bool WLabelWidget::enabledChanged(Widget* target) {
  // Only the layout's own change is passed to the parts; every notification still goes on to the
  // base.
  if (target == this) {
    caption_.setEnabled(enabled_);
    if (control_)
      control_->setEnabled(enabled_);
  }
  return WLayout::enabledChanged(target);
}

bool WLabelWidget::sizeChanged(Widget* target) {
  // Only a change of the layout's own size lays the parts out again.
  if (target == this)
    relayout();
  return WLayout::sizeChanged(target);
}

void WLabelWidget::setTooltip(const char* text) {
  WLayout::setTooltip(text);
  caption_.setTooltip(text);
  if (control_)
    control_->setTooltip(text);
}

// The width settings play no part here: the widths are the parts' own preferred widths plus the
// gap.
Size WLabelWidget::preferredSize() {
  const Size control = control_ ? control_->preferredSize() : Size(0, 0);
  if (!hasCaption())
    return control;
  const Size caption = caption_.preferredSize();
  return {caption.x + control.x + partGap(), std::max(caption.y, control.y)};
}

int WLabelWidget::preferredWidth() {
  const int control = control_ ? control_->preferredWidth() : 0;
  if (!hasCaption())
    return control;
  return control + caption_.preferredWidth() + partGap();
}

int WLabelWidget::preferredHeight(int width) {
  if (!hasCaption())
    return control_ ? control_->preferredHeight(width) : 0;
  Rect captionRect, controlRect;
  // A height of 0 is enough, since only the parts' widths are needed to ask each part its height.
  layoutParts(width, 0, &captionRect, &controlRect);
  return std::max(caption_.preferredHeight(captionRect.width()),
                  control_ ? control_->preferredHeight(controlRect.width()) : 0);
}

// ---- Labelled check box

WLabelCheckBox::WLabelCheckBox(const char* caption, const char* imageSet, rfb::u32 state)
    : WLabelWidget(caption, 0, -1), checkBox_(imageSet, state) {
  // The caption takes its preferred width and the box the rest, and the box lines up with the
  // caption's first line.
  vAlign_ = kAlignFirstLine;
  setControl(&checkBox_);
}

// The base destructor runs only after checkBox_ is destroyed, so the box is detached here while it
// still exists.
WLabelCheckBox::~WLabelCheckBox() { setControl(nullptr); }

bool WLabelCheckBox::buttonDown(rfb::u8 button, Widget* target) {
  // Button 0 is the left button; the press on the caption is consumed and the box takes the focus.
  if (button == 0 && target == &caption_) {
    checkBox_.takeFocus();
    return true;
  }
  return WLabelWidget::buttonDown(button, target);
}

bool WLabelCheckBox::buttonUp(rfb::u8 button, Widget* target) {
  if (button == 0 && target == &caption_) {
    // Where the release happened, in the caption's own coordinates.
    const Point p = caption_.getPointerPos();
    // A release outside the caption toggles nothing; when activated returns false, the release
    // goes on to the base.
    if (Rect(0, 0, caption_.width(), caption_.height()).contains(p) && checkBox_.activated(&checkBox_))
      return true;
  }
  return WLabelWidget::buttonUp(button, target);
}

// ---- Labelled choice and edit

WLabelChoice::WLabelChoice(const char* caption, bool editable, int maxLength)
    : WLabelWidget(caption, 0, -1), choice_(this, editable, maxLength) {
  setControl(&choice_);
}

WLabelChoice::~WLabelChoice() { setControl(nullptr); }

WLabelEdit::WLabelEdit(const char* caption, int maxLength)
    : WLabelWidget(caption, 0, -1), edit_(maxLength, nullptr, true) {
  setControl(&edit_);
}

WLabelEdit::~WLabelEdit() { setControl(nullptr); }

}  // namespace wvw
