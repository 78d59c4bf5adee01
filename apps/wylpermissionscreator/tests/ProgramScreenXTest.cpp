// The real program on a 1280 x 1024 screen without a window manager: the
// boxes of strings it cannot read fit on the screen whatever the string's
// length, what they covered is painted again whole when they close, the
// main window and the about box open within the screen at any text size,
// and a work area another client set is used only where it makes sense.
//
// The element layer comes before the fixture, which brings in Xlib.
#include "zoz/MuButtonBar.h"
#include "zoz/MuDialog.h"
#include "zoz/MuMessageBox.h"

#include "ProgramXFixture.h"

#include <algorithm>

namespace {

using namespace apptest;
using namespace std::chrono_literals;

class ProgramScreenXTest : public ProgramXTest {
protected:
  static constexpr int kScreenWidth = 1280;
  static constexpr int kScreenHeight = 1024;
  testsupport::XvfbOptions serverOptions() const override { return {kScreenWidth, kScreenHeight, 24, true, false}; }

  struct Frame {
    Point origin;
    int width = 0;
    int height = 0;
  };
  Frame frameOf(Window w) {
    XWindowAttributes a{};
    EXPECT_TRUE(XGetWindowAttributes(x_->display(), w, &a));
    return {x_->origin(w), a.width, a.height};
  }
  void expectOnScreen(const Frame& f) {
    EXPECT_GE(f.origin.x, 0);
    EXPECT_GE(f.origin.y, 0);
    EXPECT_LE(f.origin.x + f.width, kScreenWidth);
    EXPECT_LE(f.origin.y + f.height, kScreenHeight);
  }
  // The centre of the OK button inside the box the program shows for the
  // text `typed`, measured headless: the message the dialog asks for, in a
  // box built as the program builds it.
  Point okOfInvalidBox(const std::string& typed) {
    apptest::DialogSetup setup("");
    setup.type(typed);
    setup.click(setup.dialog->getSecondButton());
    EXPECT_EQ(setup.messages.size(), 1u);
    if (setup.messages.empty())
      return {};
    const std::string message = setup.messages[0].substr(setup.messages[0].find(' ') + 1);
    zoz::MuMessageBox box(message.c_str(), 0x10, nullptr, nullptr, true, nullptr);
    box.dialog()->setShown(true);
    return centreOf(box.buttons()->getElement(zoz::MuButtonBar::Ok, nullptr));
  }
  // A band of the main window through the text box, 9 rows high.
  testsupport::Screenshot textBand(Window w, const Geometry& g) {
    return testsupport::grabWindow(x_->display(), w, 0, g.at("text").y - 4, 0, 9);
  }
};

// A text the scheme cannot read opens a box that fits on the screen at once,
// whatever its length; OK is on the screen and closes it; what the box
// covered is painted again whole.
TEST_F(ProgramScreenXTest, InvalidStringBoxesFitTheScreenAndWhatTheyCoveredIsRepainted) {
  std::string list;
  for (int i = 0; list.size() < (1u << 20); ++i) {
    const std::string number = std::to_string(10000000 + i).substr(1);
    list += (i ? ",u" : "u") + number + (i == 47023 ? ":Q" : ":f");
  }
  const struct {
    const char* name;
    std::string typed;
  } cases[] = {
      {"short", "alice:f!?"},
      {"colons", std::string(100 * 1024, ':')},
      {"mebibyte", list},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [g, w] = startProgram("", {});
    ASSERT_NE(w, 0u) << output();
    const Point ok = okOfInvalidBox(c.typed);
    typeText(g, c.typed);
    const auto asked = std::chrono::steady_clock::now();
    const long ticksBefore = cpuTicks(pid_);
    click(g, "second");
    const Window box = otherWindow(w);
    ASSERT_NE(box, 0u) << output();
    const auto opened = std::chrono::steady_clock::now() - asked;
    const long usedMs = (cpuTicks(pid_) - ticksBefore) * 1000 / sysconf(_SC_CLK_TCK);
    // Laying the whole text out in the message took minutes, and looking up
    // the names of the 47,023 entries before the bad one seconds. The
    // program's own processor time tells that, however busy the machine.
    EXPECT_LT(usedMs, 5000);
    std::printf("[ box ] %s opened after %lld ms, %ld ms of the program's processor time\n", c.name,
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(opened).count()), usedMs);
    Frame f = frameOf(box);
    expectOnScreen(f);
    EXPECT_LT(f.height, 400);
    shoot(box, std::string("invalid-box-") + c.name);
    // Moved over the text box (no window manager keeps it where it was put),
    // so that closing it uncovers part of the text.
    const int textTop = origin_.y + g.at("text").y;
    XMoveWindow(x_->display(), box, f.origin.x, std::min(textTop - f.height / 2, kScreenHeight - f.height));
    XSync(x_->display(), False);
    std::this_thread::sleep_for(300ms);
    f = frameOf(box);
    ASSERT_LE(f.origin.y, textTop);
    ASSERT_GE(f.origin.y + f.height, textTop);
    // A click on OK closes it.
    x_->click({f.origin.x + ok.x, f.origin.y + ok.y});
    ASSERT_TRUE(noOtherWindow(w));
    std::this_thread::sleep_for(300ms);
    const testsupport::Screenshot uncovered = textBand(w, g);
    shoot(w, std::string("after-invalid-box-") + c.name);
    // The same band once the whole window has been asked to paint again.
    XClearArea(x_->display(), w, 0, 0, 0, 0, True);
    XSync(x_->display(), False);
    std::this_thread::sleep_for(300ms);
    const testsupport::Screenshot whole = textBand(w, g);
    EXPECT_EQ(uncovered.pixels, whole.pixels);
    // The text box still holds the text.
    EXPECT_EQ(textBox(g).size(), c.typed.size());
    x_->close(w);
    EXPECT_EQ(exitStatus(), 0);
    stop();
  }
}

// The main window opens within the screen, centred, at any text size; at
// 100 and 150 it keeps its size, above that it is held to the screen less a
// margin and its layout scrolls. The about box fits too.
TEST_F(ProgramScreenXTest, TheMainWindowAndTheAboutBoxOpenWithinTheScreen) {
  const struct {
    int textSize;
    int width;
    int height;
  } cases[] = {
      {100, 580, 660},
      {150, 870, 990},
      {200, 1160, kScreenHeight - zoz::MuDialog::kScreenMargin.y},
      {300, kScreenWidth - zoz::MuDialog::kScreenMargin.x, kScreenHeight - zoz::MuDialog::kScreenMargin.y},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.textSize);
    const std::string size = std::to_string(c.textSize);
    const auto [g, w] = startProgram("zqa:f", {"TextSizeFactor=" + size, "Permissions=zqa:f"}, "en", c.textSize);
    ASSERT_NE(w, 0u) << output();
    const Frame f = frameOf(w);
    EXPECT_EQ(f.width, c.width);
    EXPECT_EQ(f.height, c.height);
    expectOnScreen(f);
    shoot(w, "main-on-1280x1024-textsize" + size);
    // The top (the scheme choice) and the bottom (the text box and the
    // buttons) answer clicks: "Refresh Parameter" writes the list into
    // the text box.
    click(g, "first");
    EXPECT_EQ(textBox(g), "zqa:f");
    const Window about = openFrom(w, g, "about", "about-on-1280x1024-textsize" + size);
    ASSERT_NE(about, 0u);
    expectOnScreen(frameOf(about));
    x_->focus(about);
    x_->key(XK_Return);
    EXPECT_TRUE(noOtherWindow(w));
    x_->close(w);
    EXPECT_EQ(exitStatus(), 0);
    stop();
  }
}

// _NET_WORKAREA set on the root by another client: an area within the
// screen and at least half its width and height holds the main window; one
// too small, off the screen or with values that overflow is ignored, and the
// window opens as on a screen without one.
TEST_F(ProgramScreenXTest, TheMainWindowUsesOnlyASensibleWorkArea) {
  Display* d = x_->display();
  const Atom workArea = XInternAtom(d, "_NET_WORKAREA", False);
  struct Cleanup {
    Display* d;
    Atom a;
    ~Cleanup() {
      XDeleteProperty(d, DefaultRootWindow(d), a);
      XSync(d, False);
    }
  } cleanup{d, workArea};
  const struct {
    const char* name;
    std::vector<long> items;  // none: no property
    // The area the window must lie in; whether it keeps its size; whether
    // its place and size are those it has without a work area.
    int x1, y1, x2, y2;
    bool keepsSize;
    bool asWithout;
  } cases[] = {
      {"none", {}, 0, 0, kScreenWidth, kScreenHeight, true, true},
      {"one pixel", {0, 0, 1, 1}, 0, 0, kScreenWidth, kScreenHeight, true, true},
      {"far off the screen", {4000000000, 4000000000, 100, 100}, 0, 0, kScreenWidth, kScreenHeight, true, true},
      {"largest signed values", {2147483647, 2147483647, 2147483647, 2147483647}, 0, 0, kScreenWidth, kScreenHeight,
       true, true},
      // Centred on the screen the window would begin above the area.
      {"a panel at the top", {0, 200, kScreenWidth, kScreenHeight - 200}, 0, 200, kScreenWidth, kScreenHeight, true,
       false},
      {"exactly half, bottom right", {kScreenWidth / 2, kScreenHeight / 2, kScreenWidth / 2, kScreenHeight / 2},
       kScreenWidth / 2, kScreenHeight / 2, kScreenWidth, kScreenHeight, false, false},
  };
  Frame without;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    XDeleteProperty(d, DefaultRootWindow(d), workArea);
    if (!c.items.empty())
      XChangeProperty(d, DefaultRootWindow(d), workArea, XA_CARDINAL, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(c.items.data()), static_cast<int>(c.items.size()));
    XSync(d, False);
    const auto [g, w] = startProgram("zqa:f", {"Permissions=zqa:f"});
    ASSERT_NE(w, 0u) << output();
    const Frame f = frameOf(w);
    std::printf("[ work area ] %s: the main window at %d,%d, %d x %d\n", c.name, f.origin.x, f.origin.y, f.width,
                f.height);
    if (c.items.empty())
      without = f;
    if (c.keepsSize) {
      EXPECT_EQ(f.width, without.width);
      EXPECT_EQ(f.height, without.height);
    } else {
      // Held to the area less the margin.
      EXPECT_EQ(f.width, std::min(without.width, c.x2 - c.x1 - zoz::MuDialog::kScreenMargin.x));
      EXPECT_EQ(f.height, std::min(without.height, c.y2 - c.y1 - zoz::MuDialog::kScreenMargin.y));
      EXPECT_LT(f.height, without.height);
    }
    if (c.asWithout) {
      EXPECT_EQ(f.origin.x, without.origin.x);
      EXPECT_EQ(f.origin.y, without.origin.y);
      // Its controls are where they are without a work area: "Refresh
      // Parameter" writes the list into the text box.
      click(g, "first");
      EXPECT_EQ(textBox(g), "zqa:f");
    }
    EXPECT_GE(f.origin.x, c.x1);
    EXPECT_GE(f.origin.y, c.y1);
    EXPECT_LE(f.origin.x + f.width, c.x2);
    EXPECT_LE(f.origin.y + f.height, c.y2);
    std::string shot = std::string("main-work-area-") + c.name;
    std::replace_if(shot.begin(), shot.end(), [](char ch) { return ch == ' ' || ch == ','; }, '-');
    shoot(w, shot);
    x_->close(w);
    EXPECT_EQ(exitStatus(), 0);
    stop();
  }
}

}  // namespace
