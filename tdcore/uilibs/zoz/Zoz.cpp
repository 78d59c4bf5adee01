/*
 * Holds the toolkit's global state: the factory hooks that each element's create function calls,
 * the current Zoz instance, and the metric tables. It also keeps a registry of live elements
 * numbered in creation order, and every global observer is attached to every registered element,
 * existing or new. setUnits keeps each metric both in units and in pixels, where scale multiplies
 * by the display's ppmm and divides by 8, rounding to the nearest pixel.
 */
#include "zoz/Zoz.h"

#include <algorithm>
#include <climits>

#include "plat/DisplayScale.h"
#include "zoz/MuElement.h"

namespace zoz {

plat::BoolParameter debugLayout("_DebugLayout", "", false, true);

MuAutoHiderFactory muAutoHiderFactory = nullptr;
MuButtonFactory muButtonFactory = nullptr;
MuCheckFactory muCheckFactory = nullptr;
MuChoiceFactory muChoiceFactory = nullptr;
MuDialogFactory muDialogFactory = nullptr;
MuEditFactory muEditFactory = nullptr;
MuFrameFactory muFrameFactory = nullptr;
MuImageFactory muImageFactory = nullptr;
MuLayoutFactory muLayoutFactory = nullptr;
MuLineFactory muLineFactory = nullptr;
MuListFactory muListFactory = nullptr;
MuPagerFactory muPagerFactory = nullptr;
MuPopupMenuFactory muPopupMenuFactory = nullptr;
MuScrollFactory muScrollFactory = nullptr;
MuSliderFactory muSliderFactory = nullptr;
MuSplitterFactory muSplitterFactory = nullptr;
MuStaticFactory muStaticFactory = nullptr;
MuSuperboxFactory muSuperboxFactory = nullptr;
MuTextFactory muTextFactory = nullptr;

namespace {

// Starts null: instance() throws until setInstance runs, while currentOrNull does not.
Zoz* current = nullptr;
// Shared by all instances and never reset, so registry keys keep growing.
int creationCounter = 0;
// The defaults, scaled for the default ppmm of 4, until setUnits runs.
int unitTable[Zoz::MetricCount] = {16, 8, 16, 16, 48, 136, 32, 40};
int scaledTable[Zoz::MetricCount] = {8, 4, 8, 8, 24, 68, 16, 20};

}  // namespace

// Fills the tables at the present ppmm; constructing a Zoz does not make it the current instance.
Zoz::Zoz() { setUnits(kDefaultUnits); }

Zoz::~Zoz() {
  // Only the current instance clears the pointer, so deleting any other Zoz leaves it in place.
  if (current == this)
    current = nullptr;
}

void Zoz::setInstance(Zoz* zoz_) {
  PLAT_ASSERT_THROW(zoz_);
  current = zoz_;
}

Zoz* Zoz::instance() {
  Zoz* zoz = current;
  PLAT_ASSERT_THROW(zoz);
  return zoz;
}

Zoz* Zoz::currentOrNull() { return current; }

void Zoz::registerElement(MuElement* element, bool add) {
  if (add) {
    registry_.emplace(creationCounter++, element);
  } else {
    // Removal finds the element by value with a linear search; an unregistered element is skipped,
    // but the global observers are still detached from it below.
    auto i = std::find_if(registry_.begin(), registry_.end(),
                          [element](const auto& entry) { return entry.second == element; });
    if (i != registry_.end())
      registry_.erase(i);
  }
  for (MuObserver* observer : globalObservers_)
    element->setObserver(observer, add);
}

// The observer is applied to every registered element now and remembered for elements registered
// later; removal erases every copy from the list.
void Zoz::setGlobalObserver(MuObserver* observer, bool add) {
  for (auto& [number, element] : registry_)
    element->setObserver(observer, add);
  if (add)
    globalObservers_.push_back(observer);
  else
    std::erase(globalObservers_, observer);
}

void Zoz::setUnits(const int units[MetricCount]) {
  // ppmm is read once, so all metrics are scaled with the same value.
  int ppmm = plat::ppmm.getValue();
  for (int i = 0; i < MetricCount; i++) {
    unitTable[i] = units[i];
    scaledTable[i] = scale(units[i], ppmm);
  }
}

const int* Zoz::getUnits() { return unitTable; }

int Zoz::metric(int index) {
  PLAT_ASSERT_THROW(index >= 0 && index < MetricCount);
  return scaledTable[index];
}

int Zoz::scale(int units) { return scale(units, plat::ppmm.getValue()); }

int Zoz::scale(int units, int ppmm) {
  long long product = static_cast<long long>(units) * ppmm;
  // Rounds half away from zero: 15 gives (15+4)/8 = 2, -15 gives (-19)/8 = -2, and 16 units at
  // ppmm 4 give 64/8 = 8.
  long long rounded = product >= 0 ? (product + 4) / 8 : (product - 4) / 8;
  // The 64-bit product is clamped back into int range.
  return static_cast<int>(std::clamp<long long>(rounded, INT_MIN, INT_MAX));
}

// current() and install() let a caller save the set of hooks and put it back later.
MuFactoryHooks MuFactoryHooks::current() {
  return {muAutoHiderFactory, muButtonFactory, muCheckFactory,     muChoiceFactory, muDialogFactory,
          muEditFactory,      muFrameFactory,  muImageFactory,     muLayoutFactory, muLineFactory,
          muListFactory,      muPagerFactory,  muPopupMenuFactory, muScrollFactory, muSliderFactory,
          muSplitterFactory,  muStaticFactory, muSuperboxFactory,  muTextFactory};
}

void MuFactoryHooks::install() const {
  muAutoHiderFactory = autoHider;
  muButtonFactory = button;
  muCheckFactory = check;
  muChoiceFactory = choice;
  muDialogFactory = dialog;
  muEditFactory = edit;
  muFrameFactory = frame;
  muImageFactory = image;
  muLayoutFactory = layout;
  muLineFactory = line;
  muListFactory = list;
  muPagerFactory = pager;
  muPopupMenuFactory = popupMenu;
  muScrollFactory = scroll;
  muSliderFactory = slider;
  muSplitterFactory = splitter;
  muStaticFactory = staticText;
  muSuperboxFactory = superbox;
  muTextFactory = text;
}

}  // namespace zoz
