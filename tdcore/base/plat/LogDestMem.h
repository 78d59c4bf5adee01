// The in-memory log store: keeps the messages that no destination took during
// start-up, so that they can be replayed once the destinations exist.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "plat/LogDest.h"

namespace plat {

class LogDestMem : public LogDest {
public:
  // Entries kept before the discard notice; everything after it is lost.
  static constexpr size_t kMaxEntries = 500;

  struct Entry {
    int level;
    std::string source;
    std::string text;
  };

  // An unnamed store; the process uses the one of instance().
  LogDestMem();

  // The process-wide store, created on first use and kept until exit.
  static LogDestMem& instance();

  void write(int level, const char* source, const char* text) override;

  // Writes every entry whose level is at most `highestLevel` to `dest`, in
  // stored order and between a start and a finish notice. Entries stay.
  void replay(LogDest& dest, int highestLevel);
  // Removes the entries whose level is at most `highestLevel`.
  void prune(int highestLevel);
  // Removes every entry.
  void clear();

  size_t size() const;
  std::vector<Entry> entries() const;

private:
  mutable std::recursive_mutex mutex_;
  std::vector<Entry> entries_;
  bool replaying_ = false;
};

}  // namespace plat
