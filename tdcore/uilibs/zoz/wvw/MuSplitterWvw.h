// zoz::MuSplitterWvw: a splitter bound to one wvw::WCustom widget whose
// children are the panes' widgets and whose paint callback draws the sashes.
#pragma once

#include "wvw/WCustom.h"
#include "zoz/MuSplitter.h"

namespace zoz {

class MuSplitterWvw : public MuSplitter,
                      private wvw::WInputHandler,
                      private wvw::WCustom::Callback {
public:
  MuSplitterWvw(MuElement* parent, const char* name, bool vertical, int sashStyle,
                bool sizeFromCurrent);
  // Deletes the panes (their widgets leave first), then the widget.
  ~MuSplitterWvw() override;

  // The creator behind muSplitterFactory.
  static MuSplitter* factory(MuContainer* parent, const char* name, bool vertical, int sashStyle,
                             bool sizeFromCurrent);

  // The child's widget (when it has one) joins the splitter's widget, then
  // addPane. "element" fails for null.
  void addChild(MuElement* element) override;
  // The widget leaves, then removePane.
  void removeChild(MuElement* element) override;
  void deleteAllChildren() override;

  // The sashes across the clip of pb ("disabledText"; style 2 a line of it
  // in the middle of "contentBg"), then the panes' widgets.
  void paint(wvw::WCustom* custom, rfb::WritablePixelBuffer& pb) override;

  wvw::WCustom& widget() { return widget_; }

private:
  // Key input is not the splitter's. A resize from the widget side (a sheet
  // or a scroll view sizing its content) lays the panes out again.
  bool sizeChanged(wvw::Widget* widget) override;

  wvw::WCustom widget_;
};

}  // namespace zoz
