// The cost of starting the program for one small job: "-help" beside a
// process that does nothing, both started the same way (posix_spawn, output
// to /dev/null, wait for the exit). Each round starts the two one after the
// other, so a change of load on a busy machine falls on both alike; the
// figures are the medians of each over all rounds and their ratio, with the
// load average at the start and at the end.
//
//   StartupBench                 (TD_STARTUP_ROUNDS=<n> rounds, 200 by default)
//
// TD_STARTUP_PROGRAM names another build of the program to time instead (to
// compare two builds in the same way).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Sample {
  double wallUs = 0;
  double cpuUs = 0;  // the child's user and system time
};

// Starts argv with its output discarded and waits for it; false when it
// could not be started or did not exit with status 0.
bool runOnce(const std::vector<std::string>& args, Sample& sample) {
  std::vector<char*> argv;
  for (const std::string& a : args)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0)
    return false;
  int status = 0;
  struct rusage usage = {};
  while (wait4(pid, &status, 0, &usage) < 0) {
  }
  sample.wallUs = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  sample.cpuUs =
      (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e6 + usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double median(std::vector<double> values) {
  if (values.empty())
    return 0;
  std::sort(values.begin(), values.end());
  size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

std::string loadAverage() {
  std::ifstream file("/proc/loadavg");
  std::string line;
  std::getline(file, line);
  return line;
}

// One round: the process that does nothing, then the program (or the other
// way round on odd rounds, so that neither always follows the other).
void helpBesideDoNothing(benchmark::State& state) {
  std::vector<std::string> doNothing{"/bin/true"};
  std::vector<std::string> help{TD_PROGRAM, "-help"};
  if (const char* other = getenv("TD_STARTUP_PROGRAM"); other && *other)
    help[0] = other;
  std::string loadAtStart = loadAverage();
  std::vector<double> nothingWall, helpWall, nothingCpu, helpCpu;
  bool helpFirst = false;
  for (auto _ : state) {
    Sample first, second;
    const auto& a = helpFirst ? help : doNothing;
    const auto& b = helpFirst ? doNothing : help;
    if (!runOnce(a, first) || !runOnce(b, second)) {
      state.SkipWithError(("could not run " + help[0]).c_str());
      break;
    }
    const Sample& nothing = helpFirst ? second : first;
    const Sample& helped = helpFirst ? first : second;
    nothingWall.push_back(nothing.wallUs);
    helpWall.push_back(helped.wallUs);
    nothingCpu.push_back(nothing.cpuUs);
    helpCpu.push_back(helped.cpuUs);
    helpFirst = !helpFirst;
  }
  double nothingMedian = median(nothingWall);
  double helpMedian = median(helpWall);
  state.counters["do_nothing_us"] = nothingMedian;
  state.counters["help_us"] = helpMedian;
  state.counters["ratio"] = nothingMedian > 0 ? helpMedian / nothingMedian : 0;
  // The children's own processor time, less disturbed by other load than
  // the elapsed time.
  state.counters["do_nothing_cpu_us"] = median(nothingCpu);
  state.counters["help_cpu_us"] = median(helpCpu);
  state.SetLabel("loadavg " + loadAtStart + " -> " + loadAverage());
}

int rounds() {
  const char* value = getenv("TD_STARTUP_ROUNDS");
  int n = value ? std::atoi(value) : 0;
  return n > 0 ? n : 200;
}

}  // namespace

BENCHMARK(helpBesideDoNothing)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(rounds());

BENCHMARK_MAIN();
