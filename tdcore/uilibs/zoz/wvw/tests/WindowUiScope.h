// For tests of dialog windows: makes the headless tests' widget back-end
// instance current and puts the window dialog and box layout creators into
// their hooks; every hook and the instance it replaced come back when it
// ends.
#pragma once

#include "zoz/Zoz.h"
#include "zoz/wvw/MuDialogTx.h"
#include "zoz/wvw/MuLayoutWvw.h"
#include "zoz/wvw/testsupport/HeadlessDialog.h"

namespace zoztest {

class WindowUiScope {
public:
  WindowUiScope() : savedInstance_(zoz::Zoz::currentOrNull()) {
    zoz::Zoz::setInstance(&zoz::HeadlessUi::instance());
    zoz::muDialogFactory = zoz::MuDialogTx::factory;
    zoz::muLayoutFactory = zoz::MuLayoutWvw::factory;
  }
  ~WindowUiScope() {
    saved_.install();
    if (savedInstance_)
      zoz::Zoz::setInstance(savedInstance_);
  }
  WindowUiScope(const WindowUiScope&) = delete;
  WindowUiScope& operator=(const WindowUiScope&) = delete;

private:
  zoz::MuFactoryHooks saved_ = zoz::MuFactoryHooks::current();
  zoz::Zoz* savedInstance_;
};

}  // namespace zoztest
