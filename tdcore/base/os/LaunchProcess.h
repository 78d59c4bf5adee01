// Starting a child process: the program and its arguments, its environment,
// the descriptors it receives, how detached it runs, and set-up failures in
// the child reported back to the parent as exceptions.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "io/Io.h"
#include "os/PidCleanup.h"
#include "os/ProcessMonitor.h"
#include "plat/String.h"
#include "rdr/FdInStream.h"

namespace os {

class LaunchProcess;

// Runs in the child after its descriptors are set up and before the program
// is executed. errorFd is where a failure report goes (see LaunchProcess::
// childFailed).
class LaunchChildHook {
public:
  virtual ~LaunchChildHook() = default;
  virtual void runInChild(LaunchProcess& process, int errorFd) = 0;
};

class LaunchProcess {
public:
  struct Config {
    // The first entry is the program; empty means fork only.
    std::vector<std::string> args;
    // 0: waited for on destruction; 1: handed to the background reaper on
    // destruction; 2: started fully detached (double fork with setsid).
    int dl = 0;
    // Run the program with root privilege through the elevation command when
    // the effective uid is not 0.
    bool elevate = false;
    std::optional<std::string> title;
    // Inherited variables the child does not get.
    std::vector<std::string> unsetEnv;
    // Appended by LaunchWithPipe after the descriptor-number argument.
    std::vector<std::string> argsAfterFd;
    // Not 0: run through the set-uid helper as this user (root callers only).
    uint32_t runAsUid = 0;
    bool setuidViaSelf = true;
    // Set for the child; wins over inherited variables.
    std::map<std::string, std::string> env;
    bool clearEnv = false;
    // 0 or more: the child closes every descriptor from this one upward.
    int closeFrom = -1;
    // Child descriptors joined to LaunchWithPipe's socket.
    std::vector<int> pipeFds{0, 1};
    // LaunchWithPipe appends no descriptor-number argument.
    bool stdioPipe = false;
    // args[0] may be a bare name looked up on PATH.
    bool searchPath = false;
    LaunchChildHook* childHook = nullptr;

    // The exchange with a program over its standard input and output: args as
    // given, no elevation, descriptors 0 and 1 joined to one socket, the
    // environment inherited, no close-from bound, handed to the background
    // reaper when the launcher goes.
    static Config stdioExchange(std::vector<std::string> args);

    // The program for messages: args[0], or "<forked>" for a fork only.
    const char* programName() const { return args.empty() ? "<forked>" : args[0].c_str(); }
  };

  using ElevationProvider = void (*)(std::vector<std::string>& args, const char* title);
  // Puts the elevation command in front of the arguments. Without a provider a
  // launch that asks for elevation as non-root throws plat::Exception
  // "Elevation is not supported".
  static void setElevationProvider(ElevationProvider provider);

  explicit LaunchProcess(const Config& cfg);
  // dl 1: a running child goes to the background reaper. Closes every planned
  // child-side descriptor; dl 0: waits for a child still held.
  ~LaunchProcess();
  LaunchProcess(const LaunchProcess&) = delete;
  LaunchProcess& operator=(const LaunchProcess&) = delete;

  // Starts the child; runs once. Throws plat::SystemException for a missing
  // program ("<name> does not exist or is not executable"), a failed fork, or
  // the child's failed set-up ("dup2", "fcntl", "fork", "execve(<path>)").
  bool launch();

  // Plans fd (now owned by this object) as the child's descriptor childFd.
  void setChildFd(int childFd, int fd);
  // Opens path close-on-exec (read-only, or write-only created with append or
  // truncate, mode 0600) for child descriptor childFd. For writing, the
  // final component is never followed and a FIFO cannot block the open: an
  // existing file must be a regular file of the effective user's with one
  // link (truncated only after that check) or a character device such as
  // /dev/null; anything else throws plat::PathRefused and is left as it was.
  // A failed open throws plat::SystemExceptionFmt "fileOpenFd(<path>)".
  void openForChild(bool readOnly, int childFd, const char* path, bool append);
  // path as child descriptors 1 and 2 (written as openForChild does).
  void redirectStdoutToFile(const char* path, bool append);
  // Child descriptor toChildFd becomes a duplicate of fromChildFd's.
  void redirectDup2(int fromChildFd, int toChildFd);
  // A close-on-exec pipe: the parent's end (the write end when parentWrites)
  // is returned and owned by the caller; the other end goes to the child as
  // *childFd, or, when that is negative, keeps its number, stored in *childFd.
  int makePipe(bool parentWrites, int* childFd);
  // The same with a Unix-domain stream socket pair.
  int makeSocketPair(int* childFd);
  // One socket pair for fds[0], duplicated to the further entries; returns the
  // parent's end (owned by the caller), -1 for an empty list.
  int setupSocketPipe(const std::vector<int>& fds);
  // setupSocketPipe, launch, and the parent's end as a descriptor connection
  // (owning the descriptor, no time-outs, non-blocking descriptor).
  io::IoOwner launchWithSocketPipe(const std::vector<int>& fds);

  // Waits as PidCleanup::waitFor does; exitStatus as exitStatusFromWait. Throws
  // plat::Exception "LaunchProcess: process detached or not started" without
  // a child.
  bool wait(int* exitStatus, int timeoutMs);
  // Hands the child to a new monitor (named after the program, or
  // "<forked>"); this object forgets it (detach level 2). Same error as wait
  // without a child.
  std::unique_ptr<ProcessMonitor> monitor(ProcessMonitor::Callback* cb);
  // The level may only rise; 2 hands a running child to the background reaper.
  void setDetachLevel(int dl);

  // Launches with standard error on /dev/null and standard output on a pipe;
  // returns a stream that owns the read end (non-blocking descriptor, the
  // stream itself waits in select()).
  rdr::FdInStream readStdoutStream();
  // Standard output of the child, read to the end through a pipe (standard
  // error goes to /dev/null), then wait(exitStatus, timeoutMs). A read error
  // other than the end of the output throws. An unfinished child throws
  // plat::TimedOut "Timed out waiting for process to exit".
  plat::String runReadOutput(int* exitStatus, int timeoutMs);

  // searchPath, standard output shared with the caller, standard input from
  // /dev/null; waits for the end and returns the exit status.
  static int runAndWait(const std::vector<std::string>& args);
  // Fully detached with a pipe to its standard input; returns the write end.
  static int launchDetachedWithInput(const std::vector<std::string>& args);

  const Config& config() const { return cfg_; }
  int pid() const { return child_.pid(); }
  // Gives up the child without waiting for it (the pid is returned).
  int releasePid() { return child_.release(); }

  // For child hooks: writes the failure record (errno big-endian, a length
  // byte, the text) to errorFd and ends the child with status 1.
  [[noreturn]] static void childFailed(int errorFd, int error, const char* text);

private:
  void closePlanned();
  int keepOwnNumber(int fd, int parentEnd);
  void readErrorPipe(int fd);
  [[noreturn]] void runChild(int errorFd, std::vector<std::pair<int, int>>& pairs,
                             const std::vector<int>& parentFds, char* const* argv, char* const* envp);

  Config cfg_;
  std::map<int, int> childDup_;
  std::set<int> parentFds_;
  PidCleanup child_;
  bool used_ = false;
};

// Opens /dev/null onto any of descriptors 0, 1 and 2 that is not open.
void ensureStdFds();

}  // namespace os
