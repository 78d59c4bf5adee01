// Finding an executable program by name, directly or on PATH, and checks on
// program files.
#pragma once

#include "plat/String.h"

namespace os {

// A name containing '/' is taken as it stands; a bare name is looked up on
// PATH when searchPath is set (an empty PATH component stands for "/"), the
// first existing candidate deciding. The result is a regular, executable file
// as an absolute path, or null. A PATH component starting with '~' throws
// plat::Exception "PATH contains invalid '~' character".
plat::String findInPath(const char* name, bool searchPath);

// The file itself (not a link) is owned by root with the set-uid and the
// owner-execute bits set.
bool isSetuidRoot(const char* path);

// The program interpreter an ELF executable names (its PT_INTERP segment), or
// null when it names none. Throws plat::Exception "Not an ELF file", "Unknown
// ELF class" or "Bad ELF program header", and the file layer's errors.
plat::String getElfInterpreter(const char* path);

}  // namespace os
