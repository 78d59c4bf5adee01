// Pixel-layer timings beside memset and memcpy of the same bytes: fills and
// same-format copies at every pixel size, a converting copy, blending,
// glyph-mask fills and region union.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "rfb/Graphics.h"
#include "rfb/ManagedPixelBuffer.h"
#include "rfb/RectOps.h"
#include "rfb/Region.h"

namespace {

using rfb::ManagedPixelBuffer;
using rfb::PixelFormat;
using rfb::Point;
using rfb::Rect;
using rfb::u8;

// Maps a bits-per-pixel argument to a true-colour format of that size. 24 gets a packed three-byte
// format with 8-bit channels at shifts 16, 8 and 0, and 32 or any other value falls back to
// rgb888.
PixelFormat formatOf(int bpp) {
  switch (bpp) {
  case 8:
    return PixelFormat::rgb222();
  case 16:
    return PixelFormat::rgb565();
  case 24:
    return PixelFormat(24, 24, false, true, 255, 255, 255, 16, 8, 0);
  default:
    return PixelFormat::rgb888();
  }
}

// Byte i gets the low 8 bits of i × 7 + 3 (3, 10, 17, ...) across the whole buffer, so copies and
// blends read varied data rather than zeros.
void fillWithPattern(ManagedPixelBuffer& pb) {
  u8* p = pb.getPixelsRW(pb.getRect(), nullptr);
  for (int64_t i = 0; i < pb.sizeBytes(); i++)
    p[i] = u8(i * 7 + 3);
}

// Arguments: bits per pixel, width, height.
void BM_FillRect(benchmark::State& state) {
  // Bytes processed is the buffer's sizeBytes, so the rate can be set beside BM_Memset, which
  // writes bpp / 8 × width × height bytes for the same arguments.
  ManagedPixelBuffer pb(formatOf(int(state.range(0))), Rect(0, 0, int(state.range(1)), int(state.range(2))));
  for (auto _ : state) {
    rfb::fillRect(pb, pb.getRect(), 0x00A1B2C3);
    // Makes the fill's stores count as observed, so repeated fills of the same value are not
    // optimised away.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * pb.sizeBytes());
}

void BM_Memset(benchmark::State& state) {
  // For 32 bpp at 1920 × 1080 this is 4 × 1920 × 1080 = 8,294,400 bytes; 8 bpp at 64 × 64 gives
  // 4,096.
  size_t bytes = size_t(state.range(0) / 8) * state.range(1) * state.range(2);
  std::vector<u8> buf(bytes);
  for (auto _ : state) {
    memset(buf.data(), 0xA1, bytes);
    benchmark::DoNotOptimize(buf.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t(bytes));
}

void BM_CopyRect(benchmark::State& state) {
  Rect r(0, 0, int(state.range(1)), int(state.range(2)));
  ManagedPixelBuffer src(formatOf(int(state.range(0))), r), dst(formatOf(int(state.range(0))), r);
  fillWithPattern(src);
  for (auto _ : state) {
    // Both buffers share one format, so this times the same-format copy for which BM_Memcpy is the
    // baseline.
    rfb::copyRect(src, Point(0, 0), dst, r, rfb::opCopy);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * dst.sizeBytes());
}

void BM_Memcpy(benchmark::State& state) {
  size_t bytes = size_t(state.range(0) / 8) * state.range(1) * state.range(2);
  std::vector<u8> src(bytes, 0x5A), dst(bytes);
  for (auto _ : state) {
    memcpy(dst.data(), src.data(), bytes);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t(bytes));
}

// Eight argument sets: each pixel size as a small 64 × 64 tile and as a 1920 × 1080 frame.
void sizes(benchmark::internal::Benchmark* b) {
  for (int bpp : {8, 16, 24, 32}) {
    b->Args({bpp, 64, 64});
    b->Args({bpp, 1920, 1080});
  }
}

// All four timings take the same argument sets, so each pixel-layer result pairs with its memset
// or memcpy baseline.
BENCHMARK(BM_FillRect)->Apply(sizes);
BENCHMARK(BM_Memset)->Apply(sizes);
BENCHMARK(BM_CopyRect)->Apply(sizes);
BENCHMARK(BM_Memcpy)->Apply(sizes);

// rgb565 to rgb888, per pixel through RGBA quads. Arguments: width, height.
void BM_ConvertRgb565ToRgb888(benchmark::State& state) {
  Rect r(0, 0, int(state.range(0)), int(state.range(1)));
  ManagedPixelBuffer src(PixelFormat::rgb565(), r), dst(PixelFormat::rgb888(), r);
  fillWithPattern(src);
  for (auto _ : state) {
    rfb::copyRect(src, Point(0, 0), dst, r, rfb::opCopy);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * r.width() * r.height());
}
BENCHMARK(BM_ConvertRgb565ToRgb888)->Args({64, 64})->Args({1920, 1080});

// A premultiplied argb8888 image drawn over a bgr888 buffer. Argument: side.
void BM_BlendOver(benchmark::State& state) {
  int side = int(state.range(0));
  Rect r(0, 0, side, side);
  ManagedPixelBuffer image(PixelFormat::argb8888(), r), dst(PixelFormat::bgr888(), r);
  for (int y = 0; y < side; y++)
    for (int x = 0; x < side; x++) {
      // Alpha rises along each row from 0 towards 255, and every colour channel stays at or below
      // it, as premultiplied pixels need; at side 48, x = 47 gives a = 11985 / 48 = 249 and
      // channels 124, 83 and 62.
      rfb::u32 a = (x * 255) / side;
      image.setPixel(Point(x, y), a << 24 | (a / 2) << 16 | (a / 3) << 8 | (a / 4));
    }
  // The destination gets the byte pattern, so the blend reads varied pixels underneath.
  fillWithPattern(dst);
  for (auto _ : state) {
    rfb::copyRect(image, Point(0, 0), dst, r, rfb::blendOver);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_BlendOver)->Arg(48)->Arg(512);

// A line of 80 glyph masks of 8 x 15 pixels into a bgr888 buffer.
void BM_FillMaskTextLine(benchmark::State& state) {
  ManagedPixelBuffer pb(PixelFormat::bgr888(), Rect(0, 0, 800, 20));
  std::vector<u8> glyph(15);
  for (int i = 0; i < 15; i++)
    glyph[i] = u8(0x3C ^ (i * 0x11));
  for (auto _ : state) {
    for (int g = 0; g < 80; g++)
      rfb::fillMask(pb, Rect(2 + g * 9, 3, 10 + g * 9, 18), 0x00202020, glyph.data(), 0, 0);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 80);
}
BENCHMARK(BM_FillMaskTextLine);

// 10,000 rectangles appended in banded order to a damage region.
void BM_RegionUnion10000(benchmark::State& state) {
  for (auto _ : state) {
    rfb::Region region;
    for (int i = 0; i < 10000; i++) {
      // A 100 × 100 grid in row-major order: the steps of 12 and 9 exceed the 8 × 6 boxes, so no
      // two boxes touch; i = 250 gives x = 600, y = 18.
      int x = (i % 100) * 12, y = (i / 100) * 9;
      region.unite(Rect(x, y, x + 8, y + 6));
    }
    // Keeps the rectangle count live so the unions are not optimised away; a fresh region in each
    // iteration means building it from empty is part of the time.
    benchmark::DoNotOptimize(region.numRects());
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_RegionUnion10000);

}  // namespace

BENCHMARK_MAIN();
