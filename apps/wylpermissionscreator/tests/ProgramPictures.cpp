/*
 * Each picture is made by setting English first, then building the dialog through DialogSetup,
 * painting into an RGB888 ManagedPixelBuffer and copying that buffer row by row into a Screenshot.
 * paintFirstView also reads the principal list's geometry, scrolls its table and selects row 0 to
 * find the Allow box. cut and differingPixels let tests compare regions of these shots with
 * windows grabbed from the X server.
 */
#include "ProgramPictures.h"

#include <algorithm>

#include "DialogTestUtil.h"
#include "loc/Localize.h"
#include "plat/Configuration.h"
#include "rfb/ManagedPixelBuffer.h"
#include "rfb/PixelFormat.h"
#include "wvw/WTooltip.h"
#include "zoz/MuLayout.h"
#include "zoz/wvw/MuListWvw.h"
#include "zoz/wvw/testsupport/DialogScreenshot.h"
// Last: it brings in Xlib, whose macros break the names above.
#include "tx/TXWParent.h"

namespace apptest {

namespace {

// The program's language, as the headless measurements set it.
void useEnglish() {
  loc::Localize::instance().init({});
  plat::Configuration::global().setParam("Locale", "en", plat::kPriorityPreference);
}

testsupport::Screenshot toShot(const rfb::ManagedPixelBuffer& buffer) {
  const rfb::Rect r = buffer.getRect();
  testsupport::Screenshot shot;
  shot.width = r.width();
  shot.height = r.height();
  for (int y = 0; y < shot.height; y++)
    for (int x = 0; x < shot.width; x++)
      shot.pixels.push_back(buffer.getPixel({x, y}) & 0xffffff);
  return shot;
}

}  // namespace

testsupport::Screenshot paintTooltip(const std::string& text) {
  useEnglish();
  DialogSetup setup("");
  wvw::WTooltip tip(tx::TXWParent::kTooltipMaxWidth, nullptr);
  tip.setText(text.c_str());
  rfb::ManagedPixelBuffer buffer(rfb::PixelFormat::rgb888(), rfb::Rect(0, 0, tip.width(), tip.height()));
  tip.paint(buffer);
  return toShot(buffer);
}

FirstView paintFirstView(const char* permissions) {
  useEnglish();
  FirstView view;
  DialogSetup setup(permissions);
  wylpermissionscreator::PermissionsDialog& d = *setup.dialog;
  zoz::MuList* list = d.getList();
  wvw::WTable& table = dynamic_cast<zoz::MuListWvw*>(list)->table();
  const zoz::Point pos = list->getAbsolutePos();
  const zoz::Size size = list->getSize();
  view.list = {pos.x, pos.y, size.x, size.y};
  view.rows = list->rowCount();
  view.firstVisibleRow = table.firstVisibleRow();
  view.visibleRows = table.visibleRows();
  view.row0X = pos.x + size.x / 2;
  // Half a row below the border and the header, e.g. top 100, border 1, header 20, row 18 gives
  // 100 + 1 + 20 + 9 = 130.
  view.row0Y = pos.y + wvw::WTable::kBorder + table.headerHeight() + table.rowHeight() / 2;
  view.dialog = zoz::paintDialog(d.getDialog());
  // With an empty list nothing is scrolled or selected, so scrolledToEnd stays empty and allowX
  // and allowY stay 0.
  if (view.rows > 0) {
    table.scrollToRow(view.rows - 1);
    view.scrolledToEnd = zoz::paintDialog(d.getDialog());
    // Scrolling back means the selection and the Allow box measurement happen on the view the
    // dialog opened with.
    table.scrollToRow(0);
    if (list->action("select", "0")) {
      if (zoz::MuElement* allow = d.getPermcustom()->find("s.allow.check")) {
        const zoz::Point at = allow->getAbsolutePos();
        const zoz::Size box = allow->getSize();
        view.allowX = at.x + box.x / 2;
        view.allowY = at.y + box.y / 2;
      }
    }
  }
  return view;
}

testsupport::Screenshot cut(const testsupport::Screenshot& shot, const Area& area) {
  testsupport::Screenshot out;
  const int x0 = std::clamp(area.x, 0, shot.width), y0 = std::clamp(area.y, 0, shot.height);
  // Clamping to x0 keeps the width from going negative: on a shot 100 wide, x 90 width 20 gives 10
  // columns, and x -5 width 10 gives 5.
  const int x1 = std::clamp(area.x + area.width, x0, shot.width);
  const int y1 = std::clamp(area.y + area.height, y0, shot.height);
  out.width = x1 - x0;
  out.height = y1 - y0;
  for (int y = y0; y < y1; y++)
    for (int x = x0; x < x1; x++)
      out.pixels.push_back(shot.at(x, y));
  return out;
}

int differingPixels(const testsupport::Screenshot& a, const testsupport::Screenshot& b) {
  if (a.width != b.width || a.height != b.height)
    return static_cast<int>(std::max(a.pixels.size(), b.pixels.size()));
  int n = 0;
  for (size_t i = 0; i < a.pixels.size(); i++)
    n += a.pixels[i] != b.pixels[i] ? 1 : 0;
  return n;
}

}  // namespace apptest
