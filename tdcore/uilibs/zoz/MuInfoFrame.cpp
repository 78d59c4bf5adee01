/*
 * Builds and drives a notice banner: a frame holding a horizontal split of an icon and a vertical
 * text column, with the message text and, when asked, a gap spacer and a link below it. The
 * constructor builds the tree hidden. setMessage replaces the text, icon and link and shows the
 * frame only for a non-null message, and the destructor removes the frame from the parent. Changes
 * end with a parent relayout so the banner's new size takes effect.
 */
#include "zoz/MuInfoFrame.h"

#include <algorithm>
#include <utility>

#include "os/OpenUrl.h"
#include "plat/DString.h"
#include "zoz/MuFrame.h"
#include "zoz/MuImage.h"
#include "zoz/MuLayout.h"
#include "zoz/MuSpacer.h"
#include "zoz/MuText.h"
#include "zoz/Zoz.h"

namespace zoz {

namespace {

// Lengths of the banner, in eighths of a millimetre.
constexpr int kMarginUnits = 20;
constexpr int kSpacingUnits = 20;
constexpr int kLinkGapUnits = 6;

const Size kNaturalSize(0, 0);

}  // namespace

MuInfoFrame::MuInfoFrame(MuContainer* parent, const char* name, plat::Markup::LinkCallback* owner,
                         uint32_t frameType)
    : owner_(owner), parent_(parent) {
  try {
    build(name, frameType);
  } catch (...) {
    // The destructor will not run: take back what the parent holds already.
    if (frame_)
      parent_->deleteChild(frame_);
    throw;
  }
}

void MuInfoFrame::build(const char* name, uint32_t frameType) {
  frame_ = MuFrame::create(parent_, name, nullptr, frameType);
  frame_->setBackgroundColor("helpBg");
  frame_->setMargin(Size(Zoz::scale(kMarginUnits), Zoz::scale(kMarginUnits)));

  split_ = MuLayout::create(frame_, "split", MuLayout::Horizontal);
  split_->setSpacing(Zoz::scale(kSpacingUnits));
  icon_ = MuImage::create(split_, "icon", iconName(KindSuccess), &kNaturalSize);
  split_->setChildMode(icon_, MuLayout::ModeNatural | MuLayout::AlignStart, 1);

  textColumn_ = MuLayout::create(split_, "textLayout", MuLayout::Vertical);
  textColumn_->setSpacing(0);
  split_->setChildMode(textColumn_, MuLayout::ModeStretch | MuLayout::AlignStart, 1);
  text_ = MuText::create(textColumn_, "text", nullptr, &plat::LinkCbOpenUrl::instance(), false);

  // Stays hidden until setMessage gives it a message.
  frame_->setShown(false);
}

MuInfoFrame::~MuInfoFrame() { parent_->deleteChild(frame_); }

const char* MuInfoFrame::iconName(int kind) {
  switch (kind) {
    case KindSuccess:
      return "infoframe_success";
    case KindWarning:
      return "infoframe_warning";
    case KindError:
      return "infoframe_error";
    case KindLocked:
      return "infoframe_locked";
    case KindDefault:
      return "infoframe_default";
    case KindPreference:
      return "infoframe_preference";
    default:
      return "infoframe_notify";
  }
}

void MuInfoFrame::setMessage(int kind, const char* markup, const char* linkText) {
  plat::DString message;
  // The markup is wrapped in a div with the helpText colour at normal size.
  const plat::Markup::Style style(0, plat::Markup::Style::kNormalSize, 400, "helpText", nullptr);
  plat::Markup::appendDiv(message, 0, &style);
  plat::Markup::appendSized(message, markup, nullptr, plat::Markup::Style::kNormalSize);
  message.append("</div>");
  text_->setText(message.c_str());

  icon_->setImage(iconName(kind), &kNaturalSize);

  // Any link and spacer from an earlier message are deleted, so repeated calls keep at most one of
  // each; std::exchange clears the member before the child goes.
  if (link_)
    textColumn_->deleteChild(std::exchange(link_, nullptr));
  if (spacer_)
    textColumn_->deleteChild(std::exchange(spacer_, nullptr));
  if (linkText) {
    spacer_ = MuSpacer::create(textColumn_, 0, 0);
    // New children are moved so the column reads text, spacer, link; the spacer gets a fixed
    // height of kLinkGapUnits scaled.
    textColumn_->moveChild(spacer_, MuLayout::MoveAfter, text_);
    textColumn_->setChildMode(spacer_, MuLayout::ModeFixed, Zoz::scale(kLinkGapUnits));
    // The link reports clicks to owner_, while the message text opens its links through the URL
    // opener.
    link_ = MuText::create(textColumn_, "link", nullptr, owner_, true);
    const char* name = frame_->getName();
    // The href carries the frame's name so the owner can tell banners apart; an unnamed frame
    // leaves that part empty.
    plat::DString href = plat::DString::format("app://infoframe//%s", name ? name : "");
    plat::DString anchor;
    plat::Markup::appendLink(anchor, linkText, href.c_str(), nullptr);
    link_->setText(anchor.c_str());
    textColumn_->moveChild(link_, MuLayout::MoveAfter, spacer_);
  }

  frame_->setShown(markup != nullptr);
  split_->relayout();
  parent_->relayout();
}

int MuInfoFrame::missingWidth() const {
  int missing = 0;
  // Takes the largest shortfall of the text and the link: a widest broken word of 180 and a width
  // of 150 give 30. Since it starts at 0, the answer is never negative.
  for (MuText* text : {text_, link_}) {
    if (text)
      missing = std::max(missing, text->widestBrokenWord() - text->getSize().x);
  }
  return missing;
}

void MuInfoFrame::setShown(bool show) {
  // An unchanged state returns early, which spares the parent a relayout.
  if (frame_->isShown() == show)
    return;
  frame_->setShown(show);
  parent_->relayout();
}

}  // namespace zoz
