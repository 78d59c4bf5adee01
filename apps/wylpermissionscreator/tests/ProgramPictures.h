// Parts of the program painted headless in the test process, with the
// program's faces, styles and settings, to be compared with what the real
// program shows on the test X server. (Free of Xlib, whose macros break the
// element layer's names.)
#pragma once

#include <string>

#include "testsupport/Screenshot.h"

namespace apptest {

// The host windows' tooltip showing `text`, as its popup window shows it.
testsupport::Screenshot paintTooltip(const std::string& text);

// A rectangle of the main dialog's window.
struct Area {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The main dialog with `permissions` in text mode, at the view it opens with.
struct FirstView {
  // The whole dialog painted.
  testsupport::Screenshot dialog;
  // The same with the principal list scrolled to its end.
  testsupport::Screenshot scrolledToEnd;
  // The principal list's place.
  Area list;
  int rows = 0;
  int firstVisibleRow = -1;
  int visibleRows = 0;
  // The Allow box of letter 's' once row 0 is selected: its centre.
  int allowX = 0;
  int allowY = 0;
  // The centre of row 0 of the list.
  int row0X = 0;
  int row0Y = 0;
};
FirstView paintFirstView(const char* permissions);

// The part `area` of `shot` (clipped to it).
testsupport::Screenshot cut(const testsupport::Screenshot& shot, const Area& area);
// How many pixels of two shots differ; every pixel when the sizes differ.
int differingPixels(const testsupport::Screenshot& a, const testsupport::Screenshot& b);

}  // namespace apptest
