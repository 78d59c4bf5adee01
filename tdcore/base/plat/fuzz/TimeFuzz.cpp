// Fuzzes time texts and calendar arithmetic: any text either parses as an
// ISO-8601 time, a duration or a build date or is refused; a parsed time
// written in UTC with milliseconds reads back to the same millisecond; a
// duration written from its parts reads back to their sum; any tick count
// splits into fields that make the same time again; and broken-down times with
// any field values are handled without fault.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "plat/DString.h"
#include "plat/Exception.h"
#include "plat/Time.h"
#include "plat/fuzz/FuzzSupport.h"

namespace {

// The tick count rounded down to a whole unit; it may lie before the range.
__int128 floorTo(int64_t ticks, int64_t unit) {
  int64_t q = ticks / unit;
  if (ticks % unit < 0)
    q--;
  return static_cast<__int128>(q) * unit;
}

bool fits(__int128 v) { return v >= INT64_MIN && v <= INT64_MAX; }

// The year of a formatted ISO text, when it is one the parser reads (1 to 9999).
bool readableYear(const std::string& iso) {
  return iso.size() > 4 && iso[4] == '-' && iso[0] >= '0' && iso[0] <= '9' && iso.compare(0, 4, "0000") != 0;
}

void timeText(const std::string& text) {
  int64_t ticks = 0;
  bool ok = plat::parseIsoTime(ticks, text.c_str());
  try {
    int64_t thrown = plat::parseIsoTimeOrThrow(text.c_str());
    FUZZ_CHECK(ok && thrown == ticks);
  } catch (const plat::Exception& e) {
    FUZZ_CHECK(!ok);
    FUZZ_CHECK(strncmp(e.message(), "invalid date (", 14) == 0);
  }
  if (!ok)
    return;
  std::string iso;
  FUZZ_CHECK(plat::formatIsoUtc(iso, ticks, true));
  if (!readableYear(iso))
    return;  // an offset moved it out of the years the parser reads
  int64_t back = 0;
  if (!plat::parseIsoTime(back, iso.c_str())) {
    fprintf(stderr, "'%s' gave '%s', which does not parse\n", text.c_str(), iso.c_str());
    abort();
  }
  FUZZ_CHECK(back == floorTo(ticks, plat::kTicksPerMs));
  plat::DString d;
  FUZZ_CHECK(plat::formatIsoUtc(d, ticks, false));
  FUZZ_CHECK(plat::parseIsoTime(back, d.c_str()) && back == floorTo(ticks, plat::kTicksPerSecond));
}

void durationText(const std::string& text) {
  int64_t ticks = 0;
  if (plat::parseIsoDuration(ticks, text.c_str()))
    FUZZ_CHECK(text[0] == 'P');
  else
    FUZZ_CHECK(ticks == 0);
}

// A duration written from its parts reads back to their sum.
void durationParts(FuzzedDataProvider& input) {
  int32_t days = input.ConsumeIntegral<int32_t>();
  int32_t hours = input.ConsumeIntegral<int32_t>();
  int32_t minutes = input.ConsumeIntegral<int32_t>();
  int32_t seconds = input.ConsumeIntegral<int32_t>();
  int digits = input.ConsumeIntegralInRange<int>(0, 12);
  uint64_t fraction = input.ConsumeIntegralInRange<uint64_t>(0, 999999999999ULL);
  unsigned parts = input.ConsumeIntegralInRange<unsigned>(0, 15);
  std::string text = "P";
  __int128 sum = 0;
  if (parts & 1) {
    text += std::to_string(days) + "D";
    sum += static_cast<__int128>(days) * plat::kTicksPerDay;
  }
  if (parts & 14)
    text += "T";
  if (parts & 2) {
    text += std::to_string(hours) + "H";
    sum += static_cast<__int128>(hours) * 36000000000LL;
  }
  if (parts & 4) {
    text += std::to_string(minutes) + "M";
    sum += static_cast<__int128>(minutes) * 600000000LL;
  }
  if (parts & 8) {
    text += std::to_string(seconds);
    sum += static_cast<__int128>(seconds) * plat::kTicksPerSecond;
    if (digits > 0) {
      char buf[16];
      uint64_t scale = 1;
      for (int i = 0; i < digits; i++)
        scale *= 10;
      fraction %= scale;
      snprintf(buf, sizeof buf, "%0*llu", digits, static_cast<unsigned long long>(fraction));
      text += ".";
      text += buf;
      __int128 extra = static_cast<__int128>(fraction) * plat::kTicksPerSecond / scale;
      sum += seconds < 0 ? -extra : extra;
    }
    text += "S";
  }
  int64_t ticks = 0;
  bool ok = plat::parseIsoDuration(ticks, text.c_str());
  bool sumFits = fits(sum);
  if (ok)
    FUZZ_CHECK(static_cast<__int128>(ticks) == sum);
  if (!ok && sumFits) {
    // Only an intermediate overflow may refuse a sum that fits.
    // (A term outside the range counts as well.)
    __int128 partial = 0;
    bool overflow = false;
    for (__int128 term : {static_cast<__int128>(parts & 1 ? days : 0) * plat::kTicksPerDay,
                          static_cast<__int128>(parts & 2 ? hours : 0) * 36000000000LL,
                          static_cast<__int128>(parts & 4 ? minutes : 0) * 600000000LL,
                          static_cast<__int128>(parts & 8 ? seconds : 0) * plat::kTicksPerSecond}) {
      partial += term;
      overflow = overflow || !fits(term) || !fits(partial);
    }
    if (!overflow) {
      fprintf(stderr, "'%s' was refused\n", text.c_str());
      abort();
    }
  }
}

// Any tick count splits into fields that make the same (whole-second) time.
void ticksRoundTrip(int64_t ticks) {
  struct tm tm;
  plat::splitTime(ticks, tm);
  FUZZ_CHECK(tm.tm_mon >= 0 && tm.tm_mon <= 11 && tm.tm_mday >= 1 && tm.tm_mday <= 31);
  FUZZ_CHECK(tm.tm_hour >= 0 && tm.tm_hour <= 23 && tm.tm_min >= 0 && tm.tm_min <= 59);
  FUZZ_CHECK(tm.tm_sec >= 0 && tm.tm_sec <= 59 && tm.tm_wday >= 0 && tm.tm_wday <= 6);
  FUZZ_CHECK(tm.tm_yday >= 0 && tm.tm_yday <= 365);
  int64_t made = 0;
  __int128 second = floorTo(ticks, plat::kTicksPerSecond);
  bool ok = plat::makeTime(made, tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  if (!fits(second)) {
    FUZZ_CHECK(!ok);  // the whole second lies before the range
    return;
  }
  if (!ok || made != second) {
    fprintf(stderr, "%lld split into %04d-%02d-%02dT%02d:%02d:%02d, which makes %lld\n", static_cast<long long>(ticks),
            tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
            static_cast<long long>(made));
    abort();
  }
  FUZZ_CHECK(plat::timeFromTm(tm) == made);
  FUZZ_CHECK(plat::tmToSeconds(tm) == made / plat::kTicksPerSecond);
  // The weekday: 1601-01-01 was a Monday.
  int64_t days = static_cast<int64_t>(floorTo(ticks, plat::kTicksPerDay) / plat::kTicksPerDay);
  FUZZ_CHECK(tm.tm_wday == static_cast<int>(((days + 1) % 7 + 7) % 7));

  std::string iso;
  FUZZ_CHECK(plat::formatIsoUtc(iso, ticks, true));
  if (readableYear(iso)) {
    int64_t back = 0;
    FUZZ_CHECK(plat::parseIsoTime(back, iso.c_str()));
    FUZZ_CHECK(back == floorTo(ticks, plat::kTicksPerMs));
  }
  struct timeval tv = plat::timeToTimeval(ticks);
  FUZZ_CHECK(tv.tv_usec >= 0 && tv.tv_usec < 1000000);
  struct tm local;
  plat::splitLocalTime(ticks, local);
  std::string localText;
  plat::formatIsoLocal(localText, local, ticks, true);
}

// Broken-down times with any field values: refused or formatted, never a fault.
void anyFields(FuzzedDataProvider& input, const std::string& format) {
  struct tm tm;
  memset(&tm, 0, sizeof tm);
  tm.tm_year = input.ConsumeIntegral<int>();
  tm.tm_mon = input.ConsumeIntegral<int>();
  tm.tm_mday = input.ConsumeIntegral<int>();
  tm.tm_hour = input.ConsumeIntegral<int>();
  tm.tm_min = input.ConsumeIntegral<int>();
  tm.tm_sec = input.ConsumeIntegral<int>();
  int64_t ticks = input.ConsumeIntegral<int64_t>();
  std::string text;
  plat::formatIsoTm(text, tm, ticks, input.ConsumeBool());
  for (auto convert : {plat::timeFromTm, plat::tmToSeconds}) {
    try {
      convert(tm);
    } catch (const plat::Exception& e) {
      FUZZ_CHECK(strncmp(e.message(), "invalid date (", 14) == 0);
    }
  }
  // strftime is only given fields that a split made.
  struct tm valid;
  plat::splitTime(ticks, valid);
  std::string formatted;
  plat::formatTm(formatted, format.c_str(), valid);
  plat::DString dformatted;
  plat::formatTm(dformatted, format.c_str(), valid);
  FUZZ_CHECK(formatted == dformatted.c_str());
}

void buildDate(const std::string& text) {
  int year = 0, month = 0, day = 0;
  if (!plat::parseBuildDate(year, month, day, text.c_str()))
    return;
  FUZZ_CHECK(year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= 31);
  static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char again[64];
  snprintf(again, sizeof again, "%s %2d %d", months[month - 1], day, year);
  int y2 = 0, m2 = 0, d2 = 0;
  FUZZ_CHECK(plat::parseBuildDate(y2, m2, d2, again));
  FUZZ_CHECK(y2 == year && m2 == month && d2 == day);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  std::string text = input.ConsumeRandomLengthString(80);
  text = text.c_str();
  timeText(text);
  durationText(text);
  buildDate(text);
  ticksRoundTrip(input.ConsumeIntegral<int64_t>());
  durationParts(input);
  anyFields(input, text);
  return 0;
}
