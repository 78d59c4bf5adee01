#include "loc/TransMap.h"

#include "plat/Exception.h"
#include "plat/LogSrc.h"

namespace loc {

namespace {
// The thread key: the calling thread's innermost TransMap, null for none.
thread_local TransMap* thrCurrent = nullptr;
}  // namespace

TransMap::TransMap() : previous_(thrCurrent) { thrCurrent = this; }

TransMap::TransMap(ProcessTag) : isProcess_(true) {}

TransMap::~TransMap() {
  if (isProcess_)
    return;
  TransMap* thrInst = thrCurrent;
  PLAT_ASSERT(thrInst == this);
  thrCurrent = previous_;
}

TransMap& TransMap::current() {
  if (TransMap* tm = thrCurrent)
    return *tm;
  return process();
}

TransMap& TransMap::process() {
  // The loc mutex is always taken before the one-time construction below, so
  // two threads can never wait on each other here.
  std::lock_guard<std::recursive_mutex> lock(Localize::mutex());
  // Not made any thread's current one: a thread without its own TransMap
  // falls back to it, which keeps the threads' own stacks intact.
  static TransMap* processMap = [] {
    static TransMap tm{ProcessTag{}};
    Localize& store = Localize::instance();
    store.setLocales(store.preferences(), &tm);
    return &tm;
  }();
  return *processMap;
}

void TransMap::rebuild(Localize& localize, TransMap& tm) {
  std::lock_guard<std::recursive_mutex> lock(Localize::mutex());
  tm.keys_.clear();
  plat::LogSrc& log = Localize::log();
  log.verbose("Updating %s TransMap with locales:", tm.isProcess_ ? "process" : "thread");
  for (const std::string& locale : tm.locales_)
    log.verbose(" %s", locale.c_str());
  for (const std::string& locale : tm.locales_) {
    Localize::KeyMap* keys = localize.keyMap(locale.c_str());
    if (!keys)
      continue;
    auto hint = tm.keys_.begin();
    for (auto& [key, translation] : *keys) {
      // Keys arrive in order: the next one belongs after the previous.
      hint = tm.keys_.emplace_hint(hint, key, &translation);
      ++hint;
    }
  }
  tm.generation_ = localize.generation();
}

Translation* TransMap::find(const char* key) {
  Localize& store = Localize::instance();
  if (generation_ != store.generation())
    rebuild(store, *this);
  auto it = keys_.find(key);
  return it == keys_.end() ? nullptr : it->second;
}

}  // namespace loc
