#include "loc/LocaleSetter.h"

#include <map>
#include <mutex>
#include <string_view>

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

locale_t cachedLocale(const char* name) {
  // newlocale opens and maps every category file of the locale, so each
  // name is made once (refusals too) and kept for the life of the process.
  // The objects are never changed, and threads may share them. Held through
  // a pointer that is never destroyed: a thread may still use one at exit.
  static std::mutex mutex;
  static auto* cache = new std::map<std::string, locale_t, std::less<>>();
  std::lock_guard<std::mutex> lock(mutex);
  auto it = cache->find(std::string_view(name));
  if (it == cache->end())
    it = cache->emplace(name, newlocale(LC_ALL_MASK, name, static_cast<locale_t>(0))).first;
  return it->second;
}

LocaleHandle::LocaleHandle(const char* name)
    : previous_(uselocale(static_cast<locale_t>(0))), created_(cachedLocale(name)) {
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
  LocaleSetter setter;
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
