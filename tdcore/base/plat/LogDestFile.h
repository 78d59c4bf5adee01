// The "stderr" and "file" log destinations: one line per message, in the
// syslog-like form or the compact form, coloured on terminals; the file is
// named by the LogDir and LogFile parameters, the previous file is archived
// under a time-stamped name and archives older than LogKeepDays are deleted.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>

#include "plat/FilePtr.h"
#include "plat/LogDest.h"
#include "plat/String.h"

namespace plat {

class LogDestFile : public LogDest {
public:
  // Lines go to `stream` (not owned), e.g. the process's standard error. The
  // colour is decided now: only on a terminal whose TERM names a colour type.
  LogDestFile(const char* name, const char* appName, FILE* stream);
  // Lines go to the file set by setFileName, opened on first use: the old
  // file is archived and a new one created. Only a regular file of this
  // user's with no second name is ever written: a symbolic link, a FIFO,
  // another user's file or a hard link found at the name is refused, the
  // error goes to standard error (and the default file is tried).
  LogDestFile(const char* name, const char* appName);
  ~LogDestFile() override;

  void write(int level, const char* source, const char* text) override;
  // A file name is set or a stream is open.
  bool isReady() override;

  // A different name closes the open file; the next line opens the new one.
  void setFileName(const char* name);
  String getFileName() const;
  // Reopens the file when the open one no longer is the file of that name.
  void reopenIfMoved();
  bool isColour() const { return colour_; }

  // Text written, word-wrapped at 79 columns, before the first line of each
  // file (and of standard error).
  static void setLogHeader(const char* text);

  // The log file of a LogDir and a LogFile value, environment variables
  // expanded (an unknown one throws); null when the file name is empty.
  static String makeFileName(const char* dir, const char* file);

  // The archive name "<base>.<YYYYMMDDhhmmss>" of a modification time (local).
  static std::string archiveName(const char* base, int64_t modTime);
  // Whether `entry` names an archive of `base` as the archiver creates them:
  // "<base>.<14 digits>", or "<base>(<n>).<14 digits>" when uniquified.
  static bool isArchiveOf(const char* base, const char* entry);
  // Deletes the archives of `path` older than LogKeepDays, then archives the
  // file itself when it exists. Errors end the step silently.
  static void removeOldFiles(const char* path);

private:
  void writeLine(int level, const char* source, const char* text);
  bool openLogFile();
  void openFile(const char* name);
  void closeFile();

  String appName_;
  String hostName_;
  mutable std::recursive_mutex mutex_;
  String fileName_;
  std::string timeText_;
  // Standard error (not owned) or the open log file.
  FilePtr stream_;
  bool headerWritten_ = false;
  bool colour_ = false;
  bool opening_ = false;
};

// Creates, once for the life of the process, the "stderr" destination.
void initLogDestStderr(const char* appName);
// Creates once the "file" destination and the manager that follows LogDir and
// LogFile; with `applyNow` the manager becomes active and applies them at once.
void initLogDestFile(const char* appName, bool applyNow);

}  // namespace plat
