// Runs the program itself and checks what a user sees: exit status, standard
// output and the log lines on standard error.

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

namespace {

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

class ProgramTest : public ::testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/wpc-home-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    home_ = tmpl;
  }
  void TearDown() override { std::system(("rm -rf '" + home_ + "'").c_str()); }

  // Runs the program with the arguments in a clean environment whose HOME is
  // a temporary folder.
  Result run(const std::vector<std::string>& args, std::vector<std::string> env = {}) {
    int out[2], err[2];
    EXPECT_EQ(pipe(out), 0);
    EXPECT_EQ(pipe(err), 0);
    env.push_back("HOME=" + home_);
    env.push_back("PATH=/usr/bin:/bin");
    env.push_back("LANG=C");
    pid_t pid = fork();
    if (pid == 0) {
      dup2(out[1], 1);
      dup2(err[1], 2);
      std::vector<char*> argv{const_cast<char*>(TD_PROGRAM)};
      for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      std::vector<char*> envp;
      for (std::string& e : env)
        envp.push_back(e.data());
      envp.push_back(nullptr);
      execve(TD_PROGRAM, argv.data(), envp.data());
      _exit(127);
    }
    close(out[1]);
    close(err[1]);
    Result r;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open = 2;
    while (open > 0 && poll(fds, 2, 20000) > 0) {
      for (pollfd& p : fds) {
        if (p.fd < 0 || !(p.revents & (POLLIN | POLLHUP)))
          continue;
        char buf[4096];
        ssize_t n = read(p.fd, buf, sizeof buf);
        if (n <= 0) {
          close(p.fd);
          p.fd = -1;
          open--;
          continue;
        }
        (p.fd == out[0] ? r.out : r.err).append(buf, static_cast<size_t>(n));
      }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
  }

  std::string home_;
};

TEST_F(ProgramTest, HelpPrintsTheUsageAndExitsZero) {
  for (const char* option : {"-help", "--help", "-h", "/?", "-HELP"}) {
    Result r = run({option});
    EXPECT_EQ(r.status, 0) << option << r.err;
    EXPECT_NE(r.out.find("Parameters can be turned on with -<param> or off with -<param>=0\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Global parameters:\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n  Permissions    - A comma-separated list of permissions"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("UpdateConfigOnDisplay"), std::string::npos) << "advanced parameters only with all";
    EXPECT_EQ(r.out.find("Log names:"), std::string::npos);
  }
}

TEST_F(ProgramTest, FullHelpAddsAdvancedParametersAndLogNames) {
  Result r = run({"-help", "all"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("  UpdateConfigOnDisplay - wylpermissionscreator will attempt to update"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\nLog names:\n  "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("wylpermissionscreator"), std::string::npos);
  EXPECT_NE(r.out.find("\nLog destinations:\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("_BadUtf8Assert"), std::string::npos) << "hidden parameters never appear";
}

TEST_F(ProgramTest, ParametersAreAccepted) {
  Result r = run({"Permissions=alice:s,%admins:d", "--Log=*:stderr:0"});
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(ProgramTest, BadArgumentsEndWithStatusOne) {
  for (const char* arg : {"frobnicate", "UpdateConfigOnDisplay=-5", "UpdateConfigOnDisplay=2147483648",
                          "--Permissions", "-nosuch=1"}) {
    Result r = run({arg});
    EXPECT_EQ(r.status, 1) << arg;
    EXPECT_NE(r.err.find(std::string("Bad argument '") + arg + "'.  Run with -help for usage."), std::string::npos)
        << arg << ": " << r.err;
  }
}

}  // namespace
