/*
 * Builds lookup tables whose entries are already finished output pixels or indices, and runs the
 * per-pixel loops that apply them. The caller builds a table with one of the builders, takes the
 * matching function from tableFunction, channelFunction or cubeFunction for its input and output
 * bit sizes, and passes that table to the function. An 8- or 16-bit input uses one entry per pixel
 * value. A wider true-colour input uses separate red, green and blue tables whose entries are
 * added, optionally followed by a cube table that the sum indexes. Three table-free functions only
 * reorder bytes.
 */
#include "rfb/PixelTranslate.h"

#include <cstddef>
#include <cstring>

#include "plat/Exception.h"
#include "rfb/ColourMap.h"
#include "rfb/PixelAccess.h"

namespace rfb {

namespace {

// The type of one table entry for an output size: u32 except for 8 and 16 bits, so 24-bit output
// also uses 4-byte entries.
template <int OutBits>
struct EntryOf {
  using type = u32;
};
template <>
struct EntryOf<8> {
  using type = u8;
};
template <>
struct EntryOf<16> {
  using type = u16;
};

template <int OutBits>
using Entry = typename EntryOf<OutBits>::type;

// Byte size of one entry, matching sizeof(Entry<outBits>).
int entrySize(int outBits) { return outBits == 8 ? 1 : outBits == 16 ? 2 : 4; }

// Copies the entry out with memcpy, so the byte table needs no alignment for E.
template <typename E>
E entryAt(const u8* table, size_t index) {
  E e;
  memcpy(&e, table + index * sizeof(E), sizeof(E));
  return e;
}

// Writes value into slot index of a table whose slots are size bytes wide.
void putEntry(std::vector<u8>& table, size_t index, u32 value, int size) {
  writePixel(&table[index * size], value, size);
}

// Walks the rows and pixels, reading InBits and writing OutBits pixels.
template <int InBits, int OutBits, typename PixelFn>
void forEachPixel(const void* in, int inStride, void* out, int outStride, int width, int height, PixelFn fn) {
  // Per-pixel work is left to fn. The loop only walks byte pointers through each row.
  constexpr int inBytes = InBits / 8, outBytes = OutBits / 8;
  for (int y = 0; y < height; y++) {
    const u8* s = rowAt(static_cast<const u8*>(in), y, inStride, inBytes);
    u8* d = rowAt(static_cast<u8*>(out), y, outStride, outBytes);
    for (int x = 0; x < width; x++, s += inBytes, d += outBytes)
      storePixel<outBytes>(d, fn(loadPixel<inBytes>(s)));
  }
}

// When all three maxes are 255, channel values already span 0-255 and are used without scaling.
bool allColoursFull(const PixelFormat& pf) { return pf.redMax == 255 && pf.greenMax == 255 && pf.blueMax == 255; }

// The red, green and blue tables at the start of a table block, sized by the
// input format's channel maxes, and the sum of a pixel's three entries.
template <typename E>
struct ChannelTables {
  // The three tables are contiguous: red has redMax + 1 entries, green starts after them, then
  // blue. For an rgb565 input with 4-byte entries, green starts at byte 128, blue at 384 and end
  // at 512.
  ChannelTables(const void* table, const PixelFormat& inPF)
      : red(static_cast<const u8*>(table)),
        green(red + (inPF.redMax + 1) * sizeof(E)),
        blue(green + (inPF.greenMax + 1) * sizeof(E)),
        end(blue + (inPF.blueMax + 1) * sizeof(E)),
        rs(inPF.redShift),
        gs(inPF.greenShift),
        bs(inPF.blueShift),
        rm(inPF.redMax),
        gm(inPF.greenMax),
        bm(inPF.blueMax) {}

  // Each entry already holds its channel in output position, so the sum is the assembled output
  // pixel, or the cube index for the cube family. The sum is truncated to E.
  E sum(u32 v) const {
    return E(entryAt<E>(red, (v >> rs) & rm) + entryAt<E>(green, (v >> gs) & gm) + entryAt<E>(blue, (v >> bs) & bm));
  }

  const u8* red;
  const u8* green;
  const u8* blue;
  const u8* end;  // what follows the three tables
  // Copied out of inPF so the lambdas can capture the whole struct by value.
  int rs, gs, bs;
  u32 rm, gm, bm;
};

// The byte swap of a big-endian output; 24-bit pixels are never swapped.
u32 outputOrder(const PixelFormat& outPF, u32 v) { return outPF.bigEndian ? swapPixel(v, outPF.bpp) : v; }

// 0 to 3 for 8, 16, 24 and 32 bits; -1 for others.
int bitsIndex(int bits) { return pixelBytes(bits) - 1; }

}  // namespace

// The input value itself is the table index, so the table needs 2^InBits entries.
template <int InBits, int OutBits>
void translateByTable(const void* table, const PixelFormat&, const void* in, int inStride, const PixelFormat&,
                      void* out, int outStride, int width, int height) {
  static_assert(InBits == 8 || InBits == 16);
  const u8* t = static_cast<const u8*>(table);
  forEachPixel<InBits, OutBits>(in, inStride, out, outStride, width, height,
                                [t](u32 v) { return u32(entryAt<Entry<OutBits>>(t, v)); });
}

template <int InBits, int OutBits>
void translateByChannels(const void* table, const PixelFormat& inPF, const void* in, int inStride,
                         const PixelFormat&, void* out, int outStride, int width, int height) {
  using E = Entry<OutBits>;
  const ChannelTables<E> t(table, inPF);
  // Constant shifts and masks replace the per-pixel member loads for this common layout.
  if constexpr (InBits == 16) {
    // The 5-5-5 layout with fixed shifts.
    if (inPF.redMax == 31 && inPF.redShift == 10 && inPF.greenMax == 31 && inPF.greenShift == 5 &&
        inPF.blueMax == 31 && inPF.blueShift == 0) {
      forEachPixel<InBits, OutBits>(in, inStride, out, outStride, width, height, [t](u32 v) {
        return u32(
            E(entryAt<E>(t.red, (v >> 10) & 31) + entryAt<E>(t.green, (v >> 5) & 31) + entryAt<E>(t.blue, v & 31)));
      });
      return;
    }
  }
  forEachPixel<InBits, OutBits>(in, inStride, out, outStride, width, height, [t](u32 v) { return u32(t.sum(v)); });
}

// The sum of the three channel entries indexes the cube table that starts at t.end.
template <int InBits, int OutBits>
void translateByChannelsToCube(const void* table, const PixelFormat& inPF, const void* in, int inStride,
                               const PixelFormat&, void* out, int outStride, int width, int height) {
  using E = Entry<OutBits>;
  const ChannelTables<E> t(table, inPF);
  forEachPixel<InBits, OutBits>(in, inStride, out, outStride, width, height,
                                [t](u32 v) { return u32(entryAt<E>(t.end, t.sum(v))); });
}

// Exchanges the lowest and third byte of each value; the middle byte stays in place.
void unpack24To32Reversed(const void*, const PixelFormat&, const void* in, int inStride, const PixelFormat&,
                          void* out, int outStride, int width, int height) {
  forEachPixel<24, 32>(in, inStride, out, outStride, width, height,
                       [](u32 v) { return (v >> 16 & 0xFF) | (v & 0xFF00) | (v & 0xFF) << 16; });
}

void pack32To24Reversed(const void*, const PixelFormat&, const void* in, int inStride, const PixelFormat&,
                        void* out, int outStride, int width, int height) {
  forEachPixel<32, 24>(in, inStride, out, outStride, width, height,
                       [](u32 v) { return (v >> 16 & 0xFF) | (v & 0xFF00) | (v & 0xFF) << 16; });
}

// The mask 0xFF00FF00 keeps bytes 1 and 3 where they are, while bytes 0 and 2 trade places.
void swapRedBlue32(const void*, const PixelFormat&, const void* in, int inStride, const PixelFormat&, void* out,
                   int outStride, int width, int height) {
  forEachPixel<32, 32>(in, inStride, out, outStride, width, height,
                       [](u32 v) { return (v >> 16 & 0xFF) | (v & 0xFF00FF00) | (v & 0xFF) << 16; });
}

// The four output sizes for one input size, in bitsIndex order.
#define TD_TRANS_OUT(family, in) family<in, 8>, family<in, 16>, family<in, 24>, family<in, 32>

// Row 0 is 8-bit input and row 1 is 16-bit. 24- and 32-bit inputs give indices 2 and 3 and are
// rejected by i < 2. For example, (16, 32) gives i = 1, o = 3, which is translateByTable<16, 32>.
TransFn tableFunction(int inBits, int outBits) {
  static constexpr TransFn fns[2][4] = {{TD_TRANS_OUT(translateByTable, 8)}, {TD_TRANS_OUT(translateByTable, 16)}};
  int i = bitsIndex(inBits), o = bitsIndex(outBits);
  return i >= 0 && i < 2 && o >= 0 ? fns[i][o] : nullptr;
}

TransFn channelFunction(int inBits, int outBits) {
  static constexpr TransFn fns[3][4] = {{TD_TRANS_OUT(translateByChannels, 16)},
                                        {TD_TRANS_OUT(translateByChannels, 24)},
                                        {TD_TRANS_OUT(translateByChannels, 32)}};
  // Subtracting one starts the rows at 16-bit input, so 8-bit input gives -1 and a null result.
  int i = bitsIndex(inBits) - 1, o = bitsIndex(outBits);
  return i >= 0 && o >= 0 ? fns[i][o] : nullptr;
}

TransFn cubeFunction(int inBits, int outBits) {
  static constexpr TransFn fns[3][4] = {{TD_TRANS_OUT(translateByChannelsToCube, 16)},
                                        {TD_TRANS_OUT(translateByChannelsToCube, 24)},
                                        {TD_TRANS_OUT(translateByChannelsToCube, 32)}};
  int i = bitsIndex(inBits) - 1, o = bitsIndex(outBits);
  return i >= 0 && o >= 0 ? fns[i][o] : nullptr;
}

#undef TD_TRANS_OUT

// Enumerates every stored value of an 8- or 16-bit input and records its translation. A 16-bit
// input makes a table of 65536 entries.
std::vector<u8> buildPixelTable(const PixelFormat& inPF, const ColourMap* inMap, const PixelFormat& outPF,
                                const ColourMap* outMap) {
  int size = entrySize(outPF.bpp);
  size_t n = size_t(1) << inPF.bpp;
  std::vector<u8> table(n * size);
  // Bits above the depth are ignored. In rgb555, values 0x8000 to 0xFFFF translate like their low
  // 15 bits. The depth check avoids a shift by 32.
  u32 depthMask = inPF.depth >= 32 ? ~0u : (1u << inPF.depth) - 1;
  bool inFull = allColoursFull(inPF), outFull = allColoursFull(outPF);
  for (size_t p = 0; p < n; p++) {
    u32 v = u32(p) & depthMask;
    // The index is the word as loaded, so a big-endian 16-bit input is swapped to get the pixel
    // value.
    if (inPF.bigEndian && inPF.bpp == 16)
      v = swapPixel(v, 16);
    RGB c;
    if (inPF.trueColour) {
      c = {int((v >> inPF.redShift) & inPF.redMax), int((v >> inPF.greenShift) & inPF.greenMax),
           int((v >> inPF.blueShift) & inPF.blueMax)};
      // Channels narrower than 8 bits are widened with scaleUp so the output side always receives
      // 0-255 values.
      if (!inFull)
        c = {scaleUp(c.r, inPF.redMax), scaleUp(c.g, inPF.greenMax), scaleUp(c.b, inPF.blueMax)};
    } else if (inMap) {
      inMap->getColour(int(v), &c);
    }
    u32 out;
    if (outPF.trueColour) {
      if (outFull)
        out = u32(c.r) << outPF.redShift | u32(c.g) << outPF.greenShift | u32(c.b) << outPF.blueShift;
      else
        out = u32(scaleDown(c.r, outPF.redMax)) << outPF.redShift |
              u32(scaleDown(c.g, outPF.greenMax)) << outPF.greenShift |
              u32(scaleDown(c.b, outPF.blueMax)) << outPF.blueShift;
    } else {
      // Colour-mapped output takes the output map's entry for the colour; without a map every
      // entry is 0.
      out = outMap ? u32(outMap->lookup(c)) : 0;
    }
    // Entries are stored in the output's byte order, so translation functions copy them unchanged.
    putEntry(table, p, outputOrder(outPF, out), size);
  }
  return table;
}

// One table per channel with max + 1 entries each. Every entry holds that channel's value rescaled
// and shifted into output position, so adding one entry per channel builds the output pixel.
std::vector<u8> buildChannelTables(const PixelFormat& inPF, const PixelFormat& outPF) {
  // translateByChannels extracts channels from the loaded value without swapping.
  PLAT_ASSERT(inPF.isNativeEndian());
  int size = entrySize(outPF.bpp);
  std::vector<u8> table(size_t(inPF.redMax + inPF.greenMax + inPF.blueMax + 3) * size);
  size_t index = 0;
  auto channel = [&](int inMax, int outMax, int outShift) {
    for (int i = 0; i <= inMax; i++) {
      // Rescales with rounding to nearest. With inMax 31, outMax 255 and i = 16: (4080 + 15) / 31
      // = 132. An inMax of 0 yields 0 instead of dividing by zero.
      u32 v = inMax ? u32((i * outMax + inMax / 2) / inMax) << outShift : 0;
      putEntry(table, index++, outputOrder(outPF, v), size);
    }
  };
  channel(inPF.redMax, outPF.redMax, outPF.redShift);
  channel(inPF.greenMax, outPF.greenMax, outPF.greenShift);
  channel(inPF.blueMax, outPF.blueMax, outPF.blueShift);
  return table;
}

// Each channel entry is the cube index of a colour with only that channel set.
// translateByChannelsToCube adds the three entries and uses the sum as the cube index. The entries
// are stored without outputOrder.
std::vector<u8> buildCubeChannelTables(const PixelFormat& inPF, const ColourMap* orthCM, const PixelFormat& outPF,
                                       const ColourMap* finalMap) {
  PLAT_ASSERT(inPF.isNativeEndian());
  PLAT_ASSERT(orthCM->isOrthogonal());
  int size = entrySize(outPF.bpp);
  // Without a final map, only the channel tables are built, and their summed indices are the
  // output.
  size_t cubeSize = finalMap ? size_t(orthCM->size()) : 0;
  std::vector<u8> table((size_t(inPF.redMax + inPF.greenMax + inPF.blueMax + 3) + cubeSize) * size);
  bool full = allColoursFull(inPF);
  size_t index = 0;
  auto channel = [&](int inMax, int which) {
    for (int i = 0; i <= inMax; i++) {
      // Cube lookups take 0-255 colours, so narrower input channels are widened first.
      int c = full ? i : scaleUp(i, inMax);
      RGB colour{which == 0 ? c : 0, which == 1 ? c : 0, which == 2 ? c : 0};
      putEntry(table, index++, u32(orthCM->lookup(colour)), size);
    }
  };
  channel(inPF.redMax, 0);
  channel(inPF.greenMax, 1);
  channel(inPF.blueMax, 2);
  // The cube table maps every cube index to the final map's entry for that cube colour.
  for (size_t k = 0; k < cubeSize; k++) {
    RGB c;
    orthCM->getColour(int(k), &c);
    putEntry(table, index++, u32(finalMap->lookup(c)), size);
  }
  return table;
}

}  // namespace rfb
