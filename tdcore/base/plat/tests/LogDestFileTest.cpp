/*
 * Tests LogDestFile, which writes log lines to a given stdio stream or to a named file. Stream
 * tests use a temporary file or a pseudo-terminal to check the line layout, the priority and
 * colour chosen from the level, and the one-time header. File tests work in a temporary folder to
 * check name building, archiving an existing file under its time, deleting old archives, reopening
 * after a move, and refusing links and other objects with a fall back to the default file.
 * ParamScope and TermScope set a parameter or TERM and restore it on destruction, so settings
 * don't carry between tests.
 */
#include "plat/LogDestFile.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "LogTestUtil.h"
#include "PlatTestUtil.h"
#include "plat/ConfigParameter.h"
#include "plat/Configuration.h"
#include "plat/File.h"
#include "plat/LogSrc.h"
#include "plat/Time.h"

namespace {

using plat::LogDestFile;
using plattest::writeFile;

// Sets a parameter at a priority for the life of the object. Priority 0
// replaces the default, which is put back afterwards.
class ParamScope {
public:
  // Priority 0 rewrites the default itself, so the old default string is saved first for the
  // destructor; any other priority is simply unset again on destruction.
  ParamScope(const char* name, const char* value, int priority)
      : param_(plat::Configuration::global().getParam(name)), priority_(priority) {
    if (priority == 0)
      saved_ = param_->getDefaultString().c_str();
    EXPECT_TRUE(param_->setParam(value, priority)) << name << "=" << value;
  }
  ~ParamScope() {
    if (priority_ == 0)
      param_->setParam(saved_.c_str(), 0);
    else
      param_->unsetParam(priority_, true);
  }

private:
  plat::ConfigParameter* param_;
  int priority_;
  std::string saved_;
};

class TempDir {
public:
  // mkdtemp replaces the XXXXXX with a unique suffix and creates the directory with mode 0700, so
  // each test gets its own empty folder, removed again at destruction.
  TempDir() {
    char tmpl[] = "/tmp/logdestXXXXXX";
    path_ = mkdtemp(tmpl);
  }
  ~TempDir() { plat::tryRmDir(path_.c_str(), true); }
  const std::string& path() const { return path_; }
  // Joins without normalising, so the name may itself hold slashes, as in "sub/deeper/app.log".
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
  std::string path_;
};

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Ticks of a local date and time.
int64_t localTicks(int year, int month, int day, int hour, int minute, int second) {
  struct tm tm = {};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // A tm_isdst of -1 lets mktime decide whether daylight saving applies. The result then matches
  // the local wall-clock time that archive names are built from, so 2025-03-07 09:05:03 gives the
  // suffix 20250307090503.
  tm.tm_isdst = -1;
  return plat::timeFromTimeT(mktime(&tm));
}

// Only 256 of the 257 bytes are offered to gethostname, so a terminator always remains; the name
// is cut at the first dot to compare with the host field of a log line.
std::string hostName() {
  char buf[257] = "";
  gethostname(buf, 256);
  if (char* dot = strchr(buf, '.'))
    *dot = '\0';
  return buf;
}

// A destination writing into a temporary file, read back per line.
struct StreamDest {
  // file is declared before dest, so tmpfile runs before the destination is built on its result.
  StreamDest() : file(tmpfile()), dest("streamtest", "myapp", file) {}
  ~StreamDest() { fclose(file); }
  // Each call returns only what was written since the previous one, because the file is rewound
  // and truncated to zero after reading.
  std::string take() {
    fflush(file);
    std::string out;
    rewind(file);
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, file)) > 0)
      out.append(buf, n);
    rewind(file);
    ftruncate(fileno(file), 0);
    return out;
  }
  FILE* file;
  LogDestFile dest;
};

TEST(LogDestFile, WritesSyslogStyleLinesWithPriorityFromLevel) {
  StreamDest s;
  EXPECT_TRUE(s.dest.isReady());
  EXPECT_FALSE(s.dest.isColour());
  // For the levels tried, the priority is 11 for 0 and below, 12 for 1 to 5, 13 for 6 to 10, 14
  // for 11 to 30, and 15 above 30.
  const struct {
    int level;
    int priority;
  } cases[] = {{-5, 11}, {0, 11}, {1, 12}, {5, 12}, {6, 13}, {7, 13}, {10, 13},
               {11, 14}, {30, 14}, {31, 15}, {100, 15}, {110, 15}};
  // The groups capture the priority, a UTC time stamp with milliseconds, the short host name, and
  // the process id after the application name.
  std::regex line(R"(<(\d+)> (\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z) (\S*) myapp\[(\d+)\]: Src: a text\n)");
  for (const auto& c : cases) {
    int64_t before = plat::getTime();
    s.dest.write(c.level, "Src", "a text");
    std::string out = s.take();
    std::smatch m;
    ASSERT_TRUE(std::regex_match(out, m, line)) << out;
    EXPECT_EQ(std::stoi(m[1]), c.priority) << c.level;
    int64_t stamp = 0;
    ASSERT_TRUE(plat::parseIsoTime(stamp, m[2].str().c_str()));
    // The stamp keeps only three decimals, so the start time is truncated to a multiple of 10000
    // ticks before serving as the lower bound.
    EXPECT_GE(stamp, before / 10000 * 10000);
    EXPECT_LE(stamp, plat::getTime());
    EXPECT_EQ(m[3], hostName());
    EXPECT_EQ(std::stoll(m[4]), static_cast<long long>(getpid()));
  }
}

TEST(LogDestFile, WritesCompactLinesInLocalTime) {
  // CompactLog at priority 10 gives a local time of day with milliseconds and the source, without
  // priority, host or process.
  ParamScope compact("CompactLog", "1", 10);
  StreamDest s;
  int64_t t = plat::getTime();
  s.dest.write(0, "Src", "short");
  std::string out = s.take();
  std::smatch m;
  ASSERT_TRUE(std::regex_match(out, m, std::regex(R"((\d\d):(\d\d):(\d\d)\.\d{3} Src: short\n)"))) << out;
  struct tm local;
  plat::splitLocalTime(t, local);
  EXPECT_EQ(std::stoi(m[1]), local.tm_hour);
}

// A pseudo-terminal whose output is passed on unchanged.
struct Pty {
  // Raw mode keeps the terminal driver from changing bytes, for example turning "\n" into "\r\n".
  // The destination writes to the slave side, which is a terminal, while the test reads the master
  // side.
  Pty() {
    EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    struct termios t;
    tcgetattr(slave, &t);
    cfmakeraw(&t);
    tcsetattr(slave, TCSANOW, &t);
    stream = fdopen(slave, "w");
  }
  // fclose also closes the slave descriptor the stream was opened on.
  ~Pty() {
    fclose(stream);
    close(master);
  }
  // Reads until the output ends with the colour reset (or a second passes).
  std::string read() {
    std::string out;
    char buf[4096];
    // Reading stops at the colour reset, after a second without data, or when read fails or
    // reaches end of file.
    while (out.size() < 4 || out.compare(out.size() - 4, 4, "\033[0m") != 0) {
      fd_set fds;
      FD_ZERO(&fds);
      FD_SET(master, &fds);
      struct timeval tv = {1, 0};
      if (select(master + 1, &fds, nullptr, nullptr, &tv) <= 0)
        break;
      ssize_t n = ::read(master, buf, sizeof buf);
      if (n <= 0)
        break;
      out.append(buf, static_cast<size_t>(n));
    }
    return out;
  }
  int master = -1;
  int slave = -1;
  FILE* stream = nullptr;
};

class TermScope {
public:
  // A null value unsets TERM for the scope; the destructor restores the old value, or unsets TERM
  // again if there was none.
  explicit TermScope(const char* value) {
    if (const char* old = getenv("TERM"))
      saved_ = old, had_ = true;
    if (value)
      setenv("TERM", value, 1);
    else
      unsetenv("TERM");
  }
  ~TermScope() {
    if (had_)
      setenv("TERM", saved_.c_str(), 1);
    else
      unsetenv("TERM");
  }

private:
  std::string saved_;
  bool had_ = false;
};

TEST(LogDestFile, ColoursLinesOnlyOnColourTerminals) {
  {
    TermScope term("xterm-256color");
    Pty pty;
    LogDestFile dest("ptytest", "app", pty.stream);
    EXPECT_TRUE(dest.isColour());
    // Levels up to 5 get bold red, 6 to 10 red, 11 to 30 cyan, and above 30 the plain code. Each
    // line starts with its colour just before the "<" of the priority and ends with the reset
    // after the newline.
    const struct {
      int level;
      const char* code;
    } cases[] = {{0, "31;1"}, {5, "31;1"}, {6, "31"}, {10, "31"}, {11, "36"}, {30, "36"}, {31, "0"}, {100, "0"}};
    for (const auto& c : cases) {
      dest.write(c.level, "Src", "coloured");
      std::string out = pty.read();
      std::string start = std::string("\033[") + c.code + "m<";
      EXPECT_EQ(out.substr(0, start.size()), start) << c.level;
      const std::string end = ": coloured\n\033[0m";
      EXPECT_EQ(out.size() >= end.size() ? out.substr(out.size() - end.size()) : out, end) << c.level;
    }
  }
  // In these cases colour is on only for a terminal with TERM set to something other than "dumb".
  // A temporary file never gets colour, and no escape byte reaches it.
  const struct {
    const char* term;
    bool onPty;
    bool colour;
  } cases[] = {
      {"ansi", true, true},  {"vt100-color", true, true}, {"xterm", true, true},
      {"dumb", true, false}, {nullptr, true, false},      {"xterm", false, false},
  };
  for (const auto& c : cases) {
    TermScope term(c.term);
    if (c.onPty) {
      Pty pty;
      LogDestFile dest("ptytest", "app", pty.stream);
      EXPECT_EQ(dest.isColour(), c.colour) << (c.term ? c.term : "(unset)");
    } else {
      StreamDest s;
      EXPECT_EQ(s.dest.isColour(), c.colour);
      s.dest.write(0, "Src", "plain");
      EXPECT_EQ(s.take().find('\033'), std::string::npos);
    }
  }
}

TEST(LogDestFile, WritesTheHeaderOncePerFileWrapped) {
  std::string words;
  for (int i = 0; i < 20; i++)
    words += "word" + std::to_string(i) + " ";
  // The header is global, so it is cleared again before the checks. Its twenty words, 130
  // characters in all, wrap into two lines of at most 79 characters, written once before the first
  // log line only.
  LogDestFile::setLogHeader(words.c_str());
  StreamDest s;
  s.dest.write(0, "Src", "first");
  s.dest.write(0, "Src", "second");
  LogDestFile::setLogHeader(nullptr);
  std::string out = s.take();
  std::vector<std::string> lines;
  std::stringstream ss(out);
  for (std::string line; std::getline(ss, line);)
    lines.push_back(line);
  ASSERT_EQ(lines.size(), 4u) << out;
  EXPECT_EQ(lines[0].rfind("word0 word1 ", 0), 0u);
  EXPECT_LE(lines[0].size(), 79u);
  EXPECT_EQ(lines[1].rfind("word", 0), 0u);
  EXPECT_NE(lines[2].find("Src: first"), std::string::npos);
  EXPECT_NE(lines[3].find("Src: second"), std::string::npos);
}

TEST(LogDestFile, BuildsTheFileNameFromDirectoryAndFile) {
  // The variable exists only for this test and is unset at its end.
  setenv("TD_LOGTEST_DIR", "/env/dir", 1);
  // The directory and file are joined by exactly one slash, and an absolute file ignores the
  // directory. $NAME and ${NAME} are replaced from the environment in either part. An empty or
  // null file gives a null name.
  const struct {
    const char* dir;
    const char* file;
    const char* expected;  // null: no file
  } cases[] = {
      {"/var/log", "app.log", "/var/log/app.log"},
      {"/var/log/", "app.log", "/var/log/app.log"},
      {"", "app.log", "/app.log"},
      {"/ignored", "/abs/app.log", "/abs/app.log"},
      {"/ignored", "${TD_LOGTEST_DIR}.log", "/env/dir.log"},
      {"$TD_LOGTEST_DIR", "app.log", "/env/dir/app.log"},
      {"${TD_LOGTEST_DIR}/sub", "x", "/env/dir/sub/x"},
      {"/var/log", "", nullptr},
      {"/var/log", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    plat::String name = LogDestFile::makeFileName(c.dir, c.file);
    if (c.expected) {
      EXPECT_STREQ(name.get(), c.expected) << c.dir;
    } else {
      EXPECT_EQ(name.get(), nullptr) << c.dir;
    }
  }
  // An unknown variable is an error, not an empty expansion.
  EXPECT_THROW(LogDestFile::makeFileName("${TD_LOGTEST_UNSET_VARIABLE}", "x"), plat::Exception);
  unsetenv("TD_LOGTEST_DIR");
}

TEST(LogDestFile, RecognisesOnlyItsOwnArchiveNames) {
  // An archive name is the file name, an optional "(n)" of one or two digits, a dot and exactly
  // fourteen digits. archiveName writes the local time as those digits, year first.
  const struct {
    const char* entry;
    bool archive;
  } cases[] = {
      {"app.log.20250307090503", true},
      {"app.log(1).20250307090503", true},
      {"app.log(42).20250307090503", true},
      {"app.log", false},
      {"app.log.txt", false},
      {"app.log.2025030709050", false},
      {"app.log.202503070905031", false},
      {"app.log.2025030709050x", false},
      {"app.log(123).20250307090503", false},
      {"app.log().20250307090503", false},
      {"app.logx.20250307090503", false},
      {"other.log.20250307090503", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LogDestFile::isArchiveOf("app.log", c.entry), c.archive) << c.entry;
  EXPECT_EQ(LogDestFile::archiveName("app.log", localTicks(2025, 3, 7, 9, 5, 3)), "app.log.20250307090503");
}

TEST(LogDestFile, OpensTheFileOnFirstUseInPrivateDirectories) {
  TempDir dir;
  LogDestFile dest("filetest", "app");
  // Without a file name the destination is not ready.
  EXPECT_FALSE(dest.isReady());
  dest.setFileName(nullptr);
  EXPECT_FALSE(dest.isReady());
  std::string path = dir / "sub/deeper/app.log";
  // A zero umask lets the requested modes show unchanged: 0664 for the file and 0700 for the
  // created directory. The old mask is restored after the write that creates them.
  mode_t oldMask = umask(0);
  dest.setFileName(path.c_str());
  EXPECT_TRUE(dest.isReady());
  // Setting the name is enough for ready, but the file and its directories are made only at the
  // first write.
  EXPECT_FALSE(plat::fileExists(path.c_str()));
  dest.write(0, "Src", "into the file");
  umask(oldMask);
  EXPECT_NE(readFile(path).find("Src: into the file\n"), std::string::npos);
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0664u);
  ASSERT_EQ(stat((dir / "sub/deeper").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(LogDestFile, NeverWritesThroughALinkAtTheFilesName) {
  TempDir dir;
  const std::string path = dir / "app.log";
  const std::string victim = dir / "victim";
  const std::string created = dir / "would-be-created";

  // A link to nothing would have the file made where it points: refused, on
  // standard error, and nothing is written.
  ASSERT_EQ(symlink(created.c_str(), path.c_str()), 0);
  {
    LogDestFile dest("filetest", "app");
    dest.setFileName(path.c_str());
    logtest::StderrCapture err;
    dest.write(0, "Src", "not written");
    EXPECT_EQ(err.text(), "Error opening log file: [System/40] " + path + ": refused: a symbolic link\n");
  }
  EXPECT_FALSE(plat::fileExists(created.c_str()));
  unlink(path.c_str());

  // A link to a file is archived like a file; what it points at is not touched.
  writeFile(victim, "victim");
  ASSERT_EQ(symlink(victim.c_str(), path.c_str()), 0);
  {
    LogDestFile dest("filetest", "app");
    dest.setFileName(path.c_str());
    dest.write(0, "Src", "into a file of its own");
  }
  EXPECT_EQ(readFile(victim), "victim");
  struct stat st;
  // lstat looks at the name itself, so a link left in place would not count as a regular file.
  ASSERT_EQ(lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_NE(readFile(path).find("Src: into a file of its own"), std::string::npos);
}

TEST(LogDestFile, ArchivesTheExistingFileUnderItsTimeStamp) {
  TempDir dir;
  std::string path = dir / "app.log";
  writeFile(path, "old contents\n");
  int64_t stamp = localTicks(2025, 3, 7, 9, 5, 3);
  // The file's own time, not the current time, decides the archive name, here
  // app.log.20250307090503.
  plat::fileSetTime(path.c_str(), stamp);
  // An archive of that name is already there: the new one is uniquified.
  writeFile(dir / "app.log.20250307090503", "older\n");
  plat::fileSetTime((dir / "app.log.20250307090503").c_str(), plat::getTime());
  {
    LogDestFile dest("filetest", "app");
    dest.setFileName(path.c_str());
    dest.write(0, "Src", "new line");
  }
  auto names = plattest::namesIn(dir.path());
  ASSERT_EQ(names.size(), 3u);
  std::string uniquified;
  for (const std::string& n : names) {
    if (n != "app.log" && n != "app.log.20250307090503")
      uniquified = n;
  }
  // The third name must be an archive form of app.log; with the plain form taken, a "(n)" form was
  // used.
  EXPECT_TRUE(LogDestFile::isArchiveOf("app.log", uniquified.c_str())) << uniquified;
  EXPECT_EQ(readFile(dir / uniquified), "old contents\n");
  EXPECT_EQ(readFile(dir / "app.log.20250307090503"), "older\n");
  EXPECT_NE(readFile(path).find("Src: new line"), std::string::npos);
  // The new file starts empty instead of being appended to the old contents.
  EXPECT_EQ(readFile(path).find("old contents"), std::string::npos);
}

TEST(LogDestFile, DeletesOnlyItsOwnOldArchives) {
  TempDir dir;
  int64_t now = plat::getTime();
  int64_t old = now - 40 * plat::kTicksPerDay;
  int64_t recent = now - 2 * plat::kTicksPerDay;
  const struct {
    const char* name;
    int64_t time;
    bool keptAt30Days;
  } files[] = {
      {"notes.20200101000000", old, false},
      {"notes(3).20200101000001", old, false},
      {"notes.20250101000000", recent, true},
      {"notes.txt", old, true},
      {"notes.1", old, true},
      {"notes.backup.20200101000000", old, true},
      {"other.20200101000000", old, true},
  };
  for (const auto& f : files) {
    writeFile(dir / f.name, "x");
    plat::fileSetTime((dir / f.name).c_str(), f.time);
  }
  // Only names made of notes, an optional "(n)", a dot and fourteen digits are candidates. Of
  // those, the 40-day-old ones are deleted and the 2-day-old one is kept; every other name stays,
  // however old.
  LogDestFile::removeOldFiles((dir / "notes").c_str());
  auto names = plattest::namesIn(dir.path());
  for (const auto& f : files)
    EXPECT_EQ(names.count(f.name), f.keptAt30Days ? 1u : 0u) << f.name;

  // With LogKeepDays 0 every archive older than now goes.
  ParamScope keep("LogKeepDays", "0", 10);
  LogDestFile::removeOldFiles((dir / "notes").c_str());
  names = plattest::namesIn(dir.path());
  EXPECT_EQ(names.count("notes.20250101000000"), 0u);
  EXPECT_EQ(names.count("notes.txt"), 1u);
}

TEST(LogDestFile, ReopensAFileThatWasMovedAway) {
  TempDir dir;
  std::string path = dir / "app.log";
  LogDestFile::setLogHeader("Header line");
  LogDestFile dest("filetest", "app");
  dest.setFileName(path.c_str());
  dest.write(0, "Src", "before");
  // While the file is still at its name nothing is reopened, so "before" stays in what becomes the
  // moved file.
  dest.reopenIfMoved();
  ASSERT_EQ(rename(path.c_str(), (dir / "moved.log").c_str()), 0);
  // After the rename, the next write opens a new file at the name, and it starts with the header.
  dest.reopenIfMoved();
  dest.write(0, "Src", "after");
  LogDestFile::setLogHeader(nullptr);
  std::string moved = readFile(dir / "moved.log");
  std::string current = readFile(path);
  EXPECT_NE(moved.find("before"), std::string::npos);
  EXPECT_EQ(moved.find("after"), std::string::npos);
  EXPECT_EQ(current.rfind("Header line\n", 0), 0u) << current;
  EXPECT_NE(current.find("Src: after"), std::string::npos);
}

TEST(LogDestFile, ChangingTheNameClosesTheFile) {
  TempDir dir;
  LogDestFile dest("filetest", "app");
  dest.setFileName((dir / "one.log").c_str());
  dest.write(0, "Src", "one");
  // The first file is closed, so no later line reaches it.
  dest.setFileName((dir / "two.log").c_str());
  EXPECT_STREQ(dest.getFileName().get(), (dir / "two.log").c_str());
  dest.write(0, "Src", "two");
  EXPECT_EQ(readFile(dir / "one.log").find("two"), std::string::npos);
  EXPECT_NE(readFile(dir / "two.log").find("Src: two"), std::string::npos);
}

TEST(LogDestFile, FollowsLogDirAndLogFileAndRevertsToTheDefault) {
  TempDir dir;
  // The file destination is registered under the name "file" and looked up by it.
  plat::initLogDestFile("app", false);
  plat::LogDest* file = plat::LogDest::find("file");
  ASSERT_NE(file, nullptr);
  {
    // These priority-0 scopes set the defaults that the failure below reverts to.
    ParamScope dfltDir("LogDir", dir.path().c_str(), 0);
    ParamScope dfltFile("LogFile", "default.log", 0);
    plat::initLogDestFile("app", true);
    EXPECT_TRUE(file->isReady());
    EXPECT_STREQ(static_cast<LogDestFile*>(file)->getFileName().get(), (dir / "default.log").c_str());

    // A file name under a regular file cannot be created.
    writeFile(dir / "plain", "x");
    std::string bad = dir / "plain/sub/bad.log";
    // The higher-priority name shows at once, but opening fails only at the next write. Standard
    // error then gets the error and the revert notice. The default file starts with a line from
    // source LogDestFile giving the error, followed by the line being written.
    ParamScope pref("LogFile", bad.c_str(), 10);
    EXPECT_STREQ(static_cast<LogDestFile*>(file)->getFileName().get(), bad.c_str());
    logtest::StderrCapture err;
    file->write(0, "Src", "after the failure");
    std::string text = err.text();
    EXPECT_EQ(text.rfind("Error opening log file: ", 0), 0u) << text;
    EXPECT_NE(text.find("\nReverting to default log file " + (dir / "default.log") + "\n"), std::string::npos) << text;
    std::string content = readFile(dir / "default.log");
    std::stringstream ss(content);
    std::string first, second;
    std::getline(ss, first);
    std::getline(ss, second);
    EXPECT_NE(first.find(": LogDestFile: Error opening log file: "), std::string::npos) << content;
    EXPECT_NE(second.find("Src: after the failure"), std::string::npos) << content;
  }
  // Back to the empty defaults: no file, not ready.
  EXPECT_FALSE(file->isReady());
}

TEST(LogDestFile, UnknownVariableInLogDirThrowsToTheSetter) {
  plat::initLogDestFile("app", true);
  plat::ConfigParameter* dir = plat::Configuration::global().getParam("LogDir");
  // An unknown variable in LogDir makes setParam throw to its caller; the priority is unset
  // afterwards to leave the parameter as found.
  EXPECT_THROW(dir->setParam("${TD_LOGTEST_NOT_SET}", 10), plat::Exception);
  dir->unsetParam(10, true);
}

TEST(LogDestFile, StderrDestinationIsCreatedOnce) {
  plat::initLogDestStderr("app");
  plat::LogDest* first = plat::LogDest::find("stderr");
  ASSERT_NE(first, nullptr);
  // A second call keeps the first destination, and lookup ignores case, so "STDERR" finds it.
  plat::initLogDestStderr("other");
  EXPECT_EQ(plat::LogDest::find("STDERR"), first);
  EXPECT_TRUE(first->isReady());
}

}  // namespace

namespace {

// Another user's folder holding the log file: that user blocks the archiving
// of whatever they put at the file's name (every archive name of its time is
// taken) and plants a FIFO, a file of theirs or a second name of root's file.
TEST(LogDestFileAttack, NewFileIsCreatedNeverOpenedWhereAnotherUserPlantedSomething) {
  // Changing ownership and running code as another user need root, so any other user skips the
  // test.
  if (geteuid() != 0)
    GTEST_SKIP() << "needs root to play against another user";
  alarm(20);  // opening a FIFO that has no reader would block for good
  TempDir dir;
  // The folder is opened to others so that the other user can reach home below it.
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  const std::string home = dir / "home";
  ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
  ASSERT_EQ(chown(home.c_str(), plattest::kNobody, plattest::kNobody), 0);
  const std::string path = home + "/app.log";
  const int64_t stamp = localTicks(2025, 3, 7, 9, 5, 3);
  const std::string archive = LogDestFile::archiveName("app.log", stamp);
  ASSERT_EQ(plattest::runAsNobody([&] {
              for (int n = 0; n <= 99; ++n) {
                // archive.substr(7) drops the seven characters of "app.log", keeping the dot and
                // stamp. With the plain name, this fills app.log(1).20250307090503 to
                // app.log(99).20250307090503, every form an archive name can take.
                std::string name = n == 0 ? archive : "app.log(" + std::to_string(n) + ")" + archive.substr(7);
                int fd = open((home + "/" + name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
                if (fd < 0)
                  return 1;
                close(fd);
              }
              return 0;
            }),
            0);
  const std::string rootFile = dir / "rootfile";
  // Returns 0 only when planting succeeded; a regular file or FIFO of the other user's is then
  // dated to the stamp, so its archive names are all taken.
  auto asNobody = [&](const std::function<bool()>& plant) {
    return plattest::runAsNobody([&] {
      if (!plant())
        return 1;
      // Dated like the taken archive names (root's file already is).
      struct stat st;
      if (lstat(path.c_str(), &st) == 0 && st.st_uid == getuid() && !S_ISLNK(st.st_mode))
        plat::fileSetTime(path.c_str(), stamp);
      return 0;
    });
  };
  struct Case {
    const char* label;
    std::function<bool()> plant;  // run as the other user
    const char* reason;
    bool reader;  // a reader holds the FIFO open, so that a write would not block
  };
  // Each case leaves a different object at the log file's name; reason is the text the refusal has
  // to give for it.
  const Case cases[] = {
      {"FIFO without a reader", [&] { return mkfifo(path.c_str(), 0666) == 0; }, "not a regular file", false},
      {"FIFO with a reader", [&] { return mkfifo(path.c_str(), 0666) == 0; }, "not a regular file", true},
      {"the user's file",
       [&] {
         int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
         return fd >= 0 && close(fd) == 0;
       },
       "owned by user 65534, not by user 0", false},
      {"second name of root's file", [&] { return link(rootFile.c_str(), path.c_str()) == 0; }, "a file with 2 links",
       false},
      {"link to root's file", [&] { return symlink(rootFile.c_str(), path.c_str()) == 0; }, "a symbolic link", false},
  };

  plat::initLogDestFile("app", false);
  auto* file = static_cast<LogDestFile*>(plat::LogDest::find("file"));
  ASSERT_NE(file, nullptr);
  const std::string rootLogs = dir / "rootlogs";
  // The defaults point into a folder of root's, so each refused name falls back there.
  ParamScope dfltDir("LogDir", rootLogs.c_str(), 0);
  ParamScope dfltFile("LogFile", "default.log", 0);
  plat::initLogDestFile("app", true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Root's file is reset each round to mode 0666 and the stamp, so a hard link to it looks like
    // an archivable file of that time. The checks after the round show it was neither written nor
    // changed in mode.
    writeFile(rootFile, "root's");
    ASSERT_EQ(chmod(rootFile.c_str(), 0666), 0);
    plat::fileSetTime(rootFile.c_str(), stamp);
    ASSERT_EQ(asNobody(c.plant), 0);
    // O_NONBLOCK keeps this open from waiting for a writer.
    int reader = c.reader ? open(path.c_str(), O_RDONLY | O_NONBLOCK) : -1;
    struct stat before;
    ASSERT_EQ(lstat(path.c_str(), &before), 0);
    {
      ParamScope pref("LogFile", path.c_str(), 10);
      logtest::StderrCapture err;
      file->write(0, "Src", "a line of root's");
      const std::string text = err.text();
      struct stat after;
      ASSERT_EQ(lstat(path.c_str(), &after), 0);
      EXPECT_EQ(after.st_ino, before.st_ino) << "the planted object stays at the name";
      const std::string refusal = path + ": refused: " + c.reason;
      EXPECT_EQ(text.rfind("Error opening log file: ", 0), 0u) << text;
      EXPECT_NE(text.find(refusal + "\nReverting to default log file " + rootLogs + "/default.log\n"),
                std::string::npos)
          << text;
      const std::string fallback = readFile(rootLogs + "/default.log");
      EXPECT_NE(fallback.find(": LogDestFile: Error opening log file: "), std::string::npos) << fallback;
      EXPECT_NE(fallback.find(refusal), std::string::npos) << fallback;
      EXPECT_NE(fallback.find("Src: a line of root's"), std::string::npos) << fallback;
    }
    EXPECT_EQ(readFile(rootFile), "root's");
    struct stat st;
    ASSERT_EQ(stat(rootFile.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666u);
    // A regular file of the other user's stays empty, so nothing was written into it.
    if (S_ISREG(before.st_mode) && before.st_uid == plattest::kNobody) {
      EXPECT_EQ(readFile(path), "");
    }
    if (reader >= 0) {
      char byte;
      // Any byte read here could only have come from root's log line.
      EXPECT_LE(::read(reader, &byte, 1), 0) << "root's log went into the FIFO";
      close(reader);
    }
    // The planted object is removed before the next case plants another.
    ASSERT_EQ(unlink(path.c_str()), 0);
  }

  // A file of root's own that could not be archived is started afresh.
  writeFile(path, "old lines\n");
  // Every archive name is still taken, but this is root's own regular file, so it is truncated and
  // reused with nothing on standard error.
  plat::fileSetTime(path.c_str(), stamp);
  {
    ParamScope pref("LogFile", path.c_str(), 10);
    logtest::StderrCapture err;
    file->write(0, "Src", "a line of root's");
    EXPECT_EQ(err.text(), "");
  }
  const std::string reused = readFile(path);
  EXPECT_EQ(reused.find("old lines"), std::string::npos) << reused;
  EXPECT_NE(reused.find("Src: a line of root's"), std::string::npos) << reused;
  // Cancels the timeout set at the start.
  alarm(0);
}

}  // namespace
