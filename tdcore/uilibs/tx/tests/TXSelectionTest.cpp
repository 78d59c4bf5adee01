#include "ToolChild.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

#include "plat/LogCapture.h"
#include "tx/TXWindow.h"

namespace {

using TXSelectionTest = txtest::XTest;

// What a client gets back for one conversion request.
struct Reply {
  bool answered = false;
  Atom property = 0;
  txtest::Peer::Property value;
};

// Asks for a conversion from the peer's window `requestor` and lets the
// layer answer meanwhile.
Reply request(txtest::Peer& peer, Window requestor, Atom selection, Atom target, Atom property) {
  XSync(tx::display, False);
  XConvertSelection(peer.display, selection, target, property, requestor, CurrentTime);
  XSync(peer.display, False);
  Reply reply;
  XEvent e;
  reply.answered = peer.waitFor(
      &e, [requestor](const XEvent& ev) { return ev.type == SelectionNotify && ev.xselection.requestor == requestor; },
      2000, [] { tx::processPendingEvents(); });
  if (reply.answered) {
    reply.property = e.xselection.property;
    if (reply.property != None)
      reply.value = peer.property(requestor, reply.property);
  }
  return reply;
}

// A selection owner in another client, on its own thread: it answers the
// targets it is given (others are refused), or sends its text in INCR
// chunks, or never answers.
class FakeOwner {
public:
  enum class Mode { Answer, Incr, Silent };

  FakeOwner(Atom selectionOf, Mode mode) : mode_(mode) {
    display_ = XOpenDisplay(DisplayString(tx::display));
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    selection_ = selectionOf;
    incr_ = XInternAtom(display_, "INCR", False);
    utf8_ = XInternAtom(display_, "UTF8_STRING", False);
    XSetSelectionOwner(display_, selection_, window_, CurrentTime);
    XSync(display_, False);
  }
  ~FakeOwner() {
    thread_.reset();
    XCloseDisplay(display_);
  }

  void offer(Atom target, Atom type, const std::string& bytes) { offers_[target] = {type, bytes}; }
  void setIncrText(const std::string& text, size_t chunk) {
    incrText_ = text;
    chunk_ = chunk;
  }
  void start() {
    thread_ = std::make_unique<txtest::ClientThread>(display_, [this](const XEvent& e) { handle(e); });
  }

  std::atomic<int> requests{0};
  std::atomic<bool> incrDone{false};
  std::atomic<int> chunksSent{0};

private:
  void handle(const XEvent& e) {
    if (e.type == SelectionRequest) {
      requests++;
      if (mode_ == Mode::Silent)
        return;
      const XSelectionRequestEvent& r = e.xselectionrequest;
      XEvent reply{};
      reply.xselection.type = SelectionNotify;
      reply.xselection.requestor = r.requestor;
      reply.xselection.selection = r.selection;
      reply.xselection.target = r.target;
      reply.xselection.time = r.time;
      reply.xselection.property = None;
      if (mode_ == Mode::Incr && r.target == utf8_) {
        incrRequestor_ = r.requestor;
        incrProperty_ = r.property;
        incrOffset_ = 0;
        XSelectInput(display_, r.requestor, PropertyChangeMask);
        long size = static_cast<long>(incrText_.size());
        XChangeProperty(display_, r.requestor, r.property, incr_, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&size), 1);
        reply.xselection.property = r.property;
      } else if (auto found = offers_.find(r.target); mode_ == Mode::Answer && found != offers_.end()) {
        XChangeProperty(display_, r.requestor, r.property, found->second.first, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(found->second.second.data()),
                        static_cast<int>(found->second.second.size()));
        reply.xselection.property = r.property;
      }
      XSendEvent(display_, r.requestor, False, 0, &reply);
    } else if (e.type == PropertyNotify && e.xproperty.window == incrRequestor_ &&
               e.xproperty.atom == incrProperty_ && e.xproperty.state == PropertyDelete) {
      if (incrOffset_ > incrText_.size()) {
        incrDone = true;  // the empty end marker was taken
        return;
      }
      size_t n = std::min(chunk_, incrText_.size() - incrOffset_);
      XChangeProperty(display_, incrRequestor_, incrProperty_, utf8_, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(incrText_.data() + incrOffset_), static_cast<int>(n));
      chunksSent++;
      incrOffset_ += n ? n : 1;  // past the end once the empty chunk is out
    }
  }

  Mode mode_;
  Display* display_;
  Window window_;
  Atom selection_, incr_, utf8_;
  std::map<Atom, std::pair<Atom, std::string>> offers_;
  std::string incrText_;
  size_t chunk_ = 1;
  Window incrRequestor_ = 0;
  Atom incrProperty_ = 0;
  size_t incrOffset_ = 0;
  std::unique_ptr<txtest::ClientThread> thread_;
};

TEST_F(TXSelectionTest, CopyThenPasteInTheProcessAsksNothingOfTheServer) {
  tx::TXWindow owner(10, 10), reader(10, 10);
  owner.ownPrimaryAndClipboard(5, "hello world", tx::getServerTime());
  EXPECT_TRUE(owner.ownsSelection(XA_PRIMARY));
  EXPECT_TRUE(owner.ownsSelection(tx::atomClipboard()));
  EXPECT_STREQ(owner.selectionText(), "hello");
  unsigned long before = NextRequest(tx::display);
  EXPECT_STREQ(reader.getSelection(tx::atomClipboard()), "hello");
  EXPECT_STREQ(reader.getSelection(XA_PRIMARY), "hello");
  EXPECT_EQ(NextRequest(tx::display), before);
}

// A widget may hand the clipboard text it just read back to the same window
// (the pointer then lies inside the window's own buffer, wiped on release).
TEST_F(TXSelectionTest, OwnTextGivenBackIsKept) {
  tx::TXWindow owner(10, 10);
  owner.setWipeSelectionText(true);
  Time t = tx::getServerTime();
  owner.ownPrimaryAndClipboard(11, "hello world", t);
  const char* own = owner.getSelection(tx::atomClipboard());
  ASSERT_STREQ(own, "hello world");
  owner.ownPrimaryAndClipboard(5, own, t);
  EXPECT_STREQ(owner.selectionText(), "hello");
  owner.ownPrimaryAndClipboard(3, owner.selectionText() + 2, t);
  EXPECT_STREQ(owner.selectionText(), "llo");
}

TEST_F(TXSelectionTest, AnotherWindowOfTheProcessTakesTheSelectionOver) {
  tx::TXWindow first(10, 10), second(10, 10);
  Time t = tx::getServerTime();
  first.ownPrimaryAndClipboard(5, "first", t);
  second.ownSelection(tx::atomClipboard(), t);
  EXPECT_FALSE(first.ownsSelection(tx::atomClipboard()));
  EXPECT_TRUE(first.ownsSelection(XA_PRIMARY));
  EXPECT_TRUE(second.ownsSelection(tx::atomClipboard()));
  EXPECT_EQ(first.selectionText(), std::string("first"));
  EXPECT_EQ(second.getSelection(tx::atomClipboard()), nullptr);  // second has no text
}

TEST_F(TXSelectionTest, OwnershipRefusedByTheServerIsNotRecorded) {
  txtest::Peer peer;
  Window other = XCreateSimpleWindow(peer.display, peer.root, 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(peer.display, tx::atomClipboard(), other, CurrentTime);
  XSync(peer.display, False);
  tx::TXWindow w(10, 10);
  w.ownSelection(tx::atomClipboard(), 1);  // older than the peer's ownership
  EXPECT_FALSE(w.ownsSelection(tx::atomClipboard()));
  EXPECT_EQ(XGetSelectionOwner(tx::display, tx::atomClipboard()), other);
}

TEST_F(TXSelectionTest, OtherClientsGetEveryTarget) {
  tx::TXWindow owner(10, 10);
  Time t = tx::getServerTime();
  owner.ownPrimaryAndClipboard(12, "Grüße 中!", t);  // 12 bytes: all of it
  txtest::Peer peer;
  Window requestor = XCreateSimpleWindow(peer.display, peer.root, 0, 0, 1, 1, 0, 0, 0);
  Atom prop = peer.atom("TD_PASTE");

  Reply targets = request(peer, requestor, tx::atomClipboard(), peer.atom("TARGETS"), prop);
  ASSERT_TRUE(targets.answered);
  EXPECT_EQ(targets.property, prop);
  EXPECT_EQ(targets.value.type, XA_ATOM);
  EXPECT_EQ(targets.value.longs, (std::vector<long>{static_cast<long>(peer.atom("TIMESTAMP")),
                                                     static_cast<long>(peer.atom("UTF8_STRING")),
                                                     static_cast<long>(XA_STRING)}));

  Reply timestamp = request(peer, requestor, tx::atomClipboard(), peer.atom("TIMESTAMP"), prop);
  EXPECT_EQ(timestamp.value.type, XA_INTEGER);
  EXPECT_EQ(timestamp.value.longs, std::vector<long>{static_cast<long>(t)});

  Reply utf8 = request(peer, requestor, tx::atomClipboard(), peer.atom("UTF8_STRING"), prop);
  EXPECT_EQ(utf8.value.type, peer.atom("UTF8_STRING"));
  EXPECT_EQ(utf8.value.format, 8);
  EXPECT_EQ(utf8.value.bytes, "Grüße 中!");

  Reply latin1 = request(peer, requestor, XA_PRIMARY, XA_STRING, prop);
  EXPECT_EQ(latin1.value.type, XA_STRING);
  EXPECT_EQ(latin1.value.bytes, "Gr\xfc\xdf" "e ?!");

  Reply other = request(peer, requestor, tx::atomClipboard(), peer.atom("TEXT"), prop);
  ASSERT_TRUE(other.answered);
  EXPECT_EQ(other.property, static_cast<Atom>(None));
}

TEST_F(TXSelectionTest, RequestWithoutPropertyIsAnsweredOnTheTarget) {
  tx::TXWindow owner(10, 10);
  owner.ownPrimaryAndClipboard(3, "abc", tx::getServerTime());
  txtest::Peer peer;
  Window requestor = XCreateSimpleWindow(peer.display, peer.root, 0, 0, 1, 1, 0, 0, 0);
  Reply reply = request(peer, requestor, tx::atomClipboard(), XA_STRING, None);
  ASSERT_TRUE(reply.answered);
  EXPECT_EQ(reply.property, XA_STRING);
  EXPECT_EQ(reply.value.bytes, "abc");
}

TEST_F(TXSelectionTest, OwnerWithoutTextRefusesTheTextTargets) {
  tx::TXWindow owner(10, 10);
  owner.ownPrimaryAndClipboard(0, nullptr, tx::getServerTime());
  EXPECT_EQ(owner.selectionText(), nullptr);
  txtest::Peer peer;
  Window requestor = XCreateSimpleWindow(peer.display, peer.root, 0, 0, 1, 1, 0, 0, 0);
  Reply reply = request(peer, requestor, tx::atomClipboard(), peer.atom("UTF8_STRING"), peer.atom("P"));
  ASSERT_TRUE(reply.answered);
  EXPECT_EQ(reply.property, static_cast<Atom>(None));
  Reply targets = request(peer, requestor, tx::atomClipboard(), peer.atom("TARGETS"), peer.atom("P"));
  EXPECT_EQ(targets.value.longs.size(), 3u);
}

TEST_F(TXSelectionTest, LostOwnershipIsForgottenAndLaterRequestsRefused) {
  tx::TXWindow owner(10, 10);
  owner.ownPrimaryAndClipboard(4, "mine", tx::getServerTime());
  txtest::Peer peer;
  Window other = XCreateSimpleWindow(peer.display, peer.root, 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(peer.display, tx::atomClipboard(), other, CurrentTime);
  XSync(peer.display, False);
  txtest::sync();
  EXPECT_FALSE(owner.ownsSelection(tx::atomClipboard()));
  EXPECT_TRUE(owner.ownsSelection(XA_PRIMARY));

  // A stale request that still reaches the window is refused.
  XEvent stale{};
  stale.xselectionrequest.type = SelectionRequest;
  stale.xselectionrequest.owner = owner.win();
  stale.xselectionrequest.requestor = other;
  stale.xselectionrequest.selection = tx::atomClipboard();
  stale.xselectionrequest.target = XA_STRING;
  stale.xselectionrequest.property = peer.atom("P");
  XSelectInput(peer.display, other, NoEventMask);
  XSendEvent(peer.display, owner.win(), False, 0, &stale);
  XSync(peer.display, False);
  XEvent e;
  ASSERT_TRUE(peer.waitFor(&e, [](const XEvent& ev) { return ev.type == SelectionNotify; }, 2000,
                           [] { tx::processPendingEvents(); }));
  EXPECT_EQ(e.xselection.property, static_cast<Atom>(None));
  EXPECT_FALSE(peer.property(other, "P").exists());
}

TEST_F(TXSelectionTest, TextGoesToCutBufferZeroAsLatin1) {
  tx::TXWindow owner(10, 10);
  owner.ownPrimaryAndClipboard(10, "Grüße 中", tx::getServerTime());
  XSync(tx::display, False);
  txtest::Peer peer;
  int n = 0;
  char* bytes = XFetchBytes(peer.display, &n);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(std::string(bytes, n), "Gr\xfc\xdf" "e ?");
  XFree(bytes);
  owner.storeCutBuffer(3, "xyz");
  XSync(tx::display, False);
  bytes = XFetchBytes(peer.display, &n);
  EXPECT_EQ(std::string(bytes, n), "xyz");
  XFree(bytes);
}

// A text larger than the server's largest request cannot go to the cut
// buffer; the copy still owns both selections and the process goes on.
TEST_F(TXSelectionTest, TextTooLargeForTheCutBufferIsStillOffered) {
  const long maxBytes = XExtendedMaxRequestSize(tx::display) > 0 ? XExtendedMaxRequestSize(tx::display) * 4
                                                                   : XMaxRequestSize(tx::display) * 4;
  std::string big(static_cast<size_t>(maxBytes) + 4096, 'a');
  tx::TXWindow owner(10, 10);
  owner.ownPrimaryAndClipboard(static_cast<int>(big.size()), big.c_str(), tx::getServerTime());
  XSync(tx::display, False);
  EXPECT_EQ(XGetSelectionOwner(tx::display, XA_PRIMARY), owner.win());
  EXPECT_EQ(std::strlen(owner.getSelection(XA_PRIMARY)), big.size());
}

TEST_F(TXSelectionTest, PastesUtf8FromAnotherClientAndRepairsBadBytes) {
  FakeOwner owner(tx::atomClipboard(), FakeOwner::Mode::Answer);
  owner.offer(tx::atomUtf8String(), tx::atomUtf8String(), "ok \xff end");
  owner.start();
  tx::TXWindow w(10, 10);
  EXPECT_STREQ(w.getSelection(tx::atomClipboard()), "ok \xef\xbf\xbd end");
  EXPECT_EQ(owner.requests, 1);
}

TEST_F(TXSelectionTest, OwnerOfferingOnlyStringIsReadAsLatin1) {
  FakeOwner owner(tx::atomClipboard(), FakeOwner::Mode::Answer);
  owner.offer(XA_STRING, XA_STRING, "Gr\xfc\xdf" "e \x80");
  owner.start();
  tx::TXWindow w(10, 10);
  EXPECT_STREQ(w.getSelection(tx::atomClipboard()), "Grüße €");
  EXPECT_EQ(owner.requests, 2);
}

TEST_F(TXSelectionTest, SilentOwnerTimesOutAfterTheWait) {
  plat::LogCapture capture("TXWindow", 100);
  FakeOwner owner(tx::atomClipboard(), FakeOwner::Mode::Silent);
  owner.start();
  tx::TXWindow w(10, 10);
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(w.convertSelection(tx::atomClipboard(), tx::atomUtf8String(), 150));
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(150));
  EXPECT_LT(waited, std::chrono::milliseconds(1000));
  char line[128];
  snprintf(line, sizeof line, "timed out waiting for CLIPBOARD UTF8_STRING for 0x%lx", w.win());
  EXPECT_TRUE(capture.contains(line));
}

TEST_F(TXSelectionTest, SilentOwnerCostsTwoSecondsAndGivesNoText) {
  FakeOwner owner(tx::atomClipboard(), FakeOwner::Mode::Silent);
  owner.start();
  tx::TXWindow w(10, 10);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(w.getSelection(tx::atomClipboard()), nullptr);
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(2000));
  EXPECT_LT(waited, std::chrono::milliseconds(3000));
}

TEST_F(TXSelectionTest, SelectionWithoutOwnerGivesNoText) {
  txtest::Peer peer;
  Atom unowned = peer.atom("TD_NOBODYS_SELECTION");
  tx::TXWindow w(10, 10);
  EXPECT_EQ(w.getSelection(unowned), nullptr);
}

TEST_F(TXSelectionTest, LargeTransferIsReadAsEmptyAndDrained) {
  plat::LogCapture capture("TXWindow", 30);
  FakeOwner owner(tx::atomClipboard(), FakeOwner::Mode::Incr);
  owner.setIncrText(std::string(1000, 'q'), 300);
  owner.start();
  tx::TXWindow w(10, 10);
  EXPECT_STREQ(w.getSelection(tx::atomClipboard()), "");
  EXPECT_TRUE(capture.contains("Ignoring large selection - replacing with empty string"));
  EXPECT_EQ(w.getPendingIncrProperty(), tx::atomSelectionString());
  // The loop serves the chunks until the owner has sent its end marker.
  EXPECT_TRUE(txtest::pumpUntil([&] { return owner.incrDone.load(); }, 3000));
  EXPECT_EQ(owner.chunksSent, 5);  // four of text and the empty one
  EXPECT_EQ(w.getPendingIncrProperty(), static_cast<Atom>(None));
}

TEST_F(TXSelectionTest, WaitLeavesOtherEventsQueuedForTheLoop) {
  tx::TXWindow w(10, 10);
  txtest::RecordingHandler handler;
  w.setEventHandler(&handler, true);
  txtest::sync();
  txtest::Peer peer;
  XChangeProperty(peer.display, w.win(), peer.atom("TD_OTHER"), XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>("x"), 1);
  XSync(peer.display, False);
  XEvent e;
  EXPECT_FALSE(w.waitForEvent(SelectionNotify, 50, &e));
  EXPECT_TRUE(handler.events.empty());
  tx::processPendingEvents();
  EXPECT_EQ(handler.count(PropertyNotify), 1);
}

TEST_F(TXSelectionTest, RequestorThatVanishesDoesNotEndTheProcess) {
  plat::LogCapture capture("ErrorCatcher", 100);
  tx::TXWindow owner(10, 10);
  owner.ownPrimaryAndClipboard(4, "text", tx::getServerTime());
  XSync(tx::display, False);
  {
    // The window goes before the owner answers.
    txtest::Peer peer;
    Window requestor = XCreateSimpleWindow(peer.display, peer.root, 0, 0, 1, 1, 0, 0, 0);
    XConvertSelection(peer.display, tx::atomClipboard(), tx::atomUtf8String(), peer.atom("P"), requestor,
                      CurrentTime);
    XDestroyWindow(peer.display, requestor);
    XSync(peer.display, False);
    txtest::sync();
  }
  EXPECT_TRUE(capture.contains("BadWindow"));
  capture.clear();
  {
    // The whole client goes.
    auto peer = std::make_unique<txtest::Peer>();
    Window requestor = XCreateSimpleWindow(peer->display, peer->root, 0, 0, 1, 1, 0, 0, 0);
    XConvertSelection(peer->display, XA_PRIMARY, XA_STRING, peer->atom("P"), requestor, CurrentTime);
    XSync(peer->display, False);
    peer.reset();
    txtest::sync();
  }
  EXPECT_TRUE(capture.contains("BadWindow"));
  // Still serving.
  txtest::Peer peer;
  Window requestor = XCreateSimpleWindow(peer.display, peer.root, 0, 0, 1, 1, 0, 0, 0);
  EXPECT_EQ(request(peer, requestor, XA_PRIMARY, XA_STRING, peer.atom("P")).value.bytes, "text");
}

using txtest::XclipChild;

TEST_F(TXSelectionTest, XclipReadsEveryTargetFromTheLayer) {
  tx::TXWindow owner(10, 10);
  owner.ownPrimaryAndClipboard(12, "Grüße 中!", tx::getServerTime());
  EXPECT_EQ(XclipChild({"-o", "-selection", "clipboard", "-t", "UTF8_STRING"}, "").finish(), "Grüße 中!");
  EXPECT_EQ(XclipChild({"-o", "-selection", "primary", "-t", "STRING"}, "").finish(), "Gr\xfc\xdf" "e ?!");
  EXPECT_EQ(XclipChild({"-o", "-selection", "clipboard", "-t", "TARGETS"}, "").finish(),
            "TIMESTAMP\nUTF8_STRING\nSTRING\n");
}

TEST_F(TXSelectionTest, LayerReadsWhatXclipOffers) {
  tx::TXWindow w(10, 10);
  XclipChild xclip({"-quiet", "-i", "-selection", "clipboard"}, "from xclip ü");
  ASSERT_TRUE(txtest::pumpUntil([] {
    Window o = XGetSelectionOwner(tx::display, tx::atomClipboard());
    return o != None && !tx::findWindow(o);
  }));
  EXPECT_STREQ(w.getSelection(tx::atomClipboard()), "from xclip ü");
}

TEST_F(TXSelectionTest, XclipTakingTheClipboardEndsTheLayersOwnership) {
  tx::TXWindow owner(10, 10);
  owner.ownPrimaryAndClipboard(4, "mine", tx::getServerTime());
  XclipChild xclip({"-quiet", "-i", "-selection", "clipboard"}, "theirs");
  ASSERT_TRUE(txtest::pumpUntil([&] { return !owner.ownsSelection(tx::atomClipboard()); }));
  EXPECT_TRUE(owner.ownsSelection(XA_PRIMARY));
  tx::TXWindow reader(10, 10);
  EXPECT_STREQ(reader.getSelection(tx::atomClipboard()), "theirs");
}

}  // namespace
