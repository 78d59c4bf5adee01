/*
 * Tests getEntropy against the kernel, and tests getEntropyFrom with Sources built from test
 * functions and files. One function fails with ENOSYS to force the device path; the other gives
 * short and interrupted results. TempFolder creates the device files in a fresh temporary folder
 * and removes it afterwards, and the tests walk through success and each reported failure.
 */
#include "crypto/Entropy.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "plat/Exception.h"
#include "rdr/tests/StreamTestUtil.h"

namespace {

using os::entropy_detail::Sources;
using rdrtest::thrownMessage;

// ENOSYS is the only failure that lets getEntropyFrom move on to the device paths.
long noGetrandom(void*, size_t, unsigned) {
  errno = ENOSYS;
  return -1;
}

// Counts shortGetrandom calls, including the interrupted first one, and must be reset to 0 by the
// test before use.
int calls = 0;

// Three bytes per call of 0xAB, after one interruption.
long shortGetrandom(void* buf, size_t len, unsigned) {
  if (calls++ == 0) {
    errno = EINTR;
    return -1;
  }
  size_t n = len < 3 ? len : 3;
  memset(buf, 0xAB, n);
  return static_cast<long>(n);
}

class TempFolder {
public:
  TempFolder() {
    char tmpl[] = "/tmp/td-entropy-XXXXXX";
    path_ = mkdtemp(tmpl);
  }
  // The folder is removed through the shell, and a failing removal is reported as a test failure.
  ~TempFolder() { EXPECT_EQ(system(("rm -rf '" + path_ + "'").c_str()), 0); }
  std::string file(const std::string& name, const std::string& content) const {
    std::string p = path_ + "/" + name;
    std::ofstream(p, std::ios::binary) << content;
    return p;
  }
  const std::string& path() const { return path_; }

private:
  std::string path_;
};

TEST(Entropy, KernelBytesFillTheBuffer) {
  rdr::u8 a[64] = {}, b[64] = {};
  os::getEntropy(a, sizeof a);
  os::getEntropy(b, sizeof b);
  // Two 64-byte draws are expected to differ.
  EXPECT_NE(memcmp(a, b, sizeof a), 0);
  // With length 0 the loop never runs and got == want returns at once.
  os::getEntropy(a, 0);
}

TEST(Entropy, ShortAndInterruptedCallsAreCompleted) {
  calls = 0;
  Sources sources{&shortGetrandom, "/nonexistent/urandom", "/nonexistent/random"};
  rdr::u8 buf[10] = {};
  // Trace: 10 bytes take one EINTR call, then calls giving 3, 3, 3 and 1 bytes, five calls in all;
  // the nonexistent paths are never opened.
  os::entropy_detail::getEntropyFrom(sources, buf, sizeof buf);
  for (rdr::u8 byte : buf)
    EXPECT_EQ(byte, 0xAB);
  EXPECT_EQ(calls, 5);
}

TEST(Entropy, WithoutTheSystemCallTheDevicesAreRead) {
  TempFolder dir;
  std::string urandom = dir.file("urandom", "0123456789");
  std::string random = dir.file("random", "abcdefghij");
  rdr::u8 buf[6] = {};
  os::entropy_detail::getEntropyFrom({&noGetrandom, urandom.c_str(), random.c_str()}, buf, sizeof buf);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 6), "012345");
  std::string missing = dir.path() + "/missing";
  // With urandom missing (ENOENT), the random file is read instead, yielding its first six bytes.
  os::entropy_detail::getEntropyFrom({&noGetrandom, missing.c_str(), random.c_str()}, buf, sizeof buf);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 6), "abcdef");
  // The real device stands behind the system call too.
  os::entropy_detail::getEntropyFrom({&noGetrandom, "/dev/urandom", "/dev/random"}, buf, sizeof buf);
}

TEST(Entropy, DeviceFailuresAreReported) {
  TempFolder dir;
  std::string missing = dir.path() + "/missing";
  std::string shortFile = dir.file("short", "abc");
  rdr::u8 buf[6];
  EXPECT_EQ(thrownMessage([&] {
              os::entropy_detail::getEntropyFrom({&noGetrandom, missing.c_str(), missing.c_str()}, buf, 6);
            }),
            "/dev/random not supported");
  // The three-byte file reaches end of file halfway through the six bytes asked for.
  EXPECT_EQ(thrownMessage([&] {
              os::entropy_detail::getEntropyFrom({&noGetrandom, shortFile.c_str(), missing.c_str()}, buf, 6);
            }),
            "no bytes from read(random)");
  try {
    // A directory opens read-only, but the read fails with EISDIR, thrown as a SystemException
    // naming read(random).
    os::entropy_detail::getEntropyFrom({&noGetrandom, dir.path().c_str(), missing.c_str()}, buf, 6);
    FAIL() << "no exception";
  } catch (const plat::SystemException& e) {
    EXPECT_EQ(e.error(), EISDIR);
    EXPECT_NE(std::string(e.message()).find("read(random)"), std::string::npos);
  }
  std::string notDir = shortFile + "/x";
  try {
    // A path through a regular file fails to open with ENOTDIR rather than ENOENT, so random is
    // not tried and the error names the urandom path.
    os::entropy_detail::getEntropyFrom({&noGetrandom, notDir.c_str(), missing.c_str()}, buf, 6);
    FAIL() << "no exception";
  } catch (const plat::SystemException& e) {
    EXPECT_EQ(e.error(), ENOTDIR);
    EXPECT_NE(std::string(e.message()).find("open(" + notDir + ")"), std::string::npos);
  }
}

}  // namespace
