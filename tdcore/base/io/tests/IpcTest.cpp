/*
 * Tests io::Ipc, a channel that holds at most one accepted Io, attaches itself as that Io's read
 * handler unless paused, and passes readiness to a Callback. A read exception from the callback
 * becomes an ipcError report, a log line and a disconnect, except a BlockException. Most tests use
 * iotest::MemIo, whose handler, readWanted, shut-down flag and flush counter show what Ipc did to
 * it. The last test drives a real socket pair through an FdSelectManager loop.
 */
#include "io/Ipc.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "IoTestUtil.h"
#include "io/FdIo.h"
#include "plat/LogCapture.h"
#include "rdr/Exceptions.h"

namespace {

using iotest::MemIo;

// Counts every notification and keeps each error message, so a test can check exactly how often
// Ipc called back; onRead lets a test do the reading that an owner would.
struct Callback : io::Ipc::Callback {
  void ipcReadable(io::Ipc& ipc) override {
    readable++;
    if (onRead)
      onRead(ipc);
  }
  void ipcClosed(io::Ipc&) override { closed++; }
  void ipcError(io::Ipc&, const plat::Exception& e) override { errors.push_back(e.message()); }

  int readable = 0, closed = 0;
  std::vector<std::string> errors;
  // When empty, readable events are only counted and nothing is read.
  std::function<void(io::Ipc&)> onRead;
};

TEST(Ipc, WithoutAConnectionOutputGoesNowhere) {
  Callback cb;
  io::Ipc ipc("chan", &cb, false);
  EXPECT_FALSE(ipc.isConnected());
  EXPECT_EQ(ipc.in(), nullptr);
  // out() still returns a stream with no connection, so writing and flushing must not throw.
  ipc.out().writeBytes("dropped", 7);
  ipc.out().flush();
  EXPECT_STREQ(ipc.name(), "chan");
  ipc.disconnect();  // nothing to do
}

TEST(Ipc, AcceptedConnectionIsReadUnlessPaused) {
  Callback cb;
  io::Ipc ipc("chan", &cb, false);
  // The IoOwner takes ownership; the raw pointer is kept only to inspect the MemIo afterwards.
  MemIo* mem = new MemIo("x");
  ipc.ioAccept(io::IoOwner(mem));
  EXPECT_TRUE(ipc.isConnected());
  EXPECT_EQ(mem->handler, &ipc);
  EXPECT_TRUE(mem->readWanted);
  EXPECT_EQ(ipc.in(), mem->in);
  EXPECT_EQ(&ipc.out(), mem->out);
  // Stands in for the Io turning readable; Ipc is expected to forward it to ipcReadable.
  mem->readable();
  EXPECT_EQ(cb.readable, 1);

  // Pausing detaches Ipc as handler so no read events arrive; resuming attaches it again.
  ipc.setPaused(true);
  EXPECT_EQ(mem->handler, nullptr);
  ipc.setPaused(false);
  EXPECT_EQ(mem->handler, &ipc);

  // Built paused (last argument true), so accepting must not attach the handler at all.
  io::Ipc paused("paused", &cb, true);
  MemIo* other = new MemIo("");
  paused.ioAccept(io::IoOwner(other));
  EXPECT_EQ(other->handler, nullptr);
}

TEST(Ipc, ASecondConnectionIsRefused) {
  plat::LogCapture capture("Ipc", 0);
  Callback cb;
  io::Ipc ipc("chan", &cb, false);
  MemIo* first = new MemIo("");
  ipc.ioAccept(io::IoOwner(first));
  bool secondShutDown = false;
  // The refused MemIo sets secondShutDown when it is shut down, while the first connection stays
  // current.
  ipc.ioAccept(io::IoOwner(new MemIo("", &secondShutDown)));
  EXPECT_TRUE(secondShutDown);
  EXPECT_EQ(ipc.io(), first);
  EXPECT_TRUE(capture.contains("chan: already connected, refusing <mem>"));
}

TEST(Ipc, ReadErrorsAreReportedAndDropTheConnection) {
  plat::LogCapture capture("Ipc", 100);
  Callback cb;
  // readU32 needs four bytes but only "ab" is there, so the read throws; Ipc must report it, log
  // it under the channel name, shut the Io down and call ipcClosed.
  cb.onRead = [](io::Ipc& ipc) { ipc.in()->readU32(); };  // more than there is
  io::Ipc ipc("chan", &cb, false);
  bool shutDown = false;
  MemIo* mem = new MemIo("ab", &shutDown);
  ipc.ioAccept(io::IoOwner(mem));
  mem->readable();
  ASSERT_EQ(cb.errors.size(), 1u);
  EXPECT_EQ(cb.errors[0], "End of in-memory input stream");
  EXPECT_TRUE(capture.contains("chan: End of in-memory input stream"));
  EXPECT_TRUE(shutDown);
  EXPECT_EQ(cb.closed, 1);
  EXPECT_FALSE(ipc.isConnected());
}

TEST(Ipc, WouldBlockIsNotAnError) {
  Callback cb;
  // A BlockException only means more data is needed, so no error is reported and the connection
  // stays.
  cb.onRead = [](io::Ipc&) { throw rdr::BlockException(); };
  io::Ipc ipc("chan", &cb, false);
  MemIo* mem = new MemIo("");
  ipc.ioAccept(io::IoOwner(mem));
  mem->readable();
  EXPECT_TRUE(cb.errors.empty());
  EXPECT_TRUE(ipc.isConnected());
}

TEST(Ipc, ReleasedConnectionIsHandedBackWhole) {
  Callback cb;
  io::Ipc ipc("chan", &cb, false);
  bool shutDown = false;
  MemIo* mem = new MemIo("", &shutDown);
  ipc.ioAccept(io::IoOwner(mem));
  // releaseIo hands the Io back without shutting it down; shutdown happens only when the returned
  // owner is reset.
  io::IoOwner back = ipc.releaseIo();
  EXPECT_EQ(back.get(), mem);
  EXPECT_EQ(mem->handler, nullptr);
  EXPECT_FALSE(shutDown);
  EXPECT_FALSE(ipc.isConnected());
  EXPECT_EQ(ipc.in(), nullptr);
  back.reset();
  EXPECT_TRUE(shutDown);
}

TEST(Ipc, DisconnectFlushesOnlyWhenAsked) {
  for (bool flushOnClose : {false, true}) {
    Callback cb;
    io::Ipc ipc("chan", &cb, false);
    ipc.flushOnClose = flushOnClose;
    bool shutDown = false;
    int flushes = 0;
    ipc.ioAccept(io::IoOwner(new MemIo("", &shutDown, &flushes)));
    ipc.disconnect();
    EXPECT_TRUE(shutDown);
    EXPECT_EQ(flushes, flushOnClose ? 1 : 0);
    // A disconnect asked for by this side does not call ipcClosed.
    EXPECT_EQ(cb.closed, 0);
    EXPECT_FALSE(ipc.isConnected());
  }
}

TEST(Ipc, PeerClosingTellsTheCallback) {
  io::FdSelectManager mgr;
  iotest::SocketPair pair;
  Callback cb;
  std::string got;
  // The loop ends only by an exception from check: when the socket has nothing more for now, which
  // Ipc ignores, or once the peer has closed. setCheckpoint commits each byte so a later call does
  // not read it again.
  cb.onRead = [&](io::Ipc& ipc) {
    for (;;) {
      if (ipc.in()->nUnread() == 0)
        ipc.in()->check(true, 1);
      got.push_back(static_cast<char>(ipc.in()->readU8()));
      ipc.in()->setCheckpoint();
    }
  };
  io::Ipc ipc("chan", &cb, false);
  ipc.ioAccept(io::IoOwner(new io::FdIo(pair.fds[0], true, false, -1, -1, true)));
  ASSERT_EQ(write(pair.fds[1], "hello", 5), 5);
  EXPECT_TRUE(iotest::runUntil(mgr, [&] { return got == "hello"; }));
  // After the peer closes, the next read reaches end of stream; the test expects one error report
  // followed by ipcClosed.
  pair.closePeer();
  EXPECT_TRUE(iotest::runUntil(mgr, [&] { return cb.closed == 1; }));
  EXPECT_FALSE(ipc.isConnected());
  ASSERT_EQ(cb.errors.size(), 1u);
  EXPECT_EQ(cb.errors[0], "End of IO stream");
}

}  // namespace
