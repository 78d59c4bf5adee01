// zoz::MuLayoutWvw: a box layout bound to a container widget (wvw::WLayout).
// The children's widgets live in the WLayout; resizing the WLayout from the
// widget side lays the children out again. The model of every binding: the
// widget is a member, the back-end link a MuCommonWvw on it.
#pragma once

#include "wvw/WLayout.h"
#include "zoz/MuLayout.h"
#include "zoz/wvw/MuCommonWvw.h"

namespace zoz {

class MuLayoutWvw : public MuLayout, private wvw::WInputHandler {
public:
  MuLayoutWvw(MuElement* parent, const char* name, uint32_t orientation);
  // Deletes the children while the WLayout still exists.
  ~MuLayoutWvw() override;

  // The creator behind muLayoutFactory.
  static MuLayout* factory(MuContainer* parent, const char* name, uint32_t orientation);

  // The layout's addChild, then the element's widget (when it has one) joins
  // the WLayout; then layout.
  void addChild(MuElement* element) override;
  // The widget leaves the WLayout, then the layout's removeChild; then layout.
  void removeChild(MuElement* element) override;
  void deleteAllChildren() override;
  // layout, then the whole WLayout repaints.
  void relayout() override;

  // The WLayout resized itself: layout. Always false.
  bool sizeChanged(wvw::Widget* widget) override;

  wvw::WLayout& widget() { return widget_; }

private:
  wvw::WLayout widget_;
};

}  // namespace zoz
