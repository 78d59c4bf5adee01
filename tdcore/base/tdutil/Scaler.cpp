/*
 * Scales a source buffer to a destination size by area averaging, converting the pixel format on
 * the way. setSource, setPF and setDstSize each end in update, which picks the row kernel for the
 * format pair: plainCopy when format and size already match, else one from chooseKernel, or none
 * when chooseKernel refuses the pair. getImage maps the asked rectangle back to source pixels with
 * sourceRect, fetches them and runs the kernel. The kernel sums into acc_, one accumulator per
 * destination column.
 */
#include "tdutil/Scaler.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "plat/Exception.h"
#include "rfb/ColourMap.h"
#include "rfb/PixelAccess.h"
#include "rfb/RectOps.h"

namespace tdutil {

using rfb::PixelFormat;
using rfb::Point;
using rfb::Rect;

namespace {

using Channels = Scaler::Accumulator;
using Args = Scaler::KernelArgs;

bool allMaxes255(const PixelFormat& pf) { return pf.redMax == 255 && pf.greenMax == 255 && pf.blueMax == 255; }

// An averaged channel (0..255) scaled to 0..max.
uint32_t from255(int64_t c, unsigned max) { return uint32_t(rfb::scaleDown(int(c), int(max))); }

// The value of a source pixel in host order.
template <int Bytes>
uint32_t sourceValue(const uint8_t* p, const PixelFormat& pf) {
  uint32_t v = rfb::loadPixel<Bytes>(p);
  // The value is byte-swapped when the format is marked big-endian.
  return pf.bigEndian ? rfb::swapPixel(v, Bytes * 8) : v;
}

// A source pixel value as red, green and blue 0..255: true colour by shift
// and max, colour map through the map (black without one).
void readRgb(uint32_t v, const PixelFormat& pf, const rfb::ColourMap* cm, Channels& c) {
  if (pf.trueColour) {
    int r = int((v >> pf.redShift) & pf.redMax);
    int g = int((v >> pf.greenShift) & pf.greenMax);
    int b = int((v >> pf.blueShift) & pf.blueMax);
    // With every max at 255 the channels are already 0..255 and skip rfb::scaleUp.
    if (allMaxes255(pf)) {
      c[0] = r, c[1] = g, c[2] = b;
    } else {
      c[0] = rfb::scaleUp(r, pf.redMax), c[1] = rfb::scaleUp(g, pf.greenMax), c[2] = rfb::scaleUp(b, pf.blueMax);
    }
  } else {
    rfb::RGB rgb{0, 0, 0};
    if (cm)
      cm->getColour(int(v), &rgb);
    c[0] = rgb.r, c[1] = rgb.g, c[2] = rgb.b;
  }
}

// The general kernels: any source of either byte order to any output; alpha
// is not carried. The variants for 8-bit sources never byte-swap the output.
template <int SrcBytes, int DstBytes, bool SwapOut>
struct General {
  static constexpr int kSrcBytes = SrcBytes, kDstBytes = DstBytes, kChannels = 3;
  static void read(const uint8_t* p, const Args& a, Channels& c) {
    readRgb(sourceValue<SrcBytes>(p, *a.srcPf), *a.srcPf, a.srcCm, c);
  }
  static void write(uint8_t* p, const Channels& c, const Args& a) {
    const PixelFormat& pf = *a.outPf;
    uint32_t v;
    if (pf.trueColour) {
      uint32_t r = uint32_t(c[0]), g = uint32_t(c[1]), b = uint32_t(c[2]);
      if (!allMaxes255(pf))
        r = from255(c[0], pf.redMax), g = from255(c[1], pf.greenMax), b = from255(c[2], pf.blueMax);
      v = r << pf.redShift | g << pf.greenShift | b << pf.blueShift;
    } else {
      // A colour-mapped output takes the map's lookup of the averaged colour, or 0 without a map.
      v = a.outCm ? uint32_t(a.outCm->lookup(rfb::RGB{int(c[0]), int(c[1]), int(c[2])})) : 0;
    }
    // The SwapOut false variants are picked only for little-endian outputs, where this swap would
    // not run anyway.
    if (SwapOut && pf.bigEndian)
      v = rfb::swapPixel(v, DstBytes * 8);
    rfb::storePixel<DstBytes>(p, v);
  }
};

// Any source to a native 32-bit output with alpha.
template <int SrcBytes>
struct AlphaOut {
  static constexpr int kSrcBytes = SrcBytes, kDstBytes = 4, kChannels = 4;
  static void read(const uint8_t* p, const Args& a, Channels& c) {
    const PixelFormat& pf = *a.srcPf;
    const uint32_t v = sourceValue<SrcBytes>(p, pf);
    readRgb(v, pf, a.srcCm, c);
    // Sources without alpha, colour-mapped ones included, count as fully opaque.
    c[3] = 255;
    if (pf.trueColour && pf.alphaMax) {
      int alpha = int((v >> pf.alphaShift) & pf.alphaMax);
      c[3] = pf.alphaMax == 255 ? alpha : rfb::scaleUp(alpha, pf.alphaMax);
    }
  }
  static void write(uint8_t* p, const Channels& c, const Args& a) {
    const PixelFormat& pf = *a.outPf;
    uint32_t r = uint32_t(c[0]), g = uint32_t(c[1]), b = uint32_t(c[2]), alpha = uint32_t(c[3]);
    if (!allMaxes255(pf))
      r = from255(c[0], pf.redMax), g = from255(c[1], pf.greenMax), b = from255(c[2], pf.blueMax);
    if (pf.alphaMax != 255)
      alpha = from255(c[3], pf.alphaMax);
    rfb::storePixel<4>(p, r << pf.redShift | g << pf.greenShift | b << pf.blueShift | alpha << pf.alphaShift);
  }
};

// Source and output in the same native true-colour format: channels averaged
// in their own ranges.
template <int Bytes, bool Alpha>
struct SameFormat {
  static constexpr int kSrcBytes = Bytes, kDstBytes = Bytes, kChannels = Alpha ? 4 : 3;
  static void read(const uint8_t* p, const Args& a, Channels& c) {
    // No byte swap and no range conversion: chooseKernel uses this only for two equal
    // native-endian formats.
    const PixelFormat& pf = *a.outPf;
    uint32_t v = rfb::loadPixel<Bytes>(p);
    c[0] = (v >> pf.redShift) & pf.redMax;
    c[1] = (v >> pf.greenShift) & pf.greenMax;
    c[2] = (v >> pf.blueShift) & pf.blueMax;
    if constexpr (Alpha)
      c[3] = (v >> pf.alphaShift) & pf.alphaMax;
  }
  static void write(uint8_t* p, const Channels& c, const Args& a) {
    const PixelFormat& pf = *a.outPf;
    uint32_t v = uint32_t(c[0]) << pf.redShift | uint32_t(c[1]) << pf.greenShift | uint32_t(c[2]) << pf.blueShift;
    if constexpr (Alpha)
      v |= uint32_t(c[3]) << pf.alphaShift;
    rfb::storePixel<Bytes>(p, v);
  }
};

// The three formats with their channel layout built in.
template <int Bytes, int RShift, int GShift, int Bits>
struct Fixed {
  static constexpr int kSrcBytes = Bytes, kDstBytes = Bytes, kChannels = 3;
  static constexpr uint32_t kMax = (1u << Bits) - 1;
  static constexpr uint32_t kGreenMax = Bits == 5 ? 63 : kMax;  // rgb565 has six green bits
  static void read(const uint8_t* p, const Args&, Channels& c) {
    uint32_t v = rfb::loadPixel<Bytes>(p);
    c[0] = (v >> RShift) & kMax;
    c[1] = (v >> GShift) & kGreenMax;
    c[2] = v & kMax;
  }
  static void write(uint8_t* p, const Channels& c, const Args&) {
    rfb::storePixel<Bytes>(p, uint32_t(c[0]) << RShift | uint32_t(c[1]) << GShift | uint32_t(c[2]));
  }
};
using FixedRgb888 = Fixed<4, 16, 8, 8>;
using FixedRgb565 = Fixed<2, 11, 5, 5>;
using FixedRgb222 = Fixed<1, 4, 2, 2>;

// Destination column i covers [i * W, (i + 1) * W) and source column j covers
// [j * DW, (j + 1) * DW), in units of 1 / (W * DW) of the width (W = source
// width, DW = destination width); rows likewise. The overlaps are the weights.
template <class K>
void rowKernel(const Args& a) {
  // Worked example with W = 3 and DW = 2: destination column 0 spans units [0, 3) and takes source
  // 0 ([0, 2)) with weight 2 and source 1 ([2, 4)) with weight 1. Column 1 spans [3, 6) and takes
  // source 1 with weight 1 and source 2 with weight 2. Each column's weights add up to W, and each
  // row's to H.
  const int64_t W = a.coords.srcSz.x, H = a.coords.srcSz.y;
  const int64_t DW = a.coords.dstSz.x, DH = a.coords.dstSz.y;
  // Division by W and H is a multiply by 2^23 / W (truncated) and a shift, rounded with hHalf and
  // vHalf. For W = 3, hMul is 2796202, and three 255s (sum 765) give ((765 + 1) * 2796202) >> 23 =
  // 255.
  const int64_t hMul = (int64_t(1) << 23) / W, vMul = (int64_t(1) << 23) / H;
  const int64_t hHalf = W / 2, vHalf = H / 2;
  const ptrdiff_t srcRowBytes = ptrdiff_t(a.srcStride) * K::kSrcBytes;
  const ptrdiff_t dstRowBytes = ptrdiff_t(a.dstStride) * K::kDstBytes;
  const uint8_t* srcRow = a.src;
  uint8_t* dstRow = a.dst;
  // S and Y mark the start of the current source and destination rows in units of 1 / (H * DH);
  // sourceRect rounds down, so S starts at or before Y.
  int64_t S = a.srcStartY;
  int64_t Y = a.dstStartY;
  for (int row = 0; row < a.height; ++row) {
    for (;;) {
      // Overlap of this source row with the destination row; it is 0 when the source row ended
      // exactly where the previous destination row did.
      const int64_t wy = std::min(Y + H, S + DH) - std::max(S, Y);
      const uint8_t* sp = srcRow;
      int64_t sx = a.srcStartX;
      int64_t X = a.dstStartX;
      // cur carries the last pixel read into the next column, since a source pixel can straddle
      // two destination columns; one ending exactly on the boundary gets weight 0 there.
      Channels cur{};
      K::read(sp, a, cur);
      for (int col = 0; col < a.width; ++col) {
        int64_t wx = std::min(sx + DW, X + W) - std::max(sx, X);
        Channels sum{};
        for (int c = 0; c < K::kChannels; ++c)
          sum[c] = cur[c] * wx;
        while (sx + DW < X + W) {
          sp += K::kSrcBytes;
          sx += DW;
          K::read(sp, a, cur);
          wx = std::min(sx + DW, X + W) - sx;
          for (int c = 0; c < K::kChannels; ++c)
            sum[c] += cur[c] * wx;
        }
        for (int c = 0; c < K::kChannels; ++c)
          a.acc[col][c] += (((sum[c] + hHalf) * hMul) >> 23) * wy;
        X += W;
      }
      // A source row reaching to or past this destination row's end stays current, with srcRow
      // unmoved, for the next destination row.
      if (Y + H <= S + DH)
        break;
      S += DH;
      srcRow += srcRowBytes;
    }
    uint8_t* dp = dstRow;
    for (int col = 0; col < a.width; ++col) {
      Channels out{};
      for (int c = 0; c < K::kChannels; ++c) {
        // Dividing by H finishes the average; zeroing acc here readies the column for the next
        // row.
        out[c] = ((a.acc[col][c] + vHalf) * vMul) >> 23;
        a.acc[col][c] = 0;
      }
      K::write(dp, out, a);
      dp += K::kDstBytes;
    }
    Y += H;
    dstRow += dstRowBytes;
  }
}

// Used only when formats and sizes match, so sourceRect gives back r and copying the bytes yields
// the scaled image.
void plainCopy(const Args& a) {
  rfb::copyPixels(a.src, a.dst, Point(a.width, a.height), a.outPf->bpp / 8, a.srcStride, a.dstStride);
}

template <int S>
constexpr std::array<Scaler::Kernel, 4> generalRow() {
  return {rowKernel<General<S, 1, true>>, rowKernel<General<S, 2, true>>, rowKernel<General<S, 3, true>>,
          rowKernel<General<S, 4, true>>};
}

// Indexed by source index x 4 + output index (index = bits per pixel / 8 - 1).
const std::array<Scaler::Kernel, 16> kGeneral = [] {
  // Each generalRow<S> fills the four output slots for source index S - 1.
  std::array<Scaler::Kernel, 16> t{};
  auto r1 = generalRow<1>(), r2 = generalRow<2>(), r3 = generalRow<3>(), r4 = generalRow<4>();
  for (int i = 0; i < 4; ++i)
    t[i] = r1[i], t[4 + i] = r2[i], t[8 + i] = r3[i], t[12 + i] = r4[i];
  return t;
}();

// 8-bit sources, by output index.
constexpr std::array<Scaler::Kernel, 4> kEightBitSource = {
    rowKernel<General<1, 1, true>>, rowKernel<General<1, 2, false>>, rowKernel<General<1, 3, true>>,
    rowKernel<General<1, 4, false>>};

// 32-bit outputs with alpha, by source index.
constexpr std::array<Scaler::Kernel, 4> kAlphaOut = {rowKernel<AlphaOut<1>>, rowKernel<AlphaOut<2>>,
                                                     rowKernel<AlphaOut<3>>, rowKernel<AlphaOut<4>>};

// By output index, + 4 when the format has alpha.
constexpr std::array<Scaler::Kernel, 8> kSameFormat = {
    rowKernel<SameFormat<1, false>>, rowKernel<SameFormat<2, false>>, rowKernel<SameFormat<3, false>>,
    rowKernel<SameFormat<4, false>>, nullptr,
    rowKernel<SameFormat<2, true>>,  nullptr,
    rowKernel<SameFormat<4, true>>};

// 0 to 3 for 8, 16, 24 and 32 bits per pixel; -1 for other sizes.
int formatIndex(const PixelFormat& pf) { return rfb::pixelBytes(pf.bpp) - 1; }

// Returns null when no kernel fits. That covers alpha on either side unless both formats are
// native-endian and the output is true colour, an alpha output not 32 bits wide, an alpha source
// into an output without alpha, and equal 8- or 24-bit formats with alpha. A native 16-bit source
// into a native true-colour 32-bit format with alpha, for instance, gets kAlphaOut[1].
Scaler::Kernel chooseKernel(const PixelFormat& s, const PixelFormat& o, int srcIdx, int dstIdx) {
  bool outAlpha = o.alphaMax != 0;
  bool srcAlpha = s.alphaMax != 0;
  if (o.trueColour && o.isNativeEndian() && s.isNativeEndian()) {
    if (s.equal(o)) {
      if (o.equal(PixelFormat::rgb222()))
        return rowKernel<FixedRgb222>;
      if (o.equal(PixelFormat::rgb565()))
        return rowKernel<FixedRgb565>;
      if (o.equal(PixelFormat::rgb888()))
        return rowKernel<FixedRgb888>;
      return kSameFormat[size_t(dstIdx + (outAlpha ? 4 : 0))];
    }
    if (outAlpha)
      return o.bpp == 32 ? kAlphaOut[size_t(srcIdx)] : nullptr;
    if (srcAlpha)
      return nullptr;
  } else if (srcAlpha || outAlpha) {
    return nullptr;
  }
  // Other pairs fall to the general kernels; an 8-bit source into an 8-bit or little-endian output
  // takes the variants without the output swap.
  if (s.bpp == 8 && (o.bpp == 8 || !o.bigEndian))
    return kEightBitSource[size_t(dstIdx)];
  return kGeneral[size_t(srcIdx * 4 + dstIdx)];
}

}  // namespace

Scaler::Scaler() = default;
Scaler::~Scaler() = default;

void Scaler::setSource(const rfb::PixelBuffer* src, bool takeFormat) {
  source_ = src;
  coords_.srcSz = Point(src->width(), src->height());
  if (takeFormat) {
    pf_ = src->getPf();
    cm_ = src->getColourMap();
  }
  update();
}

void Scaler::setPF(const PixelFormat& pf, rfb::ColourMap* cm) {
  pf_ = pf;
  cm_ = cm;
  update();
}

void Scaler::setDstSize(Point size) {
  coords_.dstSz = size;
  update();
}

void Scaler::update() {
  if (!source_)
    return;
  const PixelFormat& spf = source_->getPf();
  if (spf.equal(pf_) && coords_.dstSz == Point(source_->width(), source_->height())) {
    kernel_ = plainCopy;
    return;
  }
  // acc_ only grows: afterwards it holds at least dstSz.x entries, enough for any rectangle
  // getImage accepts.
  if (coords_.dstSz.x > 0 && acc_.size() < size_t(coords_.dstSz.x))
    acc_.assign(size_t(coords_.dstSz.x), Accumulator{});
  int srcIdx = formatIndex(spf);
  int dstIdx = formatIndex(pf_);
  // Cleared first so that a pixel size outside the four leaves no earlier kernel behind; getImage
  // then throws.
  kernel_ = nullptr;
  PLAT_ASSERT_THROW(srcIdx >= 0 && srcIdx <= 3 && dstIdx >= 0 && dstIdx <= 3);
  kernel_ = chooseKernel(spf, pf_, srcIdx, dstIdx);
}

bool Scaler::canScale(const PixelFormat& src, const PixelFormat& out) {
  int srcIdx = formatIndex(src);
  int dstIdx = formatIndex(out);
  return srcIdx >= 0 && dstIdx >= 0 && chooseKernel(src, out, srcIdx, dstIdx) != nullptr;
}

Rect Scaler::sourceRect(const Rect& r) const {
  const Point& src = coords_.srcSz;
  const Point& dsz = coords_.dstSz;
  // The start is rounded down and the end up, so every source pixel overlapping r is covered. A
  // source 3 wide scaled to 2 maps destination columns [1, 2) to source columns [1, 3). The
  // destination size must be nonzero.
  return Rect(int(int64_t(r.x1) * src.x / dsz.x), int(int64_t(r.y1) * src.y / dsz.y),
              int((int64_t(r.x2) * src.x + dsz.x - 1) / dsz.x), int((int64_t(r.y2) * src.y + dsz.y - 1) / dsz.y));
}

void Scaler::getImage(void* dst, const Rect& r, int dstStride) const {
  if (r.isEmpty())
    return;
  // No kernel means no source yet, or a format pair chooseKernel refuses; the message names both
  // formats.
  if (!kernel_) {
    if (!source_)
      throw plat::Exception("Scaler error: no source");
    char from[PixelFormat::kPrintSize] = "";
    char to[PixelFormat::kPrintSize] = "";
    source_->getPf().print(from);
    pf_.print(to);
    throw plat::Exception(1, "Scaler error: %s to %s", from, to);
  }
  const Point& src = coords_.srcSz;
  const Point& dsz = coords_.dstSz;
  PLAT_ASSERT_THROW(coords_.srcSz.x > 0 && coords_.srcSz.y > 0 && coords_.dstSz.x > 0 && coords_.dstSz.y > 0);
  // Rows are summed per destination column: the rectangle must lie within
  // the scaled image.
  PLAT_ASSERT_THROW(Rect(0, 0, dsz.x, dsz.y).encloses(r));

  const Rect srcRect = sourceRect(r);
  int srcStride = 0;
  const rfb::u8* pixels = source_->getPixelsR(srcRect.translated(source_->getRect().tl()), &srcStride);

  // Only summing kernels use acc_; its first r.width() entries start from zero.
  for (int i = 0; i < r.width() && kernel_ != plainCopy; ++i)
    acc_[size_t(i)] = Accumulator{};
  // A dstStride of 0 means rows of r.width() pixels. The four starts put source and destination in
  // shared units, 1 / (W * DW) across and 1 / (H * DH) down.
  KernelArgs args{r.width(),
                  r.height(),
                  static_cast<uint8_t*>(dst),
                  dstStride ? dstStride : r.width(),
                  &pf_,
                  cm_,
                  pixels,
                  srcStride,
                  &source_->getPf(),
                  source_->getColourMap(),
                  int64_t(srcRect.x1) * dsz.x,
                  int64_t(srcRect.y1) * dsz.y,
                  int64_t(r.x1) * src.x,
                  int64_t(r.y1) * src.y,
                  coords_,
                  acc_.data()};
  kernel_(args);
}

}  // namespace tdutil
