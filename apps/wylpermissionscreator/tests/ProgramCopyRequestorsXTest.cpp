// The real program's copy asked for by hostile requestors on the same
// display: a client that asks for a large copy a hundred times and takes a
// piece now and then, one that floods the program with requests and then
// goes, and one that names the program's window or the root as requestor. The program's memory, its answers to the user meanwhile and
// its processor use afterwards are measured from /proc.
#include "ProgramXFixture.h"

#include <atomic>
#include <fstream>
#include <sstream>

namespace {

using namespace apptest;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Under AddressSanitizer freed memory stays resident for a while (its
// quarantine), so the program's resident size measures the sanitizer
// rather than the program; the bound is checked in plain builds only.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kResidentSizeIsTheProgramsOwn = false;
#else
constexpr bool kResidentSizeIsTheProgramsOwn = true;
#endif

long ms(Clock::duration d) { return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count()); }

// The resident size of process pid in KiB (VmRSS), -1 when unknown.
long residentKiB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmRSS:", 0) == 0)
      return std::stol(line.substr(6));
  }
  return -1;
}

// A text box's worth of permissions of at least `bytes` bytes.
std::string largeCopy(size_t bytes) {
  std::string out;
  out.reserve(bytes + 16);
  char item[24];
  for (int i = 0; out.size() < bytes; i++) {
    snprintf(item, sizeof item, "%sq%07d:f", out.empty() ? "" : ",", i);
    out += item;
  }
  return out;
}

// A client of its own on the program's display that asks for the CLIPBOARD
// as a hostile requestor does: many requests without waiting for the
// answers, from windows of its own, taking pieces when it pleases.
class CopyRequestor {
public:
  explicit CopyRequestor(const std::string& displayName) : display_(XOpenDisplay(displayName.c_str())) {
    if (!display_)
      return;
    clipboard_ = XInternAtom(display_, "CLIPBOARD", False);
    incr_ = XInternAtom(display_, "INCR", False);
    targets_[0] = XInternAtom(display_, "UTF8_STRING", False);
    targets_[1] = XA_STRING;
    for (int i = 0; i < kProperties; i++)
      properties_[i] = XInternAtom(display_, ("TD_REQUEST_" + std::to_string(i)).c_str(), False);
  }
  ~CopyRequestor() { close(); }
  CopyRequestor(const CopyRequestor&) = delete;
  CopyRequestor& operator=(const CopyRequestor&) = delete;

  bool ok() const { return display_ != nullptr; }
  // The client goes, with whatever it asked for still unanswered.
  void close() {
    if (display_)
      XCloseDisplay(display_);
    display_ = nullptr;
  }

  Window newWindow() {
    const Window w = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(display_, w, PropertyChangeMask);
    return w;
  }
  // Request n: property n (of a fixed set), as UTF8_STRING or, with
  // asString, as STRING.
  Atom ask(Window from, int n, bool asString = false) {
    const Atom property = properties_[n % kProperties];
    XConvertSelection(display_, clipboard_, targets_[asString ? 1 : 0], property, from, CurrentTime);
    return property;
  }
  // Asks for the answer as `target` in the property named so, on any
  // window it names; answer not awaited.
  void askInto(Window from, const char* property, const char* target) {
    XConvertSelection(display_, clipboard_, XInternAtom(display_, target, False), XInternAtom(display_, property, False),
                      from, CurrentTime);
  }
  void flush() { XFlush(display_); }

  struct Answer {
    Window window;
    Atom property;   // None: refused
    long announced;  // the size of a transfer in pieces, else -1
  };
  // Up to `count` answers, waiting at most `limit` in all.
  std::vector<Answer> answers(size_t count, Clock::duration limit) {
    std::vector<Answer> out;
    XEvent e;
    const auto end = Clock::now() + limit;
    while (out.size() < count && next(&e, end)) {
      if (e.type != SelectionNotify)
        continue;
      Answer a{e.xselection.requestor, e.xselection.property, -1};
      if (a.property != None) {
        const Property p = property(a.window, a.property, 1);
        if (p.type == incr_ && p.format == 32 && p.bytes.size() == sizeof(long))
          a.announced = *reinterpret_cast<const long*>(p.bytes.data());
      }
      out.push_back(a);
    }
    return out;
  }
  // Deletes the properties of all the transfers at once, which asks each
  // for its next piece, and waits up to `limit` for them all: the time a
  // transfer waits for its next request stays short however long each
  // round trip takes. The sizes of the pieces, -1 for one that did not come.
  std::vector<long> takePieces(const std::vector<Answer>& from, Clock::duration limit) {
    for (const Answer& a : from)
      XDeleteProperty(display_, a.window, a.property);
    XFlush(display_);
    std::vector<long> sizes(from.size(), -1);
    size_t missing = from.size();
    XEvent e;
    const auto end = Clock::now() + limit;
    while (missing > 0 && next(&e, end)) {
      if (e.type != PropertyNotify || e.xproperty.state != PropertyNewValue)
        continue;
      for (size_t i = 0; i < from.size(); i++) {
        if (sizes[i] < 0 && from[i].window == e.xproperty.window && from[i].property == e.xproperty.atom) {
          sizes[i] = static_cast<long>(property(from[i].window, from[i].property, 1 << 20).bytes.size());
          missing--;
          break;
        }
      }
    }
    return sizes;
  }
  // Reads and forgets what has arrived.
  void discardEvents() {
    while (XPending(display_)) {
      XEvent e;
      XNextEvent(display_, &e);
    }
  }

private:
  static constexpr int kProperties = 32;

  struct Property {
    Atom type = 0;
    int format = 0;
    std::string bytes;
  };
  Property property(Window w, Atom name, long longs) {
    Property p;
    unsigned char* data = nullptr;
    unsigned long n = 0, after = 0;
    if (XGetWindowProperty(display_, w, name, 0, longs, False, AnyPropertyType, &p.type, &p.format, &n, &after,
                           &data) == Success &&
        data) {
      const size_t unit = p.format == 32 ? sizeof(long) : static_cast<size_t>(p.format / 8);
      p.bytes.assign(reinterpret_cast<char*>(data), n * unit);
    }
    if (data)
      XFree(data);
    return p;
  }
  bool next(XEvent* e, Clock::time_point end) {
    while (!XPending(display_)) {
      if (Clock::now() >= end)
        return false;
      pollfd fd{ConnectionNumber(display_), POLLIN, 0};
      poll(&fd, 1, 10);
    }
    XNextEvent(display_, e);
    return true;
  }

  Display* display_;
  Atom clipboard_ = 0;
  Atom incr_ = 0;
  Atom targets_[2] = {0, 0};
  Atom properties_[kProperties] = {};
};

class ProgramCopyRequestorsXTest : public ProgramXTest {
protected:
  // Starts the program and makes it the owner of a 4 MiB copy: pasted from
  // xclip into the text box and copied from there.
  Started startWithLargeCopy() {
    Started s = startProgram("zqa:f", {"Permissions=zqa:f"});
    if (!s.w)
      return s;
    Display* d = x_->display();
    const Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
    copy_ = largeCopy(size_t(4) << 20);
    x_->setClipboard(copy_);
    EXPECT_TRUE(waitFor([&] {
      const Window o = XGetSelectionOwner(d, clipboard);
      return o != None && o != s.w;
    }));
    click(s.g, "text");
    x_->key(XK_a, true);
    x_->key(XK_v, true);
    x_->key(XK_a, true);
    x_->key(XK_c, true);
    EXPECT_TRUE(waitFor([&] { return XGetSelectionOwner(d, clipboard) == s.w; }, 60s)) << output();
    // Settled: whatever the paste needed for the moment is given back.
    std::this_thread::sleep_for(1s);
    return s;
  }

  std::string copy_;
};

// Requests that name the program's main window or the root window as their
// requestor are refused and logged: the window keeps its WM_PROTOCOLS (so it
// still closes), its title and its other properties; the root's
// RESOURCE_MANAGER is left as it was. Other clients still get the copy.
TEST_F(ProgramCopyRequestorsXTest, RequestsNamingTheProgramsWindowOrTheRootAreRefused) {
  const auto [g, w] = startProgram("zqa:f", {"Permissions=zqa:f"});
  ASSERT_NE(w, 0u) << output();
  Display* d = x_->display();
  // The program owns the clipboard with the text box's text.
  ASSERT_EQ(textBox(g), "zqa:f");
  ASSERT_EQ(XGetSelectionOwner(d, XInternAtom(d, "CLIPBOARD", False)), w);
  const Window root = DefaultRootWindow(d);
  const struct {
    Window window;
    const char* property;
    const char* target;
  } cases[] = {
      {w, "WM_PROTOCOLS", "TARGETS"},       {w, "WM_NAME", "TIMESTAMP"},
      {w, "_NET_WM_NAME", "UTF8_STRING"},   {w, "WM_NAME", "STRING"},
      {root, "RESOURCE_MANAGER", "UTF8_STRING"}, {root, "RESOURCE_MANAGER", "TARGETS"},
  };
  const std::string protocolsBefore = x_->protocols(w);
  ASSERT_NE(protocolsBefore.find("WM_DELETE_WINDOW"), std::string::npos) << protocolsBefore;
  std::vector<std::string> before;
  for (const auto& c : cases)
    before.push_back(x_->rawProperty(c.window, c.property));

  CopyRequestor requestor(x_->name());
  ASSERT_TRUE(requestor.ok());
  for (const auto& c : cases)
    requestor.askInto(c.window, c.property, c.target);
  requestor.flush();
  char ownRefused[96], rootRefused[96];
  snprintf(ownRefused, sizeof ownRefused, "Refused a selection request from 0x%lx: it is a window of this program", w);
  snprintf(rootRefused, sizeof rootRefused, "Refused a selection request from 0x%lx: it is the root window", root);
  auto count = [](const std::string& log, const char* line) {
    int n = 0;
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
      n++;
    return n;
  };
  // Every request refused, each logged.
  EXPECT_TRUE(waitFor([&] {
    const std::string log = output();
    return count(log, ownRefused) == 4 && count(log, rootRefused) == 2;
  }, 5s)) << output();
  EXPECT_EQ(textBox(g), "zqa:f");
  for (size_t i = 0; i < std::size(cases); i++)
    EXPECT_EQ(x_->rawProperty(cases[i].window, cases[i].property), before[i])
        << cases[i].property << " as " << cases[i].target;
  EXPECT_EQ(x_->protocols(w), protocolsBefore);
  EXPECT_EQ(x_->title(w), kTitle);
  // A requestor with a window of its own is served as before.
  const Window own = requestor.newWindow();
  requestor.ask(own, 0);
  requestor.flush();
  const std::vector<CopyRequestor::Answer> answers = requestor.answers(1, 5s);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_NE(answers[0].property, static_cast<Atom>(None));
  x_->close(w);
  EXPECT_EQ(exitStatus(), 0) << output();
}

TEST_F(ProgramCopyRequestorsXTest, HundredRequestsForALargeCopyLeaveTheMemoryAlmostAsItWas) {
  const auto [g, w] = startWithLargeCopy();
  ASSERT_NE(w, 0u) << output();
  const long before = residentKiB(pid_);
  ASSERT_GT(before, 0);
  long most = before;
  auto sample = [&] { most = std::max(most, residentKiB(pid_)); };

  CopyRequestor requestor(x_->name());
  ASSERT_TRUE(requestor.ok());
  std::vector<Window> windows;
  for (int i = 0; i < 10; i++)
    windows.push_back(requestor.newWindow());
  for (int n = 0; n < 100; n++)
    requestor.ask(windows[static_cast<size_t>(n % 10)], n / 10, n % 4 == 3);
  requestor.flush();
  const std::vector<CopyRequestor::Answer> answers = requestor.answers(100, 20s);
  sample();
  ASSERT_EQ(answers.size(), 100u);
  std::vector<CopyRequestor::Answer> started;
  for (const auto& a : answers) {
    if (a.property != None) {
      EXPECT_GE(a.announced, 4l << 20);
      started.push_back(a);
    }
  }
  // Some are served, the rest refused at once.
  EXPECT_GT(started.size(), 0u);
  EXPECT_LT(started.size(), 100u);
  // A piece from each now and then, six times (of the sixteen pieces). On
  // a busy machine the answers to all hundred requests may take longer than
  // the two seconds a transfer waits for its next request: the program then
  // drops the transfers that waited too long (and says so), and serves the
  // others.
  std::vector<CopyRequestor::Answer> alive = started;
  int pieces = 0;
  for (int round = 0; round < 6 && !alive.empty(); round++) {
    const std::vector<long> sizes = requestor.takePieces(alive, 10s);
    std::vector<CopyRequestor::Answer> still;
    for (size_t i = 0; i < alive.size(); i++) {
      if (sizes[i] > 0) {
        pieces++;
        still.push_back(alive[i]);
        continue;
      }
      char dropped[128];
      snprintf(dropped, sizeof dropped, "Stopped sending the selection to 0x%lx: no request for the next piece",
               alive[i].window);
      EXPECT_EQ(sizes[i], -1);
      EXPECT_NE(output().find(dropped), std::string::npos) << output();
    }
    alive = std::move(still);
    sample();
    std::this_thread::sleep_for(250ms);
    sample();
  }
  const long grownKiB = most - before;
  std::printf("%zu of 100 requests for a 4 MiB copy served in pieces, %d pieces taken; resident size %ld KiB "
              "before, grown by %ld KiB at most\n",
              started.size(), pieces, before, grownKiB);
  if (kResidentSizeIsTheProgramsOwn) {
    EXPECT_LE(grownKiB, 16 * 1024);
  }
  // Once it has gone, a well-behaved requestor gets the copy whole.
  requestor.close();
  const std::string got = x_->clipboard();
  EXPECT_EQ(got.size(), copy_.size());
  EXPECT_TRUE(got == copy_);
  x_->close(w);
  EXPECT_EQ(exitStatus(), 0) << output();
}

TEST_F(ProgramCopyRequestorsXTest, AFloodOfRequestsNeitherDelaysTheUserNorOutlivesTheRequestor) {
  const auto [g, w] = startWithLargeCopy();
  ASSERT_NE(w, 0u) << output();
  // 300 new requests a second from a client of its own, never taking a
  // piece, until told to stop; then it goes at once, with a last burst of
  // requests still unanswered.
  std::atomic<bool> stop{false};
  std::atomic<int> sent{0};
  std::thread flood([&] {
    CopyRequestor requestor(x_->name());
    if (!requestor.ok())
      return;
    std::vector<Window> windows;
    for (int i = 0; i < 20; i++)
      windows.push_back(requestor.newWindow());
    auto due = Clock::now();
    for (int n = 0; !stop; n++) {
      requestor.ask(windows[static_cast<size_t>(n) % windows.size()], n, n % 2 == 1);
      requestor.flush();
      requestor.discardEvents();
      sent++;
      due += std::chrono::microseconds(3333);
      std::this_thread::sleep_until(due);
    }
    for (int n = 0; n < 500; n++)
      requestor.ask(windows[static_cast<size_t>(n) % windows.size()], n);
    requestor.flush();
    requestor.close();
  });

  std::this_thread::sleep_for(1s);
  const auto clicked = Clock::now();
  clickAt(g.at("about"));
  Window about = 0;
  waitFor(
      [&] {
        for (Window o : x_->windowsOf(pid_)) {
          if (o != w)
            about = o;
        }
        return about != 0;
      },
      15s);
  const long aboutMs = ms(Clock::now() - clicked);
  std::this_thread::sleep_for(1s);
  stop = true;
  flood.join();
  const auto gone = Clock::now();
  const int requests = sent.load();
  ASSERT_NE(about, 0u) << output();
  EXPECT_LT(aboutMs, 3000);

  // Three seconds after the requestor has gone, the program is idle.
  std::this_thread::sleep_until(gone + 3s);
  const long ticksThen = cpuTicks(pid_);
  std::this_thread::sleep_for(2s);
  const long ticksUsed = cpuTicks(pid_) - ticksThen;
  const long tickMs = 1000 / sysconf(_SC_CLK_TCK);
  std::printf("About opened %ld ms after the click under %d requests at 300 a second; from 3 s to 5 s after the "
              "requestor went the program used %ld ms of processor time\n",
              aboutMs, requests, ticksUsed * tickMs);
  EXPECT_LE(ticksUsed * tickMs, 100);

  x_->focus(about);
  x_->key(XK_Return);
  EXPECT_TRUE(noOtherWindow(w));
  x_->close(w);
  EXPECT_EQ(exitStatus(), 0) << output();
}

}  // namespace
