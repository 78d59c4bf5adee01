// GoogleTest comes before Xlib (see TxTestUtil.h).
#include "WidgetHostTestUtil.h"

#include "tx/DragFeedback.h"

#include <X11/keysym.h>

#include <memory>

#include "rfb/ManagedPixelBuffer.h"
#include "rfb/RectOps.h"
#include "tx/TXImage.h"
#include "tx/TXWParent.h"
#include "tx/TXWindow.h"
#include "wvw/DragDropController.h"
#include "wvw/WCustom.h"
#include "wvw/WDragDropData.h"

namespace {

using hosttest::Box;
using hosttest::kBlue;
using hosttest::kGreen;
using hosttest::kRed;
using hosttest::Log;
using rfb::Point;
using rfb::Rect;

constexpr rfb::u32 kGrey = 0x808080;

// A box that takes a drag anywhere inside itself and logs what the drag does.
class Target : public Box {
public:
  Target(std::string name, Log* log, rfb::u32 rgb, bool accepts) : Box(std::move(name), log, rgb), accepts(accepts) {}
  bool dragOver(tdutil::DragDropData*, const Point& p) override {
    // Accepts only points inside its own bounds, in its own coordinates. With accepts false it
    // never accepts, so the feedback shows the no-drop cursor over it.
    return accepts && p.x >= 0 && p.y >= 0 && p.x < width() && p.y < height();
  }
  void dragEnded() override { add("dragEnded"); }
  void drop(tdutil::DragDropData* data, const Point& p) override {
    auto* d = static_cast<wvw::WDragDropData*>(data);
    // Logs the dragged bytes and the point in the target's coordinates. Example: a release at
    // 170,45 in the host over the target placed at 120,10 logs "at 50,35".
    add("drop " + std::string(reinterpret_cast<const char*>(d->bytes()), d->size()) + " at " +
        std::to_string(p.x) + "," + std::to_string(p.y));
  }
  bool accepts;
};

// The drag source of a custom widget: drags start anywhere and carry
// "alice"; the image is a 24 x 16 green tile with a black frame.
class SourceSide : public wvw::WCustom::Callback, public wvw::DragSource, public wvw::DragImagePainter {
public:
  void paint(wvw::WCustom* custom, rfb::WritablePixelBuffer& pb) override {
    const rfb::u32 grey[3] = {0x80, 0x80, 0x80};
    rfb::fillRect(pb, Rect(0, 0, custom->width(), custom->height()), pb.pixelFromRGB(grey));
  }
  bool canStartDrag(const Point&, int* kind) override {
    *kind = 1;
    return true;
  }
  // The source refuses every drop onto itself.
  bool acceptsDropData(tdutil::DragDropData*, const Point&) override { return false; }
  bool dropAllowedAt(const Point&) override { return false; }
  void drop(tdutil::DragDropData*, const Point&) override {}
  bool fillDragData(wvw::WDragDropData* data, const Point&) override {
    data->setData(5, "alice");
    return true;
  }
  void paintDragImage(int, rfb::ManagedPixelBuffer& image, const Point&) override {
    // The image is filled black and then green inset by one pixel, which leaves a one-pixel black
    // frame. The real-drag test checks that frame and the green inside it.
    image.setSize({24, 16});
    rfb::fillRect(image, image.getRect(), 0);
    const rfb::u32 green[3] = {0, 255, 0};
    rfb::fillRect(image, Rect(1, 1, 23, 15), image.pixelFromRGB(green));
  }
};

// A host window of 240 x 160: the drag source at the top left, a target
// that accepts at the top right and one that refuses below it.
class DragFeedbackTest : public txtest::XTest {
protected:
  void SetUp() override {
    txtest::XTest::SetUp();
    hosttest::hasXTest();
    host = std::make_unique<tx::TXWParent>(&top);
    source = std::make_unique<wvw::WCustom>(&sourceSide, false, &sourceSide, host.get());
    source->setDragAndDrop("test/name", {}, &sourceSide);
    // Host layout: the source covers 10..90 by 10..70, the accepting target 120..220 by 10..70,
    // and the refusing one 120..220 by 90..150.
    top.addChildRect(source.get(), Rect(10, 10, 90, 70), nullptr);
    top.addChildRect(&accepting, Rect(120, 10, 220, 70), nullptr);
    top.addChildRect(&refusing, Rect(120, 90, 220, 150), nullptr);
    host->resize({240, 160});
  }
  void TearDown() override {
    // The host is destroyed first, then focus goes back to PointerRoot, so the next test does not
    // start with focus on a window that no longer exists.
    host.reset();
    XSetInputFocus(tx::display, PointerRoot, RevertToPointerRoot, CurrentTime);
    txtest::XTest::TearDown();
  }
  void show() {
    host->setVisible(true);
    ASSERT_TRUE(pump.until([&] { return accepting.paints > 0 && hosttest::viewable(host->win()); }));
    // The origin is read only once the host is viewable and painted, so moveTo's root coordinates
    // match where the window actually is.
    origin = host->rootPosition();
  }
  // Real pointer input, in window coordinates.
  void moveTo(int x, int y) {
    hosttest::moveTo(origin.x + x, origin.y + y);
    pump.run(10);
  }
  // A synthetic event for the feedback alone.
  bool feed(int type, int x, int y) {
    XEvent e{};
    e.type = type;
    e.xany.window = host->win();
    if (type == MotionNotify) {
      e.xmotion.x = x;
      e.xmotion.y = y;
    } else {
      e.xbutton.x = x;
      e.xbutton.y = y;
      e.xbutton.button = 1;
    }
    // The result is whether the feedback consumed the event; such events never pass through the X
    // server.
    return feedback.handleEvent(&e, host->win(), &top);
  }
  rfb::u32 pixel(int x, int y) { return hosttest::pixelAt(host->win(), x, y); }
  Cursor cursor() const { return feedback.getDefinedCursor(); }

  hosttest::Pump pump;
  Log log;
  wvw::WLayout top{true};
  std::unique_ptr<tx::TXWParent> host;
  SourceSide sourceSide;
  std::unique_ptr<wvw::WCustom> source;
  Target accepting{"accepting", &log, kBlue, true};
  Target refusing{"refusing", &log, kRed, false};
  tx::DragFeedback feedback;
  wvw::WDragDropData data{"test/name"};
  Point origin;
};

TEST_F(DragFeedbackTest, IdleFeedbackConsumesNothing) {
  EXPECT_FALSE(feedback.isDragging());
  // With no drag under way, neither motion nor a release is consumed, and no cursor is defined
  // (0).
  EXPECT_FALSE(feed(MotionNotify, 150, 30));
  EXPECT_FALSE(feed(ButtonRelease, 150, 30));
  EXPECT_EQ(cursor(), 0u);
}

TEST_F(DragFeedbackTest, StartShowsTheHandAndCopiesTheImage) {
  rfb::ManagedPixelBuffer image(rfb::PixelFormat::rgb888(), Rect(0, 0, 3, 2));
  rfb::fillRect(image, image.getRect(), 0x123456);
  feedback.start(&data, host->win(), &image);
  // Overwriting the caller's buffer after start shows that the feedback drew its image from a
  // copy.
  rfb::fillRect(image, image.getRect(), 0);  // the feedback keeps its own copy
  EXPECT_TRUE(feedback.isDragging());
  EXPECT_EQ(feedback.getData(), &data);
  EXPECT_NE(feedback.getDropCursor(), 0u);
  EXPECT_NE(feedback.getNoDropCursor(), 0u);
  EXPECT_EQ(cursor(), feedback.getDropCursor());
  ASSERT_NE(feedback.getImage(), nullptr);
  EXPECT_EQ(feedback.getImage()->getRect(), Rect(0, 0, 3, 2));
  const tx::TXImage& copy = *feedback.getImage();
  rfb::Pixel p = 0;
  copy.getImage(&p, Rect(2, 1, 3, 2));
  rfb::RGBA rgba;
  rfb::rgbaFromPixel(copy.getPf(), p, &rgba, copy.getColourMap());
  EXPECT_EQ(rgba, (rfb::RGBA{0x12, 0x34, 0x56, 255}));
}

TEST_F(DragFeedbackTest, CursorFollowsTheAnswerOnlyWhenItChanges) {
  feedback.start(&data, host->win(), nullptr);
  const Cursor hand = feedback.getDropCursor(), circle = feedback.getNoDropCursor();
  struct Step {
    Point p;
    Cursor expected;
    bool accepted;
  };
  // The cursor changes only when acceptance flips. Before anything has accepted, the drop cursor
  // set by start stays, even over the refusing widget. After leaving an accepting one, the no-drop
  // cursor is defined once.
  const Step steps[] = {
      {{150, 120}, hand, false},   // never accepted yet: the hand from the start stays
      {{40, 40}, hand, false},     //
      {{150, 30}, hand, true},     // onto an accepting widget
      {{160, 40}, hand, true},     //
      {{150, 120}, circle, false}, // off it: the circle, once
      {{40, 40}, circle, false},   //
      {{200, 60}, hand, true},     // and back
  };
  for (const Step& s : steps) {
    EXPECT_TRUE(feed(MotionNotify, s.p.x, s.p.y));
    EXPECT_EQ(cursor(), s.expected) << s.p.x << "," << s.p.y;
    EXPECT_EQ(feedback.accepted(), s.accepted) << s.p.x << "," << s.p.y;
  }
  // Motion fed during a drag is consumed, so no widget logs anything.
  EXPECT_TRUE(log.empty()) << "motion during a drag does not reach the widgets";
}

TEST_F(DragFeedbackTest, ReleaseOverAnAcceptingWidgetEndsAndDrops) {
  data.setData(3, "bob");
  feedback.start(&data, host->win(), nullptr);
  feed(MotionNotify, 150, 30);
  log.clear();
  EXPECT_TRUE(feed(ButtonRelease, 170, 45));
  EXPECT_FALSE(feedback.isDragging());
  EXPECT_FALSE(feedback.accepted());
  EXPECT_EQ(cursor(), 0u);
  // Both targets get dragEnded, the refusing one first, and only then does the accepting one get
  // the drop at the point in its own coordinates (170-120, 45-10).
  EXPECT_EQ(log, (Log{"refusing dragEnded", "accepting dragEnded", "accepting drop bob at 50,35"}));
  EXPECT_FALSE(feed(MotionNotify, 150, 30)) << "the drag is over";
}

TEST_F(DragFeedbackTest, ReleaseOverARefusingWidgetOnlyEnds) {
  feedback.start(&data, host->win(), nullptr);
  feed(MotionNotify, 150, 30);
  log.clear();
  EXPECT_TRUE(feed(ButtonRelease, 150, 120));
  // Over the refusing widget the release still ends the drag for both targets but drops nothing.
  EXPECT_EQ(log, (Log{"refusing dragEnded", "accepting dragEnded"}));
}

TEST_F(DragFeedbackTest, OtherEventsPassDuringADrag) {
  feedback.start(&data, host->win(), nullptr);
  // Only motion and the button release are consumed during a drag; presses, keys, crossings and
  // exposures go on to the widgets.
  for (int type : {ButtonPress, KeyPress, KeyRelease, EnterNotify, LeaveNotify, Expose}) {
    XEvent e{};
    e.type = type;
    e.xany.window = host->win();
    EXPECT_FALSE(feedback.handleEvent(&e, host->win(), &top)) << type;
  }
  EXPECT_TRUE(feedback.isDragging());
}

TEST_F(DragFeedbackTest, RealDragFromSourceToTarget) {
  show();
  // Focus is needed for the key events sent later in this test.
  XSetInputFocus(tx::display, host->win(), RevertToParent, CurrentTime);
  ASSERT_TRUE(pump.until([&] { return host->isFocused(); }));
  moveTo(30, 30);
  hosttest::press(1, true);
  pump.run(10);
  // A 5-pixel move from the press stays under the threshold; the 30-pixel move below starts the
  // drag.
  moveTo(35, 30);  // within the threshold
  EXPECT_FALSE(host->getDragFeedback().isDragging());
  moveTo(60, 30);
  ASSERT_TRUE(host->getDragFeedback().isDragging());

  moveTo(150, 30);
  EXPECT_TRUE(host->getDragFeedback().accepted());
  EXPECT_EQ(host->getDragFeedback().getDefinedCursor(), host->getDragFeedback().getDropCursor());
  // The image sits under the pointer, framed in black.
  EXPECT_EQ(pixel(150, 30), 0u);
  EXPECT_EQ(pixel(160, 38), kGreen);
  EXPECT_EQ(pixel(149, 30), kBlue);
  testsupport::saveWindowPng(tx::display, host->win(), "DragFeedback-over-target");

  // A key during the drag reaches the widgets as usual.
  accepting.takeFocus();
  log.clear();
  hosttest::key(XK_a, true);
  hosttest::key(XK_a, false);
  pump.run(20);
  EXPECT_EQ(log, (Log{"accepting key 0x61 1", "accepting key 0x61 0"}));

  // Moving on erases the image at the old place.
  moveTo(180, 120);
  EXPECT_FALSE(host->getDragFeedback().accepted());
  // The old place shows the blue target again, and the image now sits at 180,120, so its green
  // appears at 190,128.
  EXPECT_EQ(pixel(160, 38), kBlue);
  EXPECT_EQ(pixel(190, 128), kGreen);
  EXPECT_EQ(host->getDragFeedback().getDefinedCursor(), host->getDragFeedback().getNoDropCursor());
  testsupport::saveWindowPng(tx::display, host->win(), "DragFeedback-refused");

  moveTo(200, 50);
  log.clear();
  hosttest::press(1, false);
  ASSERT_TRUE(pump.until([&] { return !host->getDragFeedback().isDragging(); }));
  // 200,50 over the accepting target at 120,10 gives the drop point 80,40.
  EXPECT_NE(std::find(log.begin(), log.end(), "accepting drop alice at 80,40"), log.end());
  // After the drag ends the image is erased, and the refusing target's red shows through where it
  // last was.
  EXPECT_EQ(pixel(190, 128), kRed) << "the last image is erased";
}

}  // namespace
