/*
 * Implements the shared dialog logic over a vector of panels, each owning its element and holding
 * a dock mode. Layout stacks top panels downward and bottom panels upward, then gives filling
 * panels the space between them inside the margin. Relayout may then fit the height to the content
 * and shrink the dialog to the work area. Return and Escape go first to an optional callback, then
 * to a stored key element, and close asks an optional veto. The Registration member keeps the
 * dialog registered with one Zoz instance for its lifetime.
 */
#include "zoz/MuDialog.h"

#include <algorithm>
#include <cstring>

#include "zoz/Zoz.h"

namespace zoz {

// ---- Move callbacks

namespace {

// Compares the typeName text, so any class reporting "button" counts, whatever its C++ type.
bool typeIs(MuElement* element, const char* word) { return strcmp(element->typeName(), word) == 0; }

}  // namespace

bool MuDialog::MoveCallbackExceptButtons::canMove(MuDialog*, MuElement* element, const Point&) {
  // A null element, the dialog's background, always allows moving.
  return !element || !typeIs(element, "button");
}

MuDialog::MoveCallbackExceptButtons& MuDialog::MoveCallbackExceptButtons::instance() {
  // A function-local static gives one shared stateless instance, built on first use, that dialogs
  // point at without owning.
  static MoveCallbackExceptButtons callback;
  return callback;
}

bool MuDialog::MoveCallbackExceptControls::canMove(MuDialog*, MuElement* element, const Point&) {
  return !element ||
         !(typeIs(element, "button") || typeIs(element, "list") || typeIs(element, "check"));
}

MuDialog::MoveCallbackExceptControls& MuDialog::MoveCallbackExceptControls::instance() {
  static MoveCallbackExceptControls callback;
  return callback;
}

// ---- Registration

MuDialog::Registration::Registration(MuElement* element)
    : element_(element), zoz_(Zoz::instance()) {
  // zoz_ keeps the instance found here, so the destructor unregisters from that same instance.
  zoz_->registerElement(element_, true);
}

MuDialog::Registration::~Registration() { zoz_->registerElement(element_, false); }

// ---- Dialog

MuDialog::MuDialog(const char* name, const char*, Size size, uint32_t flags, MuDialog* parentDialog,
                   void* ownerWindow)
    : MuContainer(nullptr, name),
      dialogFlags_(flags),
      requestedHeight_(size.y),
      margin_(Zoz::metric(Zoz::DialogMargin)),
      ownerWindow_(parentDialog ? parentDialog->getWindow() : ownerWindow),
      registration_(this) {
  fontRecord();
}

// Runs in the destructor body, before any member is destroyed, so the panels are deleted while the
// dialog is still registered. registration_, declared last, is then destroyed first among the
// members.
MuDialog::~MuDialog() { deleteAllChildren(); }

MuDialog* MuDialog::create(const char* name, const char* title, Size size, uint32_t flags,
                           MuDialog* parentDialog, void* ownerWindow) {
  return requireHook(muDialogFactory, "muDialogFactory")(name, title, size, flags, parentDialog,
                                                         ownerWindow);
}

const char* MuDialog::typeName() const { return "dialog"; }

std::string MuDialog::dump() {
  std::string out = MuElement::dump();
  uint32_t f = dialogFlags_;
  // Modal and RunModal both report as modal 1.
  dumpf(out,
        "element Dialog\nfixedsize %d\ndisableclose %d\nnohide %d\nmodal %d\nabsfixedsize %d\n",
        (f & FixedSize) ? 1 : 0, (f & DisableClose) ? 1 : 0, (f & NoHide) ? 1 : 0,
        (f & (Modal | RunModal)) ? 1 : 0, (f & AbsFixedSize) ? 1 : 0);
  return out;
}

void MuDialog::setPos(const Point& pos) {
  positionSet_ = true;
  MuElement::setPos(pos);
}

MuElement* MuDialog::getChild(int index) { return entryAt(panels_, index); }

int MuDialog::getChildCount() { return static_cast<int>(panels_.size()); }

void MuDialog::addChild(MuElement* element) {
  PLAT_ASSERT_THROW(element);
  // New panels always start as PanelFill; setPanelMode changes the mode afterwards.
  panels_.push_back({std::unique_ptr<MuElement>(element), PanelFill});
}

// An element that is no panel is ignored, because eraseEntry's false result is dropped.
void MuDialog::removeChild(MuElement* element) { eraseEntry(panels_, element); }

void MuDialog::deleteAllChildren() { eraseAllEntries(panels_); }

namespace {

void place(MuElement* element, int x, int y, int width, int height) {
  element->setPos({x, y});
  element->setSize({std::max(0, width), std::max(0, height)});
}

}  // namespace

// Example: size 300x200, margin 8, a top panel preferring 20 and a bottom panel preferring 30. The
// top panel goes to y 0 and the bottom one to y 170. A filling panel is placed at (8, 28) with
// size 284x134.
void MuDialog::layout() {
  Size size = getSize();
  // An unsized dialog is skipped entirely, including the laid-out notification.
  if (size.x == 0 || size.y == 0)
    return;
  int width = size.x;
  int top = 0;
  int bottom = size.y;
  // Indexes, not iterators: a child's layout may run code that adds panels.
  for (size_t i = 0; i < panels_.size(); i++) {
    MuElement* element = panels_[i].element.get();
    int mode = panels_[i].mode;
    if (mode == PanelFill || !element->isShown())
      continue;
    int height = element->preferredHeight(width);
    if (mode == PanelTop) {
      place(element, 0, top, width, height);
      top += height;
    } else if (mode == PanelBottom) {
      bottom -= height;
      place(element, 0, bottom, width, height);
    }
  }
  for (size_t i = 0; i < panels_.size(); i++) {
    MuElement* element = panels_[i].element.get();
    if (panels_[i].mode != PanelFill || !element->isShown())
      continue;
    // Each shown filling panel gets this same rectangle. place clamps negative sizes to zero when
    // too little height is left.
    place(element, margin_, top + margin_, width - 2 * margin_, bottom - top - 2 * margin_);
  }
  notify(this, kNotifyDialogLaidOut);
}

void MuDialog::relayout() {
  sizeHintsChangedBelow();
  layout();
  // AbsFixedSize overrides both FixedSize and AutoHeight.
  if (!(dialogFlags_ & AbsFixedSize) && (dialogFlags_ & (FixedSize | AutoHeight))) {
    fitHeight();
    // A shown dialog whose content grew stays on the screen.
    if (isShown())
      fitOnScreen();
  }
}

void MuDialog::setMaxSize(Size) {}

void* MuDialog::getWindow() { return nullptr; }

void MuDialog::setOwnerWindow(void* window) { ownerWindow_ = window; }

void MuDialog::setKeyElement(int key, MuElement* element) {
  // Other keys are ignored, which keeps the index inside the two-slot array.
  if (key == KeyReturn || key == KeyEscape)
    keyElements_[key] = element;
}

Size MuDialog::getOuterSize() { return getSize(); }

ui::MenuBar* MuDialog::getMenuBar(ui::Menu::ActionCallback*) { return nullptr; }

void MuDialog::setClipboardText(const char*) {}

void MuDialog::setFocusElement(MuElement*) {}

std::vector<MuDialog::Panel>::iterator MuDialog::findPanel(MuElement* element) {
  return findEntryIn(panels_, element);
}

std::vector<MuDialog::Panel>::const_iterator MuDialog::findPanel(MuElement* element) const {
  return findEntryIn(panels_, element);
}

void MuDialog::setPanelMode(MuElement* element, int mode) {
  auto i = findPanel(element);
  const auto& panels = panels_;
  PLAT_ASSERT_THROW(i != panels.end());
  i->mode = mode;
  sizeHintsChanged();
}

int MuDialog::getPanelMode(MuElement* element) const {
  auto i = findPanel(element);
  const auto& panels = panels_;
  PLAT_ASSERT_THROW(i != panels.end());
  return i->mode;
}

MuElement* MuDialog::getKeyElement(int key) const {
  return key == KeyReturn || key == KeyEscape ? keyElements_[key] : nullptr;
}

void MuDialog::forgetKeyElement(MuElement* element) {
  // Both slots are checked, since one element may be both the default and the cancel element.
  for (MuElement*& k : keyElements_) {
    if (k == element)
      k = nullptr;
  }
}

bool MuDialog::handleKey(int key) {
  if (keyCallback_ && keyCallback_->handleKey(key, this))
    return true;
  MuElement* element = getKeyElement(key);
  // Any set flag leaves the key unhandled, so the caller gets false.
  if (!element || element->getFlags() != 0)
    return false;
  element->notify(element, kNotifyClicked);
  return true;
}

bool MuDialog::close() {
  if (closeCallback_ && !closeCallback_->allowClose(this))
    return false;
  // Hiding comes before the closed notification.
  setShown(false);
  notify(this, kNotifyDialogClosed);
  return true;
}

// Example with AutoHeight, margin 8, a top panel of 20 and a filling panel preferring 100: total
// 20 + 100 + 16 = 136, and the width stays. Without AutoHeight each shown filling panel adds
// requestedHeight_ instead.
void MuDialog::fitHeight() {
  int width = getSize().x;
  int total = 0;
  for (size_t i = 0; i < panels_.size(); i++) {
    MuElement* element = panels_[i].element.get();
    if (!element->isShown())
      continue;
    if (panels_[i].mode != PanelFill)
      total += element->preferredHeight(width);
    else if (dialogFlags_ & AutoHeight)
      total += element->preferredHeight(width - 2 * margin_) + 2 * margin_;
    else
      total += requestedHeight_;
  }
  setSize({width, total});
}

bool MuDialog::fitOnScreen() {
  const Size area = getWorkArea();
  const Size size = getSize();
  // Example: a 1024x768 work area gives largest 1008x736, so a 600x900 dialog becomes 600x736 and
  // is laid out again. max(1, …) keeps the limit positive on a tiny area, and an area of zero or
  // less skips the fit.
  const Size largest{std::max(1, area.x - kScreenMargin.x), std::max(1, area.y - kScreenMargin.y)};
  if (area.x <= 0 || area.y <= 0 || (size.x <= largest.x && size.y <= largest.y))
    return false;
  setSize({std::min(size.x, largest.x), std::min(size.y, largest.y)});
  layout();
  return true;
}

}  // namespace zoz
