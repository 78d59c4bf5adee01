/*
 * Checks crypto::Hmac against fixed expected MACs for SHA-1 and four SHA-2 sizes, and checks how
 * the object is used: init with a digest size in bits and a key, update with data, then finish
 * into a buffer, with reset, setKey and saveState/restoreState used in between. Every result is
 * compared as lower-case hex produced by cryptotest::hex over digestBytes() bytes of the output.
 * The state tests use two objects. One saves a partial state to a MemOutStream, and another, keyed
 * differently, restores it and must then finish the same MAC as a one-shot computation.
 */
#include "crypto/Hmac.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "CryptoTestUtil.h"
#include "rdr/MemInStream.h"
#include "rdr/MemOutStream.h"

namespace {

using cryptotest::bytes;
using cryptotest::hex;

// One-shot MAC returned as hex. The 64-byte buffer fits the largest digest, and only digestBytes()
// of it are converted, so for 224 bits the result is 56 hex characters.
std::string hmac(rdr::u32 bits, const std::string& key, const std::string& data) {
  crypto::Hmac h;
  h.init(bits, bytes(key));
  h.update(bytes(data));
  rdr::u8 out[64];
  h.finish(out, sizeof out);
  return hex(out, h.digestBytes());
}

// Key and message are held as std::string, so they can carry bytes such as 0x0b or 0xaa given by
// count and value.
struct Case {
  std::string key;
  std::string data;
};

// RFC 4231 test cases 1 to 7 (case 5's results are truncated to 128 bits).
const Case kRfc4231[] = {
    {std::string(20, '\x0b'), "Hi There"},
    {"Jefe", "what do ya want for nothing?"},
    {std::string(20, '\xaa'), std::string(50, '\xdd')},
    {cryptotest::unhex("0102030405060708090a0b0c0d0e0f10111213141516171819"), std::string(50, '\xcd')},
    {std::string(20, '\x0c'), "Test With Truncation"},
    {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First"},
    {std::string(131, '\xaa'),
     "This is a test using a larger than block-size key and a larger than block-size data. The key needs to be "
     "hashed before being used by the HMAC algorithm."},
};

// Expected MACs for kRfc4231 in the same order, entry i for case i+1. The fifth entry holds only
// the truncated 128-bit value, so it is shorter than the others.
const char* const kSha224[] = {
    "896fb1128abbdf196832107cd49df33f47b4b1169912ba4f53684b22",
    "a30e01098bc6dbbf45690f3a7e9e6d0f8bbea2a39e6148008fd05e44",
    "7fb3cb3588c6c1f6ffa9694d7d6ad2649365b0c1f65d69d1ec8333ea",
    "6c11506874013cac6a2abc1bb382627cec6a90d86efc012de7afec5a",
    "0e2aea68a90c8d37c988bcdb9fca6fa8",
    "95e9a0db962095adaebe9b2d6f0dbce2d499f112f2d2b7273fa6870e",
    "3a854166ac5d9f023f54d517d0b39dbd946770db9c2b95c9f6f565d1",
};
// Same order and same short fifth entry as kSha224, here for 256 bits.
const char* const kSha256[] = {
    "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7",
    "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843",
    "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe",
    "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b",
    "a3b6167473100ee06e0c796c2955552b",
    "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54",
    "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2",
};
const char* const kSha384[] = {
    "afd03944d84895626b0825f4ab46907f15f9dadbe4101ec682aa034c7cebc59cfaea9ea9076ede7f4af152e8b2fa9cb6",
    "af45d2e376484031617f78d2b58a6b1b9c7ef464f5a01b47e42ec3736322445e8e2240ca5e69e2c78b3239ecfab21649",
    "88062608d3e6ad8a0aa2ace014c8a86f0aa635d947ac9febe83ef4e55966144b2a5ab39dc13814b94e3ab6e101a34f27",
    "3e8a69b7783c25851933ab6290af6ca77a9981480850009cc5577c6e1f573b4e6801dd23c4a7d679ccf8a386c674cffb",
    "3abf34c3503b2a23a46efc619baef897",
    "4ece084485813e9088d2c63a041bc5b44f9ef1012a2b588f3cd11f05033ac4c60c2ef6ab4030fe8296248df163f44952",
    "6617178e941f020d351e2f254e8fd32c602420feb0b8fb9adccebb82461e99c5a678cc31e799176d3860e6110c46523e",
};
const char* const kSha512[] = {
    "87aa7cdea5ef619d4ff0b4241a1d6cb02379f4e2ce4ec2787ad0b30545e17cdedaa833b7d6b8a702038b274eaea3f4e4be9d914eeb61f17"
    "02e696c203a126854",
    "164b7a7bfcf819e2e395fbe73b56e0a387bd64222e831fd610270cd7ea2505549758bf75c05a994a6d034f65f8f0e6fdcaeab1a34d4a6b4"
    "b636e070a38bce737",
    "fa73b0089d56a284efb0f0756c890be9b1b5dbdd8ee81a3655f83e33b2279d39bf3e848279a722c806b485a47e67c807b946a337bee8942"
    "674278859e13292fb",
    "b0ba465637458c6990e5a8c5f61d4af7e576d97ff94b872de76f8050361ee3dba91ca5c11aa25eb4d679275cc5788063a5f19741120c4f2"
    "de2adebeb10a298dd",
    "415fad6271580a531d4179bc891d87a6",
    "80b24263c7c1a3ebb71493c1dd7be8b49b46d1f41b4aeec1121b013783f8f3526b56d037e05f2598bd0fd2215d6a1e5295e64f73f63f0ae"
    "c8b915a985d786598",
    "e37b6a775dc87dbaa4dfa9f96e5e3ffddebd71f8867289865df5a32d20cdc944b6022cac3c4982b10d5eeb55c3e4de15134676fb6de0446"
    "065c97440fa8c6a58",
};

// Runs every digest size over all seven cases, which makes 28 comparisons in all.
TEST(Hmac, MatchesTheRfc4231TestCases) {
  const struct {
    rdr::u32 bits;
    const char* const* expected;
  } kDigests[] = {{224, kSha224}, {256, kSha256}, {384, kSha384}, {512, kSha512}};
  for (const auto& d : kDigests) {
    // The bound 7 is the entry count of kRfc4231 and of each expected table, so a new case must be
    // added to all five arrays.
    for (int i = 0; i < 7; i++) {
      std::string got = hmac(d.bits, kRfc4231[i].key, kRfc4231[i].data);
      // Case 5 is published truncated: the result starts with it.
      EXPECT_EQ(got.substr(0, strlen(d.expected[i])), d.expected[i]) << "HMAC-SHA-" << d.bits << " case " << i + 1;
    }
  }
}

// SHA-1 is selected with 160 bits. The 80-byte keys are longer than a 64-byte SHA-1 block, so the
// key-hashing path runs as well.
TEST(Hmac, MatchesTheRfc2202Sha1TestCases) {
  const Case kCases[] = {
      {std::string(20, '\x0b'), "Hi There"},
      {"Jefe", "what do ya want for nothing?"},
      {std::string(20, '\xaa'), std::string(50, '\xdd')},
      {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First"},
      {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data"},
  };
  const char* const kExpected[] = {
      "b617318655057264e28bc0b6fb378c8ef146be00", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79",
      "125d7342b9ac11cd91a39af48aa17b4f63f175d3", "aa4ae5e15272d00e95705637ce8a3b55ed402112",
      "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"};
  // Compared whole, because none of these expected values is truncated.
  for (int i = 0; i < 5; i++)
    EXPECT_EQ(hmac(160, kCases[i].key, kCases[i].data), kExpected[i]) << "case " << i;
}

TEST(Hmac, ResetStartsANewMessageWithTheSameKey) {
  crypto::Hmac h;
  h.init(256, bytes("Jefe"));
  h.update(bytes("something else"));
  // reset drops "something else" but keeps the "Jefe" key. The two updates after it together form
  // case 2's message, so the result must equal kSha256[1].
  h.reset();
  h.update(bytes("what do ya "));
  h.update(bytes("want for nothing?"));
  rdr::u8 out[32];
  h.finish(out, sizeof out);
  EXPECT_EQ(hex(out, 32), kSha256[1]);
}

TEST(Hmac, KeyCanBeSetAfterInit) {
  crypto::Hmac h;
  // The empty key from init is replaced by setKey before any data is given. The MAC must then
  // match keying at init with case 1's key, which is kSha512[0].
  h.init(512, {});
  h.setKey(bytes(kRfc4231[0].key));
  h.update(bytes("Hi There"));
  rdr::u8 out[64];
  h.finish(out, sizeof out);
  EXPECT_EQ(hex(out, 64), kSha512[0]);
}

TEST(Hmac, SavedStateFinishesTheSameMac) {
  // Covers 160, 256 and 512 bits, so SHA-1 and the larger block size are both exercised.
  for (rdr::u32 bits : {160u, 256u, 512u}) {
    crypto::Hmac first;
    first.init(bits, bytes("Jefe"));
    first.update(bytes("what do ya "));
    rdr::MemOutStream saved;
    first.saveState(saved);
    crypto::Hmac second;
    // second is keyed with "another key", but after restoreState it must finish the MAC keyed with
    // "Jefe". The saved state therefore carries both the key and the partial message.
    second.init(bits, bytes("another key"));
    rdr::MemInStream in(saved.data(), static_cast<size_t>(saved.length()));
    second.restoreState(in);
    // restoreState must consume exactly the bytes saveState wrote, leaving nothing unread.
    EXPECT_TRUE(in.atEnd());
    second.update(bytes("want for nothing?"));
    rdr::u8 out[64];
    second.finish(out, sizeof out);
    EXPECT_EQ(hex(out, second.digestBytes()), hmac(bits, "Jefe", "what do ya want for nothing?")) << bits;
  }
}

// A saved state cut short anywhere (in the digest state or in the pads) is
// refused and leaves the running MAC as it was.
TEST(Hmac, ACutSavedStateChangesNothing) {
  // The saved state comes from another key and message. A partial restore that leaked into h would
  // therefore change h's final MAC.
  crypto::Hmac other;
  other.init(256, bytes("another key"));
  other.update(bytes("other data"));
  rdr::MemOutStream saved;
  other.saveState(saved);
  // All three cut points are shorter than the full state: 50 bytes, 200 bytes short of the end,
  // and one byte short.
  for (int cut : {50, saved.length() - 200, saved.length() - 1}) {
    crypto::Hmac h;
    h.init(256, bytes("Jefe"));
    h.update(bytes("what do ya "));
    rdr::MemInStream in(saved.data(), static_cast<size_t>(cut));
    EXPECT_THROW(h.restoreState(in), plat::Exception) << cut;
    h.update(bytes("want for nothing?"));
    rdr::u8 out[32];
    h.finish(out, sizeof out);
    // h must still finish the Jefe MAC as if restoreState had never been called.
    EXPECT_EQ(hex(out, 32), hmac(256, "Jefe", "what do ya want for nothing?")) << cut;
  }
}

}  // namespace
