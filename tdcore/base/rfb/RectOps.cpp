/*
 * Draws and moves pixels between pixel buffers. PixelCodec turns a pixel of one format into an
 * RGBA with 0-255 channels and back, and convertRect runs it over a rectangle, combining source
 * and destination through a PixelOp such as opCopy or blendOver. copyRect clips against both
 * buffers and uses a plain row copy when formats match and the op is a copy, otherwise the
 * converting path. moveRect and moveRegion shift pixels inside one buffer, ordering the copies so
 * no source is overwritten before it is read. Rotated copies and coverage-mask fills follow.
 */
#include "rfb/RectOps.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "plat/Exception.h"
#include "rfb/ColourMap.h"
#include "rfb/PixelAccess.h"
#include "rfb/Region.h"

namespace rfb {

namespace {

// The weights sum to 65536, so the shift gives a weighted average that stays within 0-255 for
// 0-255 inputs.
int greyLevel(const RGBA& c) { return (19661 * c.r + 38666 * c.g + 7209 * c.b) >> 16; }

// Decoding and encoding of the pixels of one format, its shifts and masks
// taken once.
class PixelCodec {
public:
  // A shift of 32 or more becomes shift 0 with mask 0, so that channel decodes as 0 and encodes to
  // nothing, and a u32 is never shifted by 32 or more.
  PixelCodec(const PixelFormat& pf, const ColourMap* cm) : pf_(pf), cm_(cm) {
    const int shifts[4] = {pf.redShift, pf.greenShift, pf.blueShift, pf.alphaShift};
    const int maxes[4] = {pf.redMax, pf.greenMax, pf.blueMax, pf.alphaMax};
    scaleColours_ = pf.redMax != 255 || pf.greenMax != 255 || pf.blueMax != 255;
    for (int i = 0; i < 4; i++) {
      shift_[i] = shifts[i] < 32 ? shifts[i] : 0;
      mask_[i] = shifts[i] < 32 ? u32(maxes[i]) : 0;
      max_[i] = maxes[i];
    }
  }

  // The result always has 0-255 channels, with alpha 255 when the format has no alpha or is
  // colour-mapped.
  void decode(Pixel p, RGBA* out) const {
    if (pf_.bigEndian)
      p = swapPixel(p, pf_.bpp);
    if (!pf_.trueColour) {
      if (cm_) {
        // Seeded from out, so without a colour map the caller's r, g, b stay unchanged.
        RGB c{out->r, out->g, out->b};
        cm_->getColour(static_cast<int>(p), &c);
        out->r = c.r;
        out->g = c.g;
        out->b = c.b;
      }
      out->a = 255;
      return;
    }
    int v[4];
    for (int i = 0; i < 4; i++)
      v[i] = int((p >> shift_[i]) & mask_[i]);
    if (scaleColours_) {
      for (int i = 0; i < 3; i++)
        v[i] = scaleUp(v[i], max_[i]);
    }
    // alphaMax 0 means no alpha, so the pixel is opaque. A full 8-bit alpha needs no scaling.
    if (max_[3] != 255)
      v[3] = max_[3] == 0 ? 255 : scaleUp(v[3], max_[3]);
    *out = {v[0], v[1], v[2], v[3]};
  }

  Pixel encode(const RGBA& c) const {
    Pixel p;
    if (pf_.trueColour) {
      // Values outside 0..255 (from operations given unpremultiplied colours)
      // are clamped so that they cannot spill into a neighbouring channel.
      int v[4] = {std::clamp(c.r, 0, 255), std::clamp(c.g, 0, 255), std::clamp(c.b, 0, 255),
                  std::clamp(c.a, 0, 255)};
      if (scaleColours_) {
        for (int i = 0; i < 3; i++)
          v[i] = scaleDown(v[i], max_[i]);
      }
      if (max_[3] != 255)
        v[3] = scaleDown(v[3], max_[3]);
      p = 0;
      // Masking keeps each narrowed value inside its own bits.
      for (int i = 0; i < 4; i++)
        p |= (u32(v[i]) & mask_[i]) << shift_[i];
    } else {
      // Colour-mapped formats take the map's entry for the colour, or 0 without a map.
      p = cm_ ? static_cast<Pixel>(cm_->lookup(RGB{c.r, c.g, c.b})) : 0;
    }
    return pf_.bigEndian ? swapPixel(p, pf_.bpp) : p;
  }

private:
  // Held by reference, so a codec must not outlive the PixelFormat it was built from.
  const PixelFormat& pf_;
  const ColourMap* cm_;
  bool scaleColours_;
  int shift_[4];
  u32 mask_[4];
  int max_[4];
};

using ConvertFn = void (*)(const u8* src, int srcStride, const PixelFormat& srcPf, const ColourMap* srcCm, u8* dst,
                           int dstStride, const PixelFormat& dstPf, const ColourMap* dstCm, Point size, PixelOp op);

// The converting copy for one pair of pixel sizes: every source and
// destination pixel is decoded, combined by op and the result encoded.
template <int DstBytes, int SrcBytes>
void convertRect(const u8* src, int srcStride, const PixelFormat& srcPf, const ColourMap* srcCm, u8* dst,
                 int dstStride, const PixelFormat& dstPf, const ColourMap* dstCm, Point size, PixelOp op) {
  // The codecs are built once per rectangle, not once per pixel.
  const PixelCodec from(srcPf, srcCm), to(dstPf, dstCm);
  for (int y = 0; y < size.y; y++) {
    const u8* s = rowAt(src, y, srcStride, SrcBytes);
    u8* d = rowAt(dst, y, dstStride, DstBytes);
    for (int x = 0; x < size.x; x++, s += SrcBytes, d += DstBytes) {
      RGBA sq, dq;
      from.decode(loadPixel<SrcBytes>(s), &sq);
      // The destination is decoded as well because ops such as blendOver read it.
      to.decode(loadPixel<DstBytes>(d), &dq);
      op(sq, dq);
      storePixel<DstBytes>(d, to.encode(dq));
    }
  }
}

// One row of kConvert: a fixed destination size, indexed by source bytes less one.
template <int DstBytes>
constexpr ConvertFn kConvertRow[4] = {convertRect<DstBytes, 1>, convertRect<DstBytes, 2>, convertRect<DstBytes, 3>,
                                      convertRect<DstBytes, 4>};
// By bytes per pixel less one: destination, then source.
constexpr const ConvertFn* kConvert[4] = {kConvertRow<1>, kConvertRow<2>, kConvertRow<3>, kConvertRow<4>};

}  // namespace

void opCopy(const RGBA& src, RGBA& dst) { dst = src; }

// Premultiplied "over": dst = src + dst * (255 - src.a) / 255, rounded. For src (100, 0, 0, 128)
// over opaque (200, 200, 200): k = 127, r = 100 + 100 = 200, a = 128 + 127 = 255.
void blendOver(const RGBA& src, RGBA& dst) {
  int k = 255 - src.a;
  dst.r = src.r + (dst.r * k + 127) / 255;
  dst.g = src.g + (dst.g * k + 127) / 255;
  dst.b = src.b + (dst.b * k + 127) / 255;
  dst.a = src.a + (dst.a * k + 127) / 255;
}

// Like blendOver, but each source colour is replaced by the source's grey level.
void opGreyOver(const RGBA& src, RGBA& dst) {
  int l = greyLevel(src);
  int k = 255 - src.a;
  dst.r = l + (dst.r * k + 127) / 255;
  dst.g = l + (dst.g * k + 127) / 255;
  dst.b = l + (dst.b * k + 127) / 255;
  dst.a = src.a + (dst.a * k + 127) / 255;
}

// Each colour is scaled by alpha / 255, rounded to nearest.
void opPremultiply(const RGBA& src, RGBA& dst) {
  dst.r = (src.r * src.a + 127) / 255;
  dst.g = (src.g * src.a + 127) / 255;
  dst.b = (src.b * src.a + 127) / 255;
  dst.a = src.a;
}

void opGrey(const RGBA& src, RGBA& dst) {
  int l = greyLevel(src);
  dst = {l, l, l, src.a};
}

// Zero alpha has no recoverable colour, so the result is transparent black instead of a division
// by zero. Colours above alpha give results over 255.
void opUnpremultiply(const RGBA& src, RGBA& dst) {
  if (src.a == 0) {
    dst = {0, 0, 0, 0};
    return;
  }
  dst.r = (src.r * 255 + src.a / 2) / src.a;
  dst.g = (src.g * 255 + src.a / 2) / src.a;
  dst.b = (src.b * 255 + src.a / 2) / src.a;
  dst.a = src.a;
}

// Draws the source at half strength: its alpha and colours are weighted by 127/255. An opaque
// source gives a = 127, so the destination keeps 128/255.
void opHalfOver(const RGBA& src, RGBA& dst) {
  int a = (src.a * 127 + 127) / 255;
  int k = 255 - a;
  dst.r = (dst.r * k + src.r * 127 + 127) / 255;
  dst.g = (dst.g * k + src.g * 127 + 127) / 255;
  dst.b = (dst.b * k + src.b * 127 + 127) / 255;
  dst.a = (src.a * 127 + dst.a * k + 127) / 255;
}

// A stride of 0 means rows of exactly size.x pixels. Strides are in pixels, not bytes.
void copyPixels(const u8* src, u8* dst, const Point& size, int bytesPerPixel, int srcStride, int dstStride) {
  if (size.x <= 0 || size.y <= 0 || bytesPerPixel <= 0)
    return;
  size_t rowBytes = size_t(size.x) * bytesPerPixel;
  // Both sides are gap-free, so the whole block is one contiguous run.
  if ((srcStride == 0 || srcStride == size.x) && (dstStride == 0 || dstStride == size.x)) {
    memmove(dst, src, rowBytes * size.y);  // rows without gaps: one run
    return;
  }
  ptrdiff_t srcStep = ptrdiff_t(srcStride ? srcStride : size.x) * bytesPerPixel;
  ptrdiff_t dstStep = ptrdiff_t(dstStride ? dstStride : size.x) * bytesPerPixel;
  for (int y = 0; y < size.y; y++, src += srcStep, dst += dstStep)
    memmove(dst, src, rowBytes);  // a buffer may be copied onto itself
}

// drawArea gives the part c of r to draw, its bytes per pixel, the buffer stride and a destination
// pointer; a null pointer means there is nothing to draw.
void putImage(WritablePixelBuffer& pb, const Rect& r, const void* pixels, int stride) {
  auto [c, bytes, dstStride, dst] = drawArea(pb, r);
  if (!dst)
    return;
  int s = stride ? stride : r.width();
  // Skips the part of r clipped away. With r at (10, 10), c at (12, 10) and 4 bytes per pixel, the
  // start is pixels + 8.
  const u8* first = static_cast<const u8*>(pixels) +
                    (ptrdiff_t(c.x1 - r.x1) + ptrdiff_t(c.y1 - r.y1) * s) * bytes;
  copyPixels(first, dst, c.size(), bytes, s, dstStride);
}

// pos is the source point drawn at r's top-left. The area is clipped by r, by the source's bounds
// moved to destination space, and by the destination.
void copyRect(const PixelBuffer& src, const Point& pos, WritablePixelBuffer& dst, const Rect& r, PixelOp op) {
  // The source's bounds in destination coordinates, then the destination's.
  const Rect& sb = src.getRect();
  // 64-bit offsets keep large coordinate differences from overflowing int before clamping.
  long long dx = (long long)r.x1 - pos.x, dy = (long long)r.y1 - pos.y;
  Rect c(int(std::max<long long>(sb.x1 + dx, r.x1)), int(std::max<long long>(sb.y1 + dy, r.y1)),
         int(std::min<long long>(sb.x2 + dx, r.x2)), int(std::min<long long>(sb.y2 + dy, r.y2)));
  c = c.intersected(dst.getRect());
  if (c.isEmpty())
    return;
  // The source point that lands on c's top-left.
  Point sp = pos + (c.tl() - r.tl());
  Rect sr(sp, sp + c.size());
  const PixelFormat& spf = src.getPf();
  const PixelFormat& dpf = dst.getPf();

  // A raw copy is only possible when the stored formats match. Otherwise the converting path runs,
  // with blendOver of an alpha-less source reduced to opCopy.
  if (op == opCopy || (op == blendOver && spf.alphaMax == 0)) {
    if (spf.equal(dpf)) {
      int srcStride = 0;
      const u8* pixels = src.getPixelsR(sr, &srcStride);
      putImage(dst, c, pixels, srcStride);
      return;
    }
    op = opCopy;  // an opaque source drawn over anything is a copy
  }
  // Formats whose bpp pixelBytes cannot map to 1-4 bytes are skipped.
  int di = pixelBytes(dpf.bpp) - 1, si = pixelBytes(spf.bpp) - 1;
  if (di < 0 || si < 0)
    return;
  int srcStride = 0, dstStride = 0;
  const u8* s = src.getPixelsR(sr, &srcStride);
  u8* d = dst.getPixelsRW(c, &dstStride);
  kConvert[di][si](s, srcStride, spf, src.getColourMap(), d, dstStride, dpf, dst.getColourMap(), c.size(), op);
}

void rgbaFromPixel(const PixelFormat& pf, Pixel p, RGBA* out, const ColourMap* cm) {
  PixelCodec(pf, cm).decode(p, out);
}

Pixel pixelFromRGBA(const PixelFormat& pf, const RGBA& c, const ColourMap* cm) {
  return PixelCodec(pf, cm).encode(c);
}

// Clips to the area that lies in the buffer both where it is written and, moved back by delta,
// where it is read. With the buffer at (0, 0)-(100, 100) and delta (10, 0), c ends at x = 100 and
// reads from up to x = 90.
void moveRect(WritablePixelBuffer& pb, const Rect& r, const Point& delta) {
  const Rect& b = pb.getRect();
  Rect c = r.intersected(b).intersected(b.translated(delta));
  if (c.isEmpty())
    return;
  int bytes = pixelBytes(pb.getPf().bpp);
  if (bytes == 0)
    return;
  int stride = 0;
  u8* base = pb.getPixelsRW(b, &stride);
  // Byte address of buffer point (x, y); stride counts pixels.
  auto at = [&](int x, int y) { return base + (ptrdiff_t(y - b.y1) * stride + (x - b.x1)) * bytes; };
  size_t rowBytes = size_t(c.width()) * bytes;
  // Moving down, the bottom rows are copied first so source rows below are not overwritten before
  // being read. memmove handles overlap within a row.
  if (delta.y > 0) {
    for (int y = c.y2 - 1; y >= c.y1; y--)
      memmove(at(c.x1, y), at(c.x1 - delta.x, y - delta.y), rowBytes);
  } else {
    for (int y = c.y1; y < c.y2; y++)
      memmove(at(c.x1, y), at(c.x1 - delta.x, y - delta.y), rowBytes);
  }
}

// Expects rgn.rects() grouped in bands of equal y1, top to bottom, each band left to right.
void moveRegion(WritablePixelBuffer& pb, const Region& rgn, const Point& delta) {
  std::vector<Rect> rects = rgn.rects();
  if (delta.y == 0) {
    // Moving right, the rightmost rectangles go first, so none is written before it has been read.
    if (delta.x > 0)
      std::reverse(rects.begin(), rects.end());
  } else {
    // Bands in the order of the move's vertical direction, then the boxes of
    // each band against its horizontal direction.
    std::vector<std::vector<Rect>> bands;
    for (const Rect& r : rects) {
      if (bands.empty() || bands.back().front().y1 != r.y1)
        bands.emplace_back();
      bands.back().push_back(r);
    }
    // When moving down with no horizontal move, the order within a band does not matter, so both
    // tests fall through to one rule.
    bool rightToLeft = delta.y > 0 ? delta.x >= 0 : delta.x > 0;
    if (delta.y > 0)
      std::reverse(bands.begin(), bands.end());
    rects.clear();
    for (std::vector<Rect>& band : bands) {
      if (rightToLeft)
        std::reverse(band.begin(), band.end());
      rects.insert(rects.end(), band.begin(), band.end());
    }
  }
  for (const Rect& r : rects)
    moveRect(pb, r, delta);
}

// Copies rgn from src at offset into dst, in pieces no larger than tileSize. Both buffers must
// share one format, since putImage copies raw bytes.
void copyRegionTiled(const PixelBuffer& src, const Point& offset, WritablePixelBuffer& dst, const Region& rgn,
                     const Point& tileSize) {
  PLAT_ASSERT(tileSize.x > 0 && tileSize.y > 0);
  PLAT_ASSERT(src.getPf().equal(dst.getPf()));
  // The destination area that both buffers cover; the source is mapped into destination space by
  // -offset.
  Rect bounds = dst.getRect().intersected(src.getRect().translated(-offset));
  for (const Rect& r : rgn.rects()) {
    for (int y = r.y1; y < r.y2; y += tileSize.y) {
      for (int x = r.x1; x < r.x2; x += tileSize.x) {
        // A rectangle 100 wide with tiles 64 wide gives tiles covering x 0-64 and 64-100.
        Rect tile = Rect(x, y, std::min(x + tileSize.x, r.x2), std::min(y + tileSize.y, r.y2)).intersected(bounds);
        if (tile.isEmpty())
          continue;
        int stride = 0;
        const u8* pixels = src.getPixelsR(tile.translated(offset), &stride);
        putImage(dst, tile, pixels, stride);
      }
    }
  }
}

// rotation counts quarter turns. w and h are the destination's size, so for 1 and 3 the source is
// h wide and w tall.
void copyRotated(const u8* src, u8* dst, const Point& size, int bytesPerPixel, int srcStride, int dstStride,
                 int rotation) {
  int w = size.x, h = size.y, n = bytesPerPixel;
  if (w <= 0 || h <= 0 || n <= 0 || rotation < 0 || rotation > 3)
    return;
  if (rotation == 0) {
    copyPixels(src, dst, size, n, srcStride, dstStride);
    return;
  }
  // A stride of 0 means a gap-free source row: h pixels for quarter turns, w for a half turn.
  int ss = srcStride ? srcStride : (rotation == 2 ? w : h);
  int ds = dstStride ? dstStride : w;
  auto from = [&](int x, int y) { return src + (ptrdiff_t(y) * ss + x) * n; };
  for (int y = 0; y < h; y++) {
    u8* d = rowAt(dst, y, ds, n);
    for (int x = 0; x < w; x++, d += n) {
      // Turn 1 reads dst(x, y) from src(y, w-1-x), so the destination's top-left comes from the
      // source's bottom-left (a clockwise turn). Turn 3 is the reverse, and turn 2 mirrors both
      // axes.
      const u8* s = rotation == 1 ? from(y, w - 1 - x) : rotation == 2 ? from(w - 1 - x, h - 1 - y) : from(h - 1 - y, x);
      memcpy(d, s, n);
    }
  }
}

// coverage holds one 0-255 byte per pixel of r, indexed relative to r even where r is clipped.
void fillAlphaMask(WritablePixelBuffer& pb, const Rect& r, const RGBA& colour, const u8* coverage, int stride) {
  auto [c, bytes, pbStride, base] = drawArea(pb, r);
  if (!base)
    return;
  const PixelFormat& pf = pb.getPf();
  int maskStride = stride ? stride : r.width();
  const PixelCodec codec(pf, pb.getColourMap());
  const int alpha = colour.a;
  // rgb888 pixels are blended in place with fixed byte positions, skipping the codec. Their top
  // byte is stored as 0.
  bool fast = pf.equal(PixelFormat::rgb888());
  for (int y = c.y1; y < c.y2; y++) {
    const u8* m = coverage + ptrdiff_t(y - r.y1) * maskStride + (c.x1 - r.x1);
    u8* d = rowAt(base, y - c.y1, pbStride, bytes);
    for (int x = c.x1; x < c.x2; x++, m++, d += bytes) {
      int cov = *m;
      // The effective alpha combines coverage and colour alpha. Full coverage of an opaque colour
      // gives a = 255, so the pixel becomes the colour; coverage 0 leaves it unchanged.
      int a = (cov * alpha + 127) / 255;
      // The colour is weighted by coverage alone, not by its alpha, so it acts as a premultiplied
      // colour.
      auto blend = [&](int dc, int sc) { return (dc * (255 - a) + cov * sc + 127) / 255; };
      if (fast) {
        Pixel p = loadPixel<4>(d);
        int red = blend(int(p >> 16) & 255, colour.r);
        int green = blend(int(p >> 8) & 255, colour.g);
        int blue = blend(int(p) & 255, colour.b);
        storePixel<4>(d, Pixel(red) << 16 | Pixel(green) << 8 | Pixel(blue));
        continue;
      }
      RGBA q;
      codec.decode(readPixel(d, bytes), &q);
      // The destination alpha blends toward the colour's alpha the same way.
      q = {blend(q.r, colour.r), blend(q.g, colour.g), blend(q.b, colour.b), blend(q.a, alpha)};
      writePixel(d, codec.encode(q), bytes);
    }
  }
}

}  // namespace rfb
