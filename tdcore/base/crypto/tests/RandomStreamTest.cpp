#include "crypto/RandomStream.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "CryptoTestUtil.h"

namespace {

using cryptotest::hex;

// The seed 00 01 02 ... 1f.
void countingSeed(rdr::u8* buf, int len) {
  for (int i = 0; i < len; i++)
    buf[i] = static_cast<rdr::u8>(i);
}

// The first 64 output bytes of HMAC-DRBG (HMAC-SHA-256, no nonce, no
// personalisation) instantiated with the counting seed.
const char kCountingSeedOutput[] =
    "3226437dd9f98b17591aad731383303268ddf0df052af113ad632143c8039de48a3ac94197d7576989f911850eadca7823bba8d762f6997"
    "da78615edb5d37b0f";

class RandomStreamTest : public ::testing::Test {
protected:
  void TearDown() override { crypto::random_detail::setEntropySource(nullptr); }
};

TEST_F(RandomStreamTest, KnownSeedGivesTheKnownOutput) {
  crypto::random_detail::setEntropySource(&countingSeed);
  crypto::RandomStream in;
  rdr::u8 out[64];
  in.readBytes(out, sizeof out);  // four blocks, one refill each
  EXPECT_EQ(hex(out, 64), kCountingSeedOutput);
}

TEST_F(RandomStreamTest, LaterStreamsContinueTheGeneratorAndReseedingStartsOver) {
  crypto::random_detail::setEntropySource(&countingSeed);
  std::string expected = kCountingSeedOutput;
  rdr::u8 block[16];
  {
    crypto::RandomStream first;
    first.readBytes(block, 16);
    EXPECT_EQ(hex(block, 16), expected.substr(0, 32));
  }
  {
    // The first block of a stream is made when it is constructed.
    crypto::RandomStream second;
    second.readBytes(block, 16);
    EXPECT_EQ(hex(block, 16), expected.substr(32, 32));
  }
  crypto::random_detail::setEntropySource(&countingSeed);
  crypto::RandomStream again;
  again.readBytes(block, 16);
  EXPECT_EQ(hex(block, 16), expected.substr(0, 32));
}

TEST_F(RandomStreamTest, UnreadBytesOfABlockAreDroppedForALargerItem) {
  crypto::random_detail::setEntropySource(&countingSeed);
  crypto::RandomStream in;
  in.skip(14);
  rdr::u32 value = in.readU32();
  std::string expected = kCountingSeedOutput;
  EXPECT_EQ(value, std::stoul(expected.substr(32, 8), nullptr, 16));
}

TEST_F(RandomStreamTest, SuccessiveBlocksDifferAndItemsAreLimitedToABlock) {
  crypto::RandomStream in;
  rdr::u8 a[16], b[16];
  in.readBytes(a, 16);
  in.readBytes(b, 16);
  EXPECT_NE(memcmp(a, b, 16), 0);
  rdr::u8 big[32];
  in.readBytes(big, 32);
  EXPECT_NE(memcmp(big, big + 16, 16), 0);
  rdr::u8 buf[17];
  try {
    in.getBytes(buf, 17);
    FAIL() << "no exception";
  } catch (const plat::Exception& e) {
    EXPECT_STREQ(e.message(), "item size too large");
  }
  EXPECT_EQ(in.pos(), 0);
  EXPECT_THROW(in.rewindToCheckpoint(), plat::Exception);
  EXPECT_LT(in.readBoundedU32(10), 10u);
}

// The first block a forked child draws (after the parent seeded its
// generator with the counting seed); with fromKernel the child is told to
// seed from the kernel.
std::string childsFirstBlock(bool fromKernel) {
  crypto::random_detail::setEntropySource(&countingSeed);
  {
    crypto::RandomStream warm;
  }
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    if (fromKernel)
      crypto::random_detail::setEntropySource(nullptr);
    rdr::u8 block[16] = {};
    {
      crypto::RandomStream in;
      in.readBytes(block, 16);
    }
    _exit(write(fds[1], block, 16) == 16 ? 0 : 1);
  }
  close(fds[1]);
  rdr::u8 childBlock[16] = {};
  EXPECT_EQ(read(fds[0], childBlock, 16), 16);
  close(fds[0]);
  int status = -1;
  EXPECT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_EQ(status, 0);
  return hex(childBlock, 16);
}

TEST_F(RandomStreamTest, AForkedChildDrawsOtherBytesThanItsParent) {
  std::string child = childsFirstBlock(true);
  crypto::RandomStream in;
  rdr::u8 parentBlock[16];
  in.readBytes(parentBlock, 16);
  EXPECT_NE(child, hex(parentBlock, 16));
}

TEST_F(RandomStreamTest, AForkedChildReseedsEvenWithTheSameSource) {
  // With the same counting seed it starts the sequence over instead of
  // continuing the parent's.
  EXPECT_EQ(childsFirstBlock(false), std::string(kCountingSeedOutput).substr(0, 32));
}

TEST_F(RandomStreamTest, StreamsOfOtherThreadsWaitForTheHolder) {
  std::atomic<bool> otherHasStream{false};
  std::thread other;
  {
    crypto::RandomStream mine;
    // The same thread may hold a second stream at once.
    crypto::RandomStream alsoMine;
    other = std::thread([&] {
      crypto::RandomStream theirs;
      otherHasStream = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(otherHasStream);
  }
  other.join();
  EXPECT_TRUE(otherHasStream);
}

}  // namespace
