/*
 * Checks the IPC log destination: the byte layout of outgoing log messages and of the peer's level
 * request, the queue that holds messages until the peer sends its level, the cap on that queue,
 * registration under the name "ipc", and that a fatal assertion report still sends what is queued.
 * A recording fake connection shows when the destination sends at once, when it only kicks the
 * serving side, and when it sends nothing.
 */
#include "plat/LogDestIpc.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "plat/LogSrc.h"

namespace {

using plat::LogDestIpc;

// Records each sent name and body and counts flushes and kicks; echo prints each send to stderr so
// the death test can match it in the child's output.
struct FakeConnection : LogDestIpc::Connection {
  void sendMessage(const char* name, const std::vector<uint8_t>& body) override {
    names.push_back(name);
    bodies.push_back(body);
    if (echo)
      fprintf(stderr, "sent %s of %zu bytes\n", name, body.size());
  }
  void flush() override { flushes++; }
  void kick() override { kicks++; }

  std::vector<std::string> names;
  std::vector<std::vector<uint8_t>> bodies;
  int flushes = 0;
  int kicks = 0;
  bool echo = false;
};

TEST(LogDestIpc, EncodesLogMessages) {
  std::vector<uint8_t> body = LogDestIpc::encodeLogMsg(30, "Src", "hi");
  // Layout: level as four big-endian bytes, one length byte and the source, then a four-byte
  // big-endian length and the text, with no terminating zero.
  EXPECT_EQ(body, (std::vector<uint8_t>{0, 0, 0, 30, 3, 'S', 'r', 'c', 0, 0, 0, 2, 'h', 'i'}));
  // The source is cut at 255 bytes, the text at 1024.
  std::string longSource(300, 's'), longText(2000, 't');
  body = LogDestIpc::encodeLogMsg(0x01020304, longSource.c_str(), longText.c_str());
  ASSERT_EQ(body.size(), 4u + 1 + 255 + 4 + 1024);
  EXPECT_EQ(body[0], 1);
  EXPECT_EQ(body[3], 4);
  EXPECT_EQ(body[4], 255);
  // The text length 1024 is 0x00000400, so the last two length bytes are 0x04 and 0x00.
  EXPECT_EQ(body[4 + 1 + 255 + 2], 0x04);
  EXPECT_EQ(body[4 + 1 + 255 + 3], 0x00);
  // A null source encodes as length zero, and level -1 as four 0xff bytes.
  body = LogDestIpc::encodeLogMsg(-1, nullptr, "");
  EXPECT_EQ(body, (std::vector<uint8_t>{0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0, 0}));

  uint32_t level = 0;
  // The level is read big-endian: 1 * 256 + 2 gives 258; three bytes are rejected.
  EXPECT_TRUE(LogDestIpc::decodeSetLogLevel({0, 0, 1, 2}, level));
  EXPECT_EQ(level, 258u);
  EXPECT_FALSE(LogDestIpc::decodeSetLogLevel({0, 0, 1}, level));
}

TEST(LogDestIpc, QueuesUntilThePeerSendsItsLevel) {
  LogDestIpc ipc;
  FakeConnection conn;
  ipc.setIpc(&conn);
  ipc.write(10, "A", "one");
  ipc.write(100, "B", "two");
  EXPECT_FALSE(ipc.isConnected());
  EXPECT_EQ(conn.kicks, 0);
  EXPECT_TRUE(conn.names.empty());
  ipc.flushQueue();
  EXPECT_TRUE(conn.names.empty());

  // The backlog goes out whole once the level is known, including the level-100 message above the
  // peer's 50, followed by a single flush.
  ipc.setPeerLevel(50);
  EXPECT_TRUE(ipc.isConnected());
  EXPECT_EQ(ipc.level(), 50);
  EXPECT_EQ(conn.names, (std::vector<std::string>{"logMsg", "logMsg"}));
  EXPECT_EQ(conn.bodies[0], LogDestIpc::encodeLogMsg(10, "A", "one"));
  EXPECT_EQ(conn.flushes, 1);
  EXPECT_TRUE(ipc.queued().empty());

  // Connected: above the peer's level is dropped, the rest wakes the server.
  ipc.write(51, "A", "dropped");
  EXPECT_TRUE(ipc.queued().empty());
  ipc.write(50, "A", "sent later");
  EXPECT_EQ(conn.kicks, 1);
  ASSERT_EQ(ipc.queued().size(), 1u);
  ipc.kicked();
  EXPECT_EQ(conn.names.size(), 3u);

  // A vanished connection stops the sending; the queue fills again.
  ipc.connectionGone(&conn);
  ipc.write(1, "A", "kept");
  ipc.flushQueue();
  EXPECT_EQ(conn.names.size(), 3u);
  EXPECT_EQ(ipc.queued().size(), 1u);
}

TEST(LogDestIpc, DiscardsBeyondTheQueueLimit) {
  LogDestIpc ipc;
  for (size_t i = 0; i < LogDestIpc::kMaxQueue + 5; i++)
    ipc.write(30, "Src", std::to_string(i).c_str());
  auto q = ipc.queued();
  // The cap keeps kMaxQueue entries plus one level-0 notice from the destination itself; index 999
  // is the last kept and 1000 the notice, and the five extra writes leave no trace.
  ASSERT_EQ(q.size(), LogDestIpc::kMaxQueue + 1);
  EXPECT_EQ(q[999].text, "999");
  EXPECT_EQ(q[1000].level, 0);
  EXPECT_EQ(q[1000].source, "LogDestIpc");
  EXPECT_EQ(q[1000].text, "Too many messages, discarding further ones");
  FakeConnection conn;
  ipc.setIpc(&conn);
  ipc.setPeerLevel(100);
  EXPECT_EQ(conn.names.size(), LogDestIpc::kMaxQueue + 1);
  // Connecting sent and emptied the queue, so this write is queued again rather than discarded.
  ipc.write(30, "Src", "room again");
  EXPECT_EQ(ipc.queued().size(), 1u);
}

TEST(LogDestIpc, IsNamedIpcFromItsFirstUse) {
  if (!LogDestIpc::existing()) {
    EXPECT_EQ(plat::LogDest::find("ipc"), nullptr);
  }
  LogDestIpc& ipc = LogDestIpc::instance();
  EXPECT_EQ(plat::LogDest::find("IPC"), &ipc);
  EXPECT_EQ(LogDestIpc::existing(), &ipc);
}

TEST(LogDestIpcDeathTest, FatalReportSendsTheQueue) {
  // EXPECT_DEATH runs the block in a child process and matches the pattern against its stderr,
  // which FakeConnection's echo writes to.
  EXPECT_DEATH(
      {
        FakeConnection conn;
        conn.echo = true;
        LogDestIpc& ipc = LogDestIpc::instance();
        ipc.setIpc(&conn);
        ipc.setPeerLevel(0);
        // Writes only wake the (fake) serving thread: the queue, with the
        // report's own lines, leaves through the report's flush.
        plat::setLogSetting("Assertion:ipc:0");
        ipc.write(0, "Test", "queued");
        PLAT_ASSERT(1 + 1 == 3);
      },
      "sent logMsg of");
}

}  // namespace
