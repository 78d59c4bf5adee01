/*
 * Carries named messages over one Ipc connection, which calls back into this object. Input is read
 * through a framed stream with checkpoints. A state machine of member pointers runs waitMsg,
 * readName, dispatch and endMsg in turn, then goes back to waitMsg. Either ipcReadable drives it
 * from connection events, or readMessage drives it in a blocking loop that waits on the
 * descriptor. Readers sit in a map keyed by optional name, where nullopt is the catch-all, and are
 * told whenever the connection comes or goes.
 */
#include "io/MsgIpc.h"

#include <set>

#include "plat/Exception.h"
#include "plat/LogSrc.h"
#include "rdr/Exceptions.h"
#include "rdr/FdInStream.h"

namespace io {

namespace {

// Sent back for an unknown name; an incoming one with no reader ends the read with an error.
const char kBadMsg[] = "badMsg";

plat::LogSrc& vlog() { return detail::ipcLog(); }

}  // namespace

MsgIpc::Reader::~Reader() {
  if (ipc)
    ipc->removeReader(this);
}

void MsgIpc::Reader::ipcDestroyed(MsgIpc& channel) {
  if (ipc == &channel)
    ipc = nullptr;
}

// ipc_ is declared first, so it exists here; the framed streams start on its null input and its
// null output stream.
MsgIpc::MsgIpc(Callback* owner, const char* name, bool paused, bool logDiscards)
    : ipc_(name, this, paused),
      owner_(owner),
      msgIn_(ipc_.in()),
      msgOut_(&ipc_.out()),
      stateFn_(&MsgIpc::waitMsg),
      logDiscards_(logDiscards) {}

MsgIpc::~MsgIpc() {
  // Takes the first entry each time, because removeReader erases every entry of that reader; the
  // reader leaves the map before it is told.
  while (!readers_.empty()) {
    Reader* reader = readers_.begin()->second;
    removeReader(reader);
    reader->ipcDestroyed(*this);
  }
  if (disconnectOnDestroy)
    disconnect(false);
}

void MsgIpc::tellReadersChanged() {
  // Iteration restarts after every call because the map may have changed; the set ensures a reader
  // registered under several names is told once, and the loop ends after a pass finds nobody
  // untold.
  std::set<Reader*> told;
  // A reader may change the registrations while it is told.
  for (bool again = true; again;) {
    again = false;
    for (auto& [name, reader] : readers_) {
      if (told.insert(reader).second) {
        reader->ipcChanged(*this);
        again = true;
        break;
      }
    }
  }
}

void MsgIpc::ioAccept(IoOwner io) {
  bool wasConnected = ipc_.isConnected();
  ipc_.ioAccept(std::move(io));
  // A refused newcomer leaves the current connection and its state untouched.
  if (wasConnected)
    return;
  msgIn_.setUnderlying(ipc_.in());
  msgOut_.setUnderlying(&ipc_.out());
  stateFn_ = &MsgIpc::waitMsg;
  current_ = nullptr;
  tellReadersChanged();
}

rdr::OutStreamV4& MsgIpc::writeMsg(const char* name) {
  if (owner_ && !owner_->msgAllowed(*this, name, true)) {
    vlog().info("%s: Message '%s' not currently allowed", ipc_.name(), name);
    throw plat::Exception("MsgIpc::writeMsg: Message not currently allowed");
  }
  // Without a connection the message still goes to the null output stream.
  if (logDiscards_ && !ipc_.isConnected())
    vlog().debug("%s: Discarding message '%s'", ipc_.name(), name);
  msgOut_.startMsg();
  msgOut_.writeShortString(name);
  return msgOut_;
}

void MsgIpc::sendBadMsg(const char* name) {
  rdr::OutStreamV4& os = writeMsg(kBadMsg);
  os.writeShortString(name);
  os.endMsg(true);
}

void MsgIpc::addReader(const char* name, Reader* reader) {
  PLAT_ASSERT(reader);
  // A null name maps to nullopt, which is a different key from the empty string.
  readers_[name ? Key(name) : Key()] = reader;
  reader->ipc = this;
}

void MsgIpc::removeReader(Reader* reader) {
  for (auto it = readers_.begin(); it != readers_.end();) {
    if (it->second == reader)
      it = readers_.erase(it);
    else
      ++it;
  }
  // A reader removed in the middle of its message leaves the rest of that message to endMsg, which
  // skips it.
  if (current_ == reader) {
    current_ = nullptr;
    if (stateFn_ == &MsgIpc::dispatch)
      stateFn_ = &MsgIpc::endMsg;
  }
  if (reader->ipc == this)
    reader->ipc = nullptr;
}

bool MsgIpc::waitMsg() {
  if (!msgIn_.startMsg(false))
    return false;
  stateFn_ = &MsgIpc::readName;
  return true;
}

bool MsgIpc::readName() {
  // A message too short to hold a name counts as one with the empty name.
  msgName_ = msgIn_.atEnd() ? std::string() : msgIn_.readShortStdString(false);
  const char* name = msgName_.c_str();
  // "badMsg" passes this check, so the peer's report is logged and thrown below instead.
  if (expectedName_ && *expectedName_ != msgName_ && msgName_ != kBadMsg)
    throw plat::Exception(1, "MsgIpc: expected message %s, got %s", expectedName_->c_str(), name);
  // An exact-name reader wins; otherwise the catch-all takes the message.
  auto it = readers_.find(Key(msgName_));
  if (it == readers_.end())
    it = readers_.find(Key());
  if (it != readers_.end()) {
    current_ = it->second;
    stateFn_ = &MsgIpc::dispatch;
    return true;
  }
  if (msgName_ == kBadMsg) {
    std::string reported = msgIn_.readShortStdString(false);
    vlog().info("%s: Peer reports bad msg: %s", ipc_.name(), reported.c_str());
    throw plat::Exception(1, "MsgIpc: expected message %s, peer reports bad msg: %s",
                          expectedName_ ? expectedName_->c_str() : "<null>", reported.c_str());
  }
  if (replyBadMsg) {
    sendBadMsg(name);
  } else {
    vlog().info("%s: Bad msg name '%s'", ipc_.name(), name);
    // For example, an empty name or "1x" ('1' is below 'A') drops the connection, while "Foo" is
    // only skipped.
    if (dropOnGarbage && (msgName_.empty() || static_cast<unsigned char>(msgName_[0]) < 'A')) {
      // After this, stateFn_ is null and the caller's loop stops because the connection is gone.
      disconnect(true);
      return true;
    }
  }
  stateFn_ = &MsgIpc::endMsg;
  return true;
}

bool MsgIpc::dispatch() {
  const char* name = msgName_.c_str();
  if (owner_ && !owner_->msgAllowed(*this, name, false)) {
    vlog().info("%s: Message '%s' not currently allowed", ipc_.name(), name);
    current_ = nullptr;
    stateFn_ = &MsgIpc::endMsg;
    return true;
  }
  Reader* reader = current_;
  // The checkpoint set after readName sits at the body's start, so when this returns false the
  // rewind gives the reader the same body again.
  bool done = reader->handleMsg(*this, name, msgIn_);
  // The reader may have removed itself or dropped the connection meanwhile.
  if (stateFn_ != &MsgIpc::dispatch || current_ != reader)
    return true;
  if (!done)
    return false;
  current_ = nullptr;
  stateFn_ = &MsgIpc::endMsg;
  return true;
}

void MsgIpc::endOpenMessage() {
  // Only an open message is skipped and closed, so this is harmless between messages.
  if (msgIn_.inMsg()) {
    msgIn_.skipRestOfMsg();
    msgIn_.endMsg();
  }
}

bool MsgIpc::endMsg() {
  endOpenMessage();
  stateFn_ = &MsgIpc::waitMsg;
  return true;
}

bool MsgIpc::runStep() {
  // stateFn_ is null between streamsGone and the next ioAccept.
  PLAT_ASSERT(stateFn_);
  return (this->*stateFn_)();
}

void MsgIpc::ipcReadable(Ipc&) {
  while (ipc_.isConnected()) {
    bool progressed;
    try {
      progressed = runStep();
    } catch (const rdr::BlockException&) {
      // The rest of the message has not arrived: the step runs again from the
      // last commit.
      msgIn_.rewindToCheckpoint();
      return;
    }
    if (!ipc_.isConnected())
      return;
    if (!progressed) {
      msgIn_.rewindToCheckpoint();
      return;
    }
    // Commits each finished step, so a later rewind repeats only the step that was cut short.
    msgIn_.setCheckpoint();
  }
}

// The step needs more than the buffer holds: wait for the descriptor.
void MsgIpc::waitForInput() {
  auto* fdIn = dynamic_cast<rdr::FdInStream*>(ipc_.in());
  if (!fdIn)
    throw rdr::BlockException();
  // Waits with the stream's own timeout; expiry throws plat::TimedOut.
  if (!rdr::selectFd(fdIn->getFd(), fdIn->timeoutMs, true, false))
    throw plat::TimedOut();
}

void MsgIpc::readMessage(const char* expectedName) {
  // Starts only between messages; it then runs until the state machine is back at waitMsg, so
  // exactly one message is handled, endMsg included.
  if (stateFn_ != &MsgIpc::waitMsg)
    throw plat::Exception("MsgIpc::readMessage: not in state startMsg");
  expectedName_ = expectedName ? std::optional<std::string>(expectedName) : std::nullopt;
  try {
    do {
      bool progressed;
      try {
        progressed = runStep();
      } catch (const rdr::BlockException&) {
        progressed = false;
      }
      // A reader or readName may have dropped the connection, which leaves stateFn_ null.
      if (!ipc_.isConnected())
        throw plat::Exception("MsgIpc::readMessage: connection dropped");
      if (!progressed) {
        msgIn_.rewindToCheckpoint();
        waitForInput();
        continue;
      }
      msgIn_.setCheckpoint();
    } while (stateFn_ != &MsgIpc::waitMsg);
  } catch (const plat::Exception& e) {
    vlog().info("%s: %s", ipc_.name(), e.message());
    // Skips the rest of the open message and resets the state, so the next readMessage starts on a
    // fresh message before the error is rethrown.
    if (ipc_.isConnected()) {
      try {
        endOpenMessage();
      } catch (const plat::Exception& skipError) {
        vlog().error("%s: skip error: %s", ipc_.name(), skipError.message());
      }
      current_ = nullptr;
      stateFn_ = &MsgIpc::waitMsg;
    }
    expectedName_.reset();
    throw;
  }
  expectedName_.reset();
}

void MsgIpc::readUntil(const char* name) {
  do {
    readMessage(nullptr);
  } while (msgName_ != (name ? name : ""));
}

void MsgIpc::readAll() {
  try {
    for (;;)
      readMessage(nullptr);
  } catch (const rdr::EndOfStream&) {
  }
}

void MsgIpc::streamsGone() {
  // Output falls back to the Ipc's null stream, since the Ipc has already forgotten its
  // connection.
  msgIn_.setUnderlying(nullptr);
  msgOut_.setUnderlying(&ipc_.out());
  stateFn_ = nullptr;
  current_ = nullptr;
}

IoOwner MsgIpc::releaseIo() {
  try {
    endOpenMessage();
  } catch (const plat::Exception& e) {
    // The connection is handed over where the message stands.
    vlog().error("%s: releaseIo: %s", ipc_.name(), e.message());
  }
  IoOwner io = ipc_.releaseIo();
  streamsGone();
  return io;
}

void MsgIpc::disconnect(bool notify) {
  bool wasConnected = ipc_.isConnected();
  ipc_.disconnect();
  streamsGone();
  // Readers and the owner are told only when a connection was actually dropped.
  if (!wasConnected)
    return;
  tellReadersChanged();
  if (notify && owner_)
    owner_->msgIpcChanged(*this);
}

void MsgIpc::ipcClosed(Ipc&) {
  // Ipc has already released the connection; the owner hears of it without being asked.
  streamsGone();
  tellReadersChanged();
  if (owner_)
    owner_->msgIpcChanged(*this);
}

void MsgIpc::ipcError(Ipc&, const plat::Exception&) {
  // Ipc disconnects and calls ipcClosed after this returns, if it is still connected.
  if (owner_)
    owner_->msgIpcError(*this);
}

}  // namespace io
