/*
 * Tests the about box: an icon and a text side by side in a row, above a button bar with a single
 * OK button. It starts hidden, takes its title from the locale and scales its size with the text
 * size factor and ppmm. It reads the product texts once, hides on OK, Return, Escape or close, and
 * registers nothing when its construction fails. The fixture registers translations and sets up
 * headless elements and an application name before every test. make() passes the fixed version
 * line and about text, so label and dump checks can compare exact strings.
 */
#include "zoz/MuAboutDialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "loc/Localize.h"
#include "loc/TransMap.h"
#include "os/OpenUrl.h"
#include "plat/ConfigTestGuard.h"
#include "plat/Configuration.h"
#include "plat/Exception.h"
#include "product/VersionInfo.h"
#include "ui/UiCatalogue.h"
#include "zoz/MuButtonBar.h"
#include "zoz/MuDialog.h"
#include "zoz/MuImage.h"
#include "zoz/MuLayout.h"
#include "zoz/MuText.h"
#include "zoz/wvw/tests/BarsTestUtil.h"

namespace zoz {
namespace {

using barstest::AppName;
using barstest::dumpTree;

// The version line contains <, > and &, so the markup check can show that it is escaped.
constexpr const char* kVersionLine = "WYL Permissions Creator 1.2 <beta> & co x64 (Dec 12 2026 10:00:00)";
// The about text is already markup and is expected to appear in the label unchanged.
constexpr const char* kAboutText = "<div>Copyright &#169; 2026 <a href=\"https://example.invalid/\">Example</a></div>";
// The text element's markup made of the two.
constexpr const char* kMarkup =
    "<div style=\"text-align:left\">"
    "WYL Permissions Creator 1.2 &lt;beta&gt; &amp; co x64 (Dec 12 2026 10:00:00)</div>"
    "<div>Copyright &#169; 2026 <a href=\"https://example.invalid/\">Example</a></div>";

class AboutFixture : public ::testing::Test {
protected:
  AboutFixture() { ui::registerTranslations(); }
  std::unique_ptr<MuAboutDialog> make(const char* imageName = "wylpermissionscreator") {
    return std::make_unique<MuAboutDialog>(nullptr, nullptr, imageName, kVersionLine, kAboutText);
  }
  // The cast relies on the headless elements creating HeadlessDialog instances.
  static HeadlessDialog* headless(MuAboutDialog& about) { return static_cast<HeadlessDialog*>(about.dialog()); }

  plat::ConfigTestGuard config;
  barstest::HeadlessElements elements;
  AppName app{"WYL Permissions Creator\xc2\xae"};
};

TEST_F(AboutFixture, IsBuiltHiddenWithIconTextAndOneOkButton) {
  auto about = make();
  EXPECT_FALSE(about->dialog()->isShown());
  EXPECT_STREQ(headless(*about)->getTitle(), "WYL Permissions Creator - About");
  EXPECT_EQ(about->dialog()->getDialogFlags(), 0x43u);
  EXPECT_STREQ(about->dialog()->getName(), "aboutdlg");
  MuElement* ok = about->buttons()->getElement(MuButtonBar::Ok, nullptr);
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(about->dialog()->getKeyElement(MuDialog::KeyReturn), ok);
  EXPECT_EQ(about->dialog()->getKeyElement(MuDialog::KeyEscape), ok);
  EXPECT_EQ(about->text()->getLinkCallback(), &plat::LinkCbOpenUrl::instance());
  EXPECT_FALSE(about->text()->isSelectable());
  EXPECT_EQ(about->row()->getChildMode(about->image()), 0x10u);
  EXPECT_EQ(about->row()->getChildMode(about->text()), 0x2u);
  EXPECT_EQ(about->row()->getSpacing(), 8);

  about->dialog()->setShown(true);
  // The dialog is 475 wide (950 units) and fitted to its content: the
  // 48-pixel icon at the top left, the text 8 pixels right of it, the OK
  // button below.
  EXPECT_EQ(dumpTree(about->dialog()),
            "[] dialog\n"
            "shown 1\nenabled 1\nlocked 0\npos 0,0\nsize 475,100\n"
            "element Dialog\nfixedsize 1\ndisableclose 0\nnohide 1\nmodal 0\nabsfixedsize 0\n"
            "[] layout\n"
            "shown 1\nenabled 1\nlocked 0\npos 8,8\nsize 459,84\n"
            "element Layout\ntype Vertical\n"
            "[] layout\n"
            "shown 1\nenabled 1\nlocked 0\npos 0,0\nsize 459,52\n"
            "element Layout\ntype Horizontal\n"
            "[img] image\n"
            "shown 1\nenabled 1\nlocked 0\npos 0,0\nsize 48,48\n"
            "element Image\nvalue wylpermissionscreator\nimSize 48,48\n"
            "[text] text\n"
            "shown 1\nenabled 1\nlocked 0\npos 56,0\nsize 403,52\n"
            "label <div style=\"text-align:left\">WYL Permissions Creator 1.2 &lt;beta&gt; &amp; co x64 "
            "(Dec 12 2026 10:00:00)</div><div>Copyright &#169; 2026 "
            "<a href=\"https://example.invalid/\">Example</a></div>\n"
            "element Text\n"
            "0 https://example.invalid/\n"
            "[buttons] layout\n"
            "shown 1\nenabled 1\nlocked 0\npos 0,60\nsize 459,24\n"
            "element Layout\ntype Horizontal\n"
            "[buttons] spacer\n"
            "0,0 383x24\n"
            "[buttons.ok] button\n"
            "shown 1\nenabled 1\nlocked 0\npos 391,0\nsize 68,24\nlabel OK\n"
            "element Button\ntype Normal\n");
}

TEST_F(AboutFixture, TheVersionLineIsPlainTextAndTheAboutTextMarkup) {
  auto about = make();
  // The label is the escaped version line in a left-aligned div, followed by the about text as
  // given.
  EXPECT_STREQ(about->text()->getLabel(), kMarkup);
  // links() lists the href of each anchor found in the markup, here one.
  EXPECT_EQ(about->text()->links(), std::vector<std::string>{"https://example.invalid/"});
}

// Without texts given, the box reads the product's, once: a later rebuild of
// them does not reach a box that exists.
TEST_F(AboutFixture, TheProductsTextsAreReadOnceAtConstruction) {
  const std::string savedLine = product::productVersionLine.c_str();
  const std::string savedAbout = product::productAboutText().c_str();
  product::setProductText(product::productVersionLine, kVersionLine);
  product::setProductAboutText(kAboutText);
  // Without version line, about text or image name, the constructor reads the product texts set
  // just above.
  auto about = std::make_unique<MuAboutDialog>(nullptr, nullptr, nullptr);
  product::setProductText(product::productVersionLine, "WYL Permissions Creator 2.0");
  product::setProductAboutText("<div>Rebuilt</div>");
  EXPECT_STREQ(about->text()->getLabel(), kMarkup);
  EXPECT_STREQ(about->imageName(), "WylTool");
  product::setProductText(product::productVersionLine, savedLine.c_str());
  product::setProductAboutText(savedAbout.c_str());
}

TEST_F(AboutFixture, SizeFollowsTextSizeFactorAndPpmm) {
  struct Case {
    const char* textSize;
    const char* ppmm;
    Size size;
    int icon;
  };
  // Size scales with both factors and the icon with ppmm only. At 100% and 4 ppmm the box is 475 x
  // 50. At 150% it is 713 x 75 (712.5 rounded up). Doubling ppmm to 8 gives 950 x 100 with a
  // 96-pixel icon, and both changes together give 1425 x 150.
  for (const Case& c : {Case{"100", "4", {475, 50}, 48}, Case{"150", "4", {713, 75}, 48},
                        Case{"100", "8", {950, 100}, 96}, Case{"150", "8", {1425, 150}, 96}}) {
    // Labels each iteration's failures with its text size and ppmm.
    SCOPED_TRACE(std::string(c.textSize) + " " + c.ppmm);
    plat::Configuration::global().setParam("TextSizeFactor", c.textSize, 10);
    plat::Configuration::global().setParam("ppmm", c.ppmm, 10);
    auto about = make();
    // Before showing fits the height.
    EXPECT_EQ(about->dialog()->getSize(), c.size);
    EXPECT_EQ(about->image()->getImageSize(), Size(c.icon, c.icon));
  }
}

TEST_F(AboutFixture, TheIconFollowsPpmmWhenAskedWithCode7) {
  auto about = make();
  EXPECT_EQ(about->image()->getImageSize(), Size(48, 48));
  plat::Configuration::global().setParam("ppmm", "6", 10);
  // Changing ppmm alone does not touch an existing icon.
  EXPECT_EQ(about->image()->getImageSize(), Size(48, 48));
  about->dialog()->notify(about->dialog(), MuAboutDialog::kNotifyRefreshImage);
  EXPECT_EQ(about->image()->getImageSize(), Size(72, 72));
  EXPECT_STREQ(about->image()->getImageName(), "wylpermissionscreator");
}

TEST_F(AboutFixture, WithoutAnImageNameTheIconIsTheApplicationsName) {
  // With a null image name, the box's image name and the icon shown both fall back to "WylTool".
  auto about = make(nullptr);
  EXPECT_STREQ(about->imageName(), "WylTool");
  EXPECT_STREQ(about->image()->getImageName(), "WylTool");
}

TEST_F(AboutFixture, OkReturnAndEscapeHideTheBoxAndLeaveItIntact) {
  auto about = make();
  const std::string before = about->text()->getLabel();
  struct Way {
    const char* what;
    std::function<void()> act;
  };
  MuElement* ok = about->dialog()->find("buttons.ok");
  ASSERT_NE(ok, nullptr);
  // Each way must report itself handled and hide the box. The loop shows the box again before each
  // way.
  const Way ways[] = {
      {"ok", [&] { EXPECT_TRUE(ok->action("click", nullptr)); }},
      {"return", [&] { EXPECT_TRUE(about->dialog()->handleKey(MuDialog::KeyReturn)); }},
      {"escape", [&] { EXPECT_TRUE(about->dialog()->handleKey(MuDialog::KeyEscape)); }},
      {"close", [&] { EXPECT_TRUE(about->dialog()->close()); }},
  };
  for (const Way& way : ways) {
    about->dialog()->setShown(true);
    EXPECT_TRUE(about->dialog()->isShown()) << way.what;
    way.act();
    EXPECT_FALSE(about->dialog()->isShown()) << way.what;
    // Hiding must not rebuild anything: the label and the same OK element survive every round.
    EXPECT_EQ(about->text()->getLabel(), before) << way.what;
    EXPECT_EQ(about->dialog()->find("buttons.ok"), ok) << way.what;
  }
}

TEST_F(AboutFixture, OtherEventsLeaveTheBoxShown) {
  auto about = make();
  about->dialog()->setShown(true);
  // A click on the text, a change and an activation are passed to the dialog; none of them may
  // hide the box.
  about->dialog()->notify(about->text(), kNotifyClicked);
  about->dialog()->notify(about->dialog(), kNotifyChanged);
  about->dialog()->notify(about->dialog(), kNotifyDialogActive);
  EXPECT_TRUE(about->dialog()->isShown());
}

TEST_F(AboutFixture, TheTitleFollowsTheLocale) {
  loc::TransMap map;
  // An empty TransMap is passed, yet the title changes, so the German word comes from the
  // translations registered in the fixture.
  loc::Localize::instance().setLocales({"de"}, &map);
  {
    auto about = make();
    EXPECT_STREQ(headless(*about)->getTitle(), "WYL Permissions Creator - Info");
  }
  loc::Localize::instance().setLocales({"en"}, &map);
}

TEST_F(AboutFixture, AFailedConstructionLeavesNoDialog) {
  const size_t registered = Zoz::instance()->registry().size();
  // With no button factory, construction must fail on the assertion naming it.
  muButtonFactory = nullptr;
  try {
    make();
    FAIL() << "built without a button hook";
  } catch (const plat::AssertionFail& e) {
    EXPECT_STREQ(e.expression(), "muButtonFactory");
  }
  EXPECT_EQ(Zoz::instance()->registry().size(), registered);
}

}  // namespace
}  // namespace zoz
