/*
 * Builds the product's about box inside a dialog it owns: a vertical layout holds a row (icon,
 * then text) above an OK button bar. The box observes its own dialog, so onEvent can hide it on OK
 * or load the icon again on kNotifyRefreshImage.
 */
#include "zoz/MuAboutDialog.h"

#include "loc/ArgList.h"
#include "loc/Localize.h"
#include "os/AppInfo.h"
#include "os/OpenUrl.h"
#include "plat/DString.h"
#include "plat/DisplayScale.h"
#include "product/VersionInfo.h"
#include "zoz/MuButtonBar.h"
#include "zoz/MuDialog.h"
#include "zoz/MuImage.h"
#include "zoz/MuLayout.h"
#include "zoz/MuText.h"
#include "zoz/Zoz.h"
#include "zoz/ZozCatalogue.h"

namespace zoz {

namespace {

// Lengths of the box, in eighths of a millimetre (the width at a text size
// of 100 per cent).
constexpr int kWidthUnits = 950;
constexpr int kIconUnits = 96;

}  // namespace

MuAboutDialog::MuAboutDialog(MuDialog* parent, void* extra, const char* imageName)
    : MuAboutDialog(parent, extra, imageName, product::productVersionLine.c_str(),
                    product::productAboutText().c_str()) {}

MuAboutDialog::MuAboutDialog(MuDialog* parent, void* extra, const char* imageName, const char* versionLine,
                             const char* aboutText) {
  const int textSize = plat::textSizeFactor.getInt();
  // The width follows the text size: at 125 per cent it is 125 * 950 / 100 = 1187 units before
  // Zoz::scale. The height passed with AutoHeight is textSize units.
  const Size size(Zoz::scale(textSize * kWidthUnits / 100), Zoz::scale(textSize));
  registerTranslations();
  const plat::String title =
      loc::formatArgs(LOC_TR_RAW("zoz_aboutdlg_title_fmt"), loc::ArgList{os::getAppDisplayNamePlain(false)});
  dialog_.reset(MuDialog::create("aboutdlg", title.c_str(), size,
                                 MuDialog::FixedSize | MuDialog::NoHide | MuDialog::AutoHeight, parent, extra));

  main_ = MuLayout::create(dialog_.get(), nullptr, MuLayout::Vertical);
  row_ = MuLayout::create(main_, nullptr, MuLayout::Horizontal);
  // A null imageName falls back to the name os::getApp returns.
  imageName_ = plat::String::copy(imageName ? imageName : os::getApp(false));
  const Size none(0, 0);
  image_ = MuImage::create(row_, "img", nullptr, &none);
  text_ = MuText::create(row_, "text", nullptr, &plat::LinkCbOpenUrl::instance(), false);
  buttons_ = std::make_unique<MuButtonBar>(main_, MuButtonBar::Ok, true);
  dialog_->setObserver(this, true);
  // Loads the icon once here; later loads come only through kNotifyRefreshImage.
  refreshImage();

  plat::DString markup;
  plat::Markup::appendDiv(markup, 0, nullptr);
  // The version line goes in as text inside its own div, and the about text follows it as markup.
  plat::Markup::appendText(markup, versionLine);
  markup.append("</div>");
  plat::Markup::appendSized(markup, aboutText, nullptr, plat::Markup::Style::kNormalSize);
  text_->setText(markup.c_str());

  // The bar sets Return to OK, but it has no Cancel or No for Escape, so Escape is pointed at OK
  // here.
  dialog_->setKeyElement(MuDialog::KeyEscape, buttons_->getElement(MuButtonBar::Ok, nullptr));

  // The icon keeps its natural size at the start of the row, and the text stretches over the
  // remaining width.
  row_->setChildMode(image_, MuLayout::ModeNatural | MuLayout::AlignStart, 1);
  row_->setSpacing(Zoz::metric(Zoz::DialogMargin));
  row_->setChildMode(text_, MuLayout::ModeStretch, 1);
}

MuAboutDialog::~MuAboutDialog() {
  // Observing stops first, so no event reaches a half-destroyed box. The bar's row sits inside the
  // dialog, so the bar is deleted while the dialog still exists.
  dialog_->setObserver(this, false);
  buttons_.reset();
  dialog_.reset();
}

void MuAboutDialog::onEvent(MuElement* source, int code) {
  if (code == kNotifyClicked && buttons_ && buttons_->getButton(source) != 0)
    dialog_->setShown(false);
  else if (code == kNotifyRefreshImage)
    refreshImage();
}

void MuAboutDialog::refreshImage() {
  const Size size(Zoz::scale(kIconUnits), Zoz::scale(kIconUnits));
  image_->setImage(imageName_.get(), &size);
}

}  // namespace zoz
