/*
 * Checks InStream::readLine and the DString readers. readAllLines calls readLine until
 * EndOfStream, collecting each line and, when asked, its bare carriage return flag. The line cases
 * run through both MemInStream and a small ScriptedInStream. They cover line endings, the length
 * limit, zero bytes, UTF-8 repair, EndOfMsg and a restart after a non-blocking read blocks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StreamTestUtil.h"
#include "plat/DString.h"
#include "rdr/InStream.h"
#include "rdr/MemInStream.h"

namespace {

using rdrtest::ScriptedInStream;

// Reads lines until the end of the data; bareCr, when given, receives for
// each line whether a carriage return stood inside it.
std::vector<std::string> readAllLines(rdr::InStream& in, int maxLen = 0, std::vector<bool>* bareCr = nullptr) {
  std::vector<std::string> lines;
  plat::DString line;
  for (;;) {
    try {
      bool sawNul = false;
      bool sawBareCr = false;
      // Every line here is valid UTF-8 and repair is off; in RepairsInvalidUtf8OnRequest, readLine
      // returns false for a line whose invalid byte was replaced.
      EXPECT_TRUE(in.readLine(line, maxLen, &sawNul, false, &sawBareCr));
      lines.emplace_back(line.c_str());
      if (bareCr)
        bareCr->push_back(sawBareCr);
    } catch (const rdr::EndOfStream&) {
      return lines;
    }
  }
}

TEST(ReadLine, SplitsLinesAndDropsCarriageReturns) {
  struct Case {
    std::string data;
    std::vector<std::string> lines;
    // Per line: a carriage return with more of the line after it.
    std::vector<bool> bareCr;
  };
  // Carriage returns never reach a line. One followed by more text on the same line, as in "a\rb",
  // is flagged. A last line with no line feed, as in "y=2\r", is still returned, but "\r\r\n\r"
  // gives only its first, empty line.
  const Case cases[] = {
      {"ab\r\ncd", {"ab", "cd"}, {false, false}},
      {"", {}, {}},
      {"\n", {""}, {false}},
      {"\r\r\n\r", {""}, {false}},
      {"a\rb\n\nc\n", {"a" "b", "", "c"}, {true, false, false}},
      {"one\ntwo\nthree\n", {"one", "two", "three"}, {false, false, false}},
      {"Permissions=alice:f\rTextSizeFactor=150\r", {"Permissions=alice:fTextSizeFactor=150"}, {true}},
      {"x=1\r\r\ny=2\r", {"x=1", "y=2"}, {false, false}},
      {"\rlead\n", {"lead"}, {true}},
  };
  for (const Case& c : cases) {
    rdr::MemInStream in(c.data.data(), c.data.size());
    std::vector<bool> bareCr;
    EXPECT_EQ(readAllLines(in, 0, &bareCr), c.lines) << c.data;
    EXPECT_EQ(bareCr, c.bareCr) << c.data;
    // The same through a 4-byte buffer refilled 3 bytes at a time.
    ScriptedInStream small(c.data, 4, 3);
    small.makeNonRewindable();
    bareCr.clear();
    EXPECT_EQ(readAllLines(small, 0, &bareCr), c.lines) << c.data;
    EXPECT_EQ(bareCr, c.bareCr) << c.data;
  }
}

TEST(ReadLine, EmptyStreamThrowsEndOfStream) {
  rdr::MemInStream in("", 0);
  plat::DString line;
  EXPECT_THROW(in.readLine(line, 0, nullptr, false), rdr::EndOfStream);
}

TEST(ReadLine, EndOfMessageEndsALineToo) {
  struct MsgStream : public rdr::MemInStream {
    using rdr::MemInStream::MemInStream;
    bool overrun(int) override { throw rdr::EndOfMsg(); }
  };
  MsgStream in("last", 4);
  plat::DString line;
  EXPECT_TRUE(in.readLine(line, 0, nullptr, false));
  EXPECT_STREQ(line.c_str(), "last");
  // The first call ends the line at EndOfMsg and returns it; the next call, having read nothing,
  // lets EndOfMsg through.
  EXPECT_THROW(in.readLine(line, 0, nullptr, false), rdr::EndOfMsg);
}

TEST(ReadLine, LimitsTheLineLength) {
  struct Case {
    size_t length;
    int maxLen;
    bool throws;
  };
  // maxLen 0 selects 262144, and a line exactly at the limit is accepted while one byte more
  // throws.
  const Case cases[] = {
      {262144, 0, false}, {262145, 0, true}, {3, 3, false}, {4, 3, true}, {1000, 999, true},
  };
  for (const Case& c : cases) {
    // Ended by a line feed, or by the end of the data.
    for (const char* ending : {"\nnext\n", ""}) {
      std::string data = rdrtest::pattern(c.length) + ending;
      ScriptedInStream in(data, 64, 50);
      in.makeNonRewindable();
      plat::DString line;
      if (c.throws) {
        EXPECT_THROW(in.readLine(line, c.maxLen, nullptr, false), rdr::StringTooLongException)
            << c.length << "/" << c.maxLen;
        // The line holds what was read, one byte over the limit.
        size_t limit = c.maxLen ? static_cast<size_t>(c.maxLen) : 262144;
        EXPECT_EQ(static_cast<size_t>(line.length()), limit + 1);
      } else {
        EXPECT_TRUE(in.readLine(line, c.maxLen, nullptr, false));
        EXPECT_EQ(static_cast<size_t>(line.length()), c.length);
      }
    }
  }
}

TEST(ReadLine, ReportsZeroBytes) {
  std::string data("a\0b\nplain\n", 10);
  rdr::MemInStream in(data.data(), data.size());
  plat::DString line;
  bool sawNul = false;
  EXPECT_TRUE(in.readLine(line, 0, &sawNul, false));
  // sawNul is set when the line held a zero byte; STREQ compares only up to that zero, so only "a"
  // is checked.
  EXPECT_TRUE(sawNul);
  EXPECT_STREQ(line.c_str(), "a");
  EXPECT_TRUE(in.readLine(line, 0, &sawNul, false));
  EXPECT_FALSE(sawNul);
  EXPECT_STREQ(line.c_str(), "plain");
}

TEST(ReadLine, RepairsInvalidUtf8OnRequest) {
  std::string data = "caf\xC3\xA9\nbad\xFF\nbad\xFF\n";
  rdr::MemInStream in(data.data(), data.size());
  plat::DString line;
  EXPECT_TRUE(in.readLine(line, 0, nullptr, true));
  EXPECT_STREQ(line.c_str(), "caf\xC3\xA9");
  // With repair on, the byte 0xFF becomes the replacement sequence and readLine returns false;
  // with repair off, the byte stays and it returns true.
  EXPECT_FALSE(in.readLine(line, 0, nullptr, true));
  EXPECT_STREQ(line.c_str(), "bad\xEF\xBF\xBD");
  EXPECT_TRUE(in.readLine(line, 0, nullptr, false));
  EXPECT_STREQ(line.c_str(), "bad\xFF");
}

TEST(ReadLine, WouldBlockRestartsTheLineAtTheCheckpoint) {
  ScriptedInStream in("partial line\n", 64, 5);
  in.setNonBlocking(true);
  in.blockAt(5);
  in.setCheckpoint();
  plat::DString line;
  EXPECT_THROW(in.readLine(line, 0, nullptr, false), rdr::BlockException);
  // The BlockException rewinds to the checkpoint, so the retry reads the line from its first byte.
  EXPECT_EQ(in.pos(), 0);
  EXPECT_TRUE(in.readLine(line, 0, nullptr, false));
  EXPECT_STREQ(line.c_str(), "partial line");
}

TEST(InStream, ReadsIntoDStringsAndWipingHolders) {
  std::string data = "hello" + std::string(1, '\x05') + "world" + "\xFFxy";
  rdr::MemInStream in(data.data(), data.size());
  plat::DString out("old text");
  // readDString replaces the old text rather than appending to it.
  in.readDString(5, out, false);
  EXPECT_STREQ(out.c_str(), "hello");
  plat::String held = plat::String::copy("previous");
  // readShortStringInto reads a 1-byte length, 5 here, and replaces the held string.
  in.readShortStringInto(held, false);
  EXPECT_STREQ(held.get(), "world");
  in.readDString(3, out, true);
  EXPECT_STREQ(out.c_str(), "\xEF\xBF\xBDxy");
}

}  // namespace
