#include "io/Ipc.h"

#include "plat/Exception.h"
#include "plat/LogSrc.h"
#include "rdr/BufferedInStream.h"
#include "rdr/Exceptions.h"
#include "rdr/OutStream.h"

namespace io {

namespace detail {

plat::LogSrc& ipcLog() {
  static plat::LogSrc log("Ipc");
  return log;
}

}  // namespace detail

namespace {

// Created before main like every other log source.
plat::LogSrc& vlog = detail::ipcLog();

}  // namespace

Ipc::Ipc(const char* name, Callback* callback, bool paused)
    : name_(name ? name : ""), callback_(callback), paused_(paused) {}

Ipc::~Ipc() { disconnect(); }

void Ipc::setCheckpointMode(bool on) {
  if (auto* buffered = dynamic_cast<rdr::BufferedNonBlockableInStream*>(in_))
    buffered->setNonBlocking(on);
}

void Ipc::ioAccept(IoOwner io) {
  if (io_) {
    vlog.error("%s: already connected, refusing %s", name(), io->getName());
    return;  // the holder shuts the newcomer down
  }
  io_ = std::move(io);
  io_.flush = false;
  io_.tellHandler = false;
  in_ = io_->in;
  out_ = io_->out ? io_->out : &nullOut_;
  if (!paused_)
    io_->setHandler(this, true);
  setCheckpointMode(!paused_);
}

void Ipc::setPaused(bool paused) {
  paused_ = paused;
  if (!io_)
    return;
  io_->setHandler(paused ? nullptr : this, true);
  setCheckpointMode(!paused);
}

void Ipc::forget() {
  in_ = nullptr;
  out_ = &nullOut_;
}

IoOwner Ipc::releaseIo() {
  if (!io_)
    return {};
  io_->setHandler(nullptr, false);
  forget();
  return std::move(io_);
}

void Ipc::disconnect() {
  if (!io_)
    return;
  IoOwner io = std::move(io_);
  forget();
  if (flushOnClose) {
    try {
      io->out->flush();
    } catch (const plat::Exception& e) {
      vlog.debug("%s: %s", name(), e.message());
    }
  }
  // Shut down with this channel still attached: the connection stops telling
  // it anything and goes away without writing what is pending.
  io.flush = false;
  io.tellHandler = false;
  io.reset();
}

void Ipc::ioReadable(Io&) {
  try {
    callback_->ipcReadable(*this);
  } catch (const rdr::BlockException&) {
    // the rest arrives later
  } catch (const plat::Exception& e) {
    vlog.debug("%s: %s", name(), e.message());
    callback_->ipcError(*this, e);
    if (io_) {
      disconnect();
      callback_->ipcClosed(*this);
    }
  }
}

void Ipc::ioClosed(Io&) {
  // The connection deletes itself after this call.
  io_.release();
  forget();
  callback_->ipcClosed(*this);
}

}  // namespace io
