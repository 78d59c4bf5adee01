/*
 * Renders a shown headless dialog into pixels and text that tests can check. paintDialogInto fills
 * the buffer with the style's background colour and then paints the dialog's content widget over
 * it, so the content always lands on top. paintDialog copies that buffer into a row-major
 * Screenshot. layoutOverflows turns each layout-check report into one line of text, and darkPixels
 * counts the pixels dark enough to be text. The dialog must really be a HeadlessDialog, because it
 * is cast to one without a check.
 */
#include "zoz/wvw/testsupport/DialogScreenshot.h"

#include "rfb/FullFramePixelBuffer.h"
#include "rfb/Graphics.h"
#include "rfb/PixelFormat.h"
#include "wvw/WidgetStyle.h"
#include "zoz/wvw/testsupport/HeadlessDialog.h"

namespace zoz {

namespace {

class OverflowCollector : public MuLayoutReporter {
public:
  void report(MuElement* element, const char* message) override {
    found += element->getPath() + ": " + message + "\n";
  }
  std::string found;
};

}  // namespace

void paintDialogInto(MuDialog* dialog, rfb::ManagedPixelBuffer& buffer) {
  wvw::WLayout& content = static_cast<HeadlessDialog*>(dialog)->content();
  // The window's background, as the dialog window paints it under its content.
  const plat::Color bg = HeadlessUi::instance().getStyle()->colours[wvw::WidgetStyle::kBackground];
  rfb::fillRect(buffer, buffer.getRect(), wvw::colourPixel(buffer, bg));
  int stride = 0;
  rfb::u8* data = buffer.getPixelsRW(buffer.getRect(), &stride);
  // The view shares the buffer's own pixel memory and row stride, so whatever the content paints
  // ends up in `buffer`.
  rfb::FullFramePixelBuffer view(buffer.getPf(), buffer.getRect(), nullptr, data, stride);
  content.paint(view);
}

testsupport::Screenshot paintDialog(MuDialog* dialog) {
  const Size size = dialog->getSize();
  rfb::ManagedPixelBuffer buffer(rfb::PixelFormat::rgb888(), rfb::Rect(0, 0, size.x, size.y));
  paintDialogInto(dialog, buffer);
  testsupport::Screenshot shot;
  shot.width = size.x;
  shot.height = size.y;
  for (int y = 0; y < size.y; y++)
    for (int x = 0; x < size.x; x++)
      shot.pixels.push_back(buffer.getPixel({x, y}) & 0xffffff);
  return shot;
}

std::string layoutOverflows(MuElement* root) {
  OverflowCollector overflows;
  root->checkLayout(overflows);
  return overflows.found;
}

int darkPixels(const testsupport::Screenshot& shot) {
  int dark = 0;
  for (uint32_t p : shot.pixels)
    dark += (p & 0xe0e0e0) == 0 ? 1 : 0;
  return dark;
}

}  // namespace zoz
