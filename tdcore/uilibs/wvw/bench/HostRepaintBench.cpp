// Repaint cost of a host window: 200 simple widgets in a 580 x 660 window,
// repainted whole and through one damaged 20 x 20 area. Each run paints into
// the window's backing image and puts the area on the window; the round trip
// that waits for the server is left out of the timing. Runs on an Xvfb of its
// own.
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "os/AppInfo.h"
#include "plat/Time.h"
#include "plat/Timer.h"
#include "rfb/Graphics.h"
#include "rfb/Region.h"
#include "testsupport/XvfbServer.h"
#include "tx/TXDisplay.h"
#include "tx/TXEvent.h"
#include "tx/TXWParent.h"
#include "wvw/WCanvas.h"
#include "wvw/Widget.h"
#include "wvw/WidgetStyle.h"

namespace {

using rfb::Point;
using rfb::Rect;

// A filled rectangle with a one-pixel frame.
class Tile : public wvw::Widget {
public:
  explicit Tile(rfb::u32 rgb) : rgb_(rgb) {}
  void paint(rfb::WritablePixelBuffer& pb) override {
    const rfb::u32 c[3] = {(rgb_ >> 16) & 0xff, (rgb_ >> 8) & 0xff, rgb_ & 0xff};
    rfb::fillRect(pb, Rect(0, 0, width(), height()), pb.pixelFromRGB(c));
    paintFrame(pb, Rect(0, 0, width(), height()), false);
  }
  wvw::Size preferredSize() override { return {54, 29}; }

private:
  rfb::u32 rgb_;
};

// The thread's timers on a clock the benchmark moves, so that the 10 ms
// repaint delay costs nothing.
class StepClock : public plat::TimerManager {
public:
  StepClock() : plat::TimerManager(true) {}
  void fire() {
    now_ += 10 * plat::kTicksPerMs;
    processTimers();
  }

protected:
  int64_t readClock(int64_t, bool* jumped) override {
    if (jumped)
      *jumped = false;
    return now_;
  }

private:
  int64_t now_ = 1000000 * plat::kTicksPerMs;
};

struct Scene {
  Scene() {
    static testsupport::XvfbServer server;
    os::setAppInfo("WylBench", "ACME", "acme", nullptr, nullptr);
    tx::initDisplay(server.displayName().c_str());
    canvas.resize({580, 660});
    for (int row = 0; row < 20; row++) {
      for (int col = 0; col < 10; col++) {
        tiles.push_back(std::make_unique<Tile>(0x203040u + 0x0a0000u * rfb::u32(col) + 0x000a00u * rfb::u32(row)));
        canvas.addChildRect(tiles.back().get(), Rect(col * 58 + 2, row * 33 + 2, col * 58 + 56, row * 33 + 31),
                            nullptr);
      }
    }
    host = std::make_unique<tx::TXWParent>(&canvas);
    host->resize({580, 660});
    host->setVisible(true);
    XSync(tx::display, False);
    tx::processPendingEvents();
  }

  StepClock clock;
  wvw::WCanvas canvas;
  std::vector<std::unique_ptr<Tile>> tiles;
  std::unique_ptr<tx::TXWParent> host;
};

Scene& scene() {
  static Scene s;
  return s;
}

void repaint(benchmark::State& state, const Rect& area) {
  Scene& s = scene();
  const rfb::Region region(area);
  for (auto _ : state) {
    s.canvas.damage(region);
    s.clock.fire();
    state.PauseTiming();
    XSync(tx::display, False);
    state.ResumeTiming();
  }
  if (s.host->isRepaintPending() || !s.host->getDamage().isEmpty())
    state.SkipWithError("the repaint did not run");
  state.SetItemsProcessed(state.iterations());
}

void BM_FullRepaint(benchmark::State& state) { repaint(state, Rect(0, 0, 580, 660)); }
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMicrosecond);

// Across the corner of four tiles.
void BM_Repaint20x20(benchmark::State& state) { repaint(state, Rect(50, 25, 70, 45)); }
BENCHMARK(BM_Repaint20x20)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
