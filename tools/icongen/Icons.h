// The program's icons: names, stored sizes, PNG colour types and drawings.
#pragma once

#include <functional>
#include <vector>

#include "PngOut.h"
#include "Raster.h"

namespace icongen {

struct Icon {
  const char* file;  // resource and file name
  int width;
  int height;
  PngKind kind;
  double units;      // design units across the picture
  std::function<void(Canvas&)> draw;
  // Sizes in pixels at which the program shows it, besides the stored size.
  std::vector<int> shownSizes;
};

// Every icon, in the program's registration order.
const std::vector<Icon>& icons();

}  // namespace icongen
