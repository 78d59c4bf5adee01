// rdr::FileOutStream writes a stdio file; rdr::TransactedFileOutStream writes a
// temporary file and renames it over the target on commit, so that a reader
// never sees a half-written file.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>

#include "plat/FilePtr.h"
#include "rdr/BufferedOutStream.h"

namespace rdr {

class FileOutStream : public BufferedNBOutStream {
public:
  // Opens path for writing (plat::FilePtr mode 1: created and truncated, or
  // appended with FilePtr::kAppend; mode 0600 with FilePtr::kPrivate, else
  // 0664) unless null.
  explicit FileOutStream(const char* path = nullptr, int flags = 0);
  FileOutStream(FILE* file, bool owned);
  // Passes pending bytes on (errors ignored), then closes an owned file.
  ~FileOutStream() override;

  // Re-target the stream; pending bytes go to the old file first.
  void open(const char* path, int flags = 0);
  void reset(FILE* file, bool owned);
  FILE* file() const { return file_.get(); }

protected:
  // fwrite; failure throws plat::StdlibException "writing to file failed".
  int writeData(const u8* data, int len, bool needWrite) override;

  plat::FilePtr file_;
};

class TransactedFileOutStream : public FileOutStream {
public:
  // Writes "<path>.tmp" (a leftover one is removed first, then the file is
  // created anew without following a link; FilePtr::kPrivate as for
  // FileOutStream), which takes the permission bits (never set-id bits) of
  // an existing target that is a regular file of the effective user's with
  // one link; a symbolic link or another user's file at the target is not
  // followed or copied (plat::fileCopyPerms), only replaced on commit.
  // Failure: plat::SystemExceptionFmt "Error opening \"<path>.tmp\"".
  explicit TransactedFileOutStream(const char* path, int flags = 0);
  // Without a commit the temporary file is removed (only when it is still
  // the one this object made) and the target untouched.
  ~TransactedFileOutStream() override;

  // Writes what is pending, closes the temporary file and renames it over
  // the target. A temporary file replaced since it was made throws
  // plat::PathRefused and the target stays.
  void commit();

  const char* path() const { return path_.c_str(); }
  const char* tmpPath() const { return committed_ ? nullptr : tmpPath_.c_str(); }

private:
  std::string path_;
  std::string tmpPath_;
  plat::FilePtr tmpFile_;
  bool tmpCreated_ = false;  // the temporary file is this object's (removed unless committed)
  bool committed_ = false;
  // The temporary file's identity, to tell it from whatever takes its name.
  dev_t tmpDev_ = 0;
  ino_t tmpIno_ = 0;

  bool tmpIsOwn() const;
};

}  // namespace rdr
