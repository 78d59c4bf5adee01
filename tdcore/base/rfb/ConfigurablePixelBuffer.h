// rfb::ConfigurablePixelBuffer: a full-frame buffer whose format, size and
// colour map can be changed.
#pragma once

#include "rfb/FullFramePixelBuffer.h"

namespace rfb {

class ConfigurablePixelBuffer : public FullFramePixelBuffer {
public:
  virtual void setPF(const PixelFormat& pf) = 0;
  virtual void setSize(Point size) = 0;
  // Not owned.
  virtual void setColourMap(ColourMap* colourMap) { colourMap_ = colourMap; }

protected:
  ConfigurablePixelBuffer() = default;
};

}  // namespace rfb
