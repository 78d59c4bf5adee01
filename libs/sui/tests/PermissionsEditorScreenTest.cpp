// The editor painted headless into memory with a principal selected at each
// level, saved as screenshots in the build folder.
#include <gtest/gtest.h>

#include <string>

#include "EditorTestUtil.h"
#include "zoz/wvw/testsupport/DialogScreenshot.h"

namespace {

using namespace suitest;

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
    s.useScheme("alice:v,carol:d,root:f,bob:sk!ptq");
    ASSERT_TRUE(s.selectRow(shot.row));
    zoz::checkAndSaveScreenshot(s.dialog.get(), std::string("PermissionsEditor-") + shot.name, 1000);
  }
}

}  // namespace
