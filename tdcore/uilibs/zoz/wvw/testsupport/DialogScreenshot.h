// For tests: a shown headless dialog painted as its window shows it, the
// layout check's findings as text, and a check-and-save of the picture as a
// screenshot in the build folder.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "rfb/ManagedPixelBuffer.h"
#include "testsupport/Screenshot.h"
#include "zoz/MuDialog.h"

namespace zoz {

// Paints a shown headless dialog into `buffer`: the window's background,
// then the content.
void paintDialogInto(MuDialog* dialog, rfb::ManagedPixelBuffer& buffer);
// The dialog painted so, as a screenshot of its size.
testsupport::Screenshot paintDialog(MuDialog* dialog);
// What the layout check finds below `root`: a "path: message" line each;
// empty when everything fits.
std::string layoutOverflows(MuElement* root);
// The pixels whose channels are all below 0x20: the (near) black of text.
int darkPixels(const testsupport::Screenshot& shot);

// Checks that everything in the dialog fits and that text was drawn (more
// than `minDarkPixels` dark pixels), and saves the painted dialog as the
// screenshot `name`.
inline void checkAndSaveScreenshot(MuDialog* dialog, const std::string& name, int minDarkPixels) {
  EXPECT_EQ(layoutOverflows(dialog), "");
  const testsupport::Screenshot shot = paintDialog(dialog);
  EXPECT_GT(darkPixels(shot), minDarkPixels);
  testsupport::savePng(shot, name);
}

}  // namespace zoz
