/*
 * Tests for FilePtr, a wrapper that opens and owns a C stdio stream. Each test works in a fresh
 * private directory that SetUp creates and TearDown removes, opens files through FilePtr, then
 * checks the stream, the file contents or the mode bits with plain stdio and stat. The cases cover
 * "-" as stdin or stdout without ownership, the open modes and flags, kQuiet giving an empty
 * FilePtr instead of an exception, line and whole-file reads, and how failed flushes and closes
 * are thrown or logged. A FilePtr is passed straight to fputs and fgetc wherever a FILE* is
 * expected.
 */
#include "plat/FilePtr.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "plat/DString.h"
#include "plat/LogCapture.h"

namespace plat {
namespace {

// Fixture that gives every test its own directory under /tmp, so names built with path() never
// clash between tests or between runs.
class FilePtrTest : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp rewrites the trailing XXXXXX in place, so the template must be a writable array and
    // not a string literal.
    char tmpl[] = "/tmp/fileptr-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    // Going through the shell also removes any files a test left behind; a non-zero exit status
    // fails the test.
    std::string cmd = "rm -rf '" + dir_ + "'";
    ASSERT_EQ(system(cmd.c_str()), 0);
  }

  std::string path(const char* name) const { return dir_ + "/" + name; }

  void writeFile(const std::string& p, const std::string& content) {
    FILE* f = fopen(p.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fwrite(content.data(), 1, content.size(), f);
    fclose(f);
  }

  // Returns "<missing>" when the file cannot be opened, so a test can tell a missing file apart
  // from an empty one, which reads as "".
  std::string readFile(const std::string& p) {
    FILE* f = fopen(p.c_str(), "r");
    if (!f)
      return "<missing>";
    std::string out;
    char buf[256];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
      out.append(buf, n);
    fclose(f);
    return out;
  }

  // Keeps only the 0777 permission bits and drops the file type; a failed stat gives 0, which
  // matches no mode these tests expect.
  static mode_t modeOf(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
  }

  std::string dir_;
};

TEST_F(FilePtrTest, DashIsStandardInputOrOutputWithoutOwnership) {
  FilePtr in("-", FilePtr::kRead);
  EXPECT_EQ(in.get(), stdin);
  EXPECT_FALSE(in.owned());
  FilePtr out("-", FilePtr::kWrite);
  EXPECT_EQ(out.get(), stdout);
  EXPECT_FALSE(out.owned());
  // Read-write on "-" has no single standard stream, so the constructor throws a plain Exception
  // with a fixed message.
  try {
    FilePtr both("-", FilePtr::kReadWrite);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.message(), "Invalid mode for stdin/stdout");
  }
}

TEST_F(FilePtrTest, MissingFileThrowsWithThePathUnlessQuiet) {
  std::string missing = path("missing");
  try {
    FilePtr f(missing.c_str(), FilePtr::kRead);
    FAIL() << "no exception";
  } catch (const SystemException& e) {
    EXPECT_EQ(e.error(), ENOENT);
    std::string expected = "Error opening \"" + missing + "\"";
    // rfind(expected, 0) == 0 checks only that the message starts with the quoted path, so the
    // error text that follows is allowed.
    EXPECT_EQ(std::string(e.message()).rfind(expected, 0), 0u) << e.message();
  }
  // With kQuiet a failed open does not throw; the FilePtr tests false instead, and this holds for
  // read-write as well as read.
  FilePtr quiet(missing.c_str(), FilePtr::kRead, FilePtr::kQuiet);
  EXPECT_FALSE(quiet);
  FilePtr rw(missing.c_str(), FilePtr::kReadWrite, FilePtr::kQuiet);
  EXPECT_FALSE(rw);
}

TEST_F(FilePtrTest, OpenModesFollowTheTable) {
  std::string p = path("f");
  writeFile(p, "old content");
  // Each case first rewrites "old content", then writes c.write and compares the whole file.
  // kWrite truncates, giving "new". kAppend keeps the old bytes. kReadWrite overwrites from offset
  // 0, so "NEW" replaces "old" and " content" remains. kCreate changes nothing when the file
  // already exists, and kRecreate truncates.
  struct Case {
    int mode;
    int flags;
    const char* write;
    const char* result;
  } cases[] = {
      {FilePtr::kWrite, 0, "new", "new"},
      {FilePtr::kWrite, FilePtr::kAppend, "+more", "old content+more"},
      {FilePtr::kReadWrite, 0, "NEW", "NEW content"},
      {FilePtr::kReadWrite, FilePtr::kCreate, "NEW", "NEW content"},
      {FilePtr::kReadWrite, FilePtr::kRecreate, "x", "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.write);
    writeFile(p, "old content");
    {
      FilePtr f(p.c_str(), c.mode, c.flags);
      ASSERT_TRUE(f);
      EXPECT_TRUE(f.owned());
      fputs(c.write, f);
    }
    EXPECT_EQ(readFile(p), c.result);
  }
}

TEST_F(FilePtrTest, CreatesOnlyWhenTheModeSaysSo) {
  std::string p = path("new");
  // Plain kReadWrite does not create a missing file, and a failed open leaves no file behind;
  // adding kCreate makes an empty one.
  EXPECT_THROW(FilePtr(p.c_str(), FilePtr::kReadWrite), SystemException);
  EXPECT_EQ(readFile(p), "<missing>");
  { FilePtr f(p.c_str(), FilePtr::kReadWrite, FilePtr::kCreate); }
  EXPECT_EQ(readFile(p), "");
}

TEST_F(FilePtrTest, NewFilesArePrivateOnRequestAndCloseOnExec) {
  // With umask 0 the modes show what FilePtr itself asks for: 0600 with kPrivate and 0664 without.
  // The old mask is restored before the checks.
  mode_t old = umask(0);
  {
    FilePtr priv(path("private").c_str(), FilePtr::kWrite, FilePtr::kPrivate);
    FilePtr shared(path("shared").c_str(), FilePtr::kWrite);
    // Only the private stream's descriptor is checked for FD_CLOEXEC here.
    int fdFlags = fcntl(fileno(priv.get()), F_GETFD);
    EXPECT_TRUE(fdFlags & FD_CLOEXEC);
  }
  umask(old);
  EXPECT_EQ(modeOf(path("private")), 0600u);
  EXPECT_EQ(modeOf(path("shared")), 0664u);
}

TEST_F(FilePtrTest, ReadLineSplitsAtLineFeeds) {
  std::string p = path("lines");
  std::string longLine(10000, 'x');
  // The input has an empty line, a CR kept before the LF (only LF splits lines), a 10000-byte line
  // and a last line with no LF.
  writeFile(p, "ab\n\ncr\r\n" + longLine + "\nlast");
  FilePtr f(p.c_str(), FilePtr::kRead);
  // Starting from "stale" shows that readLine replaces the string's contents and does not append
  // to them.
  std::string line = "stale";
  std::vector<std::string> lines;
  while (f.readLine(line))
    lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"ab", "", "cr\r", longLine, "last"}));
  // After the final false return the string is left empty, and later calls keep returning false.
  EXPECT_EQ(line, "");
  EXPECT_FALSE(f.readLine(line));
}

TEST_F(FilePtrTest, ReadLineIntoADynamicString) {
  std::string p = path("dlines");
  writeFile(p, "one\ntwo");
  FilePtr f(p.c_str(), FilePtr::kRead);
  // The DString overload behaves the same way: each line replaces the old contents, and the string
  // is empty once the end is reached.
  DString line("stale");
  ASSERT_TRUE(f.readLine(line));
  EXPECT_STREQ(line.c_str(), "one");
  ASSERT_TRUE(f.readLine(line));
  EXPECT_STREQ(line.c_str(), "two");
  EXPECT_FALSE(f.readLine(line));
  EXPECT_STREQ(line.c_str(), "");
}

TEST_F(FilePtrTest, ReadWholeFileGivesExactlyTheBytes) {
  std::string p = path("whole");
  // The length argument keeps the embedded NUL, so the comparison shows readWholeFile returns raw
  // bytes and not a C string.
  std::string content("bin\0ary\n", 8);
  writeFile(p, content);
  FilePtr f(p.c_str(), FilePtr::kRead);
  MBuf<unsigned char> buf = f.readWholeFile(100);
  ASSERT_EQ(buf.length(), 8);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf.data()), 8), content);

  writeFile(path("empty"), "");
  FilePtr e(path("empty").c_str(), FilePtr::kRead);
  // With the second argument set, an empty file gives a zero-length buffer.
  MBuf<unsigned char> none = e.readWholeFile(100, true);
  EXPECT_EQ(none.length(), 0);
}

TEST_F(FilePtrTest, ReadWholeFileReadsFromTheCurrentPosition) {
  std::string p = path("partial");
  writeFile(p, "0123456789");
  FilePtr f(p.c_str(), FilePtr::kRead);
  // Reading one byte moves the position to offset 1 before the whole-file read.
  ASSERT_EQ(fgetc(f), '0');
  // The size counts the whole file, so the buffer stops at the bytes read.
  MBuf<unsigned char> buf = f.readWholeFile(100);
  // The file is 10 bytes, which is within the limit of 100, but only the 9 bytes after the current
  // position can be read.
  ASSERT_EQ(buf.length(), 9);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf.data()), 9), "123456789");
}

TEST_F(FilePtrTest, ReadWholeFileRefusesLargeFiles) {
  std::string p = path("large");
  writeFile(p, "0123456789");
  FilePtr f(p.c_str(), FilePtr::kRead);
  try {
    // The file is 10 bytes against a limit of 5, so the call throws, and the message gives both
    // numbers.
    f.readWholeFile(5);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.message(), "Error: file is too large (10 > 5)");
  }
}

TEST_F(FilePtrTest, FailedFlushAndCloseAreReported) {
  // On /dev/full every write fails, so data left in the stream buffer makes both fflush and fclose
  // fail.
  if (access("/dev/full", W_OK) != 0)
    GTEST_SKIP() << "no /dev/full";
  {
    FilePtr f("/dev/full", FilePtr::kWrite);
    fputs("data", f);
    // An explicit flush reports the failure by throwing a StdlibException.
    EXPECT_THROW(f.flush(), StdlibException);
  }
  {
    FilePtr f("/dev/full", FilePtr::kWrite);
    fputs("data", f);
    FILE* other = fopen(path("other").c_str(), "w");
    try {
      // reset first closes the old stream; the failed fclose throws a SystemException whose
      // message starts with "fclose", yet the check below shows that other has still been taken
      // over.
      f.reset(other, true);
      FAIL() << "no exception";
    } catch (const SystemException& e) {
      EXPECT_EQ(std::string(e.message()).rfind("fclose", 0), 0u);
    }
    EXPECT_EQ(f.get(), other);  // adopted although the close failed
  }
  // capture collects the lines logged from here on, so the destructor's close error can be
  // counted.
  LogCapture capture("FilePtr", 0);
  {
    // When the destructor's close fails it does not throw; it logs exactly one line that starts
    // with "fclose".
    FilePtr f("/dev/full", FilePtr::kWrite);
    fputs("data", f);
  }
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_EQ(capture.lines()[0].text.rfind("fclose", 0), 0u);
  {
    FilePtr quiet("/dev/full", FilePtr::kWrite);
    // setLogCloseErrors(false) turns that log line off, so the count stays at one.
    quiet.setLogCloseErrors(false);
    fputs("data", quiet);
  }
  EXPECT_EQ(capture.lines().size(), 1u);
}

TEST_F(FilePtrTest, WrapsAGivenStream) {
  FILE* raw = fopen(path("raw").c_str(), "w");
  ASSERT_NE(raw, nullptr);
  {
    // The owning wrapper closes raw at the end of this scope, and converting it to FILE* gives
    // back the same pointer.
    FilePtr owner(raw, true);
    EXPECT_EQ(static_cast<FILE*>(owner), raw);
  }
  // A non-owning wrapper's reset lets go of stderr without closing it, so writing to stderr still
  // succeeds afterwards.
  FilePtr borrowed(stderr, false);
  borrowed.reset();
  EXPECT_GE(fputs("", stderr), 0);  // still open
}

}  // namespace
}  // namespace plat
