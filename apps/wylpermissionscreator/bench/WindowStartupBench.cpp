// How fast the program's window appears and how light it is, beside the same
// dialog written with FLTK (FltkDialog), on a private Xvfb.
//
//   WindowStartupBench [--repetitions N] [--quiet-ms MS] [--principals 0,3,1000,10000]
//                      [--idle-seconds S] [--program PATH] [--fltk PATH]
//
// Each start is timed from just before the spawn until the window's content
// has settled: a top-level window was mapped, something was drawn after it,
// and then nothing was drawn for the quiet period (the DAMAGE extension on
// the root window reports every drawing request on the screen). The figure
// is the time of the last drawing; the resident memory (VmRSS) is read when
// the quiet period ends. After one start of each kind the processor time the
// process spends in the next idle seconds is measured too.
//
// The program gets its `Permissions` value on the command line (the counts
// name how many principals, every fifth a group, none of them known to the
// user database, so every lookup goes the whole way) and an empty HOME. The
// same run times the lookups alone: the name resolver's calls for every
// principal of the value, in a loop in this process.
//
// The rows are started in turn within each repetition, so that a change of
// load affects all of them alike; medians are printed, with the load average.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "smisc/NameResolverSystemAuth.h"
#include "testsupport/XvfbServer.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start, Clock::time_point end) {
  return std::chrono::duration<double, std::milli>(end - start).count();
}

struct Options {
  int repetitions = 11;
  int quietMs = 300;
  int idleSeconds = 3;
  int timeoutMs = 60000;
  std::vector<int> principals = {0, 3, 1000, 10000};
  std::string program = TD_PROGRAM;
  std::string fltk =
#ifdef TD_FLTK_DIALOG
      TD_FLTK_DIALOG;
#else
      "";
#endif
};

// One principal list of `count` names: "u<i>:s", every fifth "%g<i>:d"
// (short, so that 10,000 of them fit in one argument).
std::string principalName(int i) { return (i % 5 == 4 ? "g" : "u") + std::to_string(i); }
bool isGroup(int i) { return i % 5 == 4; }

std::string permissionsValue(int count) {
  std::string value;
  for (int i = 0; i < count; ++i) {
    if (i)
      value += ',';
    value += isGroup(i) ? "%" + principalName(i) + ":d" : principalName(i) + ":s";
  }
  return value;
}

// An empty HOME, so that no configuration file of the user's counts (a
// process of root takes root's home all the same).
class TempHome {
public:
  TempHome() {
    char pattern[] = "/tmp/wylpc-bench-XXXXXX";
    if (!mkdtemp(pattern))
      throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
  }
  ~TempHome() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;
  std::string path() const { return dir_.string(); }

private:
  std::filesystem::path dir_;
};

// The process's resident memory in KiB, or -1.
long residentKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0)
      return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

// User plus system time of the process in clock ticks, or -1.
long cpuTicks(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  size_t close = text.rfind(')');
  if (close == std::string::npos)
    return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  long utime = 0, stime = 0;
  // Fields 3 to 13 come before utime (14) and stime (15).
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14)
      utime = std::strtol(field.c_str(), nullptr, 10);
    if (i == 15)
      stime = std::strtol(field.c_str(), nullptr, 10);
  }
  return utime + stime;
}

std::string loadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

struct Start {
  double settledMs = 0;  // spawn to the last drawing
  double mappedMs = 0;   // spawn to the first mapped top-level window
  long rssKb = 0;
  double idleCpuMs = -1;  // processor time over the idle seconds, when measured
};

// The screen of a private Xvfb, watched for top-level windows being mapped
// and for drawing.
class WatchedScreen {
public:
  WatchedScreen() : server_(testsupport::XvfbOptions{1280, 1024, 24, true, false}) {
    display_ = XOpenDisplay(server_.displayName().c_str());
    if (!display_)
      throw std::runtime_error("cannot open " + server_.displayName());
    int eventBase = 0, errorBase = 0;
    if (!XDamageQueryExtension(display_, &eventBase, &errorBase))
      throw std::runtime_error("the X server has no DAMAGE extension");
    damageNotify_ = eventBase + XDamageNotify;
    root_ = DefaultRootWindow(display_);
    // The pointer rests in the bottom-right corner, outside the windows (the
    // program's is centred, FLTK's at the top left), as after a start from
    // a keyboard: a pointer that happened to be over a window would add its
    // hover repaint to the figure.
    XWarpPointer(display_, None, root_, 0, 0, 0, 0, DisplayWidth(display_, DefaultScreen(display_)) - 1,
                 DisplayHeight(display_, DefaultScreen(display_)) - 1);
    XSelectInput(display_, root_, SubstructureNotifyMask);
    damage_ = XDamageCreate(display_, root_, XDamageReportRawRectangles);
    XSync(display_, False);
  }
  ~WatchedScreen() {
    XDamageDestroy(display_, damage_);
    XCloseDisplay(display_);
  }
  WatchedScreen(const WatchedScreen&) = delete;
  WatchedScreen& operator=(const WatchedScreen&) = delete;

  const std::string& name() const { return server_.displayName(); }

  // Waits until nothing has been drawn for `quietMs` (the screen is at rest
  // between starts).
  void settle(int quietMs) {
    Clock::time_point last = Clock::now();
    while (msSince(last, Clock::now()) < quietMs) {
      Event e = next(quietMs);
      if (e != Event::kNothing)
        last = Clock::now();
    }
  }

  // Spawns argv (with DISPLAY and HOME set) and measures its start; the
  // process is ended afterwards.
  Start measure(const std::vector<std::string>& args, const std::string& home, const Options& options,
                bool measureIdle) {
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e)
      if (strncmp(*e, "DISPLAY=", 8) != 0 && strncmp(*e, "HOME=", 5) != 0)
        envText.emplace_back(*e);
    envText.push_back("DISPLAY=" + name());
    envText.push_back("HOME=" + home);
    std::vector<char*> env, argv;
    for (std::string& s : envText)
      env.push_back(s.data());
    env.push_back(nullptr);
    std::vector<std::string> argsCopy = args;
    for (std::string& s : argsCopy)
      argv.push_back(s.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    Clock::time_point start = Clock::now();
    int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
      throw std::runtime_error("cannot start " + args[0] + ": " + strerror(error));

    Start result;
    std::optional<Clock::time_point> mapped, lastDrawn;
    std::string failure;
    while (true) {
      Clock::time_point now = Clock::now();
      if (lastDrawn && msSince(*lastDrawn, now) >= options.quietMs)
        break;
      if (msSince(start, now) > options.timeoutMs) {
        failure = args[0] + (mapped ? " never stopped drawing" : " showed no window");
        break;
      }
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        failure = args[0] + " ended before its window settled";
        pid = -1;
        break;
      }
      Event e = next(mapped ? options.quietMs : 20);
      if (e == Event::kMapped && !mapped)
        mapped = Clock::now();
      else if (e == Event::kDrawn && mapped)
        lastDrawn = Clock::now();
    }
    if (failure.empty()) {
      result.mappedMs = msSince(start, *mapped);
      result.settledMs = msSince(start, *lastDrawn);
      result.rssKb = residentKb(pid);
      if (measureIdle) {
        long before = cpuTicks(pid);
        sleep(static_cast<unsigned>(options.idleSeconds));
        long after = cpuTicks(pid);
        result.idleCpuMs = (after - before) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
      }
    }
    if (pid > 0)
      end(pid);
    if (!failure.empty())
      throw std::runtime_error(failure);
    return result;
  }

private:
  enum class Event { kNothing, kMapped, kDrawn, kOther };

  // The next event within `timeoutMs`.
  Event next(int timeoutMs) {
    if (!XPending(display_)) {
      pollfd fd = {ConnectionNumber(display_), POLLIN, 0};
      if (poll(&fd, 1, timeoutMs) <= 0)
        return Event::kNothing;
      if (!XPending(display_))
        return Event::kNothing;
    }
    XEvent event;
    XNextEvent(display_, &event);
    if (event.type == MapNotify && event.xmap.event == root_)
      return Event::kMapped;
    if (event.type == damageNotify_)
      return Event::kDrawn;
    return Event::kOther;
  }

  static void end(pid_t pid) {
    kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid)
        return;
      usleep(5000);
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
  }

  testsupport::XvfbServer server_;
  Display* display_ = nullptr;
  Window root_ = 0;
  Damage damage_ = 0;
  int damageNotify_ = 0;
};

// The name resolver's calls for every principal of the value, as the
// program's list makes them when it loads the value.
double lookupMs(int count) {
  smisc::NameResolverSystemAuth resolver;
  Clock::time_point start = Clock::now();
  size_t length = 0;
  for (int i = 0; i < count; ++i) {
    std::string name = principalName(i);
    std::optional<std::string> shown = resolver.resolveDisplayName(name.c_str(), nullptr, isGroup(i));
    length += shown ? shown->size() : 0;
  }
  double ms = msSince(start, Clock::now());
  if (length == 0 && count > 0)
    throw std::runtime_error("the resolver answered nothing");
  return ms;
}

std::string fixed(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

template <class T>
T median(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? T() : values[values.size() / 2];
}

struct Row {
  std::string label;
  std::vector<std::string> args;
  int principals = 0;
  std::vector<Start> starts;
  std::vector<double> lookups;
  std::optional<double> idleCpuMs;
};

const Row* findRow(const std::vector<Row>& rows, const std::string& label) {
  for (const Row& row : rows)
    if (row.label == label)
      return &row;
  return nullptr;
}

double medianSettled(const Row& row) {
  std::vector<double> settled;
  for (const Start& s : row.starts)
    settled.push_back(s.settledMs);
  return median(settled);
}

long medianRss(const Row& row) {
  std::vector<long> rss;
  for (const Start& s : row.starts)
    rss.push_back(s.rssKb);
  return median(rss);
}

// The targets: the program with three principals within 0.8 times the FLTK
// dialog's time and no more resident memory; each larger list within twice
// the empty start plus its lookups.
void summarize(const std::vector<Row>& rows) {
  std::printf("\n");
  const Row* fltk = findRow(rows, "FLTK dialog, 3 principals");
  const Row* three = findRow(rows, "program, 3 principals");
  if (fltk && three) {
    double ratio = medianSettled(*three) / medianSettled(*fltk);
    std::printf("time, program / FLTK:   %.2f (target at most 0.8): %s\n", ratio, ratio <= 0.8 ? "met" : "MISSED");
    double memory = static_cast<double>(medianRss(*three)) / static_cast<double>(medianRss(*fltk));
    std::printf("VmRSS, program / FLTK:  %.2f (target at most 1.0): %s\n", memory, memory <= 1.0 ? "met" : "MISSED");
  }
  const Row* empty = findRow(rows, "program, 0 principals");
  if (!empty)
    return;
  for (const Row& row : rows) {
    if (row.label.rfind("program", 0) != 0 || row.principals < 1000)
      continue;
    double limit = 2 * (medianSettled(*empty) + median(row.lookups));
    double took = medianSettled(row);
    std::printf("%d principals: %.1f ms, limit 2 x (%.1f + %.1f) = %.1f ms: %s\n", row.principals, took,
                medianSettled(*empty), median(row.lookups), limit, took <= limit ? "met" : "MISSED");
  }
}

Options parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc)
        throw std::runtime_error(arg + " needs a value");
      return argv[++i];
    };
    if (arg == "--repetitions")
      options.repetitions = std::max(1, std::stoi(value()));
    else if (arg == "--quiet-ms")
      options.quietMs = std::max(10, std::stoi(value()));
    else if (arg == "--idle-seconds")
      options.idleSeconds = std::max(0, std::stoi(value()));
    else if (arg == "--program")
      options.program = value();
    else if (arg == "--fltk")
      options.fltk = value();
    else if (arg == "--principals") {
      options.principals.clear();
      std::istringstream list(value());
      std::string item;
      while (std::getline(list, item, ','))
        options.principals.push_back(std::stoi(item));
    } else {
      throw std::runtime_error("unknown argument " + arg);
    }
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    Options options = parse(argc, argv);
    std::vector<Row> rows;
    for (int count : options.principals)
      rows.push_back({"program, " + std::to_string(count) + " principals",
                      {options.program, "Permissions=" + permissionsValue(count)},
                      count,
                      {},
                      {},
                      {}});
    if (!options.fltk.empty())
      rows.push_back({"FLTK dialog, 3 principals", {options.fltk}, 0, {}, {}, {}});
    else
      std::printf("FLTK dialog not built (FLTK not found at configure time): no comparison\n");

    std::printf("load average before: %s\n", loadAverage().c_str());
    std::fflush(stdout);
    WatchedScreen screen;
    TempHome home;

    for (int rep = 0; rep < options.repetitions; ++rep) {
      for (Row& row : rows) {
        screen.settle(options.quietMs);
        bool idle = rep == 0 && options.idleSeconds > 0;
        Start start = screen.measure(row.args, home.path(), options, idle);
        if (idle)
          row.idleCpuMs = start.idleCpuMs;
        row.starts.push_back(start);
        if (row.label.rfind("program", 0) == 0)
          row.lookups.push_back(lookupMs(row.principals));
      }
    }

    std::printf("load average after:  %s\n", loadAverage().c_str());
    std::printf("%d repetitions, quiet period %d ms; medians\n\n", options.repetitions, options.quietMs);
    std::printf("%-30s %10s %10s %10s %12s %14s\n", "", "mapped ms", "settled ms", "VmRSS KiB", "lookups ms",
                "idle cpu ms/s");
    for (const Row& row : rows) {
      std::vector<double> settled, mapped;
      std::vector<long> rss;
      for (const Start& s : row.starts) {
        settled.push_back(s.settledMs);
        mapped.push_back(s.mappedMs);
        rss.push_back(s.rssKb);
      }
      std::string lookups = row.lookups.empty() ? "-" : fixed(median(row.lookups));
      std::string idle = row.idleCpuMs ? fixed(*row.idleCpuMs / options.idleSeconds) : "-";
      std::printf("%-30s %10.1f %10.1f %10ld %12s %14s\n", row.label.c_str(), median(mapped), median(settled),
                  median(rss), lookups.c_str(), idle.c_str());
    }
    summarize(rows);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "WindowStartupBench: %s\n", e.what());
    return 1;
  }
}
