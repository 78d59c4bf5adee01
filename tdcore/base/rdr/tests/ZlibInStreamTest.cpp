/*
 * Checks ZlibInStream against data packed by zlib's own deflate, read through MemInStream or
 * ScriptedInStream sources that hand out bytes in small chunks or stall. setUnderlying must come
 * before any read; for gzip data it already parses the member header, so a bad header throws
 * there. inflateAll reads with a checkpoint per piece. Without checkpoints the output has to fit
 * the buffer, as ReaderWithoutCheckpointsFillsTheBuffer shows. The tests cover both formats, bad
 * headers, corrupt, truncated and randomly damaged input, a non-blocking source, reset between
 * streams, finishBlock and a stream with no source.
 */
#include "rdr/ZlibInStream.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>

#include "StreamTestUtil.h"
#include "rdr/MemInStream.h"

namespace {

using rdrtest::ScriptedInStream;
using rdrtest::thrownMessage;

// A null name or comment, or an empty extra, leaves that optional gzip header field out.
struct GzipOptions {
  const char* name = nullptr;
  const char* comment = nullptr;
  std::string extra;
  bool headerCrc = false;
};

// Compresses `data` with zlib itself: zlib format, or a gzip member with the
// header fields asked for. `flushEvery` > 0 ends a sync-flushed block after
// every that many input bytes.
std::string compress(const std::string& data, bool gzip, const GzipOptions& options = {}, size_t flushEvery = 0) {
  z_stream zs{};
  // The gzip flag picks the window-bits argument, 31 or 15, which selects gzip or zlib framing.
  EXPECT_EQ(deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, gzip ? 31 : 15, 8, Z_DEFAULT_STRATEGY), Z_OK);
  gz_header header{};
  // deflateSetHeader keeps the pointer and needs a writable one, so a local copy stays alive until
  // deflateEnd.
  std::string extra = options.extra;
  if (gzip) {
    header.name = reinterpret_cast<Bytef*>(const_cast<char*>(options.name));
    header.comment = reinterpret_cast<Bytef*>(const_cast<char*>(options.comment));
    if (!extra.empty()) {
      header.extra = reinterpret_cast<Bytef*>(extra.data());
      header.extra_len = static_cast<uInt>(extra.size());
    }
    header.hcrc = options.headerCrc;
    header.os = 3;
    EXPECT_EQ(deflateSetHeader(&zs, &header), Z_OK);
  }
  std::string out;
  size_t at = 0;
  unsigned char buf[4096];
  for (;;) {
    // With flushEvery 300 and 2000 bytes, the pieces are six of 300 and one of 200. Only the piece
    // that reaches the end gets Z_FINISH.
    size_t piece = flushEvery ? std::min(flushEvery, data.size() - at) : data.size() - at;
    bool last = at + piece == data.size();
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + at));
    zs.avail_in = static_cast<uInt>(piece);
    int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
    int r;
    do {
      zs.next_out = buf;
      zs.avail_out = sizeof buf;
      r = deflate(&zs, flush);
      out.append(reinterpret_cast<char*>(buf), sizeof buf - zs.avail_out);
    } while (zs.avail_out == 0 || (last && r != Z_STREAM_END));
    at += piece;
    if (last)
      break;
  }
  deflateEnd(&zs);
  return out;
}

// Reads the whole inflated stream `chunk` bytes at a time, setting a
// checkpoint after each piece.
std::string inflateAll(rdr::ZlibInStream& z, int chunk) {
  std::string out;
  std::string piece(static_cast<size_t>(chunk), '\0');
  // A piece cut short by ZlibEndOfStream is dropped, so the result is the data rounded down to a
  // multiple of chunk. For example, 50000 bytes read 13 at a time give 49998, which is why callers
  // compare with substr.
  for (;;) {
    try {
      z.setCheckpoint();
      int n = 0;
      while (n < chunk) {
        piece[static_cast<size_t>(n)] = static_cast<char>(z.readU8());
        n++;
      }
      out += piece;
    } catch (const rdr::ZlibEndOfStream&) {
      return out;
    }
  }
}

TEST(ZlibInStream, InflatesZlibDataReadInSmallChunks) {
  std::string data = rdrtest::pattern(50000);
  std::string packed = compress(data, false);
  for (int chunk : {1, 7, 100}) {
    // The source buffer holds 32 bytes and each read hands over at most chunk bytes, down to one
    // byte per call.
    ScriptedInStream source(packed, 32, chunk);
    rdr::ZlibInStream z(64, false);
    z.setUnderlying(&source);
    EXPECT_EQ(inflateAll(z, 13), data.substr(0, data.size() - data.size() % 13)) << chunk;
  }
}

TEST(ZlibInStream, InflatesGzipMembersWithEveryHeaderField) {
  std::string data = "The quick brown fox\n" + rdrtest::pattern(3000);
  GzipOptions withAll;
  withAll.name = "helv15.bdf";
  withAll.comment = "a comment";
  // The length constructor keeps the embedded 0 byte, so extra is all 8 bytes.
  withAll.extra = std::string("AB\x04\x00wxyz", 8);
  withAll.headerCrc = true;
  GzipOptions nameOnly;
  nameOnly.name = "font";
  for (const GzipOptions& options : {GzipOptions{}, nameOnly, withAll}) {
    std::string packed = compress(data, true, options);
    rdr::MemInStream source(packed.data(), packed.size());
    rdr::ZlibInStream z(0, true);
    // A buffer size of 0 gives the stream its default size.
    EXPECT_EQ(z.bufferSize(), 16800);
    z.setUnderlying(&source);
    std::string got(data.size(), '\0');
    z.readBytes(got.data(), static_cast<int>(got.size()));
    EXPECT_EQ(got, data);
    EXPECT_EQ(z.pos(), static_cast<int>(data.size()));
    // Past the last byte: the zlib end, which is also an EndOfStream.
    EXPECT_THROW(z.readU8(), rdr::ZlibEndOfStream);
    // The same end, caught as the base EndOfStream, carries the zlib-specific message and type
    // name.
    try {
      z.readU8();
      FAIL() << "no exception";
    } catch (const rdr::EndOfStream& e) {
      EXPECT_STREQ(e.message(), "End of zlib stream");
      EXPECT_STREQ(e.typeName(), "ZlibEndOfStream");
    }
  }
}

TEST(ZlibInStream, RefusesWhatIsNotAGzipHeader) {
  std::string packed = compress("hello", true);
  for (std::string bad : {std::string("\x1F\x8C"), std::string("\x1E\x8B"), std::string("\x1F\x8B\x07")}) {
    std::string data = packed;
    // Each bad prefix overwrites the start of a valid member, so one leading header byte no longer
    // matches.
    data.replace(0, bad.size(), bad);
    rdr::MemInStream source(data.data(), data.size());
    rdr::ZlibInStream z(0, true);
    EXPECT_EQ(thrownMessage([&] { z.setUnderlying(&source); }), "Bad gzip header");
  }
  // A header cut short ends with the source's own end.
  rdr::MemInStream shortSource(packed.data(), 5);
  rdr::ZlibInStream z(0, true);
  // Five bytes end inside the header, so the source's own EndOfStream comes out of setUnderlying.
  EXPECT_THROW(z.setUnderlying(&shortSource), rdr::EndOfStream);
}

TEST(ZlibInStream, CorruptDeflateBlockFailsCleanly) {
  // A stored-block header whose length and its complement disagree.
  std::string data = compress("x", true);
  // Keeps the gzip header, with no optional fields set, and replaces the deflate data after it.
  data.resize(10);
  data += std::string("\x00\x05\x00\x05\x00", 5) + "hello";
  rdr::MemInStream source(data.data(), data.size());
  rdr::ZlibInStream z(0, true);
  z.setUnderlying(&source);
  // The message carries inflate's own error code.
  EXPECT_EQ(thrownMessage([&] { z.readU8(); }), "ZlibInStream: inflate failed with error -3");
}

TEST(ZlibInStream, TruncatedOrDamagedDataNeverHangsOrCrashes) {
  std::string data = rdrtest::pattern(2000);
  std::string packed = compress(data, true, {}, 300);
  // Every truncation point.
  for (size_t cut = 0; cut < packed.size() - 8; cut++) {
    // Cuts stop short of the last 8 bytes, so every cut loses compressed data, and the 300-byte
    // sync flushes put cuts both inside blocks and between them.
    std::string part = packed.substr(0, cut);
    rdr::MemInStream source(part.data(), part.size());
    rdr::ZlibInStream z(256, true);
    std::string got;
    try {
      z.setUnderlying(&source);
      got = inflateAll(z, 1);
      // A cut must throw some plat::Exception other than ZlibEndOfStream. A clean end of either
      // kind would pass a truncated stream off as complete.
      ADD_FAILURE() << "cut at " << cut << " ended like a complete stream";
    } catch (const rdr::ZlibEndOfStream&) {
      ADD_FAILURE() << "cut at " << cut;
    } catch (const plat::Exception&) {
    }
  }
  // Random damage: an exception or data, never a crash or a loop.
  std::mt19937 random(12345);
  for (int round = 0; round < 300; round++) {
    std::string damaged = packed;
    // A fixed seed makes the damage the same on every run, and the XOR with 1 to 255 always
    // changes the byte.
    for (int flips = 0; flips < 3; flips++)
      damaged[random() % damaged.size()] ^= static_cast<char>(1 + random() % 255);
    ScriptedInStream source(damaged, 64, 1 + static_cast<int>(random() % 40));
    rdr::ZlibInStream z(128, true);
    try {
      z.setUnderlying(&source);
      std::string got = inflateAll(z, 5);
      // Caps how much the damaged input may inflate to.
      EXPECT_LE(got.size(), 1u << 20);
    } catch (const plat::Exception&) {
    }
  }
}

TEST(ZlibInStream, ReadsAMegabyteThroughTheDefaultBuffer) {
  std::string data;
  while (data.size() < (1u << 20))
    data += "line " + std::to_string(data.size()) + " of a large bitmap font file\n";
  std::string packed = compress(data, true);
  ScriptedInStream source(packed, 4096, 1000);
  rdr::ZlibInStream z(16800, true);
  z.setUnderlying(&source);
  EXPECT_EQ(inflateAll(z, 4096), data.substr(0, data.size() - data.size() % 4096));
  // Reading in large pieces keeps the calls to the source far below one per output byte.
  EXPECT_LT(source.readCalls(), 2000);
}

TEST(ZlibInStream, ReaderWithoutCheckpointsFillsTheBuffer) {
  std::string data = rdrtest::pattern(1000);
  std::string packed = compress(data, false);
  rdr::MemInStream source(packed.data(), packed.size());
  rdr::ZlibInStream z(100, false);
  z.setUnderlying(&source);
  // Fills the 100-byte buffer without a checkpoint, so the next byte needs more room than the
  // buffer has.
  z.skip(100);
  EXPECT_EQ(thrownMessage([&] { z.readU8(); }), "InStream overrun: buffer size exceeded");
}

TEST(ZlibInStream, WaitsForANonBlockingSource) {
  std::string data = rdrtest::pattern(5000);
  std::string packed = compress(data, false);
  ScriptedInStream source(packed.substr(0, packed.size() / 2), 64, 50);
  source.setNonBlocking(true);
  // Once the first half is used up the source reports 0 instead of EndOfStream, so the stream has
  // to wait.
  source.setEndBlocks(true);
  rdr::ZlibInStream z(256, false);
  z.setUnderlying(&source);
  std::string got;
  int blocked = 0;
  while (got.size() < data.size()) {
    z.setCheckpoint();
    // False means no byte is available without blocking. The first time this happens the rest is
    // appended, and the assert allows only that one stall.
    if (!z.check(false, 1)) {
      blocked++;
      if (blocked == 1)
        source.append(packed.substr(packed.size() / 2));
      ASSERT_LE(blocked, 1);
      continue;
    }
    // Takes every byte the buffer holds at once and moves past them.
    int n = z.nUnread();
    got.append(reinterpret_cast<const char*>(z.getPtr()), static_cast<size_t>(n));
    z.advance(n);
  }
  EXPECT_EQ(blocked, 1);
  EXPECT_EQ(got, data);
}

TEST(ZlibInStream, ResetStartsTheNextStream) {
  std::string first = compress("first stream", false);
  std::string second = compress("second", false);
  rdr::ZlibInStream z(64, false);
  rdr::MemInStream a(first.data(), first.size());
  z.setUnderlying(&a);
  std::string got(12, '\0');
  z.readBytes(got.data(), 12);
  EXPECT_EQ(got, "first stream");
  EXPECT_THROW(z.readU8(), rdr::ZlibEndOfStream);
  // After the end, reset lets the same object read a new stream from a new source.
  z.reset();
  rdr::MemInStream b(second.data(), second.size());
  z.setUnderlying(&b);
  got.assign(6, '\0');
  z.readBytes(got.data(), 6);
  EXPECT_EQ(got, "second");
}

TEST(ZlibInStream, FinishBlockDropsWhatIsLeftOfTheBlock) {
  std::string data = rdrtest::pattern(3000);
  std::string packed = compress(data, false, {}, 1000);
  rdr::MemInStream source(packed.data(), packed.size());
  // A small buffer: one inflate step cannot take all the input.
  rdr::ZlibInStream z(100, false);
  z.setUnderlying(&source);
  z.readU8();
  int before = z.pos();
  EXPECT_TRUE(z.finishBlock());
  // One byte read puts pos at 1. finishBlock moves it 199 further, to 200, with nothing left
  // unread, so the next byte read is data[200].
  EXPECT_EQ(z.pos(), before + 199);
  EXPECT_EQ(z.nUnread(), 0);
  EXPECT_EQ(z.readU8(), static_cast<rdr::u8>(data[200]));
  int steps = 0;
  while (z.finishBlock())
    steps++;
  // Counts the further calls that return true before all 3000 bytes are consumed and the source is
  // at its end.
  EXPECT_EQ(steps, 27);
  EXPECT_TRUE(source.atEnd());
  EXPECT_EQ(z.pos(), 3000);
  EXPECT_FALSE(z.finishBlock());
}

TEST(ZlibInStream, NeedsASource) {
  rdr::ZlibInStream z;
  // No setUnderlying call was made, so the first read throws an overrun naming the missing stream.
  EXPECT_EQ(thrownMessage([&] { z.readU8(); }), "ZlibInStream overrun: no underlying stream");
}

}  // namespace
