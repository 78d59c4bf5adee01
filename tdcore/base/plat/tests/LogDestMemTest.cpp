/*
 * Checks the in-memory log store: it keeps 500 entries and then a single discard notice, replays
 * entries up to a level to another destination between start and finish notices without removing
 * them, prunes entries at or below a level, and ignores writes that arrive while it is replaying.
 */
#include "plat/LogDestMem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plat/LogCapture.h"

namespace {

using plat::LogDestCapture;
using plat::LogDestMem;

TEST(LogDestMem, KeepsFiveHundredThenOneDiscardNotice) {
  LogDestMem mem;
  for (int i = 1; i <= 505; i++)
    mem.write(i % 7, "Src", ("message " + std::to_string(i)).c_str());
  auto entries = mem.entries();
  ASSERT_EQ(entries.size(), 501u);
  EXPECT_EQ(entries[499].text, "message 500");
  EXPECT_EQ(entries[499].level, 500 % 7);
  EXPECT_EQ(entries[500].level, 0);
  EXPECT_EQ(entries[500].source, "LogDestMem");
  EXPECT_EQ(entries[500].text, "Too many messages, discarding further ones");
  // Pruning makes room again.
  mem.prune(6);
  EXPECT_EQ(mem.size(), 0u);
  mem.write(1, "Src", "again");
  EXPECT_EQ(mem.size(), 1u);
}

TEST(LogDestMem, ReplaysEntriesUpToALevelBetweenNotices) {
  LogDestMem mem;
  mem.write(0, "A", "error");
  mem.write(100, "B", "debug");
  mem.write(30, "C", "info");
  LogDestCapture cap("memcap");
  mem.replay(cap, 30);
  auto lines = cap.lines();
  // The level-0 and level-30 entries arrive in stored order, wrapped in notices that carry the
  // replay level 30; the level-100 entry is skipped.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].level, 30);
  EXPECT_EQ(lines[0].source, "LogDestMem");
  EXPECT_EQ(lines[0].text, "Start replaying stored messages");
  EXPECT_EQ(lines[1].source, "A");
  EXPECT_EQ(lines[1].level, 0);
  EXPECT_EQ(lines[2].source, "C");
  EXPECT_EQ(lines[3].text, "Finished replaying stored messages");
  EXPECT_EQ(lines[3].level, 30);
  // Replay keeps the entries; prune removes those up to the level, in order.
  EXPECT_EQ(mem.size(), 3u);
  mem.prune(30);
  auto left = mem.entries();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].text, "debug");
  // Nothing at or below the level: no notices either.
  cap.clear();
  mem.replay(cap, 99);
  EXPECT_TRUE(cap.lines().empty());
}

// A destination that logs back into the store while being replayed to.
struct Echo : plat::LogDest {
  explicit Echo(LogDestMem* mem) : LogDest(nullptr), mem(mem) {}
  void write(int, const char*, const char* text) override {
    texts.push_back(text);
    mem->write(0, "Echo", "echo");
  }
  LogDestMem* mem;
  std::vector<std::string> texts;
};

TEST(LogDestMem, IgnoresWritesWhileReplaying) {
  LogDestMem mem;
  mem.write(1, "A", "one");
  Echo echo(&mem);
  mem.replay(echo, 10);
  // Start notice, the one entry and finish notice arrive, while each of the three writes Echo
  // makes back into the store is ignored.
  EXPECT_EQ(echo.texts.size(), 3u);
  EXPECT_EQ(mem.size(), 1u);
  mem.write(1, "A", "two");
  EXPECT_EQ(mem.size(), 2u);
}

}  // namespace
