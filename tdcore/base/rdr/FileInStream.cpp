/*
 * Input stream over a stdio file, read straight through in 16800-byte refills; checkpoints are
 * never rewound, and open or reset clear what is buffered before switching files.
 */
#include "rdr/FileInStream.h"

#include "plat/File.h"

namespace rdr {

namespace {

constexpr int kBufSize = 16800;

}  // namespace

FileInStream::FileInStream(const char* path, int flags) : BufferedInStream(kBufSize) {
  rewindable_ = false;
  if (path)
    file_.open(path, plat::FilePtr::kRead, flags);
}

FileInStream::FileInStream(FILE* file, bool owned) : BufferedInStream(kBufSize), file_(file, owned) {
  rewindable_ = false;
}

void FileInStream::open(const char* path, int flags) {
  clear();
  file_.open(path, plat::FilePtr::kRead, flags);
}

void FileInStream::reset(FILE* file, bool owned) {
  clear();
  file_.reset(file, owned);
}

// With no file attached, an empty buffer already counts as the end.
bool FileInStream::atEnd() { return ptr_ == end_ && (!file_ || std::feof(file_.get())); }

int FileInStream::readData(u8* dest, int max) {
  // Reading with no file behaves like reaching the end of the file.
  if (!file_)
    throw EndOfStream("End of file");
  return static_cast<int>(plat::fileRead(file_.get(), dest, static_cast<size_t>(max)));
}

}  // namespace rdr
