/*
 * Stands in for a window dialog by keeping each panel's widget inside a wvw::WLayout content
 * widget and storing position, title, focus, clipboard and work area as plain members. HeadlessUi
 * saves the dialog and layout factory hooks and the current Zoz instance, installs the headless
 * ones plus one shared ZozWvw, and puts the saved values back when it is destroyed.
 */
#include "zoz/wvw/testsupport/HeadlessDialog.h"

#include <algorithm>

#include "zoz/wvw/MuCommonWvw.h"
#include "zoz/wvw/MuLayoutWvw.h"
#include "zoz/wvw/ZozWvw.h"

namespace zoz {

HeadlessDialog::HeadlessDialog(const char* name, const char* title, Size size, uint32_t flags,
                               MuDialog* parentDialog, void* ownerWindow)
    : MuDialog(name, title, size, flags, parentDialog, ownerWindow),
      content_(true),
      title_(title ? title : "") {
  // The content takes its style from the current ZozWvw instance when there is one.
  if (ZozWvw* zoz = ZozWvw::instance())
    content_.setStyle(zoz->getStyle());
  content_.setVisible(false);
  // The content widget's key events are routed to this dialog.
  content_.setKeyHandler(this);
  setCommon(std::make_unique<MuCommonWvw>(this, &content_));
  // Negative sizes are clamped to zero, so {-5, 200} becomes {0, 200}.
  content_.resize({std::max(0, size.x), std::max(0, size.y)});
}

// Detaching every widget from content_ before the base class deletes the elements means content_
// never holds widgets of deleted elements.
HeadlessDialog::~HeadlessDialog() { HeadlessDialog::deleteAllChildren(); }

MuDialog* HeadlessDialog::factory(const char* name, const char* title, Size size, uint32_t flags,
                                  MuDialog* parentDialog, void* ownerWindow) {
  // The caller takes ownership of the returned raw pointer.
  return std::make_unique<HeadlessDialog>(name, title, size, flags, parentDialog, ownerWindow)
      .release();
}

void HeadlessDialog::setShown(bool show) {
  if (show) {
    fitOnScreen();
    // The first layout gives fitHeight real sizes to measure. Because fitHeight can change the
    // height, the fit and layout steps run a second time afterwards.
    layout();
    if (!(dialogFlags_ & AbsFixedSize) && (dialogFlags_ & (FixedSize | AutoHeight)))
      fitHeight();
    fitOnScreen();
    layout();
  }
  // Hiding only hides the content and runs no layout.
  content_.setVisible(show);
}

void HeadlessDialog::setPos(const Point& pos) {
  positionSet_ = true;
  pos_ = pos;
}

Point HeadlessDialog::getPos() { return pos_; }

Point HeadlessDialog::getAbsolutePos() { return pos_; }

void HeadlessDialog::addChild(MuElement* element) {
  MuDialog::addChild(element);
  MuCommonWvw::addWidget(content_, element);
  layout();
}

void HeadlessDialog::removeChild(MuElement* element) {
  // An element that is not one of this dialog's panels is ignored, and no layout runs.
  if (findPanel(element) == panels_.end())
    return;
  MuCommonWvw::removeWidget(content_, element);
  MuDialog::removeChild(element);
  layout();
}

void HeadlessDialog::deleteAllChildren() {
  for (Panel& p : panels_)
    MuCommonWvw::removeWidget(content_, p.element.get());
  MuDialog::deleteAllChildren();
}

void HeadlessDialog::setTitle(const char* text) { title_ = text ? text : ""; }

Size HeadlessDialog::getWorkArea() { return workArea_; }

void HeadlessDialog::setFocusElement(MuElement* element) { focusElement_ = element; }

void HeadlessDialog::setClipboardText(const char* text) { clipboard_ = text ? text : ""; }

bool HeadlessDialog::sizeChanged(wvw::Widget* widget) {
  if (widget == &content_)
    layout();
  // This returns false for every widget; only a change on content_ triggers a layout.
  return false;
}

// ---- HeadlessUi

HeadlessUi::HeadlessUi()
    : savedDialog_(muDialogFactory),
      savedLayout_(muLayoutFactory),
      savedInstance_(Zoz::currentOrNull()) {
  Zoz::setInstance(&instance());
  muDialogFactory = HeadlessDialog::factory;
  muLayoutFactory = MuLayoutWvw::factory;
}

HeadlessUi::~HeadlessUi() {
  muDialogFactory = savedDialog_;
  muLayoutFactory = savedLayout_;
  // When no instance was current before, the shared instance stays current after destruction.
  if (savedInstance_)
    Zoz::setInstance(savedInstance_);
}

ZozWvw& HeadlessUi::instance() {
  // Built on the first call and shared by every HeadlessUi until the program exits.
  static ZozWvw zoz;
  return zoz;
}

}  // namespace zoz
