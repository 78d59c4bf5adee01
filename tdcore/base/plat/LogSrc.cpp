#include "plat/LogSrc.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <set>
#include <string_view>

#include "plat/ConfigParameter.h"
#include "plat/LogDest.h"
#include "plat/LogDestMem.h"
#include "plat/NumParse.h"
#include "plat/StrUtil.h"
#include "plat/String.h"
#include "plat/Utf8.h"

namespace plat {

namespace {

// The list of sources and the override are changed on the main thread only
// (start-up and parameter changes); writers read them without locks.
constinit LogSrc* srcHead = nullptr;
constinit std::atomic<bool> startupOver{false};
constinit String logOverride;
// The Log setting whose bad elements have been reported. Applying the same
// setting again (the replay that follows each apply, the end of start-up, the
// same text set at another priority) reports nothing new.
constinit String reportedSpec;

StringParameter logParam("Log", LocDesc("plat_param_log"), "");

// Every change of the parameter re-applies the whole Log setting.
class LogParameterChangedCallback : public ParameterChangedCallback {
public:
  LogParameterChangedCallback() { logParam.addCallback(this); }
  void paramChanged(ConfigParameter*, int) override { applyLogSetting(); }
} logParameterChangedCallback;

struct Element {
  std::string pattern;
  std::string target;
  int level = -1;
  LogDest* dest = nullptr;
};

// Splits "<log>:<target>:<level>" and finds the destination. False for an
// element to ignore; with `report`, bad elements and unknown targets are
// reported on standard error.
bool parseElement(const char* element, Element& out, bool report) {
  if (!element || !*element)
    return false;
  const char* c1 = strchr(element, ':');
  const char* c2 = c1 ? strchr(c1 + 1, ':') : nullptr;
  bool ok = c2 != nullptr;
  if (ok) {
    const char* cursor = c2 + 1;
    int level = 0;
    ok = parseInt(level, cursor, 10) && *cursor == '\0' && level >= 0;
    out.level = level;
  }
  if (!ok) {
    if (report)
      fprintf(stderr, "Failed to parse log param element: '%s'\n", element);
    return false;
  }
  out.pattern.assign(element, c1);
  out.target.assign(c1 + 1, c2);
  if (out.target.empty())
    return false;
  out.dest = LogDest::find(out.target.c_str());
  if (!out.dest) {
    if (report)
      fprintf(stderr, "No LogDest found: '%s'\n", out.target.c_str());
    return false;
  }
  return true;
}

// Calls fn for each element of the Log setting, empty ones skipped.
template <typename Fn>
void forEachElement(const std::string& spec, Fn fn) {
  size_t start = 0;
  while (start <= spec.size()) {
    size_t end = spec.find(',', start);
    if (end == std::string::npos)
      end = spec.size();
    if (end > start)
      fn(spec.substr(start, end - start));
    start = end + 1;
  }
}

bool needsEscaping(const char* text) {
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    if (*p < 0x20 || *p > 0x7D)
      return true;
  }
  return false;
}

}  // namespace

LogSrc::LogSrc(const char* name) : name_(name), level_(INT_MAX), constructed_(true) {
  next_ = srcHead;
  srcHead = this;
}

LogSrc::~LogSrc() {
  // Sources are normally static and live until exit; one with a shorter life
  // (a test's) must not stay reachable from the list.
  for (LogSrc** p = &srcHead; *p; p = &(*p)->next_) {
    if (*p == this) {
      *p = next_;
      break;
    }
  }
  dests_.clear();
  level_ = -1;
}

int LogSrc::levelFor(const LogDest* dest) const {
  auto it = dests_.find(const_cast<LogDest*>(dest));
  return it == dests_.end() ? -1 : it->second;
}

bool LogSrc::wouldDrop(int level) const {
  return startupOver.load(std::memory_order_relaxed) && level > level_;
}

void LogSrc::writeVf(int level, const char* format, va_list args) {
  char buf[4096] = "";
  strAppendVf(buf, sizeof buf, format, args);
  write(level, buf);
}

void LogSrc::write(int level, const char* text) {
  PLAT_ASSERT(constructed_);
  if (dests_.empty() && startupOver.load(std::memory_order_relaxed))
    return;
  if (!text)
    text = "";
  String printable;
  if (needsEscaping(text)) {
    printable = makePrintable(text, '~');
    text = printable.c_str();
  }
  bool delivered = false;
  for (const auto& [dest, destLevel] : dests_) {
    if (!dest->isReady())
      continue;
    if (destLevel >= level) {
      dest->write(level, name_, text);
      delivered = true;
    }
  }
  if (!delivered)
    LogDestMem::instance().write(level, name_, text);
}

void LogSrc::writeLines(int level, const char* text) {
  if (wouldDrop(level) || !text)
    return;
  std::string copy(text);
  size_t start = 0;
  while (start < copy.size()) {
    size_t end = copy.find('\n', start);
    if (end == std::string::npos)
      end = copy.size();
    if (end > start)
      write(level, copy.substr(start, end - start).c_str());
    start = end + 1;
  }
}

#define PLAT_LOG_FRONT(fn, lvl)              \
  void LogSrc::fn(const char* format, ...) { \
    if (wouldDrop(lvl))                      \
      return;                                \
    va_list args;                            \
    va_start(args, format);                  \
    writeVf(lvl, format, args);              \
    va_end(args);                            \
  }
PLAT_LOG_FRONT(error, kError)
PLAT_LOG_FRONT(info, kInfo)
PLAT_LOG_FRONT(debug, kDebug)
PLAT_LOG_FRONT(verbose, kVerbose)
#undef PLAT_LOG_FRONT

void LogSrc::writef(int level, const char* format, ...) {
  if (wouldDrop(level))
    return;
  va_list args;
  va_start(args, format);
  writeVf(level, format, args);
  va_end(args);
}

void LogSrc::updateLevel() {
  int level = -1;
  for (const auto& [dest, destLevel] : dests_)
    level = std::max(level, std::min(dest->level(), destLevel));
  level_ = level;
}

void LogSrc::updateAllLevels() {
  for (LogSrc* s = srcHead; s; s = s->next_)
    s->updateLevel();
}

void LogSrc::printNames(int width, std::string& out) {
  out += "  ";
  int room = width - 2;
  bool first = true;
  // Several sources may share a name (files that log under their class's
  // name): each name is listed once, where it first stands.
  std::set<std::string_view> listed;
  for (LogSrc* s = srcHead; s; s = s->next_) {
    if (!listed.insert(s->name_).second)
      continue;
    int len = static_cast<int>(strlen(s->name_));
    if (!first) {
      if (len + 2 > room) {  // the name and its separator must fit
        out += ",\n  ";
        room = width - 2;
      } else {
        out += ", ";
      }
    }
    out += s->name_;
    room -= len + 2;
    first = false;
  }
  out += "\n";
}

LogSrc* LogSrc::first() { return srcHead; }

LogSrc* LogSrc::find(const char* name) {
  if (!name)
    return nullptr;
  for (LogSrc* s = srcHead; s; s = s->next_) {
    if (strcmp(s->name_, name) == 0)
      return s;
  }
  return nullptr;
}

void LogSrc::forgetDestination(LogDest* dest) {
  for (LogSrc* s = srcHead; s; s = s->next_) {
    if (s->dests_.erase(dest))
      s->updateLevel();
  }
}

void applyLogElement(const char* element, bool report) {
  Element e;
  if (!parseElement(element, e, report))
    return;
  for (LogSrc* s = srcHead; s; s = s->next_) {
    if (globMatch(e.pattern.c_str(), s->name_, false))
      s->dests_[e.dest] = e.level;
  }
}

int replayLogElement(const char* element) {
  Element e;
  if (!parseElement(element, e, false) || !e.dest->isReady() || e.pattern != "*")
    return -1;
  LogDestMem::instance().replay(*e.dest, e.level);
  return e.level;
}

void updateMemLogLevel() {
  int highest = -1;
  forEachElement(getLogSpec(), [&highest](const std::string& element) {
    highest = std::max(highest, replayLogElement(element.c_str()));
  });
  LogDestMem::instance().prune(highest);
}

void applyLogSetting() {
  for (LogSrc* s = srcHead; s; s = s->next_) {
    s->dests_.clear();
    s->level_ = -1;
  }
  std::string spec = getLogSpec();
  bool report = !reportedSpec || spec != reportedSpec.get();
  if (report)
    reportedSpec = String::copy(spec.c_str());
  forEachElement(spec, [report](const std::string& element) { applyLogElement(element.c_str(), report); });
  updateMemLogLevel();
  LogSrc::updateAllLevels();
}

void setLogSetting(const char* text) {
  const char* current = logOverride.get();
  bool same = (!text && !current) || (text && current && strcmp(text, current) == 0);
  if (!same)
    logOverride = String::copy(text);
  applyLogSetting();
}

const char* getLogSetting() { return logOverride.get(); }

std::string getLogSpec() {
  if (logOverride)
    return logOverride.get();
  return logParam.getValue();
}

void logStartupComplete() {
  if (startupOver.load())
    return;
  startupOver.store(true);
  updateMemLogLevel();
  LogDestMem::instance().clear();
}

bool isLogStartupComplete() { return startupOver.load(); }

}  // namespace plat
