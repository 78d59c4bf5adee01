/*
 * Writes log lines to standard error or to a named file. write() takes a recursive mutex and, when
 * no stream is open, opens the file lazily through openLogFile and openFile. openFile first has
 * removeOldFiles expire old archives and move the current file aside, then creates a fresh file
 * exclusively. writeLine prints the shared header once per file, then the line in compact or
 * syslog-like form. LogDestFileMgr watches LogDir and LogFile and calls setFileName, which closes
 * the current file so that the next message opens the new one.
 */
#include "plat/LogDestFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <memory>

#include "os/FdCloser.h"
#include "plat/ConfigParameter.h"
#include "plat/DString.h"
#include "plat/File.h"
#include "plat/Time.h"

namespace plat {

namespace {

StringParameter logDirParam("LogDir", LocDesc("plat_param_logdir"), "");
StringParameter logFileParam("LogFile", LocDesc("plat_param_logfile"), "");
IntParameter logKeepDaysParam("LogKeepDays", LocDesc("plat_param_log_keep_days"), 30, false,
                              nullptr, 0, INT_MAX);
BoolParameter compactLogParam("CompactLog",
                              "Whether to produce more compact logging lines for readability.  "
                              "Also produces times in local timezone instead of UTC",
                              false, true);

// Shared by every file destination; set during start-up.
std::mutex headerMutex;
// This is constant-initialised, so it is usable before any dynamic initialisation runs.
constinit String logHeader;

String shortHostName() {
  // The buffer is one byte larger than the size passed, so the terminator written at buf[256]
  // always fits even when gethostname truncates without one.
  char buf[257] = "";
  if (gethostname(buf, sizeof buf - 1) != 0)
    buf[0] = '\0';
  buf[256] = '\0';
  // Keeps the first label only: "build01.lan" becomes "build01".
  if (char* dot = strchr(buf, '.'))
    *dot = '\0';
  return String::copy(buf);
}

bool isColourTerminal(FILE* stream) {
  if (!stream || !isatty(fileno(stream)))
    return false;
  const char* term = getenv("TERM");
  // These are substring tests, so a TERM value such as "xterm-256color" matches.
  return term && (strstr(term, "xterm") || strstr(term, "ansi") || strstr(term, "color"));
}

// Levels up to 5 are bold red, up to 10 red, up to 30 cyan; anything above uses the default
// colour.
const char* colourCode(int level) {
  if (level <= 5)
    return "31;1";
  if (level <= 10)
    return "31";
  if (level <= 30)
    return "36";
  return "0";
}

// writeLine prints 8 + this value, the syslog priority for the user facility. For example, level
// 10 gives severity 5, printed as "<13>".
int severity(int level) {
  if (level <= 0)
    return 3;
  if (level <= 5)
    return 4;
  if (level <= 10)
    return 5;
  if (level <= 30)
    return 6;
  return 7;
}

bool allDigits(const char* s, size_t n) {
  for (size_t i = 0; i < n; i++) {
    if (s[i] < '0' || s[i] > '9')
      return false;
  }
  return true;
}

// Follows LogDir and LogFile for the "file" destination once active.
class LogDestFileMgr : public ParameterChangedCallback {
public:
  explicit LogDestFileMgr(LogDestFile* dest) : dest_(dest) {}
  // Changes are ignored until initLogDestFile activates the manager with applyNow.
  void paramChanged(ConfigParameter*, int) override {
    if (active)
      apply();
  }
  void apply() {
    String name = LogDestFile::makeFileName(logDirParam.getValue(), logFileParam.getValue());
    dest_->setFileName(name.get());
  }

  bool active = false;

private:
  LogDestFile* dest_;
};

}  // namespace

LogDestFile::LogDestFile(const char* name, const char* appName, FILE* stream)
    : LogDest(name),
      appName_(String::copy(appName ? appName : "")),
      hostName_(shortHostName()),
      stream_(stream, false),
      colour_(isColourTerminal(stream)) {}

LogDestFile::LogDestFile(const char* name, const char* appName)
    : LogDest(name), appName_(String::copy(appName ? appName : "")), hostName_(shortHostName()) {}

LogDestFile::~LogDestFile() {
  // Holding the lock makes destruction wait for any write already in progress.
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // Closing must not log: this is a log destination.
  stream_.setLogCloseErrors(false);
}

bool LogDestFile::isReady() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return fileName_ || stream_.get();
}

void LogDestFile::write(int level, const char* source, const char* text) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // A message logged by the opening itself (same thread: the mutex is
  // recursive) must not start another opening.
  if (opening_)
    return;
  if (!stream_.get()) {
    opening_ = true;
    bool opened = false;
    try {
      opened = openLogFile();
    } catch (...) {
      opening_ = false;
      throw;
    }
    opening_ = false;
    if (!opened)
      return;
  }
  writeLine(level, source, text);
}

void LogDestFile::writeLine(int level, const char* source, const char* text) {
  FILE* out = stream_.get();
  {
    std::lock_guard<std::mutex> lock(headerMutex);
    // headerWritten_ is per destination and is reset whenever the file changes, so each new file
    // starts with the header. When no header is set, nothing is written.
    if (logHeader && !headerWritten_) {
      DString header(logHeader.get());
      header.wordWrap(79, 0);
      fprintf(out, "%s\n", header.c_str());
      headerWritten_ = true;
    }
  }
  if (colour_)
    fprintf(out, "\033[%sm", colourCode(level));
  int64_t t = getTime();
  if (compactLogParam.getValue()) {
    struct tm tm;
    splitLocalTime(t, tm);
    // The milliseconds come from ticks: t / kTicksPerMs % 1000.
    fprintf(out, "%02d:%02d:%02d.%03d %s: %s\n", tm.tm_hour, tm.tm_min, tm.tm_sec,
            static_cast<int>(t / kTicksPerMs % 1000), source, text);
  } else {
    // timeText_ is a buffer reused across lines; it is guarded by mutex_, which the caller holds.
    formatIsoUtc(timeText_, t, true);
    fprintf(out, "<%d> %s %s %s[%lld]: %s: %s\n", 8 + severity(level), timeText_.c_str(),
            hostName_.c_str(), appName_.c_str(), static_cast<long long>(getpid()), source, text);
  }
  if (colour_)
    fprintf(out, "\033[%sm", "0");
  fflush(out);
}

bool LogDestFile::openLogFile() {
  // A null or empty name opens nothing, and the caller then drops the message.
  if (!fileName_ || !*fileName_.get())
    return false;
  try {
    openFile(fileName_.get());
  } catch (const Exception& e) {
    std::string first = Exception::describe(e);
    fprintf(stderr, "Error opening log file: %s\n", first.c_str());
    fflush(stderr);
    // The default file is tried only when LogFile or LogDir reports a priority above zero.
    if (logFileParam.getPriority() > 0 || logDirParam.getPriority() > 0) {
      String dflt;
      try {
        dflt = makeFileName(logDirParam.getDefaultString().c_str(),
                            logFileParam.getDefaultString().c_str());
      } catch (const Exception& e2) {
        fprintf(stderr, "Error opening default log file: %s\n", Exception::describe(e2).c_str());
      }
      if (dflt) {
        fprintf(stderr, "Reverting to default log file %s\n", dflt.get());
        try {
          openFile(dflt.get());
          // writeLine is called directly rather than write(), so recording the original error in
          // the default file cannot re-enter the opening logic.
          writeLine(0, "LogDestFile: Error opening log file", first.c_str());
        } catch (const Exception& e2) {
          fprintf(stderr, "Error opening default log file: %s\n", Exception::describe(e2).c_str());
        }
      }
    }
  }
  // This reports whether any file is open now, including the default file used as a fallback.
  return stream_.get() != nullptr;
}

void LogDestFile::openFile(const char* name) {
  std::string path(name);
  size_t slash = path.rfind('/');
  // A slash at index 0 means the root directory, which needs no creating.
  if (slash != std::string::npos && slash > 0)
    mkDirs(path.substr(0, slash), true, false);
  // Moving any existing file aside first is what lets the O_EXCL create below succeed.
  removeOldFiles(name);
  // The file of that name was moved aside: the new one is created, and only a
  // regular file of this user's with no other name is ever written. Whatever
  // took the name in the gap (a link, a FIFO that would block the program,
  // another user's file, a second name of someone's file) is refused.
  FileCheck own;
  own.kind = FileCheck::Kind::kRegular;
  own.owner = geteuid();
  own.singleLink = true;
  int fd = fileOpenNoFollow(AT_FDCWD, name, O_WRONLY | O_CREAT | O_EXCL, own, 0664);
  bool reused = false;
  if (fd < 0 && errno == EEXIST) {
    // Still there when it could not be archived (all archive names of its
    // time taken): a file of this user's is started afresh, as ever.
    fd = fileOpenNoFollow(AT_FDCWD, name, O_WRONLY, own);
    reused = fd >= 0;
  }
  if (fd < 0)
    throw SystemExceptionFmt("Error opening \"%s\"", errno, name);
  // FdCloser closes the descriptor if any step below throws; release() hands it over once fdopen
  // owns it.
  os::FdCloser opened(fd);
  // A reused file is emptied, and O_NONBLOCK is cleared so that writes block instead of failing.
  if ((reused && ftruncate(fd, 0) != 0) || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
    throw SystemExceptionFmt("Error opening \"%s\"", errno, name);
  FILE* file = fdopen(fd, "w");
  if (!file)
    throw SystemExceptionFmt("Error opening \"%s\"", errno, name);
  opened.release();
  stream_.reset(file, true);
  stream_.setLogCloseErrors(false);
}

void LogDestFile::closeFile() {
  // Only an owned stream is closed, so the standard error stream is never closed here.
  if (stream_.get() && stream_.owned())
    stream_.reset();
}

void LogDestFile::setFileName(const char* name) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const char* current = fileName_.get();
  // Setting the same name again is a no-op: the file stays open and its header is not rewritten.
  if ((!name && !current) || (name && current && strcmp(name, current) == 0))
    return;
  closeFile();
  fileName_ = String::copy(name);
  headerWritten_ = false;
}

String LogDestFile::getFileName() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return String::copy(fileName_.get());
}

void LogDestFile::reopenIfMoved() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!stream_.get() || !stream_.owned() || !fileName_)
    return;
  try {
    // When the name now refers to a different file, the open file is closed and the one at the
    // name is opened. If that opening throws, the stream stays closed and the next write() retries
    // through openLogFile.
    if (fileIsSameAsFd(fileno(stream_.get()), fileName_.get()))
      return;
    closeFile();
    headerWritten_ = false;
    openFile(fileName_.get());
  } catch (const Exception&) {
  }
}

void LogDestFile::setLogHeader(const char* text) {
  std::lock_guard<std::mutex> lock(headerMutex);
  logHeader = String::copy(text);
}

String LogDestFile::makeFileName(const char* dir, const char* file) {
  DString expandedDir = DString::expandVars(dir ? dir : "", nullptr, true, true);
  DString expandedFile = DString::expandVars(file ? file : "", nullptr, true, true);
  // Without a file name there is no log file (rather than one named "<dir>/").
  if (expandedFile.empty())
    return String();
  if (expandedFile.c_str()[0] == '/')
    return String::copy(expandedFile.c_str());
  const char* d = expandedDir.c_str();
  size_t n = strlen(d);
  // "/var/log/" with "app.log" gives "/var/log/app.log", and "logs" with "app.log" gives
  // "logs/app.log"; an absolute file name ignores the directory.
  if (n > 0 && d[n - 1] == '/')
    return String::format("%s%s", d, expandedFile.c_str());
  return String::format("%s%c%s", d, '/', expandedFile.c_str());
}

std::string LogDestFile::archiveName(const char* base, int64_t modTime) {
  struct tm tm;
  splitLocalTime(modTime, tm);
  char stamp[64];
  // tm_year counts from 1900 and tm_mon from 0, so both are adjusted to give the 14-digit
  // YYYYMMDDhhmmss stamp.
  snprintf(stamp, sizeof stamp, ".%04d%02d%02d%02d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1,
           tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return std::string(base) + stamp;
}

bool LogDestFile::isArchiveOf(const char* base, const char* entry) {
  size_t baseLen = strlen(base);
  if (baseLen == 0 || strncmp(entry, base, baseLen) != 0)
    return false;
  const char* rest = entry + baseLen;
  if (*rest == '(') {
    const char* close = strchr(rest, ')');
    size_t digits = close ? static_cast<size_t>(close - rest - 1) : 0;
    // "app.log(12).<14 digits>" is accepted. "app.log(123)…", "app.log()…" and a '(' with no ')'
    // are all rejected.
    if (digits < 1 || digits > 2 || !allDigits(rest + 1, digits))
      return false;
    rest = close + 1;
  }
  return rest[0] == '.' && strlen(rest + 1) == 14 && allDigits(rest + 1, 14);
}

void LogDestFile::removeOldFiles(const char* path) {
  try {
    std::string p(path);
    size_t slash = p.rfind('/');
    // "x" lives in ".", and "/x" lives in "/".
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : p.substr(0, slash);
    std::string base = slash == std::string::npos ? p : p.substr(slash + 1);
    // Archives modified before now minus LogKeepDays days are removed, so LogKeepDays 0 removes
    // every archive older than the present moment.
    int64_t limit = getTime() - int64_t{logKeepDaysParam.getValue()} * kTicksPerDay;

    std::unique_ptr<DIR, int (*)(DIR*)> d(opendir(dir.c_str()), closedir);
    if (!d)
      throw SystemExceptionFmt("opendir(%s)", errno, dir.c_str());
    while (struct dirent* entry = readdir(d.get())) {
      if (!isArchiveOf(base.c_str(), entry->d_name))
        continue;
      // One archive that cannot be examined or removed does not keep the
      // others, or the current file's archiving, from happening.
      try {
        String full = pathJoin(dir.c_str(), entry->d_name);
        if (fileGetTime(full) < limit)
          fileRemove(full);
      } catch (const Exception&) {
      }
    }
    d.reset();

    if (fileExists(path)) {
      std::string name = archiveName(base.c_str(), fileGetTime(path));
      // The "(" and ")" delimiters with at most 99 give the one- or two-digit suffix that
      // isArchiveOf accepts, so uniquified archives also expire later.
      String target = fileUniqueName(dir.c_str(), name.c_str(), "(", ")", 99);
      fileRename(path, target);
    }
  } catch (const Exception&) {
  }
}

void initLogDestStderr(const char* appName) {
  // The pointer is created once and never deleted, so the destination outlives static destructors
  // that may still log.
  static LogDestFile* dest = new LogDestFile("stderr", appName, stderr);
  (void)dest;
}

void initLogDestFile(const char* appName, bool applyNow) {
  // Both live until exit: static destructors may still log.
  static LogDestFileMgr* mgr = [appName] {
    auto* created = new LogDestFileMgr(new LogDestFile("file", appName));
    logDirParam.addCallback(created);
    logFileParam.addCallback(created);
    return created;
  }();
  if (applyNow) {
    mgr->active = true;
    mgr->apply();
  }
}

}  // namespace plat
