#include "tdutil/PngFile.h"

#include <cstring>
#include <vector>

#include "plat/StrUtil.h"
#include "rfb/PixelBuffer.h"
#include "rfb/RectOps.h"

namespace tdutil {

namespace {

// Four 8-bit channels, alpha among them, in the host's byte order.
bool isNative8888(const rfb::PixelFormat& pf) {
  return pf.bpp == 32 && pf.trueColour && pf.isNativeEndian() && pf.redMax == 255 && pf.greenMax == 255 &&
         pf.blueMax == 255 && pf.alphaMax == 255;
}

// Premultiplies pixels of four 8-bit channels in place, with the rounding of
// rfb::opPremultiply; false for any other format. The generic converting
// copy decodes and encodes every pixel, which costs more than reading the
// file (the program's 512-pixel icon at every start).
bool premultiply8888(rfb::u8* rows, int stridePixels, rfb::Point size, const rfb::PixelFormat& pf) {
  if (!isNative8888(pf))
    return false;
  auto scaled = [](uint32_t channel, uint32_t alpha) { return (channel * alpha + 127) / 255; };
  // An opaque pixel stays as it is when the channels fill all 32 bits (the
  // common case, and most of an icon); a transparent one becomes 0.
  const uint32_t channels = 255u << pf.redShift | 255u << pf.greenShift | 255u << pf.blueShift | 255u << pf.alphaShift;
  const bool opaqueKept = channels == 0xFFFFFFFFu;
  for (int y = 0; y < size.y; y++) {
    rfb::u8* row = rows + size_t(y) * size_t(stridePixels) * 4;
    for (int x = 0; x < size.x; x++) {
      uint32_t p;
      std::memcpy(&p, row + size_t(x) * 4, 4);
      const uint32_t a = (p >> pf.alphaShift) & 255;
      if (a == 255 && opaqueKept)
        continue;
      p = scaled((p >> pf.redShift) & 255, a) << pf.redShift | scaled((p >> pf.greenShift) & 255, a) << pf.greenShift |
          scaled((p >> pf.blueShift) & 255, a) << pf.blueShift | a << pf.alphaShift;
      std::memcpy(row + size_t(x) * 4, &p, 4);
    }
  }
  return true;
}

}  // namespace

PngException::PngException(const char* format, ...) {
  setTypeName("PngException");
  va_list args;
  va_start(args, format);
  appendMessageVf(format, args);
  va_end(args);
}

PngFile::PngFile(size_t dataSize, const unsigned char* data, int premultiply, const char* name)
    : dataSize_(dataSize),
      data_(data),
      name_(plat::String::copy(name ? name : "<unknown>")),
      premultiply_(premultiply) {
  png_structp pp = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, onError, onWarning);
  PLAT_ASSERT_THROW(pp);
  decoder_.png = pp;
  png_infop ip = png_create_info_struct(pp);
  PLAT_ASSERT_THROW(ip);
  decoder_.info = ip;
  if (!readHeader())
    throwError();
  if (colourType_ == PNG_COLOR_TYPE_RGB)
    pf_ = rfb::PixelFormat::rgb888();
  else if (colourType_ == PNG_COLOR_TYPE_RGB_ALPHA)
    pf_ = rfb::PixelFormat::argb8888();
  else
    throw PngException("PNG color type %d not supported: %s", colourType_, name_.get());
}

PngFile::~PngFile() = default;

bool PngFile::readHeader() {
  if (setjmp(png_jmpbuf(decoder_.png)))
    return false;
  png_set_read_fn(decoder_.png, this, readData);
  png_set_user_limits(decoder_.png, kMaxSide, kMaxSide);
  png_read_info(decoder_.png, decoder_.info);
  png_set_bgr(decoder_.png);
  png_set_expand(decoder_.png);
  png_set_strip_16(decoder_.png);
  png_set_gray_to_rgb(decoder_.png);
  png_set_filler(decoder_.png, 0, PNG_FILLER_AFTER);
  passes_ = png_set_interlace_handling(decoder_.png);
  png_read_update_info(decoder_.png, decoder_.info);
  width_ = int(png_get_image_width(decoder_.png, decoder_.info));
  height_ = int(png_get_image_height(decoder_.png, decoder_.info));
  colourType_ = png_get_color_type(decoder_.png, decoder_.info);
  return true;
}

bool PngFile::readRows(rfb::u8* rows, int strideBytes) {
  if (setjmp(png_jmpbuf(decoder_.png)))
    return false;
  // Interlaced files come in several passes over all rows; libpng fills in
  // each pass's pixels and keeps the others of the row.
  for (int pass = 0; pass < passes_; ++pass) {
    for (int y = 0; y < height_; ++y)
      png_read_row(decoder_.png, rows + ptrdiff_t(y) * strideBytes, nullptr);
  }
  return true;
}

bool PngFile::readRowsEach(rfb::u8* row, void (*reduce)(void* context, rfb::u8* row, int y), void* context) {
  if (setjmp(png_jmpbuf(decoder_.png)))
    return false;
  for (int y = 0; y < height_; ++y) {
    png_read_row(decoder_.png, row, nullptr);
    reduce(context, row, y);
  }
  return true;
}

void PngFile::throwError() const { throw PngException("%s: %s", errorText_, name_.get()); }

void PngFile::load(rfb::WritablePixelBuffer* pb, rfb::Point offset) {
  const rfb::PixelFormat& pf = pf_;
  PLAT_ASSERT_THROW(pb->getPf().equal(pf));
  PLAT_ASSERT_THROW(!loaded_);
  loaded_ = true;
  rfb::Rect r(offset, offset + rfb::Point(width_, height_));
  int stride = 0;
  rfb::u8* rows = pb->getPixelsRW(r, &stride);
  if (!rows)
    return;
  if (!readRows(rows, stride * (pf_.bpp / 8)))
    throwError();
  if (premultiply_ && pf_.alphaMax != 0 && !premultiply8888(rows, stride, r.size(), pf_))
    rfb::copyRect(*pb, r.tl(), *pb, r, rfb::opPremultiply);
}

namespace {

// Sums each byte of factor x factor pixel blocks over the rows handed in and
// writes the rounded means when a block's last row has come.
struct BlockReducer {
  int width;
  int factor;
  bool premultiply;
  const rfb::PixelFormat* pf;
  std::vector<uint32_t> sums;  // four per output pixel
  rfb::u8* out;
  ptrdiff_t outStrideBytes;

  static void row(void* context, rfb::u8* pixels, int y) {
    auto* self = static_cast<BlockReducer*>(context);
    const int f = self->factor;
    if (self->premultiply)
      premultiply8888(pixels, self->width, rfb::Point(self->width, 1), *self->pf);
    uint32_t* sum = self->sums.data();
    const rfb::u8* p = pixels;
    for (int x = 0; x < self->width; x += f, sum += 4) {
      for (int i = 0; i < f; ++i, p += 4) {
        sum[0] += p[0];
        sum[1] += p[1];
        sum[2] += p[2];
        sum[3] += p[3];
      }
    }
    if ((y + 1) % f != 0)
      return;
    const uint32_t area = uint32_t(f) * uint32_t(f);
    rfb::u8* o = self->out + ptrdiff_t(y / f) * self->outStrideBytes;
    for (uint32_t& v : self->sums) {
      *o++ = rfb::u8((v + area / 2) / area);
      v = 0;
    }
  }
};

}  // namespace

bool PngFile::loadReduced(rfb::WritablePixelBuffer* pb, rfb::Point offset, int factor) {
  PLAT_ASSERT_THROW(pb->getPf().equal(pf_));
  PLAT_ASSERT_THROW(!loaded_);
  if (passes_ != 1 || factor < 1 || factor > 256 || width_ % factor != 0 || height_ % factor != 0 ||
      pf_.bpp != 32)
    return false;
  const bool premultiply = premultiply_ && pf_.alphaMax != 0;
  if (premultiply && !isNative8888(pf_))
    return false;
  loaded_ = true;
  const rfb::Point size(width_ / factor, height_ / factor);
  int stride = 0;
  rfb::u8* out = pb->getPixelsRW(rfb::Rect(offset, offset + size), &stride);
  if (!out)
    return true;
  BlockReducer reducer{width_, factor, premultiply, &pf_, std::vector<uint32_t>(size_t(size.x) * 4, 0u), out,
                       ptrdiff_t(stride) * 4};
  std::vector<rfb::u8> row(size_t(width_) * 4);
  if (!readRowsEach(row.data(), BlockReducer::row, &reducer))
    throwError();
  return true;
}

void PngFile::onError(png_structp png, png_const_charp message) {
  auto* self = static_cast<PngFile*>(png_get_error_ptr(png));
  if (strcmp(self->errorText_, message) != 0) {
    self->errorText_[0] = '\0';
    plat::strAppend(self->errorText_, sizeof self->errorText_, message);
  }
  png_longjmp(png, 1);
}

void PngFile::onWarning(png_structp, png_const_charp) {}

void PngFile::readData(png_structp png, png_bytep out, size_t n) {
  auto* self = static_cast<PngFile*>(png_get_io_ptr(png));
  // readPos_ never exceeds dataSize_, so the difference cannot wrap.
  if (n > self->dataSize_ - self->readPos_)
    png_error(png, "Bad PNG data");
  memcpy(out, self->data_ + self->readPos_, n);
  self->readPos_ += n;
}

}  // namespace tdutil
