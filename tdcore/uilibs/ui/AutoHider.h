// ui::AutoHider: slides a strip (a tool bar, a panel) out of sight at one
// edge of its parent, leaving `margin` pixels on screen, and back in. The
// slide is timer driven and moves by elapsed time; progress runs from 0
// (shown) to 1 (hidden). The strip is reached through AutoHider::Widget, the
// owner hears of slides through AutoHider::Callback. ui::TXAutoHider
// (ui/tx/TXAutoHider.h) is the X11 strip driven by pointer crossings.
#pragma once

#include <cstdint>

#include "plat/Timer.h"
#include "rfb/Rect.h"

namespace ui {

class AutoHider : public plat::Timer::Callback {
public:
  enum Edge { kTop = 0, kBottom = 1, kLeft = 2, kRight = 3 };

  static constexpr int kDefaultDuration = 300;
  // The shortest interval between two animation steps.
  static constexpr int kMinStepMs = 20;

  // What slides.
  class Widget {
  public:
    virtual ~Widget() = default;
    virtual void setPosition(rfb::Point p) = 0;
    // Width and height of the strip, then of its parent.
    virtual rfb::Point size() = 0;
    virtual rfb::Point parentSize() = 0;
    // True exchanges the top and bottom edges.
    virtual bool swapsVertical() { return false; }
  };

  class Callback {
  public:
    virtual ~Callback() = default;
    // started: a slide begins (false: it has ended); showing: its direction.
    virtual void slideChanged(bool started, bool showing, AutoHider* hider) = 0;
  };

  AutoHider(int edge, int margin, Callback* callback);
  // Both timers stop with it.
  ~AutoHider() override = default;
  AutoHider(const AutoHider&) = delete;
  AutoHider& operator=(const AutoHider&) = delete;

  // Slides towards shown or hidden over `duration` ms (negative: the default
  // duration; 0: at once), from the current progress.
  void start(bool show, int duration);
  // start(), unless held.
  void setShown(bool show, int duration);
  // Shows at once and hides with the default duration after `ms`.
  void showFor(int ms);
  // The pixels the strip travels along its edge's axis: its size less the
  // margin, at least 1.
  int travel();
  // Places the strip for the current progress.
  void updatePosition();

  // While held, setShown and the delayed hide do nothing.
  void setHold(bool hold) { hold_ = hold; }
  bool isHeld() const { return hold_; }

  double getProgress() const { return progress_; }
  bool isShowing() const { return showing_; }
  bool isSliding() const { return slideTimer_.isStarted(); }
  bool isHidePending() const { return hideTimer_.isStarted(); }
  int getEdge() const { return edge_; }
  int getMargin() const { return margin_; }
  int getDuration() const { return duration_; }
  int getStepInterval() const { return slideTimer_.getInterval(); }

  bool handleTimeout(plat::Timer* timer) override;

protected:
  // Set by the subclass.
  Widget* widget_ = nullptr;

private:
  // An animation step; true while the slide goes on.
  bool step();
  static int64_t now();

  plat::Timer slideTimer_{this};
  plat::Timer hideTimer_{this};
  Callback* callback_;
  int edge_;
  int margin_;
  double progress_ = 0.0;
  int64_t lastTick_ = 0;
  int duration_ = 0;
  bool showing_ = true;
  bool hold_ = false;
};

}  // namespace ui
