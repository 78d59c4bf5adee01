// rdr::ZlibInStream: an input stream of the inflated bytes of another stream,
// in zlib format or, in gzip mode, a gzip member whose header it parses itself.
#pragma once

#include <memory>

#include "rdr/InStream.h"

struct z_stream_s;

namespace rdr {

class ZlibInStream : public InStream {
public:
  // bufSize 0 means 16800. Throws "ZlibInStream: inflateInit failed".
  explicit ZlibInStream(int bufSize = 0, bool gzip = false);
  ~ZlibInStream() override;

  int pos() override { return static_cast<int>(offset_ + static_cast<u32>(ptr_ - buffer_.get())); }

  // The compressed source (not owned). In gzip mode its gzip header is read
  // here ("Bad gzip header" when it is not one).
  void setUnderlying(InStream* is);
  // Starts a new compressed stream.
  void reset();
  // Drops the inflated bytes not yet read and runs one inflate step that must
  // not wait (rdr::BlockException otherwise), dropping its output too. False
  // when the source is at its end.
  bool finishBlock();

  int bufferSize() const { return bufSize_; }

protected:
  bool overrun(int n) override;

private:
  struct ZStreamDeleter {
    void operator()(z_stream_s* zs) const;
  };

  // One inflate step; false when no input can be had without waiting.
  bool decompress();
  void readGzipHeader();

  InStream* underlying_ = nullptr;
  std::unique_ptr<z_stream_s, ZStreamDeleter> zs_;
  int bufSize_;
  u32 offset_ = 0;
  std::unique_ptr<u8[]> buffer_;
  bool gzip_;
  bool ended_ = false;  // the last inflate step reached the end of the data
};

}  // namespace rdr
