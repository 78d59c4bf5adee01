// GoogleTest comes before Xlib (see TxTestUtil.h).
#include "WidgetScreenTestUtil.h"

#include <X11/keysym.h>

#include "wvw/WLabelWidget.h"

namespace {

using rfb::Point;
using rfb::Rect;
using screentest::StyleMode;

// A labelled choice of four schemes across a 300 x 44 window.
class WChoiceScreenTest : public screentest::ScreenTest {
protected:
  // Any earlier field is taken off the canvas before it is replaced, so build() can run once per
  // mode in the screenshot loop. Items get ids 1 to 4 and id 1 ("System") starts selected. The
  // doubled ampersand shows as one in the text, as the editable test's "Fourth & last" expects.
  void build(bool editable = false) {
    if (field)
      canvas.removeChild(field.get());
    field = std::make_unique<wvw::WLabelChoice>("Scheme:", editable, 255);
    const char* names[] = {"System", "CloudSso", "Other", "Fourth && last"};
    for (int i = 0; i < 4; i++)
      choice().addItem(i + 1, names[i]);
    choice().setSelectedId(1);
    canvas.addChildRect(field.get(), Rect(8, 8, 292, 36), nullptr);
  }
  // The base teardown closes popups and the window first; only then is the field detached and
  // freed.
  void TearDown() override {
    ScreenTest::TearDown();
    if (field)
      canvas.removeChild(field.get());
    field.reset();
  }
  wvw::WChoice& choice() { return field->choice(); }
  // An ASSERT failure here only leaves this helper, so the calling test goes on with the list
  // possibly closed.
  void clickButton() {
    clickOn(&choice().button(), {5, 5});
    ASSERT_TRUE(pump.until([&] { return choice().list().isAttached(); }));
  }

  std::unique_ptr<wvw::WLabelChoice> field;
};

TEST_F(WChoiceScreenTest, TheListOpensBelowTheChoiceAndAClickChooses) {
  build();
  openWindow({300, 44});
  clickButton();
  wvw::WRootMenu& list = choice().list();
  // The list opens flush below the choice, with the same left edge.
  EXPECT_EQ(screenPos(&list), screenPos(&choice()) + Point(0, choice().height()));
  const Rect r = list.childRect(list.items()[2]);
  // A point 10 px right and 4 px down inside the third row ("Other", id 3) picks that row.
  clickOn(&list, {r.x1 + 10, r.y1 + 4});
  EXPECT_TRUE(pump.until([&] { return !list.isAttached(); }));
  EXPECT_STREQ(choice().getText(), "Other");
  EXPECT_EQ(choice().getSelectedId(), 3);
}

TEST_F(WChoiceScreenTest, KeysInTheOpenListChooseAndEscapeCloses) {
  build();
  openWindow({300, 44});
  clickButton();
  // From "System", two Downs highlight "Other" and Return chooses it.
  key(XK_Down);
  key(XK_Down);
  key(XK_Return);
  EXPECT_TRUE(pump.until([&] { return !choice().list().isAttached(); }));
  EXPECT_STREQ(choice().getText(), "Other");
  clickButton();
  key(XK_Down);
  // Escape closes the list after Down moved the highlight, yet the text stays "Other".
  key(XK_Escape);
  EXPECT_TRUE(pump.until([&] { return !choice().list().isAttached(); }));
  EXPECT_STREQ(choice().getText(), "Other");
  // A press outside closes the list without a choice.
  clickButton();
  // This point lies outside both the 300 x 44 window and the list.
  hosttest::click(1200, 900);
  EXPECT_TRUE(pump.until([&] { return !choice().list().isAttached(); }));
  EXPECT_STREQ(choice().getText(), "Other");
}

TEST_F(WChoiceScreenTest, UpAndDownInAnEditableChoiceStepThroughTheItems) {
  build(true);
  openWindow({300, 44});
  clickOn(&choice().field(), {5, 5});
  ASSERT_TRUE(choice().field().hasFocus());
  // Down steps from "System" to "CloudSso". The two Ups go back to "System" and then wrap to the
  // last item.
  key(XK_Down);
  EXPECT_STREQ(choice().getText(), "CloudSso");
  key(XK_Up);
  key(XK_Up);
  EXPECT_STREQ(choice().getText(), "Fourth & last");
  // The whole text is selected, so typing replaces it.
  ASSERT_TRUE(txtest::xdotool({"type", "Sys"}));
  // Typed keys arrive asynchronously, so the test polls until the text matches.
  EXPECT_TRUE(pump.until([&] { return std::string(choice().getText()) == "Sys"; }));
}

TEST_F(WChoiceScreenTest, ScreenshotsOfTheOpenListInLightAndDarkMode) {
  for (bool dark : {false, true}) {
    SCOPED_TRACE(StyleMode::name(dark));
    StyleMode mode(dark);
    build();
    openWindow({300, 44});
    clickButton();
    key(XK_Down);
    wvw::WRootMenu& list = choice().list();
    const Point l = screenPos(&list);
    screenshot(std::string("WChoice-list-") + StyleMode::name(dark),
               Rect(0, 0, 300, l.y + list.height() + 8));
    key(XK_Escape);
    EXPECT_TRUE(pump.until([&] { return !list.isAttached(); }));
    // The window is closed so the next mode opens a fresh one.
    closeWindow();
  }
}

}  // namespace
