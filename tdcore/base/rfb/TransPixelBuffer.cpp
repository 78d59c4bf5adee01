/*
 * Presents a source buffer's pixels in another pixel format, converting them as they are read.
 * setSource, setPF and setColourCube rebuild the conversion through updateTrans. updateTrans picks
 * a translate function and builds its table, or leaves none so that reads pass straight to the
 * source. getImage converts into caller memory. getPixelsR converts into a reused scratch buffer
 * whose contents the next call replaces. A true-colour source with colour-mapped output gets a
 * colour cube built here unless one has been set.
 */
#include "rfb/TransPixelBuffer.h"

#include "plat/Exception.h"
#include "rfb/ColorCubeOrth.h"
#include "rfb/ManagedPixelBuffer.h"
#include "rfb/Region.h"

namespace rfb {

namespace {

// Levels per channel of the cube for a colour-mapped output: the largest s
// with s^3 <= 2^depth, and at least one.
int cubeLevels(int depth) {
  // The shift is capped at 32 so larger depths cannot overflow. For depth 8 there are 256 entries;
  // 6^3 = 216 fits and 7^3 = 343 does not, giving 6.
  long long entries = 1LL << std::min(depth, 32);
  int s = 1;
  while ((long long)(s + 1) * (s + 1) * (s + 1) <= entries)
    s++;
  return s;
}

}  // namespace

TransPixelBuffer::TransPixelBuffer(bool smallTables) : smallTables_(smallTables) {}

TransPixelBuffer::~TransPixelBuffer() = default;

void TransPixelBuffer::setSource(PixelBuffer* src) {
  bool hadSource = source_ != nullptr;
  source_ = src;
  if (!src) {
    rect_ = Rect();
    return;
  }
  rect_ = src->getRect();
  // A new source in the same format as the previous one keeps the tables. After a time without a
  // source, sourcePF_ may be stale, so the tables are always rebuilt.
  if (hadSource && sourcePF_.equal(src->getPf()))
    return;
  sourcePF_ = src->getPf();
  updateTrans();
}

void TransPixelBuffer::setPF(const PixelFormat& pf) {
  if (pf.equal(pf_))
    return;
  pf_ = pf;
  // Without a source there is no input format yet, and setSource builds the tables when one
  // arrives.
  if (source_)
    updateTrans();
}

void TransPixelBuffer::setColourCube(ColourMap* cube) {
  colourCube_ = cube;
  if (source_)
    updateTrans();
}

ColourMap* TransPixelBuffer::getColourMap() const {
  // Precedence: a cube given through setColourCube, then the cube built here, then the source's
  // own map.
  if (colourCube_)
    return colourCube_;
  if (ownCube_)
    return ownCube_.get();
  return source_ ? source_->getColourMap() : nullptr;
}

void TransPixelBuffer::updateTrans() {
  const PixelFormat& inPF = sourcePF_;
  const PixelFormat& pf = pf_;
  // Everything is cleared first, so an early return for matching formats leaves no translation and
  // reads pass through.
  table_.clear();
  translateFn_ = nullptr;
  ownCube_.reset();
  // A format that cannot be translated leaves no source behind, so that
  // nothing is read through stale tables.
  auto refuse = [this](const char* expression, int line) {
    source_ = nullptr;
    rect_ = Rect();
    throw plat::AssertionFail(expression, __FILE__, line);
  };
  if (!inPF.isValid())
    refuse("inPF.isValid()", __LINE__);
  if (!pf.isValid())
    refuse("pf.isValid()", __LINE__);
  // Colour-mapped sources are read through a table of all their values.
  if (!inPF.trueColour && inPF.bpp > 16 && !(!pf.trueColour && inPF.bpp == pf.bpp && !colourCube_))
    refuse("inPF.trueColour || inPF.bpp <= 16", __LINE__);

  const ColourMap* sourceMap = source_->getColourMap();
  if (pf.trueColour) {
    if (inPF.equal(pf))
      return;
    if (inPF.bpp == 32 && pf.bpp == 24) {
      PixelFormat t = inPF;
      t.bigEndian = !t.bigEndian;
      if (t.makeNativeEndian()) {
        t.redShift -= 8;
        t.greenShift -= 8;
        t.blueShift -= 8;
        if (t.alphaMax != 0)
          t.alphaShift -= 8;
        t.bpp = 24;
        if (pf.equal(t)) {
          translateFn_ = pack32To24Reversed;
          return;
        }
      }
    }
    if (inPF.bpp == 32 && pf.bpp == 32 && inPF.isByteAligned()) {
      PixelFormat t = inPF;
      if (t.makeNativeEndian()) {
        // Shifts 0 and 16 trade places while 8 and 24 stay put: s = 0 gives 16, s = 16 gives 0, s
        // = 8 gives 8, s = 24 gives 24. Without an alpha channel, the output's alpha shift is used
        // so alpha does not block the match.
        auto swapped = [](int s) { return static_cast<u8>(24 - ((s + 8) % 32)); };
        t.redShift = swapped(t.redShift);
        t.greenShift = swapped(t.greenShift);
        t.blueShift = swapped(t.blueShift);
        t.alphaShift = t.alphaMax == 0 ? pf.alphaShift : swapped(t.alphaShift);
        if (pf.equal(t)) {
          translateFn_ = swapRedBlue32;
          return;
        }
      }
    }
    if (inPF.bpp == 24 && pf.bpp == 32) {
      PixelFormat t = inPF;
      t.bigEndian = !t.bigEndian;
      if (t.makeNativeEndian()) {
        t.bpp = 32;
        if (pf.equal(t)) {
          translateFn_ = unpack24To32Reversed;
          return;
        }
      }
    }
    // Colour-mapped input, and true-colour input of 8 bpp or of 16 bpp when smallTables_ is off,
    // use a table over every pixel value. Other inputs use per-channel tables.
    if (!inPF.trueColour) {
      translateFn_ = tableFunction(inPF.bpp, pf.bpp);
      table_ = buildPixelTable(inPF, sourceMap, pf, nullptr);
    } else if (inPF.bpp == 8 || (inPF.bpp == 16 && !smallTables_)) {
      translateFn_ = tableFunction(inPF.bpp, pf.bpp);
      table_ = buildPixelTable(inPF, nullptr, pf, nullptr);
    } else {
      translateFn_ = channelFunction(inPF.bpp, pf.bpp);
      table_ = buildChannelTables(inPF, pf);
    }
    return;
  }

  if (inPF.trueColour) {
    // Depth 8 gives a 6x6x6 cube.
    int levels = cubeLevels(pf.depth);
    ownCube_ = std::make_unique<ColorCubeOrth>(levels, levels, levels);
    // cm is colourCube_ when one is set, otherwise the cube just made.
    ColourMap* cm = getColourMap();
    if (inPF.bpp == 8 || (inPF.bpp == 16 && !smallTables_)) {
      translateFn_ = tableFunction(inPF.bpp, pf.bpp);
      table_ = buildPixelTable(inPF, nullptr, pf, cm);
    } else if (cm->isOrthogonal()) {
      translateFn_ = channelFunction(inPF.bpp, pf.bpp);
      table_ = buildCubeChannelTables(inPF, cm, pf, nullptr);
    } else {
      translateFn_ = cubeFunction(inPF.bpp, pf.bpp);
      table_ = buildCubeChannelTables(inPF, ownCube_.get(), pf, cm);
    }
    return;
  }

  // Both formats are colour-mapped at the same bpp with no cube set, so pixel values pass through
  // unchanged.
  if (inPF.bpp == pf.bpp && !colourCube_)
    return;
  translateFn_ = tableFunction(inPF.bpp, pf.bpp);
  table_ = buildPixelTable(inPF, sourceMap, pf, getColourMap());
}

void TransPixelBuffer::checkSource() const {
  // Tables built for another format would be read out of their bounds.
  PLAT_ASSERT(source_->getPf().equal(sourcePF_));
}

void TransPixelBuffer::getImage(void* dst, const Rect& r, int dstStride) const {
  if (!source_)
    return;
  // Aborts if the source's format has changed since the tables were built.
  checkSource();
  if (!translateFn_) {
    source_->getImage(dst, r, dstStride);
    return;
  }
  int inStride = 0;
  const u8* in = source_->getPixelsR(r, &inStride);
  // A null result from the source leaves dst untouched.
  if (!in)
    return;
  // An output stride of 0 means the rectangle's width.
  translateFn_(table_.data(), sourcePF_, in, inStride, pf_, dst, dstStride ? dstStride : r.width(), r.width(),
               r.height());
}

const u8* TransPixelBuffer::getPixelsR(const Rect& r, int* stride) const {
  if (!source_)
    return nullptr;
  checkSource();
  if (!translateFn_)
    return source_->getPixelsR(r, stride);
  if (!scratch_)
    scratch_ = std::make_unique<ManagedPixelBuffer>();
  // The scratch buffer is reset to the output format and r's size on each call, so the pointer
  // returned here is only good until the next call.
  scratch_->setPF(pf_);
  scratch_->setSize(r.size());
  int scratchStride = 0;
  u8* pixels = scratch_->getPixelsRW(scratch_->getRect(), &scratchStride);
  if (pixels)
    getImage(pixels, r, scratchStride);
  if (stride)
    *stride = scratchStride;
  return pixels;
}

void TransPixelBuffer::updateRegion(const Region& region) {
  if (source_)
    source_->updateRegion(region);
}

}  // namespace rfb
