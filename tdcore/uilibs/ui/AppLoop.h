// The user-interface main loop: the process's os::AppLoop with a body that
// knows about X. It opens the display, keeps the X connection in the select
// set, and drains the X event queue before every wait.
#pragma once

#include <memory>

#include "os/AppLoop.h"

namespace io {
class FdSelectManager;
}

namespace tx {
class TXDisplayManager;
}

namespace ui {

class AppLoopImpl : public os::AppLoopImpl {
public:
  // Opens the display unless setNoDisplay() was called; throws
  // "unable to open display \"%s\"" without one.
  AppLoopImpl();
  ~AppLoopImpl() override;

  // Until quit: drain and dispatch the X events, then wait in select() for
  // the descriptors and the next timer and serve them.
  void run() override;

  // Loops made afterwards never open a display.
  static void setNoDisplay();

  // Replaces the display manager by a new one on the freshly opened display.
  void createDisplayManager();

  tx::TXDisplayManager* displayManager() const { return displayManager_.get(); }

private:
  // Dispatches the X events already received or buffered; stops early when
  // a handler asked the loop to quit.
  void drainXEvents();

  io::FdSelectManager* manager_;
  std::unique_ptr<tx::TXDisplayManager> displayManager_;
};

class AppLoop : public os::AppLoop {
public:
  AppLoop();

  // The installed body; fatal when the process's loop is not a ui::AppLoop.
  static AppLoopImpl* getImpl();

private:
  // Takes ownership of impl at once.
  explicit AppLoop(AppLoopImpl* impl);

  AppLoopImpl* impl_;
};

}  // namespace ui
