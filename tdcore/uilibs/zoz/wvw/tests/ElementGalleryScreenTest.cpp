// Every element kind of the tool's dialogs in one real dialog window
// (zoz::MuDialogTx on a test Xvfb), in the light and the dark style, saved as
// <build>/screenshots/ElementGallery-light.png and -dark.png: statics of each
// kind, a rich text with a link, push, link and image buttons, checks (also
// indeterminate and radios), choices, edits (with a placeholder, a password),
// a list with icons and a selected row, each frame type, images, an info
// banner, a scroll area and the dialog's button bar.
//
// GoogleTest comes before Xlib (see TxTestUtil.h); this file is kept out of
// the unity batches.
#include "../../../tx/tests/WidgetHostTestUtil.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "WindowTestUtil.h"
#include "tdutil/NamedImage.h"
#include "zoz/MuButton.h"
#include "zoz/MuButtonBar.h"
#include "zoz/MuCheck.h"
#include "zoz/MuChoice.h"
#include "zoz/MuEdit.h"
#include "zoz/MuFrame.h"
#include "zoz/MuImage.h"
#include "zoz/MuInfoFrame.h"
#include "zoz/MuLayout.h"
#include "zoz/MuList.h"
#include "zoz/MuScroll.h"
#include "zoz/MuStatic.h"
#include "zoz/MuText.h"
#include "zoz/wvw/testsupport/DialogScreenshot.h"

namespace {

using screentest::Look;
using zoz::MuButton;
using zoz::MuCheck;
using zoz::MuDialog;
using zoz::MuElement;
using zoz::MuFrame;
using zoz::MuLayout;
using zoz::MuStatic;
using zoz::Point;
using zoz::Size;

// The gallery dialog: an info banner across the top, two columns below it
// (texts, buttons, frames and images on the left; value elements, the list
// and a scroll area on the right) and the button bar at the bottom.
class Gallery {
public:
  Gallery() {
    dialog.reset(MuDialog::create("gallery", "Element gallery", {820, 560}, 0, nullptr, nullptr));
    const int gap = zoz::Zoz::metric(zoz::Zoz::DialogMargin);
    MuLayout* main = MuLayout::create(dialog.get(), "main", MuLayout::Vertical);
    main->setSpacing(gap / 2);
    info = std::make_unique<zoz::MuInfoFrame>(main, "info", &links, MuFrame::Plain);
    info->setMessage(zoz::MuInfoFrame::KindWarning,
                     "The server on display :1 did not confirm the <b>last change</b>.", "Send it again");
    MuLayout* columns = MuLayout::create(main, "columns", MuLayout::Horizontal);
    columns->setSpacing(gap);
    main->setChildMode(columns, MuLayout::ModeStretch, 1);
    MuLayout* left = MuLayout::create(columns, "left", MuLayout::Vertical);
    MuLayout* right = MuLayout::create(columns, "right", MuLayout::Vertical);
    columns->setChildMode(left, MuLayout::ModeStretch, 1);
    columns->setChildMode(right, MuLayout::ModeStretch, 1);
    left->setSpacing(gap / 2);
    right->setSpacing(gap / 2);
    buildTexts(left);
    buildButtons(left);
    buildFrames(left);
    buildImages(left);
    buildValues(right);
    buildList(right);
    buildScroll(right);
    bar = std::make_unique<zoz::MuButtonBar>(dialog.get(), zoz::MuButtonBar::Ok | zoz::MuButtonBar::Cancel |
                                                               zoz::MuButtonBar::Apply,
                                             true);
  }
  ~Gallery() {
    bar.reset();
    info.reset();
    dialog.reset();
  }

  std::unique_ptr<MuDialog> dialog;
  std::unique_ptr<zoz::MuInfoFrame> info;
  std::unique_ptr<zoz::MuButtonBar> bar;
  basictest::LinkRecorder links;

private:
  void buildTexts(MuLayout* column) {
    MuStatic::create(column, "heading", "Statics and texts", MuStatic::Heading);
    MuStatic::create(column, "plain",
                     "A plain static wraps its text at the width of its column, line after line, "
                     "without cutting a word in two.",
                     MuStatic::Text);
    MuStatic::create(column, "leftText", "Left-aligned text", MuStatic::LeftText);
    MuStatic::create(column, "centred", "Centred text", MuStatic::CenteredText);
    MuStatic::create(column, "rightText", "Right-aligned text", MuStatic::RightText);
    MuStatic::create(column, "detail", "Detail: <markup> & signs shown literally", MuStatic::Detail);
    MuStatic::create(column, "selectable", "Selectable: WYL-7F3A-19C2", MuStatic::Selectable);
    MuStatic* elided = MuStatic::create(column, "elided", nullptr, MuStatic::Text);
    elided->setText("An elided static keeps to one line and ends with an ellipsis when its column is too narrow",
                    false, true);
    zoz::MuText* text = zoz::MuText::create(column, "text", nullptr, &links, true);
    text->setText(
        "<div>Rich text with <b>bold</b> words and a <a href=\"https://example.invalid/\">link to a "
        "page</a>.</div>");
  }

  void buildButtons(MuLayout* column) {
    MuLayout* row = MuLayout::create(column, "buttons", MuLayout::Horizontal);
    row->setSpacing(zoz::Zoz::metric(zoz::Zoz::DialogMargin) / 2);
    MuButton::create(row, "push", "&Push", MuButton::Normal, 0, 1);
    MuButton* icon = MuButton::create(row, "accept", "Accept", MuButton::Normal, 0, 1);
    icon->setImage("accept", {16, 16}, 0);
    MuButton::create(row, "more", "More", MuButton::Normal, MuButton::kDropDown, 1);
    MuButton* imageOnly = MuButton::create(row, "user", nullptr, MuButton::Normal, 0, 1);
    imageOnly->setImage("user", {16, 16}, 0);
    MuButton* off = MuButton::create(row, "off", "Disabled", MuButton::Normal, 0, 1);
    off->setEnabled(false);
    // A link is as wide as its caption, at the start of the column.
    MuButton* link = MuButton::create(column, "link", "About this tool", MuButton::Hyperlink, 0, 0);
    column->setChildMode(link, MuLayout::ModeNatural | MuLayout::AlignStart, 1);
  }

  void buildFrames(MuLayout* column) {
    MuLayout* frames1 = MuLayout::create(column, "frames1", MuLayout::Horizontal);
    MuLayout* frames2 = MuLayout::create(column, "frames2", MuLayout::Horizontal);
    frames1->setSpacing(zoz::Zoz::metric(zoz::Zoz::DialogMargin) / 2);
    frames2->setSpacing(zoz::Zoz::metric(zoz::Zoz::DialogMargin) / 2);
    basictest::addFrameRows(frames1, frames2);
  }

  void buildImages(MuLayout* column) {
    MuLayout* images = MuLayout::create(column, "images", MuLayout::Horizontal);
    images->setSpacing(zoz::Zoz::metric(zoz::Zoz::DialogMargin) / 2);
    const Size big{32, 32};
    for (const char* name : {"statusInfo", "statusWarning", "statusError", "statusQuestion", "group"})
      zoz::MuImage::create(images, name, name, &big);
    MuStatic* caption = MuStatic::create(images, "caption", "Images at 32 x 32", MuStatic::Text);
    images->setChildMode(caption, MuLayout::ModeStretch | MuLayout::AlignCentre, 1);
  }

  void buildValues(MuLayout* column) {
    MuStatic::create(column, "heading", "Values", MuStatic::Heading);
    MuCheck* allow = MuCheck::create(column, "allow", "&Allow reading", MuCheck::kNormal, nullptr, nullptr);
    MuCheck* deny = MuCheck::create(column, "deny", "Deny writing (not set here)", MuCheck::kNormal, nullptr, nullptr);
    MuCheck::create(column, "off", "Not allowed", MuCheck::kNormal, nullptr, nullptr);
    MuLayout* radios = MuLayout::create(column, "radios", MuLayout::Horizontal);
    radios->setSpacing(zoz::Zoz::metric(zoz::Zoz::DialogMargin));
    MuCheck* user = MuCheck::create(radios, "user", "User", MuCheck::kRadio, nullptr, nullptr);
    MuCheck::create(radios, "group", "Group", MuCheck::kRadio, user, nullptr);
    MuCheck::create(radios, "everybody", "Everybody", MuCheck::kRadio, user, nullptr);
    allow->setValue(true);
    deny->setIndeterminate();
    user->setValue(true);

    zoz::MuChoice* level = zoz::MuChoice::create(column, "level", "Level:", 0);
    level->addItem(1, "Full control");
    level->addItem(2, "View only");
    level->setSelected(1);
    zoz::MuEdit* name = zoz::MuEdit::create(column, "name", "Name:", zoz::MuEdit::kText, 0);
    name->setText("alice:rwx");
    zoz::MuEdit* hint = zoz::MuEdit::create(column, "hint", "Group:", zoz::MuEdit::kText, 0);
    hint->setPlaceholder("name of a group");
    zoz::MuEdit* password = zoz::MuEdit::create(column, "password", "Password:", zoz::MuEdit::kPassword, 0);
    password->setText("secret");
    // The dialog opens with the focus in the first edit.
    dialog->setFocusElement(name);
    // One caption width for the labelled controls (it includes the gap).
    MuElement* const labelled[] = {level, name, hint, password};
    int caption = 0;
    for (MuElement* e : labelled)
      caption = std::max(caption, e->captionWidth());
    for (MuElement* e : labelled)
      e->setLabelWidths(caption + zoz::Zoz::metric(zoz::Zoz::LabelGap), -1);
  }

  void buildList(MuLayout* column) {
    zoz::MuList* list = zoz::MuList::create(column, "principals", zoz::MuList::kShowHeader | 0x8, nullptr);
    list->addColumn(1, zoz::MuList::kImageColumn, nullptr, -1);
    list->addColumn(2, zoz::MuList::kTextColumn, "Name", -1);
    list->addRow(-1, {"user", "alice"});
    list->addRow(-1, {"group", "%staff"});
    list->addRow(-1, {"global", "Everybody"});
    list->addRow(-1, {"user", "bob"});
    list->setSelected(1);
    column->setChildMode(list, MuLayout::ModeStretch, 1);
  }

  void buildScroll(MuLayout* column) {
    zoz::MuScroll* scroll =
        zoz::MuScroll::create(column, "scroll", zoz::MuScroll::ScrollVertical | zoz::MuScroll::Bordered);
    scroll->setMaxSize({10000, 90});
    // As the dialogs do it: a frame, for the margin, holding the content.
    MuFrame* frame = MuFrame::create(scroll, "frame", nullptr, MuFrame::Plain);
    MuLayout* content = MuLayout::create(frame, "content", MuLayout::Vertical);
    for (int i = 1; i <= 6; i++) {
      const std::string line = "Line " + std::to_string(i) + " of a scroll area taller than its room";
      MuStatic::create(content, ("line" + std::to_string(i)).c_str(), line.c_str(), MuStatic::Text);
    }
  }
};

class ElementGalleryScreenTest : public screentest::WindowTest {};

TEST_F(ElementGalleryScreenTest, EveryElementKindInOneDialogInLightAndDarkMode) {
  rfb::u32 background[2] = {};
  for (bool dark : {false, true}) {
    SCOPED_TRACE(Look::name(dark));
    Look look(dark);
    tdutil::NamedImageCacheTestGuard images;
    Gallery g;
    showAndPaint(g.dialog.get());
    zoz::MuDialogTx* d = window(g.dialog.get());
    // Everything fits: nothing overflows its box, and every element of the
    // columns and the bar lies inside the window.
    EXPECT_EQ(zoz::layoutOverflows(g.dialog.get()), "");
    const Size size = g.dialog->getSize();
    for (const char* path : {"main.info", "main.columns.left.images", "main.columns.right.scroll",
                             "main.columns.left.link", "buttons.layout.ok"}) {
      MuElement* e = g.dialog->find(path);
      ASSERT_NE(e, nullptr) << path;
      const Point at = e->getAbsolutePos() - g.dialog->getAbsolutePos();
      EXPECT_GE(at.x, 0) << path;
      EXPECT_GE(at.y, 0) << path;
      EXPECT_LE(at.x + e->getSize().x, size.x) << path;
      EXPECT_LE(at.y + e->getSize().y, size.y) << path;
    }
    const testsupport::Screenshot shot = testsupport::grabWindow(tx::display, d->win());
    testsupport::savePng(shot, std::string("ElementGallery-") + Look::name(dark));
    // The links are drawn in the style's link colour.
    const plat::Color link = d->style()->colours[wvw::WidgetStyle::kLink];
    const auto rgb = static_cast<rfb::u32>((link.red << 16) | (link.green << 8) | link.blue);
    EXPECT_GT(std::count(shot.pixels.begin(), shot.pixels.end(), rgb), 100);
    background[dark ? 1 : 0] = shot.at(size.x - 2, size.y / 2);
    g.dialog->setShown(false);
    pump.run(10);
  }
  EXPECT_NE(background[0], background[1]);
}

}  // namespace
