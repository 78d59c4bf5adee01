/*
 * Tests DragDropController, which arms on a press the source accepts, starts one drag per press
 * once motion passes a threshold taken from the display density, and settles whether drops are
 * accepted once an offered type matches. The stub Source, Painter and Host record every call, so
 * each test can check the order of the steps: canStartDrag at the press, then fillDragData, then
 * paintDragImage, then the host's startDrag. The fixture owns one of each stub plus a controller
 * wired to them. The last test drives a controller through WCustom pointer events instead of
 * calling it directly.
 */
#include "wvw/DragDropController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plat/ConfigTestGuard.h"
#include "plat/Configuration.h"
#include "rfb/Graphics.h"
#include "rfb/ManagedPixelBuffer.h"
#include "wvw/WCustom.h"
#include "wvw/tests/WvwTestUtil.h"

namespace {

using rfb::Point;
using wvw::DragDropController;

// Drag source stub: it reports kind 7 for every start, allows drops only left of x = 50 and fills
// a 5-byte payload. Its three flags let a test refuse the start, the fill or the data, and queries
// counts the calls to acceptsDropData.
struct Source : wvw::DragSource {
  bool canStartDrag(const Point& p, int* kind) override {
    log.push_back("canStart " + std::to_string(p.x) + "," + std::to_string(p.y));
    *kind = 7;
    return startable;
  }
  bool acceptsDropData(tdutil::DragDropData*, const Point&) override {
    queries++;
    return acceptsData;
  }
  bool dropAllowedAt(const Point& p) override { return p.x < 50; }
  void drop(tdutil::DragDropData*, const Point&) override { log.push_back("drop"); }
  bool fillDragData(wvw::WDragDropData* data, const Point& start) override {
    log.push_back("fill " + std::to_string(start.x) + "," + std::to_string(start.y));
    data->setData(5, "hello");
    return fills;
  }
  bool startable = true;
  bool fills = true;
  bool acceptsData = false;
  int queries = 0;
  std::vector<std::string> log;
};

// Records the kind, buffer size and point it is handed, then resizes the buffer to 16 x 8, so a
// test can tell what the controller passed in apart from what the host got back.
struct Painter : wvw::DragImagePainter {
  void paintDragImage(int kind, rfb::ManagedPixelBuffer& image, const Point& p) override {
    calls.push_back({kind, image.width(), image.height(), p});
    image.setSize({16, 8});
    rfb::fillRect(image, image.getRect(), 0x00ff00);
  }
  struct Call {
    int kind, width, height;
    Point p;
  };
  std::vector<Call> calls;
};

// The window side: records what a drag hands over.
struct Host : wvwtest::FakeHost {
  void startDrag(tdutil::DragDropData* data, const rfb::PixelBuffer* image) override {
    drags++;
    lastData = data;
    imageSize = {image->width(), image->height()};
  }
  int drags = 0;
  tdutil::DragDropData* lastData = nullptr;
  Point imageSize{-1, -1};
};

class DragDropControllerTest : public ::testing::Test {
protected:
  plat::ConfigTestGuard guard;
  Source source;
  Painter painter;
  Host host;
  // Declared last, so it is built after the stubs whose addresses it holds and destroyed before
  // them; guard, declared first, outlives everything.
  DragDropController controller{&source, &host, &painter};
};

TEST_F(DragDropControllerTest, DragStartsOnlyBeyondFivePixelsAndOncePerPress) {
  controller.setDragTypeName("t");
  controller.press({10, 10});
  EXPECT_TRUE(controller.isArmed());
  // A move of exactly 5 pixels on x, on y or on both stays below the default threshold; the
  // 6-pixel move below starts the drag.
  EXPECT_FALSE(controller.move({15, 10}));
  EXPECT_FALSE(controller.move({10, 5}));
  EXPECT_FALSE(controller.move({15, 15}));
  EXPECT_EQ(host.drags, 0);
  EXPECT_TRUE(controller.move({16, 10}));
  EXPECT_EQ(host.drags, 1);
  // Once the drag has started, further motion returns false and starts nothing, even back through
  // the press point and beyond it.
  EXPECT_FALSE(controller.move({40, 40}));
  EXPECT_FALSE(controller.move({10, 10}));
  EXPECT_FALSE(controller.move({40, 40}));
  EXPECT_EQ(host.drags, 1);
  // A new press may start another.
  controller.press({0, 0});
  // Negative offsets count too: 6 pixels upward passes the threshold.
  EXPECT_TRUE(controller.move({0, -6}));
  EXPECT_EQ(host.drags, 2);
}

TEST_F(DragDropControllerTest, ThresholdFollowsTheDisplayDensity) {
  struct Case {
    const char* ppmm;
    int threshold;
  };
  // Each density maps to the listed threshold, e.g. ppmm 5 gives 6. A move of exactly the
  // threshold stays put and one pixel more starts a drag, and each pass presses again, which
  // rearms the controller after the previous pass's drag.
  for (const Case& c : {Case{"1", 1}, Case{"4", 5}, Case{"5", 6}, Case{"8", 10}, Case{"32", 40}}) {
    plat::Configuration::global().setParam("ppmm", c.ppmm, 10);
    EXPECT_EQ(DragDropController::threshold(), c.threshold) << c.ppmm;
    controller.press({100, 100});
    EXPECT_FALSE(controller.move({100 + c.threshold, 100})) << c.ppmm;
    EXPECT_TRUE(controller.move({100 + c.threshold + 1, 100})) << c.ppmm;
  }
}

TEST_F(DragDropControllerTest, HandsPayloadAndPaintedImageToTheHost) {
  controller.setDragTypeName("text/x-principal");
  controller.press({10, 20});
  ASSERT_TRUE(controller.move({30, 20}));
  // canStartDrag ran at the press point, and fillDragData got that start point rather than the
  // current pointer position.
  EXPECT_EQ(source.log, (std::vector<std::string>{"canStart 10,20", "fill 10,20"}));
  ASSERT_EQ(painter.calls.size(), 1u);
  EXPECT_EQ(painter.calls[0].kind, 7);
  EXPECT_EQ(painter.calls[0].width, 0) << "the painter gets an empty buffer";
  EXPECT_EQ(painter.calls[0].height, 0);
  // The painter is given the current pointer position (30, 20), not the press point.
  EXPECT_EQ(painter.calls[0].p, Point(30, 20));
  EXPECT_EQ(host.imageSize, Point(16, 8));
  ASSERT_NE(controller.getData(), nullptr);
  EXPECT_EQ(host.lastData, controller.getData());
  EXPECT_STREQ(controller.getData()->getTypeName(), "text/x-principal");
  // Size 5 is what fillDragData set, and the type name is the one set before the press.
  EXPECT_EQ(controller.getData()->size(), 5);
}

TEST_F(DragDropControllerTest, WorksWithoutPainterOrHost) {
  DragDropController bare(&source, nullptr, nullptr);
  bare.press({0, 0});
  // A 9-pixel move passes the default threshold, and the payload is built even with no host to
  // receive it.
  EXPECT_TRUE(bare.move({9, 0}));
  EXPECT_NE(bare.getData(), nullptr);
}

TEST_F(DragDropControllerTest, RefusedPressNeverDrags) {
  source.startable = false;
  controller.press({10, 10});
  EXPECT_FALSE(controller.isArmed());
  // These moves soon go far past any threshold, yet none starts a drag, because the press was
  // refused.
  for (int x = 10; x < 200; x += 7)
    EXPECT_FALSE(controller.move({x, x}));
  EXPECT_EQ(host.drags, 0);
  EXPECT_EQ(controller.getData(), nullptr);
}

TEST_F(DragDropControllerTest, UnfilledPayloadCancelsAndTheThresholdStaysLatched) {
  source.fills = false;
  controller.press({10, 10});
  // A failed fill cancels the drag, but the threshold counts as passed for this press, so the
  // later move with fills restored does not retry.
  EXPECT_FALSE(controller.move({30, 10}));
  source.fills = true;
  EXPECT_FALSE(controller.move({60, 10}));
  EXPECT_EQ(host.drags, 0);
  // The painter is never reached, which shows that the fill comes before painting.
  EXPECT_TRUE(painter.calls.empty());
}

TEST_F(DragDropControllerTest, ResetDisarms) {
  controller.press({10, 10});
  controller.reset();
  EXPECT_FALSE(controller.isArmed());
  EXPECT_FALSE(controller.move({40, 10}));
}

TEST_F(DragDropControllerTest, MatchingTypeSettlesTheDropAnswer) {
  char a[] = "a", b[] = "b", c[] = "c";
  controller.setAcceptedTypes({b});
  // Neither a list with no match nor an empty list decides the answer.
  EXPECT_FALSE(controller.acceptsTypes({c}));
  EXPECT_FALSE(controller.isDecided());
  EXPECT_FALSE(controller.acceptsTypes({}));
  EXPECT_TRUE(controller.acceptsTypes({a, b}));
  EXPECT_TRUE(controller.isDecided());
  // Settled for good: no match and an empty list answer the stored yes, and
  // drop queries no longer ask the source.
  EXPECT_TRUE(controller.acceptsTypes({c}));
  EXPECT_TRUE(controller.acceptsTypes({}));
  // Once decided, dropQuery skips acceptsDropData but still applies dropAllowedAt: x 10 passes and
  // x 60 fails.
  EXPECT_TRUE(controller.dropQuery(nullptr, {10, 10}));
  EXPECT_FALSE(controller.dropQuery(nullptr, {60, 10})) << "the position still decides";
  EXPECT_EQ(source.queries, 0);
}

TEST_F(DragDropControllerTest, NullTypeNamesMatchEachOther) {
  // A null entry matches only a null query.
  controller.setAcceptedTypes({nullptr});
  char a[] = "a";
  EXPECT_FALSE(controller.acceptsTypes({a}));
  EXPECT_TRUE(controller.acceptsTypes({nullptr}));
}

TEST_F(DragDropControllerTest, UndecidedQueriesAskTheSourceEachTime) {
  EXPECT_FALSE(controller.dropQuery(nullptr, {10, 10}));
  source.acceptsData = true;
  EXPECT_TRUE(controller.dropQuery(nullptr, {10, 10}));
  // Even with acceptsData true, x 80 fails dropAllowedAt, yet the source is still asked, which
  // makes four queries in all.
  EXPECT_FALSE(controller.dropQuery(nullptr, {80, 10}));
  source.acceptsData = false;
  EXPECT_FALSE(controller.dropQuery(nullptr, {10, 10}));
  EXPECT_EQ(source.queries, 4);
  EXPECT_FALSE(controller.isDecided());
}

TEST_F(DragDropControllerTest, AcceptedTypesAreCopied) {
  char name[] = "abc";
  controller.setAcceptedTypes({name});
  // Changing the caller's buffer after the call does not change the stored name.
  name[0] = 'x';
  char query[] = "abc";
  EXPECT_TRUE(controller.acceptsTypes({query}));
}

TEST_F(DragDropControllerTest, WithoutASourceNothingStartsOrLands) {
  // With no source, no press arms the controller and every drop query answers no.
  DragDropController bare(nullptr, &host, &painter);
  bare.press({0, 0});
  EXPECT_FALSE(bare.isArmed());
  EXPECT_FALSE(bare.move({40, 0}));
  EXPECT_FALSE(bare.dropQuery(nullptr, {0, 0}));
}

// The controller as a custom widget carries it: presses and left-button
// motion arrive through the widget's pointer events.
TEST_F(DragDropControllerTest, CustomWidgetStartsDragsThroughItsController) {
  wvw::WCustom::Callback plain;
  // The widget uses the source and host given here, plus the type name, accepted types and painter
  // given to setDragAndDrop.
  wvw::WCustom custom(&plain, false, &source, &host);
  custom.resize({100, 50});
  host.attach(&custom);
  char b[] = "b";
  custom.setDragAndDrop("text/x-principal", {b}, &painter);
  custom.pointerEvent({10, 10}, 0);
  // Mask 1 carries the left button, so the press lands at (10, 10); the 4-pixel move that follows
  // stays below the threshold.
  custom.pointerEvent({10, 10}, 1);
  custom.pointerEvent({14, 12}, 1);
  EXPECT_EQ(host.drags, 0);
  custom.pointerEvent({20, 12}, 1);
  EXPECT_EQ(host.drags, 1);
  EXPECT_EQ(painter.calls.at(0).p, Point(20, 12));
  custom.pointerEvent({40, 12}, 1);
  EXPECT_EQ(host.drags, 1);
  // Motion with another button, or none, starts nothing.
  custom.pointerEvent({40, 12}, 0);
  custom.pointerEvent({40, 12}, 4);
  custom.pointerEvent({80, 12}, 4);
  EXPECT_EQ(host.drags, 1);

  char a[] = "a";
  EXPECT_FALSE(custom.dropAccepted());
  // {a, b} contains the accepted b, which settles dropAccepted, and the settled answer lets
  // dragOver at x 10 succeed without asking the source.
  EXPECT_TRUE(custom.canAcceptDrop({a, b}));
  EXPECT_TRUE(custom.dropAccepted());
  EXPECT_TRUE(custom.dragOver(nullptr, {10, 10}));

  // Set up again: the old controller and its settled answer are gone.
  custom.setDragAndDrop("text/x-principal", {a}, nullptr);
  // The new setup starts undecided, and with acceptsData false the source refuses the drop at (10,
  // 10).
  EXPECT_FALSE(custom.dropAccepted());
  EXPECT_FALSE(custom.dragOver(nullptr, {10, 10}));
  host.detach();
}

}  // namespace
