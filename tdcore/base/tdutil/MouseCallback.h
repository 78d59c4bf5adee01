// tdutil::MouseCallback: the owner of a widget that wants its pointer
// reports (wvw::WidgetEvent records). Kept apart from the widget set so that
// code above it (the element model) can take the reports without depending
// on the widgets.
#pragma once

namespace wvw {
struct WidgetEvent;
}

namespace tdutil {

class MouseCallback {
public:
  // True: the event is handled.
  virtual bool widgetEvent(const wvw::WidgetEvent* event) = 0;
  virtual ~MouseCallback() = default;
};

}  // namespace tdutil
