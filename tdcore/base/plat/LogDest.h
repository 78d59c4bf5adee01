// Log destinations: where the messages of log sources go. Named destinations
// ("stderr", "file", "ipc", ...) can be chosen as targets in the Log setting.
#pragma once

#include <climits>

namespace plat {

class LogDest {
public:
  static constexpr int kNoLimit = INT_MAX;

  // A non-null name lists the destination so that the Log setting can name it;
  // the name is not copied.
  explicit LogDest(const char* name);
  virtual ~LogDest();
  LogDest(const LogDest&) = delete;
  LogDest& operator=(const LogDest&) = delete;

  // Delivers one message; called only when isReady() answers true.
  virtual void write(int level, const char* source, const char* text) = 0;
  // Whether write() can deliver now.
  virtual bool isReady() { return true; }

  const char* name() const { return name_; }
  // Upper limit applied to every source's level for this destination.
  int level() const { return level_; }

  // The first listed destination whose name equals `name` without regard to
  // ASCII case, or null.
  static LogDest* find(const char* name);
  // Listed destinations, newest first.
  static LogDest* first();
  LogDest* next() const { return next_; }

protected:
  void setLevel(int level) { level_ = level; }

private:
  const char* name_;
  LogDest* next_ = nullptr;
  int level_ = kNoLimit;
};

}  // namespace plat
