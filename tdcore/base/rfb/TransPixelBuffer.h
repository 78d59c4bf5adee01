// rfb::TransPixelBuffer: presents another pixel buffer (the source) in a
// different pixel format through precomputed translation tables, rebuilt
// whenever the source format, the output format or the colour cube changes.
#pragma once

#include <memory>
#include <vector>

#include "rfb/PixelBuffer.h"
#include "rfb/PixelTranslate.h"

namespace rfb {

class ColorCubeOrth;
class ManagedPixelBuffer;

class TransPixelBuffer : public PixelBuffer {
public:
  // smallTables: a 16-bit true-colour source is translated through channel
  // tables rather than one table of 65,536 entries. The output format starts
  // as the default format.
  explicit TransPixelBuffer(bool smallTables = false);
  ~TransPixelBuffer() override;

  // Not owned. Null empties the rectangle. The rectangle is the source's at
  // this call; a change of the source's format needs another call.
  void setSource(PixelBuffer* src);
  // The output format.
  void setPF(const PixelFormat& pf);
  // The colour map of a colour-mapped output (not owned).
  void setColourCube(ColourMap* cube);

  // The handed-in cube, else the cube made for colour-mapped output, else the
  // source's map.
  ColourMap* getColourMap() const override;
  void getImage(void* dst, const Rect& r, int dstStride = 0) const override;
  // The translated pixels stay valid until the next call.
  const u8* getPixelsR(const Rect& r, int* stride) const override;
  // Passed on to the source.
  void updateRegion(const Region& region) override;

  // The translation in use; null when pixels pass through unchanged.
  TransFn translateFunction() const { return translateFn_; }

private:
  void updateTrans();
  void checkSource() const;

  bool smallTables_;
  PixelBuffer* source_ = nullptr;
  PixelFormat sourcePF_;
  std::vector<u8> table_;
  TransFn translateFn_ = nullptr;
  std::unique_ptr<ColorCubeOrth> ownCube_;
  ColourMap* colourCube_ = nullptr;
  mutable std::unique_ptr<ManagedPixelBuffer> scratch_;
};

}  // namespace rfb
