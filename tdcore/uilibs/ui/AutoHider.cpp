/*
 * Animates the strip between shown (progress 0) and hidden (progress 1). start() sets the
 * direction and arms the slide timer. Each tick, step() advances progress by the elapsed time over
 * the duration and repositions the widget until an end is reached, and then the callback hears
 * that the slide ended. A second timer, armed by showFor(), starts a default-length hide when it
 * fires, unless the hider is held.
 */
#include "ui/AutoHider.h"

#include <algorithm>

#include "plat/Time.h"

namespace ui {

AutoHider::AutoHider(int edge, int margin, Callback* callback) : callback_(callback), edge_(edge), margin_(margin) {}

// The clock of the thread's timer manager, so that the slide and its timer
// agree on the time (and a test's manager can set both).
int64_t AutoHider::now() {
  plat::TimerManager* manager = plat::TimerManager::currentOrNull();
  return manager ? manager->checkTime() : plat::getMonotonicTime();
}

void AutoHider::start(bool show, int duration) {
  showing_ = show;
  duration_ = duration < 0 ? kDefaultDuration : duration;
  hideTimer_.stop();
  if (callback_)
    callback_->slideChanged(true, showing_, this);
  if (duration_ != 0) {
    // The interval spreads the duration over the travel, one pixel per tick, but never below
    // kMinStepMs: 300 ms over 60 pixels gives 5 ms, raised to 20.
    slideTimer_.start(std::max(kMinStepMs, duration_ / travel()));
    lastTick_ = now();
    return;
  }
  slideTimer_.stop();
  progress_ = showing_ ? 0.0 : 1.0;
  updatePosition();
  if (callback_)
    callback_->slideChanged(false, showing_, this);
}

void AutoHider::setShown(bool show, int duration) {
  if (!hold_)
    start(show, duration);
}

void AutoHider::showFor(int ms) {
  start(true, 0);
  hideTimer_.start(ms);
}

int AutoHider::travel() {
  rfb::Point size = widget_->size();
  int extent = (edge_ == kLeft || edge_ == kRight) ? size.x : size.y;
  return std::max(1, extent - margin_);
}

void AutoHider::updatePosition() {
  rfb::Point size = widget_->size();
  rfb::Point parent = widget_->parentSize();
  int off = static_cast<int>(travel() * progress_);
  rfb::Point p;
  int edge = edge_;
  if (widget_->swapsVertical() && (edge == kTop || edge == kBottom))
    edge = edge == kTop ? kBottom : kTop;
  switch (edge) {
  case kLeft:
  case kRight:
    p.x = edge == kLeft ? -off : parent.x - size.x + off;
    p.y = std::max(0, (parent.y - size.y) / 2);
    break;
  default:
    p.x = std::max(0, (parent.x - size.x) / 2);
    p.y = edge == kTop ? -off : parent.y - size.y + off;
    break;
  }
  widget_->setPosition(p);
}

bool AutoHider::step() {
  int64_t t = now();
  // Progress moves by elapsed ms over the duration, so 60 ms of a 300 ms slide moves it by 0.2;
  // the duration is floored at 1 so it never divides by zero.
  double d = static_cast<double>((t - lastTick_) / plat::kTicksPerMs) / std::max(duration_, 1);
  lastTick_ = t;
  bool done;
  if (showing_) {
    progress_ -= d;
    done = progress_ <= 0.0;
  } else {
    progress_ += d;
    done = progress_ >= 1.0;
  }
  progress_ = std::clamp(progress_, 0.0, 1.0);
  updatePosition();
  if (done && callback_)
    callback_->slideChanged(false, showing_, this);
  return !done;
}

bool AutoHider::handleTimeout(plat::Timer* timer) {
  if (timer == &slideTimer_)
    return step();
  if (timer == &hideTimer_ && !hold_)
    start(false, -1);
  return false;
}

}  // namespace ui
