// One-line descriptions of the operating system for diagnostics: kernel
// version, processor architecture, distribution name and version.
#pragma once

#include "plat/String.h"

namespace os {

// "Linux 5.15.0" (the kernel release up to its first '-'); the error text
// when uname() fails.
plat::String getKernelVersion();

// "amd64" on x86-64 (otherwise the machine name that uname() reports); the
// error text, cut to 31 bytes, when uname() fails.
void getCpuArch(char (&out)[32]);

}  // namespace os
