// Reading and writing one stored pixel by its size in bytes: 1 byte; 2 as a
// host-order 16-bit word; 3 as three bytes, least significant first; 4 as a
// host-order 32-bit word. Other sizes read 0 and write nothing. Also the
// addressing of pixel rows, the per-format helpers the converters share and
// the clipped area that the drawing routines write.
#pragma once

#include <cstddef>
#include <cstring>

#include "rfb/PixelBuffer.h"
#include "rfb/Types.h"

namespace rfb {

template <int Bytes>
inline Pixel loadPixel(const u8* p) {
  if constexpr (Bytes == 1) {
    return *p;
  } else if constexpr (Bytes == 2) {
    u16 v;
    memcpy(&v, p, 2);
    return v;
  } else if constexpr (Bytes == 3) {
    return Pixel(p[0]) | Pixel(p[1]) << 8 | Pixel(p[2]) << 16;
  } else {
    static_assert(Bytes == 4);
    u32 v;
    memcpy(&v, p, 4);
    return v;
  }
}

template <int Bytes>
inline void storePixel(u8* p, Pixel v) {
  if constexpr (Bytes == 1) {
    *p = static_cast<u8>(v);
  } else if constexpr (Bytes == 2) {
    u16 w = static_cast<u16>(v);
    memcpy(p, &w, 2);
  } else if constexpr (Bytes == 3) {
    p[0] = static_cast<u8>(v);
    p[1] = static_cast<u8>(v >> 8);
    p[2] = static_cast<u8>(v >> 16);
  } else {
    static_assert(Bytes == 4);
    memcpy(p, &v, 4);
  }
}

inline Pixel readPixel(const u8* p, int bytes) {
  switch (bytes) {
  case 1:
    return loadPixel<1>(p);
  case 2:
    return loadPixel<2>(p);
  case 3:
    return loadPixel<3>(p);
  case 4:
    return loadPixel<4>(p);
  default:
    return 0;
  }
}

inline void writePixel(u8* p, Pixel v, int bytes) {
  switch (bytes) {
  case 1:
    storePixel<1>(p, v);
    break;
  case 2:
    storePixel<2>(p, v);
    break;
  case 3:
    storePixel<3>(p, v);
    break;
  case 4:
    storePixel<4>(p, v);
    break;
  default:
    break;
  }
}

// Bytes per stored pixel of a format's bpp; 0 for sizes other than 8, 16, 24
// and 32.
inline int pixelBytes(int bpp) { return bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32 ? bpp / 8 : 0; }

// The first byte of row y of pixels that start at base, rows stride pixels
// apart.
template <typename T>
inline T* rowAt(T* base, int y, int stride, int bytes) {
  return base + ptrdiff_t(y) * stride * bytes;
}

// The part of r inside pb with its bytes per pixel, row distance and first
// pixel; base is null when there is nothing to draw.
struct DrawArea {
  Rect c;
  int bytes;
  int stride;
  u8* base;
};

inline DrawArea drawArea(WritablePixelBuffer& pb, const Rect& r) {
  DrawArea a{r.intersected(pb.getRect()), pixelBytes(pb.getPf().bpp), 0, nullptr};
  if (!a.c.isEmpty() && a.bytes != 0)
    a.base = pb.getPixelsRW(a.c, &a.stride);
  return a;
}

// A channel value of 0 to max as 0 to 255, rounded; 0 for a channel of max 0.
inline int scaleUp(int c, int max) { return max ? (c * 255 + max / 2) / max : 0; }
// A channel value of 0 to 255 as 0 to max, rounded.
inline int scaleDown(int c, int max) { return (c * max + 127) / 255; }

// The byte swap of a big-endian pixel: the two low bytes at 16 bpp, all four
// at 32 bpp; 8- and 24-bit pixels are never swapped.
inline Pixel swapPixel(Pixel p, int bpp) {
  if (bpp == 16)
    return ((p & 0xFF) << 8) | ((p >> 8) & 0xFF);
  if (bpp == 32)
    return __builtin_bswap32(p);
  return p;
}

}  // namespace rfb
