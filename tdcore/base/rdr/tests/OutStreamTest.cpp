/*
 * Checks the writing side of rdr: MemOutStream growing in memory under an optional cap,
 * NullOutStream counting bytes, and BufferedOutStream passing its buffer to the sink of
 * rdrtest::ScriptedOutStream, which takes a set number of bytes per call or refuses them. The
 * cases cover big-endian writes, growth, caps and buffer hand-over, strings read back through
 * MemInStream, buffer growth while the sink lags, the 16384-byte window, the MaxOutBufferSize
 * setting, partial flushes, lazy mode and the non-growing BufferedNBOutStream.
 */
#include "rdr/OutStream.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "StreamTestUtil.h"
#include "plat/ConfigTestGuard.h"
#include "plat/Configuration.h"
#include "rdr/MemInStream.h"
#include "rdr/MemOutStream.h"
#include "rdr/NullOutStream.h"

namespace {

using rdrtest::contents;
using rdrtest::ScriptedOutStream;
using rdrtest::thrownMessage;

TEST(MemOutStream, WritesBigEndianIntegersAndBytes) {
  rdr::MemOutStream os(0, 0);
  os.writeU8(0x01);
  os.writeU16(0x0203);
  os.writeU32(0x04050607);
  os.writeBytes("xyz", 3);
  os.writeBytes("ignored", 0);
  // Zero and negative lengths write nothing.
  os.writeBytes("ignored", -4);
  EXPECT_EQ(contents(os), std::string("\x01\x02\x03\x04\x05\x06\x07xyz", 10));
  EXPECT_EQ(os.unflushedBytes(), 0);
  // With a cap of 0 there is no limit, and spaceLeft reports INT_MAX.
  EXPECT_EQ(os.spaceLeft(), INT_MAX);
  EXPECT_EQ(os.getUnderlying(), &os);
  EXPECT_FALSE(os.shutdownWrite());
}

TEST(MemOutStream, StartsWith256BytesAndDoubles) {
  rdr::MemOutStream os(-1, 0);
  os.writeU8('a');
  // The first byte allocates 256 bytes; takeString hands over the buffer with that size and leaves
  // the stream empty.
  EXPECT_EQ(os.takeString().size, 256u);
  EXPECT_EQ(os.length(), 0);

  std::string text = rdrtest::pattern(257);
  rdr::MemOutStream grows(-1, 0);
  grows.writeBytes(text.data(), 200);
  grows.writeBytes(text.data() + 200, 57);
  EXPECT_EQ(contents(grows), text);
  rdr::MemOutStream::TakenString taken = grows.takeString();
  // 257 bytes overflow the 256-byte start, so the buffer doubles to 512.
  EXPECT_EQ(taken.size, 512u);
  EXPECT_EQ(std::string(taken.data.get()), text);
}

TEST(MemOutStream, CappedStreamRefusesTheNinthByteButStillTerminates) {
  // Starting at 4 bytes with a cap of 8, the stream grows to the cap and then refuses every
  // further write, whatever its size.
  rdr::MemOutStream os(4, 8);
  for (int i = 0; i < 8; i++)
    os.writeU8(static_cast<rdr::u8>('0' + i));
  EXPECT_EQ(os.spaceLeft(), 0);
  try {
    os.writeU8('8');
    FAIL() << "no exception";
  } catch (const rdr::OutStreamFull& e) {
    EXPECT_STREQ(e.message(), "OutStream full");
  }
  EXPECT_THROW(os.writeBytes("ab", 2), rdr::OutStreamFull);
  EXPECT_THROW(os.writeU32(1), rdr::OutStreamFull);
  os.nulTerminate();
  // nulTerminate adds its zero beyond the cap, giving 9 bytes.
  EXPECT_EQ(os.length(), 9);
  os.nulTerminate();  // already ends with a 0 byte
  EXPECT_EQ(os.length(), 9);
  // The cap is back in force.
  EXPECT_THROW(os.writeU8('x'), rdr::OutStreamFull);
  EXPECT_STREQ(reinterpret_cast<const char*>(os.data()), "01234567");
}

TEST(MemOutStream, HandsItsBufferOver) {
  rdr::MemOutStream os(16, 0);
  os.writeBytes("abc", 3);
  rdr::MemOutStream::TakenData data = os.takeData();
  EXPECT_EQ(data.length, 3);
  EXPECT_EQ(memcmp(data.data.get(), "abc", 3), 0);
  EXPECT_FALSE(data.wipe);
  // takeData passes on the bytes and their length and leaves the stream with no buffer.
  EXPECT_EQ(os.length(), 0);
  EXPECT_EQ(os.data(), nullptr);

  // Refilled afterwards.
  os.writeBytes("de", 2);
  rdr::HeapBuffer buffer = os.takeBuffer();
  EXPECT_EQ(memcmp(buffer.get(), "de", 2), 0);
  // After takeBuffer the stream is empty again, and takeString then reports a size of 1.
  EXPECT_EQ(os.takeString().size, 1u);
}

TEST(MemOutStream, LoweredCapNeverCutsWrittenData) {
  rdr::MemOutStream os(64, 0);
  os.writeBytes("abcdef", 6);
  os.setMaxSize(4);
  // A cap below the current length keeps all 6 bytes but refuses more; setting the cap to 0
  // removes the limit.
  EXPECT_EQ(os.length(), 6);
  EXPECT_THROW(os.writeU8('g'), rdr::OutStreamFull);
  os.setMaxSize(0);
  os.writeU8('g');
  EXPECT_EQ(contents(os), "abcdefg");
}

TEST(OutStream, StringsRoundTripThroughTheInputStream) {
  std::string longText = rdrtest::pattern(300);
  rdr::MemOutStream os;
  os.writeString("hello");
  os.writeString("truncated", 5);
  os.writeString(nullptr);
  os.writeShortString("short");
  os.writeShortString(longText.c_str());
  os.writeShortString(nullptr);

  // The reads expected are "hello", then "trunc" from the 5-byte limit, then "" for nullptr, then
  // "short". After those come the 300-byte text cut to 255 bytes with a length byte of 255, and ""
  // again.
  rdr::MemInStream in(os.data(), static_cast<size_t>(os.length()));
  EXPECT_STREQ(in.readString(100, false).get(), "hello");
  EXPECT_STREQ(in.readString(100, false).get(), "trunc");
  EXPECT_STREQ(in.readString(100, false).get(), "");
  EXPECT_STREQ(in.readShortString(false).get(), "short");
  int before = in.pos();
  EXPECT_EQ(in.readU8(), 255);
  in.setPos(before);
  EXPECT_EQ(std::string(in.readShortString(false).get()), longText.substr(0, 255));
  EXPECT_STREQ(in.readShortString(false).get(), "");
  EXPECT_TRUE(in.atEnd());
}

TEST(OutStream, AdvanceAndSetPtrMoveTheWritePointer) {
  rdr::MemOutStream os(2, 0);
  os.advance(0);
  os.advance(-1);
  os.advance(5);
  // advance skips bytes without writing them and grows the buffer past its initial 2 bytes, while
  // 0 and -1 do nothing. Then 5 + 2 written + 1 from setPtr gives 8.
  EXPECT_EQ(os.length(), 5);
  os.writeU8('x');
  os.writeU8('y');
  os.setPtr(os.getPtr() + 1);
  EXPECT_EQ(os.length(), 8);
}

TEST(NullOutStream, CountsWithoutKeeping) {
  rdr::NullOutStream os;
  std::string block(1000, 'z');
  for (int i = 0; i < 4; i++)
    os.writeBytes(block.data(), 1000);
  for (int i = 0; i < 250; i++)
    os.writeU32(7);
  // 4 × 1000 + 250 × 4 = 5000 bytes counted, none kept.
  EXPECT_EQ(os.length(), 5000);
  os.flush();
  EXPECT_EQ(os.length(), 5000);
  EXPECT_EQ(os.spaceLeft(), INT_MAX);
}

TEST(BufferedOutStream, PassesEverythingOnThroughASlowSink) {
  std::string data = rdrtest::pattern(3000);
  for (int chunk : {1, 3, 50, 5000}) {
    // The buffer starts at 16 and may grow to 64, and the sink takes chunk bytes per call, from 1
    // up to more than the whole data.
    ScriptedOutStream os(16, 64, chunk);
    size_t at = 0;
    while (at < data.size()) {
      if (at % 5 == 0 && data.size() - at >= 4) {
        rdr::u32 v = (rdr::u32(rdr::u8(data[at])) << 24) | (rdr::u32(rdr::u8(data[at + 1])) << 16) |
                     (rdr::u32(rdr::u8(data[at + 2])) << 8) | rdr::u8(data[at + 3]);
        os.writeU32(v);
        at += 4;
      } else {
        size_t n = std::min<size_t>(37, data.size() - at);
        os.writeBytes(data.data() + at, static_cast<int>(n));
        at += n;
      }
      EXPECT_EQ(os.length(), static_cast<int>(at));
      EXPECT_LE(os.unflushedBytes(), 64);
    }
    os.flush();
    EXPECT_EQ(os.unflushedBytes(), 0);
    EXPECT_EQ(os.sunk, data) << chunk;
    EXPECT_EQ(os.length(), 3000);
  }
}

TEST(BufferedOutStream, GrowsWhileTheSinkLagsThenFailsAtTheLimit) {
  ScriptedOutStream os(16, 64, 100);
  // With refuse set, the sink accepts nothing, so the buffer grows from 16 to its 64-byte limit
  // and the next byte throws.
  os.refuse = true;
  std::string data = rdrtest::pattern(64);
  os.writeBytes(data.data(), 64);
  EXPECT_EQ(os.bufferSize(), 64);
  EXPECT_EQ(os.unflushedBytes(), 64);
  EXPECT_EQ(os.spaceLeft(), 0);
  EXPECT_EQ(thrownMessage([&] { os.writeU8('!'); }), "BufferedOutStream overrun: unable to write");
  // The sink recovers: nothing was lost.
  os.refuse = false;
  os.flush();
  EXPECT_EQ(os.sunk, data);
  os.writeU8('!');
  os.flush();
  EXPECT_EQ(os.sunk, data + "!");
  EXPECT_EQ(os.length(), 65);
}

TEST(BufferedOutStream, WaitingWriteMakesRoomAtTheLimit) {
  // Buffer and limit are both 8 and the sink takes 3 bytes per call, so the stream must wait on
  // the sink before all 100 bytes fit.
  ScriptedOutStream os(8, 8, 3);
  std::string data = rdrtest::pattern(100);
  os.writeBytes(data.data(), 100);
  os.flush();
  EXPECT_EQ(os.sunk, data);
  // Non-waiting attempts came first, waiting ones only when full.
  EXPECT_FALSE(os.needWriteSeen.front());
}

TEST(BufferedOutStream, RefusesItemsItCanNeverHold) {
  ScriptedOutStream os(2, 3, 10);
  // A 4-byte item can never fit a buffer limited to 3, which is an overrun rather than a wait;
  // with no buffer even one byte throws OutStreamFull.
  EXPECT_EQ(thrownMessage([&] { os.writeU32(1); }), "BufferedOutStream overrun: buffer size exceeded");
  ScriptedOutStream none(0, 0, 10);
  EXPECT_THROW(none.writeU8(1), rdr::OutStreamFull);
}

TEST(BufferedOutStream, WindowStaysWithin16KiBOfTheWritePointer) {
  ScriptedOutStream os(65536, 65536, 1 << 20);
  // The buffer is 65536 bytes, but the writable window ends at most 16384 bytes past the write
  // pointer, so the sink receives data as the window moves.
  EXPECT_EQ(os.getEnd() - os.getPtr(), 16384);
  std::string data = rdrtest::pattern(20000);
  os.writeBytes(data.data(), 20000);
  EXPECT_LE(os.getEnd() - os.getPtr(), 16384);
  // The sink saw the data as the window moved, before any flush.
  EXPECT_GE(os.sunk.size(), 16384u);
  os.resetWindow();
  EXPECT_LE(os.getEnd() - os.getPtr(), 16384);
}

TEST(BufferedOutStream, DefaultsComeFromTheConstructorArguments) {
  ScriptedOutStream dflt(-1, -1, 1);
  // -1 selects the defaults; a buffer size above the given maximum raises the maximum to match, as
  // 100 does over 10.
  EXPECT_EQ(dflt.bufferSize(), 16384);
  EXPECT_EQ(dflt.maxBufferSize(), 134217728);
  EXPECT_EQ(dflt.writeTimeoutMs(), 30000);
  ScriptedOutStream raised(100, 10, 1);
  EXPECT_EQ(raised.maxBufferSize(), 100);
}

TEST(BufferedOutStream, GrowthLimitComesFromMaxOutBufferSize) {
  plat::ConfigTestGuard guard;
  plat::ConfigParameter* param = plat::Configuration::global().getParam("MaxOutBufferSize");
  EXPECT_STREQ(param->getString().get(), "134217728");
  // The setting refuses 16383 and accepts 20000, which then limits streams built with -1; an
  // explicit maximum of 50000 takes precedence.
  EXPECT_FALSE(param->setParam("16383", 10));
  ASSERT_TRUE(param->setParam("20000", 10));
  ScriptedOutStream os(-1, -1, 1);
  EXPECT_EQ(os.maxBufferSize(), 20000);
  ScriptedOutStream explicitMax(-1, 50000, 1);
  EXPECT_EQ(explicitMax.maxBufferSize(), 50000);
}

TEST(BufferedOutStream, TraceDumpsAcceptedChunks) {
  ScriptedOutStream os(16, 16, 100);
  os.setTrace(true);
  testing::internal::CaptureStderr();
  os.writeBytes("ABCD", 4);
  os.flush();
  std::string dumped = testing::internal::GetCapturedStderr();
  EXPECT_NE(dumped.find(" --> 41 42 43 44"), std::string::npos) << dumped;
  EXPECT_NE(dumped.find("ABCD"), std::string::npos) << dumped;
}

TEST(BufferedOutStream, FlushAllReportsWhetherEverythingWent) {
  ScriptedOutStream os(32, 32, 4);
  os.writeBytes("0123456789", 10);
  os.refuse = true;
  // With the sink refusing, flushAll(false) returns false and keeps all 10 bytes.
  EXPECT_FALSE(os.flushAll(false));
  EXPECT_EQ(os.unflushedBytes(), 10);
  os.refuse = false;
  // writeOnce makes one call, which takes 4 of the 10 bytes; writePending then sends the other 6.
  EXPECT_TRUE(os.writeOnce(false));
  EXPECT_EQ(os.unflushedBytes(), 6);
  EXPECT_TRUE(os.writePending(true));
  EXPECT_EQ(os.unflushedBytes(), 0);
  EXPECT_TRUE(os.flushAll(true));
  EXPECT_EQ(os.sunk, "0123456789");
  // offset counts the bytes that reached the sink.
  EXPECT_EQ(os.offset(), 10u);
  EXPECT_EQ(os.length(), 10);
}

TEST(BufferedOutStream, LazyStreamsFlushWithoutWaiting) {
  ScriptedOutStream os(32, 32, 4);
  os.writeBytes("abcdef", 6);
  // Turning lazy mode on sends the pending 6 bytes at once. needWriteSeen shows false for writes
  // in lazy mode and true again once it is off.
  os.setLazy(true);
  EXPECT_FALSE(os.isBlocking());
  EXPECT_EQ(os.sunk, "abcdef");
  EXPECT_FALSE(os.needWriteSeen.back());
  os.writeBytes("gh", 2);
  os.flush();
  EXPECT_FALSE(os.needWriteSeen.back());
  os.setLazy(false);
  os.writeBytes("ij", 2);
  os.flush();
  EXPECT_TRUE(os.needWriteSeen.back());
  EXPECT_EQ(os.sunk, "abcdefghij");
}

TEST(BufferedNBOutStream, NeverGrowsAndNeverHoldsWritersBack) {
  struct Sink : public rdr::BufferedNBOutStream {
    Sink() : rdr::BufferedNBOutStream(8) {}
    std::string sunk;
    int writeData(const rdr::u8* data, int len, bool) override {
      sunk.append(reinterpret_cast<const char*>(data), static_cast<size_t>(len));
      return len;
    }
  } os;
  // With 8 as the size, the maximum is also 8. The 100 bytes pass through without growth, since
  // this sink accepts everything on each call.
  EXPECT_EQ(os.maxBufferSize(), 8);
  EXPECT_EQ(os.spaceLeft(), INT_MAX);
  std::string data = rdrtest::pattern(100);
  os.writeBytes(data.data(), 100);
  os.flush();
  EXPECT_EQ(os.bufferSize(), 8);
  EXPECT_EQ(os.sunk, data);
}

}  // namespace
