// The cost of a table by its number of rows: opening it (rows set, laid out
// and painted whole), scrolling one row and moving the selection one row,
// each followed by a repaint of the whole table, for 10 and 10,000 rows.
// Painting goes into a pixel buffer; no display is needed.
#include <benchmark/benchmark.h>

#include <string>

#include "rfb/ManagedPixelBuffer.h"
#include "rfb/PixelFormat.h"
#include "wvw/WTable.h"

namespace {

using rfb::Rect;

struct Rows : wvw::WTable::Callback {
  const char* cellText(wvw::WTable*, int row, rfb::u32 id) override {
    text = "row " + std::to_string(row) + " column " + std::to_string(id);
    return text.c_str();
  }
  const rfb::PixelBuffer* cellImage(wvw::WTable*, int, rfb::u32) override { return nullptr; }
  std::string text;
};

struct Fixture {
  Fixture() : table(&rows, true, false), buffer(rfb::PixelFormat::rgb888(), Rect(0, 0, 400, 300)) {
    table.addColumn(1, wvw::WTable::kText, "Name", -1, {0, 0}, 0, 1);
    table.addColumn(2, wvw::WTable::kText, "Value", 120, {0, 0}, 0, 1);
    table.resize({400, 300});
  }
  void paint() { table.paint(buffer); }

  Rows rows;
  wvw::WTable table;
  rfb::ManagedPixelBuffer buffer;
};

void BM_TableOpen(benchmark::State& state) {
  Fixture f;
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    f.table.setRowCount(count, true);
    f.paint();
  }
}
BENCHMARK(BM_TableOpen)->Arg(10)->Arg(10000);

void BM_TableScroll(benchmark::State& state) {
  Fixture f;
  const int count = static_cast<int>(state.range(0));
  f.table.setRowCount(count, true);
  int first = 0;
  for (auto _ : state) {
    const int range = f.table.scrollbar().slider().range().y;
    first = range ? (first + 1) % (range + 1) : 0;
    f.table.scrollbar().slider().setValue({0, first});
    f.paint();
  }
}
BENCHMARK(BM_TableScroll)->Arg(10)->Arg(10000);

void BM_TableSelect(benchmark::State& state) {
  Fixture f;
  const int count = static_cast<int>(state.range(0));
  f.table.setRowCount(count, true);
  for (auto _ : state) {
    if (!f.table.moveSelection(1))
      f.table.setSelection(0, 1);
    f.paint();
  }
}
BENCHMARK(BM_TableSelect)->Arg(10)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
