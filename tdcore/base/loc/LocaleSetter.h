// Runs the calling thread under another locale for a scope: its own POSIX
// thread locale and, when locales are requested, its own TransMap.
#pragma once

#include <clocale>
#include <locale.h>

#include <memory>
#include <optional>
#include <string>

#include "loc/OsLocale.h"
#include "plat/DString.h"

namespace loc {

class TransMap;

// The C library's locale object for `name` (newlocale with every category),
// made on the first request for that name and shared by every later one;
// null when the OS refuses the name.
locale_t cachedLocale(const char* name);
// The same with the character classes (LC_CTYPE) of `name` only, the other
// categories those of "C": enough where only character widths and classes
// matter, and it loads no file of the other categories.
locale_t cachedCharacterLocale(const char* name);

// The thread's POSIX locale switched with uselocale for the object's life.
class LocaleHandle {
public:
  // Under cachedLocale(name).
  explicit LocaleHandle(const char* name);
  // Under `locale`, a shared object such as cachedLocale's (not freed here);
  // null leaves the thread's locale as it is.
  explicit LocaleHandle(locale_t locale);
  ~LocaleHandle();
  LocaleHandle(const LocaleHandle&) = delete;
  LocaleHandle& operator=(const LocaleHandle&) = delete;

  bool active() const { return created_ != nullptr; }

private:
  locale_t previous_;
  locale_t created_;  // shared (cachedLocale's), never freed here
};

class LocaleSetter {
public:
  // `locales`: a ':' list of locale names, or null/empty to keep the outer
  // setter's (or the process's) OS locale and TransMap. Setters nest and must
  // be destroyed innermost first on the thread that made them.
  explicit LocaleSetter(const char* locales = nullptr);
  ~LocaleSetter();
  LocaleSetter(const LocaleSetter&) = delete;
  LocaleSetter& operator=(const LocaleSetter&) = delete;

  // The innermost setter's OS locale, or {"C", 0}.
  static OsLocale currentInfo();

  const std::string& name() const { return name_; }
  uint32_t charset() const { return charset_; }
  const std::optional<std::string>& requested() const { return requested_; }

private:
  friend std::string currentLocales();
  void init();

  std::string name_ = "C";
  uint32_t charset_ = CharsetOther;
  std::optional<std::string> requested_;
  LocaleSetter* previous_ = nullptr;
  std::unique_ptr<TransMap> transMap_;
  std::unique_ptr<LocaleHandle> handle_;
};

// plat::DString::wordWrap under the character classes of the process's (or
// outer setter's) OS locale, so that display widths are those of the user's
// character set; the thread's locale is the same again afterwards. An
// exception inside ends the process.
void wordWrapInLocale(plat::DString& text, int width, int indent) noexcept;

// The list requested by the innermost setter that has one, else the
// preference list joined with ":".
std::string currentLocales();

}  // namespace loc
