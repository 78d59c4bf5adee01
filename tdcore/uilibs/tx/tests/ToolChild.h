// Command-line X tools (xclip, xdotool) run as children on the test server,
// while the layer's own events are served.
#pragma once

// GoogleTest comes before Xlib (see TxTestUtil.h).
#include "TxTestUtil.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace txtest {

// A program started with `input` on its standard input and its standard
// output collected; DISPLAY names the layer's server. Killed when the object
// goes while it still runs.
class ToolChild {
public:
  ToolChild(const std::string& program, const std::vector<std::string>& args, const std::string& input) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0)
      ADD_FAILURE() << "pipe";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> all = {program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = {std::string("DISPLAY=") + DisplayString(tx::display)};
    for (char** e = environ; *e; e++) {
      if (strncmp(*e, "DISPLAY=", 8) != 0)
        env.emplace_back(*e);
    }
    std::vector<char*> envp;
    for (std::string& e : env)
      envp.push_back(e.data());
    envp.push_back(nullptr);
    if (posix_spawnp(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
      ADD_FAILURE() << "spawn " << program;
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    if (!input.empty() && write(in[1], input.data(), input.size()) != static_cast<ssize_t>(input.size()))
      ADD_FAILURE() << "write";
    close(in[1]);
    out_ = out[0];
    fcntl(out_, F_SETFL, O_NONBLOCK);
  }
  ~ToolChild() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    close(out_);
  }
  ToolChild(const ToolChild&) = delete;
  ToolChild& operator=(const ToolChild&) = delete;

  // Serves the layer's events until the child has ended; its output, read
  // as it comes (a child writing megabytes would wait on a full pipe).
  std::string finish(int timeoutMs = 30000) {
    std::string text;
    auto drain = [&] {
      char buf[65536];
      ssize_t n;
      while ((n = read(out_, buf, sizeof buf)) > 0)
        text.append(buf, static_cast<size_t>(n));
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool ended = false;
    while (!ended) {
      tx::processPendingEvents();
      drain();
      int status;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        exitStatus_ = status;
        drain();
        ended = true;
        break;
      }
      if (std::chrono::steady_clock::now() >= deadline)
        break;
      XFlush(tx::display);
      pollfd fds[2] = {{ConnectionNumber(tx::display), POLLIN, 0}, {out_, POLLIN, 0}};
      poll(fds, 2, 10);
    }
    EXPECT_TRUE(ended);
    return text;
  }
  // The wait status once finish saw the child end.
  int exitStatus() const { return exitStatus_; }

private:
  pid_t pid_ = -1;
  int out_ = -1;
  int exitStatus_ = -1;
};

// xclip, the command-line clipboard tool.
class XclipChild : public ToolChild {
public:
  XclipChild(const std::vector<std::string>& args, const std::string& input)
      : ToolChild("xclip", withDisplay(args), input) {}

private:
  static std::vector<std::string> withDisplay(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"-display", DisplayString(tx::display)};
    all.insert(all.end(), args.begin(), args.end());
    return all;
  }
};

// Runs xdotool with the arguments to its end, serving the layer meanwhile;
// true when it succeeded.
inline bool xdotool(const std::vector<std::string>& args) {
  ToolChild child("xdotool", args, "");
  child.finish();
  return WIFEXITED(child.exitStatus()) && WEXITSTATUS(child.exitStatus()) == 0;
}

}  // namespace txtest
