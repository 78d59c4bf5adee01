// Finding an executable program by name, directly or on PATH.
#pragma once

#include "plat/String.h"

namespace os {

// A name containing '/' is taken as it stands; a bare name is looked up on
// PATH when searchPath is set (an empty PATH component stands for "/"), the
// first existing candidate deciding. The result is a regular, executable file
// as an absolute path, or null. A PATH component starting with '~' throws
// plat::Exception "PATH contains invalid '~' character".
plat::String findInPath(const char* name, bool searchPath);

}  // namespace os
