// Pastes into the real program from hostile X clients: an owner that keeps
// a transfer in pieces alive one byte at a time, answers naming the
// window's own properties, forged SelectionNotify events, and a text with
// NUL bytes. The program keeps answering, keeps its window properties, and
// its text box gets a paste whole or not at all.
#include "ProgramXFixture.h"

namespace {

using namespace apptest;
using namespace std::chrono_literals;
using namespace std::string_literals;
using Clock = std::chrono::steady_clock;

using ProgramPasteXTest = ProgramXTest;

// A CLIPBOARD owner on a connection of its own, served by the test's loop:
// it answers every request in pieces (INCR, announcing a megabyte) and
// sends one byte 500 ms after each piece is taken, for as long as it lives.
class TricklingOwner {
public:
  explicit TricklingOwner(const std::string& displayName) : display_(XOpenDisplay(displayName.c_str())) {
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(display_, XInternAtom(display_, "CLIPBOARD", False), window_, CurrentTime);
    XSync(display_, False);
  }
  ~TricklingOwner() { XCloseDisplay(display_); }
  TricklingOwner(const TricklingOwner&) = delete;
  TricklingOwner& operator=(const TricklingOwner&) = delete;

  // Handles what has arrived and sends a piece that is due; waits at most
  // 10 ms for something to happen.
  void serve() {
    pollfd fd{ConnectionNumber(display_), POLLIN, 0};
    poll(&fd, 1, 10);
    while (XPending(display_)) {
      XEvent e;
      XNextEvent(display_, &e);
      if (e.type == SelectionRequest) {
        const XSelectionRequestEvent& r = e.xselectionrequest;
        requests++;
        requestor_ = r.requestor;
        property_ = r.property;
        if (!firstRequest)
          firstRequest = Clock::now();
        XSelectInput(display_, r.requestor, PropertyChangeMask);
        const long size = 1l << 20;
        XChangeProperty(display_, r.requestor, r.property, XInternAtom(display_, "INCR", False), 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&size), 1);
        testsupport::answerSelectionRequest(display_, r, r.property);
      } else if (e.type == PropertyNotify && e.xproperty.window == requestor_ && e.xproperty.atom == property_ &&
                 e.xproperty.state == PropertyDelete) {
        taken++;
        nextPiece_ = Clock::now() + 500ms;
      }
    }
    if (nextPiece_ && Clock::now() >= *nextPiece_) {
      nextPiece_.reset();
      XChangeProperty(display_, requestor_, property_, XInternAtom(display_, "UTF8_STRING", False), 8,
                      PropModeReplace, reinterpret_cast<const unsigned char*>("x"), 1);
      pieces++;
    }
    XFlush(display_);
  }

  std::optional<Clock::time_point> firstRequest;
  // Conversion requests, pieces sent, and deletions of the property seen
  // (requests for the next).
  int requests = 0;
  int pieces = 0;
  int taken = 0;

private:
  Display* display_;
  Window window_;
  Window requestor_ = 0;
  Atom property_ = 0;
  std::optional<Clock::time_point> nextPiece_;
};

// Serves the owner until the program shows a window besides `main` (the
// about box), at most until `limit` after `from`; 0 when none came.
Window serveUntilAnotherWindow(TricklingOwner& owner, X& x, pid_t pid, Window main, Clock::time_point from,
                               Clock::duration limit) {
  while (Clock::now() - from < limit) {
    owner.serve();
    for (Window other : x.windowsOf(pid)) {
      if (other != main)
        return other;
    }
  }
  return 0;
}

// With an owner that trickles its answer, "About" clicked one second into the
// paste opens its box within six seconds; the paste is dropped and the text
// box keeps its text.
TEST_F(ProgramPasteXTest, TricklingOwnerDoesNotHoldTheWindow) {
  const auto [g, w] = startProgram("zqa:f", {"Permissions=zqa:f"});
  ASSERT_NE(w, 0u) << output();
  Point about = g.at("about");
  about = {origin_.x + about.x, origin_.y + about.y};
  Window box = 0;
  Clock::duration opened{};
  {
    TricklingOwner owner(x_->name());
    click(g, "text");
    x_->key(XK_a, true);
    x_->key(XK_v, true);
    const auto asked = Clock::now();
    while (!owner.firstRequest && Clock::now() - asked < 5s)
      owner.serve();
    ASSERT_TRUE(owner.firstRequest) << output();
    while (Clock::now() - *owner.firstRequest < 1s)
      owner.serve();
    x_->click(about);
    const auto clicked = Clock::now();
    box = serveUntilAnotherWindow(owner, *x_, pid_, w, clicked, 10s);
    opened = Clock::now() - clicked;
    std::printf("About box opened %lld ms after the click; the owner sent %d pieces\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(opened).count()),
                owner.pieces);
    // The owner goes on for a while after the box opened: none of its pieces
    // is taken any more.
    const int taken = owner.taken;
    const auto after = Clock::now();
    while (Clock::now() - after < 1500ms)
      owner.serve();
    EXPECT_EQ(owner.taken, taken);
  }
  ASSERT_NE(box, 0u) << output();
  EXPECT_LT(opened, 6s);
  shoot(box, "paste-trickled-about");
  x_->focus(box);
  x_->key(XK_Return);
  EXPECT_TRUE(noOtherWindow(w));
  x_->focus(w);
  EXPECT_EQ(textBox(g), "zqa:f");
  EXPECT_NE(output().find("Selection CLIPBOARD not received: the transfer was not over after"), std::string::npos)
      << output();
  x_->close(w);
  EXPECT_EQ(exitStatus(), 0);
}

// Five Ctrl+V pressed against an owner that trickles its answer, then
// "About" clicked: the first paste is given up after its few seconds, the
// four pressed while it held the window are dropped without a request to
// the owner and logged once, and the box opens well before the five pastes'
// 15 s. A press after the window answered again pastes from a good owner.
TEST_F(ProgramPasteXTest, PastesPressedWhileATrickledPasteHeldTheWindowAreDropped) {
  const auto [g, w] = startProgram("zqa:f", {"Permissions=zqa:f"});
  ASSERT_NE(w, 0u) << output();
  Point about = g.at("about");
  about = {origin_.x + about.x, origin_.y + about.y};
  Window box = 0;
  Clock::duration opened{};
  int requests = 0;
  {
    TricklingOwner owner(x_->name());
    click(g, "text");
    x_->key(XK_a, true);
    const auto pressed = Clock::now();
    for (int i = 0; i < 5; i++)
      x_->key(XK_v, true);
    x_->click(about);
    box = serveUntilAnotherWindow(owner, *x_, pid_, w, pressed, 20s);
    opened = Clock::now() - pressed;
    // Whatever the window still had queued has been handled by now.
    const auto after = Clock::now();
    while (Clock::now() - after < 1s)
      owner.serve();
    requests = owner.requests;
  }
  std::printf("About box opened %lld ms after five Ctrl+V against a trickling owner, which had %d requests\n",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(opened).count()),
              requests);
  ASSERT_NE(box, 0u) << output();
  EXPECT_LT(opened, 8s);
  EXPECT_EQ(requests, 1);
  x_->focus(box);
  x_->key(XK_Return);
  EXPECT_TRUE(noOtherWindow(w));
  const std::string dropped = "Pastes asked for while a paste held the window are dropped";
  const std::string log = output();
  const size_t first = log.find(dropped);
  EXPECT_NE(first, std::string::npos) << log;
  EXPECT_EQ(log.find(dropped, first + 1), std::string::npos) << log;
  // Pressed after the window answered again: pasted.
  x_->focus(w);
  typeText(g, "bob:v");
  EXPECT_EQ(textBox(g), "bob:v");
  x_->close(w);
  EXPECT_EQ(exitStatus(), 0);
}

// A forged SelectionNotify, outside a paste or as the answer to one, naming
// the window's WM_PROTOCOLS or WM_NAME, leaves them as they are: closing
// through WM_DELETE_WINDOW still works.
TEST_F(ProgramPasteXTest, ForgedAnswersLeaveTheWindowsPropertiesAlone) {
  const auto [g, w] = startProgram("zqa:f", {"Permissions=zqa:f"});
  ASSERT_NE(w, 0u) << output();
  Display* d = x_->display();
  const std::string before = x_->protocols(w);
  ASSERT_NE(before.find("WM_DELETE_WINDOW"), std::string::npos) << before;
  auto notify = [&](Window requestor, Atom selection, Atom target, const char* property) {
    XEvent e{};
    e.xselection.type = SelectionNotify;
    e.xselection.requestor = requestor;
    e.xselection.selection = selection;
    e.xselection.target = target;
    e.xselection.property = XInternAtom(d, property, False);
    e.xselection.time = CurrentTime;
    XSendEvent(d, requestor, False, 0, &e);
    XSync(d, False);
  };
  const Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
  const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  // Nobody asked.
  for (const char* property : {"WM_PROTOCOLS", "WM_NAME"})
    notify(w, clipboard, utf8, property);
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(x_->protocols(w), before);
  EXPECT_EQ(x_->title(w), kTitle);

  // The answers to a paste name WM_PROTOCOLS (for UTF8_STRING, then STRING).
  const Window owner = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(d, clipboard, owner, CurrentTime);
  XSync(d, False);
  click(g, "text");
  x_->key(XK_a, true);
  x_->key(XK_v, true);
  int answered = 0;
  waitFor([&] {
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == SelectionRequest) {
        notify(e.xselectionrequest.requestor, e.xselectionrequest.selection, e.xselectionrequest.target,
               "WM_PROTOCOLS");
        answered++;
      }
    }
    return answered == 2;
  }, 5s);
  EXPECT_EQ(answered, 2);
  XDestroyWindow(d, owner);
  XSync(d, False);
  EXPECT_TRUE(waitFor([&] { return output().find("names the property WM_PROTOCOLS") != std::string::npos; }, 3s))
      << output();
  EXPECT_EQ(x_->protocols(w), before);
  EXPECT_EQ(x_->title(w), kTitle);
  EXPECT_EQ(textBox(g), "zqa:f");
  x_->close(w);
  EXPECT_EQ(exitStatus(), 0);
}

// NUL bytes in a pasted text are left out like the other control
// characters; what follows them is kept.
TEST_F(ProgramPasteXTest, NulBytesInAPasteAreLeftOutAndTheRestKept) {
  const auto [g, w] = startProgram("zqa:f", {"Permissions=zqa:f"});
  ASSERT_NE(w, 0u) << output();
  typeText(g, "alice:f\0,bob:v\0"s);
  EXPECT_EQ(textBox(g), "alice:f,bob:v");
  x_->close(w);
  EXPECT_EQ(exitStatus(), 0);
}

}  // namespace
