// The colour forms of colour maps and of pixel conversion.
#pragma once

namespace rfb {

// One colour, each channel 0 to 255.
struct RGB {
  int r = 0;
  int g = 0;
  int b = 0;
  constexpr bool operator==(const RGB&) const = default;
};

// A colour with alpha, each 0 to 255. Where an operation blends, the colour
// channels are premultiplied by a (each at most a).
struct RGBA {
  int r = 0;
  int g = 0;
  int b = 0;
  int a = 0;
  constexpr bool operator==(const RGBA&) const = default;
};

}  // namespace rfb
