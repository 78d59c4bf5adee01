// zoz::MuFrameWvw: a frame element bound to a widget: a captioned panel
// (wvw::WPanel) for Titled frames, a background layout (wvw::WBgLayout) for
// the others. The child's widget lives in the frame's widget, placed inside
// the margin, the border and the caption.
#pragma once

#include <memory>

#include "wvw/WLayout.h"
#include "zoz/MuFrame.h"

namespace zoz {

class MuFrameWvw : public MuFrame, private wvw::WInputHandler {
public:
  // Titled frames with a title place their child this much lower.
  static constexpr int kCaptionOffset = 10;

  MuFrameWvw(MuElement* parent, const char* name, const char* title, uint32_t type);
  // Deletes the child while the frame's widget still exists.
  ~MuFrameWvw() override;

  // The creator behind muFrameFactory.
  static MuFrame* factory(MuContainer* parent, const char* name, const char* title, uint32_t type);

  // Margins, border and caption around the child's preferred size.
  int preferredWidth(int height) override;
  int preferredHeight(int width) override;
  // Titled: nothing. Others: the children's fonts, then the background from
  // the effective style's background colour name ((216, 216, 216) when it
  // names none); the widget repaints.
  void applyFont() override;
  // The single-container rule; the new child's widget joins the frame's
  // widget; then layout.
  void addChild(MuElement* element) override;
  // The child's widget leaves the frame's widget, then the child is deleted.
  void removeChild(MuElement* element) override;
  void deleteAllChildren() override;
  // The child inside the margin, border and caption.
  void layout() override;

  wvw::WLayout& widget() { return *widget_; }
  int captionOffset() const { return captionOffset_; }

private:
  // The frame's own widget resized: layout. Always false.
  bool sizeChanged(wvw::Widget* widget) override;
  // 2 for Titled and Bordered frames.
  int border() const;
  void detachChildWidget();

  std::unique_ptr<wvw::WLayout> widget_;
  int captionOffset_ = 0;
};

}  // namespace zoz
