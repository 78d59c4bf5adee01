/*
 * Binds the frame element to one widget: a captioned WPanel for Titled frames, a WBgLayout
 * otherwise. The single child's widget lives inside that widget. layout places the child within
 * the margin, the border and the caption offset; it runs after addChild and whenever the frame's
 * own widget reports a size change. The preferred sizes add the same insets around the child's.
 */
#include "zoz/wvw/MuFrameWvw.h"

#include "plat/Color.h"
#include "wvw/WBgLayout.h"
#include "wvw/WPanel.h"
#include "zoz/wvw/MuCommonWvw.h"

namespace zoz {

namespace {

constexpr plat::Color kDefaultBackground{216, 216, 216};

}  // namespace

MuFrameWvw::MuFrameWvw(MuElement* parent, const char* name, const char* title, uint32_t type)
    : MuFrame(parent, name, type) {
  // Only a non-empty title reserves the caption offset; an untitled Titled frame places its child
  // at the top.
  if (type == Titled) {
    widget_ = std::make_unique<wvw::WPanel>(title);
    if (title && *title)
      captionOffset_ = kCaptionOffset;
  } else {
    // Non-Titled frames always hold a WBgLayout; applyFont's cast relies on this.
    widget_ = std::make_unique<wvw::WBgLayout>(type == Bordered, type == Footer, type == Header);
  }
  widget_->setKeyHandler(this);
  setCommon(std::make_unique<MuCommonWvw>(this, widget_.get()));
}

// The qualified call runs this class's version, so the child's widget is detached before the child
// goes.
MuFrameWvw::~MuFrameWvw() { MuFrameWvw::deleteAllChildren(); }

MuFrame* MuFrameWvw::factory(MuContainer* parent, const char* name, const char* title,
                             uint32_t type) {
  return std::make_unique<MuFrameWvw>(parent, name, title, type).release();
}

int MuFrameWvw::border() const { return type_ == Titled || type_ == Bordered ? 2 : 0; }

int MuFrameWvw::preferredWidth(int height) {
  const int b = border();
  // Example: margin (4, 3) with border 2 gives 2 * (4 + 2) = 12, plus the child's width for height
  // - 10.
  int w = 2 * (margin_.x + b);
  if (child_)
    w += child_->preferredWidth(height - 2 * (margin_.y + b));
  return w;
}

int MuFrameWvw::preferredHeight(int width) {
  const int b = border();
  // The caption offset counts toward the height only.
  int h = captionOffset_ + 2 * (margin_.y + b);
  if (child_)
    h += child_->preferredHeight(width - 2 * (margin_.x + b));
  return h;
}

void MuFrameWvw::applyFont() {
  // Titled frames skip the children's fonts as well as the background.
  if (type_ == Titled)
    return;
  MuFrame::applyFont();
  const char* name = getFont().background.get();
  auto* bg = static_cast<wvw::WBgLayout*>(widget_.get());
  bg->setBackground(plat::getColor(name, kDefaultBackground));
}

void MuFrameWvw::detachChildWidget() {
  if (child_)
    MuCommonWvw::removeWidget(*widget_, child_.get());
}

void MuFrameWvw::addChild(MuElement* element) {
  PLAT_ASSERT_THROW(element);
  // A different element detaches the current child's widget first; re-adding the current child
  // keeps its widget attached.
  if (element != child_.get())
    detachChildWidget();
  MuFrame::addChild(element);
  MuCommonWvw::addWidget(*widget_, element);
  layout();
}

void MuFrameWvw::removeChild(MuElement* element) {
  // Only the current child may be removed.
  PLAT_ASSERT_THROW(element == child_.get());
  detachChildWidget();
  MuFrame::removeChild(element);
}

void MuFrameWvw::deleteAllChildren() {
  detachChildWidget();
  MuFrame::deleteAllChildren();
}

void MuFrameWvw::layout() {
  if (!child_)
    return;
  const int b = border();
  const Size size = getSize();
  // Example: 200x100 with margin (4, 4), border 2 and caption 10 puts the child at (6, 16) with
  // size 188x78.
  child_->setPos(Point(margin_.x + b, margin_.y + b + captionOffset_));
  child_->setSize(
      Size(size.x - 2 * (margin_.x + b), size.y - 2 * (margin_.y + b) - captionOffset_));
}

// Only the frame's own widget triggers layout.
bool MuFrameWvw::sizeChanged(wvw::Widget* widget) {
  if (widget == widget_.get())
    layout();
  return false;
}

}  // namespace zoz
