/*
 * Inflates an underlying stream into a fixed buffer. overrun slides the bytes from the checkpoint
 * on to the buffer start, then calls decompress until enough output is there. Each decompress
 * feeds inflate the underlying stream's whole window, moves that stream's read pointer past what
 * inflate used and sets its checkpoint there. offset_ counts the bytes dropped from the buffer
 * front, so pos() stays a stream offset. Reads before setUnderlying throw.
 */
#include "rdr/ZlibInStream.h"

#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "plat/Exception.h"

namespace rdr {

namespace {

constexpr int kDefaultBufSize = 16800;
// Raw deflate data: the gzip header is parsed here, not by zlib.
constexpr int kRawWindowBits = -15;

}  // namespace

void ZlibInStream::ZStreamDeleter::operator()(z_stream_s* zs) const {
  inflateEnd(zs);
  delete zs;
}

ZlibInStream::ZlibInStream(int bufSize, bool gzip)
    : bufSize_(bufSize > 0 ? bufSize : kDefaultBufSize), gzip_(gzip) {
  z_stream_s* zs = new z_stream_s();  // zero-initialised: default allocators
  int r = gzip ? inflateInit2(zs, kRawWindowBits) : inflateInit(zs);
  if (r != Z_OK) {
    delete zs;
    throw plat::Exception("ZlibInStream: inflateInit failed");
  }
  zs_.reset(zs);
  buffer_ = std::make_unique<u8[]>(static_cast<size_t>(bufSize_));
  ptr_ = end_ = checkpointPtr_ = buffer_.get();
}

ZlibInStream::~ZlibInStream() = default;

void ZlibInStream::setUnderlying(InStream* is) {
  underlying_ = is;
  ptr_ = end_ = checkpointPtr_ = buffer_.get();
  if (!is)
    return;
  if (gzip_)
    readGzipHeader();
  // The source's checkpoint marks where the compressed data begins, after any gzip header.
  is->setCheckpoint();
}

void ZlibInStream::readGzipHeader() {
  InStream& in = *underlying_;
  u16 magic = in.readU16();
  u8 method = in.readU8();
  if (magic != 0x1F8B || method != 8)
    throw plat::Exception("Bad gzip header");
  u8 flags = in.readU8();
  in.skip(6);  // modification time, extra flags, operating system
  if (flags & 4) {
    int extraLen = in.readU8();
    // The extra-field length is little-endian, unlike the stream's readU16.
    extraLen |= in.readU8() << 8;
    in.skip(extraLen);
  }
  if (flags & 8) {
    while (in.readU8() != 0) {
    }
  }
  if (flags & 16) {
    while (in.readU8() != 0) {
    }
  }
  if (flags & 2)
    in.skip(2);
}

void ZlibInStream::reset() {
  inflateReset(zs_.get());
  // avail_out 0 makes the next decompress skip the input check and call inflate even when no input
  // is unread.
  zs_->avail_out = 0;
  ended_ = false;
}

bool ZlibInStream::decompress() {
  z_stream_s* zs = zs_.get();
  // After the end of the compressed stream no input is wanted: the inflate
  // call below reports the end again.
  if (!ended_ && zs->avail_out != 0 && underlying_->nUnread() == 0) {
    if (!underlying_->check(false, 1))
      return false;
  }
  // Output goes after the bytes already in the buffer, up to the buffer end.
  u8* out = buffer_.get() + (end_ - buffer_.get());
  const u8* in = underlying_->getPtr();
  zs->next_in = const_cast<Bytef*>(in);
  zs->avail_in = static_cast<uInt>(underlying_->nUnread());
  zs->next_out = out;
  zs->avail_out = static_cast<uInt>(buffer_.get() + bufSize_ - out);

  int r = inflate(zs, Z_SYNC_FLUSH);
  if (r != Z_OK && r != Z_STREAM_END && r != Z_BUF_ERROR)
    throw plat::Exception(1, "ZlibInStream: inflate failed with error %d", r);
  ended_ = r == Z_STREAM_END;
  // A stream end that produced no new output means every inflated byte has been used.
  if (r == Z_STREAM_END && zs->next_out == out)
    throw ZlibEndOfStream();
  // Input and room were both there, yet nothing moved: asking again would
  // loop for ever.
  if (r == Z_BUF_ERROR && zs->next_out == out && zs->next_in == in && zs->avail_in > 0 && zs->avail_out > 0)
    throw plat::Exception(1, "ZlibInStream: inflate failed with error %d", r);

  end_ = zs->next_out;
  underlying_->setPtr(zs->next_in);
  underlying_->setCheckpoint();
  return true;
}

bool ZlibInStream::overrun(int n) {
  u8* buffer = buffer_.get();
  // Bytes before the checkpoint are no longer needed, so the rest slides to the buffer start and a
  // rewind stays possible. For example, with the checkpoint at 100 and end at 160, 60 bytes move
  // to 0 and offset_ grows by 100.
  if (checkpointPtr_ != buffer) {
    ptrdiff_t shift = checkpointPtr_ - buffer;
    memmove(buffer, checkpointPtr_, static_cast<size_t>(end_ - checkpointPtr_));
    offset_ += static_cast<u32>(shift);
    ptr_ -= shift;
    end_ -= shift;
    checkpointPtr_ = buffer;
  }
  if (!underlying_)
    throw plat::Exception("ZlibInStream overrun: no underlying stream");
  // A request larger than the room from ptr to the buffer end is lowered to that room, as check
  // allows.
  ptrdiff_t needed = std::min<ptrdiff_t>(n, buffer + bufSize_ - ptr_);
  while (end_ - ptr_ < needed) {
    if (!decompress())
      return false;
  }
  return true;
}

bool ZlibInStream::finishBlock() {
  u8* buffer = buffer_.get();
  // The unread output is dropped but counted in offset_, so pos moves past it.
  offset_ += static_cast<u32>(end_ - buffer);
  ptr_ = end_ = checkpointPtr_ = buffer;
  setCheckpoint();
  if (!underlying_)
    throw plat::Exception("ZlibInStream overrun: no underlying stream");
  if (underlying_->atEnd())
    return false;
  if (!decompress())
    throw BlockException();
  offset_ += static_cast<u32>(end_ - buffer);
  ptr_ = end_ = checkpointPtr_ = buffer;
  setCheckpoint();
  return true;
}

}  // namespace rdr
