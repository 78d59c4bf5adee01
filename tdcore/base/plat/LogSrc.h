// Named log sources. Every source file that logs owns one static LogSrc.
#pragma once

#include <cstdarg>

#include "plat/Exception.h"

namespace plat {

class LogSrc {
public:
  explicit LogSrc(const char* name);
  virtual ~LogSrc();
  LogSrc(const LogSrc&) = delete;
  LogSrc& operator=(const LogSrc&) = delete;

  const char* name() const { return name_; }
  int level() const { return level_; }

  void error(const char* format, ...) PLAT_PRINTF(2, 3);    // level 0
  void info(const char* format, ...) PLAT_PRINTF(2, 3);     // level 30
  void debug(const char* format, ...) PLAT_PRINTF(2, 3);    // level 100
  void verbose(const char* format, ...) PLAT_PRINTF(2, 3);  // level 110
  void writef(int level, const char* format, ...) PLAT_PRINTF(3, 4);
  void writeVf(int level, const char* format, va_list args);
  void write(int level, const char* text);

  virtual void updateLevel();

private:
  const char* name_;
  int level_;
};

}  // namespace plat
