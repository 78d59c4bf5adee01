/*
 * LogDestCapture stores each delivered message under a mutex, and every reader copies the data out
 * under the same lock, so a test can read while other threads log. LogCapture creates a uniquely
 * named capture destination, appends a pattern:name:level element to the Log spec, and restores
 * the earlier override when it is destroyed.
 */
#include "plat/LogCapture.h"

#include <atomic>

#include "plat/LogSrc.h"

namespace plat {

LogDestCapture::LogDestCapture(const char* name) : LogDest(name) {}

void LogDestCapture::write(int level, const char* source, const char* text) {
  std::lock_guard<std::mutex> lock(mutex_);
  lines_.push_back({level, source ? source : "", text ? text : ""});
}

std::vector<LogDestCapture::Line> LogDestCapture::lines() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lines_;
}

std::vector<std::string> LogDestCapture::texts() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> out;
  out.reserve(lines_.size());
  for (const Line& line : lines_)
    out.push_back(line.text);
  return out;
}

bool LogDestCapture::contains(const std::string& fragment) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const Line& line : lines_) {
    if (line.text.find(fragment) != std::string::npos)
      return true;
  }
  return false;
}

void LogDestCapture::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  lines_.clear();
}

LogCapture::LogCapture(const char* pattern, int level) {
  static std::atomic<int> counter{0};
  // The counter is atomic, so captures created on different threads still get distinct names:
  // capture1, capture2, and so on.
  name_ = "capture" + std::to_string(++counter);
  dest_ = std::make_unique<LogDestCapture>(name_.c_str());
  const char* current = getLogSetting();
  hadOverride_ = current != nullptr;
  if (hadOverride_)
    previous_ = current;
  std::string spec = getLogSpec();
  if (!spec.empty())
    spec += ',';
  // For pattern "ConfigParameter" and level 110, the element "ConfigParameter:capture1:110" is
  // appended after a comma. A null pattern becomes "*" and a negative level becomes 0.
  spec += std::string(pattern ? pattern : "*") + ':' + name_ + ':' + std::to_string(level < 0 ? 0 : level);
  setLogSetting(spec.c_str());
  // Drops whatever reached the destination while the new setting was applied, so only messages
  // logged after construction are kept.
  dest_->clear();
}

LogCapture::~LogCapture() {
  // The destination is destroyed first; its LogDest destructor unlists it and makes the sources
  // forget it, before the setting reverts.
  dest_.reset();
  setLogSetting(hadOverride_ ? previous_.c_str() : nullptr);
}

}  // namespace plat
