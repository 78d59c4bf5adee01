// tdutil::Scaler: a source pixel buffer presented at another size, and
// optionally in another pixel format, by area averaging: every destination
// pixel is the mean of the source area it covers, each source pixel weighted
// by the exact overlap, in integers only.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "rfb/PixelBuffer.h"
#include "rfb/PixelFormat.h"
#include "rfb/Rect.h"

namespace rfb {
class ColourMap;
}

namespace tdutil {

class Scaler : public rfb::ImageGetter {
public:
  struct Coords {
    rfb::Point srcSz;  // the source's width and height
    rfb::Point dstSz;  // the size of the whole scaled image
  };
  // One column's running sums, one per channel (red, green, blue, alpha).
  using Accumulator = std::array<int64_t, 4>;

  // Everything a row kernel needs for one getImage call.
  struct KernelArgs {
    int width, height;                // of the requested rectangle
    uint8_t* dst;
    int dstStride;                    // pixels
    const rfb::PixelFormat* outPf;
    const rfb::ColourMap* outCm;
    const uint8_t* src;
    int srcStride;                    // pixels
    const rfb::PixelFormat* srcPf;
    const rfb::ColourMap* srcCm;
    int64_t srcStartX, srcStartY;     // interval positions of the first fetched source pixel
    int64_t dstStartX, dstStartY;     // and of the first destination pixel
    Coords coords;
    Accumulator* acc;
  };
  using Kernel = void (*)(const KernelArgs&);

  Scaler();
  ~Scaler() override;
  Scaler(const Scaler&) = delete;
  Scaler& operator=(const Scaler&) = delete;

  // The source (not owned; it must outlive the scaler or be replaced first).
  // With takeFormat the output format and colour map become the source's.
  void setSource(const rfb::PixelBuffer* src, bool takeFormat);
  void setPF(const rfb::PixelFormat& pf, rfb::ColourMap* cm);
  void setDstSize(rfb::Point size);

  // Writes rectangle r of the scaled image (0,0 = its top-left) into dst,
  // rows dstStride pixels apart (0: r's width), in the output format.
  // Throws plat::Exception when the pair of formats has no kernel.
  void getImage(void* dst, const rfb::Rect& r, int dstStride = 0) const override;

  // The source pixels that rectangle r of the scaled image is made from, 0,0
  // being the source's top-left.
  rfb::Rect sourceRect(const rfb::Rect& r) const;

  // Whether a kernel exists for scaling from format src to format out.
  static bool canScale(const rfb::PixelFormat& src, const rfb::PixelFormat& out);

  const Coords& coords() const { return coords_; }
  const rfb::PixelFormat& getPf() const { return pf_; }
  rfb::ColourMap* getColourMap() const { return cm_; }

private:
  // Chooses the kernel and grows the accumulators.
  void update();

  Coords coords_{};
  // Working sums of getImage; zero between rows.
  mutable std::vector<Accumulator> acc_;
  const rfb::PixelBuffer* source_ = nullptr;
  rfb::PixelFormat pf_;
  rfb::ColourMap* cm_ = nullptr;
  Kernel kernel_ = nullptr;
};

}  // namespace tdutil
