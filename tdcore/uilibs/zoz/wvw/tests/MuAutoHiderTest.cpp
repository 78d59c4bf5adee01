// The auto-hider on the test Xvfb: its framed dialog, the dialog operations
// it passes on, sliding out and in with the real pointer inside a parent
// window, the owner's callback, and going back to the root.
#include "WindowElementsXTestUtil.h"

#include "../../tests/ZozTestUtil.h"
#include "wvw/WDialogBorder.h"
#include "zoz/MuAutoHider.h"

namespace {

using namespace windowtest;
using zoz::MuAutoHider;
using zoz::MuAutoHiderTx;

// Logs "start show", "end hide", ... and the hider of the last report.
struct Slides : ui::AutoHider::Callback {
  void slideChanged(bool started, bool showing, ui::AutoHider* h) override {
    log.push_back(std::string(started ? "start " : "end ") + (showing ? "show" : "hide"));
    hider = h;
  }
  std::vector<std::string> log;
  ui::AutoHider* hider = nullptr;
};

struct PressHook : MuDialog::ButtonDownHook {
  bool buttonDown(MuDialog*) override { return false; }
};

// A 400 x 300 host dialog at (200, 200); the strip is 100 x 30 at its top
// edge with 4 pixels left in sight.
class MuAutoHiderTest : public WindowElementsXTest {
protected:
  void SetUp() override {
    WindowElementsXTest::SetUp();
    host = make("host", {400, 300});
    showAt(host, {200, 200});
  }
  void TearDown() override {
    hider.reset();
    WindowElementsXTest::TearDown();
  }
  MuAutoHiderTx* makeHider(ui::AutoHider::Callback* callback) {
    hider.reset(MuAutoHider::create("strip", {100, 30}, ui::AutoHider::kTop, 4, callback));
    auto* tx = dynamic_cast<MuAutoHiderTx*>(hider.get());
    EXPECT_NE(tx, nullptr);
    return tx;
  }
  tx::TXWindow* stripWindow() { return static_cast<tx::TXWindow*>(hider->getWindow()); }
  // The strip's place inside the host, as the server has it.
  Point stripOrigin() {
    Window rootReturn;
    int x = 0, y = 0;
    unsigned w, h, border, depth;
    XGetGeometry(tx::display, stripWindow()->win(), &rootReturn, &x, &y, &w, &h, &border, &depth);
    return {x, y};
  }
  // Moves the pointer to p inside the host and waits for the slide to end
  // at progress (0 shown, 1 hidden).
  bool pointAndWait(Point p, double progress) {
    const Point o = host->getPos();
    hosttest::moveTo(o.x + p.x, o.y + p.y);
    return pump.until([&] {
      return !hider->getHider()->isSliding() && hider->getHider()->getProgress() == progress;
    });
  }

  MuDialogTx* host = nullptr;
  std::unique_ptr<MuAutoHider> hider;
};

TEST_F(MuAutoHiderTest, CreatorMakesAFramedHiddenDialogAndAnEngineOnItsWindow) {
  Slides slides;
  MuAutoHiderTx* h = makeHider(&slides);
  auto* dialog = dynamic_cast<MuDialogTx*>(h->getDialog());
  ASSERT_NE(dialog, nullptr);
  EXPECT_STREQ(dialog->getName(), "strip");
  EXPECT_EQ(dialog->getDialogFlags(), MuDialog::Border);
  EXPECT_NE(dialog->border(), nullptr);
  EXPECT_EQ(dialog->getOwnerWindow(), nullptr);
  EXPECT_EQ(dialog->getSize(), Size(100, 30));
  EXPECT_FALSE(dialog->isShown());
  EXPECT_EQ(h->getWindow(), dialog->getWindow());
  EXPECT_EQ(h->getHider(), &h->engine());
  EXPECT_EQ(h->engine().getWindow(), stripWindow());
  EXPECT_EQ(h->engine().getEdge(), ui::AutoHider::kTop);
  EXPECT_EQ(h->engine().getMargin(), 4);
  txtest::Peer peer;
  EXPECT_EQ(peer.property(dialog->win(), "_NET_WM_NAME").bytes, "");
  zoz::muAutoHiderFactory = nullptr;
  EXPECT_EQ(zoztest::assertionText([] { MuAutoHider::create("x", {10, 10}, 0, 2, nullptr); }),
            "muAutoHiderFactory");
}

TEST_F(MuAutoHiderTest, DialogOperationsReachTheDialog) {
  MuAutoHiderTx* h = makeHider(nullptr);
  MuDialog* d = h->getDialog();
  h->setMargin(3);
  EXPECT_EQ(d->getMargin(), 3);
  h->setBackgroundColor("#102030");
  ASSERT_NE(d->getFont().background.get(), nullptr);
  EXPECT_STREQ(d->getFont().background.get(), "#102030");
  Recorder recorder;
  h->setObserver(&recorder, true);
  EXPECT_EQ(d->observers().size(), 1u);
  d->notify(d, zoz::kNotifyClicked);
  EXPECT_EQ(recorder.events, std::vector<std::string>{"strip 1"});
  h->setObserver(&recorder, false);
  EXPECT_TRUE(d->observers().empty());
  auto* ok = zoztest::BoundElement<hosttest::Box>::add(d, "ok", std::string("ok"), nullptr,
                                                       hosttest::kGreen);
  h->setKeyElement(MuDialog::KeyReturn, ok);
  EXPECT_EQ(d->getKeyElement(MuDialog::KeyReturn), ok);
  h->relayout();
  EXPECT_EQ(ok->getPos(), Point(3, 3));
  EXPECT_EQ(ok->getSize(), Size(100 - 6, 30 - 6));
  PressHook hook;
  h->setButtonDownHook(&hook);
  EXPECT_EQ(d->getButtonDownHook(), &hook);
}

TEST_F(MuAutoHiderTest, SlidesOutAndInWithThePointerAndTellsTheOwner) {
  Slides slides;
  MuAutoHiderTx* h = makeHider(&slides);
  h->setParent(host->getWindow());
  EXPECT_TRUE(h->getDialog()->isShown());
  EXPECT_EQ(h->engine().getParentWindow(), host);
  ASSERT_TRUE(pump.until([&] { return viewable(stripWindow()); }));
  EXPECT_EQ(stripOrigin(), Point(150, 0));
  EXPECT_TRUE(slides.log.empty());

  // Into the host away from the strip: it slides out, 4 pixels stay.
  ASSERT_TRUE(pointAndWait({50, 200}, 1.0));
  EXPECT_EQ(slides.log, (std::vector<std::string>{"start hide", "end hide"}));
  EXPECT_EQ(slides.hider, &h->engine());
  EXPECT_EQ(stripOrigin(), Point(150, -26));
  // Onto the strip's edge: it slides in.
  ASSERT_TRUE(pointAndWait({200, 2}, 0.0));
  EXPECT_EQ(stripOrigin(), Point(150, 0));
  // Off the strip into the host again: out.
  ASSERT_TRUE(pointAndWait({200, 150}, 1.0));
  // (Leaving the strip and entering the host both start the slide out: the
  // second start restarts it.)
  std::vector<std::string> log = slides.log;
  log.erase(std::unique(log.begin(), log.end()), log.end());
  EXPECT_EQ(log, (std::vector<std::string>{"start hide", "end hide", "start show", "end show",
                                           "start hide", "end hide"}));
}

TEST_F(MuAutoHiderTest, WithoutAnOwnerCallbackSlidesEndQuietly) {
  MuAutoHiderTx* h = makeHider(nullptr);
  h->slideChanged(true, true, h->getHider());  // nothing to tell
  h->setParent(host->getWindow());
  ASSERT_TRUE(pump.until([&] { return viewable(stripWindow()); }));
  ASSERT_TRUE(pointAndWait({50, 200}, 1.0));
  EXPECT_EQ(stripOrigin(), Point(150, -26));
}

TEST_F(MuAutoHiderTest, LeavingTheParentHidesTheStripBeforeItGoesBackToTheRoot) {
  MuAutoHiderTx* h = makeHider(nullptr);
  h->setParent(host->getWindow());
  ASSERT_TRUE(pump.until([&] { return viewable(stripWindow()); }));
  txtest::Peer peer;
  XSelectInput(peer.display, stripWindow()->win(), StructureNotifyMask);
  XSync(peer.display, False);
  h->setParent(nullptr);
  XSync(tx::display, False);
  EXPECT_FALSE(h->getDialog()->isShown());
  EXPECT_EQ(h->engine().getParentWindow(), nullptr);
  std::vector<int> types;
  XEvent e;
  peer.waitFor(
      &e,
      [&](const XEvent& ev) {
        types.push_back(ev.type);
        return ev.type == ReparentNotify;
      },
      2000, [&] { tx::processPendingEvents(); });
  EXPECT_EQ(types, (std::vector<int>{UnmapNotify, ReparentNotify}));
  EXPECT_EQ(e.xreparent.parent, DefaultRootWindow(peer.display));
  pump.run(20);
  EXPECT_FALSE(viewable(stripWindow()));
}

}  // namespace
