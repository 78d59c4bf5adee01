// wvw::WScrollbar: a slider between two arrow buttons that step it, with
// auto-repeat while an arrow is held. wvw::WScrollView: a larger content
// widget seen through a viewport, with a horizontal and a vertical scroll bar
// that appear only when needed, wheel scrolling and scrolling to make a
// rectangle visible.
#pragma once

#include "plat/Timer.h"
#include "wvw/WImage.h"
#include "wvw/WLayout.h"
#include "wvw/WSlider.h"

namespace wvw {

class WScrollbar : public WLayout {
public:
  // The first repeat of a held arrow, and the shortest.
  static constexpr int kRepeatDelayMs = 300;
  static constexpr int kMinRepeatMs = 100;
  // The arrows' 8 x 8 masks, top row first.
  static const rfb::u8 kLeftArrow[8];
  static const rfb::u8 kRightArrow[8];
  static const rfb::u8 kUpArrow[8];
  static const rfb::u8 kDownArrow[8];

  // step: how far an arrow moves the slider.
  WScrollbar(bool horizontal, int step);
  ~WScrollbar() override;

  WSlider& slider() { return slider_; }
  const WSlider& slider() const { return slider_; }
  WIconButton& decButton() { return decButton_; }
  WIconButton& incButton() { return incButton_; }
  int step() const { return step_; }
  bool isRepeating() const { return repeatTimer_.isStarted(); }

  // An arrow's activation moves the slider by one step.
  bool activated(Widget* target) override;
  // An arrow pressed or released starts the repeat timer.
  bool changed(Widget* target) override;
  bool sizeChanged(Widget* target) override;
  void paint(rfb::WritablePixelBuffer& pb) override;
  bool acceptsFocus() override;
  bool timerExpired(plat::Timer* timer) override;

private:
  // Moves the slider along the bar's axis.
  void stepBy(int delta);

  struct RepeatCallback : plat::Timer::Callback {
    explicit RepeatCallback(WScrollbar* bar) : bar(bar) {}
    bool handleTimeout(plat::Timer* timer) override { return bar->timerExpired(timer); }
    WScrollbar* bar;
  };

  WSlider slider_;
  int step_;
  WIconButton decButton_;
  WIconButton incButton_;
  RepeatCallback repeatCallback_{this};
  plat::Timer repeatTimer_{&repeatCallback_};
};

class WScrollView : public WLayout {
public:
  // The thickness of the scroll bars.
  static constexpr int kBarThickness = 16;
  // Lines of `step` pixels that one wheel click scrolls.
  static constexpr int kWheelLines = 3;

  explicit WScrollView(int step);
  ~WScrollView() override;

  // Replaces the content (not owned; null: none).
  void setContent(Widget* w);
  Widget* getContent() const { return content_; }
  // Shows the bars that are needed, sizes the viewport and the sliders and
  // places the content.
  void updateScrollbars();
  // The content's offset seen at the viewport's origin.
  Point scrollPosition() const;

  WLayout& viewport() { return viewport_; }
  WScrollbar& hbar() { return hbar_; }
  WScrollbar& vbar() { return vbar_; }

  bool changed(Widget* target) override;
  bool attached(Widget* target) override;
  bool sizeChanged(Widget* target) override;
  bool buttonDown(rfb::u8 button, Widget* target) override;
  // r in the viewport's coordinates: scrolls just enough to show it.
  void makeVisible(Widget* child, const Rect& r) override;

private:
  void placeContent();

  Widget* content_ = nullptr;
  WLayout viewport_{true};
  WScrollbar hbar_;
  WScrollbar vbar_;
};

}  // namespace wvw
