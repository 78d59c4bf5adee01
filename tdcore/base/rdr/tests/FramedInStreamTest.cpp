/*
 * Tests InStreamV4, which reads messages split into frames, each led by a two-byte header whose
 * top bit marks the message's last frame and whose low 15 bits give the payload length. Messages
 * are built by hand with header or by OutStreamV4 through frameMessages, then read from a memory
 * stream or from a ScriptedInStream that can block non-blocking reads. The tests cover round
 * trips, empty frames, integers split over frames, errors at and past the end, skipping and
 * copying, rewinding after blocks, truncated input, misuse outside a message, changing the source,
 * and one framed stream read through another.
 */
#include "rdr/FramedInStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StreamTestUtil.h"
#include "rdr/FramedOutStream.h"
#include "rdr/MemInStream.h"
#include "rdr/MemOutStream.h"

namespace {

using rdrtest::thrownMessage;
using rdrtest::ScriptedInStream;

// Big-endian header: for example header(3, true) is 0x8003, the bytes 0x80 and 0x03.
std::string header(unsigned length, bool last) {
  unsigned h = length | (last ? 0x8000u : 0u);
  return std::string{static_cast<char>(h >> 8), static_cast<char>(h & 0xFF)};
}

// The messages framed by OutStreamV4 into one byte string.
std::string frameMessages(const std::vector<std::string>& messages) {
  rdr::MemOutStream mem;
  rdr::OutStreamV4 out(&mem);
  for (const std::string& m : messages) {
    out.startMsg();
    out.writeBytes(m.data(), static_cast<int>(m.size()));
    out.endMsg(false);
  }
  return rdrtest::contents(mem);
}

// Reads until atEnd, which steps over frame headers as needed.
std::string readWholeMessage(rdr::FramedInStream& in) {
  std::string out;
  while (!in.atEnd()) {
    out.push_back(static_cast<char>(in.readU8()));
  }
  return out;
}

TEST(InStreamV4, RoundTripsMessagesOfManySizes) {
  std::vector<std::string> messages;
  // 32767 is the largest length the 15 header bits can hold, 70000 needs several frames, and 0
  // checks an empty message.
  for (size_t size : {0, 1, 2, 100, 32766, 32767, 70000})
    messages.push_back(rdrtest::pattern(size));
  std::string bytes = frameMessages(messages);
  rdr::MemInStream mem(bytes.data(), bytes.size());
  rdr::InStreamV4 in(&mem);
  for (const std::string& m : messages) {
    ASSERT_TRUE(in.startMsg(true));
    std::string got(m.size(), '\0');
    in.readBytes(got.data(), static_cast<int>(got.size()));
    EXPECT_EQ(got, m);
    EXPECT_TRUE(in.atEnd());
    // Reading past the message is EndOfMsg, not EndOfStream.
    EXPECT_THROW(in.readU8(), rdr::EndOfMsg);
    in.endMsg();
  }
  EXPECT_TRUE(mem.atEnd());
}

TEST(InStreamV4, EmptyFramesInsideAMessageAreSkipped) {
  std::string bytes = header(0, false) + header(3, true) + "xyz";
  rdr::MemInStream mem(bytes.data(), bytes.size());
  rdr::InStreamV4 in(&mem);
  ASSERT_TRUE(in.startMsg(true));
  // The empty frame is skipped to find the next one, so atEnd is false.
  EXPECT_FALSE(in.atEnd());
  EXPECT_EQ(readWholeMessage(in), "xyz");
  in.endMsg();
}

TEST(InStreamV4, IntegersMayStraddleFrameBoundaries) {
  std::string bytes = header(1, false) + "\x12" + header(0, false) + header(2, false) + "\x34\x56" +
                      header(1, true) + "\x78";
  rdr::MemInStream mem(bytes.data(), bytes.size());
  rdr::InStreamV4 in(&mem);
  ASSERT_TRUE(in.startMsg(true));
  // The four bytes come from frames of 1, 0, 2 and 1 payload bytes; pos counts payload only, so it
  // is 4.
  EXPECT_EQ(in.readU32(), 0x12345678u);
  EXPECT_TRUE(in.atEnd());
  EXPECT_EQ(in.pos(), 4);
  in.endMsg();
}

TEST(InStreamV4, ReadingPastTheMessageAndEndingEarlyAreErrors) {
  std::string bytes = header(3, true) + "abc";
  rdr::MemInStream mem(bytes.data(), bytes.size());
  rdr::InStreamV4 in(&mem);
  ASSERT_TRUE(in.startMsg(true));
  in.readU8();
  in.readU8();
  try {
    // One byte is still unread, so endMsg throws and the message stays open for the reads that
    // follow.
    in.endMsg();
    FAIL() << "no exception";
  } catch (const rdr::FrameException& e) {
    EXPECT_STREQ(e.message(), "FramedInStream::endMsg: data left in msg");
  }
  in.readU8();
  try {
    in.readU8();
    FAIL() << "no exception";
  } catch (const rdr::EndOfMsg& e) {
    EXPECT_STREQ(e.message(), "End of message");
  }
  in.endMsg();
}

TEST(InStreamV4, SkipAndCopyConsumeTheRestOfTheMessage) {
  std::string big = rdrtest::pattern(50000);
  std::string bytes = frameMessages({big, "next", big});
  rdr::MemInStream mem(bytes.data(), bytes.size());
  rdr::InStreamV4 in(&mem);
  ASSERT_TRUE(in.startMsg(true));
  in.skip(10);
  // skipRestOfMsg crosses the remaining frames of the 50000-byte message so the next message
  // starts at its header.
  in.skipRestOfMsg();
  in.endMsg();
  ASSERT_TRUE(in.startMsg(true));
  EXPECT_EQ(readWholeMessage(in), "next");
  in.endMsg();
  ASSERT_TRUE(in.startMsg(true));
  in.skip(5);
  rdr::MemOutStream copy;
  // copyRestOfMsg copies the 49995 bytes left after the skip.
  EXPECT_TRUE(in.copyRestOfMsg(copy));
  EXPECT_EQ(rdrtest::contents(copy), big.substr(5));
  in.endMsg();
}

TEST(InStreamV4, NonBlockingReaderRewindsToTheFirstPayloadByte) {
  std::string bytes = header(6, true) + "abcdef";
  ScriptedInStream source(bytes, 64, 5);
  source.blockAt(5);  // the header and three payload bytes arrive first
  source.setNonBlocking(true);
  rdr::InStreamV4 in(&source);
  ASSERT_TRUE(in.startMsg(false));
  EXPECT_EQ(in.readU8(), 'a');
  EXPECT_EQ(in.readU8(), 'b');
  EXPECT_EQ(in.readU8(), 'c');
  // The missing fourth byte makes check return false and rewind to the checkpoint at the message
  // start.
  EXPECT_FALSE(in.check(false, 1));
  // Back at the first payload byte, and the rest has now arrived.
  EXPECT_EQ(in.pos(), 0);
  std::string all(6, '\0');
  in.readBytes(all.data(), 6);
  EXPECT_EQ(all, "abcdef");
  in.endMsg();
}

TEST(InStreamV4, StartMsgWithoutAWholeHeaderReportsNothing) {
  std::string bytes = header(2, true) + "hi";
  ScriptedInStream source(bytes, 64, 1);
  source.blockAt(0);
  source.blockAt(1);  // only half the header arrives at first
  source.setNonBlocking(true);
  rdr::InStreamV4 in(&source);
  // While the header is incomplete, startMsg(false) returns false and does not enter a message.
  EXPECT_FALSE(in.startMsg(false));
  EXPECT_FALSE(in.startMsg(false));
  EXPECT_FALSE(in.inMsg());
  EXPECT_TRUE(in.startMsg(false));
  EXPECT_EQ(readWholeMessage(in), "hi");
  in.endMsg();
}

TEST(InStreamV4, WaitingStartMsgPassesTheBlockOn) {
  std::string bytes = header(1, true) + "x";
  ScriptedInStream source(bytes, 64, 64);
  source.blockAt(0);
  source.setNonBlocking(true);
  rdr::InStreamV4 in(&source);
  // With waiting asked for, the block is thrown as BlockException rather than returned as false;
  // the retry then succeeds.
  EXPECT_THROW(in.startMsg(true), rdr::BlockException);
  EXPECT_TRUE(in.startMsg(true));
}

TEST(InStreamV4, AtEndWaitingForTheNextHeaderRewindsAndBlocks) {
  std::string bytes = header(2, false) + "ab" + header(1, true) + "c";
  ScriptedInStream source(bytes, 64, 4);
  source.blockAt(4);
  source.setNonBlocking(true);
  rdr::InStreamV4 in(&source);
  ASSERT_TRUE(in.startMsg(false));
  in.readU8();
  in.readU8();
  // atEnd needs the next frame's header, which blocks, so it rewinds to the start of the message
  // and throws.
  EXPECT_THROW(in.atEnd(), rdr::BlockException);
  EXPECT_EQ(in.pos(), 0);  // back at the checkpoint: the message start
  EXPECT_EQ(readWholeMessage(in), "abc");
  in.endMsg();
}

TEST(InStreamV4, TruncatedMessagesEndInEndOfStream) {
  // A payload shorter than its header, a non-last frame with nothing after it, and a single byte
  // of header all end in EndOfStream.
  for (const std::string& bytes : {header(5, true) + "ab", header(2, false) + "ab", std::string("\x80")}) {
    rdr::MemInStream mem(bytes.data(), bytes.size());
    rdr::InStreamV4 in(&mem);
    EXPECT_THROW(
        {
          in.startMsg(true);
          readWholeMessage(in);
        },
        rdr::EndOfStream);
  }
}

TEST(InStreamV4, DataEndingWhileLookingForAFrameLeavesTheStreamConsistent) {
  // Two payload bytes, then empty frames that never end the message.
  std::string bytes = header(2, false) + "ab" + header(0, false) + header(0, false);
  rdr::MemInStream mem(bytes.data(), bytes.size());
  rdr::InStreamV4 in(&mem);
  ASSERT_TRUE(in.startMsg(true));
  EXPECT_EQ(in.readU16(), 0x6162);
  // Repeated failures must leave pos at 2, the payload read so far.
  for (int i = 0; i < 3; i++) {
    EXPECT_THROW(in.atEnd(), rdr::EndOfStream);
    EXPECT_EQ(in.pos(), 2);
  }
  EXPECT_THROW(in.skipRestOfMsg(), rdr::EndOfStream);
  EXPECT_THROW(in.readU8(), rdr::EndOfStream);
}

TEST(InStreamV4, AFailedRefillThatMovedTheBufferKeepsTheViewRight) {
  // A small buffer: refills move the unread bytes to its start.
  std::string bytes = header(40, true) + rdrtest::pattern(30);
  // The header promises 40 payload bytes but only 30 follow; setCheckpoint after each byte lets
  // the small buffer drop consumed bytes as it refills.
  ScriptedInStream source(bytes, 48, 7);
  rdr::InStreamV4 in(&source);
  ASSERT_TRUE(in.startMsg(true));
  std::string got;
  try {
    for (;;) {
      got.push_back(static_cast<char>(in.readU8()));
      in.setCheckpoint();
    }
  } catch (const rdr::EndOfStream&) {
  }
  EXPECT_EQ(got, rdrtest::pattern(30));
  EXPECT_EQ(in.pos(), 30);
  EXPECT_FALSE(in.atEnd());  // ten bytes are promised, none has come
  EXPECT_THROW(in.readU8(), rdr::EndOfStream);
  EXPECT_EQ(in.pos(), 30);
}

TEST(InStreamV4, MisuseOutsideAMessageIsHarmless) {
  rdr::MemInStream mem("", 0);
  rdr::InStreamV4 in(&mem);
  EXPECT_EQ(in.pos(), 0);
  in.setCheckpoint();
  in.rewindToCheckpoint();
  // Starting a message on empty input throws EndOfStream and leaves no message open.
  EXPECT_THROW(in.startMsg(true), rdr::EndOfStream);
  EXPECT_FALSE(in.inMsg());
}

TEST(InStreamV4, SetUnderlyingDropsTheMessage) {
  std::string bytes = header(3, true) + "abc";
  rdr::MemInStream first(bytes.data(), bytes.size());
  rdr::MemInStream second(bytes.data(), bytes.size());
  rdr::InStreamV4 in(&first);
  ASSERT_TRUE(in.startMsg(true));
  in.readU8();
  // Changing the source mid-message drops the partly read message; the new source is read from its
  // own start.
  in.setUnderlying(&second);
  EXPECT_FALSE(in.inMsg());
  ASSERT_TRUE(in.startMsg(true));
  EXPECT_EQ(readWholeMessage(in), "abc");
}

TEST(InStreamV4, ReadsThroughAnotherFramedStream) {
  std::string data = rdrtest::pattern(40000);
  std::string bytes = rdrtest::nestedV4Message(data);
  rdr::MemInStream source(bytes.data(), bytes.size());
  rdr::InStreamV4 outerIn(&source);
  // innerIn reads its frames from the payload of outerIn's message, so the inner message is ended
  // before the outer one.
  rdr::InStreamV4 innerIn(&outerIn);
  ASSERT_TRUE(outerIn.startMsg(true));
  ASSERT_TRUE(innerIn.startMsg(true));
  std::string got(data.size(), '\0');
  innerIn.readBytes(got.data(), static_cast<int>(got.size()));
  EXPECT_EQ(got, data);
  innerIn.endMsg();
  outerIn.endMsg();
}

}  // namespace
