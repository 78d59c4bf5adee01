/*
 * Forks and runs a program described by a Config. childDup_ maps each child descriptor number to
 * the parent descriptor that will become it, and parentFds_ holds parent-side ends that the child
 * must close. launch() resolves and rewrites the arguments, merges the environment and forks, once
 * or twice depending on the detach level. runChild arranges descriptors and calls execve. Any
 * failure before exec is written to an error pipe and thrown again in the parent by readErrorPipe.
 * The helpers further down all plan descriptors first and then call launch.
 */
#include "os/LaunchProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "io/FdIo.h"
#include "os/AppInfo.h"
#include "os/FdCloser.h"
#include "os/LockFile.h"
#include "os/ProcessMonitor.h"
#include "os/ProgramSearch.h"
#include "os/SignalHandler.h"
#include "os/SocketUtil.h"
#include "plat/CmdLine.h"
#include "plat/Exception.h"
#include "plat/File.h"
#include "plat/LogSrc.h"
#include "rdr/Exceptions.h"
#include "rdr/MemOutStream.h"

extern char** environ;

namespace os {

namespace {

plat::LogSrc vlog("LaunchProcess");

// Null until Elevate installs one; launch then throws "Elevation is not supported" when elevation
// is needed.
LaunchProcess::ElevationProvider elevationProvider = nullptr;

bool isAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

// Blocks the signals the signal handler serves from before the fork until the
// parent has heard from the child, so that no handler runs in the child
// before it has reset them.
class HandledSignalsBlock {
public:
  // The signals are blocked before the fork, so one arriving between fork and reset cannot run
  // this process's handler in the child.
  HandledSignalsBlock() { SignalHandler::instance()->blockHandled(blocker_); }
  ~HandledSignalsBlock() { SignalHandler::restore(blocker_); }
  HandledSignalsBlock(const HandledSignalsBlock&) = delete;
  HandledSignalsBlock& operator=(const HandledSignalsBlock&) = delete;

  // In the child: the handled signals back to their default actions, then the
  // mask the parent had.
  void resetInChild() {
    SignalHandler::resetToDefault(blocker_);
    SignalHandler::restore(blocker_);
  }

private:
  SignalBlocker blocker_;
};

// Reads a descriptor to its end; false when a read failed (errno kept).
bool readToEnd(int fd, std::string& out) {
  char buffer[4096];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      out.append(buffer, static_cast<size_t>(n));
    } else if (n == 0) {
      return true;
    } else if (errno != EINTR) {
      return false;
    }
  }
}

}  // namespace

// The child's stdin and stdout are pipe ends, it inherits the environment, and closeFrom -1 leaves
// its other descriptors open.
LaunchProcess::Config LaunchProcess::Config::stdioExchange(std::vector<std::string> args) {
  Config cfg;
  cfg.args = std::move(args);
  cfg.dl = 1;
  cfg.elevate = false;
  cfg.pipeFds = {0, 1};
  cfg.stdioPipe = true;
  cfg.clearEnv = false;
  cfg.closeFrom = -1;
  return cfg;
}

void LaunchProcess::setElevationProvider(ElevationProvider provider) { elevationProvider = provider; }

LaunchProcess::LaunchProcess(const Config& cfg) : cfg_(cfg) {}

LaunchProcess::~LaunchProcess() {
  if (cfg_.dl == 1 && child_.pid() >= 0) {
    try {
      // An exited child is reaped here; one still running with dl 1 is handed to detachPid instead
      // of being waited for.
      if (!child_.poll(nullptr, WNOHANG))
        detachPid(child_.release());
    } catch (const plat::Exception& e) {
      vlog.error("%s", e.str());
    }
  }
  // Planned descriptors that launch never consumed are closed here.
  closePlanned();
}

void LaunchProcess::closePlanned() {
  for (const auto& [childFd, fd] : childDup_)
    close(fd);
  childDup_.clear();
}

// setChildFd takes ownership of fd; a different descriptor already planned for the same child
// number is closed.
void LaunchProcess::setChildFd(int childFd, int fd) {
  auto i = childDup_.find(childFd);
  if (i != childDup_.end() && i->second != fd)
    close(i->second);
  childDup_[childFd] = fd;
}

void LaunchProcess::openForChild(bool readOnly, int childFd, const char* path, bool append) {
  if (readOnly) {
    setChildFd(childFd, plat::fileOpenFd(path, O_RDONLY, 0600));
    return;
  }
  // What the child writes goes to a new file, to a regular file of this
  // user's own with one link (truncated only after that check) or to a
  // character device such as /dev/null; a link, FIFO, hard link or another
  // user's file planted at the name throws plat::PathRefused, untouched.
  int fd = plat::fileTryOpenOwnRegular(path, O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC), 0600,
                                       plat::kOpenAllowCharDevice);
  if (fd < 0)
    throw plat::SystemExceptionFmt("fileOpenFd(%s)", errno, path ? path : "(null)");
  setChildFd(childFd, fd);
}

void LaunchProcess::redirectStdoutToFile(const char* path, bool append) {
  openForChild(false, 1, path, append);
  // stderr gets its own duplicate of the same open file, so both streams share one file offset.
  redirectDup2(1, 2);
}

void LaunchProcess::redirectDup2(int fromChildFd, int toChildFd) {
  auto& childDup = childDup_;
  auto i = childDup.find(fromChildFd);
  PLAT_ASSERT_MSG(i != childDup.end(), "redirectDup2: fd %d not redirected", fromChildFd);
  // F_DUPFD_CLOEXEC gives each planned number its own descriptor, so closePlanned closes each of
  // them once.
  int fd = fcntl(i->second, F_DUPFD_CLOEXEC, 0);
  if (fd < 0)
    throw plat::SystemException("dup", errno);
  setChildFd(toChildFd, fd);
}

int LaunchProcess::keepOwnNumber(int fd, int parentEnd) {
  // A descriptor that keeps its number in the child must not take the number
  // of a descriptor already planned for the child.
  if (!childDup_.count(fd))
    return fd;
  // Example: with planned keys {0,1,5} and childEnd 5, the end is moved to 6 or higher, above the
  // highest planned key.
  int moved = fcntl(fd, F_DUPFD_CLOEXEC, childDup_.rbegin()->first + 1);
  int err = errno;
  close(fd);
  if (moved < 0) {
    // The parent end is dropped too, so a failed move leaks neither end of the pair.
    parentFds_.erase(parentEnd);
    close(parentEnd);
    throw plat::SystemException("dup", err);
  }
  return moved;
}

int LaunchProcess::makePipe(bool parentWrites, int* childFd) {
  int fds[2];
  io::pipeNoInherit(fds);
  int parentEnd = parentWrites ? fds[1] : fds[0];
  int childEnd = parentWrites ? fds[0] : fds[1];
  parentFds_.insert(parentEnd);
  // A negative *childFd means the child gets the end under its own number, which is then written
  // back to the caller.
  if (*childFd < 0)
    childEnd = keepOwnNumber(childEnd, parentEnd);
  if (*childFd < 0)
    *childFd = childEnd;
  setChildFd(*childFd, childEnd);
  return parentEnd;
}

int LaunchProcess::makeSocketPair(int* childFd) {
  int sv[2];
  io::socketPairNoInherit(sv);
  parentFds_.insert(sv[0]);
  if (*childFd < 0)
    sv[1] = keepOwnNumber(sv[1], sv[0]);
  if (*childFd < 0)
    *childFd = sv[1];
  setChildFd(*childFd, sv[1]);
  return sv[0];
}

// One socket pair serves every number: the child end sits at fds[0], and each later number gets a
// duplicate of it. The guard closes the parent end if a duplication throws. An empty list returns
// -1.
int LaunchProcess::setupSocketPipe(const std::vector<int>& fds) {
  if (fds.empty())
    return -1;
  int first = fds[0];
  int parentEnd = makeSocketPair(&first);
  FdCloser guard(parentEnd);
  for (size_t i = 1; i < fds.size(); i++)
    redirectDup2(first, fds[i]);
  return guard.release();
}

io::IoOwner LaunchProcess::launchWithSocketPipe(const std::vector<int>& fds) {
  ensureProcessForFds();
  FdCloser parentEnd(setupSocketPipe(fds));
  launch();
  // With no numbers requested, the child is still launched but an empty IoOwner is returned.
  if (parentEnd.fd() < 0)
    return {};
  return io::IoOwner(new io::FdIo(parentEnd.release(), true, false, -1, -1, true));
}

bool LaunchProcess::launch() {
  // A LaunchProcess launches only once.
  PLAT_ASSERT(!used_);
  const Config& cfg = cfg_;
  if (!cfg_.args.empty()) {
    if (cfg_.searchPath) {
      plat::String found = findInPath(cfg_.args[0].c_str(), true);
      if (!found)
        throw plat::SystemExceptionFmt("%s does not exist or is not executable", ENOENT, cfg_.args[0].c_str());
      if (cfg_.args[0] != found.get())
        cfg_.args[0] = found.get();
    }
    // After the optional path search, the program must be absolute. An empty args list forks
    // without exec.
    PLAT_ASSERT(isAbsolutePath(cfg.args[0]));
  }
  used_ = true;

  // Elevation is skipped when the effective uid is already 0.
  if (cfg_.elevate && geteuid() != 0) {
    if (!elevationProvider)
      throw plat::Exception("Elevation is not supported");
    elevationProvider(cfg_.args, cfg_.title ? cfg_.title->c_str() : nullptr);
  }

  if (cfg_.runAsUid != 0) {
    PLAT_ASSERT(getuid() == 0 && geteuid() == 0);
    // Example: runAsUid 1000 and args {"/bin/p","x"} give
    // {"/bin/p","-setuidhelper","1000","/bin/p","x"}, or this executable's path in front when
    // setuidViaSelf is set.
    std::string helper = cfg_.setuidViaSelf ? std::string(getExePath().c_str()) : cfg_.args.at(0);
    char uid[16];
    snprintf(uid, sizeof uid, "%u", cfg_.runAsUid);
    std::vector<std::string> args{helper, "-setuidhelper", uid};
    args.insert(args.end(), cfg_.args.begin(), cfg_.args.end());
    cfg_.args = std::move(args);
  }

  std::string commandLine;
  for (const std::string& arg : cfg_.args)
    plat::appendQuotedArg(commandLine, arg.c_str());
  vlog.debug("Launching %s", cfg_.args.empty() ? "(fork)" : commandLine.c_str());

  // argv points into cfg_.args, so those strings must not change between here and execve.
  std::vector<char*> argv;
  for (std::string& arg : cfg_.args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);

  // Entries in cfg_.env win over inherited ones, and names listed in unsetEnv are dropped.
  // Example: env {PATH=/x} with an inherited PATH and HOME gives PATH=/x and HOME from the
  // environment.
  std::map<std::string, std::string> env = cfg_.env;
  if (!cfg_.clearEnv) {
    for (char** e = environ; e && *e; e++) {
      const char* eq = strchr(*e, '=');
      if (!eq)
        continue;
      std::string name(*e, static_cast<size_t>(eq - *e));
      if (env.count(name) ||
          std::find(cfg_.unsetEnv.begin(), cfg_.unsetEnv.end(), name) != cfg_.unsetEnv.end())
        continue;
      env.emplace(std::move(name), eq + 1);
    }
  }
  std::vector<std::string> envStrings;
  envStrings.reserve(env.size());
  for (const auto& [name, value] : env)
    envStrings.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& entry : envStrings)
    envp.push_back(entry.data());
  envp.push_back(nullptr);

  // A child stdin or stdout with nothing planned is set to /dev/null.
  if (!childDup_.count(0))
    openForChild(true, 0, "/dev/null", false);
  if (!childDup_.count(1))
    openForChild(false, 1, "/dev/null", false);

  int errorFd = -1;
  // The write end keeps its own number in the child and is not cleared of close-on-exec in
  // runChild. A successful execve therefore closes it, and the parent reads end-of-file with an
  // empty report.
  FdCloser errorRead(makePipe(false, &errorFd));

  // The block lives until launch returns, which is after readErrorPipe has heard from the child.
  HandledSignalsBlock block;

  // Both lists are copied before the fork so that the child does not need to allocate.
  std::vector<int> parentFds(parentFds_.begin(), parentFds_.end());
  std::vector<std::pair<int, int>> pairs(childDup_.begin(), childDup_.end());

  const char* name = cfg_.programName();
  // Detach level 2 forks twice: the middle process calls setsid, forks, and exits, so the program
  // is not this process's child. Only the middle process is waited for, and an ECHILD result is
  // accepted.
  if (cfg_.dl == 2) {
    pid_t first = fork();
    if (first < 0)
      throw plat::SystemException("fork", errno);
    if (first == 0) {
      setsid();
      pid_t second = fork();
      if (second < 0)
        childFailed(errorFd, errno, "fork");
      if (second > 0)
        _exit(0);
      block.resetInChild();
      runChild(errorFd, pairs, parentFds, argv.data(), envp.data());
    }
    int rv;
    do {
      rv = waitpid(first, nullptr, 0);
    } while (rv < 0 && errno == EINTR);
    if (!(rv < 0 && errno == ECHILD))
      PLAT_ASSERT(rv > 0);
  } else {
    pid_t pid = fork();
    if (pid < 0)
      throw plat::SystemException("fork", errno);
    if (pid == 0) {
      block.resetInChild();
      runChild(errorFd, pairs, parentFds, argv.data(), envp.data());
    }
    // child_ records the pid for wait, monitor and the destructor.
    child_.set(pid, name);
  }

  // The parent's copies of the child-side descriptors, including the error pipe's write end, are
  // closed here. Without this, the read below would never see end-of-file.
  closePlanned();
  parentFds_.erase(errorFd);
  int readFd = errorRead.release();
  parentFds_.erase(readFd);
  FdCloser closeRead(readFd);
  readErrorPipe(readFd);
  return true;
}

void LaunchProcess::readErrorPipe(int fd) {
  std::string report;
  // A failed read is only logged; launch still returns true.
  if (!readToEnd(fd, report)) {
    vlog.error("%s", plat::SystemException("read", errno).str());
    return;
  }
  if (report.empty())
    return;
  int error = EIO;
  std::string text = "launch";
  // A report shorter than five bytes becomes EIO "launch". The length byte is clipped to the bytes
  // actually present. Example: 00 00 00 02 04 "dup2" throws SystemException("dup2", 2).
  if (report.size() >= 5) {
    const auto* b = reinterpret_cast<const unsigned char*>(report.data());
    error = static_cast<int>((uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3]);
    size_t n = std::min<size_t>(b[4], report.size() - 5);
    text.assign(report, 5, n);
  }
  // The child ends right after reporting: reap it now rather than leave it to
  // the detach level.
  try {
    child_.poll(nullptr, 0);
  } catch (const plat::Exception& e) {
    vlog.error("%s", e.str());
  }
  throw plat::SystemException(text.c_str(), error);
}

// Writes a record of the error as 4 bytes big-endian, a length byte and at most 255 bytes of text,
// then leaves through _exit. With no error pipe, the message goes to stderr instead.
void LaunchProcess::childFailed(int errorFd, int error, const char* text) {
  if (errorFd < 0) {
    fprintf(stderr, "%s error %s\n", text, strerror(error));
    _exit(1);
  }
  unsigned char record[5 + 255];
  size_t n = std::min<size_t>(strlen(text), 255);
  auto e = static_cast<uint32_t>(error);
  record[0] = static_cast<unsigned char>(e >> 24);
  record[1] = static_cast<unsigned char>(e >> 16);
  record[2] = static_cast<unsigned char>(e >> 8);
  record[3] = static_cast<unsigned char>(e);
  record[4] = static_cast<unsigned char>(n);
  memcpy(record + 5, text, n);
  ssize_t written = write(errorFd, record, 5 + n);
  (void)written;
  _exit(1);
}

void LaunchProcess::runChild(int errorFd, std::vector<std::pair<int, int>>& pairs, const std::vector<int>& parentFds,
                             char* const* argv, char* const* envp) {
  // Only the arrays made before the fork are used here: nothing is allocated
  // in the child.
  for (int fd : parentFds)
    close(fd);

  // pairs: (child descriptor, source descriptor)
  int highest = 0;
  // highest starts above every number in the plan, so a fresh number cannot collide with it.
  for (const auto& [target, source] : pairs)
    highest = std::max({highest, target, source});

  // A source that another pair targets is first moved above every number in use.
  for (size_t i = 0; i < pairs.size(); i++) {
    int source = pairs[i].second;
    bool targeted = false;
    for (size_t j = 0; j < pairs.size(); j++)
      targeted = targeted || (j != i && pairs[j].first == source);
    if (!targeted)
      continue;
    int fresh = highest + 1;
    struct stat st;
    while (fstat(fresh, &st) == 0)
      fresh++;
    if (dup2(source, fresh) < 0)
      childFailed(errorFd, errno, "dup2");
    if (fcntl(fresh, F_SETFD, FD_CLOEXEC) < 0)
      childFailed(errorFd, errno, "fcntl");
    highest = fresh;
    if (pairs[i].first == source)
      pairs[i].first = fresh;
    // The error pipe is tracked through such a move, so later failures are still reported on it.
    if (source == errorFd)
      errorFd = fresh;
    pairs[i].second = fresh;
  }
  for (const auto& [target, source] : pairs) {
    if (source != target && dup2(source, target) < 0)
      childFailed(errorFd, errno, "dup2");
  }
  // After the moves, no source is another pair's target, so closing a source never drops a
  // descriptor that was just placed. Targets lose close-on-exec, except the error pipe.
  for (const auto& [target, source] : pairs) {
    if (source != target)
      close(source);
    if (target != errorFd && fcntl(target, F_SETFD, 0) < 0)
      childFailed(errorFd, errno, "fcntl");
  }

  // The error pipe stays open so that a failing execve is still reported.
  if (cfg_.closeFrom >= 0) {
    if (errorFd < cfg_.closeFrom) {
      closeFdsFrom(cfg_.closeFrom);
    } else {
      for (int fd = cfg_.closeFrom; fd < errorFd; fd++)
        close(fd);
      closeFdsFrom(errorFd + 1);
    }
  }

  if (cfg_.childHook)
    cfg_.childHook->runInChild(*this, errorFd);

  // A fork-only launch ends here with status 0, which closes the error pipe with no report.
  if (!argv[0])
    _exit(0);

  restoreProcessForFds(true);
  execve(argv[0], argv, envp);
  int error = errno;
  char text[128];
  // The text is cut to 127 characters, and childFailed may cut it further to 255.
  snprintf(text, sizeof text, "execve(%s)", argv[0]);
  childFailed(errorFd, error, text);
}

bool LaunchProcess::wait(int* exitStatus, int timeoutMs) {
  if (child_.pid() < 0)
    throw plat::Exception("LaunchProcess: process detached or not started");
  int status = 0;
  // Returns false when timeoutMs runs out first. The raw status is converted by
  // exitStatusFromWait.
  if (!child_.waitFor(&status, timeoutMs))
    return false;
  if (exitStatus)
    *exitStatus = exitStatusFromWait(status);
  return true;
}

std::unique_ptr<ProcessMonitor> LaunchProcess::monitor(ProcessMonitor::Callback* cb) {
  if (child_.pid() < 0)
    throw plat::Exception("LaunchProcess: process detached or not started");
  const char* name = cfg_.programName();
  auto watcher = std::make_unique<ProcessMonitor>(child_.pid(), cb, name);
  // The monitor now owns the pid. dl is set to 2 so the destructor does not detach the child a
  // second time.
  child_.release();
  cfg_.dl = 2;
  return watcher;
}

void LaunchProcess::setDetachLevel(int dl) {
  const Config& cfg = cfg_;
  // The detach level can only rise. Reaching 2 with a live child hands it to detachPid at once.
  PLAT_ASSERT(dl >= cfg.dl);
  cfg_.dl = dl;
  if (dl == 2 && child_.pid() >= 0)
    detachPid(child_.release());
}

rdr::FdInStream LaunchProcess::readStdoutStream() {
  // The child's stderr is discarded, and its stdout becomes a pipe whose non-blocking read end the
  // returned stream owns.
  openForChild(false, 2, "/dev/null", false);
  int childFd = 1;
  FdCloser readEnd(makePipe(false, &childFd));
  setBlocking(readEnd.fd(), false);
  launch();
  rdr::FdInStream in(readEnd.release());
  in.ownsFd = true;
  return in;
}

plat::String LaunchProcess::runReadOutput(int* exitStatus, int timeoutMs) {
  rdr::MemOutStream out;
  {
    rdr::FdInStream in = readStdoutStream();
    // Only the end of the output ends the copy: a failed read throws rather
    // than pass part of the output off as all of it.
    try {
      for (;;) {
        if (in.nUnread() == 0)
          in.check(true, 1);
        int n = in.nUnread();
        out.writeBytes(in.getPtr(), n);
        in.advance(n);
        in.setCheckpoint();
      }
    } catch (const rdr::EndOfStream&) {
    } catch (const rdr::EndOfMsg&) {
    }
  }
  // The output is read to its end before waiting, so the child cannot block on a full pipe. A
  // timeout throws plat::TimedOut.
  if (!wait(exitStatus, timeoutMs))
    throw plat::TimedOut("Timed out waiting for process to exit");
  return out.takeString().data;
}

int LaunchProcess::runAndWait(const std::vector<std::string>& args) {
  Config cfg;
  cfg.args = args;
  cfg.dl = 0;
  cfg.searchPath = true;
  LaunchProcess process(cfg);
  // The child writes to this process's own stdout and reads stdin from /dev/null. dl 0 means it is
  // waited for with no timeout.
  process.setChildFd(1, dupNoInherit(1));
  process.openForChild(true, 0, "/dev/null", false);
  process.launch();
  int status = -1;
  process.wait(&status, -1);
  return status;
}

int LaunchProcess::launchDetachedWithInput(const std::vector<std::string>& args) {
  Config cfg;
  cfg.args = args;
  cfg.dl = 2;
  LaunchProcess process(cfg);
  int childFd = 0;
  // The caller owns the returned write end, and closing it gives the child's stdin end-of-file.
  FdCloser writeEnd(process.makePipe(true, &childFd));
  process.launch();
  return writeEnd.release();
}

void ensureStdFds() {
  int null = -1;
  for (int fd = 0; fd <= 2; fd++) {
    struct stat st;
    // Only a descriptor that fstat reports as EBADF (closed) is replaced.
    if (fstat(fd, &st) == 0 || errno != EBADF)
      continue;
    if (null < 0) {
      null = open("/dev/null", O_RDWR);
      if (null < 0)
        return;
    }
    // Example: with 0 closed, open returns 0 itself, so no dup2 is needed, and null is not closed
    // at the end because it is 2 or below.
    if (null != fd && dup2(null, fd) < 0)
      continue;
    setInheritableNoThrow(fd, true, false);
  }
  if (null > 2)
    close(null);
}

}  // namespace os
