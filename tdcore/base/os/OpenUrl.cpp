/*
 * Searches PATH for each known opener program in turn and launches the first one that starts, with
 * the URL as its last argument. Root is refused outright, whether by real or by effective user.
 * canOpenUrl runs the same search without launching anything.
 */
#include "os/OpenUrl.h"

#include <unistd.h>

#include "os/LaunchProcess.h"
#include "os/ProgramSearch.h"
#include "plat/Exception.h"
#include "plat/LogSrc.h"

namespace os {

namespace {

plat::LogSrc vlog("openUrl");

struct Opener {
  const char* program;
  const char* args[2];
};

// These are tried in this order; args holds at most two extra arguments, and the first nullptr
// ends them.
constexpr Opener kOpeners[] = {
    {"xdg-open", {nullptr, nullptr}},       {"gnome-open", {nullptr, nullptr}},
    {"kfmclient", {"exec", nullptr}},       {"exo-open", {nullptr, nullptr}},
    {"google-chrome", {nullptr, nullptr}},  {"chromium-browser", {nullptr, nullptr}},
    {"firefox", {nullptr, nullptr}},
};

bool isRoot() { return geteuid() == 0 || getuid() == 0; }

// A lookup that throws is logged and reads as not found, so one missing opener never ends the
// search.
plat::String findOpener(const Opener& opener) {
  try {
    return findInPath(opener.program, true);
  } catch (const plat::Exception& e) {
    vlog.debug("%s", e.str());
    return {};
  }
}

}  // namespace

bool canOpenUrl() {
  if (isRoot())
    return false;
  for (const Opener& opener : kOpeners) {
    if (findOpener(opener))
      return true;
  }
  return false;
}

bool openUrl(const char* url) {
  if (isRoot()) {
    vlog.debug("Refusing to open url as root: %s", url);
    return false;
  }
  for (const Opener& opener : kOpeners) {
    plat::String path = findOpener(opener);
    // An empty path counts as not found too.
    if (!path || !*path.get())
      continue;
    std::vector<std::string> args{path.get()};
    for (const char* arg : opener.args) {
      if (!arg)
        break;
      args.emplace_back(arg);
    }
    args.emplace_back(url);
    // A launch that throws is logged and the loop falls through to the next opener.
    try {
      launchDetached(args);
      vlog.debug("Opened url: %s", url);
      return true;
    } catch (const plat::Exception& e) {
      vlog.debug("%s", e.str());
    }
  }
  vlog.debug("Failed to open url: %s", url);
  return false;
}

void launchDetached(const std::vector<std::string>& args) {
  LaunchProcess::Config cfg;
  cfg.args = args;
  cfg.dl = 2;
  LaunchProcess process(cfg);
  process.launch();
}

}  // namespace os

plat::LinkCbOpenUrl& plat::LinkCbOpenUrl::instance() {
  // Built on first use; standard C++ makes the construction of a function-local static
  // thread-safe.
  static LinkCbOpenUrl callback;
  return callback;
}

void plat::LinkCbOpenUrl::linkClicked(const char* href) { os::openUrl(href); }
