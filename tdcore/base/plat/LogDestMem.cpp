/*
 * Keeps log messages in memory under a recursive mutex: up to kMaxEntries of them plus one discard
 * notice. replay writes the kept entries at or below a level to another destination between two
 * notices, and prune and clear remove entries afterwards.
 */
#include "plat/LogDestMem.h"

#include <algorithm>

namespace plat {

namespace {

const char kSourceName[] = "LogDestMem";

}  // namespace

LogDestMem::LogDestMem() : LogDest(nullptr) {}

LogDestMem& LogDestMem::instance() {
  // Never destroyed: static destructors may still log at exit.
  static LogDestMem* store = new LogDestMem;
  return *store;
}

void LogDestMem::write(int level, const char* source, const char* text) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // While a replay runs, a message that the target destination logs back into this store on the
  // same thread is dropped. The recursive mutex lets such a call in, and dropping it keeps
  // entries_ from changing during the loop.
  if (replaying_)
    return;
  // Entries 1 to 500 are stored, the 501st becomes the notice, and size() then stays at 501.
  if (entries_.size() < kMaxEntries)
    entries_.push_back({level, source ? source : "", text ? text : ""});
  else if (entries_.size() == kMaxEntries)
    entries_.push_back({0, kSourceName, "Too many messages, discarding further ones"});
}

void LogDestMem::replay(LogDest& dest, int highestLevel) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  bool any = std::any_of(entries_.begin(), entries_.end(),
                         [highestLevel](const Entry& e) { return e.level <= highestLevel; });
  // With nothing at or below the level, no start or finish notice is written either.
  if (!any)
    return;
  replaying_ = true;
  try {
    dest.write(highestLevel, kSourceName, "Start replaying stored messages");
    for (const Entry& e : entries_) {
      if (e.level <= highestLevel)
        dest.write(e.level, e.source.c_str(), e.text.c_str());
    }
    dest.write(highestLevel, kSourceName, "Finished replaying stored messages");
  } catch (...) {
    replaying_ = false;
    throw;
  }
  replaying_ = false;
}

void LogDestMem::prune(int highestLevel) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  std::erase_if(entries_, [highestLevel](const Entry& e) { return e.level <= highestLevel; });
}

void LogDestMem::clear() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  entries_.clear();
}

size_t LogDestMem::size() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return entries_.size();
}

std::vector<LogDestMem::Entry> LogDestMem::entries() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return entries_;
}

}  // namespace plat
