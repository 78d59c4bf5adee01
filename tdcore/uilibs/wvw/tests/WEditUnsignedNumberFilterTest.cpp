/*
 * Checks the shared WEditUnsignedNumberFilter. instance() returns one object, and accept() takes
 * only empty text or decimal digits whose value is at most 2147483647. An edit using the filter
 * drops non-digit keys, refuses an over-range paste and still allows deleting down to empty.
 */
#include <gtest/gtest.h>

#include "WvwTestUtil.h"
#include "wvw/WEditUnsignedNumberFilter.h"

namespace {

TEST(WEditUnsignedNumberFilter, AcceptsOnlyEmptyTextOrDecimalNumbersUpToIntMax) {
  wvw::WEditUnsignedNumberFilter* filter = wvw::WEditUnsignedNumberFilter::instance();
  EXPECT_EQ(filter, wvw::WEditUnsignedNumberFilter::instance());
  struct Case {
    const char* text;
    bool accepted;
  };
  const Case cases[] = {
      {"", true},         {"0", true},     {"42", true},    {"2147483647", true}, {"007", true},
      {"-1", false},      {"12a", false},  {"2147483648", false}, {"4294967295", false},
      {"99999999999", false}, {"a", false}, {"1.5", false}, {"0x10", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(filter->accept(nullptr, c.text, 0), c.accepted) << c.text;
}

TEST(WEditUnsignedNumberFilter, KeepsAnEditNumeric) {
  wvwtest::FakeClockManager timers;
  wvw::WEdit edit(16, nullptr, false);
  wvwtest::FakeHost host;
  host.attach(&edit);
  edit.setFilter(wvw::WEditUnsignedNumberFilter::instance());
  // 'x' and '-' are refused, so only the digits build "123". 0xff08 is the X11 BackSpace keysym.
  for (rfb::u32 k : {'1', 'x', '2', '-', '3'})
    edit.handleKey(k, true);
  EXPECT_STREQ(edit.getText(), "123");
  host.clipboard = "4000000000";
  edit.paste(&edit);
  EXPECT_STREQ(edit.getText(), "123");
  edit.setSelection(0, -1);
  edit.handleKey(0xff08, true);  // an empty text is fine
  EXPECT_STREQ(edit.getText(), "");
}

}  // namespace
