/*
 * Tests io::MsgIpc, which carries named messages over an accepted Io: each message is one framed
 * OutStreamV4 message whose body begins with its name as a one-byte-length string. Readers
 * register for a name, or for the null name to get the rest; the Owner callback vetoes names per
 * direction and hears of drops and errors. Most tests feed bytes built by message() through a
 * MemIo and read synchronously with readMessage, readAll or readUntil. MsgIpcOnSocket reads from a
 * real socket through an FdSelectManager loop, and the last test exchanges messages with a forked
 * child.
 */
#include "io/MsgIpc.h"

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "IoTestUtil.h"
#include "io/FdIo.h"
#include "plat/LogCapture.h"
#include "rdr/Exceptions.h"
#include "rdr/MemOutStream.h"

namespace {

using iotest::MemIo;
using iotest::thrownMessage;

// One named message as it travels: a framed message of the name as a short
// string and the body.
std::string message(const std::string& name, const std::string& body = "") {
  rdr::MemOutStream mem;
  rdr::OutStreamV4 out(&mem);
  out.startMsg();
  // The length goes in a single byte, so a name must be shorter than 256 bytes.
  out.writeU8(static_cast<rdr::u8>(name.size()));
  out.writeBytes(name.data(), static_cast<int>(name.size()));
  out.writeBytes(body.data(), static_cast<int>(body.size()));
  out.endMsg(false);
  return rdrtest::contents(mem);
}

struct Owner : io::MsgIpc::Callback {
  void msgIpcChanged(io::MsgIpc&) override { changed++; }
  // Returns false only for the name stored for that direction, letting a test refuse exactly one
  // outgoing and one incoming name.
  bool msgAllowed(io::MsgIpc&, const char* name, bool outgoing) override {
    return (outgoing ? refusedOut : refusedIn) != name;
  }
  void msgIpcError(io::MsgIpc&) override { errors++; }

  int changed = 0, errors = 0;
  std::string refusedOut, refusedIn;
};

// Reads its messages' bodies to the end, committing each piece, so that a
// body larger than the connection's buffer passes; onMsg may replace that.
struct Reader : io::MsgIpc::Reader {
  bool handleMsg(io::MsgIpc& channel, const char* name, rdr::InStream& in) override {
    if (onMsg)
      return onMsg(channel, name, in);
    // atEnd marks the end of this message's body; when the buffer is empty, check fetches more.
    // setCheckpoint commits each piece, so if a later check blocks and MsgIpc calls again, nothing
    // is delivered twice.
    while (!in.atEnd()) {
      if (in.nUnread() == 0)
        in.check(true, 1);
      partial.append(reinterpret_cast<const char*>(in.getPtr()), static_cast<size_t>(in.nUnread()));
      in.advance(in.nUnread());
      in.setCheckpoint();
    }
    received.push_back(std::string(name) + ":" + partial);
    partial.clear();
    return true;
  }
  void ipcChanged(io::MsgIpc&) override { changed++; }

  std::vector<std::string> received;
  // Kept as a member because a blocked read leaves handleMsg by exception and the next call
  // carries on with the same body.
  std::string partial;
  int changed = 0;
  std::function<bool(io::MsgIpc&, const char*, rdr::InStream&)> onMsg;
};

TEST(MsgIpc, PingWithAnEmptyBodyIsOneFramedMessageOfItsName) {
  Owner owner;
  io::MsgIpc ipc(&owner, "test", true, false);
  MemIo* mem = new MemIo("");
  ipc.ioAccept(io::IoOwner(mem));
  ipc.writeMsg("ping").endMsg(true);
  // The bytes are compared both literally and against message(), so a bare name with an empty body
  // is exactly the helper's framing.
  EXPECT_EQ(mem->written(), std::string("\x80\x05\x04ping", 7));
  EXPECT_EQ(mem->written(), message("ping"));
}

TEST(MsgIpc, ReadersGetTheirMessagesAndTheNullNameGetsTheRest) {
  Owner owner;
  io::MsgIpc ipc(&owner, "test", true, false);
  Reader hello, rest;
  ipc.addReader("hello", &hello);
  // A null name registers the catch-all; addReader also sets the reader's ipc back-pointer.
  ipc.addReader(nullptr, &rest);
  EXPECT_EQ(hello.ipc, &ipc);
  MemIo* mem = new MemIo(message("hello", "world") + message("other", "x") + message("hello"));
  ipc.ioAccept(io::IoOwner(mem));
  // Accepting a connection tells each registered reader once.
  EXPECT_EQ(hello.changed, 1);
  EXPECT_EQ(rest.changed, 1);
  ipc.readAll();
  EXPECT_EQ(hello.received, (std::vector<std::string>{"hello:world", "hello:"}));
  EXPECT_EQ(rest.received, (std::vector<std::string>{"other:x"}));
  // lastName is the third message read.
  EXPECT_EQ(ipc.lastName(), "hello");
}

TEST(MsgIpc, UnreadBodiesAreSkipped) {
  Owner owner;
  io::MsgIpc ipc(&owner, "test", true, false);
  Reader partial;
  // Reads one byte and returns true, leaving 69999 bytes unread; MsgIpc must skip them so "after"
  // is parsed at the right place.
  partial.onMsg = [](io::MsgIpc&, const char*, rdr::InStream& in) {
    in.readU8();  // leaves the rest
    return true;
  };
  Reader after;
  ipc.addReader("big", &partial);
  ipc.addReader("after", &after);
  ipc.ioAccept(io::IoOwner(new MemIo(message("big", std::string(70000, 'b')) + message("after", "ok"))));
  ipc.readAll();
  EXPECT_EQ(after.received, (std::vector<std::string>{"after:ok"}));
}

TEST(MsgIpc, UnknownNamesAreLoggedOrDropTheConnectionWhenGarbage) {
  plat::LogCapture capture("Ipc", 30);
  Owner owner;
  io::MsgIpc ipc(&owner, "test", true, false);
  Reader known;
  ipc.addReader("known", &known);
  ipc.ioAccept(io::IoOwner(new MemIo(message("Junk") + message("known", "1"))));
  // "Junk" has no reader and there is no catch-all, so it is only logged and the connection stays;
  // the names in the loop below are instead treated as garbage.
  ipc.readMessage(nullptr);
  EXPECT_TRUE(capture.contains("test: Bad msg name 'Junk'"));
  EXPECT_TRUE(ipc.isConnected());
  ipc.readMessage(nullptr);
  EXPECT_EQ(known.received.size(), 1u);

  for (const std::string& garbage : {std::string("\x01garbage"), std::string("0"), std::string()}) {
    Owner owner2;
    io::MsgIpc other(&owner2, "other", true, false);
    Reader reader;
    other.addReader("known", &reader);
    bool shutDown = false;
    other.ioAccept(io::IoOwner(new MemIo(message(garbage) + message("known"), &shutDown)));
    // Garbage drops the connection and throws: the Io is shut down, the owner is told once and the
    // reader twice. With no streams left, a further read fails for the wrong state.
    EXPECT_EQ(thrownMessage([&] { other.readMessage(nullptr); }), "MsgIpc::readMessage: connection dropped");
    EXPECT_TRUE(shutDown);
    EXPECT_FALSE(other.isConnected());
    EXPECT_EQ(owner2.changed, 1);
    EXPECT_EQ(reader.changed, 2);  // connected, then dropped
    EXPECT_TRUE(reader.received.empty());
    EXPECT_EQ(thrownMessage([&] { other.readMessage(nullptr); }), "MsgIpc::readMessage: not in state startMsg");
  }
}

TEST(MsgIpc, GarbageIsOnlyLoggedWhenDroppingIsOff) {
  Owner owner;
  io::MsgIpc ipc(&owner, "test", true, false);
  // With dropping off, the garbage name is only logged and reading goes on to "known".
  ipc.dropOnGarbage = false;
  Reader known;
  ipc.addReader("known", &known);
  ipc.ioAccept(io::IoOwner(new MemIo(message("\x01") + message("known"))));
  ipc.readAll();
  EXPECT_TRUE(ipc.isConnected());
  EXPECT_EQ(known.received.size(), 1u);
}

TEST(MsgIpc, UnknownNamesCanBeAnsweredWithBadMsg) {
  Owner owner;
  io::MsgIpc ipc(&owner, "test", true, false);
  ipc.replyBadMsg = true;
  MemIo* mem = new MemIo(message("\x01what"));
  ipc.ioAccept(io::IoOwner(mem));
  ipc.readMessage(nullptr);
  EXPECT_TRUE(ipc.isConnected());
  // The badMsg body holds the offending name as a length-prefixed string: length 5, then the five
  // bytes of the name.
  EXPECT_EQ(mem->written(), message("badMsg", std::string("\x05\x01what", 6)));
}

TEST(MsgIpc, APeersBadMsgReportIsAnError) {
  plat::LogCapture capture("Ipc", 30);
  Owner owner;
  io::MsgIpc ipc(&owner, "test", true, false);
  Reader reader;
  ipc.addReader("after", &reader);
  // The escapes are written as separate literals because a hex escape would otherwise swallow the
  // following hex digit "f" or "b".
  ipc.ioAccept(io::IoOwner(new MemIo(message("badMsg", "\x03" "foo") + message("badMsg", "\x03" "bar") +
                                     message("after"))));
  // Each call consumes one badMsg and throws with the expected name, or <null>, and the reported
  // text; the third call then reads "after" normally.
  EXPECT_EQ(thrownMessage([&] { ipc.readMessage(nullptr); }),
            "MsgIpc: expected message <null>, peer reports bad msg: foo");
  EXPECT_TRUE(capture.contains("test: Peer reports bad msg: foo"));
  EXPECT_EQ(thrownMessage([&] { ipc.readMessage("after"); }),
            "MsgIpc: expected message after, peer reports bad msg: bar");
  ipc.readMessage("after");
  EXPECT_EQ(reader.received.size(), 1u);
}

TEST(MsgIpc, AnUnexpectedMessageFailsAndLeavesTheChannelReady) {
  Owner owner;
  io::MsgIpc ipc(&owner, "test", true, false);
  Reader reader;
  ipc.addReader(nullptr, &reader);
  ipc.ioAccept(io::IoOwner(new MemIo(message("first", "body") + message("second"))));
  // The unexpected "first" is consumed without being delivered, leaving "second" next in line.
  EXPECT_EQ(thrownMessage([&] { ipc.readMessage("second"); }), "MsgIpc: expected message second, got first");
  ipc.readMessage("second");
  EXPECT_EQ(reader.received, (std::vector<std::string>{"second:"}));
}

TEST(MsgIpc, ReadUntilSkipsToTheNamedMessage) {
  Owner owner;
  io::MsgIpc ipc(&owner, "test", true, false);
  Reader reader;
  ipc.addReader(nullptr, &reader);
  ipc.ioAccept(io::IoOwner(new MemIo(message("a") + message("b") + message("c") + message("d"))));
  // Each message is delivered up to and including "c"; "d" is left unread.
  ipc.readUntil("c");
  EXPECT_EQ(reader.received, (std::vector<std::string>{"a:", "b:", "c:"}));
}

TEST(MsgIpc, TheOwnerDecidesWhatMayBeSentAndReceived) {
  plat::LogCapture capture("Ipc", 30);
  Owner owner;
  owner.refusedOut = "secret";
  owner.refusedIn = "late";
  io::MsgIpc ipc(&owner, "test", true, false);
  Reader reader;
  ipc.addReader(nullptr, &reader);
  MemIo* mem = new MemIo(message("late", "x") + message("fine"));
  ipc.ioAccept(io::IoOwner(mem));
  // A refused outgoing name throws from writeMsg before anything is written; a refused incoming
  // one is logged and skipped.
  EXPECT_EQ(thrownMessage([&] { ipc.writeMsg("secret"); }), "MsgIpc::writeMsg: Message not currently allowed");
  EXPECT_TRUE(capture.contains("test: Message 'secret' not currently allowed"));
  EXPECT_EQ(mem->written(), "");
  ipc.readAll();
  EXPECT_TRUE(capture.contains("test: Message 'late' not currently allowed"));
  EXPECT_EQ(reader.received, (std::vector<std::string>{"fine:"}));
}

TEST(MsgIpc, MessagesWithoutAConnectionAreDiscarded) {
  plat::LogCapture capture("Ipc", 100);
  Owner owner;
  // The last constructor argument decides whether a message written without a connection is logged
  // as discarded.
  io::MsgIpc quiet(&owner, "quiet", false, false);
  quiet.writeMsg("one").endMsg(true);
  io::MsgIpc loud(&owner, "loud", false, true);
  loud.writeMsg("two").endMsg(true);
  EXPECT_FALSE(capture.contains("quiet: Discarding"));
  EXPECT_TRUE(capture.contains("loud: Discarding message 'two'"));
}

TEST(MsgIpc, AReaderRemovedWhileItReadsEndsItsMessage) {
  Owner owner;
  io::MsgIpc ipc(&owner, "test", true, false);
  Reader leaving, next;
  leaving.onMsg = [&](io::MsgIpc& channel, const char*, rdr::InStream&) {
    channel.removeReader(&leaving);
    return false;  // would ask to be called again, but is gone
  };
  ipc.addReader("leave", &leaving);
  ipc.addReader("next", &next);
  ipc.ioAccept(io::IoOwner(new MemIo(message("leave", "unread") + message("next"))));
  // The unread body of "leave" must be skipped so "next" is still parsed and delivered.
  ipc.readAll();
  EXPECT_EQ(leaving.ipc, nullptr);
  EXPECT_EQ(next.received.size(), 1u);
}

TEST(MsgIpc, ReadersLeaveOnEitherSidesDestruction) {
  Reader outlives;
  {
    Owner owner;
    io::MsgIpc ipc(&owner, "test", true, false);
    {
      // shortLived unregisters itself when it goes out of scope; destroying ipc later clears
      // outlives.ipc.
      Reader shortLived;
      ipc.addReader("a", &shortLived);
      ipc.addReader("b", &outlives);
    }
    ipc.ioAccept(io::IoOwner(new MemIo(message("a") + message("b"))));
    ipc.readAll();  // "a" is unknown now: logged, not delivered anywhere
    EXPECT_EQ(outlives.received.size(), 1u);
  }
  EXPECT_EQ(outlives.ipc, nullptr);
}

TEST(MsgIpc, ReleaseAndDisconnectLeaveTheChannelWithoutStreams) {
  Owner owner;
  io::MsgIpc ipc(&owner, "test", true, false);
  Reader reader;
  ipc.addReader(nullptr, &reader);
  bool shutDown = false;
  MemIo* mem = new MemIo(message("a", "xyz") + message("b"), &shutDown);
  ipc.ioAccept(io::IoOwner(mem));
  // releaseIo returns the Io unshut and leaves no streams; accepting it again resumes at message
  // "a".
  io::IoOwner back = ipc.releaseIo();
  EXPECT_EQ(back.get(), mem);
  EXPECT_FALSE(shutDown);
  EXPECT_EQ(thrownMessage([&] { ipc.readMessage(nullptr); }), "MsgIpc::readMessage: not in state startMsg");
  ipc.ioAccept(std::move(back));
  ipc.readMessage(nullptr);
  ipc.disconnect(true);
  EXPECT_TRUE(shutDown);
  // Only the first disconnect tells the owner; the second finds nothing connected.
  EXPECT_EQ(owner.changed, 1);
  ipc.disconnect(true);
  EXPECT_EQ(owner.changed, 1);
}

// A socket pair: the test's MsgIpc on one end, raw bytes written to the other.
struct SocketPeer : iotest::SocketPair {
  io::IoOwner takeIo() { return io::IoOwner(new io::FdIo(fds[0], true, false, -1, -1, true)); }
  void send(const std::string& bytes) { EXPECT_EQ(write(fds[1], bytes.data(), bytes.size()), ssize_t(bytes.size())); }
};

// A channel read from the loop, with raw bytes sent by the test's peer.
class MsgIpcOnSocket : public ::testing::Test {
protected:
  // The reader is added before accepting, so it is registered when the first bytes arrive.
  void connect(const char* readerName) {
    ipc.addReader(readerName, &reader);
    ipc.ioAccept(peer.takeIo());
  }

  io::FdSelectManager mgr;
  Owner owner;
  io::MsgIpc ipc{&owner, "test", false, false};
  Reader reader;
  SocketPeer peer;
};

TEST_F(MsgIpcOnSocket, MessagesArrivingInPiecesAreDeliveredOnce) {
  connect(nullptr);
  std::string bytes = message("piece", std::string(5000, 'p')) + message("whole", "w");
  // 701-byte chunks cut headers and bodies at arbitrary points, and events are processed between
  // sends, so the 5000-byte body arrives over about eight reads yet must be delivered once and
  // whole.
  for (size_t at = 0; at < bytes.size(); at += 701) {
    peer.send(bytes.substr(at, 701));
    mgr.processEvents(5);
  }
  EXPECT_TRUE(iotest::runUntil(mgr, [&] { return reader.received.size() == 2; }));
  EXPECT_EQ(reader.received[0], "piece:" + std::string(5000, 'p'));
  EXPECT_EQ(reader.received[1], "whole:w");
}

TEST_F(MsgIpcOnSocket, AReaderAskingForMoreIsCalledAgainWithTheSameMessage) {
  int calls = 0;
  std::string got;
  reader.onMsg = [&](io::MsgIpc&, const char*, rdr::InStream& in) {
    calls++;
    // check(false, 4) returns false without throwing when fewer than four body bytes are buffered;
    // returning false asks MsgIpc to call again with the same message once more bytes come. The
    // first send holds back two body bytes, so got stays empty.
    if (!in.check(false, 4))
      return false;
    rdr::u8 bytes[4];
    in.readBytes(bytes, 4);
    got.assign(reinterpret_cast<char*>(bytes), 4);
    return true;
  };
  connect("four");
  std::string bytes = message("four", "abcd");
  peer.send(bytes.substr(0, bytes.size() - 2));
  EXPECT_TRUE(iotest::runUntil(mgr, [&] { return calls >= 1; }));
  mgr.processEvents(20);
  EXPECT_EQ(got, "");
  int before = calls;
  peer.send(bytes.substr(bytes.size() - 2));
  EXPECT_TRUE(iotest::runUntil(mgr, [&] { return got == "abcd"; }));
  EXPECT_GT(calls, before);
}

TEST_F(MsgIpcOnSocket, APeerSendingGarbageIsDroppedCleanly) {
  connect("known");
  // Raw bytes that do not form an acceptable message; the channel must disconnect, telling the
  // owner once and delivering nothing.
  peer.send(std::string("\x80\x03\x02\x00\x07", 5));
  EXPECT_TRUE(iotest::runUntil(mgr, [&] { return !ipc.isConnected(); }));
  EXPECT_EQ(owner.changed, 1);
  EXPECT_TRUE(reader.received.empty());
}

TEST_F(MsgIpcOnSocket, AMessageCutByThePeerClosingIsAnError) {
  connect(nullptr);
  std::string bytes = message("cut", "0123456789");
  // Eight bytes leave the message incomplete, so the peer's close mid-message counts as one error
  // and one change.
  peer.send(bytes.substr(0, 8));
  mgr.processEvents(10);
  peer.closePeer();
  EXPECT_TRUE(iotest::runUntil(mgr, [&] { return !ipc.isConnected(); }));
  EXPECT_EQ(owner.errors, 1);
  EXPECT_EQ(owner.changed, 1);
  EXPECT_TRUE(reader.received.empty());
}

// The child of the round trip: answers every "ping" with a "pong" carrying the
// same body, until "bye".
[[noreturn]] void echoChild(int fd) {
  // status becomes 0 only once "bye" ends the loop; any plat::Exception is printed and the exit
  // code stays 1.
  int status = 1;
  try {
    struct Echo : io::MsgIpc::Reader {
      bool handleMsg(io::MsgIpc& channel, const char* name, rdr::InStream& in) override {
        if (std::string(name) == "bye") {
          done = true;
          return true;
        }
        rdr::MemOutStream body;
        while (!in.atEnd()) {
          if (in.nUnread() == 0)
            in.check(true, 1);
          body.writeBytes(in.getPtr(), in.nUnread());
          in.advance(in.nUnread());
          in.setCheckpoint();
        }
        // Echoes the gathered body back under the name "pong".
        rdr::OutStreamV4& out = channel.writeMsg("pong");
        out.writeBytes(body.data(), body.length());
        out.endMsg(true);
        return true;
      }
      bool done = false;
    } echo;
    Owner owner;
    io::MsgIpc ipc(&owner, "child", true, false);
    ipc.addReader("ping", &echo);
    ipc.addReader("bye", &echo);
    ipc.ioAccept(io::IoOwner(new io::FdIo(fd, true, false, 5000, 5000, false)));
    // readMessage is called in a loop until the reader sees "bye".
    while (!echo.done)
      ipc.readMessage(nullptr);
    status = 0;
  } catch (const plat::Exception& e) {
    fprintf(stderr, "child: %s\n", e.message());
  }
  // _exit ends the forked child without running atexit handlers or static destructors inherited
  // from the test process.
  _exit(status);
}

TEST(MsgIpc, NamedMessagesMakeARoundTripBetweenTwoProcesses) {
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The child closes the parent's end and never returns from echoChild.
    close(sv[0]);
    echoChild(sv[1]);
  }
  // The parent closes the child's end, so the child's exit shows here as the peer closing.
  close(sv[1]);

  io::FdSelectManager mgr;
  Owner owner;
  io::MsgIpc ipc(&owner, "parent", false, false);
  Reader pongs;
  ipc.addReader("pong", &pongs);
  ipc.ioAccept(io::IoOwner(new io::FdIo(sv[0], true, false, -1, -1, true)));
  // The empty, short and 70000-byte bodies cover no payload and one spread over many reads in both
  // directions.
  std::vector<std::string> bodies{"", "short", std::string(70000, 'z')};
  for (const std::string& body : bodies) {
    rdr::OutStreamV4& out = ipc.writeMsg("ping");
    out.writeBytes(body.data(), static_cast<int>(body.size()));
    out.endMsg(true);
  }
  EXPECT_TRUE(iotest::runUntil(mgr, [&] { return pongs.received.size() == bodies.size(); }, 10000));
  ASSERT_EQ(pongs.received.size(), bodies.size());
  for (size_t i = 0; i < bodies.size(); i++)
    EXPECT_EQ(pongs.received[i], "pong:" + bodies[i]) << i;
  // "bye" lets the child leave its loop and exit with 0; waitpid collects that status before the
  // parent sees the connection end.
  ipc.writeMsg("bye").endMsg(true);
  int status = -1;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(iotest::runUntil(mgr, [&] { return !ipc.isConnected(); }));
}

}  // namespace
