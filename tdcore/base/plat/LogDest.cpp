#include "plat/LogDest.h"

#include <strings.h>

#include "plat/LogSrc.h"

namespace plat {

namespace {

// Built before main, on the main thread; constant-initialised so that static
// destinations of any translation unit can join it.
constinit LogDest* destHead = nullptr;

}  // namespace

LogDest::LogDest(const char* name) : name_(name) {
  if (name_) {
    next_ = destHead;
    destHead = this;
  }
}

LogDest::~LogDest() {
  for (LogDest** p = &destHead; *p; p = &(*p)->next_) {
    if (*p == this) {
      *p = next_;
      break;
    }
  }
  LogSrc::forgetDestination(this);
}

LogDest* LogDest::find(const char* name) {
  if (!name)
    return nullptr;
  for (LogDest* d = destHead; d; d = d->next_) {
    if (strcasecmp(d->name_, name) == 0)
      return d;
  }
  return nullptr;
}

LogDest* LogDest::first() { return destHead; }

}  // namespace plat
