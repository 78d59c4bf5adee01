// Rectangle operations: caller pixels into a buffer, rectangles between
// buffers (a plain copy, or per pixel through an operation on RGBA quads that
// converts between any two formats of 8, 16, 24 or 32 bpp and blends), pixel
// decoding and encoding, and moves, tiled, rotated and coverage-mask copies.
// Strides are in pixels; a caller's stride of 0 means the rectangle's width.
#pragma once

#include "rfb/PixelBuffer.h"
#include "rfb/Rgb.h"

namespace rfb {

class ColourMap;
class Region;

// Updates dst in place from src.
using PixelOp = void (*)(const RGBA& src, RGBA& dst);

// dst = src.
void opCopy(const RGBA& src, RGBA& dst);
// Premultiplied source-over: each channel src + dst x (255 - src.a) / 255.
void blendOver(const RGBA& src, RGBA& dst);
// Source-over of the source's grey level.
void opGreyOver(const RGBA& src, RGBA& dst);
// Colour channels multiplied by alpha.
void opPremultiply(const RGBA& src, RGBA& dst);
// The grey level of the source with its alpha.
void opGrey(const RGBA& src, RGBA& dst);
// Colour channels divided by alpha; alpha 0 gives all zero.
void opUnpremultiply(const RGBA& src, RGBA& dst);
// Source-over at half the source's alpha.
void opHalfOver(const RGBA& src, RGBA& dst);

// size.y rows of size.x pixels; a stride of 0 means size.x.
void copyPixels(const u8* src, u8* dst, const Point& size, int bytesPerPixel, int srcStride, int dstStride);
// Copies a caller array in pb's format into r clipped to pb; the array is
// addressed relative to the unclipped r.
void putImage(WritablePixelBuffer& pb, const Rect& r, const void* pixels, int stride);
// Fills r of dst from the rectangle of src of r's size whose top-left is pos,
// through op (opCopy and blendOver are recognised for the plain copy).
void copyRect(const PixelBuffer& src, const Point& pos, WritablePixelBuffer& dst, const Rect& r, PixelOp op);

// Decodes one stored pixel into *out (0 to 255 each; alpha 255 without an
// alpha channel).
void rgbaFromPixel(const PixelFormat& pf, Pixel p, RGBA* out, const ColourMap* cm);
// Encodes a colour as a pixel to store (byte-swapped for big-endian formats).
Pixel pixelFromRGBA(const PixelFormat& pf, const RGBA& c, const ColourMap* cm);

// Copies pb's pixels from r - delta to r, overlap-safe.
void moveRect(WritablePixelBuffer& pb, const Rect& r, const Point& delta);
// moveRect for every rectangle of the region in an order that never
// overwrites a source before it is read.
void moveRegion(WritablePixelBuffer& pb, const Region& rgn, const Point& delta);
// Copies the region from src (shifted by offset) into dst in tiles of at
// most tileSize; both buffers must have the same format.
void copyRegionTiled(const PixelBuffer& src, const Point& offset, WritablePixelBuffer& dst, const Region& rgn,
                     const Point& tileSize);
// A copy turned by rotation x 90 degrees clockwise; size is the destination's
// width and height. Source stride 0: its width (size.y for rotations 1 and 3,
// else size.x); destination stride 0: size.x.
void copyRotated(const u8* src, u8* dst, const Point& size, int bytesPerPixel, int srcStride, int dstStride,
                 int rotation);
// Blends a premultiplied colour through an 8-bit coverage mask (one byte per
// pixel, addressed relative to the unclipped r).
void fillAlphaMask(WritablePixelBuffer& pb, const Rect& r, const RGBA& colour, const u8* coverage, int stride);

}  // namespace rfb
