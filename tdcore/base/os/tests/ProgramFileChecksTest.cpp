/*
 * Tests getElfInterpreter and isSetuidRoot. elfImage builds minimal little-endian ELF images by
 * hand: the identification bytes, then the program header offset, entry size and count in the file
 * header. Every program header points at one data area that holds the interpreter string. The
 * tests write these images to files and check which interpreter is read, which error a damaged
 * image raises, and which mode and owner count as set-uid root.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ChildTestUtil.h"
#include "os/ProgramSearch.h"
#include "plat/Exception.h"

namespace {

using testutil::TempDir;

// Writes value in size bytes, least significant first, growing the image with zero bytes as
// needed. Example: put(image, 54, 56, 2) puts 0x38 at 54 and 0x00 at 55.
void put(std::string& image, size_t at, uint64_t value, int size) {
  if (image.size() < at + size)
    image.resize(at + size, '\0');
  for (int i = 0; i < size; i++)
    image[at + i] = static_cast<char>(value >> (8 * i));
}

// A little-endian ELF image with program headers of the given types; the
// interpreter segment (type 3) holds `interp` and its NUL.
std::string elfImage(bool is64, std::vector<uint32_t> types, const std::string& interp) {
  // The magic is split into "\x7f" and "ELF" because 'E' is a hex digit and would otherwise join
  // the escape. Then come the class (2 for 64-bit, 1 for 32-bit), data encoding 1 (little-endian)
  // and version 1.
  std::string image = std::string("\x7f" "ELF", 4) + static_cast<char>(is64 ? 2 : 1) + '\x01' + '\x01';
  size_t headerSize = is64 ? 64 : 52, phSize = is64 ? 56 : 32;
  // The table follows the header, and the data follows the table. Example: 64-bit with two headers
  // gives phoff 64 and dataAt 64 + 2 × 56 = 176.
  size_t phoff = headerSize, dataAt = phoff + types.size() * phSize;
  if (is64) {
    // e_phoff, e_phentsize and e_phnum sit at 32, 54 and 56 in a 64-bit header, and at 28, 42 and
    // 44 in a 32-bit one.
    put(image, 32, phoff, 8);
    put(image, 54, phSize, 2);
    put(image, 56, types.size(), 2);
  } else {
    put(image, 28, phoff, 4);
    put(image, 42, phSize, 2);
    put(image, 44, types.size(), 2);
  }
  // Pads the header to its full size; the last field written ends before it.
  image.resize(headerSize, '\0');
  for (size_t i = 0; i < types.size(); i++) {
    size_t ph = phoff + i * phSize;
    // p_type is the first field of each entry. Type 3 (PT_INTERP) is the only one the reader
    // should take the interpreter from.
    put(image, ph, types[i], 4);
    if (is64) {
      // p_offset is at +8 and p_filesz at +32 in a 64-bit entry, and at +4 and +16 in a 32-bit
      // one. The size counts the terminating NUL.
      put(image, ph + 8, dataAt, 8);
      put(image, ph + 32, interp.size() + 1, 8);
    } else {
      put(image, ph + 4, dataAt, 4);
      put(image, ph + 16, interp.size() + 1, 4);
    }
  }
  // With an empty interp, the data area is a single NUL.
  image.resize(dataAt, '\0');
  return image + interp + '\0';
}

TEST(ProgramFileChecks, ReadsTheElfInterpreter) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string image;
    const char* interp;  // null: none
  };
  const Case cases[] = {
      {"64-bit", elfImage(true, {1, 3}, "/lib/ld-test.so.2"), "/lib/ld-test.so.2"},
      {"32-bit", elfImage(false, {6, 1, 3}, "/lib/ld32.so"), "/lib/ld32.so"},
      {"static", elfImage(true, {1, 1}, ""), nullptr},
      {"no program headers", elfImage(false, {}, ""), nullptr},
  };
  for (const Case& c : cases) {
    std::string path = dir.file("elf");
    testutil::writeFile(path, c.image, 0755);
    plat::String interp = os::getElfInterpreter(path.c_str());
    if (c.interp)
      EXPECT_STREQ(interp.get(), c.interp) << c.name;
    else
      EXPECT_EQ(interp.get(), nullptr) << c.name;
  }
  // A real dynamic executable names an absolute interpreter.
  plat::String shell = os::getElfInterpreter("/bin/sh");
  // /bin/sh is expected to be a dynamically linked executable.
  ASSERT_TRUE(shell);
  EXPECT_EQ(shell.get()[0], '/');
}

TEST(ProgramFileChecks, RefusesWhatIsNotAnElfExecutable) {
  TempDir dir;
  std::string bad64 = elfImage(true, {3}, "/x");
  // Byte 4 is the class, and 3 is neither 32-bit nor 64-bit.
  bad64[4] = 3;
  // 80 bytes cuts the program header table, which starts at 64 and needs 112 bytes for two
  // entries.
  std::string truncated = elfImage(true, {1, 3}, "/lib/ld.so").substr(0, 80);
  std::string huge = elfImage(true, {3}, "/x");
  // Sets the first entry's p_filesz to 1 GiB, which must be rejected.
  put(huge, 64 + 32, 1u << 30, 8);
  struct Case {
    std::string image;
    const char* error;  // null: any plat::Exception
  };
  const Case cases[] = {
      {"#!/bin/sh\necho hi\n", "Not an ELF file"},
      {bad64, "Unknown ELF class"},
      {"\x7f" "EL", nullptr},
      {truncated, nullptr},
      {huge, "Bad ELF program header"},
  };
  for (const Case& c : cases) {
    std::string path = dir.file("file");
    testutil::writeFile(path, c.image, 0644);
    try {
      os::getElfInterpreter(path.c_str());
      ADD_FAILURE() << "no exception for " << c.image.size() << " bytes";
    } catch (const plat::Exception& e) {
      if (c.error) {
        EXPECT_STREQ(e.str(), c.error);
      }
    }
  }
  EXPECT_THROW(os::getElfInterpreter(dir.file("missing").c_str()), plat::Exception);
}

TEST(ProgramFileChecks, SetuidRootNeedsOwnerSetuidAndExecuteBits) {
  TempDir dir;
  std::string path = dir.file("prog");
  testutil::writeFile(path, "x", 0755);
  struct Case {
    mode_t mode;
    uid_t owner;
    bool expected;
  };
  // Only the first case is root-owned, set-uid and executable; the others each lack one of these.
  const Case cases[] = {
      {04755, 0, true}, {0755, 0, false}, {04644, 0, false}, {04755, 65534, false},
  };
  for (const Case& c : cases) {
    // chown comes before chmod because changing the owner can clear the set-uid bit.
    ASSERT_EQ(chown(path.c_str(), c.owner, 0), 0);
    ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
    EXPECT_EQ(os::isSetuidRoot(path.c_str()), c.expected) << std::oct << c.mode << " uid " << std::dec << c.owner;
  }
  // A link to a set-uid file is not one itself.
  std::string link = dir.file("link");
  ASSERT_EQ(chown(path.c_str(), 0, 0), 0);
  ASSERT_EQ(chmod(path.c_str(), 04755), 0);
  ASSERT_EQ(symlink(path.c_str(), link.c_str()), 0);
  // The link is judged by itself, not by its set-uid root target.
  EXPECT_FALSE(os::isSetuidRoot(link.c_str()));
  EXPECT_FALSE(os::isSetuidRoot(dir.file("missing").c_str()));
}

}  // namespace
