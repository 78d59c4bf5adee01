// Test helper: runs a block in a fresh process (the test binary started
// again), for state that lives once per process, so that the test checks the
// same whether it runs alone or after others in one process. It selects the
// "threadsafe" death-test style, which GoogleTest puts back after the test.
// Failed expectations inside the block are printed to standard error, where
// the parent shows them.
#pragma once

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace loc::testing {

// Prints the failures collected in the child and ends it with their verdict.
[[noreturn]] inline void exitWithResults(const ::testing::TestPartResultArray& results) {
  int failed = 0;
  for (int i = 0; i < results.size(); i++) {
    const ::testing::TestPartResult& result = results.GetTestPartResult(i);
    if (result.failed()) {
      failed++;
      std::fprintf(stderr, "%s:%d: %s\n", result.file_name() ? result.file_name() : "?",
                   result.line_number(), result.message());
    }
  }
  std::exit(failed ? 1 : 0);
}

}  // namespace loc::testing

#define IN_FRESH_PROCESS(...)                                                        \
  do {                                                                               \
    GTEST_FLAG_SET(death_test_style, "threadsafe");                                  \
    EXPECT_EXIT(                                                                     \
        {                                                                            \
          ::testing::TestPartResultArray freshResults;                               \
          {                                                                          \
            ::testing::ScopedFakeTestPartResultReporter freshReporter(               \
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS,  \
                &freshResults);                                                      \
            __VA_ARGS__;                                                             \
          }                                                                          \
          ::loc::testing::exitWithResults(freshResults);                             \
        },                                                                           \
        ::testing::ExitedWithCode(0), "");                                           \
  } while (false)
