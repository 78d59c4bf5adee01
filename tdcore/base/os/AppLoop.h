// The process's main loop: runs until quit() and returns the exit code given
// to it. The body is exchangeable; the default one serves the descriptor
// manager and its timers.
#pragma once

#include <memory>

namespace io {
class FdSelectManager;
}

namespace os {

class AppLoop {
public:
  class Impl {
  public:
    virtual ~Impl() = default;
    // Loops until AppLoop::instance()->quitRequested().
    virtual void run() = 0;
    // Makes a pending wait return at once.
    virtual void wake() = 0;
  };

  // Takes ownership of impl; null installs the default loop body.
  explicit AppLoop(std::unique_ptr<Impl> impl = nullptr);
  virtual ~AppLoop();
  AppLoop(const AppLoop&) = delete;
  AppLoop& operator=(const AppLoop&) = delete;

  static AppLoop* instance();
  static void quit(int exitCode);

  int run();
  bool quitRequested() const { return quitRequested_; }
  bool isRunning() const { return isRunning_; }

private:
  std::unique_ptr<Impl> impl_;
  int exitCode_ = 0;
  bool quitRequested_ = false;
  bool isRunning_ = false;
  bool defaultImpl_ = false;
};

// The default loop body over the process's descriptor manager.
class AppLoopImpl : public AppLoop::Impl {
public:
  AppLoopImpl();
  void run() override;
  void wake() override;

  // The descriptor manager of the main thread, made on first use.
  static io::FdSelectManager& manager();

private:
  io::FdSelectManager* manager_;
};

}  // namespace os
