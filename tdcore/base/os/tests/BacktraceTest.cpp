/*
 * Checks os::getBacktrace's line format and that a failed PLAT_ASSERT logs a backtrace before the
 * process aborts.
 */
#include "os/Backtrace.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "plat/Exception.h"
#include "plat/LogCapture.h"

namespace {

TEST(Backtrace, NumbersFramesFromOneInTwoColumns) {
  std::vector<plat::String> lines;
  os::getBacktrace(lines);
  ASSERT_GE(lines.size(), 2u);
  // Frames are numbered from 1 in a two-wide right-aligned column: for i = 0 the prefix is " 1 ",
  // and the tenth line starts "10 ".
  for (size_t i = 0; i < lines.size() && i < 9; i++) {
    char prefix[8];
    snprintf(prefix, sizeof prefix, " %zu ", i + 1);
    EXPECT_EQ(std::string(lines[i].get()).rfind(prefix, 0), 0u) << lines[i].get();
  }
  if (lines.size() >= 10) {
    EXPECT_EQ(std::string(lines[9].get()).rfind("10 ", 0), 0u) << lines[9].get();
  }
}

TEST(Backtrace, FatalAssertionReportCarriesTheBacktrace) {
  // The report's log lines are captured and printed by the flush hook, which
  // runs just before the process aborts.
  static plat::LogCapture* capture = nullptr;
  // The capture pointer is static so that the hook lambda, which captures nothing, can reach it.
  EXPECT_DEATH(
      {
        capture = new plat::LogCapture("Assertion", 0);
        plat::setAssertionFlushHook([] {
          for (const std::string& text : capture->texts())
            fprintf(stderr, "logged: %s\n", text.c_str());
        });
        PLAT_ASSERT(sizeof(int) == 0);
      },
      "logged: stacktrace:  1 ");
}

}  // namespace
