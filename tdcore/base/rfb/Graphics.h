// Drawing primitives: free functions that paint into a writable pixel buffer,
// clipped to its bounds. Pixels are values already in the buffer's format
// (see PixelBuffer::pixelFromRGB); they are stored by the buffer's bytes per
// pixel and never converted or swapped.
#pragma once

#include "rfb/PixelBuffer.h"
#include "rfb/Rgb.h"

namespace rfb {

// The paint target of a widget: a buffer, or a view of one clipped to the
// widget and translated to its origin (FullFramePixelBuffer's view).
using Graphics = WritablePixelBuffer;

// Writes p count times from dst: 1 byte (memset), 2 (host-order 16-bit), 3
// (least significant byte first) or 4 (host-order 32-bit) bytes per pixel.
void fillPixels(u8* dst, Pixel p, int count, int bytesPerPixel);
void fillRect(WritablePixelBuffer& pb, const Rect& r, Pixel p);
// The outline of r, thickness pixels wide, inside r.
void frameRect(WritablePixelBuffer& pb, const Rect& r, Pixel p, int thickness);
// A one-pixel line from a to b; b itself is not drawn.
void drawLine(WritablePixelBuffer& pb, const Point& a, const Point& b, Pixel p);
// A one-pixel outline of r with rounded corners.
void drawRoundRect(WritablePixelBuffer& pb, const Rect& r, int radius, Pixel p);
// A vertical gradient from top (first row) to bottom (last row).
void fillGradient(WritablePixelBuffer& pb, const Rect& r, const RGB& top, const RGB& bottom);
// Paints p where the bit is set in a one-bit mask (bit 7 of a byte is the
// leftmost pixel), addressed relative to the unclipped r; strideBytes 0
// means (width + 7) / 8.
void fillMask(WritablePixelBuffer& pb, const Rect& r, Pixel p, const u8* bits, int strideBytes, int bitOffset);
// As fillMask, copying the caller's pixels (in pb's format, pixelStride 0
// meaning r's width) where the bit is set.
void copyMasked(WritablePixelBuffer& pb, const Rect& r, const u8* pixels, const u8* bits, int pixelStride,
                int strideBytes, int bitOffset);
// XORs every pixel of r with p.
void xorRect(WritablePixelBuffer& pb, const Rect& r, Pixel p);

}  // namespace rfb
