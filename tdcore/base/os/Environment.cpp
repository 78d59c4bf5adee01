/*
 * Thin wrappers over setenv, unsetenv and the environ array, plus a helper that hides a variable's
 * value in place and the short host name.
 */
#include "os/Environment.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

extern char** environ;

namespace os {

void setEnv(const char* name, const char* value) { setenv(name, value, 1); }

int unsetEnv(const char* name) { return unsetenv(name); }

void clearEnv() {
  // A null first entry makes the environ array read as empty, without freeing or changing the
  // strings it held.
  if (environ)
    environ[0] = nullptr;
}

EnvValueHider::EnvValueHider(const char* name) : name_(plat::String::copy(name)) {
  value_ = name ? getenv(name) : nullptr;
  if (value_) {
    saved_ = value_[0];
    value_[0] = '\0';
  }
}

EnvValueHider::~EnvValueHider() {
  // If the variable was set again meanwhile, its old storage may no longer be in use, so the saved
  // byte is not written back.
  if (value_ && getenv(name_.get()) == value_)
    value_[0] = saved_;
}

plat::String getShortHostName() {
  char buf[257];
  // One byte less than the buffer is passed, and buf[256] is set explicitly, so the name stays
  // terminated even if gethostname truncates it.
  if (gethostname(buf, sizeof buf - 1) != 0)
    buf[0] = '\0';
  buf[256] = '\0';
  if (char* dot = strchr(buf, '.'))
    *dot = '\0';
  return plat::String::copy(buf);
}

}  // namespace os
