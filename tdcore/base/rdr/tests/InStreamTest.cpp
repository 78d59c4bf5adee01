/*
 * Checks the reading side of rdr: MemInStream over a fixed byte range, and BufferedInStream
 * through rdrtest::ScriptedInStream, which refills a small buffer a few bytes at a time. The cases
 * cover big-endian integers, length-prefixed strings with limits and UTF-8 repair,
 * readBoundedU32's redraws, checkpoints and repositioning, item access, non-blocking reads that
 * rewind on BlockException, and handing unread bytes from one stream to another. be32 builds the
 * 4-byte big-endian lengths and words that the test data is made of.
 */
#include "rdr/InStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "StreamTestUtil.h"
#include "rdr/MemInStream.h"
#include "rdr/MemOutStream.h"

namespace {

using rdrtest::ScriptedInStream;
using rdrtest::thrownMessage;

// Most significant byte first, as the streams read it: be32(5) gives the bytes 0, 0, 0, 5.
std::string be32(rdr::u32 v) {
  std::string s(4, '\0');
  s[0] = static_cast<char>(v >> 24);
  s[1] = static_cast<char>(v >> 16);
  s[2] = static_cast<char>(v >> 8);
  s[3] = static_cast<char>(v);
  return s;
}

TEST(MemInStream, ReadsBigEndianIntegers) {
  const rdr::u8 bytes[] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x01};
  rdr::MemInStream in(bytes, sizeof bytes);
  EXPECT_EQ(in.readU16(), 0x1234);
  EXPECT_EQ(in.readU32(), 0x56789ABCu);
  EXPECT_EQ(in.readU8(), 0xDE);
  // 2 + 4 + 1 bytes have been consumed.
  EXPECT_EQ(in.pos(), 7);
  EXPECT_FALSE(in.atEnd());
  EXPECT_EQ(in.readU16(), 0xF001);
  EXPECT_TRUE(in.atEnd());
}

TEST(MemInStream, ReadingPastTheEndThrowsEndOfStream) {
  const rdr::u8 bytes[] = {1, 2, 3};
  rdr::MemInStream in(bytes, sizeof bytes);
  try {
    in.readU32();
    FAIL() << "no exception";
  } catch (const rdr::EndOfStream& e) {
    EXPECT_STREQ(e.message(), "End of in-memory input stream");
    EXPECT_STREQ(e.typeName(), "EndOfStream");
  }
  // An empty stream fails on its first byte. readBytes and skip fail when asked for more than is
  // left: 3 of 2 and 4 of 3.
  rdr::MemInStream empty(nullptr, 0);
  EXPECT_THROW(empty.readU8(), rdr::EndOfStream);
  rdr::u8 buf[8];
  rdr::MemInStream two(bytes, 2);
  EXPECT_THROW(two.readBytes(buf, 3), rdr::EndOfStream);
  rdr::MemInStream three(bytes, 3);
  EXPECT_THROW(three.skip(4), rdr::EndOfStream);
}

TEST(InStream, ExceptionClassesCarryTheirTypeNames) {
  EXPECT_STREQ(rdr::ZlibEndOfStream().typeName(), "ZlibEndOfStream");
  EXPECT_STREQ(rdr::ZlibEndOfStream().message(), "End of zlib stream");
  EXPECT_STREQ(rdr::EndOfMsg().typeName(), "EndOfMsg");
  EXPECT_STREQ(rdr::EndOfMsg().message(), "End of message");
  EXPECT_STREQ(rdr::BlockException().typeName(), "");
  EXPECT_STREQ(rdr::BlockException().message(), "Reading from InStream would block");
  EXPECT_STREQ(rdr::StringTooLongException().typeName(), "StringTooLongException");
  EXPECT_STREQ(rdr::FrameException("bad frame").typeName(), "FrameException");
  EXPECT_STREQ(rdr::OutStreamFull().typeName(), "OutStreamFull");
  EXPECT_STREQ(rdr::OutStreamFull().message(), "OutStream full");
  // A reader catching EndOfStream also catches the zlib end.
  EXPECT_THROW(throw rdr::ZlibEndOfStream(), rdr::EndOfStream);
}

TEST(InStream, ReadsLengthPrefixedStrings) {
  // The data holds a 4-byte length with "hello", a zero length, and a 1-byte length 3 with "abc".
  // It ends with "tail", which has no prefix and is read by readStringBody with its count given.
  std::string data = be32(5) + "hello" + be32(0) + std::string(1, '\x03') + "abc" + "tail";
  rdr::MemInStream in(data.data(), data.size());
  EXPECT_STREQ(in.readString(5, false).get(), "hello");
  plat::String empty = in.readString(5, false);
  // A zero length yields an empty string, not a null one.
  ASSERT_TRUE(empty);
  EXPECT_STREQ(empty.get(), "");
  EXPECT_STREQ(in.readShortString(false).get(), "abc");
  EXPECT_STREQ(in.readStringBody(4, false).get(), "tail");
  EXPECT_TRUE(in.atEnd());
}

TEST(InStream, TooLongStringThrowsBeforeTheTextIsRead) {
  std::string data = be32(11) + "hello world";
  rdr::MemInStream in(data.data(), data.size());
  // The length 11 is checked against the limit 10 right after the prefix, so only the 4 prefix
  // bytes are consumed.
  EXPECT_THROW(in.readString(10, false), rdr::StringTooLongException);
  EXPECT_EQ(in.pos(), 4);
  rdr::MemInStream again(data.data(), data.size());
  EXPECT_THROW(again.readStdString(10, false), rdr::StringTooLongException);
  EXPECT_EQ(again.pos(), 4);
}

TEST(InStream, FalseHugeLengthEndsAtTheDataNotInAnAllocation) {
  std::string data = be32(0x7FFFFFF0) + "only a few bytes";
  rdr::MemInStream in(data.data(), data.size());
  // The stated length passes the bound, but the data runs out after 16 bytes, so the read ends
  // with EndOfStream.
  EXPECT_THROW(in.readString(0xFFFFFFFFu, false), rdr::EndOfStream);
  std::string huge = be32(0xFFFFFFFFu) + "x";
  rdr::MemInStream in2(huge.data(), huge.size());
  // Even the widest bound does not admit a length of 0xFFFFFFFF.
  EXPECT_THROW(in2.readString(0xFFFFFFFFu, false), rdr::StringTooLongException);
}

TEST(InStream, LongStringsCrossManyRefills) {
  std::string text = rdrtest::pattern(200000);
  // 200004 bytes pass through a 64-byte buffer refilled 7 bytes at a time. Making the stream
  // non-rewindable lets consumed bytes leave the buffer; see
  // RewindableStreamFillsWithoutCheckpoints.
  ScriptedInStream in(be32(static_cast<rdr::u32>(text.size())) + text, 64, 7);
  in.makeNonRewindable();
  std::string got = in.readStdString(0xFFFFFFFFu, false);
  EXPECT_EQ(got, text);
}

TEST(InStream, StandardStringFormsKeepEmbeddedZeros) {
  std::string text("a\0b", 3);
  std::string data = be32(3) + text + std::string(1, '\x03') + text + text;
  rdr::MemInStream in(data.data(), data.size());
  EXPECT_EQ(in.readStdString(100, false), text);
  EXPECT_EQ(in.readShortStdString(false), text);
  EXPECT_EQ(in.readStdStringBody(3, false), text);
}

TEST(InStream, InvalidUtf8IsSanitisedOnRequest) {
  std::string bad = "ab\xFF" "c";
  std::string data = be32(4) + bad + be32(4) + bad;
  rdr::MemInStream in(data.data(), data.size());
  // With the flag set, the byte 0xFF becomes the 3-byte UTF-8 replacement sequence; without it the
  // bytes come back unchanged.
  EXPECT_EQ(std::string(in.readString(10, true).get()), "ab\xEF\xBF\xBD" "c");
  EXPECT_EQ(std::string(in.readString(10, false).get()), bad);
}

TEST(InStream, ReadBoundedU32RejectsBiasedValues) {
  struct Case {
    std::vector<rdr::u32> words;
    rdr::u32 bound;
    rdr::u32 expected;
    int bytesRead;
  };
  const Case cases[] = {
      {{0xDEADBEEF}, 1, 0, 4},
      {{0xDEADBEEF}, 0, 0xDEADBEEF, 4},
      // bound 3: the threshold is 1, so 0 is drawn again.
      {{0, 5}, 3, 2, 8},
      {{7}, 3, 1, 4},
      // Nine values below the threshold: the ninth is used anyway.
      {{0, 0, 0, 0, 0, 0, 0, 0, 0, 4}, 3, 0, 36},
      // bound 0x80000001: the threshold is 0x7FFFFFFF.
      {{0x10, 0x90000000}, 0x80000001u, 0x0FFFFFFF, 8},
  };
  // Each case lists the words fed in, and bytesRead is 4 per word drawn, so it shows the number of
  // redraws. A bound of 0 returns the word as it is, and a bound of 1 gives 0. For {0, 5} with
  // bound 3, 0 is redrawn and 5 % 3 gives 2. For bound 0x80000001, 0x90000000 - 0x80000001 gives
  // 0x0FFFFFFF.
  for (const Case& c : cases) {
    std::string data;
    for (rdr::u32 w : c.words)
      data += be32(w);
    rdr::MemInStream in(data.data(), data.size());
    EXPECT_EQ(in.readBoundedU32(c.bound), c.expected) << "bound " << c.bound;
    EXPECT_EQ(in.pos(), c.bytesRead) << "bound " << c.bound;
  }
}

TEST(InStream, CheckpointsRepositionAndRefuseToGoBack) {
  const char text[] = "0123456789";
  rdr::MemInStream in(text, 10);
  in.skip(2);
  // The checkpoint at 2 becomes the lowest position setPos accepts; above it setPos moves both
  // ways.
  in.setCheckpoint();
  in.setPos(7);
  EXPECT_EQ(in.readU8(), '7');
  in.setPos(3);
  EXPECT_EQ(in.readU8(), '3');
  EXPECT_EQ(thrownMessage([&] { in.setPos(1); }), "Can't reposition before checkpoint");
  in.rewindToCheckpoint();
  EXPECT_EQ(in.pos(), 2);

  ScriptedInStream file("abcdef", 16, 4);
  file.makeNonRewindable();
  // A non-rewindable stream refuses rewindToCheckpoint outright, and refuses setPos even to a
  // later position (3, after 1 byte was read).
  EXPECT_EQ(thrownMessage([&] { file.rewindToCheckpoint(); }), "Attempt to rewind a non-rewindable stream");
  file.readU8();
  EXPECT_EQ(thrownMessage([&] { file.setPos(3); }), "Attempt to rewind a non-rewindable stream");
}

TEST(InStream, AdvanceAndSetPtrConsumeTheWindow) {
  const char text[] = "abcdef";
  rdr::MemInStream in(text, 6);
  // A negative count moves nothing and returns 0; otherwise advance returns how far it moved.
  EXPECT_EQ(in.advance(-3), 0);
  EXPECT_EQ(in.advance(2), 2);
  EXPECT_EQ(in.nUnread(), 4);
  in.setPtr(in.getPtr() + 3);
  EXPECT_EQ(in.readU8(), 'f');
  EXPECT_EQ(in.nUnread(), 0);
}

TEST(InStream, ReadBytesFindNulReportsTheFirstZero) {
  const char text[] = "ab\0c\0d";
  rdr::u8 buf[8];
  rdr::MemInStream in(text, 6);
  // All six bytes are copied, and the result is the index of the first zero, 2.
  EXPECT_EQ(in.readBytesFindNul(buf, 6), 2);
  EXPECT_EQ(memcmp(buf, text, 6), 0);
  rdr::MemInStream in2(text, 6);
  // No zero among the first 2 bytes, or in an empty read, gives -1.
  EXPECT_EQ(in2.readBytesFindNul(buf, 2), -1);
  EXPECT_EQ(in2.readBytesFindNul(buf, 0), -1);
}

TEST(InStream, GetItemsTakesWholeItemsOnly) {
  const rdr::u8 bytes[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  rdr::MemInStream in(bytes, sizeof bytes);
  int n = 10;
  // 10 items of 4 bytes are asked for, but the 9 bytes hold only 2 whole ones, so n becomes 2 and
  // one byte stays unread.
  const rdr::u8* items = in.getItems(4, &n, false);
  ASSERT_NE(items, nullptr);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(items[4], 5);
  EXPECT_EQ(in.nUnread(), 1);

  // A buffered stream that would block hands out nothing and stays put.
  ScriptedInStream nb("xyz", 16, 16);
  nb.setNonBlocking(true);
  nb.setEndBlocks(true);
  n = 3;
  // With false as the last argument the call returns null and keeps the position at 0; with true
  // it throws BlockException.
  EXPECT_EQ(nb.getItems(4, &n, false), nullptr);
  EXPECT_EQ(nb.pos(), 0);
  EXPECT_THROW(nb.getItems(4, &n, true), rdr::BlockException);
}

TEST(InStream, ItemsThatCannotLieTogetherAreCopied) {
  // A 3-byte buffer can never hold a 4-byte item.
  std::string data = be32(0x01020304) + be32(0xA0B0C0D0);
  ScriptedInStream in(data, 3, 2);
  in.makeNonRewindable();
  EXPECT_EQ(in.readU32(), 0x01020304u);
  rdr::u8 buf[4];
  int n = 5;
  // The 3-byte buffer can never hold the 4-byte item, so it is copied into buf and n is cut to one
  // item.
  const rdr::u8* item = in.getItemsOrCopy(buf, 4, &n);
  EXPECT_EQ(item, buf);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(item[0], 0xA0);
  EXPECT_EQ(item[3], 0xD0);
}

TEST(BufferedInStream, ReadsEverythingThroughSmallRefills) {
  std::string data = rdrtest::pattern(5000);
  // Buffers run from 4 bytes, the smallest listed size that holds a U32, up to 100, and refills
  // from 1 to 64 bytes. Reads alternate by position modulo 3 between readU32, readU16 and
  // readBytes of up to 11, so items straddle refills.
  for (int bufSize : {4, 5, 16, 100}) {
    for (int chunk : {1, 3, 64}) {
      ScriptedInStream in(data, bufSize, chunk);
      in.makeNonRewindable();
      std::string got;
      size_t at = 0;
      while (at < data.size()) {
        size_t left = data.size() - at;
        if (at % 3 == 0 && left >= 4) {
          rdr::u32 v = in.readU32();
          got += be32(v);
          at += 4;
        } else if (at % 3 == 1 && left >= 2) {
          rdr::u16 v = in.readU16();
          got += static_cast<char>(v >> 8);
          got += static_cast<char>(v);
          at += 2;
        } else {
          size_t n = std::min<size_t>(left, 11);
          std::string part(n, '\0');
          in.readBytes(part.data(), static_cast<int>(n));
          got += part;
          at += n;
        }
        EXPECT_EQ(in.pos(), static_cast<int>(at));
      }
      EXPECT_EQ(got, data) << bufSize << "/" << chunk;
      EXPECT_THROW(in.readU8(), rdr::EndOfStream);
    }
  }
}

TEST(BufferedInStream, SkipAndGetBytesCrossRefills) {
  std::string data = rdrtest::pattern(300);
  ScriptedInStream in(data, 8, 3);
  in.makeNonRewindable();
  in.skip(100);
  rdr::u8 buf[6];
  const rdr::u8* p = in.getBytes(buf, 6);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p), 6), data.substr(100, 6));
  in.skip(0);
  // Zero and negative skips change nothing, so the position stays at 106 and skipping 194 more
  // reaches exactly the end of the 300 bytes.
  in.skip(-5);
  EXPECT_EQ(in.pos(), 106);
  in.skip(194);
  EXPECT_THROW(in.skip(1), rdr::EndOfStream);
}

TEST(BufferedInStream, RewindableStreamFillsWithoutCheckpoints) {
  ScriptedInStream in(rdrtest::pattern(100), 16, 5);
  rdr::u8 buf[16];
  in.readBytes(buf, 16);
  // Without a checkpoint a rewindable stream keeps every byte read, so once 16 bytes fill the
  // 16-byte buffer the next read overruns.
  EXPECT_EQ(thrownMessage([&] { in.readU8(); }), "InStream overrun: buffer size exceeded");
}

TEST(BufferedInStream, CheckpointsAtMessageBoundariesKeepTheBufferSmall) {
  std::string data;
  for (rdr::u32 i = 0; i < 200; i++)
    data += be32(i) + be32(i * 3);
  ScriptedInStream in(data, 16, 5);
  // A checkpoint before each 8-byte record lets the earlier bytes go, so 1600 bytes pass through a
  // 16-byte buffer.
  for (rdr::u32 i = 0; i < 200; i++) {
    in.setCheckpoint();
    EXPECT_EQ(in.readU32(), i);
    EXPECT_EQ(in.readU32(), i * 3);
  }
  EXPECT_EQ(in.pos(), 1600);
}

TEST(BufferedInStream, WouldBlockRewindsToTheCheckpoint) {
  std::string data = be32(0x11223344) + be32(0x55667788);
  ScriptedInStream in(data, 16, 3);
  in.setNonBlocking(true);
  in.blockAt(3);
  in.blockAt(6);
  in.setCheckpoint();
  // The first message needs 4 bytes; only 3 arrive before the source blocks.
  EXPECT_THROW(in.readU32(), rdr::BlockException);
  // The failed read rewinds to the checkpoint at 0, so the retry reads the whole word from the
  // start.
  EXPECT_EQ(in.pos(), 0);
  EXPECT_EQ(in.readU32(), 0x11223344u);
  in.setCheckpoint();
  // check(false, 4) reports the second block by returning false instead of throwing, and the
  // position stays at 4.
  EXPECT_FALSE(in.check(false, 4));
  EXPECT_EQ(in.pos(), 4);
  EXPECT_TRUE(in.check(false, 4));
  EXPECT_EQ(in.readU32(), 0x55667788u);
}

TEST(BufferedInStream, NonBlockingModeMakesTheStreamRewindable) {
  ScriptedInStream in("abcd", 16, 4);
  in.makeNonRewindable();
  EXPECT_FALSE(in.isRewindable());
  in.setNonBlocking(false);
  EXPECT_FALSE(in.isRewindable());
  in.setNonBlocking(true);
  // Turning non-blocking mode on makes the stream rewindable again, even after makeNonRewindable;
  // turning it off does not.
  EXPECT_TRUE(in.isRewindable());
  EXPECT_TRUE(in.isNonBlocking());
}

TEST(BufferedInStream, NoBufferMeansEveryReadOverruns) {
  ScriptedInStream in("abc", 0, 4);
  EXPECT_EQ(in.bufferSize(), 0);
  EXPECT_EQ(thrownMessage([&] { in.readU8(); }), "InStream overrun: buffer size exceeded");
  ScriptedInStream dflt("abc", -1, 4);
  // A size of -1 selects the default of 16800 bytes, while 0 leaves no room at all.
  EXPECT_EQ(dflt.bufferSize(), 16800);
}

TEST(BufferedInStream, UnreadBytesSurviveAHandOver) {
  ScriptedInStream first("0123456789", 16, 16);
  first.readU16();
  // check(true, 1) fills the buffer, here with all 8 remaining bytes in one 16-byte refill.
  first.check(true, 1);
  ASSERT_EQ(first.nUnread(), 8);
  rdr::MemOutStream saved;
  first.saveUnread(saved);
  // The saved form is a 4-byte count followed by the bytes: 4 + 8 = 12, the same layout as tooMany
  // below.
  EXPECT_EQ(saved.length(), 12);

  ScriptedInStream second("ABC", 16, 2);
  rdr::MemInStream savedIn(saved.data(), static_cast<size_t>(saved.length()));
  second.restoreUnread(savedIn);
  std::string got(11, '\0');
  second.readBytes(got.data(), 11);
  // Restored bytes are read before the second stream's own data.
  EXPECT_EQ(got, "23456789ABC");

  // Zero saved bytes change nothing; too many are refused.
  const rdr::u8 none[4] = {0, 0, 0, 0};
  rdr::MemInStream noneIn(none, 4);
  ScriptedInStream third("Z", 4, 1);
  third.restoreUnread(noneIn);
  EXPECT_EQ(third.readU8(), 'Z');
  std::string tooMany = be32(5) + "12345";
  rdr::MemInStream tooManyIn(tooMany.data(), tooMany.size());
  ScriptedInStream small("", 4, 1);
  EXPECT_EQ(thrownMessage([&] { small.restoreUnread(tooManyIn); }), "Too much data for InStream buffer");
}

TEST(BufferedInStream, TraceDumpsDeliveredChunks) {
  ScriptedInStream in("WXYZ", 16, 16);
  in.setTrace(true);
  testing::internal::CaptureStderr();
  in.readU32();
  std::string dumped = testing::internal::GetCapturedStderr();
  EXPECT_NE(dumped.find(" <-- 57 58 59 5a"), std::string::npos) << dumped;
}

TEST(BufferedInStream, MovedStreamContinuesWhereTheOtherStopped) {
  ScriptedInStream original(rdrtest::pattern(64), 8, 3);
  original.makeNonRewindable();
  original.skip(10);
  rdr::BufferedInStream& base = original;
  EXPECT_EQ(base.pos(), 10);
  // The move keeps position, buffer and checkpoint.
  struct Movable : public rdr::BufferedInStream {
    explicit Movable(rdr::BufferedInStream&& other) : rdr::BufferedInStream(std::move(other)) {}
    // This readData only throws EndOfStream, so nothing more can be read through moved.
    int readData(rdr::u8*, int) override { throw rdr::EndOfStream("End of IO stream"); }
  };
  int unread = original.nUnread();
  Movable moved(std::move(original));
  EXPECT_EQ(moved.pos(), 10);
  EXPECT_EQ(moved.nUnread(), unread);
  // The moved-from stream is left with no unread bytes and no buffer.
  EXPECT_EQ(original.nUnread(), 0);
  EXPECT_EQ(original.bufferSize(), 0);
}

}  // namespace
