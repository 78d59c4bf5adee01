// Named log sources. Every source file that logs owns one static LogSrc; the
// Log setting ("<log>:<target>:<level>,...") decides which destinations receive
// the messages of which sources, up to which level.
#pragma once

#include <cstdarg>
#include <map>
#include <string>

#include "plat/Exception.h"

namespace plat {

class LogDest;

class LogSrc {
public:
  static constexpr int kError = 0;
  static constexpr int kInfo = 30;
  static constexpr int kDebug = 100;
  static constexpr int kVerbose = 110;

  // `name` is not copied: pass a static text.
  explicit LogSrc(const char* name);
  virtual ~LogSrc();
  LogSrc(const LogSrc&) = delete;
  LogSrc& operator=(const LogSrc&) = delete;

  const char* name() const { return name_; }
  // The highest level any destination receives from this source; -1 when it
  // has none.
  int level() const { return level_; }
  // The level the Log setting gave this source for `dest`, or -1 without one.
  int levelFor(const LogDest* dest) const;

  void error(const char* format, ...) PLAT_PRINTF(2, 3);    // level 0
  void info(const char* format, ...) PLAT_PRINTF(2, 3);     // level 30
  void debug(const char* format, ...) PLAT_PRINTF(2, 3);    // level 100
  void verbose(const char* format, ...) PLAT_PRINTF(2, 3);  // level 110
  void writef(int level, const char* format, ...) PLAT_PRINTF(3, 4);
  // Formats into 4096 bytes (longer text is cut on a UTF-8 boundary).
  void writeVf(int level, const char* format, va_list args);
  // Delivers one message to the destinations whose level admits it; what none
  // takes goes to the in-memory store.
  void write(int level, const char* text);
  // Writes each non-empty line of `text` as its own message.
  void writeLines(int level, const char* text);

  // Recomputes level() from the destinations.
  virtual void updateLevel();
  static void updateAllLevels();

  // The names of all sources for the usage text, each name once: indented by
  // two blanks, joined by ", ", wrapped before a name that does not fit in
  // `width`.
  static void printNames(int width, std::string& out);

  // All sources, newest first.
  static LogSrc* first();
  LogSrc* next() const { return next_; }
  static LogSrc* find(const char* name);

private:
  friend class LogDest;
  friend void applyLogElement(const char* element, bool report);
  friend void applyLogSetting();

  // A destination going away leaves every source.
  static void forgetDestination(LogDest* dest);
  bool wouldDrop(int level) const;

  const char* name_;
  int level_;
  std::map<LogDest*, int> dests_;
  LogSrc* next_ = nullptr;
  bool constructed_;
};

// Re-applies the whole Log specification: the override when one is set, else
// the "Log" parameter's value. Replays stored messages to "*" destinations.
// Bad elements are reported once per setting: re-applying the setting last
// reported says nothing again.
void applyLogSetting();
// Sets (or, with null, clears) the override text, then re-applies.
void setLogSetting(const char* text);
// The override text, or null.
const char* getLogSetting();
// The Log setting in force: the override, else the "Log" parameter's value.
std::string getLogSpec();

// One element "<log>:<target>:<level>"; a bad one is ignored and, with
// `report`, reported on standard error.
void applyLogElement(const char* element, bool report = true);
// Replays the store into the element's destination when its pattern is "*";
// returns the level it replayed up to, or -1. A bad element is ignored without
// a word: applying the setting has reported it.
int replayLogElement(const char* element);
// Replays the store to every "*" element and prunes what was replayed.
void updateMemLogLevel();

// Ends start-up logging: from now on messages above a source's level are
// dropped before formatting and the store is emptied.
void logStartupComplete();
bool isLogStartupComplete();

}  // namespace plat
