/*
 * Checks log sources: parsing setting strings of source-pattern:destination:level elements,
 * delivery to each destination whose level admits a message, the printable form and length cap of
 * texts, the start-up store that keeps what no destination took and replays it to destinations set
 * for every source, the override versus the Log configuration parameter, name listing, and the end
 * of start-up. The fixture builds two capture destinations and three sources for each test, clears
 * the shared store, and saves and restores the override. Tests that end start-up do so through
 * logtest::inChild, since the fixture does not undo that state.
 */
#include "plat/LogSrc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "LogTestUtil.h"
#include "plat/ConfigParameter.h"
#include "plat/ConfigTestGuard.h"
#include "plat/Configuration.h"
#include "plat/LogCapture.h"
#include "plat/LogDestMem.h"

namespace {

using plat::LogDestCapture;
using plat::LogDestMem;
using plat::LogSrc;

// A destination that can be switched to "not ready".
class SwitchDest : public plat::LogDest {
public:
  // Records every line; isReady lets a test mark it not ready, and sources then pass it by.
  explicit SwitchDest(const char* name) : LogDest(name) {}
  void write(int level, const char* source, const char* text) override {
    lines.push_back({level, source, text});
  }
  bool isReady() override { return ready; }
  bool ready = true;
  std::vector<LogDestCapture::Line> lines;
};

class LogSrcTest : public ::testing::Test {
protected:
  void SetUp() override {
    // getLogSetting gives null when no override is set, so that case is remembered apart from an
    // empty override.
    const char* current = plat::getLogSetting();
    hadOverride_ = current != nullptr;
    if (current)
      saved_ = current;
    // The store is one shared instance, so entries left by earlier tests would upset size checks.
    LogDestMem::instance().clear();
  }
  void TearDown() override { plat::setLogSetting(hadOverride_ ? saved_.c_str() : nullptr); }

  // Members are built in this order, so gamma is the newest source and heads the source list.
  LogDestCapture capA{"capA"};
  LogDestCapture capB{"capB"};
  LogSrc alpha{"Alpha"};
  LogSrc alphaBeta{"AlphaBeta"};
  LogSrc gamma{"Gamma"};

private:
  bool hadOverride_ = false;
  std::string saved_;
};

// Expected result of one setting string: -1 marks a source with no level for that destination, and
// stderrText is the exact complaint output.
struct SpecCase {
  const char* spec;
  // Levels for capA of Alpha, AlphaBeta, Gamma, then capB of the same.
  int a[3];
  int b[3];
  const char* stderrText;
};

TEST_F(LogSrcTest, AppliesSpecificationElementsInOrder) {
  // Patterns match whole names, with * taking any run of characters: "a*A" takes Alpha and
  // AlphaBeta, which both start and end with a, but not Gamma. A level must be a whole decimal
  // from 0 to INT_MAX, in exactly three fields.
  const SpecCase cases[] = {
      {"*:capA:10", {10, 10, 10}, {-1, -1, -1}, ""},
      // The last element naming a destination for a source sets its level.
      {"Alpha*:capA:100,*:capA:10", {10, 10, 10}, {-1, -1, -1}, ""},
      {"*:capA:10,Alpha*:capA:100", {100, 100, 10}, {-1, -1, -1}, ""},
      // Names and targets compare without regard to case.
      {"alpha:CAPA:5", {5, -1, -1}, {-1, -1, -1}, ""},
      {"a*A:capa:7", {7, 7, -1}, {-1, -1, -1}, ""},
      {"*beta:capB:0,gam*:capB:2147483647", {-1, -1, -1}, {-1, 0, INT_MAX}, ""},
      {"Gamma:capB:3,,Alpha:capA:4,", {4, -1, -1}, {-1, -1, 3}, ""},
      {"", {-1, -1, -1}, {-1, -1, -1}, ""},
      {",,", {-1, -1, -1}, {-1, -1, -1}, ""},
      // Bad elements are reported and skipped; the rest still applies.
      {"*:capA:-1,Gamma:capB:9", {-1, -1, -1}, {-1, -1, 9},
       "Failed to parse log param element: '*:capA:-1'\n"},
      {"*:capA:x,*:capA:1x,*:capA:,*:capA:12:3,*:capA",
       {-1, -1, -1}, {-1, -1, -1},
       "Failed to parse log param element: '*:capA:x'\n"
       "Failed to parse log param element: '*:capA:1x'\n"
       "Failed to parse log param element: '*:capA:'\n"
       "Failed to parse log param element: '*:capA:12:3'\n"
       "Failed to parse log param element: '*:capA'\n"},
      {"*:capA:99999999999", {-1, -1, -1}, {-1, -1, -1},
       "Failed to parse log param element: '*:capA:99999999999'\n"},
      {"*:nowhere:5,Alpha:capA:6", {6, -1, -1}, {-1, -1, -1}, "No LogDest found: 'nowhere'\n"},
      // An empty target is ignored silently.
      {"*::5", {-1, -1, -1}, {-1, -1, -1}, ""},
  };
  for (const SpecCase& c : cases) {
    SCOPED_TRACE(c.spec);
    logtest::StderrCapture err;
    plat::setLogSetting(c.spec);
    // Reported once: the replay that follows the apply step stays quiet.
    EXPECT_EQ(err.text(), c.stderrText);
    const LogSrc* srcs[] = {&alpha, &alphaBeta, &gamma};
    for (int i = 0; i < 3; i++) {
      EXPECT_EQ(srcs[i]->levelFor(&capA), c.a[i]) << srcs[i]->name();
      EXPECT_EQ(srcs[i]->levelFor(&capB), c.b[i]) << srcs[i]->name();
      // A source's overall level is the highest of its per-destination levels, or -1 when it has
      // none.
      EXPECT_EQ(srcs[i]->level(), std::max(c.a[i], c.b[i])) << srcs[i]->name();
    }
  }
}

TEST_F(LogSrcTest, DeliversUpToEachDestinationsLevel) {
  // error, info and debug log at 0, 30 and 100: capA at 10 takes levels 0 and 10, capB at 30 also
  // takes info.
  plat::setLogSetting("Alpha:capA:10,Alpha:capB:30");
  alpha.error("error %d", 1);
  alpha.info("info %s", "two");
  alpha.debug("debug");
  alpha.writef(10, "ten");
  alpha.write(31, "thirty-one");
  auto a = capA.lines();
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0].level, 0);
  EXPECT_EQ(a[0].source, "Alpha");
  EXPECT_EQ(a[0].text, "error 1");
  EXPECT_EQ(a[1].text, "ten");
  EXPECT_EQ(capB.texts(), (std::vector<std::string>{"error 1", "info two", "ten"}));
  // What no destination took waits in the store during start-up.
  auto stored = LogDestMem::instance().entries();
  // Before the end of start-up, debug at 100 and the level-31 write exceed both destinations, so
  // they are stored instead of dropped.
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].text, "debug");
  EXPECT_EQ(stored[0].level, 100);
  EXPECT_EQ(stored[1].text, "thirty-one");
}

TEST_F(LogSrcTest, SkipsDestinationsThatAreNotReady) {
  SwitchDest sw("switch");
  sw.ready = false;
  // The not-ready destination is passed by, and since capA took the message nothing is stored.
  plat::setLogSetting("Gamma:switch:50,Gamma:capA:50");
  gamma.info("both");
  EXPECT_TRUE(sw.lines.empty());
  EXPECT_EQ(capA.texts(), std::vector<std::string>{"both"});
  EXPECT_EQ(LogDestMem::instance().size(), 0u);
  // With its only destination not ready, the message goes to the store.
  plat::setLogSetting("Gamma:switch:50");
  gamma.info("stored");
  EXPECT_EQ(LogDestMem::instance().size(), 1u);
  // What was stored while switch was not ready is not sent when it becomes ready; only later
  // messages reach it.
  sw.ready = true;
  gamma.info("direct");
  ASSERT_EQ(sw.lines.size(), 1u);
  EXPECT_EQ(sw.lines[0].text, "direct");
}

TEST_F(LogSrcTest, WritesControlAndTildeInPrintableForm) {
  // The cases show a tilde and caret form for control bytes (byte plus 64: tab 9 gives I, escape
  // 27 gives [), ~M^? for byte 0xff, a doubled tilde for a literal one, and valid UTF-8 kept as
  // is.
  plat::setLogSetting("Alpha:capA:100");
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"plain text {}", "plain text {}"},
      {"tab\there", "tab~^Ihere"},
      {"line\nfeed", "line~^Jfeed"},
      {"100~", "100~~"},
      {"esc\x1b", "esc~^["},
      {"bad\xff", "bad~M^?"},
      {"caf\xc3\xa9", "caf\xc3\xa9"},
  };
  for (const auto& c : cases) {
    capA.clear();
    alpha.write(1, c.in);
    EXPECT_EQ(capA.texts(), std::vector<std::string>{c.out}) << c.in;
  }
}

TEST_F(LogSrcTest, CutsFormattedMessagesAt4095BytesOnACharacterBoundary) {
  plat::setLogSetting("Alpha:capA:100");
  std::string ascii(5000, 'x');
  alpha.error("%s", ascii.c_str());
  // 4094 ASCII bytes, then a character that would end past byte 4095.
  std::string utf8 = std::string(4094, 'y') + "\xc3\xa9";
  alpha.error("%s", utf8.c_str());
  auto texts = capA.texts();
  ASSERT_EQ(texts.size(), 2u);
  // The cap is 4095 bytes: 5000 x's become 4095, and the y case keeps 4094 because the two-byte
  // character would end at byte 4096.
  EXPECT_EQ(texts[0], std::string(4095, 'x'));
  EXPECT_EQ(texts[1], std::string(4094, 'y'));
}

TEST_F(LogSrcTest, WritesEachNonEmptyLineSeparately) {
  plat::setLogSetting("Alpha:capA:100");
  // The blank line and the final newline yield no lines, and the empty call writes nothing.
  alpha.writeLines(30, "first\n\nsecond\nthird\n");
  alpha.writeLines(30, "");
  EXPECT_EQ(capA.texts(), (std::vector<std::string>{"first", "second", "third"}));
  EXPECT_EQ(capA.lines()[1].level, 30);
}

TEST_F(LogSrcTest, ReplaysStoredMessagesToStarDestinations) {
  // With an empty setting no source has a destination, so all three messages go to the store.
  plat::setLogSetting("");
  alpha.error("early error");
  gamma.debug("early debug");
  alphaBeta.info("early info");
  ASSERT_EQ(LogDestMem::instance().size(), 3u);
  // A narrower pattern does not replay.
  plat::setLogSetting("Alpha:capB:100");
  EXPECT_TRUE(capB.lines().empty());
  // Replay to capA stops at its level 30: error (0) and info (30) come between the notices, debug
  // (100) does not, and capB, set only for Alpha, gets nothing.
  plat::setLogSetting("*:capA:30,Alpha:capB:100");
  auto a = capA.lines();
  ASSERT_EQ(a.size(), 4u);
  EXPECT_EQ(a[0].source, "LogDestMem");
  EXPECT_EQ(a[0].text, "Start replaying stored messages");
  EXPECT_EQ(a[0].level, 30);
  EXPECT_EQ(a[1].text, "early error");
  EXPECT_EQ(a[1].source, "Alpha");
  EXPECT_EQ(a[2].text, "early info");
  EXPECT_EQ(a[2].level, 30);
  EXPECT_EQ(a[3].text, "Finished replaying stored messages");
  EXPECT_TRUE(capB.lines().empty());
  // Replayed entries leave the store; the debug message waits for a higher level.
  auto left = LogDestMem::instance().entries();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].text, "early debug");
  capA.clear();
  // Raising capA to 100 replays the remaining debug entry and empties the store.
  plat::setLogSetting("*:capA:100");
  EXPECT_EQ(capA.texts(), (std::vector<std::string>{"Start replaying stored messages", "early debug",
                                                     "Finished replaying stored messages"}));
  EXPECT_EQ(LogDestMem::instance().size(), 0u);
}

TEST_F(LogSrcTest, DestinationLeavingRemovesItFromEverySource) {
  plat::setLogSetting("*:capA:10");
  {
    LogDestCapture temp("temp");
    // temp can be named once constructed; its destructor removes its level from every source, so
    // Gamma falls back from 50 to capA's 10.
    plat::setLogSetting("*:capA:10,Gamma:temp:50");
    EXPECT_EQ(gamma.level(), 50);
  }
  EXPECT_EQ(gamma.levelFor(&capA), 10);
  EXPECT_EQ(gamma.level(), 10);
  gamma.error("still logs");
  EXPECT_EQ(capA.texts(), std::vector<std::string>{"still logs"});
}

TEST_F(LogSrcTest, FindsDestinationsAndSourcesByName) {
  EXPECT_EQ(plat::LogDest::find("CAPB"), &capB);
  EXPECT_EQ(plat::LogDest::find("capc"), nullptr);
  // Lookup ignores case, and a null name finds nothing.
  EXPECT_EQ(plat::LogDest::find(nullptr), nullptr);
  EXPECT_EQ(LogSrc::find("AlphaBeta"), &alphaBeta);
  EXPECT_EQ(LogSrc::first(), &gamma);  // newest first
  EXPECT_EQ(gamma.next(), &alphaBeta);
}

TEST_F(LogSrcTest, OverrideTakesPrecedenceOverTheLogParameter) {
  // The Log parameter is a string defaulting to empty; a non-null override from setLogSetting is
  // used in its place, and getLogSpec reports whichever is in force.
  plat::ConfigParameter* param = plat::Configuration::global().getParam("Log");
  EXPECT_STREQ(param->typeName(), "string");
  EXPECT_STREQ(param->getDefaultString().c_str(), "");
  plat::setLogSetting(nullptr);
  EXPECT_EQ(plat::getLogSetting(), nullptr);
  // Each change of the parameter re-applies the Log setting.
  ASSERT_TRUE(param->setParam("Gamma:capB:20", 10));
  EXPECT_EQ(plat::getLogSpec(), "Gamma:capB:20");
  EXPECT_EQ(gamma.levelFor(&capB), 20);
  plat::setLogSetting("Alpha:capA:1");
  EXPECT_STREQ(plat::getLogSetting(), "Alpha:capA:1");
  EXPECT_EQ(plat::getLogSpec(), "Alpha:capA:1");
  // The override names only Alpha, so Gamma has no level at all.
  EXPECT_EQ(gamma.level(), -1);
  EXPECT_EQ(alpha.level(), 1);
  // The override stays in force through parameter changes.
  ASSERT_TRUE(param->setParam("Gamma:capB:21", 10));
  EXPECT_EQ(gamma.level(), -1);
  plat::setLogSetting(nullptr);
  EXPECT_EQ(gamma.levelFor(&capB), 21);
  // Removing the value set at priority 10 leaves the empty default, so Gamma again has no level.
  param->unsetParam(10, true);
  EXPECT_EQ(gamma.level(), -1);
}

TEST_F(LogSrcTest, PrintsNamesWrappedToTheWidth) {
  // At width 12, "  AlphaBeta," already takes all 12 characters, so AlphaBeta cannot share a line.
  for (int width : {79, 30, 12}) {
    std::string out;
    LogSrc::printNames(width, out);
    ASSERT_GE(out.size(), 3u);
    EXPECT_EQ(out.substr(0, 2), "  ");
    EXPECT_EQ(out.back(), '\n');
    // Rebuild the name list from the text and check it against the sources.
    std::vector<std::string> names;
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < out.size()) {
      size_t nl = out.find('\n', start);
      lines.push_back(out.substr(start, nl - start));
      start = nl + 1;
    }
    for (size_t i = 0; i < lines.size(); i++) {
      const std::string& line = lines[i];
      ASSERT_EQ(line.substr(0, 2), "  ");
      std::string body = line.substr(2);
      // Every line but the last ends in a comma that joins it to the next.
      if (i + 1 < lines.size()) {
        ASSERT_EQ(body.back(), ',');
        body.pop_back();
      }
      size_t p = 0;
      int count = 0;
      while (true) {
        size_t q = body.find(", ", p);
        names.push_back(body.substr(p, q == std::string::npos ? std::string::npos : q - p));
        count++;
        if (q == std::string::npos)
          break;
        p = q + 2;
      }
      // A line of more than one name stays within the width.
      if (count > 1) {
        // A single name wider than the width may stand alone on its line, so only lines holding
        // two or more names are checked.
        EXPECT_LT(static_cast<int>(line.size()), width) << line;
      }
    }
    // Expected order is the source list, newest first, with later repeats of a name dropped.
    std::vector<std::string> expected;
    for (LogSrc* s = LogSrc::first(); s; s = s->next())
      if (std::find(expected.begin(), expected.end(), s->name()) == expected.end())
        expected.push_back(s->name());
    EXPECT_EQ(names, expected);
    if (width == 12) {
      EXPECT_NE(out.find(",\n  AlphaBeta,\n  Alpha"), std::string::npos) << out;
    }
  }
}

TEST_F(LogSrcTest, ListsEachNameOnceWhereItFirstStands) {
  // Files that log under one name each own a source of that name.
  LogSrc twinAlpha{"Alpha"};
  LogSrc twinGamma{"Gamma"};
  for (int width : {79, 12}) {
    std::string out;
    LogSrc::printNames(width, out);
    // The names as a list: line breaks and their indent joined back.
    std::string flat = out.substr(2, out.size() - 3);
    for (size_t p; (p = flat.find(",\n  ")) != std::string::npos;)
      flat.replace(p, 4, ", ");
    std::vector<std::string> names;
    // Each step takes text up to the next ", " or the end; after the last name p passes the size
    // and the loop stops.
    for (size_t p = 0, q; p <= flat.size(); p = q + 2) {
      q = flat.find(", ", p);
      if (q == std::string::npos)
        q = flat.size();
      names.push_back(flat.substr(p, q - p));
    }
    std::vector<std::string> expected;
    for (LogSrc* s = LogSrc::first(); s; s = s->next())
      if (std::find(expected.begin(), expected.end(), s->name()) == expected.end())
        expected.push_back(s->name());
    EXPECT_EQ(names, expected) << out;
    ASSERT_GE(names.size(), 3u);
    // From newest the sources are twinGamma, twinAlpha, gamma, alphaBeta, alpha, so each name
    // keeps the place of its newest source.
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 3),
              (std::vector<std::string>{"Gamma", "Alpha", "AlphaBeta"}))
        << out;
  }
}

TEST_F(LogSrcTest, ReportsEachBadElementOncePerSetting) {
  // The last element still applies, so Gamma's level for capA is 1 in every step despite the bad
  // elements before it.
  const char* bad = "*:nowhere:5,Gamma:capA:x,Gamma:capA:1";
  const std::string badText =
      "No LogDest found: 'nowhere'\n"
      "Failed to parse log param element: 'Gamma:capA:x'\n";
  const struct {
    const char* spec;
    std::string stderrText;
  } steps[] = {
      {bad, badText},
      // The same setting again, replays included, says nothing new.
      {bad, ""},
      {"Gamma:capA:1", ""},
      // A different setting, even one seen before, is reported.
      {bad, badText},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.spec);
    logtest::StderrCapture err;
    plat::setLogSetting(step.spec);
    // Calling updateMemLogLevel after the setting must not add to stderr either.
    plat::updateMemLogLevel();
    EXPECT_EQ(err.text(), step.stderrText);
    EXPECT_EQ(gamma.levelFor(&capA), 1) << "the good elements apply";
  }

  // Through the parameter: each change of its value re-applies the setting.
  plat::ConfigTestGuard guard;
  plat::ConfigParameter* param = plat::Configuration::global().getParam("Log");
  plat::setLogSetting(nullptr);
  {
    logtest::StderrCapture err;
    ASSERT_TRUE(param->setParam("Gamma:nowhere:1", 10));
    EXPECT_EQ(err.text(), "No LogDest found: 'nowhere'\n");
  }
  {
    // The same text at a higher priority leaves the setting as it was.
    logtest::StderrCapture err;
    ASSERT_TRUE(param->setParam("Gamma:nowhere:1", 30));
    EXPECT_EQ(err.text(), "");
  }
  // Ending start-up must not report the bad element again.
  logtest::inChild([] {
    logtest::StderrCapture err;
    plat::logStartupComplete();
    EXPECT_EQ(err.text(), "");
  });
}

TEST_F(LogSrcTest, CaptureRoutesAndRestoresTheSetting) {
  plat::setLogSetting("Alpha:capA:5");
  {
    // The capture adds Gamma up to level 30 on top of the current setting: Alpha keeps its capA
    // level of 5, and Alpha's error is not captured.
    plat::LogCapture capture("Gamma", 30);
    gamma.info("seen");
    gamma.debug("too verbose");
    alpha.error("not matched");
    EXPECT_EQ(capture.texts(), std::vector<std::string>{"seen"});
    // contains matches part of a captured text: "ee" lies in "seen".
    EXPECT_TRUE(capture.contains("ee"));
    EXPECT_EQ(alpha.levelFor(&capA), 5);
  }
  // Leaving the scope restores the setting text and removes Gamma's level.
  EXPECT_STREQ(plat::getLogSetting(), "Alpha:capA:5");
  EXPECT_EQ(gamma.level(), -1);
}

TEST_F(LogSrcTest, DropsAboveTheLevelOnceStartupIsOver) {
  logtest::inChild([this] {
    plat::setLogSetting("*:capA:10");
    alpha.error("kept before");
    alpha.info("stored before");
    gamma.info("gamma stored");
    // alpha.info at 30 and gamma.info both find no taker while capA is at 10, so both wait in the
    // store during start-up.
    EXPECT_EQ(LogDestMem::instance().size(), 2u);
    plat::logStartupComplete();
    EXPECT_TRUE(plat::isLogStartupComplete());
    // The store is emptied when start-up logging ends.
    EXPECT_EQ(LogDestMem::instance().size(), 0u);
    alpha.info("dropped");
    alpha.writef(10, "kept after");
    // Level 11 is above 10, so both lines are dropped and none reach the store.
    alpha.writeLines(11, "dropped\nlines");
    EXPECT_EQ(capA.texts(), (std::vector<std::string>{"kept before", "kept after"}));
    EXPECT_EQ(LogDestMem::instance().size(), 0u);
    // A source without destination drops everything.
    plat::setLogSetting("Alpha:capA:10");
    gamma.error("nowhere");
    gamma.write(0, "nowhere either");
    EXPECT_EQ(LogDestMem::instance().size(), 0u);
    // Calling it again does nothing.
    plat::logStartupComplete();
  });
}

TEST_F(LogSrcTest, EmptySettingDiscardsStoredMessagesAtEndOfStartup) {
  logtest::inChild([this] {
    plat::setLogSetting("");
    EXPECT_EQ(alpha.level(), -1);
    alpha.error("waits");
    EXPECT_EQ(LogDestMem::instance().size(), 1u);
    plat::logStartupComplete();
    EXPECT_EQ(LogDestMem::instance().size(), 0u);
    // The store was discarded, so a later star setting has nothing to replay.
    plat::setLogSetting("*:capA:100");
    EXPECT_TRUE(capA.lines().empty());
  });
}

TEST_F(LogSrcTest, EndOfStartupReplaysToStarDestinationsFirst) {
  logtest::inChild([] {
    SwitchDest sw("switch");
    sw.ready = false;
    plat::setLogSetting("*:switch:10");
    LogSrc late("Late");
    plat::setLogSetting("*:switch:10");
    // The error is stored because switch is not ready, the info because it is above 10 while
    // start-up lasts.
    late.error("waits for the destination");
    late.info("above the level");
    EXPECT_EQ(LogDestMem::instance().size(), 2u);
    sw.ready = true;
    plat::logStartupComplete();
    // Ending start-up replays to the star destination up to its level 10: start notice, the error,
    // finish notice. The info is not sent, yet the store is still emptied.
    ASSERT_EQ(sw.lines.size(), 3u);
    EXPECT_EQ(sw.lines[1].text, "waits for the destination");
    EXPECT_EQ(LogDestMem::instance().size(), 0u);
  });
}

}  // namespace
