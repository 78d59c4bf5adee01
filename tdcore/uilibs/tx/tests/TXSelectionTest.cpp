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
#include "plat/Timer.h"
#include "plat/Utf8.h"
#include "testsupport/SelectionReply.h"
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
  // The owner goes silent after sending that many pieces.
  void stopAfterChunks(int chunks) { stopAfter_ = chunks; }
  // The size the INCR property announces (the text's size by default).
  void announce(long size) { announced_ = size; }
  // The answer to a request comes that much later.
  void delayReplies(int ms) { replyDelayMs_ = ms; }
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
      if (replyDelayMs_)
        std::this_thread::sleep_for(std::chrono::milliseconds(replyDelayMs_));
      const XSelectionRequestEvent& r = e.xselectionrequest;
      Atom answered = None;
      if (mode_ == Mode::Incr && r.target == utf8_) {
        incrRequestor_ = r.requestor;
        incrProperty_ = r.property;
        incrOffset_ = 0;
        XSelectInput(display_, r.requestor, PropertyChangeMask);
        long size = announced_ >= 0 ? announced_ : static_cast<long>(incrText_.size());
        XChangeProperty(display_, r.requestor, r.property, incr_, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&size), 1);
        answered = r.property;
      } else if (auto found = offers_.find(r.target); mode_ == Mode::Answer && found != offers_.end()) {
        XChangeProperty(display_, r.requestor, r.property, found->second.first, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(found->second.second.data()),
                        static_cast<int>(found->second.second.size()));
        answered = r.property;
      }
      testsupport::answerSelectionRequest(display_, r, answered);
    } else if (e.type == PropertyNotify && e.xproperty.window == incrRequestor_ &&
               e.xproperty.atom == incrProperty_ && e.xproperty.state == PropertyDelete) {
      if (incrOffset_ > incrText_.size()) {
        incrDone = true;  // the empty end marker was taken
        return;
      }
      if (stopAfter_ >= 0 && chunksSent >= stopAfter_)
        return;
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
  int stopAfter_ = -1;
  long announced_ = -1;
  int replyDelayMs_ = 0;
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
  // The wait asked for, not the one a paste has.
  tx::SelectionLimits limits;
  limits.pieceWaitMs = limits.receiveMs = 10000;
  txtest::SelectionLimitsScope scope(limits);
  plat::LogCapture capture("TXWindow", 100);
  FakeOwner owner(tx::atomClipboard(), FakeOwner::Mode::Silent);
  owner.start();
  tx::TXWindow w(10, 10);
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(w.convertSelection(tx::atomClipboard(), tx::atomUtf8String(), 150));
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(150));
  EXPECT_LT(waited, std::chrono::milliseconds(limits.pieceWaitMs / 2));
  char line[128];
  snprintf(line, sizeof line, "timed out waiting for CLIPBOARD UTF8_STRING for 0x%lx", w.win());
  EXPECT_TRUE(capture.contains(line));
}

// Two requests (UTF8_STRING, then STRING), each given its whole wait of a
// second.
TEST_F(TXSelectionTest, SilentOwnerCostsTwoSecondsAndGivesNoText) {
  FakeOwner owner(tx::atomClipboard(), FakeOwner::Mode::Silent);
  owner.start();
  tx::TXWindow w(10, 10);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(w.getSelection(tx::atomClipboard()), nullptr);
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(2000));
  EXPECT_LT(waited, std::chrono::milliseconds(6000));
  EXPECT_TRUE(txtest::pumpUntil([&] { return owner.requests == 2; }));
  txtest::pumpUntil([] { return false; }, 300);
  EXPECT_EQ(owner.requests, 2);
}

// Pastes the user asked for while a paste held the window waited behind it.
// Once that paste is given up for its time (no answer, or no piece, in
// time), those asked for before its end are dropped at once, without a
// request to the owner, and logged once for all; a paste asked for after
// its end, or without a time of the user's, is made. A paste refused at
// once was not given up for its time and drops nothing.
TEST_F(TXSelectionTest, PastesAskedForBeforeAPasteWasGivenUpAreDroppedAndLoggedOnce) {
  struct Case {
    const char* name;
    FakeOwner::Mode mode;
    int stopAfter;
    bool givenUp;
  };
  const Case cases[] = {
      {"owner never answers", FakeOwner::Mode::Silent, -1, true},
      {"owner stops sending pieces", FakeOwner::Mode::Incr, 1, true},
      {"owner refuses", FakeOwner::Mode::Answer, -1, false},
  };
  const std::string dropped = "Pastes asked for while a paste held the window are dropped";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::LogCapture capture("TXWindow", 0);
    tx::TXWindow w(10, 10);
    // The time of the user's first key; the others came before the first
    // paste ended, at the same time or earlier.
    const Time asked = tx::getServerTime();
    {
      FakeOwner held(tx::atomClipboard(), c.mode);
      held.setIncrText(std::string(10000, 'q'), 1000);
      held.stopAfterChunks(c.stopAfter);
      held.start();
      EXPECT_EQ(w.getSelection(tx::atomClipboard(), nullptr, asked), nullptr);
      EXPECT_GE(held.requests, 1);
    }
    FakeOwner good(tx::atomClipboard(), FakeOwner::Mode::Answer);
    good.offer(tx::atomUtf8String(), tx::atomUtf8String(), "pasted");
    good.start();
    for (Time queued : {asked, asked - 1, asked}) {
      const auto start = std::chrono::steady_clock::now();
      size_t length = 99;
      const char* text = w.getSelection(tx::atomClipboard(), &length, queued);
      if (c.givenUp) {
        EXPECT_EQ(text, nullptr);
        EXPECT_EQ(length, 0u);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
      } else {
        EXPECT_STREQ(text, "pasted");
      }
    }
    EXPECT_EQ(good.requests, c.givenUp ? 0 : 3);
    int lines = 0;
    for (const std::string& line : capture.texts())
      lines += line.find(dropped) != std::string::npos;
    EXPECT_EQ(lines, c.givenUp ? 1 : 0) << ::testing::PrintToString(capture.texts());
    // Without a time of the user's, and asked for after the end: made.
    EXPECT_STREQ(w.getSelection(tx::atomClipboard(), nullptr, CurrentTime), "pasted");
    EXPECT_STREQ(w.getSelection(tx::atomClipboard(), nullptr, tx::getServerTime()), "pasted");
  }
}

TEST_F(TXSelectionTest, SelectionWithoutOwnerGivesNoText) {
  txtest::Peer peer;
  Atom unowned = peer.atom("TD_NOBODYS_SELECTION");
  tx::TXWindow w(10, 10);
  EXPECT_EQ(w.getSelection(unowned), nullptr);
}

TEST_F(TXSelectionTest, TransferInPiecesArrivesWholeWithCharactersSplitAcrossPieces) {
  // 999-byte pieces cut most of the two-byte characters in two.
  std::string text;
  for (int i = 0; text.size() < 100000; i++)
    text += i % 3 ? "Gr\xc3\xbc\xc3\x9f" "e " : "\xe4\xb8\xad ";
  FakeOwner owner(tx::atomClipboard(), FakeOwner::Mode::Incr);
  owner.setIncrText(text, 999);
  owner.start();
  tx::TXWindow w(10, 10);
  const char* got = w.getSelection(tx::atomClipboard());
  ASSERT_NE(got, nullptr);
  EXPECT_TRUE(got == text) << strlen(got) << " bytes, want " << text.size();
  // The owner sees the end marker taken.
  EXPECT_TRUE(txtest::pumpUntil([&] { return owner.incrDone.load(); }));
  EXPECT_EQ(owner.chunksSent, static_cast<int>((text.size() + 998) / 999) + 1);
  EXPECT_EQ(owner.requests, 1);
}

// A transfer that cannot be had whole gives no text at all (never a part,
// never an empty one), is not asked for again as STRING, and is logged as
// an error. An owner that stops is dropped after the wait for a piece (a
// second), long before the paste's limit (three seconds); one that
// announces too much at once, without a wait for a piece.
TEST_F(TXSelectionTest, TransfersThatCannotBeHadWholeGiveNoTextAndAnError) {
  struct Case {
    const char* name;
    int stopAfter;
    long announce;
    const char* error;
    int minMs;
    int maxMs;
  };
  const Case cases[] = {
      {"owner stops after three pieces", 3, -1,
       "Selection CLIPBOARD not received: the owner sent nothing for 1000 ms after 3000 bytes", 1000, 3000},
      {"owner never sends a piece", 0, -1,
       "Selection CLIPBOARD not received: the owner sent nothing for 1000 ms after 0 bytes", 1000, 3000},
      {"more than 64 MiB announced", -1, 100l << 20,
       "Selection CLIPBOARD not received: its 104857600 bytes are more than the limit of 67108864", 0, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::LogCapture capture("TXWindow", 0);
    FakeOwner owner(tx::atomClipboard(), FakeOwner::Mode::Incr);
    owner.setIncrText(std::string(10000, 'q'), 1000);
    owner.stopAfterChunks(c.stopAfter);
    owner.announce(c.announce);
    owner.start();
    tx::TXWindow w(10, 10);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(w.getSelection(tx::atomClipboard()), nullptr);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(c.minMs));
    EXPECT_LT(waited, std::chrono::milliseconds(c.maxMs));
    EXPECT_EQ(owner.requests, 1);
    EXPECT_TRUE(capture.contains(c.error)) << ::testing::PrintToString(capture.texts());
    // Nothing more is taken: at most the piece asked for by the last read
    // comes, and it is left where it is.
    const int sent = owner.chunksSent;
    txtest::pumpUntil([] { return false; }, 300);
    EXPECT_LE(owner.chunksSent, sent + 1);
    EXPECT_EQ(w.selectionText(), nullptr);
  }
}

// An answer that comes after the wait is nobody's: it is not read, its
// property not deleted (so an owner sending in pieces gets no request for
// one), and no text is set.
TEST_F(TXSelectionTest, AnswerAfterTheWaitIsIgnored) {
  FakeOwner owner(tx::atomClipboard(), FakeOwner::Mode::Incr);
  owner.setIncrText(std::string(1000, 'q'), 300);
  owner.delayReplies(300);
  owner.start();
  tx::TXWindow w(10, 10);
  EXPECT_FALSE(w.convertSelection(tx::atomClipboard(), tx::atomUtf8String(), 50));
  txtest::Peer peer;
  EXPECT_TRUE(txtest::pumpUntil([&] { return peer.property(w.win(), tx::atomSelectionString()).exists(); }, 10000));
  txtest::pumpUntil([] { return false; }, 500);
  EXPECT_EQ(peer.property(w.win(), tx::atomSelectionString()).type, peer.atom("INCR"));
  EXPECT_EQ(owner.chunksSent, 0);
  EXPECT_EQ(w.selectionText(), nullptr);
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

// Another client asks for CLIPBOARD as UTF8_STRING from a window that it
// destroys before the owner can answer.
void askFromAWindowThatGoes() {
  txtest::Peer peer;
  Window requestor = XCreateSimpleWindow(peer.display, peer.root, 0, 0, 1, 1, 0, 0, 0);
  XConvertSelection(peer.display, tx::atomClipboard(), tx::atomUtf8String(), peer.atom("P"), requestor, CurrentTime);
  XDestroyWindow(peer.display, requestor);
  XSync(peer.display, False);
  txtest::sync();
}

TEST_F(TXSelectionTest, RequestorThatVanishesDoesNotEndTheProcess) {
  plat::LogCapture capture("ErrorCatcher", 100);
  tx::TXWindow owner(10, 10);
  owner.ownPrimaryAndClipboard(4, "text", tx::getServerTime());
  XSync(tx::display, False);
  askFromAWindowThatGoes();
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


// ---- Large texts in both directions

// A text of at least `bytes` bytes in which every line differs, so that a
// cut, a lost piece or a repeated one shows.
std::string numberedText(size_t bytes, const char* word = "line") {
  std::string out;
  out.reserve(bytes + 32);
  char line[48];
  for (int i = 0; out.size() < bytes; i++) {
    snprintf(line, sizeof line, "%s %08d\n", word, i);
    out += line;
  }
  return out;
}

// Byte for byte; a difference is reported by sizes and the first differing
// offset, not with megabytes of text.
::testing::AssertionResult sameBytes(const char* got, const std::string& want) {
  if (!got)
    return ::testing::AssertionFailure() << "no text, want " << want.size() << " bytes";
  const std::string text(got);
  if (text == want)
    return ::testing::AssertionSuccess();
  size_t at = 0;
  while (at < text.size() && at < want.size() && text[at] == want[at])
    at++;
  return ::testing::AssertionFailure() << "got " << text.size() << " bytes, want " << want.size()
                                       << ", first difference at " << at;
}

// xclip, a real owner on this machine, sends a text in pieces of about a
// MiB. The texts of a few pieces arrive whole within the paste's own limits
// on a loaded machine too: each takes a fraction of the three seconds a
// paste has. The 20 MiB text checks that many pieces are put together
// right, under limits wide enough that its time does not matter here (the
// fast rate and its limit are checked with scripted owners).
TEST_F(TXSelectionTest, LargeTextsFromXclipArriveWhole) {
  tx::SelectionLimits wide;
  wide.receiveMs = wide.fastReceiveMs = 120000;
  // A busy machine may hold xclip back for a while between its pieces.
  wide.pieceWaitMs = 30000;
  struct Case {
    size_t size;
    tx::SelectionLimits limits;
  };
  const Case cases[] = {
      {size_t(1) << 20, {}},
      {size_t(3) << 20, {}},
      {size_t(20) << 20, wide},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    txtest::SelectionLimitsScope scope(c.limits);
    const std::string text = numberedText(c.size);
    tx::TXWindow w(10, 10);
    {
      XclipChild xclip({"-quiet", "-i", "-selection", "clipboard"}, text);
      ASSERT_TRUE(txtest::pumpUntil([] {
        const Window o = XGetSelectionOwner(tx::display, tx::atomClipboard());
        return o != None && !tx::findWindow(o);
      }, 20000));
      const auto start = std::chrono::steady_clock::now();
      EXPECT_TRUE(sameBytes(w.getSelection(tx::atomClipboard()), text));
      const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
      std::printf("%zu bytes from xclip received in %lld ms\n", text.size(), static_cast<long long>(took.count()));
    }
    // The next xclip may come back with the same window id.
    ASSERT_TRUE(
        txtest::pumpUntil([] { return XGetSelectionOwner(tx::display, tx::atomClipboard()) == None; }, 20000));
  }
}

TEST_F(TXSelectionTest, XclipReadsLargeCopiesWhole) {
  struct Case {
    const char* name;
    size_t size;
    const char* target;
  };
  const Case cases[] = {
      {"1 MiB as UTF8_STRING", size_t(1) << 20, "UTF8_STRING"},
      {"2 MiB as UTF8_STRING", size_t(2) << 20, "UTF8_STRING"},
      {"20 MiB as UTF8_STRING", size_t(20) << 20, "UTF8_STRING"},
      {"1 MiB as STRING", size_t(1) << 20, "STRING"},
  };
  // xclip takes its pieces as it pleases: how fast it asks for the next
  // one is not what is checked here.
  tx::SelectionLimits limits;
  limits.sendStallMs = 120000;
  txtest::SelectionLimitsScope scope(limits);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = numberedText(c.size, "Gr\xc3\xbc\xc3\x9f" "e");
    std::string expected = text;
    if (std::strcmp(c.target, "STRING") == 0) {
      int length = 0;
      plat::String latin1 = plat::utf8ToLatin1(text.c_str(), static_cast<int>(text.size()), &length);
      expected.assign(latin1.c_str(), static_cast<size_t>(length));
    }
    tx::TXWindow owner(10, 10);
    owner.ownPrimaryAndClipboard(static_cast<int>(text.size()), text.c_str(), tx::getServerTime());
    const std::string got = XclipChild({"-o", "-selection", "clipboard", "-t", c.target}, "").finish(120000);
    EXPECT_TRUE(sameBytes(got.c_str(), expected));
    EXPECT_EQ(tx::TXWindow::outgoingTransfers(), 0);
  }
}

// A requestor in a client of its own that takes a text in pieces one step
// at a time, as a well-behaved requestor does.
class PieceReader {
public:
  PieceReader() : window_(XCreateSimpleWindow(peer_.display, peer_.root, 0, 0, 1, 1, 0, 0, 0)) {
    property_ = peer_.atom("TD_PIECES");
    XSelectInput(peer_.display, window_, PropertyChangeMask);
    XSync(peer_.display, False);
  }

  // Asks for the clipboard as UTF8_STRING; the size announced when the
  // answer is a transfer in pieces, else -1.
  long ask() {
    XConvertSelection(peer_.display, tx::atomClipboard(), peer_.atom("UTF8_STRING"), property_, window_,
                      CurrentTime);
    XSync(peer_.display, False);
    XEvent e;
    if (!peer_.waitFor(
            &e, [&](const XEvent& ev) { return ev.type == SelectionNotify && ev.xselection.requestor == window_; },
            2000, [] { tx::processPendingEvents(); }))
      return -1;
    txtest::Peer::Property p = peer_.property(window_, property_);
    return p.type == peer_.atom("INCR") && p.longs.size() == 1 ? p.longs[0] : -1;
  }
  // Deletes the property (which asks for the next piece) and waits for the
  // next piece; false when none came.
  bool next(std::string* piece) {
    XDeleteProperty(peer_.display, window_, property_);
    XSync(peer_.display, False);
    XEvent e;
    if (!peer_.waitFor(
            &e,
            [&](const XEvent& ev) {
              return ev.type == PropertyNotify && ev.xproperty.window == window_ && ev.xproperty.atom == property_ &&
                     ev.xproperty.state == PropertyNewValue;
            },
            1000, [] { tx::processPendingEvents(); }))
      return false;
    *piece = peer_.property(window_, property_).bytes;
    return true;
  }
  // Every piece up to the empty one; false when one did not come.
  bool rest(std::string* text) {
    std::string piece;
    do {
      if (!next(&piece))
        return false;
      *text += piece;
    } while (!piece.empty());
    XDeleteProperty(peer_.display, window_, property_);
    XSync(peer_.display, False);
    return true;
  }
  void destroy() {
    XDestroyWindow(peer_.display, window_);
    XSync(peer_.display, False);
  }
  Window window() const { return window_; }

private:
  txtest::Peer peer_;
  Window window_;
  Atom property_;
};

TEST_F(TXSelectionTest, SeveralTransfersInPiecesRunAtOnce) {
  const std::string text = numberedText(size_t(600) << 10);
  tx::TXWindow owner(10, 10);
  owner.ownPrimaryAndClipboard(static_cast<int>(text.size()), text.c_str(), tx::getServerTime());
  PieceReader a, b;
  EXPECT_EQ(a.ask(), static_cast<long>(text.size()));
  EXPECT_EQ(b.ask(), static_cast<long>(text.size()));
  EXPECT_EQ(tx::TXWindow::outgoingTransfers(), 2);
  // Step by step in turn; no piece is larger than one piece may be.
  std::string fromA, fromB, piece;
  bool aDone = false, bDone = false;
  while (!aDone || !bDone) {
    if (!aDone) {
      ASSERT_TRUE(a.next(&piece));
      EXPECT_LE(piece.size(), static_cast<size_t>(tx::TXWindow::incrChunkBytes()));
      fromA += piece;
      aDone = piece.empty();
    }
    if (!bDone) {
      ASSERT_TRUE(b.next(&piece));
      fromB += piece;
      bDone = piece.empty();
    }
  }
  EXPECT_TRUE(sameBytes(fromA.c_str(), text));
  EXPECT_TRUE(sameBytes(fromB.c_str(), text));
  EXPECT_EQ(tx::TXWindow::outgoingTransfers(), 0);
}

TEST_F(TXSelectionTest, RequestorsThatGoAwayOrStopTakingPiecesAreDropped) {
  plat::TimerManager timers(true);
  auto pump = [&](const std::function<bool()>& done, int ms) {
    return txtest::pumpUntil(
        [&] {
          timers.processTimers();
          return done();
        },
        ms);
  };
  plat::LogCapture capture("TXWindow", 0);
  const std::string text = numberedText(size_t(600) << 10);
  tx::TXWindow owner(10, 10);
  owner.ownPrimaryAndClipboard(static_cast<int>(text.size()), text.c_str(), tx::getServerTime());
  std::string piece;

  // The requestor's window goes after the first piece: dropped at once.
  {
    PieceReader gone;
    ASSERT_GT(gone.ask(), 0);
    ASSERT_TRUE(gone.next(&piece));
    gone.destroy();
    EXPECT_TRUE(pump([] { return tx::TXWindow::outgoingTransfers() == 0; }, 1000));
    char line[128];
    snprintf(line, sizeof line, "Stopped sending the selection to 0x%lx: the window is gone after %zu of %zu bytes",
             gone.window(), piece.size(), text.size());
    EXPECT_TRUE(capture.contains(line)) << ::testing::PrintToString(capture.texts());
  }

  // The requestor stops asking for pieces: dropped after the time-out,
  // counted from the last piece sent (which comes after `start`).
  PieceReader stuck;
  ASSERT_GT(stuck.ask(), 0);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(stuck.next(&piece));
  EXPECT_TRUE(pump([] { return tx::TXWindow::outgoingTransfers() == 0; }, 10000));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000));
  EXPECT_TRUE(capture.contains("no request for the next piece for 2000 ms")) << ::testing::PrintToString(capture.texts());

  // A requestor gone before the answer: nothing starts, and later ones are
  // still served whole.
  askFromAWindowThatGoes();
  EXPECT_EQ(tx::TXWindow::outgoingTransfers(), 0);
  EXPECT_TRUE(capture.contains("Could not start sending the selection")) << ::testing::PrintToString(capture.texts());
  PieceReader later;
  EXPECT_EQ(later.ask(), static_cast<long>(text.size()));
  std::string whole;
  ASSERT_TRUE(later.rest(&whole));
  EXPECT_TRUE(sameBytes(whole.c_str(), text));
}

}  // namespace
