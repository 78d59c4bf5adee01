/*
 * Implements the PixelFormat value: validity and byte-alignment checks, conversion of a
 * byte-aligned big-endian layout to little-endian, depth recomputation, the 16-byte stream form,
 * the short text parser, the log text printer and the preset formats. All fields are public and
 * set directly, so nothing keeps them consistent between calls; isValid is the check for that. For
 * a colour-mapped format the channel maxes and shifts are ignored by equal, isValid, updateDepth
 * and print. makeNativeEndian succeeds on multi-byte formats only when isByteAligned holds. read
 * drops an alpha channel the depth does not count.
 */
#include "rfb/PixelFormat.h"

#include <bit>
#include <cstdarg>
#include <cstdlib>
#include <strings.h>

#include "plat/StrUtil.h"
#include "rdr/InStream.h"
#include "rdr/OutStream.h"

namespace rfb {

namespace {

// Set bits of a channel max, which is the channel's width when the max has the form 2^n - 1 (31
// gives 5, 255 gives 8).
int bits(unsigned v) { return std::popcount(v); }

// The channel of the given max occupies exactly the bits from..to-1.
bool fills(int from, int to, int max) { return from < to && to - from <= 16 && max == (1 << (to - from)) - 1; }

// Appends printf-style text to buf, never writing past kPrintSize bytes in total.
void appendf(char* buf, const char* format, ...) PLAT_PRINTF(2, 3);
void appendf(char* buf, const char* format, ...) {
  va_list args;
  va_start(args, format);
  plat::strAppendVf(buf, PixelFormat::kPrintSize, format, args);
  va_end(args);
}

}  // namespace

// Delegates with red max 7 at shift 0, green max 7 at shift 3 and blue max 3 at shift 6, so red
// fills bits 0-2, green 3-5 and blue 6-7.
PixelFormat::PixelFormat() : PixelFormat(8, 8, false, true, 7, 7, 3, 0, 3, 6) {}

// The ints are narrowed with static_cast, so values beyond a field's width wrap instead of
// failing. Both alpha arguments default to 0, meaning no alpha channel.
PixelFormat::PixelFormat(int bpp_, int depth_, bool bigEndian_, bool trueColour_, int redMax_, int greenMax_,
                         int blueMax_, int redShift_, int greenShift_, int blueShift_, int alphaShift_,
                         int alphaMax_)
    : bpp(static_cast<u8>(bpp_)),
      depth(static_cast<u8>(depth_)),
      bigEndian(bigEndian_),
      trueColour(trueColour_),
      redMax(static_cast<u16>(redMax_)),
      greenMax(static_cast<u16>(greenMax_)),
      blueMax(static_cast<u16>(blueMax_)),
      alphaMax(static_cast<u16>(alphaMax_)),
      redShift(static_cast<u8>(redShift_)),
      greenShift(static_cast<u8>(greenShift_)),
      blueShift(static_cast<u8>(blueShift_)),
      alphaShift(static_cast<u8>(alphaShift_)) {}

bool PixelFormat::equal(const PixelFormat& o) const {
  if (bpp != o.bpp || depth != o.depth)
    return false;
  // Byte order only matters when a pixel has more than one byte.
  if (bigEndian != o.bigEndian && bpp != 8)
    return false;
  if (trueColour != o.trueColour)
    return false;
  // Colour-mapped formats carry no channel layout, so bpp, depth and byte order decide equality
  // alone.
  if (!trueColour)
    return true;
  return redMax == o.redMax && greenMax == o.greenMax && blueMax == o.blueMax && redShift == o.redShift &&
         greenShift == o.greenShift && blueShift == o.blueShift && alphaShift == o.alphaShift &&
         alphaMax == o.alphaMax;
}

// Checks sizes and channel placement only. Channels may overlap and a max need not be of the form
// 2^n - 1.
bool PixelFormat::isValid() const {
  if (bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
    return false;
  if (depth < 1 || depth > bpp)
    return false;
  // A colour map index of more than 8 bits is rejected.
  if (!trueColour)
    return depth <= 8;
  // A shift of 32 or more cannot be applied to a 32-bit pixel at all.
  if (redShift >= 32 || greenShift >= 32 || blueShift >= 32 || alphaShift >= 32)
    return false;
  // Each channel's top bit must lie inside the pixel. For rgb565, red gives 11 + 5 = 16, which is
  // at most 16.
  if (redShift + bits(redMax) > bpp || greenShift + bits(greenMax) > bpp || blueShift + bits(blueMax) > bpp)
    return false;
  // With alphaMax 0 the alpha width is 0, so only the shift itself is limited by bpp.
  return alphaShift + bits(alphaMax) <= bpp;
}

// With this property every channel is a whole byte (or part of one), so reversing byte order only
// moves channels between bytes, which is what makeNativeEndian relies on.
bool PixelFormat::isByteAligned() const {
  return redMax < 256 && greenMax < 256 && blueMax < 256 && alphaMax < 256 && redShift % 8 == 0 &&
         greenShift % 8 == 0 && blueShift % 8 == 0 && alphaShift % 8 == 0;
}

// Mirrors each shift within the pixel: a byte starting at bit s of a big-endian value starts at
// bit bpp - 8 - s when read little-endian. For example, red at shift 16 in 32 bpp becomes 32 - 8 -
// 16 = 8, and blue at shift 0 becomes 24. The maxes are unchanged.
bool PixelFormat::makeNativeEndian() {
  if (!bigEndian)
    return true;
  // A single byte has no order, so only the flag changes.
  if (bpp == 8) {
    bigEndian = false;
    return true;
  }
  if (!isByteAligned())
    return false;
  bigEndian = false;
  redShift = static_cast<u8>(bpp - 8 - redShift);
  greenShift = static_cast<u8>(bpp - 8 - greenShift);
  blueShift = static_cast<u8>(bpp - 8 - blueShift);
  // Without alpha the shift is left as is, instead of being turned into a position that no channel
  // uses.
  if (alphaMax != 0)
    alphaShift = static_cast<u8>(bpp - 8 - alphaShift);
  return true;
}

// Overlapping channels count once because the masks are ORed before counting. rgb565 gives 0xF800
// | 0x07E0 | 0x001F = 0xFFFF, so depth 16. Shifts of 32 or more are skipped, since shifting a u32
// that far is undefined.
void PixelFormat::updateDepth() {
  if (!trueColour)
    return;
  u32 used = 0;
  if (redShift < 32)
    used |= u32(redMax) << redShift;
  if (greenShift < 32)
    used |= u32(greenMax) << greenShift;
  if (blueShift < 32)
    used |= u32(blueMax) << blueShift;
  if (alphaShift < 32)
    used |= u32(alphaMax) << alphaShift;
  depth = static_cast<u8>(bits(used));
}

// Reads the fields in the order write emits them: 4 bytes of size, order and kind, 3 u16 maxes, 4
// u8 shifts and then the u16 alphaMax, 16 bytes in all.
void PixelFormat::read(rdr::InStream& is) {
  bpp = is.readU8();
  depth = is.readU8();
  bigEndian = is.readU8() != 0;
  trueColour = is.readU8() != 0;
  redMax = is.readU16();
  greenMax = is.readU16();
  blueMax = is.readU16();
  redShift = is.readU8();
  greenShift = is.readU8();
  blueShift = is.readU8();
  alphaShift = is.readU8();
  alphaMax = is.readU16();
  int colourBits = bits(redMax) + bits(greenMax) + bits(blueMax);
  // Alpha survives only if the depth counts all four channels. argb8888 (depth 32 = 24 + 8) keeps
  // it, while a depth-24 format sent with alphaMax 255 loses it.
  if (alphaMax == 0 || depth != colourBits + bits(alphaMax)) {
    alphaMax = 0;
    alphaShift = 0;
  }
}

void PixelFormat::write(rdr::OutStream& os) const {
  os.writeU8(bpp);
  os.writeU8(depth);
  os.writeU8(bigEndian ? 1 : 0);
  os.writeU8(trueColour ? 1 : 0);
  os.writeU16(redMax);
  os.writeU16(greenMax);
  os.writeU16(blueMax);
  os.writeU8(redShift);
  os.writeU8(greenShift);
  os.writeU8(blueShift);
  os.writeU8(alphaShift);
  os.writeU16(alphaMax);
}

// On any failure the object is left untouched, because every check comes before the first
// assignment. alphaMax and alphaShift are never set here.
bool PixelFormat::parse(const char* text) {
  if (!text)
    return false;
  if (strncasecmp(text, "pal", 3) == 0) {
    // strtol returns 0 when no digits follow, so "pal" alone fails the range check.
    long d = strtol(text + 3, nullptr, 10);
    if (d < 1 || d > 8)
      return false;
    depth = static_cast<u8>(d);
    trueColour = false;
  } else {
    if (plat::strLen(text) != 6)
      return false;
    bool rgb = strncasecmp(text, "rgb", 3) == 0;
    if (!rgb && strncasecmp(text, "bgr", 3) != 0)
      return false;
    int n[3];
    for (int i = 0; i < 3; i++) {
      char c = text[3 + i];
      if (c < '1' || c > '9')
        return false;
      n[i] = c - '0';
    }
    trueColour = true;
    // For "rgb565", n = {5, 6, 5}: red max 31 at shift 11, green 63 at shift 5, blue 31 at shift
    // 0, depth 16. For "bgr233", blue gets max 3 at shift 6, and green and red get max 7 at shifts
    // 3 and 0.
    depth = static_cast<u8>(n[0] + n[1] + n[2]);
    // The first letter names the most significant channel.
    u16 highMax = static_cast<u16>((1 << n[0]) - 1);
    u16 lowMax = static_cast<u16>((1 << n[2]) - 1);
    greenMax = static_cast<u16>((1 << n[1]) - 1);
    greenShift = static_cast<u8>(n[2]);
    (rgb ? redMax : blueMax) = highMax;
    (rgb ? redShift : blueShift) = static_cast<u8>(n[1] + n[2]);
    (rgb ? blueMax : redMax) = lowMax;
    (rgb ? blueShift : redShift) = 0;
  }
  // Depths 17 to 27, the most nine-digit triples allow, all get 32 bpp. 24 bpp is never chosen.
  bpp = depth <= 8 ? 8 : depth <= 16 ? 16 : 32;
  bigEndian = false;
  return true;
}

// Appends to whatever buf already holds, so the caller must start it with a terminated string.
void PixelFormat::print(char* buf) const {
  appendf(buf, "depth %d (%d bpp)", depth, bpp);
  if (bpp != 8)
    appendf(buf, " %s-endian", bigEndian ? "big" : "little");
  if (!trueColour) {
    plat::strAppend(buf, kPrintSize, " colour-map");
    return;
  }
  const int d = depth;
  // hi is the channel named first ("rgb": red), lo the one named last.
  auto shortForm = [&](const char* names, int hiMax, int hiShift, int loMax, int loShift) {
    // The short form needs the channels in hi, green, lo order from the top, each directly below
    // the next.
    if (!(hiShift > greenShift && greenShift > loShift))
      return false;
    if (!fills(loShift, greenShift, loMax) || !fills(greenShift, hiShift, greenMax))
      return false;
    // For rgb565: lo at 0, green at 5, hi at 11, depth 16. The printed widths are 16 - 11 = 5, 11
    // - 5 = 6 and 5, giving " rgb565".
    if (fills(hiShift, d, hiMax) && alphaMax == 0 && loShift == 0) {
      appendf(buf, " %s%d%d%d", names, d - hiShift, hiShift - greenShift, greenShift);
      return true;
    }
    // Alpha occupies the bits below lo. Red 24, green 16, blue 8 and alpha max 255 at 0 with depth
    // 32 prints " rgba8888".
    if (fills(hiShift, d, hiMax) && alphaShift == 0 && loShift != 0 && loShift <= 16 &&
        alphaMax == (1 << loShift) - 1) {
      appendf(buf, " %sa%d%d%d%d", names, d - hiShift, hiShift - greenShift, greenShift - loShift, loShift);
      return true;
    }
    // Alpha occupies the bits above hi, up to the depth. argb8888 (red 16, green 8, blue 0, alpha
    // 24) prints " argb8888".
    if (loShift == 0 && alphaMax != 0 && fills(hiShift, alphaShift, hiMax) && fills(alphaShift, d, alphaMax)) {
      appendf(buf, " a%s%d%d%d%d", names, d - alphaShift, alphaShift - hiShift, hiShift - greenShift, greenShift);
      return true;
    }
    return false;
  };
  if (shortForm("rgb", redMax, redShift, blueMax, blueShift) ||
      shortForm("bgr", blueMax, blueShift, redMax, redShift))
    return;
  // Fallback for any layout the short forms cannot express.
  appendf(buf, " rgb max %d,%d,%d shift %d,%d,%d", redMax, greenMax, blueMax, redShift, greenShift, blueShift);
  if (alphaMax != 0)
    appendf(buf, " alpha max %d shift %d", alphaMax, alphaShift);
}

// Each preset is a function-local static, built on the first call and returned by reference for
// the rest of the program.
const PixelFormat& PixelFormat::rgb888() {
  static const PixelFormat pf(32, 24, false, true, 255, 255, 255, 16, 8, 0);
  return pf;
}

const PixelFormat& PixelFormat::bgr888() {
  static const PixelFormat pf(32, 24, false, true, 255, 255, 255, 0, 8, 16);
  return pf;
}

const PixelFormat& PixelFormat::argb8888() {
  static const PixelFormat pf(32, 32, false, true, 255, 255, 255, 16, 8, 0, 24, 255);
  return pf;
}

const PixelFormat& PixelFormat::abgr8888() {
  static const PixelFormat pf(32, 32, false, true, 255, 255, 255, 0, 8, 16, 24, 255);
  return pf;
}

const PixelFormat& PixelFormat::rgb565() {
  static const PixelFormat pf(16, 16, false, true, 31, 63, 31, 11, 5, 0);
  return pf;
}

const PixelFormat& PixelFormat::rgb555() {
  // Depth 15 in a 16-bit pixel: bit 15 is unused.
  static const PixelFormat pf(16, 15, false, true, 31, 31, 31, 10, 5, 0);
  return pf;
}

const PixelFormat& PixelFormat::rgb222() {
  static const PixelFormat pf(8, 6, false, true, 3, 3, 3, 4, 2, 0);
  return pf;
}

const PixelFormat& PixelFormat::rgb111() {
  static const PixelFormat pf(8, 3, false, true, 1, 1, 1, 2, 1, 0);
  return pf;
}

const PixelFormat& PixelFormat::pal8() {
  // Colour-mapped, so the zero maxes and shifts are never consulted by equal or isValid.
  static const PixelFormat pf(8, 8, false, false, 0, 0, 0, 0, 0, 0);
  return pf;
}

}  // namespace rfb
