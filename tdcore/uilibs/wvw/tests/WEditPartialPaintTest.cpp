// A text box painted in pieces, as a window repaints what another window
// uncovered: every piece shows exactly what a paint of the whole box shows.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "WvwTestUtil.h"
#include "rfb/Rect.h"
#include "wvw/WEdit.h"

namespace {

using rfb::Rect;
using wvwtest::FakeClockManager;
using wvwtest::FakeHost;

TEST(WEditPartialPaint, EveryUncoveredPieceIsPaintedAsTheWholeBox) {
  std::string permissions;
  for (int i = 0; permissions.size() < 20000; ++i)
    permissions += "u" + std::to_string(1000000 + i) + ":f,";
  const struct {
    const char* name;
    std::string text;
    int cursor;  // -1: the end
    bool masked;
  } texts[] = {
      {"short", "alice:f,bob:v", 0, false},
      {"long, at its start", permissions, 0, false},
      {"long, at its end", permissions, -1, false},
      {"long, in the middle", permissions, 9000, false},
      {"long, masked", permissions, 0, true},
  };
  // Pieces of the 300 x 24 box: its right part, a band in the middle, its
  // left part, a piece that starts and ends inside the text area.
  const Rect pieces[] = {{150, 0, 300, 24}, {60, 0, 240, 24}, {0, 0, 100, 24}, {37, 5, 263, 19}};
  for (const auto& t : texts) {
    SCOPED_TRACE(t.name);
    FakeClockManager timers;
    wvw::WEdit edit(INT_MAX, nullptr, true);
    edit.resize({300, 24});
    FakeHost host{{300, 24}};
    host.attach(&edit);
    host.focused = false;
    edit.setMasked(t.masked);
    edit.setText(t.text.c_str(), false);
    edit.moveCursorTo(t.cursor < 0 ? static_cast<int>(t.text.size()) : t.cursor, false);
    host.paintAll();
    std::vector<rfb::u32> whole;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 300; ++x)
        whole.push_back(host.pixel(x, y));
    for (const Rect& piece : pieces) {
      SCOPED_TRACE(testing::Message() << piece.x1 << "," << piece.y1 << " " << piece.x2 << "," << piece.y2);
      rfb::fillRect(host.buffer, host.buffer.getRect(), 0);
      host.paintRect(piece);
      int differing = 0;
      for (int y = piece.y1; y < piece.y2; ++y)
        for (int x = piece.x1; x < piece.x2; ++x)
          differing += host.pixel(x, y) != whole[static_cast<size_t>(y) * 300 + x];
      EXPECT_EQ(differing, 0);
    }
  }
}

}  // namespace
