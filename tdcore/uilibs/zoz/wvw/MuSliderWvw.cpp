/*
 * Maps the element's min..max onto a wvw slider that keeps an offset, a range and a position along
 * one axis. A vertical slider is inverted, so position 0 means the maximum. Sums and differences
 * are formed in long long and clamped back with clampToInt, so extreme ints do not overflow.
 * setValue raises setting_, so the slider's own change report is not notified.
 */
#include "zoz/wvw/MuSliderWvw.h"

#include <algorithm>
#include <climits>

#include "zoz/MuContainer.h"
#include "zoz/wvw/MuCommonWvw.h"
#include "zoz/wvw/MuSettingScope.h"

namespace zoz {

namespace {

int clampToInt(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); }

}  // namespace

MuSliderWvw::MuSliderWvw(MuElement* parent, const char* name, uint32_t type)
    : MuSlider(parent, name, type), slider_(type == Horizontal) {
  slider_.setKeyHandler(this);
  // Until setRange is called, the range is 1 along the slider's axis.
  slider_.setRange(isVertical() ? wvw::Point(0, 1) : wvw::Point(1, 0));
  setCommon(std::make_unique<MuCommonWvw>(this, &slider_));
}

MuSliderWvw::~MuSliderWvw() = default;

MuSlider* MuSliderWvw::factory(MuContainer* parent, const char* name, uint32_t type) {
  return std::make_unique<MuSliderWvw>(parent, name, type).release();
}

int MuSliderWvw::position() const { return isVertical() ? slider_.value().y : slider_.value().x; }

int MuSliderWvw::range() const { return isVertical() ? slider_.range().y : slider_.range().x; }

int MuSliderWvw::getMin() { return slider_.offset(); }

int MuSliderWvw::getMax() { return clampToInt(static_cast<long long>(range()) + slider_.offset()); }

int MuSliderWvw::getValue() {
  // Example: min 0, max 100, vertical, position 30 gives value 70.
  if (getType() == Vertical)
    return clampToInt(static_cast<long long>(getMax()) - position());
  return clampToInt(static_cast<long long>(position()) + getMin());
}

void MuSliderWvw::setValue(int value) {
  const long long pos = getType() == Vertical ? static_cast<long long>(getMax()) - value
                                              : static_cast<long long>(value) - getMin();
  // The widget clamps to 0..range; an int is enough for that.
  const int p = clampToInt(std::clamp<long long>(pos, -1, INT_MAX));
  MuSettingScope scope(setting_);
  slider_.setValue(isVertical() ? wvw::Point(0, p) : wvw::Point(p, 0));
}

void MuSliderWvw::setRange(int min, int max) {
  slider_.setOffset(min);
  // A max below min gives range 0. Example: min 5, max 20 give offset 5 and range 15.
  const int r = clampToInt(std::max(0LL, static_cast<long long>(max) - min));
  slider_.setRange(isVertical() ? wvw::Point(0, r) : wvw::Point(r, 0));
}

bool MuSliderWvw::changed(wvw::Widget* widget) {
  if (widget == &slider_ && !setting_)
    notify(this, 0);
  // The change counts as handled whether or not it was notified.
  return true;
}

}  // namespace zoz
