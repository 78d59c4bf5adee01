// Listening for incoming connections: the acceptor that takes each new
// connection, the listener interface, and io::FdListener, which accepts from a
// listening descriptor inside the select loop and marks every connection it
// hands on "incoming".
#pragma once

#include "io/FdHandler.h"
#include "io/Io.h"
#include "plat/Timer.h"

namespace io {

class FdManager;

class IoAcceptor {
public:
  virtual ~IoAcceptor() = default;
  // Takes over a new connection.
  virtual void ioAccept(IoOwner io) = 0;
};

class Listener {
public:
  virtual ~Listener() = default;
  // Connections are accepted only while an acceptor is attached (null
  // detaches it).
  virtual void setAcceptor(IoAcceptor* acceptor) = 0;
  // The next pending connection, or an empty holder.
  virtual IoOwner acceptIo() = 0;
};

class FdListener : public Listener, public plat::Timer::Callback, public FdHandler {
public:
  // Told of the descriptor manager's fifth event kind, which no manager of
  // this system raises.
  class OtherHandler {
  public:
    virtual ~OtherHandler() = default;
    virtual void handleOther(FdListener& listener) = 0;
  };

  // Owns fd (or none: -1); prepares the process for descriptor I/O.
  explicit FdListener(int fd);
  ~FdListener() override;

  // Registers with the thread's descriptor manager while an acceptor is
  // attached; the descriptor is non-blocking meanwhile and blocking otherwise.
  void setAcceptor(IoAcceptor* acceptor) override;
  // Whether the descriptor is watched for connections. Turning it on also
  // looks for connections that queued meanwhile, at once.
  void setListening(bool listening);
  bool isListening() const { return listening_; }
  bool setOtherHandler(OtherHandler* handler);
  // Waits up to timeoutMs (negative: no limit) for a pending connection.
  bool waitReadable(int timeoutMs);

  IoAcceptor* acceptor() const { return acceptor_; }

  void handleReadable() override;
  void handleOther() override;
  void managerDestroyed() override;
  bool handleTimeout(plat::Timer* timer) override;

protected:
  FdManager* manager_ = nullptr;
  IoAcceptor* acceptor_ = nullptr;
  OtherHandler* otherHandler_ = nullptr;
  bool listening_ = true;
  plat::Timer pauseTimer_{this};
};

}  // namespace io
