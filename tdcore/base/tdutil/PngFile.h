// Decoding PNG files held in memory (the program's built-in icons) into pixel
// buffers through libpng. Every image arrives as 8-bit blue, green, red and a
// fourth byte: alpha for images with transparency (argb8888), else 0 (rgb888).
#pragma once

#include <png.h>

#include <cstddef>

#include "plat/Exception.h"
#include "plat/String.h"
#include "rfb/ImageLoader.h"
#include "rfb/PixelBuffer.h"
#include "rfb/PixelFormat.h"
#include "rfb/Rect.h"

namespace tdutil {

// A PNG file that does not decode; type name "PngException".
class PngException : public plat::Exception {
public:
  explicit PngException(const char* format, ...) PLAT_PRINTF(2, 3);
};

class PngFile : public rfb::ImageLoader {
public:
  // Largest width and height accepted; larger images are refused.
  static constexpr int kMaxSide = 32767;

  // Reads the header and fixes size and format. The bytes are not copied and
  // must outlive the object. With premultiply, images with alpha are stored
  // premultiplied. name (may be null) appears in error messages.
  // Throws PngException on bad data.
  PngFile(size_t dataSize, const unsigned char* data, int premultiply, const char* name);
  ~PngFile() override;
  PngFile(const PngFile&) = delete;
  PngFile& operator=(const PngFile&) = delete;

  rfb::Point getSize() const override { return {width_, height_}; }
  const rfb::PixelFormat& getPf() const override { return pf_; }
  // Decodes the rows into pb (whose format must be getPf()) at offset; once
  // per file. Throws PngException on bad data.
  void load(rfb::WritablePixelBuffer* pb, rfb::Point offset) override;
  // Decodes the file a row at a time into pb (of format getPf()) at offset,
  // each block of factor x factor pixels averaged into one (every byte on its
  // own, rounded; premultiplied first when asked), so that the whole image
  // is never held. pb must take the file's size divided by factor. False,
  // having decoded nothing, when it cannot: for an interlaced file or a
  // factor (1 to 256) that does not divide both sides. Once per file, like
  // load. Throws PngException on bad data.
  bool loadReduced(rfb::WritablePixelBuffer* pb, rfb::Point offset, int factor);

  const char* name() const { return name_.get(); }

private:
  static void onError(png_structp png, png_const_charp message);
  static void onWarning(png_structp png, png_const_charp message);
  static void readData(png_structp png, png_bytep out, size_t n);

  // The steps that call libpng. Each sets the error jump point and holds no
  // locals with destructors, so that the long jump skips nothing; false
  // after a decoder error.
  bool readHeader();
  bool readRows(rfb::u8* rows, int strideBytes);
  // Reads every row into row (one row of pixels) and hands it to reduce.
  bool readRowsEach(rfb::u8* row, void (*reduce)(void* context, rfb::u8* row, int y), void* context);
  [[noreturn]] void throwError() const;

  size_t dataSize_;
  const unsigned char* data_;
  size_t readPos_ = 0;
  rfb::PixelFormat pf_;
  int width_ = 0;
  int height_ = 0;
  int passes_ = 1;
  int colourType_ = -1;
  bool loaded_ = false;
  char errorText_[plat::Exception::kTextSize] = "";
  plat::String name_;
  int premultiply_;
  // The libpng read and info structures, released together.
  struct Decoder {
    png_structp png = nullptr;
    png_infop info = nullptr;
    Decoder() = default;
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
    ~Decoder() { png_destroy_read_struct(&png, &info, nullptr); }
  };
  Decoder decoder_;
};

}  // namespace tdutil
