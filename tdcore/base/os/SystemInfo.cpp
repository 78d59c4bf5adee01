#include "os/SystemInfo.h"

#include <sys/utsname.h>

#include <cerrno>
#include <cstring>

#include "plat/Exception.h"
#include "plat/StrUtil.h"

namespace os {

plat::String getKernelVersion() {
  struct utsname names;
  if (uname(&names) != 0)
    return plat::String::copy(plat::SystemException("uname", errno).message());
  if (char* dash = strchr(names.release, '-'))
    *dash = '\0';
  return plat::String::format("Linux %s", names.release);
}

void getCpuArch(char (&out)[32]) {
  out[0] = '\0';
  struct utsname names;
  if (uname(&names) != 0) {
    plat::strAppend(out, sizeof out, plat::SystemException("uname", errno).message());
    return;
  }
  plat::strAppend(out, sizeof out, strcmp(names.machine, "x86_64") == 0 ? "amd64" : names.machine);
}

}  // namespace os
