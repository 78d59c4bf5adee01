/*
 * Checks the plat exception classes: messages are capped at 255 bytes without splitting a UTF-8
 * character, SystemException appends the system error text and number and carries a "System/<n>"
 * type name, and AssertionFail builds "Assertion '...' failed at file:line" with optional detail.
 * describe() puts the bracketed type name before the message, or the given default when the
 * message is empty. The death tests check that the fatal assertion forms write to standard error
 * and abort, and that a second assertion raised while reporting aborts without output.
 */
#include "plat/Exception.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

namespace {

TEST(Exception, KeepsShortMessageAndHasNoTypeName) {
  plat::Exception e("unable to open display \":9\"");
  EXPECT_STREQ(e.message(), "unable to open display \":9\"");
  EXPECT_STREQ(e.typeName(), "");
}

// 300 bytes are given, and only the first 255 are kept.
TEST(Exception, CutsLongAsciiMessageAt255Bytes) {
  std::string text(300, 'x');
  plat::Exception e(text.c_str());
  EXPECT_EQ(strlen(e.message()), 255u);
}

TEST(Exception, NeverCutsInsideAUtf8Character) {
  // 254 ASCII bytes, then a three-byte character that would span bytes 254..256.
  std::string text(254, 'a');
  text += "\xE2\x82\xAC";  // EURO SIGN
  plat::Exception e(text.c_str());
  // Keeping byte 254 would leave a partial character, so the whole character is dropped and 254
  // bytes remain.
  EXPECT_EQ(std::string(e.message()), std::string(254, 'a'));

  // The printf-style constructor applies the same cut after formatting.
  plat::Exception f(1, "%s", text.c_str());
  EXPECT_EQ(std::string(f.message()), std::string(254, 'a'));
}

TEST(Exception, FormatsPrintfStyleMessages) {
  plat::Exception e(1, "invalid date (%s)", "2026-13-01");
  EXPECT_STREQ(e.message(), "invalid date (2026-13-01)");
  plat::ExceptionFmt f("Invalid permissions string: %s", "s+x");
  EXPECT_STREQ(f.message(), "Invalid permissions string: s+x");
}

TEST(Exception, DescribeAddsTypeNameAndDefault) {
  plat::Exception plain("boom");
  EXPECT_EQ(plat::Exception::describe(plain, "dflt"), "boom");
  plat::Exception empty("");
  // An empty message gives way to the default.
  EXPECT_EQ(plat::Exception::describe(empty, "dflt"), "dflt");
  plat::SystemException sys("", 2);
  std::string d = plat::Exception::describe(sys, "dflt");
  // Only the "[System/2] " prefix is checked, because the rest of the text depends on the
  // platform's error strings.
  EXPECT_EQ(d.rfind("[System/2] ", 0), 0u) << d;

  // The buffer form of describe() yields the same text as the string form; kTextSize is the buffer
  // size it expects.
  char out[plat::Exception::kTextSize];
  plat::Exception::describe(out, sys, "dflt");
  EXPECT_EQ(d, out);
}

TEST(Exception, TypeNameQueries) {
  plat::SystemException e("select", 4);
  EXPECT_TRUE(e.isType("System"));
  // isType compares the whole class name before the slash, so the prefix "Sys" does not match.
  EXPECT_FALSE(e.isType("Sys"));
  EXPECT_TRUE(e.hasSubtype());
  EXPECT_EQ(e.typeClass(), "System");

  plat::AssertionFail a("x", "f.cpp", 1);
  EXPECT_TRUE(a.isType("AssertionFail"));
  // A type name without a "/<n>" part has no subtype, and typeClass is then the whole name.
  EXPECT_FALSE(a.hasSubtype());
  EXPECT_EQ(a.typeClass(), "AssertionFail");
}

TEST(SystemException, MessageIsCallNameErrorTextAndNumber) {
  plat::SystemException e("select", EINTR);
  // The message is "<call>: <strerror text> (<number>)"; EINTR is 4 here, as the expected "(4)"
  // shows.
  std::string expected = std::string("select: ") + strerror(EINTR) + " (4)";
  EXPECT_EQ(e.message(), expected);
  EXPECT_STREQ(e.typeName(), "System/4");
  EXPECT_EQ(e.error(), EINTR);
}

TEST(SystemException, ErrorZeroIsSuccess) {
  plat::SystemException e("fileTell", 0);
  EXPECT_STREQ(e.message(), "fileTell: Success (0)");
  EXPECT_STREQ(e.typeName(), "System/0");
}

TEST(SystemException, EmptyCallNameHasNoLeadingColon) {
  // With no call name, the message starts with the error text itself.
  plat::SystemException e("", ENOENT);
  std::string expected = std::string(strerror(ENOENT)) + " (2)";
  EXPECT_EQ(e.message(), expected);
}

TEST(SystemException, FormattedAndStdlibForms) {
  plat::SystemExceptionFmt f("open(%s)", ENOENT, "/nope");
  EXPECT_EQ(std::string(f.message()), std::string("open(/nope): ") + strerror(ENOENT) + " (2)");
  EXPECT_STREQ(f.typeName(), "System/2");

  // StdlibException takes its error number from errno when it is built, so errno must be set just
  // before.
  errno = EACCES;
  plat::StdlibException s("reading from %s failed", "file");
  EXPECT_EQ(std::string(s.message()), std::string("reading from file failed: ") + strerror(EACCES) + " (13)");
  EXPECT_EQ(s.error(), EACCES);
}

TEST(AssertionFail, MessageAndDetail) {
  plat::AssertionFail a("findLen", "DString.cpp", 42);
  EXPECT_STREQ(a.message(), "Assertion 'findLen' failed at DString.cpp:42");
  EXPECT_STREQ(a.typeName(), "AssertionFail");
  EXPECT_STREQ(a.expression(), "findLen");
  EXPECT_EQ(a.line(), 42);
  a.withMsg("Bad UTF-8 in %s", "x");
  EXPECT_STREQ(a.message(), "Assertion 'findLen' failed at DString.cpp:42: Bad UTF-8 in x");
}

TEST(AssertionFail, DetailIsBoundedTo255Bytes) {
  std::string file(220, 'f');
  plat::AssertionFail a("e", file.c_str(), 7);
  // A 220-byte file name already pushes the base message past 240 bytes.
  ASSERT_GT(strlen(a.message()), 240u);
  a.withMsg("%s", std::string(100, 'd').c_str());
  // The 100 bytes of detail would overflow, so the combined message is cut at the 255-byte limit.
  EXPECT_EQ(strlen(a.message()), 255u);
}

TEST(AssertionFail, ThrowingFormReachesExceptionHandlers) {
  // PLAT_ASSERT_THROW throws instead of aborting, and what it throws is caught as plat::Exception.
  auto check = [](int v) { PLAT_ASSERT_THROW(v > 0); };
  EXPECT_NO_THROW(check(1));
  try {
    check(0);
    FAIL() << "no throw";
  } catch (const plat::Exception& e) {
    EXPECT_TRUE(strstr(e.message(), "Assertion 'v > 0' failed at ") != nullptr) << e.message();
  }
}

using AssertionDeathTest = ::testing::Test;

TEST_F(AssertionDeathTest, FatalFormReportsOnStandardErrorAndAborts) {
  auto fail = [] { PLAT_ASSERT(1 + 1 == 3); };
  // The pattern escapes '+' because EXPECT_DEATH treats it as a regular expression.
  EXPECT_DEATH(fail(), "Assertion '1 \\+ 1 == 3' failed at .*ExceptionTest.cpp:[0-9]+");
}

TEST_F(AssertionDeathTest, FatalFormWithDetail) {
  auto fail = [] { PLAT_ASSERT_MSG(false, "Default value <null> for %s not allowed", "Name"); };
  EXPECT_DEATH(fail(), "Assertion 'false' failed at .*: Default value <null> for Name not allowed");
}

TEST_F(AssertionDeathTest, SecondFailureDuringReportAbortsSilently) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // The check runs in a forked child, so that its abort and its standard error can be watched from
  // the parent.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Standard error is pointed at the pipe, so that the report reaches the parent.
    dup2(fds[1], 2);
    // The hook fails its own assertion, making the second failure happen while the first is being
    // reported.
    plat::setAssertionFlushHook([] { PLAT_ASSERT(!"nested"); });
    PLAT_ASSERT(!"first");
    _exit(0);
  }
  // The parent closes its write end, so read() sees end of file once the child is gone.
  close(fds[1]);
  std::string out;
  char buf[512];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0)
    out.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // The child must end by SIGABRT, with the first report present and nothing of the nested one.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT);
  EXPECT_NE(out.find("Assertion '!\"first\"' failed at "), std::string::npos) << out;
  EXPECT_EQ(out.find("nested"), std::string::npos) << out;
}

}  // namespace
