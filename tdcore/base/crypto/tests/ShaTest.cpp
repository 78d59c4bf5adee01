/*
 * Checks crypto::Sha, which is built with a digest size in bits and a flag that permits SHA-1,
 * against known digests for all five sizes. It also checks updates made in pieces, start() to
 * begin again, digesting a stream with Sha::digestStream, and carrying a saved state from one
 * object into another. Refused restores, whether of the other size's state or of cut data, must
 * leave the running digest unchanged. Death tests check the assertions for SHA-1 without the flag,
 * for an unsupported size, and for an output buffer smaller than the digest.
 */
#include "crypto/Sha.h"

#include <gtest/gtest.h>

#include <string>

#include "CryptoTestUtil.h"
#include "rdr/MemInStream.h"
#include "rdr/MemOutStream.h"

namespace {

using cryptotest::hex;

// Passes true so that 160 bits is accepted. Only digestBytes() bytes of the 64-byte buffer, which
// fits the 512-bit digest, become hex.
std::string digest(rdr::u32 bits, const std::string& message) {
  crypto::Sha sha(bits, true);
  sha.update(static_cast<int>(message.size()), reinterpret_cast<const rdr::u8*>(message.data()));
  rdr::u8 out[64];
  sha.finish(out, sizeof out);
  return hex(out, sha.digestBytes());
}

// 56 characters, or 448 bits. k896 below is 112 characters, or 896 bits.
const std::string k448 = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
const std::string k896 =
    "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu";

// A size, a pointer to one of the message strings, and the expected hex digest.
struct KnownDigest {
  rdr::u32 bits;
  const std::string* message;
  const char* expected;
};

const std::string kEmpty, kAbc = "abc";

// The FIPS 180 example messages.
const KnownDigest kKnownDigests[] = {
    {160, &kEmpty, "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    {160, &kAbc, "a9993e364706816aba3e25717850c26c9cd0d89d"},
    {160, &k448, "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
    {224, &kEmpty, "d14a028c2a3a2bc9476102bb288234c415a2b01f828ea62ac5b3e42f"},
    {224, &kAbc, "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7"},
    {224, &k448, "75388b16512776cc5dba5da1fd890150b0c6455cb4f58b1952522525"},
    {256, &kEmpty, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {256, &kAbc, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {256, &k448, "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {384, &kEmpty,
     "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b95b"},
    {384, &kAbc,
     "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
    {384, &k896,
     "09330c33f71147e83d192fc782cd1b4753111b173b3b05d22fa08086e3b0f712fcc7c71a557e2db966c3e9fa91746039"},
    {512, &kEmpty,
     "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a8"
     "1a538327af927da3e"},
    {512, &kAbc,
     "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80"
     "e2a9ac94fa54ca49f"},
    {512, &k896,
     "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018501d289e4900f7e4331b99dec4b5433ac7d329eeb6dd265"
     "45e96e55b874be909"},
};

// Checks all 15 entries, three messages for each of five sizes.
TEST(Sha, MatchesThePublishedDigests) {
  for (const KnownDigest& k : kKnownDigests)
    EXPECT_EQ(digest(k.bits, *k.message), k.expected) << k.bits << " of " << *k.message;
}

TEST(Sha, DigestsAMillionBytesReadFromAStream) {
  const struct {
    rdr::u32 bits;
    const char* expected;
  } kMillionA[] = {
      {160, "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
      {256, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      {512,
       "e718483d0ce769644e2e42c7bc15b4638e1f98b13b2044285632a803afa973ebde0ff244877ea60a4cb0432ce577c31beb009c5c2c49aa2"
       "e4eadb217ad8cc09b"},
  };
  // One million 'a' bytes, digested through a MemInStream rather than one update call.
  std::string million(1000000, 'a');
  for (const auto& k : kMillionA) {
    rdr::MemInStream in(million.data(), million.size());
    plat::MBuf<rdr::u8> d = crypto::Sha::digestStream(k.bits, in, true);
    EXPECT_EQ(hex(d.data(), d.length()), k.expected) << k.bits;
    // The MBuf returned by digestStream must be marked secure, and the stream must be read to its
    // end.
    EXPECT_TRUE(d.secure());
    EXPECT_TRUE(in.atEnd());
  }
}

TEST(Sha, PiecewiseUpdatesEqualOneUpdateAndStartBeginsAgain) {
  for (rdr::u32 bits : {160u, 224u, 256u, 384u, 512u}) {
    crypto::Sha sha(bits, true);
    // Feeds k896 in 7-byte pieces. The 112 bytes split into 16 whole pieces, and min keeps the
    // last piece inside the string if the length changes.
    for (size_t i = 0; i < k896.size(); i += 7) {
      size_t n = std::min<size_t>(7, k896.size() - i);
      sha.update(static_cast<int>(n), reinterpret_cast<const rdr::u8*>(k896.data() + i));
    }
    rdr::u8 out[64];
    sha.finish(out, sizeof out);
    EXPECT_EQ(hex(out, sha.digestBytes()), digest(bits, k896)) << bits;
    // start() after finish begins a new message on the same object, and the result is checked
    // against a fresh digest of "abc".
    sha.start();
    sha.update(3, reinterpret_cast<const rdr::u8*>("abc"));
    sha.finish(out, sizeof out);
    EXPECT_EQ(hex(out, sha.digestBytes()), digest(bits, "abc")) << bits;
  }
}

TEST(Sha, SavedStateContinuesInAnotherObject) {
  const struct {
    rdr::u32 bits;
    int stateSize;
  } kSizes[] = {{160, 8 + 20 + 64}, {224, 8 + 32 + 64 + 1}, {256, 8 + 32 + 64 + 1}, {384, 16 + 64 + 128 + 1},
                {512, 16 + 64 + 128 + 1}};
  for (const auto& k : kSizes) {
    crypto::Sha first(k.bits, true);
    // 30 bytes, fewer than one block for any of these sizes. The remaining 82 bytes go to the
    // second object.
    first.update(30, reinterpret_cast<const rdr::u8*>(k896.data()));
    rdr::MemOutStream saved;
    first.saveState(saved);
    EXPECT_EQ(saved.length(), k.stateSize) << k.bits;

    crypto::Sha second(k.bits, true);
    // restoreState must fully replace second's "noise" input, or the final digest would differ.
    second.update(5, reinterpret_cast<const rdr::u8*>("noise"));
    rdr::MemInStream in(saved.data(), static_cast<size_t>(saved.length()));
    second.restoreState(in);
    second.update(static_cast<int>(k896.size() - 30), reinterpret_cast<const rdr::u8*>(k896.data() + 30));
    rdr::u8 out[64];
    second.finish(out, sizeof out);
    EXPECT_EQ(hex(out, second.digestBytes()), digest(k.bits, k896)) << k.bits;
  }
}

TEST(Sha, StateOfTheOtherSizeIsRefusedAndChangesNothing) {
  crypto::Sha sha224(224, false);
  rdr::MemOutStream saved;
  sha224.saveState(saved);
  crypto::Sha sha256(256, false);
  sha256.update(3, reinterpret_cast<const rdr::u8*>("abc"));
  rdr::MemInStream in(saved.data(), static_cast<size_t>(saved.length()));
  try {
    // The 224-bit and 256-bit states are both 105 bytes long, so this refusal comes from the
    // state's content, not its length.
    sha256.restoreState(in);
    FAIL() << "no exception";
  } catch (const plat::Exception& e) {
    EXPECT_STREQ(e.message(), "Sha::restoreState: bad state");
  }
  rdr::u8 out[32];
  sha256.finish(out, sizeof out);
  // sha256 still finishes the "abc" digest it had before the failed restore.
  EXPECT_EQ(hex(out, 32), digest(256, "abc"));
  // A cut state ends in the end of the data, again without a change.
  crypto::Sha other(256, false);
  // Only 50 of the 105 bytes are given, so restoreState runs out of data.
  rdr::MemInStream cut(saved.data(), 50);
  EXPECT_THROW(other.restoreState(cut), rdr::EndOfStream);
  other.finish(out, sizeof out);
  EXPECT_EQ(hex(out, 32), digest(256, ""));
}

TEST(ShaDeathTest, Sha1NeedsTheLegacyFlagAndBuffersMustHoldTheDigest) {
  // These match on assertion text, so changing the assertion expressions in Sha means changing
  // these patterns as well.
  EXPECT_DEATH(crypto::Sha(160, false), "Assertion .*digestBits == 160 && allowSha1ForLegacyCode");
  EXPECT_DEATH(crypto::Sha(128, true), "failed");
  crypto::Sha sha1(160, true);
  // 160 bits gives 20 bytes.
  EXPECT_EQ(sha1.digestBytes(), 20);
  crypto::Sha sha384(384, false);
  rdr::u8 out[64];
  // 47 bytes is one short of the 48-byte SHA-384 digest.
  EXPECT_DEATH(sha384.finish(out, 47), "bufSize >= ");
}

}  // namespace
