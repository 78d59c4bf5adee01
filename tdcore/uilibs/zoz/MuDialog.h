// zoz::MuDialog: the abstract top-level element. Its children are panels
// stacked in the window: docked at the top, docked at the bottom, or filling
// the space between them inside a margin. The dialog registers itself with
// the current Zoz instance (so global observers see its events), maps the
// Return and Escape keys to a default and a cancel element, closes with an
// optional veto and notifies code 6 after every layout. The window itself
// belongs to the back-end (created through muDialogFactory).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/Menu.h"
#include "zoz/MuContainer.h"

namespace ui {
class MenuBar;
}

namespace zoz {

class Zoz;

class MuDialog : public MuContainer {
public:
  // ---- Dialog flags
  static constexpr uint32_t FixedSize = 0x1;
  static constexpr uint32_t NoHide = 0x2;
  static constexpr uint32_t DisableClose = 0x4;
  static constexpr uint32_t Modal = 0x8;
  static constexpr uint32_t RunModal = 0x10;
  static constexpr uint32_t OverrideRedirect = 0x20;
  static constexpr uint32_t AutoHeight = 0x40;
  static constexpr uint32_t StayOnTop = 0x80;
  static constexpr uint32_t NoDecorations = 0x100;
  static constexpr uint32_t Border = 0x200;
  static constexpr uint32_t NoFocusOnShow = 0x400;
  static constexpr uint32_t AbsFixedSize = 0x1000;
  static constexpr uint32_t Popup = 0x2000;

  // ---- Panel modes
  static constexpr int PanelFill = 0;
  static constexpr int PanelTop = 1;
  static constexpr int PanelBottom = 2;

  // ---- Key indexes of setKeyElement and handleKey
  static constexpr int KeyReturn = 0;
  static constexpr int KeyEscape = 1;

  // Asked before the key elements; true: the key is handled.
  class KeyCallback {
  public:
    virtual ~KeyCallback() = default;
    virtual bool handleKey(int key, MuDialog* dialog) = 0;
  };
  // Asked by close(); false vetoes.
  class CloseCallback {
  public:
    virtual ~CloseCallback() = default;
    virtual bool allowClose(MuDialog* dialog) = 0;
  };
  // Told of every key press (keysym plus modifier bits) by the window back-end.
  class KeyListener {
  public:
    virtual ~KeyListener() = default;
    virtual void keyPressed(uint32_t keyWithModifiers) = 0;
  };
  // Asked first on a button press in the window; true: handled.
  class ButtonDownHook {
  public:
    virtual ~ButtonDownHook() = default;
    virtual bool buttonDown(MuDialog* dialog) = 0;
  };
  // Whether a drag that starts over `element` (null: the dialog's background)
  // at `pos` (inside the element's widget) may move the dialog.
  class MoveCallback {
  public:
    virtual ~MoveCallback() = default;
    virtual bool canMove(MuDialog* dialog, MuElement* element, const Point& pos) = 0;
  };
  // Anywhere except over a button.
  class MoveCallbackExceptButtons : public MoveCallback {
  public:
    bool canMove(MuDialog* dialog, MuElement* element, const Point& pos) override;
    static MoveCallbackExceptButtons& instance();
  };
  // Anywhere except over a button, a list or a check.
  class MoveCallbackExceptControls : public MoveCallback {
  public:
    bool canMove(MuDialog* dialog, MuElement* element, const Point& pos) override;
    static MoveCallbackExceptControls& instance();
  };

  // The owner window is the parent dialog's getWindow when a parent dialog is
  // given (even when that is null), else ownerWindow. Registers the dialog
  // with Zoz::instance and gives it its own style record. The title and the
  // width of size are for the back-end.
  MuDialog(const char* name, const char* title, Size size, uint32_t flags, MuDialog* parentDialog,
           void* ownerWindow);
  // Deletes the panels (last first) and unregisters the dialog.
  ~MuDialog() override;

  // Through muDialogFactory; the caller owns the dialog.
  static MuDialog* create(const char* name, const char* title, Size size, uint32_t flags,
                          MuDialog* parentDialog, void* ownerWindow);

  // ---- Element and container operations

  const char* typeName() const override;
  // The element dump, then "element Dialog\n" and the flag lines.
  std::string dump() override;
  // Records that the position was set, then the element's setPos.
  void setPos(const Point& pos) override;
  MuElement* getChild(int index) override;
  int getChildCount() override;
  // Appends a filling panel; "element" fails for null.
  void addChild(MuElement* element) override;
  // Takes the element's panel out and deletes it; other elements change nothing.
  void removeChild(MuElement* element) override;
  void deleteAllChildren() override;
  // Docked panels first, then the filling ones inside the margin; notifies 6.
  void layout() override;
  // layout, then fitHeight when FixedSize or AutoHeight is set and
  // AbsFixedSize is not.
  void relayout() override;

  // ---- Dialog operations

  // Nothing here (the window back-end sets the window's maximum size).
  virtual void setMaxSize(Size size);
  // The native window; null here.
  virtual void* getWindow();
  virtual void setOwnerWindow(void* window);
  // key 0 (Return) or 1 (Escape).
  virtual void setKeyElement(int key, MuElement* element);
  virtual void setTitle(const char* text) = 0;
  // getSize here (the window back-end adds the decoration).
  virtual Size getOuterSize();
  // The usable screen area.
  virtual Size getWorkArea() = 0;
  // Null here (the window back-end makes a menu bar panel at the top).
  virtual ui::MenuBar* getMenuBar(ui::Menu::ActionCallback* callback);
  // Nothing here (the window back-end owns the clipboard).
  virtual void setClipboardText(const char* text);
  // Called by an element's setFocus; nothing here.
  virtual void setFocusElement(MuElement* element);

  // Changes the mode of the element's panel ("i != panels.end()" fails for a
  // non-panel).
  void setPanelMode(MuElement* element, int mode);
  int getPanelMode(MuElement* element) const;
  // Return (0) or Escape (1): the key callback, else the key element notifies
  // code 1 when it is neither disabled nor locked.
  bool handleKey(int key);
  // The close callback may veto (false); else hides the dialog, notifies 3
  // and answers true.
  bool close();
  // Sets the height to the content's: docked panels' preferred heights plus
  // the filling panel's (its preferred height plus the margins with
  // AutoHeight, else the requested height).
  void fitHeight();
  // Shrinks the dialog, on each axis where it is larger, to the work area
  // less kScreenMargin, so that no dialog opens beyond the screen; its
  // layout then stretches or scrolls to fit. Answers whether it shrank.
  bool fitOnScreen();
  // Pixels left free beside a dialog that fills the work area: room for the
  // window manager's frame and title.
  static constexpr Size kScreenMargin{16, 32};

  // ---- Fields

  uint32_t getDialogFlags() const { return dialogFlags_; }
  void setDialogFlags(uint32_t flags) { dialogFlags_ = flags; }
  int getRequestedHeight() const { return requestedHeight_; }
  int getMargin() const { return margin_; }
  void setMargin(int margin) { margin_ = margin; }
  void* getOwnerWindow() const { return ownerWindow_; }
  bool isPositionSet() const { return positionSet_; }
  MuElement* getKeyElement(int key) const;
  // Clears the key elements that are `element` (called as it is deleted).
  void forgetKeyElement(MuElement* element);
  KeyCallback* getKeyCallback() const { return keyCallback_; }
  void setKeyCallback(KeyCallback* callback) { keyCallback_ = callback; }
  CloseCallback* getCloseCallback() const { return closeCallback_; }
  void setCloseCallback(CloseCallback* callback) { closeCallback_ = callback; }
  KeyListener* getKeyListener() const { return keyListener_; }
  void setKeyListener(KeyListener* listener) { keyListener_ = listener; }
  ButtonDownHook* getButtonDownHook() const { return buttonDownHook_; }
  void setButtonDownHook(ButtonDownHook* hook) { buttonDownHook_ = hook; }
  MoveCallback* getMoveCallback() const { return moveCallback_; }
  void setMoveCallback(MoveCallback* callback) { moveCallback_ = callback; }

protected:
  struct Panel {
    std::unique_ptr<MuElement> element;
    int mode = PanelFill;
  };

  // Enters the dialog in the current instance's registry for its lifetime.
  class Registration {
  public:
    explicit Registration(MuElement* element);
    ~Registration();
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;

  private:
    MuElement* element_;
    Zoz* zoz_;
  };

  // The panel of element, or panels_.end().
  std::vector<Panel>::iterator findPanel(MuElement* element);
  std::vector<Panel>::const_iterator findPanel(MuElement* element) const;

  std::vector<Panel> panels_;
  uint32_t dialogFlags_;
  int requestedHeight_;
  int margin_;
  void* ownerWindow_;
  bool positionSet_ = false;
  MuElement* keyElements_[2] = {nullptr, nullptr};
  KeyCallback* keyCallback_ = nullptr;
  CloseCallback* closeCallback_ = nullptr;
  KeyListener* keyListener_ = nullptr;
  ButtonDownHook* buttonDownHook_ = nullptr;
  MoveCallback* moveCallback_ = nullptr;

private:
  Registration registration_;
};

}  // namespace zoz
