/*
 * Implements the tick-based time values: clock reads through clock_gettime, gettimeofday and
 * select, conversions from system time types that widen to 128 bits and saturate, Gregorian
 * calendar arithmetic counted from 1601 in both directions, and ISO-8601 and strftime text.
 * Calendar work goes through makeTime (fields to ticks) and splitTime (ticks to fields): the
 * formatters build on the breakdowns and the parsers on makeTime. The monotonic clock is chosen
 * and zeroed once per process in a function-local static. The DString overloads run the
 * std::string versions and copy their text.
 */
#include "plat/Time.h"

#include <sys/select.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "plat/DString.h"
#include "plat/Exception.h"
#include "plat/NumParse.h"

namespace plat {

namespace {

constexpr int64_t kTicksPerMinute = 600000000;
constexpr int64_t kTicksPerHour = 36000000000;
constexpr int64_t kEpochSeconds = 11644473600;  // 1601 to 1970
constexpr int kMaxTmYear = 2147481747;          // tm_year + 1900 still fits an int
constexpr const char* kDateError = "<date error>";

// Days per month in a common year; monthLength swaps in 29 for a leap February.
const int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Clamps an exact result to the 64-bit range.
int64_t saturate(__int128 value) {
  // Callers compute in __int128 so the exact value exists before clamping, e.g. a time_t near its
  // maximum times 10^7 exceeds 64 bits and becomes INT64_MAX instead of wrapping.
  if (value > INT64_MAX)
    return INT64_MAX;
  if (value < INT64_MIN)
    return INT64_MIN;
  return static_cast<int64_t>(value);
}

// Rounds toward minus infinity, unlike the built-in division: floorDiv(-1, 10) gives q = 0, the
// remainder is nonzero and the signs differ, so q becomes -1.
int64_t floorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0)))
    --q;
  return q;
}

// For b > 0: 0 to b - 1, without overflowing at the ends of the range.
int64_t floorMod(int64_t a, int64_t b) {
  // floorMod(-1, 10): r = -1, so 9 is returned; together with floorDiv, a == floorDiv(a, b) * b +
  // floorMod(a, b).
  int64_t r = a % b;
  return r < 0 ? r + b : r;
}

// Gregorian rule applied to every year, including negative ones, since % keeps the sign and only a
// zero remainder matters.
bool isLeap(int64_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int monthLength(int64_t year, int month0) {
  return month0 == 1 && isLeap(year) ? 29 : kMonthDays[month0];
}

// Leap years from year 1 up to and including y (negative for y < 0).
int64_t leapsThrough(int64_t y) { return floorDiv(y, 4) - floorDiv(y, 100) + floorDiv(y, 400); }

// --- monotonic clock -----------------------------------------------------

struct MonoClock {
  // Defaults to the standard monotonic clock; base is the first reading, which getMonotonicTime
  // subtracts so that process times start near zero.
  clockid_t id = CLOCK_MONOTONIC;
  int64_t base = 0;
};

int64_t readClock(clockid_t id, bool& ok) {
  struct timespec ts;
  ok = clock_gettime(id, &ts) == 0;
  // A failed read reports ok = false and returns 0; both tick conversions add the same epoch
  // offset, so it cancels when base is subtracted.
  return ok ? timeFromTimespec(ts.tv_sec, ts.tv_nsec) : 0;
}

const MonoClock& monoClock() {
  // A function-local static, so the choice and the base reading happen once, on the first call,
  // and later calls reuse them.
  static const MonoClock clock = [] {
    MonoClock c;
    struct timespec res;
    bool ok = false;
    if (clock_getres(CLOCK_MONOTONIC_COARSE, &res) == 0 &&
        timeFromTimespec(res.tv_sec, res.tv_nsec) <= kTicksPerMs) {
      c.base = readClock(CLOCK_MONOTONIC_COARSE, ok);
      if (ok)
        c.id = CLOCK_MONOTONIC_COARSE;
    }
    // When the coarse clock was not taken or could not be read, the standard monotonic clock is
    // used and a failure to read it is fatal.
    if (!ok) {
      c.id = CLOCK_MONOTONIC;
      bool gotMonoTime;
      c.base = readClock(c.id, gotMonoTime);
      PLAT_ASSERT(gotMonoTime);
    }
    return c;
  }();
  return clock;
}

// --- text helpers ----------------------------------------------------------

// A whole unsigned decimal number (the library's rules, nothing after it).
bool wholeUnsigned(const std::string& s, unsigned& out) {
  // The trailing '\0' check makes "12x" fail even though a prefix parses.
  const char* cursor = s.c_str();
  return parseUnsigned(out, cursor, 10) && *cursor == '\0';
}

bool wholeU64(const std::string& s, uint64_t& out) {
  const char* cursor = s.c_str();
  return parseU64(out, cursor, 10) && *cursor == '\0';
}

bool wholeInt(const std::string& s, int& out) {
  const char* cursor = s.c_str();
  return parseInt(out, cursor, 10) && *cursor == '\0';
}

// The text up to the first byte of `stops` (which is consumed and reported),
// or the whole rest (mark 0). False when nothing is left.
bool takeUntil(const std::string& text, size_t& pos, const char* stops, std::string& token,
               char* mark = nullptr) {
  if (pos == std::string::npos)
    return false;
  // When no stop byte is found the token is the rest of the text and pos becomes npos, so the next
  // call returns false; an empty token is still returned as true.
  size_t end = text.find_first_of(stops, pos);
  if (end == std::string::npos) {
    token = text.substr(pos);
    pos = std::string::npos;
    if (mark)
      *mark = 0;
  } else {
    token = text.substr(pos, end - pos);
    if (mark)
      *mark = text[end];
    pos = end + 1;
  }
  return true;
}

// Ticks of a fraction text of at most 12 digits.
bool fractionTicks(const std::string& digits, int64_t& ticks) {
  uint64_t value;
  // More than 12 digits is refused so the product below cannot overflow.
  if (digits.size() > 12 || !wholeU64(digits, value))
    return false;
  uint64_t scale = 1;
  for (size_t i = 0; i < digits.size(); ++i)
    scale *= 10;
  // value < 10^12, so value * 10^7 < 10^19 fits an unsigned 64-bit value.
  ticks = static_cast<int64_t>(value * static_cast<uint64_t>(kTicksPerSecond) / scale);
  return true;
}

}  // namespace

// --- clocks ----------------------------------------------------------------

int64_t getTime() {
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  return timeFromTimeval(tv.tv_sec, tv.tv_usec);
}

int64_t getMonotonicTime(int64_t /*latestExpected*/, bool* jumped) {
  if (jumped)
    *jumped = false;
  const MonoClock& clock = monoClock();
  bool gotMonoTime;
  int64_t now = readClock(clock.id, gotMonoTime);
  PLAT_ASSERT(gotMonoTime);
  return now - clock.base;
}

int64_t getMonotonicTime(bool* jumped) { return getMonotonicTime(0, jumped); }

void sleepMs(int ms) {
  if (ms <= 0)
    return;
  // The deadline is fixed on the monotonic clock, so an early or interrupted wake-up only shortens
  // the next wait rather than restarting it.
  const int64_t end = getMonotonicTime() + static_cast<int64_t>(ms) * kTicksPerMs;
  int64_t remaining = ms;
  while (remaining > 0) {
    // Each wait asks for one millisecond more than what is left, capped at INT_MAX milliseconds.
    int64_t wait = remaining < INT_MAX ? remaining + 1 : INT_MAX;
    struct timeval tv;
    tv.tv_sec = wait / 1000;
    tv.tv_usec = (wait % 1000) * 1000;
    // EINTR is not an error here: the loop just recomputes what is left and waits again.
    if (select(0, nullptr, nullptr, nullptr, &tv) < 0 && errno != EINTR)
      throw SystemException("select", errno);
    int64_t left = end - getMonotonicTime();
    // Rounds the remainder up: 1 tick left still gives 1 ms, so the loop ends only once the
    // deadline has passed.
    remaining = left <= 0 ? 0 : (left + kTicksPerMs - 1) / kTicksPerMs;
  }
}

// --- conversions -------------------------------------------------------------

int64_t timeFromTimeT(time_t seconds) {
  return saturate(static_cast<__int128>(seconds) * kTicksPerSecond + kUnixEpochTicks);
}

int64_t timeFromTimeval(int64_t seconds, int64_t microseconds) {
  // Microseconds are 10 ticks each; nanoseconds below divide by 100, truncating toward zero.
  return saturate(static_cast<__int128>(seconds) * kTicksPerSecond +
                  static_cast<__int128>(microseconds) * 10 + kUnixEpochTicks);
}

int64_t timeFromTimespec(int64_t seconds, int64_t nanoseconds) {
  return saturate(static_cast<__int128>(seconds) * kTicksPerSecond + nanoseconds / 100 +
                  kUnixEpochTicks);
}

struct timeval timeToTimeval(int64_t ticks) {
  struct timeval tv;
  // The epoch is subtracted in whole seconds after rounding down, so ticks = -1 gives tv_sec = -1
  // - 11644473600 and tv_usec = 9999999 / 10 = 999999.
  tv.tv_sec = floorDiv(ticks, kTicksPerSecond) - kEpochSeconds;
  tv.tv_usec = floorMod(ticks, kTicksPerSecond) / 10;
  return tv;
}

// --- calendar ------------------------------------------------------------------

void splitTime(int64_t ticks, struct tm& out) {
  // Zeroing first leaves fields not set below at zero.
  memset(&out, 0, sizeof out);
  int64_t days = floorDiv(ticks, kTicksPerDay);
  int64_t rest = floorMod(ticks, kTicksPerDay);
  // Day 0 is the first day of 1601 and gets weekday 1 (Monday in tm's Sunday-based numbering).
  out.tm_wday = static_cast<int>(floorMod(days + 1, 7));

  // 146097 is 400 * 365 + 97 leap days: the length of a Gregorian cycle, after which the calendar
  // repeats exactly.
  int64_t n400 = floorDiv(days, 146097);
  int64_t d = days - n400 * 146097;
  int64_t n100 = d / 36524;
  // Only the last day of a 400-year cycle (d = 146096) gives 4 centuries; clamping keeps it in the
  // fourth century as its 36525th day, which that century's leap year 400 allows.
  if (n100 == 4)
    n100 = 3;
  d -= n100 * 36524;
  int64_t n4 = d / 1461;
  d -= n4 * 1461;
  int64_t n1 = d / 365;
  // Likewise d = 1460, the 366th day of the leap year ending a four-year block, would give 4;
  // clamping keeps it as day 365 of that year.
  if (n1 == 4)
    n1 = 3;
  d -= n1 * 365;
  int64_t year = 1601 + n400 * 400 + n100 * 100 + n4 * 4 + n1;
  out.tm_yday = static_cast<int>(d);
  int month = 0;
  // d is now the 0-based day of the year, so months are peeled off in order until the remainder
  // fits.
  while (d >= monthLength(year, month)) {
    d -= monthLength(year, month);
    ++month;
  }
  out.tm_year = static_cast<int>(year - 1900);
  out.tm_mon = month;
  out.tm_mday = static_cast<int>(d) + 1;

  // rest is already in 0 to kTicksPerDay - 1, so the hour stays within 0 to 23 even for negative
  // ticks.
  int64_t seconds = rest / kTicksPerSecond;
  out.tm_hour = static_cast<int>(seconds / 3600);
  out.tm_min = static_cast<int>(seconds / 60 % 60);
  out.tm_sec = static_cast<int>(seconds % 60);
  out.tm_isdst = 0;
  out.tm_gmtoff = 0;
  out.tm_zone = "UTC";
}

void splitLocalTime(int64_t ticks, struct tm& out) {
  static std::once_flag tzOnce;
  // tzset runs once per process so the zone is read before the first localtime_r.
  std::call_once(tzOnce, [] { tzset(); });
  // Rounded down to whole seconds, matching timeToTimeval.
  time_t seconds = static_cast<time_t>(floorDiv(ticks, kTicksPerSecond) - kEpochSeconds);
  // A null result from localtime_r falls back to the UTC breakdown, leaving the offset zero.
  if (!localtime_r(&seconds, &out))
    splitTime(ticks, out);
}

bool isValidDateTime(int year, int month, int day, int hour, int minute, int second) {
  if (month < 1 || month > 12)
    return false;
  // Checked after the month so monthLength is only indexed with 0 to 11.
  if (day < 1 || day > monthLength(year, month - 1))
    return false;
  return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 60;
}

bool makeTime(int64_t& out, int year, int month, int day, int hour, int minute, int second) {
  if (!isValidDateTime(year, month, day, hour, minute, second))
    return false;
  // Keeps the day arithmetic below far inside 64 bits; the tick range check further down is the
  // narrower limit.
  if (year < -1000000 || year > 1000000)
    return false;
  // For year 1970: 369 * 365 + 89 leap days = 134774 days, which times 86400 is 11644473600
  // seconds, the epoch offset used elsewhere.
  int64_t days = (static_cast<int64_t>(year) - 1601) * 365 + leapsThrough(year - 1) -
                 leapsThrough(1600);
  for (int m = 0; m < month - 1; ++m)
    days += monthLength(year, m);
  days += day - 1;
  // These are the whole-day limits of the signed 64-bit tick range: INT64_MAX / kTicksPerDay is
  // about 10675199.1 and the minimum rounds down to -10675200.
  if (days < -10675200 || days > 10675199)
    return false;
  // The start of the first day lies before the smallest tick count, though
  // most of that day does not: only the sum must fit.
  __int128 ticks = static_cast<__int128>(days) * kTicksPerDay + hour * kTicksPerHour +
                   minute * kTicksPerMinute + second * kTicksPerSecond;
  if (ticks < INT64_MIN || ticks > INT64_MAX)
    return false;
  out = static_cast<int64_t>(ticks);
  return true;
}

int64_t makeTimeOrThrow(int year, int month, int day, int hour, int minute, int second) {
  int64_t ticks;
  if (!makeTime(ticks, year, month, day, hour, minute, second))
    throw Exception(1, "invalid date (%04d-%02d-%02dT%02d:%02d:%02d)", year, month, day, hour,
                    minute, second);
  return ticks;
}

namespace {

// The month 1 to 12 of a broken-down time whose fields may hold any value
// (the largest one stays, and is refused as a month).
int monthOf(const struct tm& tm) { return tm.tm_mon == INT_MAX ? INT_MAX : tm.tm_mon + 1; }

}  // namespace

int64_t timeFromTm(const struct tm& tm) {
  // Clamped so year + 1900 cannot overflow int; such a year is then refused by makeTime's range
  // check and throws.
  int year = tm.tm_year > kMaxTmYear ? kMaxTmYear : tm.tm_year;
  return makeTimeOrThrow(year + 1900, monthOf(tm), tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

int64_t tmToSeconds(const struct tm& tm) {
  // Removes whole 400-year cycles (truncating toward zero) so the remaining year is between 1501
  // and 2299, which makeTime can handle; each cycle adds 146097 * 86400 = 12622780800 seconds
  // back.
  int cycles = tm.tm_year / 400;
  int year = tm.tm_year - cycles * 400;
  int64_t ticks =
      makeTimeOrThrow(year + 1900, monthOf(tm), tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  // makeTime only builds whole seconds, so this division is exact for negative ticks too.
  return ticks / kTicksPerSecond + static_cast<int64_t>(cycles) * 12622780800;
}

// --- ISO-8601 text -----------------------------------------------------------------

bool formatIsoTm(std::string& out, const struct tm& tm, int64_t ticks, bool withMs) {
  // Same limit as timeFromTm: beyond it the year cannot be written, and the out text is replaced
  // by the error marker.
  if (tm.tm_year > kMaxTmYear) {
    out = kDateError;
    return false;
  }
  char buf[96];
  // The fields may hold any value: the year and month are counted in 64 bits.
  int n = snprintf(buf, sizeof buf, "%04lld-%02lld-%02dT%02d:%02d:%02d",
                   static_cast<long long>(tm.tm_year) + 1900, static_cast<long long>(tm.tm_mon) + 1,
                   tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  // The milliseconds come from the ticks, not the tm, and floorMod keeps them in 0 to 999 for
  // times before 1601.
  if (withMs && n > 0 && static_cast<size_t>(n) < sizeof buf)
    snprintf(buf + n, sizeof buf - n, ".%03d",
             static_cast<int>(floorMod(floorDiv(ticks, kTicksPerMs), 1000)));
  out = buf;
  return true;
}

bool formatIsoUtc(std::string& out, int64_t ticks, bool withMs) {
  struct tm tm;
  splitTime(ticks, tm);
  if (!formatIsoTm(out, tm, ticks, withMs))
    return false;
  out += 'Z';
  return true;
}

bool formatIsoLocal(std::string& out, const struct tm& local, int64_t ticks, bool withMs) {
  if (!formatIsoTm(out, local, ticks, withMs))
    return false;
  // The offset is the local wall time read as UTC minus the true UTC time, e.g. a local 10:00 for
  // 09:00 UTC gives +3600 seconds and "+01:00".
  int64_t offSecs = tmToSeconds(local) - floorDiv(ticks, kTicksPerSecond);
  // A breakdown that far from the ticks is treated as a broken caller contract.
  PLAT_ASSERT(offSecs < 365*86400 && offSecs > -365*86400);
  int64_t magnitude = offSecs < 0 ? -offSecs : offSecs;
  char buf[32];
  snprintf(buf, sizeof buf, "%c%02d:%02d", offSecs < 0 ? '-' : '+',
           static_cast<int>(magnitude / 3600), static_cast<int>(magnitude % 3600 / 60));
  out += buf;
  return true;
}

namespace {

// Runs a formatter on a std::string and replaces the growable string's text.
template <typename Format>
bool intoDString(DString& out, Format format) {
  std::string text;
  bool ok = format(text);
  // The growable string is cleared first so these overloads replace its text like the std::string
  // ones.
  out.clear();
  out.append(text.c_str());
  return ok;
}

}  // namespace

bool formatIsoTm(DString& out, const struct tm& tm, int64_t ticks, bool withMs) {
  return intoDString(out, [&](std::string& s) { return formatIsoTm(s, tm, ticks, withMs); });
}

bool formatIsoUtc(DString& out, int64_t ticks, bool withMs) {
  return intoDString(out, [&](std::string& s) { return formatIsoUtc(s, ticks, withMs); });
}

bool formatIsoLocal(DString& out, const struct tm& local, int64_t ticks, bool withMs) {
  return intoDString(out,
                     [&](std::string& s) { return formatIsoLocal(s, local, ticks, withMs); });
}

bool parseIsoTime(int64_t& out, const char* text) {
  if (!text)
    return false;
  const std::string s(text);
  size_t pos = 0;
  std::string yearText, monthText, dayText, hourText, minuteText, secondText;
  char mark = 0;
  // Year and month end at '-' and the day at 'T'; these three must be present, so a bare year or
  // "yyyy-mm" fails.
  if (!takeUntil(s, pos, "-", yearText) || !takeUntil(s, pos, "-", monthText) ||
      !takeUntil(s, pos, "T", dayText))
    return false;
  // The results are not checked: a missing part leaves its token empty and the size check below
  // refuses it.
  takeUntil(s, pos, ":", hourText);
  takeUntil(s, pos, ":", minuteText);
  // The mark records which of '.', 'Z', '+', '-' ended the seconds, or 0 when the text ended
  // there.
  takeUntil(s, pos, ".Z+-", secondText, &mark);
  if (hourText.size() != 2 || minuteText.size() != 2 || secondText.size() != 2)
    return false;

  unsigned year, month, day, hour, minute, second;
  if (!wholeUnsigned(yearText, year) || !wholeUnsigned(monthText, month) ||
      !wholeUnsigned(dayText, day) || !wholeUnsigned(hourText, hour) ||
      !wholeUnsigned(minuteText, minute) || !wholeUnsigned(secondText, second))
    return false;
  // Checked on the unsigned values before the casts to int, so huge numbers cannot turn negative;
  // makeTime then checks the real month length and time ranges.
  if (year < 1 || year > 9999 || month > 12 || day > 31)
    return false;
  int64_t ticks;
  if (!makeTime(ticks, static_cast<int>(year), static_cast<int>(month), static_cast<int>(day),
                static_cast<int>(hour), static_cast<int>(minute), static_cast<int>(second)))
    return false;

  if (mark == '.') {
    std::string fraction;
    // The fraction ends at the zone sign, whose byte replaces the mark, or at the end of the text
    // (mark 0).
    takeUntil(s, pos, "Z+-", fraction, &mark);
    int64_t extra;
    if (!fractionTicks(fraction, extra))
      return false;
    ticks += extra;
  }

  // With mark 0 no zone was given and the time is taken as UTC unchanged; with 'Z' nothing may
  // follow.
  if (mark == 'Z') {
    if (pos != std::string::npos && pos != s.size())
      return false;
  } else if (mark == '+' || mark == '-') {
    std::string rest = pos == std::string::npos ? std::string() : s.substr(pos);
    std::string hoursText, minutesText;
    // Offsets are "hh", "hhmm" or "hh:mm"; a lone "hh" parses "0" as its minutes.
    if (rest.size() == 2) {
      hoursText = rest;
      minutesText = "0";
    } else if (rest.size() == 4) {
      hoursText = rest.substr(0, 2);
      minutesText = rest.substr(2);
    } else if (rest.size() == 5 && rest[2] == ':') {
      hoursText = rest.substr(0, 2);
      minutesText = rest.substr(3);
    } else {
      return false;
    }
    unsigned offHours, offMinutes;
    if (!wholeUnsigned(hoursText, offHours) || !wholeUnsigned(minutesText, offMinutes))
      return false;
    // "+01:30" gives (60 + 30) * 60 * 10^7 = 54000000000 ticks.
    int64_t offset = (static_cast<int64_t>(offHours) * 60 + offMinutes) * 60 * kTicksPerSecond;
    // A zero offset written with '-' is refused; "+00" is accepted.
    if (offset == 0 && mark == '-')
      return false;
    // A local time ahead of UTC ('+') is converted back to UTC by subtracting the offset.
    ticks = mark == '+' ? ticks - offset : ticks + offset;
  }
  out = ticks;
  return true;
}

int64_t parseIsoTimeOrThrow(const char* text) {
  int64_t ticks;
  if (!parseIsoTime(ticks, text))
    throw Exception(1, "invalid date (%s)", text ? text : "(null)");
  return ticks;
}

bool parseIsoDuration(int64_t& out, const char* text) {
  out = 0;
  if (!text || text[0] != 'P')
    return false;
  const std::string s(text + 1);
  size_t pos = 0;
  int64_t total = 0;

  // Adds count * unit to the total; false on a bad number or an overflow.
  auto addPart = [&total](const std::string& number, int64_t unit) {
    int count;
    int64_t product;
    return wholeInt(number, count) && !__builtin_mul_overflow(count, unit, &product) &&
           !__builtin_add_overflow(total, product, &total);
  };

  // The day part is optional; without it the text after 'P' must be empty or start with 'T'.
  size_t d = s.find('D');
  if (d != std::string::npos) {
    if (!addPart(s.substr(0, d), kTicksPerDay))
      return false;
    pos = d + 1;
  }
  if (pos < s.size()) {
    if (s[pos] != 'T')
      return false;
    ++pos;
    size_t h = s.find('H', pos);
    if (h != std::string::npos) {
      if (!addPart(s.substr(pos, h - pos), kTicksPerHour))
        return false;
      pos = h + 1;
    }
    // Searched from after the hours, so the parts must come in H, M, S order; a unit out of order
    // leaves text that the final check refuses.
    size_t m = s.find('M', pos);
    if (m != std::string::npos) {
      if (!addPart(s.substr(pos, m - pos), kTicksPerMinute))
        return false;
      pos = m + 1;
    }
    size_t sec = s.find('S', pos);
    if (sec != std::string::npos) {
      std::string number = s.substr(pos, sec - pos);
      size_t dot = number.find('.');
      std::string whole = number.substr(0, dot);
      if (!addPart(whole, kTicksPerSecond))
        return false;
      if (dot != std::string::npos) {
        int64_t extra;
        if (!fractionTicks(number.substr(dot + 1), extra))
          return false;
        // The fraction carries the sign of the whole seconds ("-1.5" is -1.5 s).
        if (whole.find('-') != std::string::npos)
          extra = -extra;
        if (__builtin_add_overflow(total, extra, &total))
          return false;
      }
      pos = sec + 1;
    }
    // Anything after the last recognised unit makes the whole text invalid, and out stays 0.
    if (pos < s.size())
      return false;
  }
  out = total;
  return true;
}

// --- other text -----------------------------------------------------------------------

bool formatTm(std::string& out, const char* format, const struct tm& tm) {
  if (!format)
    format = "";
  std::string fmt;
  // %Y is written here with %04d so every year gets at least four digits, independent of
  // strftime's own year formatting.
  if (strstr(format, "%Y")) {
    if (tm.tm_year > kMaxTmYear) {
      out += kDateError;
      return false;
    }
    char year[16];
    snprintf(year, sizeof year, "%04d", tm.tm_year + 1900);
    // Replace every %Y conversion; "%%" stays a literal percent sign.
    for (const char* p = format; *p; ++p) {
      if (p[0] == '%' && p[1] == 'Y') {
        fmt += year;
        ++p;
      } else if (p[0] == '%' && p[1] == '%') {
        fmt += "%%";
        ++p;
      } else {
        fmt += *p;
      }
    }
    format = fmt.c_str();
  }
  // strftime returns 0 both when the buffer is too small and when the result is empty, so sizes 16
  // to 1024 are tried in turn; a result still 0 appends the error text.
  for (size_t size = 16; size <= 1024; size *= 2) {
    std::string buf(size, '\0');
    size_t n = strftime(buf.data(), size, format, &tm);
    if (n > 0) {
      out.append(buf.data(), n);
      return true;
    }
  }
  out += kDateError;
  return false;
}

bool formatTm(DString& out, const char* format, const struct tm& tm) {
  std::string text;
  bool ok = formatTm(text, format, tm);
  // Appends rather than replaces, unlike the DString ISO formatters above.
  out.append(text.c_str());  // formatTm appends
  return ok;
}

bool parseBuildDate(int& year, int& month, int& day, const char* text) {
  static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  if (!text)
    return false;
  std::string tokens[3];
  int count = 0;
  // Splitting on runs of spaces and tabs accepts a day padded with a space, as in "Mmm  d yyyy".
  for (const char* p = text; *p;) {
    if (*p == ' ' || *p == '\t') {
      ++p;
      continue;
    }
    const char* start = p;
    while (*p && *p != ' ' && *p != '\t')
      ++p;
    // A fourth token makes the text invalid at once.
    if (count == 3)
      return false;
    tokens[count++].assign(start, p);
  }
  if (count != 3)
    return false;
  int m = 0;
  // Month names match exactly, including case.
  while (m < 12 && tokens[0] != kMonths[m])
    ++m;
  if (m == 12)
    return false;
  unsigned d, y;
  if (!wholeUnsigned(tokens[1], d) || !wholeUnsigned(tokens[2], y) || d < 1 || d > 31 ||
      y < 1 || y > 9999)
    return false;
  year = static_cast<int>(y);
  month = m + 1;
  day = static_cast<int>(d);
  return true;
}

}  // namespace plat
