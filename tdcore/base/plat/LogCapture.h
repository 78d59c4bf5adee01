// Capturing log destinations for tests: the lines that sources send are kept
// in memory so that a test asserts on them instead of reading standard error.
#pragma once

#include <climits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "plat/LogDest.h"

namespace plat {

// A named destination that keeps every message it receives. The name is not
// copied and must stay valid for the destination's life.
class LogDestCapture : public LogDest {
public:
  struct Line {
    int level;
    std::string source;
    std::string text;
  };

  explicit LogDestCapture(const char* name);

  void write(int level, const char* source, const char* text) override;

  std::vector<Line> lines() const;
  // The texts only, in order.
  std::vector<std::string> texts() const;
  // Whether any text contains `fragment`.
  bool contains(const std::string& fragment) const;
  void clear();

private:
  mutable std::mutex mutex_;
  std::vector<Line> lines_;
};

// For the life of the object, the sources whose names match `pattern` also
// log to a fresh capture destination up to `level`:
//
//   plat::LogCapture capture("ConfigParameter", 110);
//   ... code that logs ...
//   EXPECT_TRUE(capture.contains("set Foo(int) to 5"));
//
// The element is added to the override of the Log setting (or to the "Log"
// parameter's value when there is no override); the previous override is
// restored at destruction. Messages replayed from the start-up store when the
// capture begins are not kept.
class LogCapture {
public:
  explicit LogCapture(const char* pattern = "*", int level = INT_MAX);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // The destination's name in the Log setting ("capture1", "capture2", ...).
  const char* name() const { return name_.c_str(); }
  LogDestCapture& dest() { return *dest_; }

  std::vector<LogDestCapture::Line> lines() const { return dest_->lines(); }
  std::vector<std::string> texts() const { return dest_->texts(); }
  bool contains(const std::string& fragment) const { return dest_->contains(fragment); }
  void clear() { dest_->clear(); }

private:
  std::string name_;
  std::unique_ptr<LogDestCapture> dest_;
  bool hadOverride_ = false;
  std::string previous_;
};

}  // namespace plat
