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
  tm.maps_.clear();
  plat::LogSrc& log = Localize::log();
  log.verbose("Updating %s TransMap with locales:", tm.isProcess_ ? "process" : "thread");
  for (const std::string& locale : tm.locales_)
    log.verbose(" %s", locale.c_str());
  // The store's key maps live as long as the process: only a new locale or
  // new catalogue rows (a new generation) change what a lookup sees. The
  // catalogues' rows are looked up as they are needed.
  for (const std::string& locale : tm.locales_)
    if (Localize::KeyMap* keys = localize.lookupMap(locale.c_str()))
      tm.maps_.emplace_back(&locale, keys);
  tm.generation_ = localize.generation();
}

Translation* TransMap::find(const char* key) {
  Localize& store = Localize::instance();
  if (generation_ != store.generation())
    rebuild(store, *this);
  for (auto& [locale, keys] : maps_) {
    if (Translation* entry = store.find(locale->c_str(), keys, key))
      return entry;
  }
  return nullptr;
}

}  // namespace loc
