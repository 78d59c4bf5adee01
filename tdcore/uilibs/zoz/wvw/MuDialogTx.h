// zoz::MuDialogTx: the dialog element as an X11 dialog window. It hosts the
// widgets of the dialog's panels in the window's content layout, places and
// shows the window (centred on its owner or on the screen), runs RunModal
// dialogs in a nested event loop, turns window-manager requests, keys and
// clicks into element notifications (1 clicked through Return and Escape,
// 3 closed, 4 active, 5 inactive, 6 laid out), draws a one-pixel frame with
// the Border flag and moves itself through the window manager when a drag
// starts where the move callback allows it.
//
// The native window of this back-end (getWindow, the owner-window argument
// of the creator) is a tx::TXWindow* passed as void*.
#pragma once

#include <memory>

#include "tx/TXDialog.h"
#include "wvw/WInputHandler.h"
#include "wvw/WidgetStyle.h"
#include "zoz/MuDialog.h"

namespace wvw {
class WDialogBorder;
class WLayout;
class Widget;
}  // namespace wvw

namespace zoz {

class MuDialogTx : public MuDialog, public tx::TXDialog {
public:
  // Hidden at first. The window gets the size at once, or with AutoHeight
  // only records it (the X window is sized before it is first shown).
  MuDialogTx(const char* name, const char* title, Size size, uint32_t flags, MuDialog* parentDialog,
             void* ownerWindow);
  // The panels (last first), the border, then the window.
  ~MuDialogTx() override;

  // The creator for muDialogFactory.
  static MuDialog* factory(const char* name, const char* title, Size size, uint32_t flags,
                           MuDialog* parentDialog, void* ownerWindow);
  // A dialog's native window as the X window it is with this back-end;
  // "window" fails for a dialog without one.
  static tx::TXWindow* windowOf(MuDialog* dialog);

  // ---- Element and container operations

  // Shows (placing the window when it is not mapped and was never placed by
  // setPos; with RunModal returns when the dialog has ended) or hides.
  void setShown(bool show) override;
  // The window's mapped flag.
  bool isShown() override;
  // Raises the window and asks the window manager to activate it.
  void setFocus() override;
  void setSize(const Size& size) override;
  void setPos(const Point& pos) override;
  // Both the window's origin on the screen.
  Point getPos() override;
  Point getAbsolutePos() override;
  // The children's fonts, then the window background (style colour 4) from
  // the background colour name of getFont, (216, 216, 216) without one.
  void applyFont() override;
  // arrange, layout, fitHeight (FixedSize or AutoHeight without
  // AbsFixedSize), layout.
  void relayout() override;
  // The panel append, the element's widget into the content layout, arrange.
  void addChild(MuElement* element) override;
  // The widget leaves the content layout, the panel is deleted, layout.
  void removeChild(MuElement* element) override;
  void deleteAllChildren() override;

  // ---- Dialog operations

  // 0 in either length clears the maximum.
  void setMaxSize(Size size) override;
  // This dialog's window (tx::TXWindow*).
  void* getWindow() override;
  void setTitle(const char* text) override;
  // The size plus the window manager's decoration for a decorated top-level
  // window.
  Size getOuterSize() override;
  Size getWorkArea() override;
  // The dialog's menu bar, made on the first call (a zoz::MuMenuBarWvw panel
  // docked at the top, whose pull-down menus report to callback); later
  // calls answer the same bar.
  ui::MenuBar* getMenuBar(ui::Menu::ActionCallback* callback) override;
  // The text becomes the selection owned by this window.
  void setClipboardText(const char* text) override;
  // Remembers the element's widget: it takes the focus whenever it is
  // attached to the window.
  void setFocusElement(MuElement* element) override;

  // Menu bar (when there is one) across the top, border over the window,
  // then the panel layout.
  void arrange();

  // ---- Window operations

  // The window's close request and WM_DELETE_WINDOW: MuDialog::close (the
  // close callback may veto).
  void close() override;
  void deleteWindow(tx::TXWindow* w) override;
  // With Popup, a press of button 1 to 3 outside the window's widget hides
  // the dialog and goes no further; everything else to the window.
  bool handleEvent(XEvent* event) override;
  // Keys the widgets left unhandled: the key listener, the menu bar's
  // accelerators, then Return and Escape through handleKey.
  bool keyEvent(rfb::u32 keysym, bool down, wvw::Widget* target) override;
  // The remembered focus widget takes the focus when it is attached.
  bool attached(wvw::Widget* target) override;
  // A remembered focus widget that leaves the shown window (its element goes)
  // is forgotten; hiding the window keeps it.
  bool detached(wvw::Widget* target) override;
  // Left presses: the button-down hook, then moving by dragging.
  bool buttonDown(rfb::u8 button, wvw::Widget* target) override;

  // ---- State

  wvw::WLayout* content() { return getCanvas(); }
  wvw::WDialogBorder* border() const { return border_.get(); }
  wvw::WidgetStyle* style() { return &style_; }
  wvw::Widget* rememberedFocus() const { return focusWidget_; }
  MuElement* menuBarElement() const { return menuBar_; }

  // Key listener bits added to the keysym.
  static constexpr uint32_t kShiftBit = 0x2000000;
  static constexpr uint32_t kCtrlBit = 0x4000000;
  static constexpr uint32_t kAltBit = 0x8000000;

protected:
  // Notify 4 when the window is mapped and focused, else 5.
  void mapNotify() override;
  void focusNotify() override;

  // Makes bar (a panel of this dialog, added by its own construction, whose
  // widget is a wvw::WMenuBar) the dialog's menu bar: docked at the top,
  // sized across the window by arrange, offered every unhandled key press.
  // model is what getMenuBar answers.
  void adoptMenuBar(MuElement* bar, ui::MenuBar* model);

private:
  // The content layout's own handler: its size changes arrange the dialog,
  // also while the window is not mapped (and the content not attached).
  class ContentWatcher : public wvw::WInputHandler {
  public:
    explicit ContentWatcher(MuDialogTx* dialog) : dialog_(dialog) {}
    bool sizeChanged(wvw::Widget* target) override;

  private:
    MuDialogTx* dialog_;
  };

  // The window's active state as code 4 or 5.
  void notifyActivity();
  // The owner window, or null.
  tx::TXWindow* ownerTx() const { return static_cast<tx::TXWindow*>(ownerWindow_); }
  // The element of this dialog's tree whose widget is w (depth first), or null.
  MuElement* findElementOf(wvw::Widget* w);

  std::unique_ptr<wvw::WDialogBorder> border_;
  wvw::WidgetStyle style_;
  MuElement* menuBar_ = nullptr;
  ui::MenuBar* menuBarModel_ = nullptr;
  wvw::Widget* focusWidget_ = nullptr;
  ContentWatcher watcher_{this};
};

}  // namespace zoz
