/*
 * Captures the calling thread's stack with execinfo's backtrace and backtrace_symbols and formats
 * one line per frame. A static initializer registers backtraceLines with the base library as its
 * back-trace provider.
 */
#include "os/Backtrace.h"

#include <execinfo.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "plat/Exception.h"

namespace os {

namespace {

// At most this many frames are captured; deeper frames are left out.
constexpr int kMaxFrames = 62;

// Converts getBacktrace's plat::String lines into the std::string form the provider expects.
std::vector<std::string> backtraceLines() {
  std::vector<plat::String> lines;
  getBacktrace(lines);
  std::vector<std::string> out;
  out.reserve(lines.size());
  for (const plat::String& line : lines)
    out.emplace_back(line.c_str());
  return out;
}

// The fatal assertion report of the base library prints this back trace.
[[maybe_unused]] const bool providerInstalled = [] {
  plat::setBacktraceProvider(&backtraceLines);
  return true;
}();

}  // namespace

void getBacktrace(std::vector<plat::String>& out) {
  void* frames[kMaxFrames];
  int n = backtrace(frames, kMaxFrames);
  // With fewer than two frames there is nothing beyond this function's own frame, so nothing is
  // appended.
  if (n < 2)
    return;
  // backtrace_symbols returns one malloc'd block, and it is released with free.
  std::unique_ptr<char*, decltype(&free)> symbols(backtrace_symbols(frames, n), &free);
  if (!symbols)
    return;
  for (int i = 1; i < n; i++) {
    const char* symbol = symbols.get()[i];
    out.push_back(plat::String::format("%2d %s", i, symbol ? symbol : "?"));
  }
}

}  // namespace os
