// One-line descriptions of the operating system for diagnostics: kernel
// version, processor architecture, distribution name and version.
#pragma once

#include "plat/DString.h"
#include "plat/String.h"
#include "rdr/InStream.h"

namespace os {

// "Linux 5.15.0" (the kernel release up to its first '-'); the error text
// when uname() fails.
plat::String getKernelVersion();

// "amd64" on x86-64 (otherwise the machine name that uname() reports); the
// error text, cut to 31 bytes, when uname() fails.
void getCpuArch(char (&out)[32]);

// "<name> <version>" of the distribution, from os-release, lsb-release or a
// distribution's own release file in etcDir; null when none says.
plat::String getDistribution(const char* etcDir = "/etc");
// The os-release file names debian in its ID or ID_LIKE (in any case).
bool isDebianLike(const char* osReleasePath = "/etc/os-release");

// Reads one KEY=value line (shell-like quoting): afterwards `line` holds the
// key and the result points at the value inside it; null when the line has
// no '=' or an unterminated quote. Throws rdr::EndOfStream at the end.
char* readKeyValueLine(rdr::InStream& in, plat::DString& line);
// "<name> <version>" from the last lines with those keys; null unless both
// are there (or when the file cannot be read).
plat::String readNameVersion(const char* path, const char* nameKey, const char* versionKey);
// The name and version in the first line of a release file such as
// "Fedora release 38 (Thirty Eight)"; for a bare version, defaultName (first
// letter in upper case) and the line. Null when nothing fits.
plat::String readReleaseFile(const char* path, const char* defaultName);

}  // namespace os
