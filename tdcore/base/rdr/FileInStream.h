// rdr::FileInStream: an input stream over a stdio file, read straight through.
#pragma once

#include <cstdio>

#include "plat/FilePtr.h"
#include "rdr/BufferedInStream.h"

namespace rdr {

class FileInStream : public BufferedInStream {
public:
  // Opens path for reading (plat::FilePtr mode 0 with flags) unless null.
  explicit FileInStream(const char* path = nullptr, int flags = 0);
  FileInStream(FILE* file, bool owned);

  void open(const char* path, int flags = 0);
  void reset(FILE* file, bool owned);
  FILE* file() const { return file_.get(); }

  // True when every byte read from the file has been taken and the file has
  // reported its end (a read came back short); false when that is not known
  // yet, so a reader may still meet EndOfStream. Lets a reader of a small
  // file stop without the cost of the exception.
  bool atEnd() override;

protected:
  // At the end of the file: EndOfStream "End of file".
  int readData(u8* dest, int max) override;

private:
  plat::FilePtr file_;
};

}  // namespace rdr
