/*
 * Launches a child joined to the parent by one socket pair and drives the parent's end: it reads
 * the child's whole output, pumps input while draining output, or hands the connection to a
 * callback from a zero timer. Launches that need elevation as non-root go to the
 * LaunchWithNamedPipe built over this object's own config. A non-elevated start keeps its
 * LaunchProcess in process_ so that waitForChild can collect the exit status later. Dropping
 * process_ never waits for the child, because the constructor raises detach level 0 to 1.
 */
#include "os/LaunchWithPipe.h"

#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "io/FdIo.h"
#include "os/LaunchWithNamedPipe.h"
#include "os/SocketUtil.h"
#include "plat/Exception.h"
#include "plat/LogSrc.h"
#include "rdr/Exceptions.h"
#include "rdr/InStream.h"
#include "rdr/MemOutStream.h"
#include "rdr/NullOutStream.h"
#include "rdr/OutStream.h"

namespace os {

namespace {

plat::LogSrc vlog("LaunchWithPipe");

// Writes data to the socket as it takes it, reading and dropping whatever the
// child writes meanwhile. False when the child stopped taking input (it closed
// its end or went away).
bool pumpInput(int fd, const uint8_t* data, size_t len) {
  // Holds output the child writes while input is pending; it is thrown away, so a child blocked on
  // full output cannot stall the send.
  char sink[16384];
  bool peerOpen = true;
  while (len > 0) {
    // MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE. MSG_DONTWAIT makes a full
    // socket return EAGAIN, so the loop can drain through select.
    ssize_t n = send(fd, data, len, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      data += n;
      len -= static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      vlog.debug("input not taken: %s", plat::SystemException("send", errno).str());
      return false;
    }
    if (fd >= FD_SETSIZE)
      throw plat::SystemException("select", EMFILE);
    fd_set readSet, writeSet;
    FD_ZERO(&readSet);
    FD_ZERO(&writeSet);
    // Once the child has closed its end, the descriptor would stay readable and select would spin,
    // so from then on only writability is waited for.
    if (peerOpen)
      FD_SET(fd, &readSet);
    FD_SET(fd, &writeSet);
    if (select(fd + 1, &readSet, &writeSet, nullptr, nullptr) < 0) {
      if (errno == EINTR)
        continue;
      throw plat::SystemException("select", errno);
    }
    if (peerOpen && FD_ISSET(fd, &readSet)) {
      ssize_t r = recv(fd, sink, sizeof sink, MSG_DONTWAIT);
      if (r == 0)
        peerOpen = false;  // the child closed its end: the next send fails
      else if (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
        return false;
    }
  }
  return true;
}

}  // namespace

// cfg_ is declared before namedPipe_, so it is already built when its address is handed over.
LaunchWithPipe::LaunchWithPipe(const LaunchProcess::Config& cfg)
    : cfg_(cfg), namedPipe_(std::make_unique<LaunchWithNamedPipe>(&cfg_)) {
  if (cfg_.dl == 0)
    cfg_.dl = 1;
}

LaunchWithPipe::~LaunchWithPipe() {
  timerDeferredIo_.reset();
  timer_.stop();
  process_.reset();
  namedPipe_.reset();
}

bool LaunchWithPipe::elevated() const { return cfg_.elevate && geteuid() != 0; }

io::IoOwner LaunchWithPipe::start() {
  if (elevated())
    return namedPipe_->launchAndWait();
  PLAT_ASSERT(!cfg_.pipeFds.empty());
  // Example: with pipeFds {0, 1} and no stdioPipe, the args gain "0" and then argsAfterFd.
  if (!cfg_.stdioPipe)
    cfg_.args.push_back(std::to_string(cfg_.pipeFds[0]));
  cfg_.args.insert(cfg_.args.end(), cfg_.argsAfterFd.begin(), cfg_.argsAfterFd.end());
  LaunchProcess::Config cfg = cfg_;
  cfg.childHook = nullptr;
  // A child held from an earlier start goes to the background reaper.
  process_.reset();
  // The process is held in a local until the launch returns; if launchWithSocketPipe throws, the
  // process is destroyed here and process_ stays empty.
  auto process = std::make_unique<LaunchProcess>(cfg);
  io::IoOwner io = process->launchWithSocketPipe(cfg_.pipeFds);
  process_ = std::move(process);
  return io;
}

std::optional<int> LaunchWithPipe::waitForChild(int timeoutMs) {
  if (!process_ || process_->pid() < 0)
    return std::nullopt;
  int status = 0;
  try {
    if (!process_->wait(&status, timeoutMs))
      return std::nullopt;
  } catch (const plat::Exception& e) {
    // Reaped elsewhere (SIGCHLD ignored, say): its end is unknown.
    vlog.debug("waiting for %s: %s", cfg_.programName(), e.str());
    process_.reset();
    return std::nullopt;
  }
  process_.reset();
  return status;
}

void LaunchWithPipe::copyAllInput(io::Io& io, rdr::OutStream& out) {
  rdr::InStream& in = *io.in;
  try {
    for (;;) {
      // Flushing first makes spaceLeft measure room the sink can really take; a sink still at zero
      // after a flush counts as full.
      out.flush();
      int space = out.spaceLeft();
      if (space == 0)
        throw rdr::OutStreamFull();
      if (in.nUnread() == 0 && !in.check(true, 1))
        break;
      int n = std::min(space, in.nUnread());
      if (n == 0)
        break;
      out.writeBytes(in.getPtr(), n);
      in.advance(n);
      in.setCheckpoint();
    }
  } catch (const rdr::EndOfStream&) {
  } catch (const rdr::EndOfMsg&) {
  } catch (const rdr::OutStreamFull&) {
    vlog.debug("output sink full: the rest of the child's output is dropped");
  }
}

void LaunchWithPipe::readAllOutput(rdr::OutStream& out) {
  io::IoOwner io = start();
  try {
    copyAllInput(*io, out);
  } catch (const plat::Exception& e) {
    vlog.debug("reading %s: %s", cfg_.programName(), e.str());
    throw;
  }
}

plat::String LaunchWithPipe::readOutput(bool stripTrailingNewline) {
  rdr::MemOutStream out(256, 0);
  readAllOutput(out);
  std::string text(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(out.length()));
  // Example: "abc\n\n" becomes "abc\n"; only one newline is dropped.
  if (stripTrailingNewline && !text.empty() && text.back() == '\n')
    text.pop_back();
  return plat::String::copy(text.c_str(), static_cast<int>(text.size()));
}

void LaunchWithPipe::runWithInput(int len, const uint8_t* data) {
  io::IoOwner io = start();
  auto& fdIo = static_cast<io::FdIo&>(*io);
  // A negative length sends nothing but still shuts the write direction and drains the output.
  if (len < 0)
    len = 0;
  // This sends on the raw descriptor, past the io's out stream, which is why that stream must hold
  // no unflushed bytes before its write shutdown.
  if (!pumpInput(fdIo.fdOut().getFd(), data, static_cast<size_t>(len)))
    return;
  PLAT_ASSERT(io->out->unflushedBytes() == 0);
  bool shut = false;
  try {
    shut = io->out->shutdownWrite();
  } catch (const plat::Exception& e) {
    vlog.debug("%s", e.str());
  }
  if (!shut)
    return;
  rdr::NullOutStream sink;
  try {
    // Reads to the end of the stream, so the call returns only after the child has closed its end.
    copyAllInput(*io, sink);
  } catch (const plat::Exception& e) {
    vlog.debug("%s", e.str());
  }
}

void LaunchWithPipe::startAsync(LaunchWithPipeCallback* cb) {
  callback_ = cb;
  if (elevated()) {
    namedPipe_->startAsync(cb);
    return;
  }
  // Only one asynchronous start may be pending: the held io must have reached the callback first.
  PLAT_ASSERT(!timerDeferredIo_);
  timerDeferredIo_ = start();
  // Nobody asks how an asynchronous child ended.
  process_.reset();
  timer_.start(0);
}

bool LaunchWithPipe::handleTimeout(plat::Timer*) {
  // Moving the io into a local empties timerDeferredIo_; whatever the callback leaves in the local
  // is shut down when it goes out of scope.
  io::IoOwner io(std::move(timerDeferredIo_));
  if (callback_)
    callback_->launchComplete(io);
  return false;
}

}  // namespace os
