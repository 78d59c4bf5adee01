/*
 * Builds and runs a modal message box. The constructor turns the flags word into dialog flags, an
 * optional icon beside the message, and a button bar with a default button, all inside a dialog
 * the box owns and observes. run shows the dialog and returns result_, which the observer
 * callbacks set. A button click writes the answer and hides the dialog; closing the window writes
 * an answer only for boxes that have OK or Cancel.
 */
#include "zoz/MuMessageBox.h"

#include "os/AppInfo.h"
#include "os/OpenUrl.h"
#include "plat/DString.h"
#include "zoz/MuButtonBar.h"
#include "zoz/MuDialog.h"
#include "zoz/MuFrame.h"
#include "zoz/MuImage.h"
#include "zoz/MuLayout.h"
#include "zoz/MuText.h"
#include "zoz/Zoz.h"

namespace zoz {

namespace {

// Lengths of the box, in eighths of a millimetre.
constexpr int kWidthUnits = 960;
constexpr int kNoIconNarrowingUnits = 150;
constexpr int kFrameMarginUnits = 16;
constexpr int kIconGapUnits = 32;
constexpr int kIconUnits = 64;

}  // namespace

// Waiting takes precedence over a parent: wait with a parent gives RunModal without Modal, and
// with neither wait nor a parent the dialog is not modal at all.
uint32_t MuMessageBox::dialogFlags(bool hasParent, uint32_t flags, bool wait) {
  uint32_t dialog = MuDialog::FixedSize | MuDialog::NoHide | MuDialog::AutoHeight;
  if (wait)
    dialog |= MuDialog::RunModal;
  else if (hasParent)
    dialog |= MuDialog::Modal;
  // A Yes/No box has neither Cancel nor OK, so onDialogClosed would set no answer for it.
  if ((flags & ButtonSetMask) == ButtonsYesNo)
    dialog |= MuDialog::DisableClose;
  return dialog;
}

const char* MuMessageBox::iconName(uint32_t flags) {
  // Only bits 4-7 count: flags 0x31 gives 0x30 and "statusWarning", while IconInfo (0x40) and 0x50
  // through 0xF0 all take the default.
  switch (flags & IconMask) {
    case 0:
      return nullptr;
    case IconError:
      return "statusError";
    case IconQuestion:
      return "statusQuestion";
    case IconWarning:
      return "statusWarning";
    default:
      return "statusInfo";
  }
}

MuMessageBox::MuMessageBox(const char* message, uint32_t flags, MuDialog* parent, const char* title, bool wait,
                           void* ownerWindow) {
  // The caption is the application's name, then " - " and the title. The separator is left out
  // when the name is empty, and a null title leaves the name alone.
  plat::DString caption(os::getAppDisplayNamePlain(false));
  if (title) {
    if (caption.c_str()[0])
      caption.append(" - ");
    caption.append(title);
  }
  // A width of 960 eighths of a millimetre is 120 mm before scaling, and the height is 0 under
  // AutoHeight. Either a parent dialog or an owner window counts as a parent for the flags.
  dialog_.reset(MuDialog::create("messagebox", caption.c_str(), Size(Zoz::scale(kWidthUnits), 0),
                                 dialogFlags(parent || ownerWindow, flags, wait), parent, ownerWindow));
  // From here the box receives the dialog's events through MuObserver::onEvent, which reaches
  // onClick and onDialogClosed below.
  dialog_->setObserver(this, true);

  main_ = MuLayout::create(dialog_.get(), "main", MuLayout::Vertical);
  frame_ = MuFrame::create(main_, "frame", nullptr, MuFrame::Plain);
  frame_->setMargin(Size(Zoz::scale(kFrameMarginUnits), Zoz::scale(kFrameMarginUnits)));
  // The message takes what the buttons leave: a box held to the screen's
  // height shortens its text, never its buttons.
  main_->setChildMode(frame_, MuLayout::ModeStretch, 1);
  // With an icon, the frame holds a horizontal split: the icon at its natural size, aligned to the
  // start, with the info column stretching and centred beside it.
  if (const char* icon = iconName(flags)) {
    split_ = MuLayout::create(frame_, "split", MuLayout::Horizontal);
    split_->setSpacing(Zoz::scale(kIconGapUnits));
    const Size iconSize(Zoz::scale(kIconUnits), Zoz::scale(kIconUnits));
    MuImage* image = MuImage::create(split_, "icon", icon, &iconSize);
    split_->setChildMode(image, MuLayout::ModeNatural | MuLayout::AlignStart, 1);
    info_ = MuLayout::create(split_, "info", MuLayout::Vertical);
    split_->setChildMode(info_, MuLayout::ModeStretch | MuLayout::AlignCentre, 1);
  } else {
    info_ = MuLayout::create(frame_, "info", MuLayout::Vertical);
    // Without an icon, the box is 150 units narrower: 810 eighths, about 101 mm before scaling.
    dialog_->setSize(Size(Zoz::scale(kWidthUnits) - Zoz::scale(kNoIconNarrowingUnits), 0));
  }
  msg_ = MuText::create(info_, "msg", message, &plat::LinkCbOpenUrl::instance(), true);

  // Any bit of 0xF00 counts, so 0x200 flips the default just as 0x100 does; it has no effect on an
  // OK-only box.
  const bool negative = (flags & DefaultNegativeMask) != 0;
  uint32_t set = 0;
  uint32_t defaultButton = 0;
  // Any other button-set value leaves set and defaultButton at 0, so the bar is built empty and no
  // key element is chosen.
  switch (flags & ButtonSetMask) {
    case ButtonsOk:
      set = MuButtonBar::Ok;
      defaultButton = MuButtonBar::Ok;
      break;
    case ButtonsOkCancel:
      set = MuButtonBar::Ok | MuButtonBar::Cancel;
      defaultButton = negative ? MuButtonBar::Cancel : MuButtonBar::Ok;
      break;
    case ButtonsYesNo:
      set = MuButtonBar::Yes | MuButtonBar::No;
      defaultButton = negative ? MuButtonBar::No : MuButtonBar::Yes;
      break;
    default:
      break;
  }
  buttons_ = std::make_unique<MuButtonBar>(main_, set, false);
  // Return is bound to the default button, and focus put on it, only when the bar yields that
  // element.
  if (MuElement* button = defaultButton ? buttons_->getElement(defaultButton, nullptr) : nullptr) {
    dialog_->setKeyElement(MuDialog::KeyReturn, button);
    button->setFocus();
  }
}

MuMessageBox::~MuMessageBox() {
  // The bar was built with main_ as its parent, so it is released while the dialog holding main_
  // still exists.
  buttons_.reset();
  dialog_.reset();
}

bool MuMessageBox::run(bool show) {
  // split_ exists only for boxes with an icon.
  if (split_)
    split_->relayout();
  // Cleared so that a box closed without a button answer, such as a Yes/No box, reports false
  // rather than an earlier run's answer.
  result_ = false;
  try {
    dialog_->setShown(show);
  } catch (...) {
    dialog_->setShown(false);
    throw;
  }
  return result_;
}

void MuMessageBox::setText(const char* markup) { msg_->setText(markup); }

void MuMessageBox::setTextWithDetails(const char* headline, const char* details) {
  plat::DString markup;
  plat::Markup::appendBold(markup, headline, nullptr, plat::Markup::Style::kNormalSize);
  markup.append("<br/><br/>");
  plat::Markup::appendText(markup, details);
  msg_->setText(markup.c_str());
}

void MuMessageBox::setLinkCallback(plat::Markup::LinkCallback* callback) { msg_->setLinkCallback(callback); }

void MuMessageBox::onClick(MuElement* element) {
  // getButton gives 0 for an element that is not one of the bar's buttons, and such clicks are
  // ignored.
  const uint32_t flag = buttons_ ? buttons_->getButton(element) : 0;
  if (!flag)
    return;
  // Cancel and No give false.
  result_ = flag == MuButtonBar::Ok || flag == MuButtonBar::Yes;
  dialog_->setShown(false);
}

void MuMessageBox::onDialogClosed(MuDialog*) {
  if (!buttons_)
    return;
  // Cancel is checked first. An OK/Cancel box closed by its window answers false, an OK-only box
  // answers true, and a Yes/No or buttonless box keeps result_ as it was.
  if (buttons_->getElement(MuButtonBar::Cancel, nullptr))
    result_ = false;
  else if (buttons_->getElement(MuButtonBar::Ok, nullptr))
    result_ = true;
}

}  // namespace zoz
