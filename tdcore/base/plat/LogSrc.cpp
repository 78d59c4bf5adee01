#include "plat/LogSrc.h"

#include <cstdio>

#include "plat/StrUtil.h"

namespace plat {

// Until the Log parameter and the destinations exist, errors go to standard
// error and everything else is dropped.

LogSrc::LogSrc(const char* name) : name_(name), level_(0) {}

LogSrc::~LogSrc() = default;

void LogSrc::updateLevel() {}

void LogSrc::writeVf(int level, const char* format, va_list args) {
  char buf[4096] = "";
  strAppendVf(buf, sizeof buf, format, args);
  write(level, buf);
}

void LogSrc::write(int level, const char* text) {
  if (level <= level_)
    fprintf(stderr, "%s: %s\n", name_, text);
}

#define PLAT_LOG_FRONT(fn, lvl)                 \
  void LogSrc::fn(const char* format, ...) {    \
    va_list args;                               \
    va_start(args, format);                     \
    writeVf(lvl, format, args);                 \
    va_end(args);                               \
  }
PLAT_LOG_FRONT(error, 0)
PLAT_LOG_FRONT(info, 30)
PLAT_LOG_FRONT(debug, 100)
PLAT_LOG_FRONT(verbose, 110)
#undef PLAT_LOG_FRONT

void LogSrc::writef(int level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  writeVf(level, format, args);
  va_end(args);
}

}  // namespace plat
