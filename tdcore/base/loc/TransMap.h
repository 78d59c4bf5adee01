// The key-to-text lookup of one ordered locale list: the process one, or a
// thread's own while a LocaleSetter names locales. It holds the key maps of
// its locales in order, not a merged copy of them: a lookup asks each in
// turn, and the first locale that has the key gives its text.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "loc/Localize.h"

namespace loc {

class TransMap {
public:
  // A thread TransMap: becomes the calling thread's current one until it is
  // destroyed (on the same thread, innermost first).
  TransMap();
  ~TransMap();
  TransMap(const TransMap&) = delete;
  TransMap& operator=(const TransMap&) = delete;

  // The thread's current TransMap, or the process one.
  static TransMap& current();
  // The process TransMap, built from the preference list on first use.
  static TransMap& process();

  // Refills tm's list of key maps from its locale list, under the loc mutex.
  static void rebuild(Localize& localize, TransMap& tm);

  // The entry for key, or null. Call under the loc mutex.
  Translation* find(const char* key);

  const std::vector<std::string>& locales() const { return locales_; }
  // A new list is looked at from the next lookup on (which rebuilds).
  void setLocaleList(std::vector<std::string> locales) {
    locales_ = std::move(locales);
    maps_.clear();
    generation_ = UINT64_MAX;
  }
  bool isProcess() const { return isProcess_; }

private:
  friend class Localize;
  struct ProcessTag {};
  explicit TransMap(ProcessTag);

  TransMap* previous_ = nullptr;
  // The locales that have texts, in the list's order, with the key map each
  // lookup starts from.
  std::vector<std::pair<const std::string*, Localize::KeyMap*>> maps_;
  std::vector<std::string> locales_;
  bool isProcess_ = false;
  uint64_t generation_ = 0;
};

}  // namespace loc
