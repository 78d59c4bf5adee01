// Builds box trees of 100 and 1,000 elements (labels, check boxes and nested
// boxes) in a headless dialog and lays them out again, in two shapes: a
// balanced tree of stretching boxes (its depth grows with the count) and a
// dialog of groups, sections and rows (its depth stays). The cost should grow
// linearly with the number of elements. Also: a relayout of a built tree, and
// a layout in which nothing changed.
#include <benchmark/benchmark.h>

#include <memory>

#include "wvw/WCheckBox.h"
#include "wvw/WLabel.h"
#include "zoz/MuLayout.h"
#include "zoz/wvw/testsupport/HeadlessDialog.h"
#include "zoz/wvw/tests/ZozWvwTestUtil.h"

namespace {

// The widget elements of the tree: a label or a check box bound as every
// binding is.
void addLeaf(zoz::MuLayout* box, int i) {
  if (i % 2)
    zoztest::BoundElement<wvw::WLabel>::add(box, nullptr, "Label text", 0u);
  else
    zoztest::BoundElement<wvw::WCheckBox>::add(box, nullptr, wvw::WCheckBox::kCheckSet, 0u);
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

// The shape of a dialog: a column of groups (vertical boxes) of up to six
// sections (vertical boxes), each of up to five rows (horizontal boxes of
// natural height) of a check box and two labels. No box holds more than six
// children, as in a dialog a person can read. `count` elements including the
// column.
void fillSections(zoz::MuLayout* top, int count) {
  int made = 1;
  int leaves = 0;
  while (made < count) {
    zoz::MuLayout* group = zoz::MuLayout::create(top, nullptr, zoz::MuLayout::Vertical);
    made++;
    for (int g = 0; g < 6 && made < count; g++) {
      zoz::MuLayout* section = zoz::MuLayout::create(group, nullptr, zoz::MuLayout::Vertical);
      made++;
      for (int r = 0; r < 5 && made < count; r++) {
        zoz::MuLayout* row = zoz::MuLayout::create(section, nullptr, zoz::MuLayout::Horizontal);
        made++;
        for (int k = 0; k < 3 && made < count; k++, made++)
          addLeaf(row, leaves++ * 2 + (k == 0 ? 0 : 1));
      }
    }
  }
}

// A tree of `count` elements under one vertical box: balanced (`sections`
// false) or shaped like a dialog.
void buildTree(zoz::MuDialog* dialog, int count, bool sections = false) {
  zoz::MuLayout* top = zoz::MuLayout::create(dialog, "top", zoz::MuLayout::Vertical);
  if (sections) {
    fillSections(top, count);
    return;
  }
  int leaves = 0;
  fill(top, count - 1, leaves);
}

// range(0): elements; range(1): 0 balanced tree, 1 dialog shape.
void BM_BuildAndRelayout(benchmark::State& state) {
  zoz::HeadlessUi ui;
  int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::unique_ptr<zoz::MuDialog> dialog(
        zoz::MuDialog::create("bench", "Bench", {800, 600}, 0, nullptr, nullptr));
    buildTree(dialog.get(), count, state.range(1) != 0);
    dialog->relayout();
    dialog->setSize({640, 480});
    benchmark::DoNotOptimize(dialog->getChild(0)->getSize());
  }
}
BENCHMARK(BM_BuildAndRelayout)->ArgsProduct({{100, 1000}, {0, 1}});

// Measuring and placing a built tree again after everything may have changed.
void BM_Relayout(benchmark::State& state) {
  zoz::HeadlessUi ui;
  int count = static_cast<int>(state.range(0));
  std::unique_ptr<zoz::MuDialog> dialog(
      zoz::MuDialog::create("bench", "Bench", {800, 600}, 0, nullptr, nullptr));
  buildTree(dialog.get(), count);
  for (auto _ : state)
    dialog->relayout();
  state.SetComplexityN(count);
}
BENCHMARK(BM_Relayout)->Arg(100)->Arg(1000)->Complexity(benchmark::oN);

// Laying out a tree whose sizes did not change: nothing is measured or placed again.
void BM_LayoutUnchanged(benchmark::State& state) {
  zoz::HeadlessUi ui;
  int count = static_cast<int>(state.range(0));
  std::unique_ptr<zoz::MuDialog> dialog(
      zoz::MuDialog::create("bench", "Bench", {800, 600}, 0, nullptr, nullptr));
  buildTree(dialog.get(), count);
  dialog->relayout();
  for (auto _ : state)
    dialog->layout();
}
BENCHMARK(BM_LayoutUnchanged)->Arg(100)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
