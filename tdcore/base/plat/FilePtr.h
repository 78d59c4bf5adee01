// plat::FilePtr: the owning wrapper of a stdio stream, with the system's open
// modes, line reading and whole-file reading.
#pragma once

#include <cstdio>
#include <string>

#include "plat/MBuf.h"

namespace plat {

class DString;

class FilePtr {
public:
  // Open modes.
  static constexpr int kRead = 0;
  static constexpr int kWrite = 1;
  static constexpr int kReadWrite = 2;
  // Flags.
  static constexpr int kAppend = 1 << 0;    // write: append instead of truncating
  static constexpr int kCreate = 1 << 1;    // read-write: create when missing
  static constexpr int kRecreate = 1 << 2;  // read-write: create or truncate
  static constexpr int kPrivate = 1 << 4;   // new files get mode 0600 instead of 0664
  static constexpr int kQuiet = 1 << 5;     // a failed open leaves no stream instead of throwing

  FilePtr() = default;
  FilePtr(FILE* file, bool owned) : owned_(owned), file_(file) {}
  FilePtr(const char* path, int mode, int flags = 0) { open(path, mode, flags); }
  FilePtr(const FilePtr&) = delete;
  FilePtr& operator=(const FilePtr&) = delete;
  // Closes an owned stream; a failing close is logged, never thrown.
  ~FilePtr();

  // Closes the current owned stream and holds `file`. When that close fails,
  // `file` is still held and plat::StdlibException "fclose" is thrown.
  void reset(FILE* file = nullptr, bool owned = true);
  // "-" is standard input (kRead) or standard output (kWrite), not owned.
  // A failure throws plat::SystemExceptionFmt "Error opening \"<path>\"",
  // or, with kQuiet, leaves the object without a stream.
  void open(const char* path, int mode, int flags = 0);
  // fflush; failure plat::StdlibException "fflush".
  void flush();

  FILE* get() const { return file_; }
  operator FILE*() const { return file_; }
  explicit operator bool() const { return file_ != nullptr; }
  bool owned() const { return owned_; }
  void setLogCloseErrors(bool log) { logCloseErrors_ = log; }

  // Reads one line into `out` without its line feed; false at end of file
  // when nothing was read. A read error throws plat::SystemException
  // "Error reading from file".
  bool readLine(std::string& out);
  bool readLine(DString& out);

  // The rest of the file, at most `maxSize` bytes by the stream's size
  // (larger: plat::Exception "Error: file is too large (%lld > %d)"). The
  // buffer holds exactly the bytes read; an empty file gives an empty buffer.
  MBuf<unsigned char> readWholeFile(int maxSize, bool secure = false);

private:
  bool owned_ = false;
  bool logCloseErrors_ = true;
  FILE* file_ = nullptr;
};

}  // namespace plat
