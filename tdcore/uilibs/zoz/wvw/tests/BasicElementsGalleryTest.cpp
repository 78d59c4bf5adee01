// Every kind of the static, text, button, frame and image elements in one
// declared dialog, painted without a display in the light and the dark
// style and written as screenshots into the build folder.
#include <gtest/gtest.h>

#include "../../../wvw/tests/ControlTestUtil.h"
#include "BasicElementsTestUtil.h"
#include "plat/ConfigTestGuard.h"
#include "tdutil/NamedImage.h"
#include "zoz/wvw/testsupport/DialogScreenshot.h"
#include "zoz/MuButton.h"
#include "zoz/MuImage.h"
#include "zoz/MuSpacer.h"
#include "zoz/MuStatic.h"
#include "zoz/MuText.h"

namespace gallerytest {

using basictest::HostedDialog;
using zoz::MuButton;
using zoz::MuLayout;
using zoz::MuStatic;
using zoz::Point;
using zoz::Rect;
using zoz::Size;

// The gallery: statics, a text with a link, buttons, the five frames and
// images, in a dialog of 560 x 330.
struct Gallery : HostedDialog {
  // The base constructor creates a 560 x 330 dialog, adds the vertical column and attaches the
  // dialog's content to the in-memory host, so every element below is appended to that column from
  // top to bottom.
  Gallery() : HostedDialog({560, 330}) {
    column->setSpacing(6);
    MuStatic::create(column, "heading", "Basic elements", MuStatic::Heading);
    MuStatic::create(column, "plain",
                     "A plain static wraps its text at the width of the dialog, line after line, "
                     "without cutting a word in two.",
                     MuStatic::Text);
    MuStatic* bold = MuStatic::create(column, "bold", nullptr, MuStatic::Detail);
    bold->setText("A bold detail & <markup> shown literally", true, false);
    MuStatic::create(column, "centred", "Centred text", MuStatic::CenteredText);
    MuStatic* elided = MuStatic::create(column, "elided", nullptr, MuStatic::Text);
    elided->setText(
        "An elided static keeps to one line and ends with an ellipsis when the dialog is too "
        "narrow for the whole of it, as this one is",
        false, true);
    // Clicks on the link are reported to the recorder in links, and shoot checks that record after
    // painting.
    zoz::MuText* text = zoz::MuText::create(column, "text", nullptr, &links, true);
    text->setText(
        "<div>Rich text with <b>bold</b> words and a "
        "<a href=\"https://example.invalid/\">link to a page</a>.</div>");

    MuLayout* buttons = MuLayout::create(column, "buttons", MuLayout::Horizontal);
    buttons->setSpacing(8);
    MuButton::create(buttons, "ok", "&OK", MuButton::Normal, 0, 1);
    MuButton* icon = MuButton::create(buttons, "accept", "Accept", MuButton::Normal, 0, 1);
    icon->setImage("accept", {16, 16}, 0);
    // This is the only button in the row that is given the kDropDown flag.
    MuButton::create(buttons, "more", "More", MuButton::Normal, MuButton::kDropDown, 1);
    MuButton::create(buttons, "about", "About this tool", MuButton::Hyperlink, 0, 1);
    MuButton* imageOnly = MuButton::create(buttons, "user", nullptr, MuButton::Normal, 0, 1);
    imageOnly->setImage("user", {16, 16}, 0);
    MuButton* off = MuButton::create(buttons, "off", "Disabled", MuButton::Normal, 0, 1);
    // It stays disabled, so the screenshot also shows how a disabled button is painted.
    off->setEnabled(false);

    MuLayout* frames1 = MuLayout::create(column, "frames1", MuLayout::Horizontal);
    MuLayout* frames2 = MuLayout::create(column, "frames2", MuLayout::Horizontal);
    frames1->setSpacing(8);
    frames2->setSpacing(8);
    // The element gallery test fills its frame rows through the same helper, so both screenshots
    // show the same frames.
    basictest::addFrameRows(frames1, frames2);

    MuLayout* images = MuLayout::create(column, "images", MuLayout::Horizontal);
    images->setSpacing(8);
    const Size big{32, 32};
    // Each name serves both as the element's path and as the image it shows, and all six images
    // are asked for at 32 x 32.
    for (const char* name :
         {"statusInfo", "statusWarning", "statusError", "statusQuestion", "user", "group"})
      zoz::MuImage::create(images, name, name, &big);
    MuStatic::create(images, "caption", "Images at 32 x 32", MuStatic::Text);
    // The layout is redone once all children exist, so the positions that shoot checks are final.
    dialog->relayout();
  }

  // Paints the window as a dialog window would: its background first.
  void paintWindow() {
    // The colour is read from the content widget's style, so the style that shoot installs decides
    // the background.
    const wvw::WidgetStyle* style = head().content().getStyle();
    // The whole buffer is filled first, so pixels that no widget covers still carry the dialog's
    // background.
    rfb::fillRect(host.buffer, host.buffer.getRect(),
                  style->pixel(host.buffer, wvw::WidgetStyle::kBackground));
    host.paintAll();
  }

  basictest::LinkRecorder links;
};

// This builds one gallery, checks its layout, paints it, saves it under name and clicks its link;
// dark chooses the style.
void shoot(bool dark, const char* name) {
  // Both guards are declared before everything else, so they are destroyed last, after the gallery
  // block has ended.
  plat::ConfigTestGuard guard;
  tdutil::NamedImageCacheTestGuard images;
  wvwtest::setDarkMode(dark);
  zoz::ZozWvw& zoz = zoz::HeadlessUi::instance();
  // The headless layer's own style is kept here and replaced by the default one, and the copy goes
  // back after the inner block.
  const wvw::WidgetStyle saved = *zoz.ownStyle();
  *zoz.ownStyle() = *wvw::getDefaultStyle();
  {
    // The gallery lives only inside this block, so it is destroyed before the saved style is
    // restored.
    Gallery g;
    // Everything fits: nothing overflows its box, the rows lie inside the dialog.
    EXPECT_EQ(zoz::layoutOverflows(g.dialog.get()), "") << name;
    const Size dialogSize = g.dialog->getSize();
    // bottom is the lower edge of the last element checked, and each element must start at or
    // below it. For example, a heading at y 0 with height 20 makes the plain static start at 20 or
    // lower.
    int bottom = 0;
    for (const char* path : {"heading", "plain", "bold", "elided", "text", "buttons", "frames1",
                             "frames2", "images"}) {
      zoz::MuElement* e = g.dialog->find(path);
      ASSERT_NE(e, nullptr) << path;
      const Point at = e->getAbsolutePos();
      EXPECT_GE(at.y, bottom) << path;
      bottom = at.y + e->getSize().y;
      // Only the right edge is compared with the dialog's width, and the left edge is not checked.
      EXPECT_LE(at.x + e->getSize().x, dialogSize.x) << path;
    }
    // After the loop, bottom is the lower edge of the images row, which has to fit within the
    // height of 330.
    EXPECT_LE(bottom, dialogSize.y) << name;
    g.paintWindow();
    g.host.savePng(name);
    // The link in the text answers the pointer.
    EXPECT_TRUE(g.dialog->find("text")->action("click", "0"));
    EXPECT_EQ(g.links.hrefs, std::vector<std::string>{"https://example.invalid/"});
  }
  *zoz.ownStyle() = saved;
  // Dark mode is switched off whichever mode was asked for, so the next call starts in the light
  // style.
  wvwtest::setDarkMode(false);
}

// Each call sets up and restores its own style, so the two PNGs differ only in the mode.
TEST(BasicElementsGalleryTest, LightAndDarkScreenshots) {
  shoot(false, "BasicElements-light");
  shoot(true, "BasicElements-dark");
}

}  // namespace gallerytest
