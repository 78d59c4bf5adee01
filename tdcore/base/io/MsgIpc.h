// io::MsgIpc: named messages over one connection. Every message is one
// framed message (rdr::OutStreamV4) that starts with its name as a short
// string; the body belongs to the reader registered for that name. Names the
// receiver does not know are logged (and, when they look like garbage, end the
// connection) or answered with "badMsg".
#pragma once

#include <map>
#include <optional>
#include <string>

#include "io/Ipc.h"
#include "rdr/FramedInStream.h"
#include "rdr/FramedOutStream.h"

namespace io {

class MsgIpc : public IoAcceptor, public Ipc::Callback {
public:
  // The owner of the channel.
  class Callback {
  public:
    virtual ~Callback() = default;
    // The connection came or went.
    virtual void msgIpcChanged(MsgIpc& ipc) = 0;
    // Whether `name` may be sent (outgoing) or received now.
    virtual bool msgAllowed(MsgIpc& /*ipc*/, const char* /*name*/, bool /*outgoing*/) { return true; }
    virtual void msgIpcError(MsgIpc& /*ipc*/) {}
  };

  class Reader {
  public:
    // Leaves the channel it is registered with.
    virtual ~Reader();
    // The body of message `name` is read from `in`; true when the message
    // has been consumed, false to be called again with the same message when
    // more data has arrived.
    virtual bool handleMsg(MsgIpc& ipc, const char* name, rdr::InStream& in) = 0;
    virtual void ipcChanged(MsgIpc& /*ipc*/) {}
    // The channel is going away.
    virtual void ipcDestroyed(MsgIpc& ipc);

    // The channel this reader reads from.
    MsgIpc* ipc = nullptr;
  };

  MsgIpc(Callback* owner, const char* name, bool paused, bool logDiscards);
  // Every reader still registered is removed and told ipcDestroyed.
  ~MsgIpc() override;
  MsgIpc(const MsgIpc&) = delete;
  MsgIpc& operator=(const MsgIpc&) = delete;

  void ioAccept(IoOwner io) override;

  // Starts message `name` and writes its name; the caller writes the body and
  // ends it with endMsg. A name the owner refuses throws plat::Exception
  // "MsgIpc::writeMsg: Message not currently allowed".
  rdr::OutStreamV4& writeMsg(const char* name);
  // "badMsg" with `name` as its body, flushed.
  void sendBadMsg(const char* name);

  // Registers (or replaces) the reader of `name`; a null name receives every
  // message that has no reader of its own.
  void addReader(const char* name, Reader* reader);
  // Removes every registration of `reader`.
  void removeReader(Reader* reader);

  // Reads until one whole message has been handled. With an expected name
  // another message throws plat::Exception "MsgIpc: expected message %s,
  // got %s"; the channel is ready for the next message afterwards.
  void readMessage(const char* expectedName);
  // readMessage until a message named `name` has been handled.
  void readUntil(const char* name);
  // readMessage until the input ends.
  void readAll();

  // Hands the connection back without shutting it down.
  IoOwner releaseIo();
  // Drops the connection; with notify the owner hears of it.
  void disconnect(bool notify);

  bool isConnected() const { return ipc_.isConnected(); }
  Ipc& ipc() { return ipc_; }
  rdr::FramedInStream& inStream() { return msgIn_; }
  rdr::OutStreamV4& outStream() { return msgOut_; }
  // The name of the message read last.
  const std::string& lastName() const { return msgName_; }

  void ipcReadable(Ipc& ipc) override;
  void ipcClosed(Ipc& ipc) override;
  void ipcError(Ipc& ipc, const plat::Exception& e) override;

  bool replyBadMsg = false;
  bool disconnectOnDestroy = false;
  // An unregistered name whose first byte is below 'A' drops the connection.
  bool dropOnGarbage = true;

private:
  using Step = bool (MsgIpc::*)();
  using Key = std::optional<std::string>;

  // The reading state machine; each step returns whether it made progress.
  bool waitMsg();
  bool readName();
  bool dispatch();
  bool endMsg();
  bool runStep();
  void endOpenMessage();
  void waitForInput();
  void streamsGone();
  void tellReadersChanged();

  Ipc ipc_;
  Callback* owner_;
  rdr::InStreamV4 msgIn_;
  rdr::OutStreamV4 msgOut_;
  Step stateFn_;
  std::map<Key, Reader*> readers_;
  Reader* current_ = nullptr;
  std::optional<std::string> expectedName_;
  std::string msgName_;
  bool logDiscards_;
};

}  // namespace io
