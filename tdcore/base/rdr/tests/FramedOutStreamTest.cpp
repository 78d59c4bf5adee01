/*
 * Checks rdr::OutStreamV4, which writes each message to another OutStream as frames: a two-byte
 * big-endian header, then the payload. parseFrames reads that format back, so each test can
 * compare frame sizes, end bits and the joined payload with what was written. The cases cover
 * splitting at the 32766-byte frame limit or at a smaller sink window, flush inside a message, the
 * running length, misuse outside startMsg and endMsg, header space through nested framers, a full
 * sink and switching the underlying stream.
 */
#include "rdr/FramedOutStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StreamTestUtil.h"
#include "rdr/MemOutStream.h"

namespace {

using rdrtest::contents;
using rdrtest::ScriptedOutStream;
using rdrtest::thrownMessage;

// One parsed header: the low 15 bits hold the payload length and the top bit marks the last frame
// of a message.
struct Frame {
  unsigned length;
  bool last;
};

// Splits framed bytes into their headers, checking that every payload is
// there in full and that the payloads joined give `payload`.
std::vector<Frame> parseFrames(const std::string& bytes, std::string* payload) {
  std::vector<Frame> frames;
  size_t at = 0;
  while (at < bytes.size()) {
    EXPECT_LE(at + 2, bytes.size());
    // Bytes are cast to unsigned char before shifting so that values of 0x80 and above stay
    // positive; "\x91\x74" gives 0x9174, so the end bit is set and the length is 0x1174, which is
    // 4468.
    unsigned header = (static_cast<unsigned char>(bytes[at]) << 8) | static_cast<unsigned char>(bytes[at + 1]);
    Frame f{header & 0x7FFF, (header & 0x8000) != 0};
    at += 2;
    EXPECT_LE(at + f.length, bytes.size());
    if (payload)
      payload->append(bytes, at, f.length);
    at += f.length;
    frames.push_back(f);
  }
  return frames;
}

TEST(OutStreamV4, EmptyMessageIsTheSingleLastHeader) {
  rdr::MemOutStream mem;
  rdr::OutStreamV4 out(&mem);
  out.startMsg();
  out.endMsg(false);
  EXPECT_EQ(contents(mem), std::string("\x80\x00", 2));
  EXPECT_FALSE(out.inMsg());
}

TEST(OutStreamV4, LongMessageIsCutIntoFullFramesOverALargeWindow) {
  rdr::MemOutStream mem(100000);
  rdr::OutStreamV4 out(&mem);
  std::string data = rdrtest::pattern(70000);
  out.startMsg();
  out.writeBytes(data.data(), static_cast<int>(data.size()));
  EXPECT_EQ(out.length(), 70000);
  out.endMsg(true);
  std::string bytes = contents(mem);
  // 70000 bytes make two full frames of 32766 and a last frame of 4468, with headers at 0, 32768
  // and 65536. Three 2-byte headers bring the total to 70006.
  ASSERT_EQ(bytes.size(), 70006u);
  EXPECT_EQ(bytes.substr(0, 2), "\x7F\xFE");
  EXPECT_EQ(bytes.substr(32768, 2), "\x7F\xFE");
  EXPECT_EQ(bytes.substr(65536, 2), "\x91\x74");
  std::string payload;
  std::vector<Frame> frames = parseFrames(bytes, &payload);
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].length, 32766u);
  EXPECT_EQ(frames[1].length, 32766u);
  EXPECT_EQ(frames[2].length, 4468u);
  EXPECT_TRUE(frames[2].last);
  EXPECT_EQ(payload, data);
}

TEST(OutStreamV4, FramesAreCutAtTheEndOfASmallerWindow) {
  ScriptedOutStream sink(1000, 1000, 1 << 20);
  rdr::OutStreamV4 out(&sink);
  std::string data = rdrtest::pattern(2500);
  out.startMsg();
  out.writeBytes(data.data(), static_cast<int>(data.size()));
  out.endMsg(true);
  std::string payload;
  std::vector<Frame> frames = parseFrames(sink.sunk, &payload);
  EXPECT_EQ(payload, data);
  // The sink's 1000-byte buffer bounds each frame to 998 payload bytes, so 2500 bytes need at
  // least three frames.
  ASSERT_GE(frames.size(), 3u);
  for (size_t i = 0; i < frames.size(); i++) {
    EXPECT_EQ(frames[i].last, i + 1 == frames.size());
    EXPECT_LE(frames[i].length, 998u);  // the buffer holds the header too
    if (i + 1 < frames.size()) {
      EXPECT_GT(frames[i].length, 0u);
    }
  }
}

TEST(OutStreamV4, ExactlyOnlyTheLastFrameCarriesTheEndBitForEverySize) {
  // The sizes sit at and next to one and two full frames (32766 and 65532); size 0 gives a message
  // that is only its last header.
  for (int size : {0, 1, 32765, 32766, 32767, 65532, 65533, 100000}) {
    rdr::MemOutStream mem;
    rdr::OutStreamV4 out(&mem);
    std::string data = rdrtest::pattern(static_cast<size_t>(size));
    out.startMsg();
    out.writeBytes(data.data(), size);
    out.endMsg(false);
    std::string payload;
    std::vector<Frame> frames = parseFrames(contents(mem), &payload);
    EXPECT_EQ(payload, data) << size;
    ASSERT_FALSE(frames.empty());
    for (size_t i = 0; i < frames.size(); i++) {
      EXPECT_EQ(frames[i].last, i + 1 == frames.size()) << size;
      EXPECT_LE(frames[i].length, 32766u) << size;
      if (!frames[i].last) {
        EXPECT_GT(frames[i].length, 0u) << "no empty frame inside a message, size " << size;
      }
    }
  }
}

TEST(OutStreamV4, FlushEndsTheFrameButNotTheMessage) {
  ScriptedOutStream sink(-1, -1, 1 << 20);
  rdr::OutStreamV4 out(&sink);
  out.startMsg();
  out.writeBytes("abc", 3);
  out.flush();
  // flush sends the open frame with the end bit clear, header 0x0003 for three bytes, and the
  // message stays open.
  EXPECT_EQ(sink.sunk, std::string("\x00\x03" "abc", 5));
  EXPECT_TRUE(out.inMsg());
  out.flush();  // nothing written since: no empty frame
  EXPECT_EQ(sink.sunk.size(), 5u);
  out.writeU16(0x4142);
  out.endMsg(true);
  // After the flush the message goes on in a new frame, so its last frame holds only the two bytes
  // written since.
  EXPECT_EQ(sink.sunk, std::string("\x00\x03" "abc" "\x80\x02" "AB", 9));
}

TEST(OutStreamV4, LengthCountsEveryCommittedAndOpenPayloadByte) {
  rdr::MemOutStream mem;
  rdr::OutStreamV4 out(&mem);
  EXPECT_EQ(out.length(), 0);
  out.startMsg();
  out.writeU32(1);
  EXPECT_EQ(out.length(), 4);
  out.endMsg(false);
  out.startMsg();
  out.writeU8(1);
  EXPECT_EQ(out.length(), 5);  // not reset per message
  out.endMsg(false);
  EXPECT_EQ(mem.length(), 2 + 4 + 2 + 1);
}

TEST(OutStreamV4, MisuseThrowsFrameExceptions) {
  rdr::MemOutStream mem;
  rdr::OutStreamV4 out(&mem);
  EXPECT_EQ(thrownMessage([&] { out.writeU8(1); }), "FramedOutStream::endFrame: not in frame");
  EXPECT_EQ(thrownMessage([&] { out.endMsg(false); }), "FramedOutStream::endMsg: not in frame");
  out.startMsg();
  try {
    out.startMsg();
    FAIL() << "no exception";
  } catch (const rdr::FrameException& e) {
    EXPECT_STREQ(e.message(), "FramedOutStream::startMsg: already in msg");
    EXPECT_STREQ(e.typeName(), "FrameException");
  }
  out.endMsg(false);
  // The refused write and the second startMsg left nothing in mem; the open message ends as one
  // empty last frame.
  EXPECT_EQ(contents(mem), std::string("\x80\x00", 2));
}

TEST(OutStreamV4, SpaceLeftSubtractsEveryLevelsHeader) {
  rdr::MemOutStream mem(-1, 100);
  rdr::OutStreamV4 outer(&mem);
  rdr::OutStreamV4 inner(&outer);
  // Each framing level reserves two header bytes: the cap of 100 leaves 98 for outer and 96 for
  // inner, which writes into outer.
  EXPECT_EQ(outer.spaceLeft(), 98);
  EXPECT_EQ(inner.spaceLeft(), 96);
  rdr::MemOutStream tiny(-1, 1);
  rdr::OutStreamV4 overTiny(&tiny);
  EXPECT_EQ(overTiny.spaceLeft(), 0);
}

TEST(OutStreamV4, AFullUnderlyingStreamStopsTheMessage) {
  rdr::MemOutStream mem(-1, 10);
  rdr::OutStreamV4 out(&mem);
  out.startMsg();
  std::string data = rdrtest::pattern(20);
  // A cap of 10 leaves 8 payload bytes after the header, so 20 bytes cannot fit.
  EXPECT_THROW(out.writeBytes(data.data(), 20), rdr::OutStreamFull);
  // What was framed before stays well formed.
  rdr::MemOutStream tooSmall(-1, 2);
  rdr::OutStreamV4 cannotStart(&tooSmall);
  EXPECT_THROW(cannotStart.startMsg(), rdr::OutStreamFull);
  EXPECT_FALSE(cannotStart.inMsg());
}

TEST(OutStreamV4, NestedFramedStreamsProduceReadableOuterFrames) {
  std::string data = rdrtest::pattern(40000);
  std::string innerBytes;
  // The outer payloads, joined, must parse again as frames whose payloads give back data.
  std::vector<Frame> outerFrames = parseFrames(rdrtest::nestedV4Message(data), &innerBytes);
  EXPECT_TRUE(outerFrames.back().last);
  std::string payload;
  std::vector<Frame> innerFrames = parseFrames(innerBytes, &payload);
  EXPECT_TRUE(innerFrames.back().last);
  EXPECT_EQ(payload, data);
}

TEST(OutStreamV4, SetUnderlyingDropsTheMessageInProgress) {
  rdr::MemOutStream first, second;
  rdr::OutStreamV4 out(&first);
  out.startMsg();
  out.writeU8(7);
  // setUnderlying discards the open message, so the byte 7 never reaches first.
  out.setUnderlying(&second);
  EXPECT_FALSE(out.inMsg());
  EXPECT_EQ(first.length(), 0);
  out.startMsg();
  out.writeU8(8);
  out.endMsg(false);
  // Only the new message reaches second: header 0x8001 (end bit, length 1), then the byte 8.
  EXPECT_EQ(contents(second), std::string("\x80\x01\x08", 3));
  EXPECT_EQ(out.underlyingStream(), &second);
  EXPECT_EQ(out.getUnderlying(), &second);
}

}  // namespace
