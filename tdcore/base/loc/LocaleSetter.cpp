#include "loc/LocaleSetter.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "loc/LocaleList.h"
#include "loc/Localize.h"
#include "loc/TransMap.h"
#include "plat/Exception.h"
#include "plat/LogSrc.h"

namespace loc {

namespace {
// The thread key: the calling thread's innermost setter.
thread_local LocaleSetter* thrSetter = nullptr;
}  // namespace

namespace {

// newlocale opens and maps the file of each category it is given, so each
// (categories, name) pair is made once (refusals too) and kept for the life
// of the process. The objects are never changed, and threads may share them.
// Held through a pointer that is never destroyed: a thread may still use one
// at exit.
locale_t cachedLocaleOf(int mask, const char* name) {
  static std::mutex mutex;
  static auto* cache = new std::map<std::pair<int, std::string>, locale_t>();
  std::lock_guard<std::mutex> lock(mutex);
  std::pair<int, std::string> key(mask, name);
  auto it = cache->find(key);
  if (it == cache->end())
    it = cache->emplace(std::move(key), newlocale(mask, name, static_cast<locale_t>(0))).first;
  return it->second;
}

}  // namespace

locale_t cachedLocale(const char* name) { return cachedLocaleOf(LC_ALL_MASK, name); }

locale_t cachedCharacterLocale(const char* name) { return cachedLocaleOf(LC_CTYPE_MASK, name); }

LocaleHandle::LocaleHandle(const char* name) : LocaleHandle(cachedLocale(name)) {}

LocaleHandle::LocaleHandle(locale_t locale) : previous_(uselocale(static_cast<locale_t>(0))), created_(locale) {
  if (created_)
    uselocale(created_);
}

LocaleHandle::~LocaleHandle() { uselocale(previous_); }

LocaleSetter::LocaleSetter(const char* locales) : previous_(thrSetter) {
  if (locales && *locales) {
    requested_ = locales;
    Localize::log().verbose("setting locale %s", locales);
  }
  thrSetter = this;
  try {
    init();
  } catch (...) {
    thrSetter = previous_;
    throw;
  }
}

void LocaleSetter::init() {
  if (!requested_) {
    if (previous_) {
      name_ = previous_->name_;
      charset_ = previous_->charset_;
    } else {
      OsLocale process = processLocale();
      name_ = process.name;
      charset_ = process.charset;
    }
  } else {
    std::vector<std::string> list;
    parseLocaleList(*requested_, list);
    OsLocale chosen;
    chooseOsLocale(list, chosen);
    name_ = chosen.name;
    charset_ = chosen.charset;
    transMap_ = std::make_unique<TransMap>();
    Localize::instance().setLocales(list, transMap_.get());
  }
  handle_ = std::make_unique<LocaleHandle>(name_.c_str());
}

LocaleSetter::~LocaleSetter() {
  LocaleSetter* thrInst = thrSetter;
  PLAT_ASSERT(thrInst == this);
  thrSetter = previous_;
  if (requested_)
    Localize::log().verbose("restoring locale");
  handle_.reset();
  transMap_.reset();
}

OsLocale LocaleSetter::currentInfo() {
  if (const LocaleSetter* setter = thrSetter)
    return OsLocale{setter->name_, setter->charset_};
  return OsLocale{"C", CharsetOther};
}

void wordWrapInLocale(plat::DString& text, int width, int indent) noexcept {
  // Display widths depend on the character set alone: the locale's other
  // categories (and their files) are not needed for the wrap.
  std::string name = thrSetter ? thrSetter->name() : processLocale().name;
  LocaleHandle characters(cachedCharacterLocale(name.c_str()));
  text.wordWrap(width, indent);
}

std::string currentLocales() {
  for (const LocaleSetter* setter = thrSetter; setter; setter = setter->previous_) {
    if (setter->requested_)
      return *setter->requested_;
  }
  return Localize::instance().localesString();
}

}  // namespace loc
