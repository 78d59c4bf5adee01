// The main dialog painted headless into memory with a principal selected at
// each level, in text and live mode, saved as screenshots in the build folder.

#include <string>

#include "DialogTestUtil.h"
#include "rfb/FullFramePixelBuffer.h"
#include "rfb/Graphics.h"
#include "rfb/ManagedPixelBuffer.h"
#include "rfb/PixelFormat.h"
#include "testsupport/Screenshot.h"
#include "wvw/WidgetStyle.h"
#include "zoz/MuDialog.h"

namespace {

using apptest::DialogSetup;

class Overflows : public zoz::MuLayoutReporter {
public:
  void report(zoz::MuElement* element, const char* message) override {
    found += element->getPath() + ": " + message + "\n";
  }
  std::string found;
};

testsupport::Screenshot paint(zoz::MuDialog* dialog) {
  auto& head = *static_cast<zoz::HeadlessDialog*>(dialog);
  wvw::WLayout& content = head.content();
  const zoz::Size size = dialog->getSize();
  rfb::ManagedPixelBuffer buffer(rfb::PixelFormat::rgb888(), rfb::Rect(0, 0, size.x, size.y));
  // The window's background, as the dialog window paints it under its content.
  const plat::Color bg = zoz::HeadlessUi::instance().getStyle()->colours[wvw::WidgetStyle::kBackground];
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

TEST(MainDialogScreens, PrincipalSelectedAtEachLevel) {
  // In list order: zq1 ... zq4.
  const char* value = "zq1:v,zq2:d,zq3:f,zq4:sk!pq";
  const struct {
    int row;
    const char* name;
    int level;
  } shots[] = {
      {0, "ViewOnly", 1}, {1, "Normal", 2}, {2, "Administrative", 3}, {3, "Custom", 4},
  };
  for (const auto& shot : shots) {
    SCOPED_TRACE(shot.name);
    DialogSetup setup(value);
    ASSERT_TRUE(setup.dialog->getList()->action("select", std::to_string(shot.row).c_str()));
    EXPECT_EQ(setup.dialog->getLevelChoice()->getSelected(), shot.level);
    Overflows overflows;
    setup.dialog->getDialog()->checkLayout(overflows);
    EXPECT_EQ(overflows.found, "");
    testsupport::Screenshot picture = paint(setup.dialog->getDialog());
    int dark = 0;
    for (uint32_t p : picture.pixels)
      dark += (p & 0xe0e0e0) == 0 ? 1 : 0;
    EXPECT_GT(dark, 1000);
    testsupport::savePng(picture, std::string("PermissionsDialog-level-") + shot.name);
  }
}

}  // namespace
