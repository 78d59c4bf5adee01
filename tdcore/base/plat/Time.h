// Time values: signed 64-bit counts of 100 ns ticks since 1601-01-01 00:00:00 UTC.
// Wall and monotonic clocks, saturating conversions, calendar arithmetic, ISO-8601 text.
#pragma once

#include <sys/time.h>

#include <cstdint>
#include <ctime>
#include <string>

namespace plat {

class DString;

constexpr int64_t kTicksPerMs = 10000;
constexpr int64_t kTicksPerSecond = 10000000;
constexpr int64_t kTicksPerDay = 864000000000;
// 1970-01-01 00:00:00 UTC.
constexpr int64_t kUnixEpochTicks = 116444736000000000;

// Wall-clock time, saturated.
int64_t getTime();

// Ticks on the monotonic clock since its first reading in this process. The
// flag (when given) is cleared: this clock never reports a jump. The latest
// expected time is accepted for clock sources that do detect jumps.
int64_t getMonotonicTime(int64_t latestExpected = 0, bool* jumped = nullptr);
int64_t getMonotonicTime(bool* jumped);

// Waits the given milliseconds, through interruptions; nothing for 0 or less.
void sleepMs(int ms);

// Saturating conversions from and to the system's time values.
int64_t timeFromTimeT(time_t seconds);
int64_t timeFromTimeval(int64_t seconds, int64_t microseconds);
int64_t timeFromTimespec(int64_t seconds, int64_t nanoseconds);
// Seconds since 1970 rounded down, microseconds 0 to 999999.
struct timeval timeToTimeval(int64_t ticks);

// Broken-down UTC time (offset 0, zone "UTC").
void splitTime(int64_t ticks, struct tm& out);
// Broken-down local time; the UTC breakdown when the local one fails.
void splitLocalTime(int64_t ticks, struct tm& out);

// Month 1 to 12; a second of 60 (leap second) is valid.
bool isValidDateTime(int year, int month, int day, int hour, int minute, int second);
[[nodiscard]] bool makeTime(int64_t& out, int year, int month, int day, int hour, int minute,
                            int second);
// Throws plat::Exception "invalid date (YYYY-MM-DDTHH:MM:SS)".
int64_t makeTimeOrThrow(int year, int month, int day, int hour, int minute, int second);
// The broken-down time read as UTC.
int64_t timeFromTm(const struct tm& tm);
// Seconds since 1601 of the broken-down time read as UTC.
int64_t tmToSeconds(const struct tm& tm);

// "YYYY-MM-DDTHH:MM:SS" (with ".mmm" from the ticks when asked); the text is
// replaced. "<date error>" and false when the year cannot be written.
bool formatIsoTm(std::string& out, const struct tm& tm, int64_t ticks, bool withMs);
// The same in UTC followed by "Z".
bool formatIsoUtc(std::string& out, int64_t ticks, bool withMs);
// The local breakdown of ticks followed by its offset "+hh:mm" / "-hh:mm".
bool formatIsoLocal(std::string& out, const struct tm& local, int64_t ticks, bool withMs);

// The same into the growable string.
bool formatIsoTm(DString& out, const struct tm& tm, int64_t ticks, bool withMs);
bool formatIsoUtc(DString& out, int64_t ticks, bool withMs);
bool formatIsoLocal(DString& out, const struct tm& local, int64_t ticks, bool withMs);

[[nodiscard]] bool parseIsoTime(int64_t& out, const char* text);
// Throws plat::Exception "invalid date (<text>)".
int64_t parseIsoTimeOrThrow(const char* text);
// P[nD][T[nH][nM][n[.f]S]].
[[nodiscard]] bool parseIsoDuration(int64_t& out, const char* text);

// strftime appended to out, with "%Y" written for any year. "<date error>"
// appended and false when the result cannot be made.
bool formatTm(std::string& out, const char* format, const struct tm& tm);
bool formatTm(DString& out, const char* format, const struct tm& tm);

// "Mmm d yyyy" as the compiler's build date gives it; month 1 to 12.
[[nodiscard]] bool parseBuildDate(int& year, int& month, int& day, const char* text);

}  // namespace plat
