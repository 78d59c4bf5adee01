// Table-driven pixel translation between two pixel formats: the translation
// function families and the builders of their tables.
//
// A translation function converts `height` rows of `width` pixels from `in`
// to `out`, advancing by inStride and outStride pixels a row. Pixels are read
// and written as stored (8: one byte, 16: a native word, 24: three bytes,
// least significant first, 32: a native word). Table entries have the output
// size: 1 byte for 8-bit output, 2 for 16 and 4 for 24 and 32.
#pragma once

#include <vector>

#include "rfb/PixelFormat.h"
#include "rfb/Types.h"

namespace rfb {

class ColourMap;

using TransFn = void (*)(const void* table, const PixelFormat& inPF, const void* in, int inStride,
                         const PixelFormat& outPF, void* out, int outStride, int width, int height);

// out = T[in]; inputs of 8 and 16 bits, a table of 2^InBits entries.
template <int InBits, int OutBits>
void translateByTable(const void* table, const PixelFormat& inPF, const void* in, int inStride,
                      const PixelFormat& outPF, void* out, int outStride, int width, int height);
// out = R[red] + G[green] + B[blue] by the input format's shifts and maxes;
// inputs of 16, 24 and 32 bits; tables R, G, B one after the other.
template <int InBits, int OutBits>
void translateByChannels(const void* table, const PixelFormat& inPF, const void* in, int inStride,
                         const PixelFormat& outPF, void* out, int outStride, int width, int height);
// out = K[R[red] + G[green] + B[blue]]: the channel tables give an index of an
// intermediate cube, K maps it to the output pixel.
template <int InBits, int OutBits>
void translateByChannelsToCube(const void* table, const PixelFormat& inPF, const void* in, int inStride,
                               const PixelFormat& outPF, void* out, int outStride, int width, int height);
// 24-bit bytes b0 b1 b2 become the 32-bit bytes b2 b1 b0 0.
void unpack24To32Reversed(const void* table, const PixelFormat& inPF, const void* in, int inStride,
                          const PixelFormat& outPF, void* out, int outStride, int width, int height);
// 32-bit bytes b0 b1 b2 b3 become the 24-bit bytes b2 b1 b0.
void pack32To24Reversed(const void* table, const PixelFormat& inPF, const void* in, int inStride,
                        const PixelFormat& outPF, void* out, int outStride, int width, int height);
// 32-bit bytes b0 b1 b2 b3 become b2 b1 b0 b3.
void swapRedBlue32(const void* table, const PixelFormat& inPF, const void* in, int inStride,
                   const PixelFormat& outPF, void* out, int outStride, int width, int height);

// The family members by input and output bits (null where there is none).
TransFn tableFunction(int inBits, int outBits);
TransFn channelFunction(int inBits, int outBits);
TransFn cubeFunction(int inBits, int outBits);

// One entry per input pixel value (2^bpp of an 8- or 16-bit input): its
// colour (from the input map for a colour-mapped input, black without one)
// as an output pixel (the output map's nearest entry for colour-mapped
// output, 0 without one).
std::vector<u8> buildPixelTable(const PixelFormat& inPF, const ColourMap* inMap, const PixelFormat& outPF,
                                const ColourMap* outMap);
// Red, green and blue tables for a true-colour output; the input must be
// native-endian.
std::vector<u8> buildChannelTables(const PixelFormat& inPF, const PixelFormat& outPF);
// Red, green and blue tables of cube indices of an orthogonal cube, and with
// a final map the cube table after them; the input must be native-endian.
std::vector<u8> buildCubeChannelTables(const PixelFormat& inPF, const ColourMap* orthCM, const PixelFormat& outPF,
                                       const ColourMap* finalMap);

}  // namespace rfb
