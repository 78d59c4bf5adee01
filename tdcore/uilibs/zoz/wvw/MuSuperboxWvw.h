// zoz::MuSuperboxWvw: the superbox bound to a labelled edit of the widget set
// (wvw::WLabelEdit: the caption, then the entry, at most 255 bytes). The
// binding is the label-edit's own input handler: it applies the key rules
// to the keys pressed in the entry and turns the entry's change reports into
// code 0, except while setText runs.
//
// zoz::MuSuperboxTx: the X11 back-end. While the popup is open its window
// holds the pointer and keyboard grab; a click outside the popup closes it,
// and the keys typed meanwhile go on to the entry's own dialog window.
#pragma once

#include "tx/TXEvent.h"
#include "wvw/WLabelWidget.h"
#include "zoz/MuSuperbox.h"

namespace zoz {

class MuSuperboxWvw : public MuSuperbox, public wvw::WInputHandler {
public:
  MuSuperboxWvw(MuElement* parent, const char* name, const char* label, KeyCallback* keyCallback,
                int popupHeight);
  ~MuSuperboxWvw() override;

  // Showing: the popup moves under the entry (the superbox's screen position
  // plus the entry's bottom-left corner), takes the entry's width and its own
  // height, and is shown. Hiding hides it.
  void setPopupShown(bool show) override;
  const char* getText() override;
  void setText(const char* text) override;
  void setPlaceholder(const char* text) override;
  Rect getEditRect() override;
  void setLabelWidths(int captionWidth, int controlWidth) override;
  // The caption's width on one line.
  int captionWidth() override;

  // Presses aimed at the entry go through the key rules; releases and keys
  // of other targets are not handled.
  bool keyEvent(rfb::u32 keysym, bool down, wvw::Widget* target) override;
  // The entry's changes notify code 0 unless setText runs; handled.
  bool changed(wvw::Widget* target) override;

  wvw::WLabelEdit& widget() { return widget_; }
  wvw::WEdit& edit() { return widget_.edit(); }

private:
  wvw::WLabelEdit widget_;
  bool setting_ = false;
};

class MuSuperboxTx : public MuSuperboxWvw, public tx::TXEventHandler {
public:
  // Watches the popup's window ("window" fails when the popup has no X
  // window, i.e. when muDialogFactory does not make window dialogs).
  MuSuperboxTx(MuElement* parent, const char* name, const char* label, KeyCallback* keyCallback,
               int popupHeight);
  // Stops watching the popup's window.
  ~MuSuperboxTx() override;

  // The creator behind muSuperboxFactory.
  static MuSuperbox* factory(MuContainer* parent, const char* name, const char* label,
                             KeyCallback* keyCallback, int popupHeight);

  // The popup, then its window grabs (open) or releases (closed) the pointer
  // and the keyboard.
  void setPopupShown(bool show) override;

  // Events of the popup's window, before the popup sees them: a press of
  // button 1 to 3 outside the popup's widget closes the popup and is
  // consumed; one inside is left to the popup. Key events go to the root
  // dialog's window as its own key input. Everything else is left alone.
  bool handleEvent(XEvent* event) override;

private:
  tx::TXWindow* popupWindow_;
};

}  // namespace zoz
