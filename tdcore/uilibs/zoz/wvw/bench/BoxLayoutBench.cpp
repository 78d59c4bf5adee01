// Builds box trees of 100 and 1,000 elements (labels, check boxes and nested
// boxes) in a headless dialog and lays them out again. The cost should grow
// linearly with the number of elements.
#include <benchmark/benchmark.h>

#include <memory>

#include "wvw/WCheckBox.h"
#include "wvw/WLabel.h"
#include "zoz/MuLayout.h"
#include "zoz/wvw/MuCommonWvw.h"
#include "zoz/wvw/testsupport/HeadlessDialog.h"

namespace {

// The widget elements of the tree: a label or a check box bound as every
// binding is, the widget a member and a MuCommonWvw on it.
template <typename W>
class Leaf : public zoz::MuElement {
public:
  template <typename... Args>
  Leaf(zoz::MuElement* parent, Args&&... args) : MuElement(parent, nullptr, nullptr), widget_(args...) {
    setCommon(std::make_unique<zoz::MuCommonWvw>(this, &widget_));
  }

private:
  W widget_;
};

void addLeaf(zoz::MuLayout* box, int i) {
  if (i % 2)
    zoz::MuContainer::adopt(box, std::make_unique<Leaf<wvw::WLabel>>(box, "Label text", 0u).release());
  else
    zoz::MuContainer::adopt(
        box, std::make_unique<Leaf<wvw::WCheckBox>>(box, wvw::WCheckBox::kCheckSet, 0u).release());
}

// Fills `box` with `count` elements: up to six leaves, or two leaves and
// four nested boxes (of the other orientation, stretching) sharing the rest,
// as dialogs nest rows and columns.
void fill(zoz::MuLayout* box, int count, int& leaves) {
  if (count <= 6) {
    for (int i = 0; i < count; i++)
      addLeaf(box, leaves++);
    return;
  }
  addLeaf(box, leaves++);
  addLeaf(box, leaves++);
  int rest = count - 2 - 4;
  uint32_t orientation = box->isHorizontal() ? zoz::MuLayout::Vertical : zoz::MuLayout::Horizontal;
  for (int k = 0; k < 4; k++) {
    zoz::MuLayout* nested = zoz::MuLayout::create(box, nullptr, orientation);
    box->setChildMode(nested, zoz::MuLayout::ModeStretch, 1);
    fill(nested, rest / 4 + (k < rest % 4 ? 1 : 0), leaves);
  }
}

// A tree of `count` elements under one vertical box.
void buildTree(zoz::MuDialog* dialog, int count) {
  zoz::MuLayout* top = zoz::MuLayout::create(dialog, "top", zoz::MuLayout::Vertical);
  int leaves = 0;
  fill(top, count - 1, leaves);
}

void BM_BuildAndRelayout(benchmark::State& state) {
  zoz::HeadlessUi ui;
  int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::unique_ptr<zoz::MuDialog> dialog(zoz::MuDialog::create("bench", "Bench", {800, 600}, 0, nullptr, nullptr));
    buildTree(dialog.get(), count);
    dialog->relayout();
    dialog->setSize({640, 480});
    benchmark::DoNotOptimize(dialog->getChild(0)->getSize());
  }
  state.SetComplexityN(count);
}
BENCHMARK(BM_BuildAndRelayout)->Arg(100)->Arg(1000)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
