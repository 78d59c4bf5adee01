// The editor painted headless into memory with a principal selected at each
// level, saved as screenshots in the build folder.
#include <gtest/gtest.h>

#include <string>

#include "EditorTestUtil.h"
#include "rfb/FullFramePixelBuffer.h"
#include "rfb/Graphics.h"
#include "rfb/ManagedPixelBuffer.h"
#include "rfb/PixelFormat.h"
#include "testsupport/Screenshot.h"
#include "wvw/WidgetStyle.h"

namespace {

using namespace suitest;

// Reports every element that does not fit its box.
class Overflows : public zoz::MuLayoutReporter {
public:
  void report(zoz::MuElement* element, const char* message) override {
    found += element->getPath() + ": " + message + "\n";
  }
  std::string found;
};

testsupport::Screenshot paint(EditorSetup& s) {
  auto& head = *static_cast<zoz::HeadlessDialog*>(s.dialog.get());
  wvw::WLayout& content = head.content();
  const zoz::Size size = s.dialog->getSize();
  rfb::ManagedPixelBuffer buffer(rfb::PixelFormat::rgb888(), rfb::Rect(0, 0, size.x, size.y));
  // The window's background, as the dialog window paints it under its content.
  const plat::Color bg =
      zoz::HeadlessUi::instance().getStyle()->colours[wvw::WidgetStyle::kBackground];
  rfb::fillRect(buffer, buffer.getRect(), wvw::colourPixel(buffer, bg));
  int stride = 0;
  rfb::u8* data = buffer.getPixelsRW(buffer.getRect(), &stride);
  rfb::FullFramePixelBuffer view(buffer.getPf(), buffer.getRect(), nullptr, data, stride);
  content.paint(view);
  testsupport::Screenshot shot;
  shot.width = size.x;
  shot.height = size.y;
  for (int y = 0; y < size.y; y++)
    for (int x = 0; x < size.x; x++)
      shot.pixels.push_back(buffer.getPixel({x, y}) & 0xffffff);
  return shot;
}

TEST(PermissionsEditorScreen, PrincipalSelectedAtEachLevel) {
  const struct {
    int row;
    const char* name;
  } shots[] = {
      {0, "ViewOnly"},
      {1, "Normal"},
      {2, "Administrative"},
      {3, "Custom"},
  };
  for (const auto& shot : shots) {
    SCOPED_TRACE(shot.name);
    EditorSetup s(nullptr, {560, 620});
    s.useScheme("alice:v,%staff:d,root:f,bob:sk!ptq");
    ASSERT_TRUE(s.selectRow(shot.row));
    Overflows overflows;
    s.dialog->checkLayout(overflows);
    EXPECT_EQ(overflows.found, "");
    testsupport::Screenshot picture = paint(s);
    // Text was drawn: some pixels are (near) black.
    int dark = 0;
    for (uint32_t p : picture.pixels)
      dark += (p & 0xe0e0e0) == 0 ? 1 : 0;
    EXPECT_GT(dark, 1000);
    testsupport::savePng(picture, std::string("PermissionsEditor-") + shot.name);
  }
}

}  // namespace
