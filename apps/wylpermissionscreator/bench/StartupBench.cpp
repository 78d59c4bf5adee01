// The cost of starting the program for one small job: "-help" beside a
// process that does nothing, both started the same way (posix_spawn, output
// to /dev/null, wait for the exit). Run it on an idle machine; the median of
// the repetitions is the figure to compare.
//
//   StartupBench --benchmark_repetitions=20 --benchmark_report_aggregates_only=true
//
// TD_STARTUP_PROGRAM names another build of the program to time instead (to
// compare two builds in the same way).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Starts argv with its output discarded and waits for it; false when it
// could not be started or did not exit with status 0. `cpuUs` receives the
// child's processor time (user and system).
bool runOnce(const std::vector<std::string>& args, double& cpuUs) {
  std::vector<char*> argv;
  for (const std::string& a : args)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0)
    return false;
  int status = 0;
  struct rusage usage = {};
  while (wait4(pid, &status, 0, &usage) < 0) {
  }
  cpuUs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e6 + usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void spawn(benchmark::State& state, std::vector<std::string> args) {
  const char* other = getenv("TD_STARTUP_PROGRAM");
  if (other && *other && args[0] == TD_PROGRAM)
    args[0] = other;
  double childCpu = 0;
  for (auto _ : state) {
    double cpu = 0;
    if (!runOnce(args, cpu)) {
      state.SkipWithError(("could not run " + args[0]).c_str());
      break;
    }
    childCpu += cpu;
  }
  // The child's own processor time, less disturbed by other load than the
  // elapsed time.
  state.counters["child_cpu_us"] = benchmark::Counter(childCpu, benchmark::Counter::kAvgIterations);
}

}  // namespace

BENCHMARK_CAPTURE(spawn, do_nothing, std::vector<std::string>{"/bin/true"})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(spawn, help, std::vector<std::string>{TD_PROGRAM, "-help"})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

BENCHMARK_MAIN();
