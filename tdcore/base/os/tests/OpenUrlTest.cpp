/*
 * Tests opening URLs by putting fake opener scripts in a temporary PATH folder and checking what
 * they record. Most calls run in an unprivileged child through asNobody, because a root caller
 * must refuse to start anything. OpenerDir builds the folder. Each recorder writes its argument
 * list to a temporary file and then moves it into place, so waitForFile only ever sees a complete
 * record. The last test calls launchDetached directly.
 */
#include "os/OpenUrl.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ChildTestUtil.h"
#include "plat/LogCapture.h"

namespace {

using testutil::TempDir;

// A PATH folder that an unprivileged child can use, with an output folder it
// may write to.
struct OpenerDir {
  TempDir dir;
  std::string bin = dir.file("bin");
  std::string out = dir.file("out");
  OpenerDir() {
    // The temporary folder must be searchable by the unprivileged child, or it could not reach bin
    // or out.
    chmod(dir.path().c_str(), 0755);
    mkdir(bin.c_str(), 0755);
    // mkdir's mode is reduced by the umask, so chmod sets 0777 again; the child must be able to
    // write its record here.
    mkdir(out.c_str(), 0777);
    chmod(out.c_str(), 0777);
  }
  void addOpener(const std::string& name, const std::string& body) {
    testutil::writeFile(bin + "/" + name, body, 0755);
  }
  void addRecorder(const std::string& name) {
    // The record holds "$0" (the script path as it was run) and then each argument, one per line.
    // Writing to tmp and then renaming makes the named file appear all at once.
    addOpener(name, "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > " + out + "/tmp\n/bin/mv " + out + "/tmp " + out + "/" + name +
                        "\n");
  }
};

TEST(OpenUrl, RootRefusesWithoutStartingAnything) {
  // Runs only when the real or effective uid is 0.
  if (geteuid() != 0 && getuid() != 0)
    GTEST_SKIP() << "needs root";
  OpenerDir openers;
  openers.addRecorder("xdg-open");
  // Keeps the current PATH so it can be restored once the calls are done.
  std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
  setenv("PATH", openers.bin.c_str(), 1);
  plat::LogCapture capture("openUrl", 100);
  EXPECT_FALSE(os::canOpenUrl());
  EXPECT_FALSE(os::openUrl("https://example.invalid/"));
  // PATH is restored before the checks, so a failing check cannot leave it pointing at the
  // temporary folder.
  setenv("PATH", oldPath.c_str(), 1);
  EXPECT_TRUE(capture.contains("Refusing to open url as root: https://example.invalid/"));
  // Waits 100 ms, so a recorder started by mistake would have had time to leave its file.
  usleep(100 * 1000);
  EXPECT_NE(access((openers.out + "/xdg-open").c_str(), F_OK), 0);
}

TEST(OpenUrl, UsesTheFirstOpenerThatStarts) {
  struct Case {
    const char* name;
    std::vector<std::string> installed;  // recorders, except "broken-<name>" (cannot be executed)
    const char* used;                    // null: none works
    const char* args;                    // the recorded arguments after the program
  };
  // The order case expects xdg-open although google-chrome is installed first, so the opener's own
  // order decides, not install order. kfmclient must get "exec" before the URL.
  const Case cases[] = {
      {"only firefox", {"firefox"}, "firefox", "URL\n"},
      {"kfmclient gets exec", {"kfmclient", "firefox"}, "kfmclient", "exec\nURL\n"},
      {"order of the table", {"google-chrome", "xdg-open", "exo-open"}, "xdg-open", "URL\n"},
      {"a failing launch moves on", {"broken-xdg-open", "exo-open"}, "exo-open", "URL\n"},
      {"nothing installed", {}, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    OpenerDir openers;
    for (const std::string& name : c.installed) {
      // The 7-character "broken-" prefix is stripped. The script names an interpreter that does
      // not exist, so executing it fails and openUrl must go on to the next opener.
      if (name.rfind("broken-", 0) == 0)
        openers.addOpener(name.substr(7), "#!/nonexistent/interpreter\n");
      else
        openers.addRecorder(name);
    }
    // The space and query in the URL check that it arrives as one unchanged argument.
    const std::string url = "https://example.invalid/a?b=c d";
    // Return codes 10, 11 and 12 tell which check failed inside the child.
    int rc = testutil::asNobody([&] {
      setenv("PATH", openers.bin.c_str(), 1);
      plat::LogCapture capture("openUrl", 100);
      bool can = os::canOpenUrl();
      bool opened = os::openUrl(url.c_str());
      // canOpenUrl must be true whenever anything is installed, even a broken opener.
      if (can != !c.installed.empty())
        return 10;
      if (opened != (c.used != nullptr))
        return 11;
      if (!capture.contains((opened ? "Opened url: " : "Failed to open url: ") + url))
        return 12;
      return 0;
    });
    EXPECT_EQ(rc, 0) << c.name;
    // With no working opener there is no record to wait for.
    if (!c.used)
      continue;
    std::string recorded = openers.out + "/" + c.used;
    ASSERT_TRUE(testutil::waitForFile(recorded, 5000)) << c.name;
    // Example for kfmclient: "<bin>/kfmclient\nexec\n" followed by the URL and a newline, once the
    // URL placeholder is replaced.
    std::string expected = openers.bin + "/" + c.used + "\n" + c.args;
    expected.replace(expected.find("URL"), 3, url);
    EXPECT_EQ(testutil::readFile(recorded), expected) << c.name;
  }
}

TEST(OpenUrl, ClickedLinksGoToTheOpener) {
  OpenerDir openers;
  openers.addRecorder("xdg-open");
  int rc = testutil::asNobody([&] {
    setenv("PATH", openers.bin.c_str(), 1);
    // The shared LinkCbOpenUrl instance is used through its Markup::LinkCallback interface, as a
    // link click would be.
    plat::Markup::LinkCallback& link = plat::LinkCbOpenUrl::instance();
    link.linkClicked("https://example.invalid/clicked");
    return 0;
  });
  EXPECT_EQ(rc, 0);
  std::string recorded = openers.out + "/xdg-open";
  ASSERT_TRUE(testutil::waitForFile(recorded, 5000));
  EXPECT_EQ(testutil::readFile(recorded), openers.bin + "/xdg-open\nhttps://example.invalid/clicked\n");
}

TEST(OpenUrl, LaunchDetachedStartsTheProgram) {
  TempDir dir;
  std::string marker = dir.file("marker");
  // The shell writes to marker.tmp and then renames it, so waitForFile sees the full text or
  // nothing.
  os::launchDetached({"/bin/sh", "-c", "echo detached > " + marker + ".tmp; mv " + marker + ".tmp " + marker});
  ASSERT_TRUE(testutil::waitForFile(marker, 5000));
  EXPECT_EQ(testutil::readFile(marker), "detached\n");
  // A program that cannot be started must reach the caller as a SystemException.
  EXPECT_THROW(os::launchDetached({"/nonexistent/td-program"}), plat::SystemException);
}

}  // namespace
