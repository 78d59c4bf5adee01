/*
 * Starts an Xvfb process for tests and learns which display number it took. The constructor finds
 * the program on PATH, forks, and execs it with -displayfd pointing at a pipe. It then reads the
 * number the server writes there, and kills the child if nothing arrives within the start timeout.
 * The destructor sends SIGTERM and reaps the child, killing it after a grace period. shared()
 * keeps one server per options value in a function-static map for the rest of the process.
 */
#include "testsupport/XvfbServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace testsupport {

namespace {

// Limit on the wait for the display number, in milliseconds.
constexpr int kStartTimeoutMs = 30000;

std::string findProgram(const char* name) {
  const char* path = getenv("PATH");
  std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  // Using <= also tries an empty last entry. For "/usr/bin:", the second pass takes start 9, an
  // empty directory and the candidate "/<name>".
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos)
      end = dirs.size();
    std::string candidate = dirs.substr(start, end - start) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0)
      return candidate;
    start = end + 1;
  }
  throw std::runtime_error(std::string(name) + " not found on PATH");
}

// Waits for the child to end, giving it `graceMs` before it is killed.
void reap(pid_t pid, int graceMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
  while (true) {
    int status;
    pid_t r = waitpid(pid, &status, WNOHANG);
    // A result of 0 means the child still runs; it is polled every 2 ms until the deadline.
    if (r == pid || (r < 0 && errno != EINTR))
      return;  // ended, or reaped by someone else
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid, SIGKILL);
      // The blocking wait after SIGKILL is retried when a signal interrupts it.
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace

XvfbServer::XvfbServer(const XvfbOptions& options) : options_(options) {
  std::string program = findProgram("Xvfb");
  int fds[2];
  // With O_CLOEXEC, neither end leaks into the exec'd program; the child clears the flag on the
  // write end only, so Xvfb inherits just that descriptor.
  if (pipe2(fds, O_CLOEXEC) != 0)
    throw std::runtime_error(std::string("pipe: ") + strerror(errno));
  int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);

  std::string fdText = std::to_string(fds[1]);
  std::string screen = std::to_string(options.width) + "x" + std::to_string(options.height) + "x" +
                       std::to_string(options.depth);
  std::vector<std::string> args = {program, "-displayfd", fdText, "-screen", "0", screen, "-noreset"};
  if (options.listenTcp) {
    args.insert(args.end(), {"-listen", "tcp", "-ac"});
  } else {
    args.insert(args.end(), {"-nolisten", "tcp"});
  }
  if (!options.shm)
    args.insert(args.end(), {"-extension", "MIT-SHM"});
  std::vector<char*> argv;
  for (std::string& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  // Taken before fork, so the child can tell whether the parent was already gone before the death
  // signal was armed.
  pid_t parent = getpid();

  pid_ = fork();
  if (pid_ < 0) {
    int err = errno;
    close(fds[0]);
    close(fds[1]);
    if (devNull >= 0)
      close(devNull);
    throw std::runtime_error(std::string("fork: ") + strerror(err));
  }
  if (pid_ == 0) {
    // Only async-signal-safe calls until exec.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
      _exit(127);
    if (devNull >= 0) {
      dup2(devNull, 0);
      dup2(devNull, 1);
      dup2(devNull, 2);
    }
    fcntl(fds[1], F_SETFD, 0);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // The parent closes its copy of the write end, so read sees end-of-file when the child exits
  // without writing.
  close(fds[1]);
  if (devNull >= 0)
    close(devNull);

  // The server writes its display number and a newline once it listens.
  std::string text;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
  while (text.find('\n') == std::string::npos) {
    // The remaining time is recomputed on each pass, so EINTR retries do not stretch the total
    // wait past the deadline.
    int left = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
    if (left <= 0)
      break;
    pollfd p{fds[0], POLLIN, 0};
    int r = poll(&p, 1, left);
    if (r < 0 && errno == EINTR)
      continue;
    // A timeout (0) or a poll error ends the wait, and the text read so far is parsed as it is.
    if (r <= 0)
      break;
    char buf[32];
    ssize_t n = read(fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    text.append(buf, static_cast<size_t>(n));
  }
  close(fds[0]);
  char* end = nullptr;
  long number = strtol(text.c_str(), &end, 10);
  // "5\n" parses to 5 and the name ":5". Empty text from end-of-file or a timeout counts as a
  // failed start.
  if (text.empty() || end == text.c_str() || number < 0) {
    kill(pid_, SIGKILL);
    // With no grace, the deadline has already passed: reap sends SIGKILL again and then blocks
    // until the child is collected.
    reap(pid_, 0);
    throw std::runtime_error("Xvfb did not start (" + screen + ")");
  }
  number_ = static_cast<int>(number);
  displayName_ = ":" + std::to_string(number_);
}

XvfbServer::~XvfbServer() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    // Gives the server 3 seconds to end on SIGTERM before SIGKILL.
    reap(pid_, 3000);
  }
}

XvfbServer& XvfbServer::shared(const XvfbOptions& options) {
  // Destroyed at process exit, so the destructors kill every shared server. If a constructor
  // throws, the entry stays null, and the next call tries to start the server again.
  static std::map<XvfbOptions, std::unique_ptr<XvfbServer>> servers;
  std::unique_ptr<XvfbServer>& server = servers[options];
  if (!server)
    server = std::make_unique<XvfbServer>(options);
  return *server;
}

std::string XvfbServer::tcpDisplayName() const { return "localhost:" + std::to_string(number_); }

void XvfbServer::exportDisplay() const { setenv("DISPLAY", displayName_.c_str(), 1); }

}  // namespace testsupport
