/*
 * Connects a superbox to a labelled edit widget and, in the X11 subclass, to the popup dialog's
 * window. The Wvw class is the label-edit's input handler: presses in the entry go to keyPressed,
 * and entry changes become a changed notification unless setText holds setting_. The Tx class
 * listens to the popup window's events and grabs input while the popup is shown. It closes the
 * popup on outside clicks and passes key events on to the root dialog's window.
 */
#include "zoz/wvw/MuSuperboxWvw.h"

#include <memory>

#include "tx/TXWParent.h"
#include "tx/TXWindow.h"
#include "zoz/MuContainer.h"
#include "zoz/Zoz.h"
#include "zoz/wvw/MuCommonWvw.h"
#include "zoz/wvw/MuDialogTx.h"
#include "zoz/wvw/MuSettingScope.h"

namespace zoz {

namespace {

// The length limit handed to the label-edit for its entry.
constexpr int kMaxLength = 255;

}  // namespace

// ---- MuSuperboxWvw

MuSuperboxWvw::MuSuperboxWvw(MuElement* parent, const char* name, const char* label,
                             KeyCallback* keyCallback, int popupHeight)
    : MuSuperbox(parent, name, label, keyCallback, popupHeight), widget_(label, kMaxLength) {
  widget_.setKeyHandler(this);
  // The gap between the caption and the entry comes from the LabelGap metric.
  widget_.setSpacing(static_cast<rfb::u32>(Zoz::metric(Zoz::LabelGap)));
  setCommon(std::make_unique<MuCommonWvw>(this, &widget_));
}

// The widget keeps a pointer to this handler, so it is cleared before the object goes away.
MuSuperboxWvw::~MuSuperboxWvw() { widget_.setKeyHandler(nullptr); }

void MuSuperboxWvw::setPopupShown(bool show) {
  MuDialog* popup = getPopup();
  if (!show) {
    popup->setShown(false);
    return;
  }
  const Rect edit = getEditRect();
  const Point origin = getAbsolutePos();
  // Worked example: superbox at (200, 100), entry rect x1 = 60, y2 = 24. The popup's top-left is
  // then (260, 124), and its width is the entry's width.
  popup->setPos({origin.x + edit.x1, origin.y + edit.y2});
  popup->setSize({edit.width(), popup->getSize().y});
  popup->setShown(true);
}

const char* MuSuperboxWvw::getText() { return edit().getText(); }

void MuSuperboxWvw::setText(const char* text) {
  // While the scope holds setting_, the change report caused by the next line is not passed on as
  // a notification.
  MuSettingScope scope(setting_);
  edit().setText(text ? text : "", true);
  // Selects the whole new text.
  edit().setSelection(0, -1);
}

void MuSuperboxWvw::setPlaceholder(const char* text) { edit().setPlaceholder(text); }

Rect MuSuperboxWvw::getEditRect() { return widget_.childRect(&edit()); }

void MuSuperboxWvw::setLabelWidths(int captionWidth, int controlWidth) {
  widget_.setWidths(captionWidth, controlWidth);
}

int MuSuperboxWvw::captionWidth() { return widget_.caption().preferredWidth(); }

bool MuSuperboxWvw::keyEvent(rfb::u32 keysym, bool down, wvw::Widget* target) {
  if (!down || target != &edit())
    return false;
  return keyPressed(keysym);
}

bool MuSuperboxWvw::changed(wvw::Widget* target) {
  if (target == &edit() && !setting_)
    notify(this, kNotifyChanged);
  // Returns true for every target, including widgets other than the entry.
  return true;
}

// ---- MuSuperboxTx

MuSuperboxTx::MuSuperboxTx(MuElement* parent, const char* name, const char* label,
                           KeyCallback* keyCallback, int popupHeight)
    : MuSuperboxWvw(parent, name, label, keyCallback, popupHeight),
      popupWindow_(MuDialogTx::windowOf(getPopup())) {
  // Registers this object for the popup window's events; the destructor undoes it with false.
  popupWindow_->setEventHandler(this, true);
}

MuSuperboxTx::~MuSuperboxTx() {
  // The grab is released first, in case the superbox goes away while its popup is open.
  popupWindow_->setGrab(false, false, 0, false);
  popupWindow_->setEventHandler(this, false);
}

MuSuperbox* MuSuperboxTx::factory(MuContainer* parent, const char* name, const char* label,
                                  KeyCallback* keyCallback, int popupHeight) {
  return std::make_unique<MuSuperboxTx>(parent, name, label, keyCallback, popupHeight).release();
}

void MuSuperboxTx::setPopupShown(bool show) {
  MuSuperboxWvw::setPopupShown(show);
  // The grab follows the shown state, so an open popup holds the pointer and keyboard and a closed
  // one releases them.
  popupWindow_->setGrab(show, show, 0, true);
}

bool MuSuperboxTx::handleEvent(XEvent* event) {
  switch (event->type) {
    case ButtonPress: {
      const unsigned button = event->xbutton.button;
      // Other buttons are left to the popup.
      if (button < Button1 || button > Button3)
        return false;
      // If the popup window is not a widget host, area stays null and every click counts as
      // outside.
      const auto* host = dynamic_cast<tx::TXWParent*>(popupWindow_);
      const wvw::Widget* area = host ? host->getWidget() : nullptr;
      const int x = event->xbutton.x;
      const int y = event->xbutton.y;
      // The coordinates are relative to the popup window. For a 300×200 widget, a click at (310,
      // 50) is outside and closes the popup, while a click at (10, 50) is left alone.
      if (area && x >= 0 && y >= 0 && x < area->width() && y < area->height())
        return false;
      setPopupShown(false);
      return true;
    }
    case KeyPress:
    case KeyRelease: {
      MuDialog* root = getRootDialog();
      // Returns false when there is no root dialog or its window is not an event handler.
      auto* window = root ? static_cast<tx::TXWindow*>(root->getWindow()) : nullptr;
      auto* handler = dynamic_cast<tx::TXEventHandler*>(window);
      return handler ? handler->handleEvent(event) : false;
    }
    default:
      return false;
  }
}

}  // namespace zoz
