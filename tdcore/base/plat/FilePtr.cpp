/*
 * Implements FilePtr: open turns a mode and flags into open(2) flags with the matching stdio mode
 * and hands both to fileOpen. Every change of the held stream goes through reset, which closes
 * only a stream the object owns. The line and whole-file readers work on whatever stream is held,
 * owned or not.
 */
#include "plat/FilePtr.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>

#include "plat/DString.h"
#include "plat/File.h"
#include "plat/LogSrc.h"

namespace plat {

namespace {

LogSrc& fileLog() {
  static LogSrc log("FilePtr");
  return log;
}
// Builds the log source during static initialisation instead of at the first close error inside a
// destructor.
[[maybe_unused]] LogSrc& fileLogInit = fileLog();

}  // namespace

FilePtr::~FilePtr() {
  // A destructor must not throw: a plat::Exception from the close is logged when logCloseErrors_
  // is set, and anything else is dropped.
  try {
    reset();
  } catch (const Exception& e) {
    if (logCloseErrors_)
      fileLog().error("%s", e.message());
  } catch (...) {
  }
}

void FilePtr::reset(FILE* file, bool owned) {
  FILE* old = file_;
  bool oldOwned = owned_;
  file_ = file;
  owned_ = owned;
  // The new stream is stored before the old one is closed, so a failing fclose still leaves file
  // held; old != file keeps reset(get(), true) from closing the stream it just took back.
  if (old && oldOwned && old != file && fclose(old) != 0)
    throw StdlibException("fclose");
}

void FilePtr::open(const char* path, int mode, int flags) {
  reset();
  if (path && strcmp(path, "-") == 0) {
    if (mode == kRead)
      reset(stdin, false);
    else if (mode == kWrite)
      reset(stdout, false);
    else
      throw Exception("Invalid mode for stdin/stdout");
    return;
  }
  int openFlags;
  const char* stdioMode;
  switch (mode) {
    case kRead:
      openFlags = O_RDONLY;
      stdioMode = "r";
      break;
    case kWrite:
      if (flags & kAppend) {
        openFlags = O_WRONLY | O_CREAT | O_APPEND;
        stdioMode = "a";
      } else {
        openFlags = O_WRONLY | O_CREAT | O_TRUNC;
        stdioMode = "w";
      }
      break;
    case kReadWrite:
      if (flags & kRecreate) {
        openFlags = O_RDWR | O_CREAT | O_TRUNC;
        stdioMode = "w+";
      } else if (flags & kCreate) {
        openFlags = O_RDWR | O_CREAT;
        stdioMode = "r+";
      } else {
        openFlags = O_RDWR;
        stdioMode = "r+";
      }
      break;
    default:
      throw Exception(1, "Invalid file open mode %d", mode);
  }
  FILE* file = fileOpen(path, openFlags, stdioMode, (flags & kPrivate) ? 0600 : 0664);
  if (!file) {
    if (flags & kQuiet)
      return;
    throw SystemExceptionFmt("Error opening \"%s\"", errno, path ? path : "(null)");
  }
  reset(file, true);
}

void FilePtr::flush() {
  if (fflush(file_) != 0)
    throw StdlibException("fflush");
}

bool FilePtr::readLine(std::string& out) {
  out.clear();
  out.reserve(64);
  bool any = false;
  char chunk[4096];
  for (;;) {
    // fgets stops after a line feed or at 4095 bytes, so a longer line arrives in chunks that are
    // appended until one ends in a line feed.
    if (!fgets(chunk, sizeof chunk, file_)) {
      if (ferror(file_))
        throw SystemException("Error reading from file", errno);
      // any tells a last line without a line feed, returned as true, from a clean end of file.
      return any;
    }
    size_t n = strlen(chunk);
    any = true;
    if (n > 0 && chunk[n - 1] == '\n') {
      out.append(chunk, n - 1);
      return true;
    }
    out.append(chunk, n);
  }
}

bool FilePtr::readLine(DString& out) {
  std::string line;
  bool any = readLine(line);
  out.clear();
  out.appendRaw(line.data(), static_cast<int>(line.size()));
  return any;
}

MBuf<unsigned char> FilePtr::readWholeFile(int maxSize, bool secure) {
  int64_t size = fileStreamSize(file_);
  // The limit applies to the size taken from the stream before reading, not to the bytes later
  // read.
  if (size > maxSize)
    throw Exception(1, "Error: file is too large (%lld > %d)", static_cast<long long>(size),
                    maxSize);
  MBuf<unsigned char> buf(static_cast<int>(size), secure);
  size_t total = 0;
  while (total < static_cast<size_t>(size)) {
    size_t n = fread(buf.data() + total, 1, static_cast<size_t>(size) - total, file_);
    if (n == 0) {
      if (ferror(file_)) {
        int err = errno;
        // errno is saved around release so that the exception reports the read's error.
        buf.release();
        errno = err;
        throw StdlibException("Reading from file failed");
      }
      break;  // the file shrank: keep what was read
    }
    total += n;
  }
  buf.shrinkInPlace(static_cast<int>(total));
  return buf;
}

}  // namespace plat
