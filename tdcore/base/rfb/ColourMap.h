// Colour maps: the colours of the pixel values of a colour-mapped pixel
// format, and the nearest pixel value for a wanted colour.
#pragma once

#include "rfb/Rgb.h"

namespace rfb {

class ColourMap {
public:
  virtual ~ColourMap();
  // The colour of pixel value `index`; an index outside the map leaves *out
  // untouched.
  virtual void getColour(int index, RGB* out) const = 0;
  virtual int size() const = 0;
  // The pixel value whose colour is nearest to c (squared distance; ties go
  // to the lowest index; 0 for an empty map).
  virtual int lookup(const RGB& c) const;
  // A cube whose pixel value equals its cube index.
  virtual bool isOrthogonal() const { return false; }
};

class ColourMapRW : public ColourMap {
public:
  virtual void setColour(int index, const RGB& c) = 0;
  // Takes the colours of the other map's entries; entries beyond its size
  // keep theirs.
  virtual void copyFrom(const ColourMap& other);
};

}  // namespace rfb
