// The main dialog painted headless into memory with a principal selected at
// each level, in text and live mode, saved as screenshots in the build folder.

#include <string>

#include "DialogTestUtil.h"
#include "zoz/MuDialog.h"
#include "zoz/wvw/testsupport/DialogScreenshot.h"

namespace {

using apptest::DialogSetup;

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
    zoz::checkAndSaveScreenshot(setup.dialog->getDialog(), std::string("PermissionsDialog-level-") + shot.name, 1000);
  }
}

}  // namespace
