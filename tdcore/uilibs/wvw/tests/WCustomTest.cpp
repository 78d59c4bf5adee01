/*
 * Checks wvw::WCustom, a layout that takes its painting, preferred size and focus answer from a
 * Callback, and its drag and drop from an optional DragControl and a DragSource. The first test
 * builds a plain WLayout the same way and compares sizes, focus and pixels. The next test checks a
 * callback that overrides paint, size and focus. The last two feed drag queries and pointer
 * events, then compare the strings the logging helpers append to one shared log vector.
 */
#include <gtest/gtest.h>

#include "ControlTestUtil.h"
#include "wvw/WCustom.h"

namespace {

using rfb::Point;
using rfb::Rect;
using wvwtest::FakeHost;
using wvwtest::Probe;

// A controller that logs what reaches it.
struct LoggingControl : wvw::DragControl {
  // The log is not owned and must outlive the control. The destructor writes "control gone" into
  // it, which lets a test see the moment WCustom destroys a replaced controller.
  explicit LoggingControl(std::vector<std::string>* log) : log(log) {}
  ~LoggingControl() override { log->push_back("control gone"); }
  void press(const Point& p) override { log->push_back("press " + std::to_string(p.x) + "," + std::to_string(p.y)); }
  // Always answers false after logging the point.
  bool move(const Point& p) override {
    log->push_back("move " + std::to_string(p.x) + "," + std::to_string(p.y));
    return false;
  }
  bool acceptsTypes(const std::vector<char*>& types) override {
    log->push_back("acceptsTypes " + std::to_string(types.size()));
    // One flag drives acceptsTypes, dropQuery and accepts together, so setting answer to false
    // makes the controller refuse all three.
    return answer;
  }
  bool dropQuery(tdutil::DragDropData*, const Point& p) override {
    log->push_back("dropQuery " + std::to_string(p.x) + "," + std::to_string(p.y));
    return answer;
  }
  void reset() override { log->push_back("reset"); }
  bool accepts() const override { return answer; }
  std::vector<std::string>* log;
  bool answer = true;
};

struct LoggingSource : wvw::DragSource {
  explicit LoggingSource(std::vector<std::string>* log) : log(log) {}
  // Says yes to every query and logs only drop. The log therefore shows whether a drop reached the
  // source or went to a child.
  bool canStartDrag(const Point&, int*) override { return true; }
  bool acceptsDropData(tdutil::DragDropData*, const Point&) override { return true; }
  bool dropAllowedAt(const Point&) override { return true; }
  void drop(tdutil::DragDropData*, const Point& p) override {
    log->push_back("source drop " + std::to_string(p.x) + "," + std::to_string(p.y));
  }
  bool fillDragData(wvw::WDragDropData*, const Point&) override { return true; }
  std::vector<std::string>* log;
};

TEST(WCustom, ACallbackThatOverridesNothingBehavesLikeAPlainLayout) {
  wvw::WCustom::Callback plain;
  wvw::WCustom custom(&plain, true, nullptr, nullptr);
  wvw::WLayout layout(true);
  // Each layout gets its own pair of probes in the same colours, so the two paints can be compared
  // pixel for pixel.
  Probe a("a", nullptr, 0xff0000), b("b", nullptr, 0x00ff00);
  Probe a2("a2", nullptr, 0xff0000), b2("b2", nullptr, 0x00ff00);
  custom.addChildRect(&a, Rect(2, 2, 12, 8), nullptr);
  custom.addChildRect(&b, Rect(6, 4, 20, 14), nullptr);
  layout.addChildRect(&a2, Rect(2, 2, 12, 8), nullptr);
  layout.addChildRect(&b2, Rect(6, 4, 20, 14), nullptr);
  custom.resize({24, 16});
  layout.resize({24, 16});
  EXPECT_EQ(custom.preferredSize(), layout.preferredSize());
  EXPECT_EQ(custom.acceptsFocus(), layout.acceptsFocus());
  // With every probe unfocusable, the plain callback's focus answer follows the children and turns
  // false.
  a.focusable = b.focusable = a2.focusable = b2.focusable = false;
  EXPECT_FALSE(custom.acceptsFocus());

  FakeHost h1({24, 16}), h2({24, 16});
  h1.attach(&custom);
  h2.attach(&layout);
  h1.paintAll();
  h2.paintAll();
  EXPECT_TRUE(wvwtest::samePixels(h1, wvwtest::RefCanvas::of(h2)));
  wvwtest::detach(h1);
  wvwtest::detach(h2);
}

TEST(WCustom, TheCallbackPaintsSizesAndAnswersFocus) {
  struct Drawn : wvw::WCustom::Callback {
    void paint(wvw::WCustom* c, rfb::WritablePixelBuffer& pb) override {
      rfb::fillRect(pb, Rect(0, 0, c->width(), c->height()), 0x0000ff);
    }
    wvw::Size preferredSize(wvw::WCustom*) override { return {33, 7}; }
    bool acceptsFocus(wvw::WCustom*) override { return true; }
  } drawn;
  wvw::WCustom custom(&drawn, false, nullptr, nullptr);
  // The size 5x4 differs from the callback's 33x7, which separates the two values: preferredSize
  // reports 33x7, while paint fills width() by height().
  custom.resize({5, 4});
  EXPECT_EQ(custom.preferredSize(), Point(33, 7));
  EXPECT_TRUE(custom.acceptsFocus());
  FakeHost host({8, 8});
  host.attach(&custom);
  host.paintAll();
  // The blue area covers exactly the widget's 5x4 inside the 8x8 host.
  EXPECT_EQ(wvwtest::boundsOf(host, 0x0000ff), Rect(0, 0, 5, 4));
  wvwtest::detach(host);
}

TEST(WCustom, WithoutAControllerDropsGetTheLayoutsAnswers) {
  std::vector<std::string> log;
  wvw::WCustom::Callback plain;
  LoggingSource source(&log);
  // No DragControl is set, so drag queries fall through to the layout's children.
  wvw::WCustom custom(&plain, true, &source, nullptr);
  Probe child("child", &log);
  child.acceptDrag = true;
  custom.addChildRect(&child, Rect(0, 0, 10, 10), nullptr);
  custom.resize({20, 20});
  char type[] = "text";
  const std::vector<char*> types{type};
  // acceptsDrop answers for the custom itself and is false without a controller, while
  // canAcceptDrop also asks the children.
  EXPECT_FALSE(custom.acceptsDrop(types));
  EXPECT_TRUE(custom.canAcceptDrop(types));  // the child takes it
  EXPECT_FALSE(custom.dropAccepted());
  EXPECT_TRUE(custom.dragOver(nullptr, {3, 4}));
  custom.drop(nullptr, {3, 4});
  custom.dragEnded();
  // "source drop" never appears: without a controller the drop goes to the child, not to the
  // DragSource.
  EXPECT_EQ(log, (std::vector<std::string>{"child dragOver 3,4", "child drop 3,4", "child dragEnded"}));
}

TEST(WCustom, AControllerReceivesPressesMotionsAndDropQueries) {
  std::vector<std::string> log;
  wvw::WCustom::Callback plain;
  LoggingSource source(&log);
  FakeHost host({30, 30});
  // The host is also passed as the drag host, which dragHost() returns later.
  wvw::WCustom custom(&plain, false, &source, &host);
  custom.resize({30, 30});
  custom.setDragControl(std::make_unique<LoggingControl>(&log));
  host.attach(&custom);

  // Trace: mask 0 logs nothing, and 1 at 4,5 is a press. Mask 1 at 9,5 is a move. Mask 3 at both
  // points, the release with 0 and mask 4 add nothing, so the log holds only the press and one
  // move.
  custom.pointerEvent({4, 5}, 0);  // a move without buttons
  custom.pointerEvent({4, 5}, 1);
  custom.pointerEvent({9, 5}, 1);
  custom.pointerEvent({9, 5}, 3);   // two buttons held: no motion reaches it
  custom.pointerEvent({12, 6}, 3);
  custom.pointerEvent({12, 6}, 0);
  custom.pointerEvent({12, 6}, 4);  // another button presses nothing
  EXPECT_EQ(log, (std::vector<std::string>{"press 4,5", "move 9,5"}));

  log.clear();
  char type[] = "text";
  EXPECT_TRUE(custom.acceptsDrop({type}));
  EXPECT_TRUE(custom.dragOver(nullptr, {7, 8}));
  EXPECT_TRUE(custom.dropAccepted());
  custom.drop(nullptr, {7, 8});
  custom.dragEnded();
  // Order expected: acceptsTypes with one type, dropQuery at the drag point, the source's drop at
  // the same point, then reset from dragEnded.
  EXPECT_EQ(log, (std::vector<std::string>{"acceptsTypes 1", "dropQuery 7,8", "source drop 7,8", "reset"}));

  // A new controller replaces the old one with its state.
  log.clear();
  auto second = std::make_unique<LoggingControl>(&log);
  second->answer = false;
  custom.setDragControl(std::move(second));
  // setDragControl destroys the previous controller at once, before the call returns.
  EXPECT_EQ(log, std::vector<std::string>{"control gone"});
  // dropAccepted now answers from the new controller, whose answer is false.
  EXPECT_FALSE(custom.dropAccepted());
  EXPECT_EQ(custom.dragHost(), &host);
  wvwtest::detach(host);
}

}  // namespace
