/*
 * Tests the descriptor streams over pipes and Unix socket pairs: FdInStream's reads, end of
 * stream, time-outs, non-blocking checks and move, the descriptor limit of selectFd, and
 * FdOutStream's pending output, callbacks, write shutdown and write errors. Tests that read one
 * byte at a time call setCheckpoint after each byte so that a small buffer can drop what was
 * consumed. Recorder counts the notifications the output stream sends to its callback.
 */
#include "rdr/FdInStream.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <cerrno>
#include <string>
#include <vector>

#include "plat/Exception.h"
#include "plat/Time.h"
#include "rdr/Exceptions.h"

namespace {

// A descriptor set to -1 counts as already closed, so after closeWrite the destructor does not
// close the write end a second time.
struct Pipe {
  Pipe() { EXPECT_EQ(pipe2(fds, O_CLOEXEC), 0); }
  ~Pipe() {
    for (int fd : fds)
      if (fd >= 0)
        close(fd);
  }
  void closeWrite() {
    close(fds[1]);
    fds[1] = -1;
  }
  int fds[2];
};

int64_t nowMs() { return plat::getMonotonicTime() / 10000; }

TEST(FdInStream, ReadsDataThenEndOfStream) {
  Pipe p;
  ASSERT_EQ(write(p.fds[1], "abc", 3), 3);
  // With the write end closed, the reader gets end of file after the three bytes instead of
  // waiting for more.
  p.closeWrite();
  rdr::FdInStream in(p.fds[0], 2);  // a tiny buffer: every byte is a refill
  std::string got;
  for (int i = 0; i < 3; i++) {
    got += static_cast<char>(in.readU8());
    in.setCheckpoint();  // the reader releases what it consumed
  }
  EXPECT_EQ(got, "abc");
  try {
    in.readU8();
    FAIL();
  } catch (const rdr::EndOfStream& e) {
    EXPECT_STREQ(e.message(), "End of IO stream");
  }
}

TEST(FdInStream, BlockingReadTimesOut) {
  Pipe p;
  fcntl(p.fds[0], F_SETFL, O_NONBLOCK);  // as every descriptor of an FdIo
  rdr::FdInStream in(p.fds[0]);
  in.timeoutMs = 100;
  int64_t start = nowMs();
  try {
    in.readU8();
    FAIL();
  } catch (const plat::TimedOut& e) {
    EXPECT_STREQ(e.message(), "Timed out");
    EXPECT_STREQ(e.typeName(), "TimedOut");
  }
  EXPECT_GE(nowMs() - start, 100);
  in.timedOut = true;
  // A byte is now ready, so the failure that follows comes from timedOut alone and not from
  // waiting.
  ASSERT_EQ(write(p.fds[1], "x", 1), 1);
  EXPECT_THROW(in.readU8(), plat::TimedOut) << "after the owner's time-out every read fails at once";
}

TEST(FdInStream, NonBlockingReadOnIdlePipeReportsNoData) {
  Pipe p;
  fcntl(p.fds[0], F_SETFL, O_NONBLOCK);
  rdr::FdInStream in(p.fds[0]);
  in.setNonBlocking(true);
  // On an empty pipe the non-blocking check for one byte returns false instead of throwing or
  // waiting.
  EXPECT_FALSE(in.check(false, 1));
  ASSERT_EQ(write(p.fds[1], "y", 1), 1);
  EXPECT_TRUE(in.check(false, 1));
  EXPECT_EQ(in.readU8(), 'y');
}

TEST(FdInStream, MoveTakesTheDescriptor) {
  Pipe p;
  int fd = dup(p.fds[0]);
  rdr::FdInStream a(fd);
  a.ownsFd = true;
  a.timeoutMs = 5;
  rdr::FdInStream b(std::move(a));
  EXPECT_EQ(a.getFd(), -1);
  EXPECT_EQ(b.getFd(), fd);
  EXPECT_EQ(b.timeoutMs, 5);
  EXPECT_TRUE(b.ownsFd);
}

TEST(SelectFd, RefusesDescriptorsSelectCannotWatch) {
  try {
    // Descriptor 1024 lies beyond what an fd_set holds in common builds, and selectFd reports it
    // as a SystemException with EMFILE.
    rdr::selectFd(1024, 0, true, false);
    FAIL();
  } catch (const plat::SystemException& e) {
    EXPECT_EQ(e.error(), EMFILE);
    EXPECT_EQ(std::string(e.message()).rfind("select: ", 0), 0u);
  }
  Pipe p;
  // With a zero wait, an empty read end is not readable while a fresh write end is writable.
  EXPECT_FALSE(rdr::selectFd(p.fds[0], 0, true, false));
  EXPECT_TRUE(rdr::selectFd(p.fds[1], 0, false, true));
}

struct Recorder : rdr::FdOutStream::Callback {
  void outputBlocked(rdr::FdOutStream*, bool blocked) override { (blocked ? blockedCalls : flowingCalls)++; }
  void writeShutdown(rdr::FdOutStream*) override { shutdowns++; }
  int blockedCalls = 0, flowingCalls = 0, shutdowns = 0;
};

TEST(FdOutStream, NonBlockingWriterKeepsTheRestPendingAndReportsBlocking) {
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, sv), 0);
  int small = 4096;
  // A small socket send buffer lets the 300000 bytes fill the socket quickly, so the non-blocking
  // writer must keep data pending.
  setsockopt(sv[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  Recorder rec;
  {
    rdr::FdOutStream out(sv[0], 1 << 20);
    out.callback = &rec;
    out.setLazy(true);
    std::vector<char> data(300000, 'z');
    out.writeBytes(data.data(), static_cast<int>(data.size()));
    out.flush();
    // flush leaves bytes pending instead of waiting, and the callback has been told both that
    // output blocked and that it flowed again.
    EXPECT_GT(out.unflushedBytes(), 0);
    EXPECT_GT(rec.blockedCalls, 0);
    EXPECT_GT(rec.flowingCalls, 0);
    EXPECT_GE(out.bufferSize(), 16384);
    // Drain the reader and flush what is left with waiting.
    std::vector<char> sink(65536);
    size_t total = 0;
    while (total < data.size()) {
      ssize_t n = read(sv[1], sink.data(), sink.size());
      if (n > 0)
        total += static_cast<size_t>(n);
      out.flushAll(false);
    }
    EXPECT_EQ(total, data.size());
    EXPECT_EQ(out.unflushedBytes(), 0);
    out.callback = nullptr;
  }
  close(sv[0]);
  close(sv[1]);
}

TEST(FdOutStream, ShutdownAfterFlushEndsTheReadersData) {
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
  Recorder rec;
  rdr::FdOutStream out(sv[0]);
  out.callback = &rec;
  const char* text = "Permissions=alice:s";
  out.writeBytes(text, static_cast<int>(strlen(text)));
  out.flush();
  // Shutting down the write side after the flush makes the peer see end of stream once it has read
  // the text, and notifies the callback exactly once.
  EXPECT_TRUE(out.shutdownWrite());
  EXPECT_EQ(rec.shutdowns, 1);
  rdr::FdInStream in(sv[1]);
  std::string got;
  try {
    while (true) {
      got += static_cast<char>(in.readU8());
      in.setCheckpoint();
    }
  } catch (const rdr::EndOfStream&) {
  }
  EXPECT_EQ(got, text);
  out.callback = nullptr;
  close(sv[0]);
  close(sv[1]);
}

TEST(FdOutStream, WriteToAClosedPeerIsAWriteError) {
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
  close(sv[1]);
  // Ignoring SIGPIPE turns a write to the closed peer into an EPIPE error instead of a signal that
  // would end the test process.
  signal(SIGPIPE, SIG_IGN);
  rdr::FdOutStream out(sv[0]);
  out.writeU8('x');
  try {
    out.flush();
    FAIL();
  } catch (const plat::SystemException& e) {
    EXPECT_EQ(e.error(), EPIPE);
    EXPECT_EQ(std::string(e.message()).rfind("write: ", 0), 0u);
  }
  // The test does not close sv[0] itself; ownsFd leaves that to the stream.
  out.ownsFd = true;
}

}  // namespace
