// The single sign-on add dialog painted headless, saved as screenshots in
// the build folder: as it opens, with the UUID refused and with the display
// name refused.
#include <gtest/gtest.h>

#include <string>

#include "cloudAuth/CloudSsoAddDlg.h"
#include "sui/tests/SchemeHostTestUtil.h"
#include "zoz/MuFrame.h"
#include "zoz/wvw/testsupport/DialogScreenshot.h"

namespace {

TEST(CloudSsoAddDlgScreen, OpenedAndWithEachRefusal) {
  const struct {
    const char* shot;
    const char* uuid;
    const char* displayName;
    bool banner;
  } shots[] = {
      {"CloudSsoAddDlg-Opened", nullptr, nullptr, false},
      {"CloudSsoAddDlg-InvalidUuid", "550e8400-e29b-41d4", "Sales", true},
      {"CloudSsoAddDlg-InvalidDisplayName", "550e8400-e29b-41d4-a716-446655440000", "Sales, EU", true},
  };
  for (const auto& s : shots) {
    SCOPED_TRACE(s.shot);
    suitest::SchemeHostSetup host(&plat::Configuration::global());
    cloudAuth::CloudSsoAddDlg dlg(host.dialog.get());
    dlg.show();
    const int closedHeight = dlg.getDialog()->getSize().y;
    if (s.uuid) {
      ASSERT_TRUE(suitest::act(dlg.getDialog(), "groupuuid", "settext", s.uuid));
      ASSERT_TRUE(suitest::act(dlg.getDialog(), "displayname", "settext", s.displayName));
      ASSERT_TRUE(suitest::act(dlg.getDialog(), "buttons.ok", "click"));
    }
    EXPECT_EQ(dlg.getBanner().frame()->isShown(), s.banner);
    // The dialog grows by the banner's height, and as wide as it takes to
    // keep the example UUID of the refusal whole on one line.
    if (s.banner) {
      EXPECT_GT(dlg.getDialog()->getSize().y, closedHeight);
      EXPECT_EQ(dlg.getBanner().missingWidth(), 0);
    }
    zoz::checkAndSaveScreenshot(dlg.getDialog(), s.shot, 100);
  }
}

}  // namespace
