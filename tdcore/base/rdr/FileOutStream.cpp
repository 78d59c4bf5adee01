#include "rdr/FileOutStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "plat/Exception.h"
#include "plat/File.h"
#include "plat/LogSrc.h"

namespace rdr {

namespace {

constexpr int kBufSize = 16384;

plat::LogSrc vlog("TransactedFile");

}  // namespace

FileOutStream::FileOutStream(const char* path, int flags) : BufferedNBOutStream(kBufSize) {
  if (path)
    file_.open(path, plat::FilePtr::kWrite, flags);
}

FileOutStream::FileOutStream(FILE* file, bool owned) : BufferedNBOutStream(kBufSize), file_(file, owned) {}

FileOutStream::~FileOutStream() {
  if (file_) {
    try {
      flushAll(blocking_);
    } catch (const plat::Exception&) {
    }
  }
}

void FileOutStream::open(const char* path, int flags) {
  if (file_)
    flush();
  file_.open(path, plat::FilePtr::kWrite, flags);
}

void FileOutStream::reset(FILE* file, bool owned) {
  if (file_)
    flush();
  file_.reset(file, owned);
}

int FileOutStream::writeData(const u8* data, int len, bool) {
  if (len <= 0)
    return 0;
  if (!file_)
    throw plat::SystemException("writing to file failed", EBADF);
  if (fwrite(data, static_cast<size_t>(len), 1, file_.get()) != 1)
    throw plat::StdlibException("writing to file failed");
  return len;
}

TransactedFileOutStream::TransactedFileOutStream(const char* path, int flags)
    : path_(path ? path : ""), tmpPath_(plat::String::format("%s%s", path_.c_str(), ".tmp").c_str()) {
  PLAT_ASSERT(path && *path);
  // Always a fresh temporary file of this process's own: what an earlier,
  // abandoned attempt left goes first, and the new file is made exclusively
  // without following a link, so that whatever was planted at the name (a
  // symbolic or hard link to another file) is never written, given the
  // target's mode or made private.
  unlink(tmpPath_.c_str());
  FILE* tmp = plat::fileOpen(tmpPath_, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, "w",
                             (flags & plat::FilePtr::kPrivate) ? 0600 : 0664);
  if (!tmp) {
    if (flags & plat::FilePtr::kQuiet)
      return;
    throw plat::SystemExceptionFmt("Error opening \"%s\"", errno, tmpPath_.c_str());
  }
  tmpFile_.reset(tmp, true);
  tmpCreated_ = true;
  struct stat st;
  if (fstat(fileno(tmp), &st) == 0) {
    tmpDev_ = st.st_dev;
    tmpIno_ = st.st_ino;
  }
  try {
    // The target's mode only from a file of this user's own at the name
    // itself, never its set-id bits: whatever another user planted there (a
    // link to their set-user-id file, a file of theirs) gives nothing, and the
    // new file keeps the mode it was made with.
    bool copied = plat::fileCopyPerms(path_, tmpFile_.get());
    if (copied && (flags & plat::FilePtr::kPrivate))
      plat::fileMakePrivate(tmpFile_.get(), tmpPath_);
  } catch (const plat::Exception& e) {
    vlog.error("%s", e.message());
  }
  file_.reset(tmpFile_.get(), false);
}

bool TransactedFileOutStream::tmpIsOwn() const {
  struct stat st;
  return lstat(tmpPath_.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == tmpDev_ &&
         st.st_ino == tmpIno_;
}

TransactedFileOutStream::~TransactedFileOutStream() {
  // Nothing more goes to the temporary file.
  file_.reset(nullptr, false);
  if (!committed_ && tmpCreated_) {
    try {
      tmpFile_.reset();
    } catch (const plat::Exception&) {
    }
    // Only the file this object made: another that took its name stays.
    if (tmpIsOwn())
      plat::fileTryRemove(tmpPath_);
  }
}

void TransactedFileOutStream::commit() {
  flush();
  file_.reset(nullptr, false);
  if (!tmpFile_)
    return;
  if (fflush(tmpFile_.get()) != 0)
    throw plat::SystemException("fflush", errno);
  tmpFile_.reset();
  // What replaced the temporary file since it was written never becomes the
  // target.
  if (!tmpIsOwn())
    throw plat::PathRefused(tmpPath_.c_str(), EEXIST, "replaced since it was written");
  plat::fileRename(tmpPath_, path_);
  committed_ = true;
}

}  // namespace rdr
