/*
 * Locates executables and inspects program files. findInPath resolves a name either as a path or
 * by walking the PATH components in order, checking the first existing candidate for being a
 * regular executable file. getElfInterpreter reads the ELF identification, the header and the
 * program headers with small positioned reads. It decodes each field in the file's own byte order
 * to find the interpreter segment.
 */
#include "os/ProgramSearch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "plat/Exception.h"
#include "plat/File.h"
#include "plat/FilePtr.h"

namespace os {

namespace {

bool isExecutableFile(const char* path) {
  struct stat st;
  // stat follows links, so a link to an executable regular file counts; access checks X_OK.
  return stat(path, &st) == 0 && S_ISREG(st.st_mode) && access(path, X_OK) == 0;
}

// Splits on ':' and keeps empty parts: "/bin::/usr/bin" gives "/bin", "" and "/usr/bin", and an
// empty PATH gives one empty component.
std::vector<std::string> pathComponents(const char* path) {
  std::vector<std::string> components;
  const char* start = path;
  for (;;) {
    const char* colon = strchr(start, ':');
    components.emplace_back(start, colon ? static_cast<size_t>(colon - start) : strlen(start));
    if (!colon)
      break;
    start = colon + 1;
  }
  return components;
}

// Reads exactly count bytes at offset.
void readAt(FILE* file, int64_t offset, void* buffer, size_t count) {
  plat::fileSeek(file, offset, SEEK_SET);
  auto* p = static_cast<unsigned char*>(buffer);
  while (count > 0) {
    size_t n = plat::fileRead(file, p, count);
    p += n;
    count -= n;
  }
}

// An unsigned field of `size` bytes in the file's byte order.
uint64_t field(const unsigned char* p, int size, bool bigEndian) {
  uint64_t v = 0;
  for (int i = 0; i < size; i++)
    v |= uint64_t(p[bigEndian ? size - 1 - i : i]) << (8 * i);
  return v;
}

constexpr uint32_t kPtInterp = 3;
constexpr uint64_t kMaxInterpreter = 4096;
constexpr uint64_t kMaxProgramHeaders = 65535;

}  // namespace

bool isSetuidRoot(const char* path) {
  struct stat st;
  // lstat is used, so a symbolic link is tested itself and never counts as set-uid root.
  return lstat(path, &st) == 0 && st.st_uid == 0 && (st.st_mode & S_ISUID) && (st.st_mode & S_IXUSR);
}

plat::String getElfInterpreter(const char* path) {
  plat::FilePtr file(path, plat::FilePtr::kRead);
  unsigned char ident[16];
  readAt(file, 0, ident, sizeof ident);
  if (memcmp(ident, "\x7f" "ELF", 4) != 0)
    throw plat::Exception("Not an ELF file");
  bool is64;
  // Byte 4 of the identification is the ELF class (1 for 32-bit, 2 for 64-bit), and byte 5 is the
  // data encoding, where 2 means big-endian.
  if (ident[4] == 1)
    is64 = false;
  else if (ident[4] == 2)
    is64 = true;
  else
    throw plat::Exception("Unknown ELF class");
  bool big = ident[5] == 2;

  // The rest of the header: e_phoff, e_phentsize and e_phnum are all we need.
  unsigned char header[64];
  size_t headerSize = is64 ? 64 : 52;
  readAt(file, 0, header, headerSize);
  // e_phoff is 8 bytes at offset 32 in ELF64 and 4 bytes at offset 28 in ELF32, and e_phnum is 2
  // bytes at offset 56 or 44; the entry size comes from the class, not from e_phentsize.
  uint64_t phoff = is64 ? field(header + 32, 8, big) : field(header + 28, 4, big);
  size_t phentsize = is64 ? 56 : 32;
  uint64_t phnum = field(header + (is64 ? 56 : 44), 2, big);
  if (phnum > kMaxProgramHeaders)
    throw plat::Exception("Bad ELF program header");

  for (uint64_t i = 0; i < phnum; i++) {
    unsigned char ph[56];
    uint64_t at = phoff + i * phentsize;
    // The offsets are bounded so that the cast to a signed seek offset cannot go negative.
    if (phoff > INT64_MAX / 2 || at > INT64_MAX / 2)
      throw plat::Exception("Bad ELF program header");
    readAt(file, static_cast<int64_t>(at), ph, phentsize);
    // p_type is the first 4 bytes of each entry. p_offset and p_filesz follow at offsets 8 and 32
    // in ELF64, or 4 and 16 in ELF32.
    if (field(ph, 4, big) != kPtInterp)
      continue;
    uint64_t offset = is64 ? field(ph + 8, 8, big) : field(ph + 4, 4, big);
    uint64_t size = is64 ? field(ph + 32, 8, big) : field(ph + 16, 4, big);
    if (size > kMaxInterpreter || offset > INT64_MAX / 2)
      throw plat::Exception("Bad ELF program header");
    // c_str cuts the text at its first NUL, so a terminator stored in the segment is dropped; a
    // size of 0 yields an empty string.
    std::string text(size, '\0');
    if (size > 0)
      readAt(file, static_cast<int64_t>(offset), text.data(), size);
    return plat::String::copy(text.c_str());
  }
  return {};
}

plat::String findInPath(const char* name, bool searchPath) {
  if (!name)
    return {};
  // A name containing '/' skips PATH even when searchPath is false.
  if (strchr(name, '/')) {
    if (!isExecutableFile(name))
      return {};
    return plat::pathMakeAbsolute(name);
  }
  if (!searchPath)
    return {};
  const char* path = getenv("PATH");
  if (!path)
    return {};
  std::vector<std::string> components = pathComponents(path);
  for (const std::string& dir : components) {
    // Every component is checked before any lookup, so a '~' anywhere throws even when an earlier
    // directory holds the program.
    if (!dir.empty() && dir[0] == '~')
      throw plat::Exception("PATH contains invalid '~' character");
  }
  for (const std::string& dir : components) {
    // An empty component yields "/name".
    std::string candidate = dir + "/" + name;
    struct stat st;
    if (stat(candidate.c_str(), &st) != 0)
      continue;
    // The first existing candidate decides: a match that is not executable ends the search with
    // null instead of trying later directories.
    if (!isExecutableFile(candidate.c_str()))
      return {};
    return plat::pathMakeAbsolute(candidate);
  }
  return {};
}

}  // namespace os
