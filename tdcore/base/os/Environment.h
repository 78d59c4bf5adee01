// The process environment and the short host name.
#pragma once

#include "plat/String.h"

namespace os {

// setenv with overwrite; failures are not reported.
void setEnv(const char* name, const char* value);
int unsetEnv(const char* name);
// Empties the environment.
void clearEnv();

// While alive, makes a set variable read as empty by writing a 0 byte over
// the first character of its value in place; the destructor puts it back when
// the variable still has the same storage.
class EnvValueHider {
public:
  explicit EnvValueHider(const char* name);
  ~EnvValueHider();
  EnvValueHider(const EnvValueHider&) = delete;
  EnvValueHider& operator=(const EnvValueHider&) = delete;

private:
  plat::String name_;
  char* value_ = nullptr;
  char saved_ = 0;
};

// The host name up to its first '.'; empty when it cannot be had.
plat::String getShortHostName();

}  // namespace os
