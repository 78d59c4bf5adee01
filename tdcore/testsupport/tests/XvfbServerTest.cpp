// GoogleTest comes before Xlib, whose macros (None, Bool) break its names.
#include <gtest/gtest.h>

#include "testsupport/XvfbServer.h"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <signal.h>

#include <cstdlib>

namespace {

// Closes the connection at scope end, including when an ASSERT leaves the test early.
struct DisplayCloser {
  void operator()(Display* d) const { XCloseDisplay(d); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// Holds null when the connection fails, so tests can check it with ASSERT_TRUE.
DisplayPtr open(const std::string& name) { return DisplayPtr(XOpenDisplay(name.c_str())); }

TEST(XvfbServer, SharedServerIsStartedOnceAndAcceptsClients) {
  testsupport::XvfbServer& a = testsupport::XvfbServer::shared();
  testsupport::XvfbServer& b = testsupport::XvfbServer::shared();
  // Both calls return the same map entry, so the server is started only once.
  EXPECT_EQ(&a, &b);
  EXPECT_EQ(a.displayName(), ":" + std::to_string(a.displayNumber()));
  DisplayPtr d = open(a.displayName());
  ASSERT_TRUE(d);
  EXPECT_EQ(DisplayWidth(d.get(), 0), 1920);
  EXPECT_EQ(DisplayHeight(d.get(), 0), 1080);
  EXPECT_EQ(DefaultDepth(d.get(), 0), 24);
  EXPECT_TRUE(XShmQueryExtension(d.get()));
}

struct ScreenCase {
  testsupport::XvfbOptions options;
  int depth;
  int visualClass;
  bool shm;
};

TEST(XvfbServer, ScreensOfEachKindHaveTheirDepthVisualAndExtensions) {
  const ScreenCase cases[] = {
      {testsupport::XvfbOptions::depth16(), 16, TrueColor, true},
      {testsupport::XvfbOptions::depth8(), 8, PseudoColor, true},
      {testsupport::XvfbOptions::noShm(), 24, TrueColor, false},
  };
  for (const ScreenCase& c : cases) {
    testsupport::XvfbServer& server = testsupport::XvfbServer::shared(c.options);
    // Each options value has its own server, so its display differs from the default one.
    EXPECT_NE(server.displayName(), testsupport::XvfbServer::shared().displayName());
    DisplayPtr d = open(server.displayName());
    ASSERT_TRUE(d) << server.displayName();
    EXPECT_EQ(DefaultDepth(d.get(), 0), c.depth);
    // At depth 8 the default visual is PseudoColor rather than TrueColor.
    EXPECT_EQ(DefaultVisual(d.get(), 0)->c_class, c.visualClass) << c.depth;
    EXPECT_EQ(static_cast<bool>(XShmQueryExtension(d.get())), c.shm) << c.depth;
  }
}

TEST(XvfbServer, TcpServerTakesClientsOverLoopback) {
  testsupport::XvfbServer& server = testsupport::XvfbServer::shared(testsupport::XvfbOptions::tcp());
  DisplayPtr d = open(server.tcpDisplayName());
  ASSERT_TRUE(d);
  EXPECT_EQ(DefaultDepth(d.get(), 0), 24);
}

TEST(XvfbServer, OwnServerIsKilledWithTheObject) {
  pid_t pid;
  std::string name;
  {
    // A server of its own rather than a shared one, so its destructor runs when this block ends.
    testsupport::XvfbServer server(testsupport::XvfbOptions{320, 200, 24, true, false});
    pid = server.pid();
    name = server.displayName();
    DisplayPtr d = open(name);
    ASSERT_TRUE(d);
    EXPECT_EQ(DisplayWidth(d.get(), 0), 320);
  }
  // A zombie would still accept signal 0, so this failure shows that the process was both killed
  // and reaped.
  EXPECT_NE(kill(pid, 0), 0);  // gone and reaped
  // Nothing listens on the old display after the server is gone.
  EXPECT_FALSE(open(name));
}

TEST(XvfbServer, ExportDisplaySetsTheEnvironment) {
  const char* before = getenv("DISPLAY");
  std::string saved = before ? before : "";
  testsupport::XvfbServer::shared().exportDisplay();
  EXPECT_EQ(std::string(getenv("DISPLAY")), testsupport::XvfbServer::shared().displayName());
  // Restores or removes DISPLAY, so later tests and child programs see what was there before.
  if (before)
    setenv("DISPLAY", saved.c_str(), 1);
  else
    unsetenv("DISPLAY");
}

}  // namespace
