/*
 * Realises the dialog element as an X11 dialog window. The constructor turns the dialog flags into
 * Motif window-manager hints, an optional border widget, and the canvas's style and key handler;
 * the destructor undoes those canvas hooks. setShown fits, places and maps the window when
 * showing, or ends the dialog and drops a Popup grab when hiding. Layout goes through arrange,
 * which sizes the menu bar and the border and then lays out the panels; it runs after child
 * changes and, through ContentWatcher, whenever the content layout is resized. Keys and presses
 * the widgets leave unhandled reach keyEvent and buttonDown.
 */
#include "zoz/wvw/MuDialogTx.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>

#include "plat/Color.h"
#include "plat/Exception.h"
#include "rfb/Keysyms.h"
#include "tx/TXAtoms.h"
#include "tx/TXDisplay.h"
#include "tx/TXWmQueries.h"
#include "wvw/WDialogBorder.h"
#include "wvw/WMenuBar.h"
#include "zoz/MuContainer.h"
#include "zoz/wvw/MuCommonWvw.h"
#include "zoz/wvw/MuMenuBarWvw.h"
#include "zoz/wvw/ZozWvw.h"

namespace zoz {

namespace {

// _MOTIF_WM_HINTS: the functions and decorations fields are valid.
constexpr long kMotifFlags = 3;
// Window-manager functions: resize, move, minimise, maximise, close.
constexpr long kFunctionResize = 0x2;
// kFunctionsAll sets the five function bits listed above (0x2 through 0x20); kFunctionsNoClose is
// the same set without 0x20, the close function.
constexpr long kFunctionMinimise = 0x8;
constexpr long kFunctionMaximise = 0x10;
constexpr long kFunctionsAll = 0x3E;
constexpr long kFunctionsNoClose = 0x1E;
// _NET_WM_MOVERESIZE: move, with button 1, asked by a normal application.
constexpr long kMoveResizeMove = 8;
constexpr long kMoveResizeButton = 1;
constexpr long kSourceApplication = 1;

// True only when AbsFixedSize is clear and FixedSize or AutoHeight is set; for example,
// FixedSize|AbsFixedSize gives false, and AutoHeight alone gives true.
bool fitsHeight(uint32_t flags) {
  return !(flags & MuDialog::AbsFixedSize) &&
         (flags & (MuDialog::FixedSize | MuDialog::AutoHeight));
}

}  // namespace

// Only resizes of the content layout rearrange the dialog; reports for any other widget are
// ignored.
bool MuDialogTx::ContentWatcher::sizeChanged(wvw::Widget* target) {
  if (target == dialog_->content())
    dialog_->arrange();
  return false;
}

MuDialogTx::MuDialogTx(const char* name, const char* title, Size size, uint32_t flags,
                       MuDialog* parentDialog, void* ownerWindow)
    : MuDialog(name, title, size, flags, parentDialog, ownerWindow),
      tx::TXDialog(nullptr, title ? title : "", false) {
  // A per-dialog copy of the current style, so that applyFont can change this dialog's background
  // without touching other dialogs; the canvas points at this member.
  style_ = ZozWvw::currentStyle();
  // Each length is at least 1, so {0, 300} becomes {1, 300}.
  const Size windowSize(std::max(size.x, 1), std::max(size.y, 1));
  // With AutoHeight the size is only recorded; setShown pushes it to the X window later if the
  // height fit leaves it unchanged.
  if (dialogFlags_ & AutoHeight)
    recordSize(windowSize);
  else
    tx::TXDialog::setSize(windowSize);
  setFixedSize((dialogFlags_ & (FixedSize | AbsFixedSize)) != 0);
  if (dialogFlags_ & (OverrideRedirect | Popup))
    setOverrideRedirect(true);

  // Decorations can be turned off only when the window manager supports _NET_WM_MOVERESIZE, the
  // request buttonDown uses to move the window. Otherwise NoDecorations is cleared, so
  // getOuterSize still counts the decoration.
  long decorations = 1;
  if (tx::wmSupportsAtom(tx::atomNetWmMoveResize()))
    decorations = (dialogFlags_ & NoDecorations) ? 0 : 1;
  else
    dialogFlags_ &= ~NoDecorations;
  // Worked example: FixedSize|NoHide with close allowed gives 0x3E & ~0x12 = 0x2C, then & ~0x8 =
  // 0x24.
  long functions = (dialogFlags_ & DisableClose) ? kFunctionsNoClose : kFunctionsAll;
  if (dialogFlags_ & FixedSize)
    functions &= ~(kFunctionResize | kFunctionMaximise);
  if (dialogFlags_ & NoHide)
    functions &= ~kFunctionMinimise;
  setMotifWmHints(kMotifFlags, functions, decorations, 0, 0);

  // The border becomes the window's widget. arrange keeps it the window's size, and the destructor
  // detaches it before freeing it.
  if (dialogFlags_ & Border) {
    border_ = std::make_unique<wvw::WDialogBorder>(getCanvas(), 1);
    if (ZozWvw* zoz = ZozWvw::instance())
      border_->setStyle(zoz->getStyle());
    setWidget(border_.get());
  }
  // The canvas keeps pointers to style_ and watcher_, which are members of this object; the
  // destructor clears both.
  getCanvas()->setStyle(&style_);
  getCanvas()->setKeyHandler(&watcher_);
  setCommon(std::make_unique<MuCommonWvw>(this, getCanvas()));
}

// The qualified call runs this class's version, so the panels' widgets leave the canvas before the
// panels are deleted.
MuDialogTx::~MuDialogTx() {
  MuDialogTx::deleteAllChildren();
  if (border_) {
    // The window lets go of the border before it goes.
    setWidget(nullptr);
    border_.reset();
  }
  // The canvas outlives the members it points at.
  getCanvas()->setKeyHandler(nullptr);
  getCanvas()->setStyle(nullptr);
}

// Returns an owning raw pointer; the caller takes over the dialog.
MuDialog* MuDialogTx::factory(const char* name, const char* title, Size size, uint32_t flags,
                              MuDialog* parentDialog, void* ownerWindow) {
  return std::make_unique<MuDialogTx>(name, title, size, flags, parentDialog, ownerWindow)
      .release();
}

tx::TXWindow* MuDialogTx::windowOf(MuDialog* dialog) {
  // This cast undoes getWindow's cast to the TXWindow base; PLAT_ASSERT_THROW fails when the
  // dialog has no window.
  auto* window = static_cast<tx::TXWindow*>(dialog->getWindow());
  PLAT_ASSERT_THROW(window);
  return window;
}

// ---- Showing and hiding

void MuDialogTx::setShown(bool show) {
  const uint32_t flags = dialogFlags_;
  // Hiding ends the dialog with code 0, and a Popup also gives up the grab it took when shown.
  if (!show) {
    endDialog(0);
    if (flags & Popup)
      setGrab(false, false, 0, false);
    return;
  }
  // The parent window is set again from the owner on every show.
  setParentWindow(ownerTx());
  // The width first: the height fitted to the content depends on it.
  fitOnScreen();
  // The sequence is: fit the width, arrange at that width, then let fitHeight grow the height. The
  // second fitOnScreen keeps a grown window on the screen, and the final layout runs at the
  // settled size.
  arrange();
  if (fitsHeight(flags))
    fitHeight();
  fitOnScreen();
  layout();
  // A size only recorded (AutoHeight) that the height fit did not change
  // still has to reach the X window, which is 1 x 1 until then.
  if (isSizeOnlyRecorded())
    resize({width(), height()});
  // The window is placed on every show while it is unmapped, unless setPos has been called at some
  // point.
  if (!positionSet_ && !isMapped()) {
    tx::TXWindow* owner = ownerTx();
    if (owner && owner->isMapped()) {
      // Example: an owner at (100, 50) of 400x300 and a dialog of 200x100 give (100 + 100, 50 +
      // 100) = (200, 150).
      const Size size = getSize();
      const Point origin = owner->rootPosition();
      // Centred on the owner, but not beyond the work area where the owner
      // reaches past it.
      setPosition(tx::keptInWorkArea(
                      {origin.x + (owner->width() - size.x) / 2, origin.y + (owner->height() - size.y) / 2}, size),
                  true);
    } else {
      centreOnScreen();
    }
  }
  // The input hint is off only while the window maps; it is turned back on after show unless the
  // window is override-redirect.
  if (flags & NoFocusOnShow)
    setInputHint(false);
  // runModal returns only when the dialog has ended, so a RunModal dialog skips the raise,
  // stay-on-top, modal registration, hint restore and grab below.
  if (flags & RunModal) {
    runModal();
    return;
  }
  tx::TXDialog::show();
  if (flags & (OverrideRedirect | Popup))
    XRaiseWindow(tx::display, win());
  if (flags & StayOnTop)
    changeNetWmState(1, tx::atomNetWmStateAbove(), 0);
  if (flags & Modal)
    tx::addModalWindow(this);
  if ((flags & NoFocusOnShow) && !(flags & OverrideRedirect))
    setInputHint(true);
  // While the grab is held, handleEvent hides the popup on a press outside its widget.
  if (flags & Popup)
    setGrab(true, true, 0, false);
}

bool MuDialogTx::isShown() { return isMapped(); }

void MuDialogTx::setFocus() { activate(); }

void MuDialogTx::setSize(const Size& size) { tx::TXDialog::setSize(size); }

void MuDialogTx::setPos(const Point& pos) {
  // Once set, setShown no longer centres the window.
  positionSet_ = true;
  setPosition(pos, true);
}

Point MuDialogTx::getPos() { return rootPosition(); }

Point MuDialogTx::getAbsolutePos() { return rootPosition(); }

void MuDialogTx::applyFont() {
  MuDialog::applyFont();
  // The colour goes into this dialog's own style copy; styleChanged makes the canvas use it.
  style_.colours[wvw::WidgetStyle::kBackground] =
      plat::getColor(getFont().background.get(), plat::Color{216, 216, 216});
  getCanvas()->styleChanged();
}

// ---- Layout

void MuDialogTx::arrange() {
  // The bar spans the width at its preferred height for that width. The bar and the border are
  // sized before the panel layout runs.
  if (menuBar_)
    menuBar_->setSize({width(), menuBar_->preferredHeight(width())});
  if (border_)
    border_->resize({width(), height()});
  layout();
}

void MuDialogTx::relayout() {
  sizeHintsChangedBelow();
  arrange();
  layout();
  // After fitHeight may have changed the height, layout runs again at the new size.
  if (fitsHeight(dialogFlags_)) {
    fitHeight();
    // A shown dialog whose content grew stays on the screen.
    if (isShown())
      fitOnScreen();
  }
  layout();
}

// ---- Children

void MuDialogTx::addChild(MuElement* element) {
  // The base registers the panel first, then its widget joins the canvas, then the dialog is
  // rearranged.
  MuDialog::addChild(element);
  MuCommonWvw::addWidget(*getCanvas(), element);
  arrange();
}

void MuDialogTx::removeChild(MuElement* element) {
  // Elements that are not panels of this dialog are ignored.
  if (findPanel(element) == panels_.end())
    return;
  MuCommonWvw::removeWidget(*getCanvas(), element);
  // The menu-bar pointers are cleared before the base removes the element, so they never point at
  // a removed panel.
  if (element == menuBar_) {
    menuBar_ = nullptr;
    menuBarModel_ = nullptr;
  }
  MuDialog::removeChild(element);
  layout();
}

void MuDialogTx::deleteAllChildren() {
  // Every widget leaves the canvas, and the menu-bar pointers are cleared, before the base deletes
  // the panels.
  for (Panel& p : panels_)
    MuCommonWvw::removeWidget(*getCanvas(), p.element.get());
  menuBar_ = nullptr;
  menuBarModel_ = nullptr;
  MuDialog::deleteAllChildren();
}

// ---- Dialog operations

void MuDialogTx::setMaxSize(Size size) { tx::TXWindow::setMaxSize(size.x, size.y); }

// The explicit cast yields the TXWindow base's address under multiple inheritance, which is the
// address windowOf and ownerTx cast back from.
void* MuDialogTx::getWindow() { return static_cast<tx::TXWindow*>(this); }

void MuDialogTx::setTitle(const char* text) { setName(text ? text : ""); }

Size MuDialogTx::getOuterSize() {
  Size size = getSize();
  // Example: 300x200 with a decoration of (10, 30) gives 310x230. Override-redirect, undecorated
  // and non-top-level windows get the bare size.
  if (isToplevel() && !isOverrideRedirect() && !(dialogFlags_ & NoDecorations)) {
    const Point decoration = tx::getWMDecorationSize();
    size.x += decoration.x;
    size.y += decoration.y;
  }
  return size;
}

Size MuDialogTx::getWorkArea() {
  const rfb::Rect area = tx::getWorkArea();
  return {area.width(), area.height()};
}

ui::MenuBar* MuDialogTx::getMenuBar(ui::Menu::ActionCallback* callback) {
  if (!menuBar_) {
    // The bar is both the panel and the model; once it exists, later callback arguments are
    // ignored.
    MuMenuBarWvw* bar = MuMenuBarWvw::create(this, callback);
    adoptMenuBar(bar, bar);
  }
  return menuBarModel_;
}

void MuDialogTx::adoptMenuBar(MuElement* bar, ui::MenuBar* model) {
  menuBar_ = bar;
  menuBarModel_ = model;
  setPanelMode(bar, PanelTop);
  arrange();
}

void MuDialogTx::setClipboardText(const char* text) { setClipboard(text ? text : ""); }

void MuDialogTx::setFocusElement(MuElement* element) {
  // A null element clears the remembered widget.
  focusWidget_ = element ? MuCommonWvw::getWidget(element, false) : nullptr;
}

// ---- Window requests

void MuDialogTx::close() { MuDialog::close(); }

// The window argument is ignored.
void MuDialogTx::deleteWindow(tx::TXWindow*) { MuDialog::close(); }

void MuDialogTx::notifyActivity() {
  // Active only when the window is both mapped and focused.
  notify(this,
         isMapped() && tx::TXWindow::isFocused() ? kNotifyDialogActive : kNotifyDialogInactive);
}

void MuDialogTx::mapNotify() {
  tx::TXDialog::mapNotify();
  notifyActivity();
}

void MuDialogTx::focusNotify() {
  tx::TXDialog::focusNotify();
  notifyActivity();
}

bool MuDialogTx::handleEvent(XEvent* event) {
  if ((dialogFlags_ & Popup) && event->type == ButtonPress && event->xbutton.button >= Button1 &&
      event->xbutton.button <= Button3) {
    // Press coordinates are window-relative. Without a root widget, any press of buttons 1 to 3
    // hides the popup and is consumed.
    const wvw::Widget* root = getWidget();
    const int x = event->xbutton.x;
    const int y = event->xbutton.y;
    if (!root || x < 0 || y < 0 || x >= root->width() || y >= root->height()) {
      setShown(false);
      return true;
    }
  }
  return tx::TXDialog::handleEvent(event);
}

// ---- Input the widgets left over

bool MuDialogTx::keyEvent(rfb::u32 keysym, bool down, wvw::Widget* target) {
  // The listener hears only presses. Modifier bits come from the target and are ORed above the
  // keysym; for example, Ctrl+a (0x61) gives 0x4000061. A null target adds no bits.
  if (keyListener_ && down) {
    uint32_t modifiers = 0;
    if (target) {
      if (target->isShiftDown())
        modifiers |= kShiftBit;
      if (target->isCtrlDown())
        modifiers |= kCtrlBit;
      if (target->isAltDown())
        modifiers |= kAltBit;
    }
    keyListener_->keyPressed(keysym | modifiers);
  }
  if (!down)
    return false;
  // The menu bar gets the raw keysym before Return and Escape are matched.
  if (menuBar_) {
    auto* bar = dynamic_cast<wvw::WMenuBar*>(MuCommonWvw::getWidget(menuBar_, false));
    if (bar && bar->handleAccelerator(keysym))
      return true;
  }
  switch (rfb::canonicalKeysym(keysym)) {
    case XK_Return:
      return handleKey(KeyReturn);
    case XK_Escape:
      return handleKey(KeyEscape);
    default:
      return false;
  }
}

bool MuDialogTx::attached(wvw::Widget* target) {
  // The remembered widget takes the focus each time it is attached, before the base handles the
  // attach.
  if (target && target == focusWidget_)
    target->takeFocus();
  return tx::TXDialog::attached(target);
}

bool MuDialogTx::detached(wvw::Widget* target) {
  // Detaches while unmapped, as happens when hiding, keep the remembered widget.
  if (target && target == focusWidget_ && isMapped())
    focusWidget_ = nullptr;
  return tx::TXDialog::detached(target);
}

MuElement* MuDialogTx::findElementOf(wvw::Widget* w) {
  // Depth first: an element before its children.
  struct Search {
    static MuElement* in(MuContainer* container, wvw::Widget* w) {
      const int count = container->getChildCount();
      for (int i = 0; i < count; i++) {
        MuElement* child = container->getChild(i);
        if (!child)
          continue;
        if (MuCommonWvw::getWidget(child, false) == w)
          return child;
        if (auto* inner = dynamic_cast<MuContainer*>(child))
          if (MuElement* found = in(inner, w))
            return found;
      }
      return nullptr;
    }
  };
  return Search::in(this, w);
}

bool MuDialogTx::buttonDown(rfb::u8 button, wvw::Widget* target) {
  // Only button 0 is handled here; every other button goes straight to the base.
  if (button != 0)
    return tx::TXDialog::buttonDown(button, target);
  // A hook that returns true consumes the press before any move is tried.
  if (buttonDownHook_ && buttonDownHook_->buttonDown(this))
    return true;
  if (moveCallback_ && target) {
    // Over the dialog's own background the callback is asked with no element.
    const bool background = target == getCanvas() || target == border_.get();
    MuElement* element = background ? nullptr : findElementOf(target);
    if ((background || element) && moveCallback_->canMove(this, element, target->getPointerPos())) {
      // The pointer grab is released so the window manager can take over the drag.
      XUngrabPointer(tx::display, CurrentTime);
      const Point origin = rootPosition();
      // The root position is the window origin plus the last pointer position inside the window.
      const Point pointer = getLastPointerPos();
      tx::sendRootClientMessage(win(), tx::atomNetWmMoveResize(), origin.x + pointer.x,
                                origin.y + pointer.y, kMoveResizeMove, kMoveResizeButton,
                                kSourceApplication);
      return true;
    }
  }
  // A press that starts no move falls through to the base.
  return tx::TXDialog::buttonDown(button, target);
}

}  // namespace zoz
