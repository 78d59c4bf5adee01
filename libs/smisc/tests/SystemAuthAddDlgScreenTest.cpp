// The System add dialog painted headless, saved as screenshots in the build
// folder: as it opens, and with a group name typed.
#include <gtest/gtest.h>

#include <string>

#include "smisc/SystemAuthAddDlg.h"
#include "sui/tests/SchemeHostTestUtil.h"
#include "zoz/wvw/testsupport/DialogScreenshot.h"

namespace {

TEST(SystemAuthAddDlgScreen, OpenedAndFilledIn) {
  const struct {
    const char* shot;
    const char* type;
    const char* name;
  } shots[] = {
      {"SystemAuthAddDlg-Opened", nullptr, nullptr},
      {"SystemAuthAddDlg-Group", "1", "staff"},
  };
  for (const auto& s : shots) {
    SCOPED_TRACE(s.shot);
    suitest::SchemeHostSetup host(&plat::Configuration::global());
    smisc::SystemAuthAddDlg dlg(host.dialog.get());
    dlg.show();
    if (s.type) {
      ASSERT_TRUE(suitest::act(dlg.getDialog(), "type", "select", s.type));
      ASSERT_TRUE(suitest::act(dlg.getDialog(), "name", "settext", s.name));
    }
    zoz::checkAndSaveScreenshot(dlg.getDialog(), s.shot, 100);
  }
}

}  // namespace
