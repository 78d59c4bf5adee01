// For tests: dialogs that need no X display. A HeadlessDialog's content is a
// plain container widget (wvw::WLayout) that holds its panels' widgets; its
// shown state, title and work area are plain values. Layouts, dumps, message
// boxes and text actions run on it as on a window dialog.
//
// HeadlessUi makes a ZozWvw instance current and installs the dialog and
// layout hooks for its lifetime (the hooks it replaced come back after it).
#pragma once

#include <string>

#include "wvw/WLayout.h"
#include "zoz/MuDialog.h"
#include "zoz/Zoz.h"
#include "zoz/wvw/ZozWvw.h"

namespace zoz {

class HeadlessDialog : public MuDialog, private wvw::WInputHandler {
public:
  // Hidden at first; the content layout takes the given size.
  HeadlessDialog(const char* name, const char* title, Size size, uint32_t flags,
                 MuDialog* parentDialog, void* ownerWindow);
  ~HeadlessDialog() override;

  // The creator for muDialogFactory.
  static MuDialog* factory(const char* name, const char* title, Size size, uint32_t flags,
                           MuDialog* parentDialog, void* ownerWindow);

  // Showing fits the height (FixedSize or AutoHeight without AbsFixedSize)
  // and lays the panels out first, as the window back-end does.
  void setShown(bool show) override;
  // The position is a plain value (there is no window to move).
  void setPos(const Point& pos) override;
  Point getPos() override;
  Point getAbsolutePos() override;
  // The panel append, then the element's widget joins the content; then layout.
  void addChild(MuElement* element) override;
  // The widget leaves the content, then the dialog's removal; then layout.
  void removeChild(MuElement* element) override;
  void deleteAllChildren() override;
  void setTitle(const char* text) override;
  Size getWorkArea() override;
  void setFocusElement(MuElement* element) override;
  void setClipboardText(const char* text) override;

  const char* getTitle() const { return title_.c_str(); }
  void setWorkArea(Size area) { workArea_ = area; }
  // The element that last asked for the focus, and the last clipboard text.
  MuElement* getFocusElement() const { return focusElement_; }
  const std::string& getClipboardText() const { return clipboard_; }
  wvw::WLayout& content() { return content_; }

private:
  // The content resized itself: layout.
  bool sizeChanged(wvw::Widget* widget) override;

  wvw::WLayout content_;
  std::string title_;
  Size workArea_{1280, 1024};
  Point pos_;
  MuElement* focusElement_ = nullptr;
  std::string clipboard_;
};

class HeadlessUi {
public:
  HeadlessUi();
  ~HeadlessUi();
  HeadlessUi(const HeadlessUi&) = delete;
  HeadlessUi& operator=(const HeadlessUi&) = delete;

  // The process-wide instance the headless tests share (made current by
  // every HeadlessUi).
  static ZozWvw& instance();

private:
  MuDialogFactory savedDialog_;
  MuLayoutFactory savedLayout_;
  Zoz* savedInstance_;
};

}  // namespace zoz
