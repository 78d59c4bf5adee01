// GoogleTest comes before Xlib (see TxTestUtil.h).
#include "../../../tx/tests/WidgetHostTestUtil.h"

#include <X11/keysym.h>

#include <functional>
#include <memory>
#include <string>

#include "loc/Localize.h"
#include "loc/TransMap.h"
#include "plat/ConfigTestGuard.h"
#include "plat/Configuration.h"
#include "plat/Timer.h"
#include "testsupport/Screenshot.h"
#include "tx/TXWindow.h"
#include "ui/UiCatalogue.h"
#include "wvw/WidgetStyle.h"
#include "zoz/MuAboutDialog.h"
#include "zoz/MuButtonBar.h"
#include "zoz/MuMessageBox.h"
#include "zoz/wvw/MuDialogTx.h"
#include "zoz/wvw/MuLayoutWvw.h"
#include "zoz/wvw/ZozWvw.h"
#include "zoz/wvw/tests/BarsTestUtil.h"

namespace {

using zoz::MuDialog;
using zoz::MuDialogTx;
using zoz::MuMessageBox;
using zoz::Point;
using hosttest::Action;

// Starts an action when the dialog first reports its window state, which
// happens inside the modal run (timers armed before the run wait for its end).
struct StartInRun : zoz::MuObserver {
  explicit StartInRun(Action* action) : action(action) {}
  void onEvent(zoz::MuElement*, int code) override {
    if ((code == zoz::kNotifyDialogActive || code == zoz::kNotifyDialogInactive) && !started) {
      started = true;
      action->timer.start(20);
    }
  }
  Action* action;
  bool started = false;
};

// The default style in light or dark mode, and a back-end instance whose
// style is taken from it, for the life of the object.
class Look {
public:
  explicit Look(bool dark) : previous_(zoz::Zoz::currentOrNull()) {
    if (!plat::haveSysColorsImpl())
      plat::setSysColorsImpl(&plat::SysColorsGeneric::instance());
    plat::Configuration::global().setParam("_DarkMode", dark ? "1" : "0", 10);
    wvw::buildDefaultStyle();
    zoz_ = std::make_unique<zoz::ZozWvw>();
    zoz::Zoz::setInstance(zoz_.get());
  }
  ~Look() {
    if (previous_)
      zoz::Zoz::setInstance(previous_);
    zoz_.reset();
    guard_.reset();
    wvw::buildDefaultStyle();
  }
  static const char* name(bool dark) { return dark ? "dark" : "light"; }

private:
  std::unique_ptr<plat::ConfigTestGuard> guard_ = std::make_unique<plat::ConfigTestGuard>();
  zoz::Zoz* previous_;
  std::unique_ptr<zoz::ZozWvw> zoz_;
};

class MessageBoxScreenTest : public txtest::XTest {
protected:
  void SetUp() override {
    txtest::XTest::SetUp();
    hosttest::hasXTest();
    ui::registerTranslations();
    savedInstance_ = zoz::Zoz::currentOrNull();
    zoz::Zoz::setInstance(&zoz::HeadlessUi::instance());
    zoz::muDialogFactory = MuDialogTx::factory;
    zoz::muLayoutFactory = zoz::MuLayoutWvw::factory;
    zoz::muButtonFactory = zoz::MuButtonWvw::factory;
    zoz::muFrameFactory = zoz::MuFrameWvw::factory;
    zoz::muImageFactory = zoz::MuImageWvw::factory;
    zoz::muTextFactory = zoz::MuTextWvw::factory;
    app_ = std::make_unique<barstest::AppName>("WYL Permissions Creator\xc2\xae");
  }
  void TearDown() override {
    app_.reset();
    saved_.install();
    if (savedInstance_)
      zoz::Zoz::setInstance(savedInstance_);
    EXPECT_EQ(tx::getModalWindow(), nullptr);
    txtest::XTest::TearDown();
  }

  static MuDialogTx* window(MuDialog* dialog) { return dynamic_cast<MuDialogTx*>(dialog); }

  // Shows a dialog that does not wait, lets it paint and saves its window.
  void shoot(MuDialog* dialog, const std::string& name) {
    MuDialogTx* d = window(dialog);
    ASSERT_NE(d, nullptr);
    dialog->setShown(true);
    ASSERT_TRUE(pump.until([&] { return hosttest::viewable(d->win()); }));
    pump.run(60);
    const std::string path = testsupport::saveWindowPng(tx::display, d->win(), name);
    EXPECT_FALSE(path.empty());
    dialog->setShown(false);
    pump.run(10);
  }

  // Runs a waiting box; once its window is up, act() gives the answer.
  bool runAnswering(MuMessageBox& box, const std::function<void()>& act) {
    Action answer(act);
    StartInRun starter(&answer);
    box.dialog()->setObserver(&starter, true);
    const bool result = box.run(true);
    box.dialog()->setObserver(&starter, false);
    return result;
  }

  // A real click into the middle of an element.
  static void clickElement(zoz::MuElement* element) {
    const Point p = element->getAbsolutePos();
    const Point size = element->getSize();
    hosttest::click(p.x + size.x / 2, p.y + size.y / 2);
  }

  hosttest::Pump pump;

private:
  zoz::MuFactoryHooks saved_ = zoz::MuFactoryHooks::current();
  zoz::Zoz* savedInstance_ = nullptr;
  std::unique_ptr<barstest::AppName> app_;
};

TEST_F(MessageBoxScreenTest, AWaitingBoxRunsUntilARealClickOrKeyAnswersIt) {
  struct Case {
    uint32_t flags;
    const char* button;  // clicked; null: the Return key
    bool answer;
  };
  for (const Case& c : {Case{0x21, "cancel", false}, Case{0x21, "ok", true}, Case{0x21, nullptr, true},
                        Case{0x121, nullptr, false}, Case{0x24, "no", false}, Case{0x24, "yes", true}}) {
    SCOPED_TRACE(testing::Message() << std::hex << c.flags << " " << (c.button ? c.button : "Return"));
    MuMessageBox box("Overwrite the permissions?", c.flags, nullptr, "Question", true, nullptr);
    MuDialogTx* d = window(box.dialog());
    ASSERT_NE(d, nullptr);
    const bool answer = runAnswering(box, [&] {
      d->takeInputFocus(CurrentTime);
      XSync(tx::display, False);
      if (c.button) {
        clickElement(box.dialog()->find((std::string("main.buttons.") + c.button).c_str()));
      } else {
        const Point o = d->getPos();
        hosttest::moveTo(o.x + 5, o.y + 5);
        hosttest::key(XK_Return, true);
        hosttest::key(XK_Return, false);
      }
    });
    EXPECT_EQ(answer, c.answer);
    EXPECT_FALSE(box.dialog()->isShown());
    EXPECT_EQ(tx::getModalWindow(), nullptr);
  }
}

TEST_F(MessageBoxScreenTest, ClosingTheWindowOfAWaitingBoxAnswersIt) {
  for (uint32_t flags : {0x10u, 0x21u}) {
    MuMessageBox box("Could not write the permissions.", flags, nullptr, nullptr, true, nullptr);
    MuDialogTx* d = window(box.dialog());
    ASSERT_NE(d, nullptr);
    // The window manager's close request, sent by another client.
    EXPECT_EQ(runAnswering(box, [&] { hosttest::sendDeleteWindow(d->win()); }), flags == 0x10u) << flags;
    EXPECT_FALSE(box.dialog()->isShown());
  }
}

TEST_F(MessageBoxScreenTest, ScreenshotsOfEachKindInLightAndDarkMode) {
  struct Kind {
    const char* name;
    uint32_t flags;
    const char* title;
    const char* message;
  };
  const Kind kinds[] = {
      {"error", 0x10, "Error", "Could not read the permissions from the server on display :1."},
      {"warning", 0x30, "Warning", "The server did not confirm the new permissions. They may not be in effect yet."},
      {"question", 0x21, "Question", "Apply the new permissions to the running server?"},
      {"information", 0x40, "Information", "The permissions were saved."},
  };
  for (bool dark : {false, true}) {
    Look look(dark);
    for (const Kind& k : kinds) {
      SCOPED_TRACE(std::string(k.name) + " " + Look::name(dark));
      MuMessageBox box(k.message, k.flags, nullptr, k.title, false, nullptr);
      shoot(box.dialog(), std::string("MuMessageBox-") + k.name + "-" + Look::name(dark));
      // The icon and the buttons lie inside the window.
      const zoz::Size size = box.dialog()->getSize();
      EXPECT_GT(size.y, 60);
      zoz::MuElement* ok = box.buttons()->getElement(zoz::MuButtonBar::Ok, nullptr);
      ASSERT_NE(ok, nullptr);
      EXPECT_LE(ok->getAbsolutePos().y + ok->getSize().y, box.dialog()->getPos().y + size.y);
    }
  }
}

TEST_F(MessageBoxScreenTest, ScreenshotOfAGermanQuestion) {
  loc::TransMap map;
  loc::Localize::instance().setLocales({"de"}, &map);
  {
    MuMessageBox box("M\xc3\xb6" "chten Sie die \xc3\x84nderungen \xc3\xbc" "bernehmen?", 0x24, nullptr, "Frage",
                     false, nullptr);
    EXPECT_STREQ(box.buttons()->getElement(zoz::MuButtonBar::Yes, nullptr)->getLabel(), "Ja");
    EXPECT_STREQ(box.buttons()->getElement(zoz::MuButtonBar::No, nullptr)->getLabel(), "Nein");
    shoot(box.dialog(), "MuMessageBox-question-de");
  }
  loc::Localize::instance().setLocales({"en"}, &map);
}

TEST_F(MessageBoxScreenTest, ScreenshotsOfTheAboutBoxInLightAndDarkMode) {
  for (bool dark : {false, true}) {
    Look look(dark);
    zoz::MuAboutDialog about(nullptr, nullptr, "wylpermissionscreator",
                             "WYL Permissions Creator 0.1 x64 (Dec 12 2026 22:00:00)",
                             "<div>Copyright \xc2\xa9 2026 The WYL authors. All rights reserved.</div>"
                             "<div>See <a href=\"https://example.invalid/acknowledgements\">the "
                             "acknowledgements</a> for the software this program uses.</div>");
    shoot(about.dialog(), std::string("MuAboutDialog-") + Look::name(dark));
    // OK hides it; it can be shown again.
    about.dialog()->setShown(true);
    ASSERT_TRUE(pump.until([&] { return hosttest::viewable(window(about.dialog())->win()); }));
    clickElement(about.dialog()->find("buttons.ok"));
    EXPECT_TRUE(pump.until([&] { return !about.dialog()->isShown(); }));
  }
}

}  // namespace
