/*
 * Tests for plat's time functions. Times are signed 64-bit counts of 100 ns ticks from 1601-01-01
 * UTC, converted to and from time_t, timeval, timespec and struct tm with saturation at the int64
 * limits. The calendar tests check splitTime against gmtime_r, validate date fields and reach both
 * ends of the tick range; the ISO tests format and parse times, zone offsets and durations and
 * check round trips; the last group covers % formats and build dates. utc() builds test instants
 * through makeTimeOrThrow, so a bad date in a test throws.
 */
#include "plat/Time.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "plat/DString.h"
#include "plat/Exception.h"

namespace {

int64_t utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return plat::makeTimeOrThrow(y, mo, d, h, mi, s);
}

TEST(TimeClock, UnixEpochIsTheDocumentedTickCount) {
  EXPECT_EQ(utc(1970, 1, 1), 116444736000000000);
  EXPECT_EQ(plat::timeFromTimeT(0), 116444736000000000);
  // One second is 10,000,000 ticks and 5 microseconds are 50 ticks; 199 ns rounds down to 1 tick.
  EXPECT_EQ(plat::timeFromTimeval(1, 5), 116444736000000000 + 10000000 + 50);
  EXPECT_EQ(plat::timeFromTimespec(0, 199), 116444736000000000 + 1);
}

TEST(TimeClock, WallClockAgreesWithTheSystemClock) {
  // time() drops fractions, so the true instant lies between its value before and one second past
  // its value after.
  int64_t before = plat::timeFromTimeT(time(nullptr));
  int64_t now = plat::getTime();
  int64_t after = plat::timeFromTimeT(time(nullptr) + 1);
  EXPECT_GE(now, before);
  EXPECT_LE(now, after);
}

TEST(TimeClock, ConversionsSaturateInsteadOfOverflowing) {
  // INT64_MAX / 2 seconds times 10,000,000 ticks would overflow, so the result clamps to the
  // limit.
  EXPECT_EQ(plat::timeFromTimeT(INT64_MAX / 2), INT64_MAX);
  EXPECT_EQ(plat::timeFromTimeT(INT64_MIN / 2), INT64_MIN);
  EXPECT_EQ(plat::timeFromTimeval(INT64_MAX, INT64_MAX), INT64_MAX);
  EXPECT_EQ(plat::timeFromTimespec(INT64_MIN, 0), INT64_MIN);
}

TEST(TimeClock, TimevalRoundsDownBeforeTheEpoch) {
  // Splitting rounds toward minus infinity: 5 ticks before the epoch give -1 s and 999999 us, not
  // 0 and 0; 12345678 ticks give 1 s and 234567 us, the last 8 ticks dropped.
  struct timeval tv = plat::timeToTimeval(116444736000000000 - 5);  // 0.5 us before 1970
  EXPECT_EQ(tv.tv_sec, -1);
  EXPECT_EQ(tv.tv_usec, 999999);
  tv = plat::timeToTimeval(116444736000000000 + 12345678);
  EXPECT_EQ(tv.tv_sec, 1);
  EXPECT_EQ(tv.tv_usec, 234567);
  // Round trip through the timeval form keeps whole microseconds.
  int64_t t = utc(2024, 2, 29, 12) + 1234560;
  tv = plat::timeToTimeval(t);
  EXPECT_EQ(plat::timeFromTimeval(tv.tv_sec, tv.tv_usec), t);
}

TEST(TimeClock, MonotonicTimeNeverGoesBackAndClearsTheFlag) {
  bool jumped = true;
  int64_t a = plat::getMonotonicTime();
  int64_t b = plat::getMonotonicTime(&jumped);
  EXPECT_FALSE(jumped);
  jumped = true;
  // The flag is reset to false on each call here, including the overload that takes a time
  // argument.
  int64_t c = plat::getMonotonicTime(b + 1000, &jumped);
  EXPECT_FALSE(jumped);
  EXPECT_GE(a, 0);
  EXPECT_LE(a, b);
  EXPECT_LE(b, c);
}

TEST(TimeClock, SleepOfZeroReturnsAtOnceAndASleepLastsItsTime) {
  int64_t start = plat::getMonotonicTime();
  // Zero and negative sleeps must return well within 20 ms.
  plat::sleepMs(0);
  plat::sleepMs(-5);
  EXPECT_LT(plat::getMonotonicTime() - start, 20 * plat::kTicksPerMs);
  start = plat::getMonotonicTime();
  plat::sleepMs(30);
  EXPECT_GE(plat::getMonotonicTime() - start, 30 * plat::kTicksPerMs);
}

void onAlarm(int) {}

TEST(TimeClock, InterruptedSleepStillLastsTheFullTime) {
  struct sigaction sa = {};
  struct sigaction old = {};
  sa.sa_handler = onAlarm;  // no SA_RESTART: select() returns EINTR
  sigaction(SIGALRM, &sa, &old);
  struct itimerval timer = {};
  // it_interval stays zero, so the alarm fires once; sleepMs must then sleep the remaining 100 ms.
  timer.it_value.tv_usec = 20000;  // interrupt after 20 ms
  setitimer(ITIMER_REAL, &timer, nullptr);
  int64_t start = plat::getMonotonicTime();
  plat::sleepMs(120);
  int64_t slept = plat::getMonotonicTime() - start;
  // The old handler is restored before the check so a failure does not leave it replaced.
  sigaction(SIGALRM, &old, nullptr);
  EXPECT_GE(slept, 120 * plat::kTicksPerMs);
}

// --- calendar --------------------------------------------------------------------------

TEST(TimeCalendar, TickZeroIsMondayTheFirstOfJanuary1601) {
  struct tm tm;
  plat::splitTime(0, tm);
  EXPECT_EQ(tm.tm_year + 1900, 1601);
  EXPECT_EQ(tm.tm_mon, 0);
  EXPECT_EQ(tm.tm_mday, 1);
  EXPECT_EQ(tm.tm_wday, 1);
  EXPECT_EQ(tm.tm_yday, 0);
  EXPECT_EQ(tm.tm_hour, 0);
  // A UTC split fills the zone name and a zero offset.
  EXPECT_STREQ(tm.tm_zone, "UTC");
  EXPECT_EQ(tm.tm_gmtoff, 0);
}

TEST(TimeCalendar, SplitAgreesWithTheSystemForManyDays) {
  // One day's step over 1601 to about 2400, plus an odd second, against gmtime_r.
  for (int64_t t = utc(1601, 1, 1) + 3723 * plat::kTicksPerSecond; t < utc(2400, 12, 31);
       t += 97 * plat::kTicksPerDay + 1234567) {
    struct tm mine;
    struct tm sys;
    plat::splitTime(t, mine);
    time_t secs = plat::timeToTimeval(t).tv_sec;
    ASSERT_NE(gmtime_r(&secs, &sys), nullptr);
    ASSERT_EQ(mine.tm_year, sys.tm_year) << t;
    ASSERT_EQ(mine.tm_mon, sys.tm_mon) << t;
    ASSERT_EQ(mine.tm_mday, sys.tm_mday) << t;
    ASSERT_EQ(mine.tm_yday, sys.tm_yday) << t;
    ASSERT_EQ(mine.tm_wday, sys.tm_wday) << t;
    ASSERT_EQ(mine.tm_hour, sys.tm_hour) << t;
    ASSERT_EQ(mine.tm_min, sys.tm_min) << t;
    ASSERT_EQ(mine.tm_sec, sys.tm_sec) << t;
    // And back.
    ASSERT_EQ(plat::timeFromTm(mine), t - t % plat::kTicksPerSecond);
  }
}

TEST(TimeCalendar, SplitsTimesBefore1601) {
  struct tm tm;
  plat::splitTime(-1, tm);  // 1600-12-31 23:59:59.9999999, a Sunday
  EXPECT_EQ(tm.tm_year + 1900, 1600);
  EXPECT_EQ(tm.tm_mon, 11);
  EXPECT_EQ(tm.tm_mday, 31);
  EXPECT_EQ(tm.tm_yday, 365);  // 1600 is a leap year
  EXPECT_EQ(tm.tm_wday, 0);
  EXPECT_EQ(tm.tm_hour, 23);
  EXPECT_EQ(tm.tm_sec, 59);
  // The extremes of the range split without trouble.
  plat::splitTime(INT64_MIN, tm);
  EXPECT_EQ(tm.tm_year + 1900, -27627);
  plat::splitTime(INT64_MAX, tm);
  EXPECT_EQ(tm.tm_year + 1900, 30828);
}

// The cases follow the Gregorian leap rules (2000 yes, 1900 no, -4 yes), allow second 60 and
// refuse each field one past its range.
TEST(TimeCalendar, ValidatesDateFields) {
  struct Case {
    int y, mo, d, h, mi, s;
    bool valid;
  } cases[] = {
      {2024, 2, 29, 12, 0, 0, true},  {2023, 2, 29, 12, 0, 0, false},
      {2000, 2, 29, 0, 0, 0, true},   {1900, 2, 29, 0, 0, 0, false},
      {2024, 4, 31, 0, 0, 0, false},  {2024, 12, 31, 23, 59, 60, true},
      {2024, 1, 1, 24, 0, 0, false},  {2024, 1, 1, 0, 60, 0, false},
      {2024, 1, 1, 0, 0, 61, false},  {2024, 0, 1, 0, 0, 0, false},
      {2024, 13, 1, 0, 0, 0, false},  {2024, 1, 0, 0, 0, 0, false},
      {2024, 1, 1, -1, 0, 0, false},  {-4, 2, 29, 0, 0, 0, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(plat::isValidDateTime(c.y, c.mo, c.d, c.h, c.mi, c.s), c.valid)
        << c.y << "-" << c.mo << "-" << c.d << " " << c.h << ":" << c.mi << ":" << c.s;
}

TEST(TimeCalendar, MakeTimeRefusesInvalidAndOutOfRangeDates) {
  int64_t t = 42;
  // A refused date leaves the output untouched at 42.
  EXPECT_FALSE(plat::makeTime(t, 2023, 2, 29, 0, 0, 0));
  EXPECT_FALSE(plat::makeTime(t, 1000001, 1, 1, 0, 0, 0));
  EXPECT_FALSE(plat::makeTime(t, 40000, 1, 1, 0, 0, 0));   // past the 64-bit range
  EXPECT_FALSE(plat::makeTime(t, -30000, 1, 1, 0, 0, 0));  // before it
  EXPECT_EQ(t, 42);
  ASSERT_TRUE(plat::makeTime(t, 1601, 1, 1, 0, 0, 1));
  EXPECT_EQ(t, plat::kTicksPerSecond);
  ASSERT_TRUE(plat::makeTime(t, 1600, 12, 31, 0, 0, 0));
  // The day before tick zero starts exactly one day of ticks earlier.
  EXPECT_EQ(t, -plat::kTicksPerDay);
}

TEST(TimeCalendar, MakeTimeReachesBothEndsOfTheTickRange) {
  // The first day of the range starts before the smallest tick count; the
  // whole seconds within the range on that day must still be made.
  const int64_t earliest = -9223372036850000000;  // the first whole second
  // INT64_MIN is 4775808 ticks below earliest, so second :54 would fall 5224192 ticks past it.
  const int64_t latest = 9223372036850000000;     // the last whole second
  // The middle value checks a time within that partial first day.
  for (int64_t ticks : {earliest, earliest + plat::kTicksPerDay / 2, latest}) {
    struct tm tm;
    plat::splitTime(ticks, tm);
    int64_t made = 0;
    ASSERT_TRUE(plat::makeTime(made, tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                               tm.tm_sec))
        << ticks;
    EXPECT_EQ(made, ticks);
  }
  // One second earlier is outside the range.
  struct tm tm;
  plat::splitTime(earliest, tm);
  int64_t made = 0;
  EXPECT_EQ(tm.tm_sec, 55);
  EXPECT_FALSE(plat::makeTime(made, tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, 54));
}

TEST(TimeCalendar, MakeTimeOrThrowNamesTheFields) {
  try {
    plat::makeTimeOrThrow(2023, 2, 29, 7, 8, 9);
    FAIL() << "no exception";
  } catch (const plat::Exception& e) {
    // The message shows each field zero-padded, as the text was given.
    EXPECT_STREQ(e.message(), "invalid date (2023-02-29T07:08:09)");
  }
}

TEST(TimeCalendar, TmToSecondsHandlesFarYearsByWholeCycles) {
  struct tm tm = {};
  tm.tm_year = 2024 - 1900;
  tm.tm_mon = 0;
  tm.tm_mday = 1;
  EXPECT_EQ(plat::tmToSeconds(tm), utc(2024, 1, 1) / plat::kTicksPerSecond);
  // 400 years later is exactly one cycle of seconds more.
  struct tm later = tm;
  later.tm_year += 400;
  // 400 Gregorian years are 146097 days, and 146097 × 86400 = 12622780800 seconds.
  EXPECT_EQ(plat::tmToSeconds(later) - plat::tmToSeconds(tm), 12622780800);
  // A year far beyond the tick range still gives seconds.
  later.tm_year = 2000000000;
  // The seconds form goes beyond the tick range, so a year of 2000000000 still gives a value.
  EXPECT_GT(plat::tmToSeconds(later), 0);
}

TEST(TimeCalendar, BrokenDownTimesWithExtremeFieldsAreRefusedOrWritten) {
  struct tm tm = {};
  tm.tm_year = 2024 - 1900;
  tm.tm_mon = INT32_MAX;
  tm.tm_mday = 1;
  // Both conversions throw on the month, and the message shows the month field as stored.
  for (auto convert : {plat::timeFromTm, plat::tmToSeconds}) {
    try {
      convert(tm);
      FAIL() << "no exception";
    } catch (const plat::Exception& e) {
      EXPECT_STREQ(e.message(), "invalid date (2024-2147483647-01T00:00:00)");
    }
  }
  std::string text;
  EXPECT_TRUE(plat::formatIsoTm(text, tm, 0, false));
  // Formatting adds 1 and 1900 without wrapping: INT32_MAX + 1 gives 2147483648, and INT32_MIN +
  // 1900 gives -2147481748.
  EXPECT_EQ(text, "2024-2147483648-01T00:00:00");
  tm.tm_year = INT32_MIN;
  tm.tm_mon = INT32_MIN;
  EXPECT_TRUE(plat::formatIsoTm(text, tm, 0, false));
  EXPECT_EQ(text, "-2147481748--2147483647-01T00:00:00");
}

TEST(TimeCalendar, TimeFromTmClampsAnOverlargeYearAndThrows) {
  struct tm tm = {};
  tm.tm_year = INT32_MAX;
  tm.tm_mday = 1;
  try {
    plat::timeFromTm(tm);
    FAIL() << "no exception";
  } catch (const plat::Exception& e) {
    // tm_year + 1900 would pass INT32_MAX; the message shows the year held at 2147483647 instead
    // of a wrapped value.
    EXPECT_STREQ(e.message(), "invalid date (2147483647-01-01T00:00:00)");
  }
}

// The result depends on the machine's time zone, so it is checked against localtime_r rather than
// fixed values.
TEST(TimeCalendar, LocalSplitMatchesTheSystemsLocalTime) {
  int64_t t = utc(2024, 7, 1, 12, 30, 15);
  struct tm mine;
  plat::splitLocalTime(t, mine);
  time_t secs = plat::timeToTimeval(t).tv_sec;
  struct tm sys;
  localtime_r(&secs, &sys);
  EXPECT_EQ(mine.tm_hour, sys.tm_hour);
  EXPECT_EQ(mine.tm_mday, sys.tm_mday);
  EXPECT_EQ(mine.tm_gmtoff, sys.tm_gmtoff);
}

// --- ISO-8601 -------------------------------------------------------------------------

TEST(TimeIso, FormatsUtcWithAndWithoutMilliseconds) {
  std::string out = "old";
  // 12345670 ticks are 1.234567 s and the milliseconds are cut to .234; the old text in out is
  // replaced.
  EXPECT_TRUE(plat::formatIsoUtc(out, 12345670, true));
  EXPECT_EQ(out, "1601-01-01T00:00:01.234Z");
  EXPECT_TRUE(plat::formatIsoUtc(out, utc(2024, 2, 29, 12, 0, 5), false));
  EXPECT_EQ(out, "2024-02-29T12:00:05Z");
  // Before 1601 the milliseconds count forward from the start of the second.
  EXPECT_TRUE(plat::formatIsoUtc(out, -10000, true));
  EXPECT_EQ(out, "1600-12-31T23:59:59.999Z");
}

TEST(TimeIso, FormatsADateErrorForAnUnwritableYear) {
  struct tm tm = {};
  tm.tm_year = 2147481748;
  std::string out = "old";
  // The year field gives 2147483648 after adding 1900, one past INT32_MAX; the text is replaced
  // with the error marker.
  EXPECT_FALSE(plat::formatIsoTm(out, tm, 0, false));
  EXPECT_EQ(out, "<date error>");
}

// The offset is the difference between the breakdown and the UTC instant: a breakdown 90 minutes
// ahead gives +01:30.
TEST(TimeIso, FormatsLocalTimeWithItsOffset) {
  int64_t t = utc(2024, 1, 1, 10);
  struct tm local = {};
  // A breakdown 1 h 30 min ahead of UTC.
  plat::splitTime(t + 90 * 60 * plat::kTicksPerSecond, local);
  std::string out;
  EXPECT_TRUE(plat::formatIsoLocal(out, local, t, false));
  EXPECT_EQ(out, "2024-01-01T11:30:00+01:30");
  plat::splitTime(t - 5 * 3600 * plat::kTicksPerSecond, local);
  // struct tm has no fraction, so the .250 comes from the 2500000 ticks added to the instant.
  EXPECT_TRUE(plat::formatIsoLocal(out, local, t + 2500000, true));
  EXPECT_EQ(out, "2024-01-01T05:00:00.250-05:00");
  // The real local breakdown parses back to the same instant.
  plat::splitLocalTime(t, local);
  EXPECT_TRUE(plat::formatIsoLocal(out, local, t, true));
  EXPECT_EQ(plat::parseIsoTimeOrThrow(out.c_str()), t) << out;
}

// The offset is subtracted to get UTC (10:00+01:30 is 08:30Z), no zone means UTC, second 60 rolls
// into the next day, and fraction digits past the seventh are dropped.
TEST(TimeIso, ParsesTimesAndZones) {
  struct Case {
    const char* text;
    int64_t expected;
  } cases[] = {
      {"2024-02-29T12:00:00Z", utc(2024, 2, 29, 12)},
      {"2024-01-01T10:00:00+01:30", utc(2024, 1, 1, 8, 30)},
      {"2024-01-01T10:00:00+0130", utc(2024, 1, 1, 8, 30)},
      {"2024-01-01T10:00:00+01", utc(2024, 1, 1, 9)},
      {"2024-01-01T10:00:00-02:15", utc(2024, 1, 1, 12, 15)},
      {"2024-01-01T10:00:00+00:00", utc(2024, 1, 1, 10)},
      {"2024-01-01T10:00:00", utc(2024, 1, 1, 10)},
      {"2024-12-31T23:59:60Z", utc(2025, 1, 1)},
      {"2024-01-01T10:00:00.5Z", utc(2024, 1, 1, 10) + 5000000},
      {"2024-01-01T10:00:00.123456789012Z", utc(2024, 1, 1, 10) + 1234567},
      {"2024-01-01T10:00:00.25+01:00", utc(2024, 1, 1, 9) + 2500000},
      {"0001-01-01T00:00:00Z", utc(1, 1, 1)},
      {"9999-12-31T23:59:59Z", utc(9999, 12, 31, 23, 59, 59)},
  };
  for (const Case& c : cases) {
    int64_t t = 0;
    EXPECT_TRUE(plat::parseIsoTime(t, c.text)) << c.text;
    EXPECT_EQ(t, c.expected) << c.text;
  }
}

// A refused text must leave the output at 77; "-00:00" is refused while "+00:00" is accepted.
TEST(TimeIso, RefusesMalformedAndOutOfRangeTimes) {
  const char* bad[] = {
      "2023-02-29T12:00:00Z",           // not a leap year
      "2024-01-01T24:00:00Z",           // hour 24
      "2024-01-01T10:00:00-00:00",      // negative zero offset, all three forms
      "2024-01-01T10:00:00-00",
      "2024-01-01T10:00:00-0000",
      "2024-01-01T10:00:00.1234567890123Z",  // 13 fraction digits
      "2024-01-01T10:00:00.Z",          // empty fraction
      "2024-01-01T10:00:00Zx",          // junk after Z
      "2024-01-01T10:00:00+1",          // offset of odd length
      "2024-01-01T10:00:00+01:3",
      "2024-01-01T10:00:00+01-30",
      "2024-01-01T10:00:00+aa",
      "2024-01-01T1:00:00Z",            // one-digit hour
      "2024-01-01T10:0:00Z",
      "2024-01-01T10:00:0Z",
      "2024-01-01T10:00Z",              // no seconds
      "2024-01-01",                     // no time
      "2024-01",
      "2024",
      "",
      "0000-01-01T00:00:00Z",           // year 0
      "10000-01-01T00:00:00Z",
      "2024-1x-01T00:00:00Z",
      "2024-00-01T00:00:00Z",
      "2024-01-32T00:00:00Z",
      "-2024-01-01T00:00:00Z",
  };
  for (const char* text : bad) {
    int64_t t = 77;
    EXPECT_FALSE(plat::parseIsoTime(t, text)) << text;
    EXPECT_EQ(t, 77) << text;
  }
  int64_t t;
  EXPECT_FALSE(plat::parseIsoTime(t, nullptr));
}

TEST(TimeIso, ThrowingParseQuotesTheText) {
  try {
    plat::parseIsoTimeOrThrow("2024-01-01T24:00:00Z");
    FAIL() << "no exception";
  } catch (const plat::Exception& e) {
    EXPECT_STREQ(e.message(), "invalid date (2024-01-01T24:00:00Z)");
  }
}

// Each instant has whole milliseconds (7890000 ticks are 789 ms), so the millisecond text loses
// nothing.
TEST(TimeIso, UtcTextRoundTrips) {
  for (int64_t t : {int64_t{0}, utc(1970, 1, 1), utc(2024, 2, 29, 12, 34, 56) + 7890000,
                    utc(9999, 12, 31, 23, 59, 59) + 9990000, utc(1, 1, 1)}) {
    std::string text;
    ASSERT_TRUE(plat::formatIsoUtc(text, t, true));
    int64_t back = -1;
    ASSERT_TRUE(plat::parseIsoTime(back, text.c_str())) << text;
    EXPECT_EQ(back, t) << text;
  }
}

TEST(TimeIso, LocalTextWithAnyOffsetRoundTrips) {
  const int offsetsMinutes[] = {0, 60, -300, 330, 345, -570, 840, -720};
  const int64_t times[] = {utc(2024, 2, 29, 23, 30, 0) + 1230000, utc(1999, 12, 31, 0, 15, 59),
                           utc(2038, 1, 19, 3, 14, 8) + 9990000};
  for (int minutes : offsetsMinutes) {
    for (int64_t t : times) {
      struct tm local;
      plat::splitTime(t + minutes * 60 * plat::kTicksPerSecond, local);
      std::string text;
      ASSERT_TRUE(plat::formatIsoLocal(text, local, t, true));
      int64_t back = -1;
      ASSERT_TRUE(plat::parseIsoTime(back, text.c_str())) << text;
      // Only milliseconds are written, so the parsed value is t cut to whole milliseconds.
      EXPECT_EQ(back, t - t % plat::kTicksPerMs) << text;
    }
  }
}

// PT1H30M is 5400 s, or 54000000000 ticks; a bare "P" or "PT" is zero, and a number may carry a
// minus sign.
TEST(TimeIso, ParsesDurations) {
  struct Case {
    const char* text;
    int64_t expected;
  } cases[] = {
      {"PT1H30M", 54000000000},
      {"P2D", 1728000000000},
      {"P1DT0.25S", 864002500000},
      {"P", 0},
      {"PT", 0},
      {"PT45S", 450000000},
      {"PT2M", 1200000000},
      {"P1DT1H1M1.5S", 864000000000 + 36000000000 + 600000000 + 15000000},
      {"PT-1.5S", -15000000},
      {"P-1D", -864000000000},
  };
  for (const Case& c : cases) {
    int64_t t = -1;
    EXPECT_TRUE(plat::parseIsoDuration(t, c.text)) << c.text;
    EXPECT_EQ(t, c.expected) << c.text;
  }
}

TEST(TimeIso, RefusesMalformedDurations) {
  const char* bad[] = {
      "PT5",         // no unit letter
      "1D",          // no P
      "",
      "P1DX",
      "PT1M1H",      // hours after minutes
      "PTxH",
      "PT1.S",
      "PT.5S",
      "PT1.1234567890123S",
      "P99999999999D",
      "P2147483647D",  // beyond the 64-bit tick range
      "PT2147483647H",
      "P1D1H",
      "PT1H junk",
  };
  for (const char* text : bad) {
    int64_t t;
    EXPECT_FALSE(plat::parseIsoDuration(t, text)) << text;
  }
  int64_t t;
  EXPECT_FALSE(plat::parseIsoDuration(t, nullptr));
}

// The ISO formatters replace the DString's text while formatTm appends to it; the local form with
// a 10:00 breakdown of a 09:00Z instant shows +01:00.
TEST(TimeIso, FormatsIntoGrowableStrings) {
  plat::DString out("old text");
  EXPECT_TRUE(plat::formatIsoUtc(out, 12345670, true));
  EXPECT_STREQ(out.c_str(), "1601-01-01T00:00:01.234Z");
  struct tm tm;
  plat::splitTime(plat::makeTimeOrThrow(2024, 1, 1, 10, 0, 0), tm);
  EXPECT_TRUE(plat::formatIsoTm(out, tm, 0, false));
  EXPECT_STREQ(out.c_str(), "2024-01-01T10:00:00");
  EXPECT_TRUE(plat::formatIsoLocal(out, tm, plat::makeTimeOrThrow(2024, 1, 1, 9, 0, 0), false));
  EXPECT_STREQ(out.c_str(), "2024-01-01T10:00:00+01:00");
  EXPECT_TRUE(plat::formatTm(out, " %H h", tm));
  EXPECT_STREQ(out.c_str(), "2024-01-01T10:00:00+01:00 10 h");
}

// --- other text -------------------------------------------------------------------------

TEST(TimeText, FormatTmWritesAnyYearAndAppends) {
  struct tm tm;
  plat::splitTime(utc(2026, 10, 30, 8, 5, 3), tm);
  std::string out = "at ";
  // "%%" writes a literal '%', and the output is appended after "at ".
  EXPECT_TRUE(plat::formatTm(out, "%Y/%m/%d %H:%M:%S %%Y", tm));
  EXPECT_EQ(out, "at 2026/10/30 08:05:03 %Y");
  tm.tm_year = 50000 - 1900;
  out.clear();
  EXPECT_TRUE(plat::formatTm(out, "%Y", tm));
  EXPECT_EQ(out, "50000");
  tm.tm_year = 2147481748;
  out = "x";
  // On failure formatTm appends the error marker to the existing text, while formatIsoTm replaced
  // it.
  EXPECT_FALSE(plat::formatTm(out, "%Y-%m", tm));
  EXPECT_EQ(out, "x<date error>");
}

TEST(TimeText, FormatTmGrowsItsBufferAndReportsEmptyResults) {
  struct tm tm;
  plat::splitTime(utc(2026, 1, 2), tm);
  std::string out;
  std::string longFormat;
  for (int i = 0; i < 50; ++i)
    longFormat += "%d.";
  // 50 copies of "%d." give 150 bytes, so the buffer must grow; an empty result counts as an
  // error.
  EXPECT_TRUE(plat::formatTm(out, longFormat.c_str(), tm));
  EXPECT_EQ(out.size(), 150u);
  out.clear();
  EXPECT_FALSE(plat::formatTm(out, "", tm));
  EXPECT_EQ(out, "<date error>");
  // A result that never fits 1024 bytes is a date error as well.
  out.clear();
  EXPECT_FALSE(plat::formatTm(out, std::string(2000, 'x').c_str(), tm));
  EXPECT_EQ(out, "<date error>");
}

// The text follows the layout of the standard __DATE__ macro: a case-sensitive month abbreviation,
// a day from 1 to 31 that may be space-padded, a year from 1 to 9999 and nothing after it.
TEST(TimeText, ParsesBuildDates) {
  struct Case {
    const char* text;
    bool ok;
    int year, month, day;
  } cases[] = {
      {"Oct 30 2026", true, 2026, 10, 30},
      {"Oct  3 2026", true, 2026, 10, 3},
      {"Jan 1 1", true, 1, 1, 1},
      {"Dec 31 9999", true, 9999, 12, 31},
      {"oct 30 2026", false, 0, 0, 0},
      {"Oct 32 2026", false, 0, 0, 0},
      {"Oct 0 2026", false, 0, 0, 0},
      {"Oct 3 10000", false, 0, 0, 0},
      {"Oct 3 0", false, 0, 0, 0},
      {"Oct 3x 2026", false, 0, 0, 0},
      {"Oct 3", false, 0, 0, 0},
      {"Oct 3 2026 extra", false, 0, 0, 0},
      {"Oct -3 2026", false, 0, 0, 0},
      {"", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    int y = 0, m = 0, d = 0;
    EXPECT_EQ(plat::parseBuildDate(y, m, d, c.text), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(y, c.year) << c.text;
      EXPECT_EQ(m, c.month) << c.text;
      EXPECT_EQ(d, c.day) << c.text;
    }
  }
}

}  // namespace
