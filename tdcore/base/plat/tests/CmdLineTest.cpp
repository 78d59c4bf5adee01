/*
 * Checks the Windows-style quoting and splitting of command lines. appendQuotedArg quotes an
 * argument only if it is empty or holds a blank, tab, newline or double quote; inside quotes it
 * escapes each quote and doubles the backslashes before a quote, the closing one included. A
 * trailing backslash in an unquoted argument stays single. splitArgs reads the same rules back,
 * and the round-trip test proves quoting then splitting returns the arguments unchanged.
 */
#include "plat/CmdLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plat/DString.h"

namespace plat {
namespace {

using Args = std::vector<std::string>;

TEST(CmdLineTest, QuotesOnlyWhatNeedsIt) {
  struct Case {
    const char* arg;
    const char* quoted;
  } cases[] = {
      {"abc", "abc"},
      {"a b", "\"a b\""},
      {"", "\"\""},
      {"tab\there", "\"tab\there\""},
      {"line\nfeed", "\"line\nfeed\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"a\"b", "\"a\\\"b\""},
      {"dir with blank\\", "\"dir with blank\\\\\""},
      {"x \\\\", "\"x \\\\\\\\\""},
      {"a\\\\\"b c", "\"a\\\\\\\\\\\"b c\""},
      {"a\\b c", "\"a\\b c\""},
      {"C:\\path\\", "C:\\path\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    std::string line;
    appendQuotedArg(line, c.arg);
    EXPECT_EQ(line, c.quoted);
  }
}

TEST(CmdLineTest, SeparatesArgumentsWithOneBlank) {
  std::string line;
  // Only arguments after the first get a leading blank, so the line starts with "prog" itself.
  appendQuotedArg(line, "prog");
  appendQuotedArg(line, "two words");
  appendQuotedArg(line, "");
  EXPECT_EQ(line, "prog \"two words\" \"\"");
}

// Backslashes are literal unless a quote follows: three before a quote give one backslash and a
// literal quote, while "a\\b" keeps both. An unterminated quote runs to the end of the line.
TEST(CmdLineTest, SplitsByTheQuotingRules) {
  struct Case {
    const char* line;
    Args args;
  } cases[] = {
      {"a b \"c d\"", {"a", "b", "c d"}},
      {"\"\"", {""}},
      {"\\\\\\\"", {"\\\""}},
      {"   a\t\tb   ", {"a", "b"}},
      {"", {}},
      {"  \t ", {}},
      {"a\\\\\"b c\"", {"a\\b c"}},
      {"a\\b", {"a\\b"}},
      {"a\\\\b", {"a\\\\b"}},
      {"x\"\"y", {"xy"}},
      {"\"unterminated quote", {"unterminated quote"}},
      {"\"\" \"\"", {"", ""}},
      {"end\\", {"end\\"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Args out;
    splitArgs(out, c.line);
    EXPECT_EQ(out, c.args);
  }
}

TEST(CmdLineTest, QuotesIntoADynamicString) {
  DString line;
  appendQuotedArg(line, "/usr/bin/xterm");
  appendQuotedArg(line, "-e");
  appendQuotedArg(line, "a \"b\"\\");
  std::string expected;
  for (const char* a : {"/usr/bin/xterm", "-e", "a \"b\"\\"})
    appendQuotedArg(expected, a);
  EXPECT_STREQ(line.c_str(), expected.c_str());
}

TEST(CmdLineTest, SplittingUndoesQuoting) {
  const Args samples[] = {
      {"plain"},
      {"", "empty first"},
      {"back\\slash", "trailing\\", "blank and trailing \\", "\"quoted\""},
      {"a\\\\\"b", "\\\"", "tab\tin", "\\\\"},
      {"mixed \\\" \"\" \\\\ end"},
  };
  for (const Args& args : samples) {
    std::string line;
    for (const std::string& a : args)
      appendQuotedArg(line, a.c_str());
    SCOPED_TRACE(line);
    Args out;
    splitArgs(out, line.c_str());
    EXPECT_EQ(out, args);
  }
}

TEST(CmdLineTest, SplitAppendsToWhatIsThere) {
  Args out = {"first"};
  // Words are appended after what the vector already holds, and a null line adds nothing.
  splitArgs(out, "second");
  splitArgs(out, nullptr);
  EXPECT_EQ(out, (Args{"first", "second"}));
}

}  // namespace
}  // namespace plat
