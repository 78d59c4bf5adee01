// Shared pieces of the tests of the scroll area, the button bar, the info
// banner, the message box and the about box: the headless element layer with
// their hooks, the application's name for titles, a dump of a whole element
// tree, and an element whose preferred sizes a test chooses.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BasicElementsTestUtil.h"
#include "os/AppInfo.h"
#include "wvw/WLayout.h"
#include "zoz/MuContainer.h"
#include "zoz/wvw/MuCommonWvw.h"
#include "zoz/wvw/MuScrollWvw.h"
#include "zoz/wvw/testsupport/ElementTree.h"

namespace barstest {

// The headless element layer of the basic elements' tests, with the scroll
// area's hook too; every hook comes back afterwards.
class HeadlessElements : public basictest::BasicUi {
public:
  HeadlessElements() { zoz::muScrollFactory = zoz::MuScrollWvw::factory; }
};

// Names the application for the titles; the display name comes back unset.
class AppName {
public:
  explicit AppName(const char* displayName) {
    if (!os::hasApp())
      os::setAppInfo("WylTool", "ACME", "acme", nullptr, nullptr);
    os::setAppDisplayName(displayName);
  }
  ~AppName() { os::setAppDisplayName(nullptr); }
};

// Every element below a top one with its dump, depth first.
using zoz::dumpTree;

// A child with a widget whose preferred sizes the test chooses: the width
// for a height, and the height for a width.
class SizedChild : public zoz::MuElement {
public:
  using Rule = std::function<int(int)>;
  SizedChild(zoz::MuElement* parent, Rule widthFor, Rule heightFor)
      : zoz::MuElement(parent, "content", nullptr), widthFor_(std::move(widthFor)), heightFor_(std::move(heightFor)) {
    setCommon(std::make_unique<zoz::MuCommonWvw>(this, &widget_));
  }
  static SizedChild* add(zoz::MuContainer* parent, Rule widthFor, Rule heightFor) {
    return zoz::MuContainer::adopt(parent, new SizedChild(parent, std::move(widthFor), std::move(heightFor)));
  }
  static SizedChild* fixed(zoz::MuContainer* parent, int width, int height) {
    return add(parent, [width](int) { return width; }, [height](int) { return height; });
  }
  int preferredWidth(int height) override {
    asked.push_back(height);
    return widthFor_(height);
  }
  int preferredHeight(int width) override { return heightFor_(width); }

  wvw::WLayout widget_{true};
  std::vector<int> asked;

private:
  Rule widthFor_;
  Rule heightFor_;
};

}  // namespace barstest
