#include "rfb/Graphics.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "rfb/PixelAccess.h"
#include "rfb/RectOps.h"

namespace rfb {

namespace {

// Whole blocks of a pixel pattern copied with fixed-size stores, then the
// rest.
template <int Bytes>
inline void fillPattern(u8* dst, Pixel p, size_t count) {
  constexpr size_t kPixels = 16;
  constexpr size_t kBlock = kPixels * Bytes;
  u8 pattern[kBlock];
  for (size_t i = 0; i < kPixels; i++)
    storePixel<Bytes>(pattern + i * Bytes, p);
  size_t bytes = count * Bytes;
  while (bytes >= kBlock) {
    memcpy(dst, pattern, kBlock);
    dst += kBlock;
    bytes -= kBlock;
  }
  memcpy(dst, pattern, bytes);
}

#if defined(__x86_64__)
// Long runs go through the processor's string stores, which write whole
// cache lines without reading them first, as memset does; a 24-bit run
// repeats its first 1024 pixels by an overlapping forward byte copy.
constexpr size_t kLongRun = 2048;
// The overlapping copy pays off later than the string stores.
constexpr size_t kLongRun24 = 64 * 1024;
constexpr size_t kPeriod24 = 1024 * 3;
static_assert(kLongRun24 > kPeriod24);

// Stores a run of 2, 3 or 4-byte pixels when it is long enough to gain from
// the string stores; false leaves it to the caller.
bool storeLongRun(u8* dst, Pixel p, size_t count, int bytes) {
  if (count * bytes < (bytes == 3 ? kLongRun24 : kLongRun))
    return false;
  switch (bytes) {
  case 2: {
    u16 v = static_cast<u16>(p);
    asm volatile("rep stosw" : "+D"(dst), "+c"(count) : "a"(v) : "memory");
    break;
  }
  case 4:
    asm volatile("rep stosl" : "+D"(dst), "+c"(count) : "a"(p) : "memory");
    break;
  default: {
    fillPattern<3>(dst, p, kPeriod24 / 3);
    const u8* src = dst;
    u8* to = dst + kPeriod24;
    size_t n = count * 3 - kPeriod24;
    asm volatile("rep movsb" : "+D"(to), "+S"(src), "+c"(n) : : "memory");
    break;
  }
  }
  return true;
}
#else
bool storeLongRun(u8*, Pixel, size_t, int) { return false; }
#endif

void plot(WritablePixelBuffer& pb, int x, int y, Pixel p, int bytes) {
  if (!pb.getRect().contains(Point(x, y)))
    return;
  writePixel(pb.getPixelsRW(Rect(x, y, x + 1, y + 1), nullptr), p, bytes);
}

bool maskBit(const u8* row, long long i) { return (row[i >> 3] >> (7 - (i & 7))) & 1; }

}  // namespace

void fillPixels(u8* dst, Pixel p, int count, int bytesPerPixel) {
  if (count <= 0)
    return;
  switch (bytesPerPixel) {
  case 1:
    memset(dst, static_cast<u8>(p), count);
    break;
  case 2:
  case 3:
  case 4:
    if (storeLongRun(dst, p, count, bytesPerPixel))
      break;
    if (bytesPerPixel == 2)
      fillPattern<2>(dst, p, count);
    else if (bytesPerPixel == 3)
      fillPattern<3>(dst, p, count);
    else
      fillPattern<4>(dst, p, count);
    break;
  default:
    break;
  }
}

void fillRect(WritablePixelBuffer& pb, const Rect& r, Pixel p) {
  auto [c, bytes, stride, base] = drawArea(pb, r);
  if (!base)
    return;
  // Rows that follow each other without a gap are one run.
  if (stride == c.width() && (long long)c.width() * c.height() <= INT_MAX) {
    fillPixels(base, p, c.width() * c.height(), bytes);
    return;
  }
  for (int y = 0; y < c.height(); y++)
    fillPixels(rowAt(base, y, stride, bytes), p, c.width(), bytes);
}

void frameRect(WritablePixelBuffer& pb, const Rect& r, Pixel p, int t) {
  fillRect(pb, Rect(r.x1, r.y1, r.x2, r.y1 + t), p);
  fillRect(pb, Rect(r.x1, r.y1, r.x1 + t, r.y2), p);
  fillRect(pb, Rect(r.x1, r.y2 - t, r.x2, r.y2), p);
  fillRect(pb, Rect(r.x2 - t, r.y1, r.x2, r.y2), p);
}

void drawLine(WritablePixelBuffer& pb, const Point& a, const Point& b, Pixel p) {
  const Rect& bounds = pb.getRect();
  int bytes = pixelBytes(pb.getPf().bpp);
  Rect box(std::max(std::min(a.x, b.x), bounds.x1), std::max(std::min(a.y, b.y), bounds.y1),
           int(std::min<long long>(std::max(a.x, b.x) + 1LL, bounds.x2)),
           int(std::min<long long>(std::max(a.y, b.y) + 1LL, bounds.y2)));
  if (box.isEmpty() || bytes == 0)
    return;
  int stride = 0;
  u8* base = pb.getPixelsRW(box, &stride);

  long long dx = std::llabs((long long)b.x - a.x), dy = std::llabs((long long)b.y - a.y);
  bool xMajor = dx >= dy;
  long long count = xMajor ? dx + 1 : dy + 1;
  long long d = xMajor ? 2 * dy - dx : 2 * dx - dy;
  long long inc1 = xMajor ? 2 * dy : 2 * dx;
  long long inc2 = xMajor ? 2 * (dy - dx) : 2 * (dx - dy);
  int sx = b.x < a.x ? -1 : 1, sy = b.y < a.y ? -1 : 1;
  long long x = a.x, y = a.y;
  long long i = 0;
  // A line that starts far before the box along its major axis is moved on
  // to where it enters the box: after k steps the decision variable is
  // d + inc1 * k + (inc2 - inc1) * m, where m (the minor steps taken) is the
  // one count that keeps it in [inc2, inc1). The same pixels, without
  // stepping through billions of positions outside the buffer.
  long long skip = xMajor ? (sx > 0 ? box.x1 - x : x - (box.x2 - 1)) : (sy > 0 ? box.y1 - y : y - (box.y2 - 1));
  if (skip > 0) {
    if (skip >= count - 1)
      return;
    const __int128 major = xMajor ? dx : dy;
    const __int128 minor = xMajor ? dy : dx;
    const __int128 t = d + 2 * minor * (skip - 1) + 2 * major;
    __int128 m = t / (2 * major);
    if (t % (2 * major) < 0)
      m--;
    d = static_cast<long long>(d + 2 * minor * skip - 2 * major * m);
    (xMajor ? x : y) += (xMajor ? sx : sy) * skip;
    (xMajor ? y : x) += (xMajor ? sy : sx) * static_cast<long long>(m);
    i = skip;
  }
  for (; i + 1 < count; i++) {
    if (x >= box.x1 && x < box.x2 && y >= box.y1 && y < box.y2)
      writePixel(base + (ptrdiff_t(y - box.y1) * stride + (x - box.x1)) * bytes, p, bytes);
    // The major coordinate only moves on: once it has left the box, nothing
    // more is drawn.
    if (xMajor ? (sx > 0 ? x >= box.x2 : x < box.x1) : (sy > 0 ? y >= box.y2 : y < box.y1))
      break;
    if (d >= 0) {
      x += sx;
      y += sy;
      d += inc2;
    } else {
      (xMajor ? x : y) += xMajor ? sx : sy;
      d += inc1;
    }
  }
}

void drawRoundRect(WritablePixelBuffer& pb, const Rect& r, int radius, Pixel p) {
  int bytes = pixelBytes(pb.getPf().bpp);
  if (r.isEmpty() || bytes == 0)
    return;
  int r0 = std::max(0, std::min({r.height() / 2, r.width() / 2, radius}));
  int f = r0 > 1 ? 1 : 0;
  int X = r.x2 - 1, Y = r.y2 - 1;
  drawLine(pb, Point(r.x1 + r0, r.y1), Point(X - r0 + f, r.y1), p);
  drawLine(pb, Point(X, r.y1 + r0), Point(X, Y - r0 + f), p);
  drawLine(pb, Point(X - r0, Y), Point(r.x1 + r0 - f, Y), p);
  drawLine(pb, Point(r.x1, Y - r0), Point(r.x1, r.y1 + r0 - f), p);
  if (r0 == 0)
    return;
  if (r0 == 1) {
    drawLine(pb, Point(r.x1, r.y1 + 1), Point(r.x1 + 1, r.y1), p);
    drawLine(pb, Point(X - 1, r.y1), Point(X, r.y1 + 1), p);
    drawLine(pb, Point(X, Y - 1), Point(X - 1, Y), p);
    drawLine(pb, Point(r.x1 + 1, Y), Point(r.x1, Y - 1), p);
    return;
  }
  // Quarter circles by the midpoint algorithm.
  int y = r0, err = 1 - r0, ddx = 1, ddy = -2 * r0;
  for (int k = 0;; k++) {
    ddx += 2;
    err += ddx;
    plot(pb, r.x1 + r0 - 1 - k, r.y1 + r0 - y, p, bytes);
    plot(pb, r.x1 + r0 - y, r.y1 + r0 - 1 - k, p, bytes);
    plot(pb, X - r0 + y, r.y1 + r0 - 1 - k, p, bytes);
    plot(pb, r.x2 - r0 + k, r.y1 + r0 - y, p, bytes);
    plot(pb, X - r0 + y, r.y2 - r0 + k, p, bytes);
    plot(pb, r.x2 - r0 + k, Y - r0 + y, p, bytes);
    plot(pb, r.x1 + r0 - y, r.y2 - r0 + k, p, bytes);
    plot(pb, r.x1 + r0 - 1 - k, Y - r0 + y, p, bytes);
    if (y <= k + 1)
      break;
    if (err >= 0) {
      ddy += 2;
      y -= 1;
      err += ddy;
    }
  }
}

void fillGradient(WritablePixelBuffer& pb, const Rect& r, const RGB& top, const RGB& bottom) {
  auto [c, bytes, stride, base] = drawArea(pb, r);
  if (!base)
    return;
  long long h1 = (long long)r.y2 - r.y1 - 1;
  auto step = [h1](int from, int to, long long t) {
    return h1 == 0 ? from : int(from + ((to - from) * t + h1 / 2) / h1);
  };
  for (int y = c.y1; y < c.y2; y++) {
    long long t = (long long)y - r.y1;
    RGBA colour{step(top.r, bottom.r, t), step(top.g, bottom.g, t), step(top.b, bottom.b, t), 0};
    Pixel p = pixelFromRGBA(pb.getPf(), colour, pb.getColourMap());
    fillPixels(rowAt(base, y - c.y1, stride, bytes), p, c.width(), bytes);
  }
}

void fillMask(WritablePixelBuffer& pb, const Rect& r, Pixel p, const u8* bits, int strideBytes, int bitOffset) {
  auto [c, bytes, stride, base] = drawArea(pb, r);
  if (!base)
    return;
  long long maskStride = strideBytes ? strideBytes : ((long long)r.width() + 7) / 8;
  for (int y = c.y1; y < c.y2; y++) {
    const u8* row = bits + ((long long)y - r.y1) * maskStride;
    u8* d = rowAt(base, y - c.y1, stride, bytes);
    long long i = (long long)c.x1 - r.x1 + bitOffset;
    for (int x = c.x1; x < c.x2; x++, i++, d += bytes) {
      if (maskBit(row, i))
        writePixel(d, p, bytes);
    }
  }
}

void copyMasked(WritablePixelBuffer& pb, const Rect& r, const u8* pixels, const u8* bits, int pixelStride,
                int strideBytes, int bitOffset) {
  auto [c, bytes, stride, base] = drawArea(pb, r);
  if (!base)
    return;
  long long maskStride = strideBytes ? strideBytes : ((long long)r.width() + 7) / 8;
  long long srcStride = pixelStride ? pixelStride : r.width();
  for (int y = c.y1; y < c.y2; y++) {
    const u8* row = bits + ((long long)y - r.y1) * maskStride;
    const u8* s = pixels + (((long long)y - r.y1) * srcStride + (c.x1 - r.x1)) * bytes;
    u8* d = rowAt(base, y - c.y1, stride, bytes);
    long long i = (long long)c.x1 - r.x1 + bitOffset;
    for (int x = c.x1; x < c.x2; x++, i++, d += bytes, s += bytes) {
      if (maskBit(row, i))
        memcpy(d, s, bytes);
    }
  }
}

void xorRect(WritablePixelBuffer& pb, const Rect& r, Pixel p) {
  auto [c, bytes, stride, base] = drawArea(pb, r);
  if (!base)
    return;
  for (int y = 0; y < c.height(); y++) {
    u8* d = rowAt(base, y, stride, bytes);
    for (int x = 0; x < c.width(); x++, d += bytes)
      writePixel(d, readPixel(d, bytes) ^ p, bytes);
  }
}

}  // namespace rfb
