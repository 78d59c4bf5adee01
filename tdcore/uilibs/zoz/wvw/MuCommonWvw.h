// zoz::MuCommonWvw: the back-end link of an element bound to a widget of the
// widget set. The element's generic operations (show, enable, focus, tooltip,
// size, position, preferred size, repaint) become calls on the widget, and
// the widget's pointer reports go to the element. The binding element holds
// the widget; the link only points at it.
#pragma once

#include "wvw/WLayout.h"
#include "wvw/Widget.h"
#include "zoz/MuCommon.h"
#include "zoz/MuElement.h"

namespace zoz {

class MuCommonWvw : public MuCommon {
public:
  // Sets the widget's click listener to the element (none for a null element).
  MuCommonWvw(MuElement* element, wvw::Widget* widget);
  ~MuCommonWvw() override;

  void setShown(bool show) override;
  // The widget's visible flag.
  bool isShown() override;
  void setEnabled(bool enabled) override;
  void setFocus() override;
  bool hasFocus() override;
  void setTooltip(const char* text) override;
  // Negative lengths are taken as 0.
  void setSize(const Size& size) override;
  Size getSize() override;
  int preferredWidth(int height) override;
  int preferredHeight(int width) override;
  // Moves the widget inside its parent layout (nothing without one).
  void setPos(const Point& pos) override;
  // The widget's position plus the parent container's childOffset.
  Point getPos() override;
  // Nothing: bindings that show text apply getFont to their widget.
  void applyFont() override;
  // Asks the widget's parent to bring the widget into view.
  void makeVisible() override;
  // Each coordinate clamped to -32768..32767; an empty rectangle damages nothing.
  void damage(const Rect& rect) override;

  MuElement* element() const { return element_; }
  wvw::Widget* widget() const { return widget_; }

  // The widget of the element's back-end link; null without a link unless
  // assertCommon ("!assertCommon || c" fails). "element" fails for null.
  static wvw::Widget* getWidget(MuElement* element, bool assertCommon);
  // The element's widget, when it has one, joins the container widget at
  // (0,0), on top.
  static void addWidget(wvw::WLayout& layout, MuElement* element);
  // The element's widget leaves the container widget when it is there.
  static void removeWidget(wvw::WLayout& layout, MuElement* element);

private:
  MuElement* element_;
  wvw::Widget* widget_;
};

}  // namespace zoz
