// The fixture of the tests that run the real program on a test Xvfb and
// drive it with XTest clicks and keys: the program started in a sandbox of
// its own, its windows found by title and process, the controls' places
// taken from the same dialog built headless with the same settings, and the
// clipboard read and set through xclip.
//
// GoogleTest and the element layer come before Xlib, whose macros break
// their names.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "DialogTestUtil.h"
#include "ProgramPictures.h"
#include "ProgramRunUtil.h"
#include "StandinServerUtil.h"
#include "loc/Localize.h"
#include "plat/Configuration.h"
#include "plat/DisplayScale.h"
#include "zoz/MuLayout.h"
#include "product/tests/Sandbox.h"
#include "testsupport/Screenshot.h"
#include "testsupport/SelectionReply.h"
#include "testsupport/XvfbServer.h"
#include "zoz/MuAboutDialog.h"
#include "zoz/MuButtonBar.h"
#include "zoz/MuMessageBox.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace apptest {

using namespace std::chrono_literals;
using product::testing::makeTempDir;
using product::testing::removeTree;
using product::testing::writeFile;

inline const char* const kTitle = "WYL Permissions Creator";

// The processor time process pid has used, user and system, in clock ticks.
inline long cpuTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t end = all.rfind(')');
  if (end == std::string::npos)
    return -1;
  // After the command come the state (field 3) ... utime (14) and stime (15).
  std::istringstream fields(all.substr(end + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; i++) {
    if (i == 14)
      utime = std::stol(field);
    else if (i == 15)
      stime = std::stol(field);
  }
  return utime + stime;
}

struct Point {
  int x = 0;
  int y = 0;
};

// Where the controls of the main dialog are, relative to its window.
struct Geometry {
  std::map<std::string, Point> centres;
  Point at(const std::string& name) const {
    auto i = centres.find(name);
    if (i == centres.end()) {
      ADD_FAILURE() << "no control " << name;
      return {};
    }
    return i->second;
  }
};

inline Point centreOf(zoz::MuElement* element) {
  const zoz::Point pos = element->getAbsolutePos();
  const zoz::Size size = element->getSize();
  return {pos.x + size.x / 2, pos.y + size.y / 2};
}

// The dialog built headless with `permissions` and the same locale, text
// size and mode as the program will have.
inline Geometry measure(const char* permissions, int display, const char* locale, int textSize) {
  loc::Localize::instance().init({});
  plat::Configuration::global().setParam("Locale", locale, plat::kPriorityPreference);
  plat::textSizeFactor.setInt(textSize, plat::kPriorityPreference);
  Geometry g;
  {
    apptest::DialogSetup setup(permissions, display);
    wylpermissionscreator::PermissionsDialog& d = *setup.dialog;
    g.centres["first"] = centreOf(d.getFirstButton());
    g.centres["second"] = centreOf(d.getSecondButton());
    g.centres["text"] = centreOf(d.getPermissionText());
    g.centres["about"] = centreOf(d.getAboutLink());
    // The choice's arrow button, at its right end.
    const zoz::Point choice = d.getSchemeChoice()->getAbsolutePos();
    const zoz::Size choiceSize = d.getSchemeChoice()->getSize();
    g.centres["scheme"] = {choice.x + choiceSize.x - 8, choice.y + choiceSize.y / 2};
    for (const char* id : {"add", "remove"}) {
      if (zoz::MuElement* b = d.getButtons()->find(id))
        g.centres[id] = centreOf(b);
    }
  }
  plat::textSizeFactor.unsetParam(plat::kPriorityPreference, false);
  plat::Configuration::global().setParam("Locale", "en", plat::kPriorityPreference);
  return g;
}

// The centre of the button `flag` (zoz::MuButtonBar) in the message box
// that shows `message` with `flags`, relative to the box's window: the box
// built headless in English, as the program builds it.
inline Point buttonOfBox(const std::string& message, uint32_t flags, uint32_t flag) {
  loc::Localize::instance().init({});
  plat::Configuration::global().setParam("Locale", "en", plat::kPriorityPreference);
  apptest::DialogSetup setup("");
  zoz::MuMessageBox box(message.c_str(), flags, nullptr, nullptr, true, nullptr);
  box.dialog()->setShown(true);
  return centreOf(box.buttons()->getElement(flag, nullptr));
}

class X {
public:
  explicit X(const testsupport::XvfbServer& server) : name_(server.displayName()) {
    display_ = XOpenDisplay(name_.c_str());
    // The program's windows come and go while the test looks at them.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  }
  ~X() {
    if (display_)
      XCloseDisplay(display_);
  }
  X(const X&) = delete;
  X& operator=(const X&) = delete;

  Display* display() const { return display_; }
  const std::string& name() const { return name_; }

  // The viewable top-level windows of process `pid` (by _NET_WM_PID; any
  // process for pid 0).
  std::vector<Window> windowsOf(pid_t pid) {
    std::vector<Window> out;
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count);
    for (unsigned i = 0; i < count; i++) {
      XWindowAttributes a;
      if (!XGetWindowAttributes(display_, children[i], &a) || a.map_state != IsViewable)
        continue;
      std::vector<long> p = cardinals(children[i], "_NET_WM_PID");
      if (pid == 0 || (!p.empty() && p[0] == pid))
        out.push_back(children[i]);
    }
    if (children)
      XFree(children);
    return out;
  }
  std::string title(Window w) {
    char* name = nullptr;
    std::string out;
    if (XFetchName(display_, w, &name) && name) {
      out = name;
      XFree(name);
    }
    return out;
  }
  std::vector<long> cardinals(Window w, const char* property) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::vector<long> out;
    if (XGetWindowProperty(display_, w, XInternAtom(display_, property, False), 0, 1 << 20, False,
                           XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
        data && format == 32) {
      const long* values = reinterpret_cast<const long*>(data);
      out.assign(values, values + count);
    }
    if (data)
      XFree(data);
    return out;
  }
  // The window's WM_PROTOCOLS by name, separated by spaces.
  std::string protocols(Window w) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::string out;
    if (XGetWindowProperty(display_, w, XInternAtom(display_, "WM_PROTOCOLS", False), 0, 64, False, XA_ATOM, &type,
                           &format, &count, &after, &data) == Success &&
        data && format == 32) {
      for (unsigned long i = 0; i < count; i++) {
        char* name = XGetAtomName(display_, static_cast<Atom>(reinterpret_cast<long*>(data)[i]));
        out += (out.empty() ? "" : " ") + std::string(name ? name : "?");
        if (name)
          XFree(name);
      }
    }
    if (data)
      XFree(data);
    return out;
  }
  // A property of any type as its raw bytes (format-32 items as longs),
  // prefixed by its type and format; empty when the window has none.
  std::string rawProperty(Window w, const char* name) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string out;
    if (XGetWindowProperty(display_, w, XInternAtom(display_, name, False), 0, 1 << 20, False, AnyPropertyType,
                           &type, &format, &count, &after, &data) == Success &&
        type != None) {
      const size_t unit = format == 32 ? sizeof(long) : static_cast<size_t>(format / 8);
      out = std::to_string(type) + "/" + std::to_string(format) + ":" +
            std::string(reinterpret_cast<char*>(data), data ? count * unit : 0);
    }
    if (data)
      XFree(data);
    return out;
  }
  Point origin(Window w) {
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(display_, w, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    return {x, y};
  }
  void click(Point at) {
    XTestFakeMotionEvent(display_, -1, at.x, at.y, 0);
    XTestFakeButtonEvent(display_, 1, True, 0);
    XTestFakeButtonEvent(display_, 1, False, 0);
    XSync(display_, False);
  }
  void key(KeySym sym, bool control = false) {
    const KeyCode ctrl = XKeysymToKeycode(display_, XK_Control_L);
    const KeyCode code = XKeysymToKeycode(display_, sym);
    if (control)
      XTestFakeKeyEvent(display_, ctrl, True, 0);
    XTestFakeKeyEvent(display_, code, True, 0);
    XTestFakeKeyEvent(display_, code, False, 0);
    if (control)
      XTestFakeKeyEvent(display_, ctrl, False, 0);
    XSync(display_, False);
  }
  void focus(Window w) {
    XSetInputFocus(display_, w, RevertToParent, CurrentTime);
    XSync(display_, False);
  }
  // What a window manager sends when the user closes the window.
  void close(Window w) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, w, False, NoEventMask, &e);
    XSync(display_, False);
  }
  // The clipboard through xclip.
  std::string clipboard() {
    std::string out;
    FILE* p = popen(("DISPLAY=" + name_ + " xclip -o -selection clipboard 2>/dev/null").c_str(), "r");
    if (!p)
      return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
      out.append(buf, n);
    pclose(p);
    return out;
  }
  void setClipboard(const std::string& text) {
    // xclip serves the selection from the background until someone else
    // owns it (or the test server ends). Its child may take the selection a
    // moment after xclip returns: the text is set once the owner changed.
    const Atom clipboard = XInternAtom(display_, "CLIPBOARD", False);
    const Window before = XGetSelectionOwner(display_, clipboard);
    FILE* p = popen(("DISPLAY=" + name_ + " xclip -i -selection clipboard >/dev/null 2>&1").c_str(), "w");
    ASSERT_NE(p, nullptr);
    fwrite(text.data(), 1, text.size(), p);
    pclose(p);
    for (int i = 0; i < 200; i++) {
      const Window now = XGetSelectionOwner(display_, clipboard);
      if (now != None && now != before)
        return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "xclip did not take the clipboard";
  }

private:
  std::string name_;
  Display* display_ = nullptr;
};

inline bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = 10s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (condition())
      return true;
    std::this_thread::sleep_for(20ms);
  }
  return condition();
}

class ProgramXTest : public ::testing::Test {
protected:
  // The test server's screen; a suite about screen sizes asks for its own.
  virtual testsupport::XvfbOptions serverOptions() const { return {}; }

  void SetUp() override {
    server_ = &testsupport::XvfbServer::shared(serverOptions());
    x_ = std::make_unique<X>(*server_);
    ASSERT_NE(x_->display(), nullptr);
    int event, error, major, minor;
    ASSERT_TRUE(XTestQueryExtension(x_->display(), &event, &error, &major, &minor));
    root_ = makeTempDir("wpc-x");
    ASSERT_FALSE(root_.empty());
    for (const char* dir : {"/bin", "/home", "/state", "/server", "/shots"})
      std::filesystem::create_directories(root_ + dir);
    program_ = root_ + "/bin/wylpermissionscreator";
    std::filesystem::copy_file(TD_PROGRAM, program_);
    std::filesystem::permissions(program_, std::filesystem::perms(0755));
    apptest::installStandinServer(root_ + "/server/Xwyl");
    // The headless measurements find the stand-in as the program will.
    savedPath_ = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", (root_ + "/server:/usr/bin:/bin").c_str(), 1);
    setenv("WYL_STANDIN_DIR", (root_ + "/state").c_str(), 1);
  }
  void TearDown() override {
    stop();
    setenv("PATH", savedPath_.c_str(), 1);
    unsetenv("WYL_STANDIN_DIR");
    x_.reset();
    removeTree(root_);
  }

  void setState(const char* file, const std::string& text) { writeFile(root_ + "/state/" + file, text); }
  std::string state(const char* file) { return apptest::standinFile(root_ + "/state/" + file); }

  // The program's environment: its private home, the stand-in server and,
  // with a display, the test's X server.
  std::vector<std::string> programEnv(bool withDisplay = true) const {
    std::vector<std::string> env = {"HOME=" + root_ + "/home", "PATH=" + root_ + "/server:/usr/bin:/bin",
                                    "LANG=C", "WYL_STANDIN_DIR=" + root_ + "/state"};
    if (withDisplay)
      env.push_back("DISPLAY=" + x_->name());
    return env;
  }

  // Starts the program with the arguments; its standard error is kept.
  void start(const std::vector<std::string>& args, bool withDisplay = true) {
    startWith(args, programEnv(withDisplay), [this] {
      return !std::filesystem::exists("/etc/wyl") ||
             product::testing::enterPrivateMounts({{root_ + "/home", "/etc/wyl"}});
    });
  }

  // Starts the program with the arguments and environment in a child that
  // first runs `prepare` (the child ends with status 126 when it fails);
  // its standard error is kept.
  void startWith(const std::vector<std::string>& args, const std::vector<std::string>& env,
                 const std::function<bool()>& prepare) {
    int err[2];
    ASSERT_EQ(pipe(err), 0);
    fflush(stdout);
    fflush(stderr);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(err[1], 2);
      dup2(err[1], 1);
      if (!prepare())
        _exit(126);
      apptest::execProgram(program_, args, env);
    }
    close(err[1]);
    err_ = err[0];
    fcntl(err_, F_SETFL, O_NONBLOCK);
  }
  // The program's output so far.
  std::string output() {
    char buf[4096];
    ssize_t n;
    while (err_ >= 0 && (n = read(err_, buf, sizeof buf)) > 0)
      output_.append(buf, static_cast<size_t>(n));
    return output_;
  }
  // Its exit status once it has ended (within `limit`), else nullopt.
  std::optional<int> exitStatus(std::chrono::milliseconds limit = 10s) {
    if (pid_ <= 0)
      return status_;
    int status = 0;
    const bool ended = waitFor([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, limit);
    if (!ended)
      return std::nullopt;
    output();
    pid_ = -1;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return status_;
  }
  void stop() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
    if (err_ >= 0) {
      close(err_);
      err_ = -1;
    }
  }

  // The dialog measured headless as the program will show it, and the
  // program's main window (0 when none appeared).
  struct Started {
    Geometry g;
    Window w = 0;
  };
  // Starts the program with `args` after measuring its dialog with
  // `permissions` in the locale and text size the arguments ask for.
  Started startProgram(const char* permissions, const std::vector<std::string>& args, const char* locale = "en",
                       int textSize = 100) {
    Started s;
    s.g = measure(permissions, -1, locale, textSize);
    start(args);
    s.w = mainWindow();
    return s;
  }
  // The live mode against the stand-in server on display 7, which holds
  // `value`: measured, the record of the server's runs emptied, started
  // (in the language `locale`).
  Started startLive(const std::string& value, const char* locale = "en") {
    setState("state", value);
    Started s;
    s.g = measure(nullptr, 7, locale, 100);
    setState("runs", "");
    std::vector<std::string> args = {"UpdateConfigOnDisplay=7"};
    if (std::string(locale) != "en")
      args.push_back(std::string("Locale=") + locale);
    start(args);
    s.w = mainWindow();
    return s;
  }

  // The main window, once it is shown and has settled.
  Window mainWindow() {
    Window found = 0;
    waitFor([&] {
      for (Window w : x_->windowsOf(pid_)) {
        if (x_->title(w) == kTitle)
          found = w;
      }
      return found != 0;
    });
    if (found) {
      std::this_thread::sleep_for(300ms);
      origin_ = x_->origin(found);
      x_->focus(found);
    }
    return found;
  }
  // A shown window of the program other than `except`.
  Window otherWindow(Window except) {
    Window found = 0;
    waitFor([&] {
      for (Window w : x_->windowsOf(pid_)) {
        if (w != except)
          found = w;
      }
      return found != 0;
    });
    if (found)
      std::this_thread::sleep_for(300ms);
    return found;
  }
  // Clicks the control `name` of the main window `main` and waits for the
  // window that opens beside it, saved as the screenshot `shot`; 0 when
  // none opened.
  Window openFrom(Window main, const Geometry& g, const std::string& name, const std::string& shot) {
    click(g, name);
    const Window opened = otherWindow(main);
    if (opened)
      shoot(opened, shot);
    return opened;
  }
  // Live mode on display 7 with a first read that fails: the message box
  // (not the main window) is shot and answered with Return, and the program
  // ends with 0.
  void expectReadFailedMessage(const std::string& shot) {
    start({"UpdateConfigOnDisplay=7"});
    const Window box = otherWindow(0);
    ASSERT_NE(box, 0u) << output();
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(x_->display(), box, &a));
    EXPECT_LT(a.height, 300);  // the message, not the main window
    shoot(box, shot);
    x_->focus(box);
    x_->key(XK_Return);
    EXPECT_EQ(exitStatus(), 0) << output();
  }
  bool noOtherWindow(Window except) {
    return waitFor([&] {
      for (Window w : x_->windowsOf(pid_)) {
        if (w != except)
          return false;
      }
      return true;
    });
  }

  // Adds the user `name` (lower-case letters and digits) through the
  // System scheme's add dialog, typed and accepted with Return.
  void addUser(Window main, const Geometry& g, const std::string& name) {
    click(g, "add");
    const Window add = otherWindow(main);
    ASSERT_NE(add, 0u) << "no add dialog";
    x_->focus(add);
    for (char c : name)
      x_->key(XStringToKeysym(std::string(1, c).c_str()));
    x_->key(XK_Return);
    ASSERT_TRUE(noOtherWindow(main));
    x_->focus(main);
  }
  // Chooses the single sign-on scheme, the second item of the scheme
  // choice's list, which opens under it.
  void chooseCloudScheme(Window main, const Geometry& g) {
    click(g, "scheme");
    Window items = 0;
    waitFor([&] {
      for (Window other : x_->windowsOf(0))
        items = other != main ? other : items;
      return items != 0;
    });
    ASSERT_NE(items, 0u);
    XWindowAttributes list;
    ASSERT_TRUE(XGetWindowAttributes(x_->display(), items, &list));
    const Point at = x_->origin(items);
    x_->click({at.x + list.width / 2, at.y + list.height * 3 / 4});
    ASSERT_TRUE(noOtherWindow(main));
  }

  void click(const Geometry& g, const std::string& name) { clickAt(g.at(name)); }
  void clickAt(Point p) {
    x_->click({origin_.x + p.x, origin_.y + p.y});
    std::this_thread::sleep_for(150ms);
  }
  // The text box's text: selected and copied to the clipboard.
  std::string textBox(const Geometry& g) {
    click(g, "text");
    x_->key(XK_a, true);
    x_->key(XK_c, true);
    std::string text;
    waitFor([&] { return !(text = x_->clipboard()).empty(); }, 3s);
    return text;
  }
  // Replaces the text box's text by pasting.
  void typeText(const Geometry& g, const std::string& text) {
    x_->setClipboard(text);
    click(g, "text");
    x_->key(XK_a, true);
    x_->key(XK_v, true);
    std::this_thread::sleep_for(200ms);
  }
  // Text mode both ways: `typed` into the text box, "Refresh Users &
  // Groups", "Refresh Parameter"; the text box then.
  std::string throughEditor(const Geometry& g, const std::string& typed) {
    typeText(g, typed);
    click(g, "second");
    click(g, "first");
    return textBox(g);
  }
  std::string shoot(Window w, const std::string& name) {
    return testsupport::saveWindowPng(x_->display(), w, "Program-" + name);
  }

  testsupport::XvfbServer* server_ = nullptr;
  std::unique_ptr<X> x_;
  std::string root_;
  std::string program_;
  std::string savedPath_;
  pid_t pid_ = -1;
  int err_ = -1;
  std::string output_;
  std::optional<int> status_;
  Point origin_;
};

}  // namespace apptest
