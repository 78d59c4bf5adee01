/*
 * Tests tx::ErrorCatcher, a scoped trap for X protocol errors, on the shared test server, using
 * requests that the server rejects. A catcher keeps the code of the last error raised by requests
 * made while it is the innermost live catcher. It logs each error at the level it was built with
 * and throws it as tx::XErrorException from check. Catchers nest and must end in reverse order of
 * creation, and once the last one ends, the error handler that was in place before the first is
 * back.
 */
#include "TxTestUtil.h"

#include <X11/Xproto.h>

#include <memory>
#include <string>

#include "plat/LogCapture.h"
#include "tx/ErrorCatcher.h"

namespace {

using ErrorCatcherTest = txtest::XTest;

// A request that fails with BadWindow (3) once the server has read it.
void badWindowRequest() { XMapWindow(tx::display, 0x1fffffe); }
// One that fails with BadAtom (5).
void badAtomRequest() { XDeleteProperty(tx::display, tx::root, 0xfffffe); }

TEST_F(ErrorCatcherTest, CheckReturnsWhenNothingFailed) {
  tx::ErrorCatcher ec(100);
  XMapWindow(tx::display, tx::root);
  // Mapping the root raises no error, so check returns and the code stays 0.
  EXPECT_NO_THROW(ec.check("map", false));
  EXPECT_EQ(ec.errorCode(), 0);
}

TEST_F(ErrorCatcherTest, ErrorIsLoggedAndCheckThrowsItWithTheServersText) {
  plat::LogCapture capture("ErrorCatcher", 100);
  tx::ErrorCatcher ec(100);
  badWindowRequest();
  try {
    // No XSync comes before check, yet the BadWindow error is known by the time it returns, so
    // check itself gets the server's answers to the queued requests.
    ec.check("XShmAttach failed", false);
    FAIL() << "no exception";
  } catch (const tx::XErrorException& e) {
    EXPECT_EQ(e.code(), BadWindow);
    EXPECT_STREQ(e.typeName(), "XError");
    // The message is the text given to check, a colon and a space, then the server's error text
    // with the code in brackets.
    EXPECT_STREQ(e.message(), "XShmAttach failed: BadWindow (invalid Window parameter) (3)");
  }
  EXPECT_EQ(ec.errorCode(), BadWindow);
  std::vector<plat::LogDestCapture::Line> lines = capture.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, 100);
  // The error is logged once, with the same error text after an X Error prefix, at the catcher's
  // level.
  EXPECT_EQ(lines[0].text, "X Error: BadWindow (invalid Window parameter) (3)");
}

TEST_F(ErrorCatcherTest, LogLevelIsTheCatchersOwn) {
  plat::LogCapture capture("ErrorCatcher", 100);
  {
    tx::ErrorCatcher ec(30);
    // Nothing calls check here. The error is still logged when the catcher ends, at level 30 from
    // the catcher rather than the capture's 100.
    badWindowRequest();
  }
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_EQ(capture.lines()[0].level, 30);
}

TEST_F(ErrorCatcherTest, TwoErrorsAreBothLoggedAndTheSecondIsReported) {
  plat::LogCapture capture("ErrorCatcher", 100);
  tx::ErrorCatcher ec(100);
  badWindowRequest();
  badAtomRequest();
  try {
    // With empty text the message has no leading separator. Of the two errors only the later one,
    // BadAtom, is thrown, though both are logged.
    ec.check("", false);
    FAIL() << "no exception";
  } catch (const tx::XErrorException& e) {
    EXPECT_EQ(e.code(), BadAtom);
    EXPECT_STREQ(e.message(), "BadAtom (invalid Atom parameter) (5)");
  }
  EXPECT_EQ(capture.lines().size(), 2u);
}

TEST_F(ErrorCatcherTest, NestedCatchersKeepTheirOwnCodes) {
  tx::ErrorCatcher outer(100);
  {
    tx::ErrorCatcher inner(100);
    badWindowRequest();
    // XSync alone, without check, brings the error to the innermost catcher, and the outer one
    // sees nothing of it.
    XSync(tx::display, False);
    EXPECT_EQ(inner.errorCode(), BadWindow);
    EXPECT_EQ(outer.errorCode(), 0);
  }
  // Once the inner catcher has ended, errors go to the outer one again.
  badAtomRequest();
  XSync(tx::display, False);
  EXPECT_EQ(outer.errorCode(), BadAtom);
}

TEST_F(ErrorCatcherTest, ErrorOfAnEarlierRequestIsNotChargedToANewCatcher) {
  tx::ErrorCatcher outer(100);
  // This request is sent before inner exists, so its error is charged to outer even though it may
  // be answered while inner is live.
  badWindowRequest();  // not yet answered
  {
    tx::ErrorCatcher inner(100);
    EXPECT_NO_THROW(inner.check("inner", false));
  }
  EXPECT_EQ(outer.errorCode(), BadWindow);
}

TEST_F(ErrorCatcherTest, DestructorCompletesRequestsSoTheirErrorsAreTrapped) {
  plat::LogCapture capture("ErrorCatcher", 100);
  {
    tx::ErrorCatcher ec(100);
    badWindowRequest();
  }
  // Had the error come in after the trap, Xlib's default handler would have ended the test.
  XSync(tx::display, False);
  EXPECT_EQ(capture.lines().size(), 1u);
}

TEST_F(ErrorCatcherTest, PreviousHandlerIsBackAfterTheLastCatcher) {
  XErrorHandler mine = [](Display*, XErrorEvent*) { return 0; };
  XErrorHandler before = XSetErrorHandler(mine);
  {
    tx::ErrorCatcher a(100);
    tx::ErrorCatcher b(100);
  }
  // XSetErrorHandler hands back the test's own handler, so the catchers put back the handler they
  // found when they took over.
  EXPECT_EQ(XSetErrorHandler(before), mine);
}

TEST(XErrorException, MessageIsBoundedAndTakesNoSeparatorWithoutText) {
  txtest::useServer();
  tx::XErrorException empty(BadValue, "");
  // Empty text gives only the error text and code, with no separator.
  EXPECT_STREQ(empty.message(), "BadValue (integer parameter out of range for operation) (2)");
  std::string longText(300, 'x');
  tx::XErrorException bounded(BadValue, longText.c_str());
  // Text of 300 characters is cut to 255, which leaves no room for the error name or code.
  EXPECT_EQ(std::string(bounded.message()), std::string(255, 'x'));
}

using ErrorCatcherDeathTest = txtest::XTest;

TEST_F(ErrorCatcherDeathTest, EndingOutOfOrderIsFatal) {
  // The threadsafe style runs the death statement in a fresh run of the test binary rather than in
  // a fork of this process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Destroying outer while inner is still current trips the curr == this assertion, so catchers
  // must end innermost first.
  EXPECT_DEATH(
      {
        auto outer = std::make_unique<tx::ErrorCatcher>(100);
        tx::ErrorCatcher inner(100);
        outer.reset();
      },
      "curr == this");
}

}  // namespace
