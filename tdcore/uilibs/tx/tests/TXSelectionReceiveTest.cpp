// Pastes from hostile selection owners and forgers in other clients: an
// owner that trickles a transfer in pieces, one that floods it, answers in
// the wrong format or naming a property of the window, and SelectionNotify
// events nobody asked for. A paste never holds the window for more than a
// few seconds, takes only the answer to its own request, and takes it whole
// or not at all.
#include "TxTestUtil.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "plat/LogCapture.h"
#include "tx/TXWindow.h"

namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using Clock = std::chrono::steady_clock;

using TXSelectionReceiveTest = txtest::XTest;

// One piece of a transfer in pieces: its type (an atom name) and bytes.
struct Piece {
  const char* type;
  std::string bytes;
};

// How the owner answers a request for a text.
struct Script {
  // The answer written at once (when incr is false): type, format, items.
  const char* type = "UTF8_STRING";
  int format = 8;
  std::string bytes;
  // The property the answer names instead of the one asked for (null: the
  // one asked for); the answer is written there unless writeAnswer is false.
  const char* nameProperty = nullptr;
  bool writeAnswer = true;
  // In pieces: the size announced and the pieces, each sent when the
  // requestor has deleted the one before; the empty end marker follows
  // unless `endless`, which repeats the last piece for ever.
  bool incr = false;
  long announced = 0;
  std::vector<Piece> pieces;
  bool endless = false;
  // The wait before each piece.
  int pieceDelayMs = 0;
  // Each piece is deleted again at once by the owner (whose deletion calls
  // for the next): the requestor sees notice after notice and seldom a piece.
  bool churn = false;
  // Requests for this target (an atom name) are not answered at all.
  const char* ignoredTarget = nullptr;
};

// A selection owner in another client, on its own thread, that answers every
// request for CLIPBOARD as its script says.
class ScriptedOwner {
public:
  explicit ScriptedOwner(Script script) : script_(std::move(script)) {
    display_ = XOpenDisplay(DisplayString(tx::display));
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(display_, XInternAtom(display_, "CLIPBOARD", False), window_, CurrentTime);
    XSync(display_, False);
    thread_ = std::make_unique<txtest::ClientThread>(display_, [this](const XEvent& e) { handle(e); });
  }
  ~ScriptedOwner() {
    thread_.reset();
    XCloseDisplay(display_);
  }
  ScriptedOwner(const ScriptedOwner&) = delete;
  ScriptedOwner& operator=(const ScriptedOwner&) = delete;

  std::atomic<int> requests{0};
  std::atomic<int> piecesSent{0};

private:
  Atom atom(const char* name) { return XInternAtom(display_, name, False); }

  void handle(const XEvent& e) {
    if (e.type == SelectionRequest) {
      requests++;
      const XSelectionRequestEvent& r = e.xselectionrequest;
      if (script_.ignoredTarget && r.target == atom(script_.ignoredTarget))
        return;
      const Atom property = script_.nameProperty ? atom(script_.nameProperty) : r.property;
      if (script_.incr) {
        requestor_ = r.requestor;
        property_ = r.property;
        next_ = 0;
        XSelectInput(display_, r.requestor, PropertyChangeMask);
        XChangeProperty(display_, r.requestor, r.property, atom("INCR"), 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&script_.announced), 1);
      } else if (script_.writeAnswer) {
        const int itemBytes = script_.format / 8;
        std::vector<long> longs;
        const unsigned char* items = reinterpret_cast<const unsigned char*>(script_.bytes.data());
        if (script_.format == 32) {
          // Format-32 items go to Xlib as longs.
          for (size_t i = 0; i < script_.bytes.size() / 4; i++)
            longs.push_back(static_cast<long>(*reinterpret_cast<const uint32_t*>(script_.bytes.data() + i * 4)));
          items = reinterpret_cast<const unsigned char*>(longs.data());
        }
        XChangeProperty(display_, r.requestor, property, atom(script_.type), script_.format, PropModeReplace, items,
                        static_cast<int>(script_.bytes.size() / itemBytes));
      }
      testsupport::answerSelectionRequest(display_, r, property);
    } else if (e.type == PropertyNotify && e.xproperty.window == requestor_ && e.xproperty.atom == property_ &&
               e.xproperty.state == PropertyDelete) {
      if (next_ > script_.pieces.size())
        return;  // the end marker is out
      if (script_.pieceDelayMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(script_.pieceDelayMs));
      size_t index = next_;
      if (script_.endless && index >= script_.pieces.size())
        index = script_.pieces.size() - 1;
      const Piece end{"UTF8_STRING", ""};
      const Piece& piece = index < script_.pieces.size() ? script_.pieces[index] : end;
      XChangeProperty(display_, requestor_, property_, atom(piece.type), 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(piece.bytes.data()), static_cast<int>(piece.bytes.size()));
      piecesSent++;
      if (script_.churn)
        XDeleteProperty(display_, requestor_, property_);
      if (!script_.endless)
        next_++;
    }
  }

  Script script_;
  Display* display_;
  Window window_;
  Window requestor_ = 0;
  Atom property_ = 0;
  size_t next_ = 0;
  std::unique_ptr<txtest::ClientThread> thread_;
};

// A top-level window of the layer, with the properties a forger would aim
// at (WM_PROTOCOLS, WM_NAME).
struct Toplevel : tx::TXWindow {
  Toplevel() : tx::TXWindow(10, 10) {
    setupToplevel("Pasting window", &callback);
    txtest::sync();
  }
  struct NoClose : tx::TXDeleteWindowCallback {
    void deleteWindow(tx::TXWindow*) override {}
  } callback;
};

// The window's WM_PROTOCOLS and WM_NAME as they are now.
std::string protocolsAndName(txtest::Peer& peer, Window w) {
  const auto protocols = peer.property(w, "WM_PROTOCOLS");
  std::string out = "WM_PROTOCOLS:";
  for (long a : protocols.longs) {
    char* name = XGetAtomName(peer.display, static_cast<Atom>(a));
    out += " "s + (name ? name : "?");
    if (name)
      XFree(name);
  }
  return out + " WM_NAME: " + peer.property(w, "WM_NAME").bytes;
}

// The text a paste gives: null for none, else its bytes (NUL bytes too).
std::optional<std::string> paste(tx::TXWindow& w) {
  size_t length = 0;
  const char* text = w.getSelection(tx::atomClipboard(), &length);
  if (!text)
    return std::nullopt;
  return std::string(text, length);
}

// ---- Only the answer to the window's own request is read.

TEST_F(TXSelectionReceiveTest, ForgedAnswersOutsideAPasteReadAndDeleteNothing) {
  txtest::Peer peer;
  Toplevel w;
  const std::string before = protocolsAndName(peer, w.win());
  ASSERT_NE(before.find("WM_DELETE_WINDOW"), std::string::npos) << before;
  // A property planted under the name the window asks its answers in.
  XChangeProperty(peer.display, w.win(), tx::atomSelectionString(), tx::atomUtf8String(), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>("planted"), 7);
  for (const char* property : {"WM_PROTOCOLS", "WM_NAME", "SELECTION_STRING"}) {
    SCOPED_TRACE(property);
    XEvent e{};
    e.xselection.type = SelectionNotify;
    e.xselection.requestor = w.win();
    e.xselection.selection = tx::atomClipboard();
    e.xselection.target = tx::atomUtf8String();
    e.xselection.property = peer.atom(property);
    e.xselection.time = CurrentTime;
    XSendEvent(peer.display, w.win(), False, 0, &e);
    XSync(peer.display, False);
    txtest::pumpUntil([] { return false; }, 100);
    EXPECT_EQ(protocolsAndName(peer, w.win()), before);
    EXPECT_EQ(peer.property(w.win(), tx::atomSelectionString()).bytes, "planted");
    EXPECT_EQ(w.selectionText(), nullptr);
  }
}

// While a paste waits, an answer naming any property but the one asked for
// is a refusal: that property is neither read nor deleted. Both targets are
// asked for, and both answers refused.
TEST_F(TXSelectionReceiveTest, AnswerNamingAnotherPropertyIsARefusalAndLeavesItAlone) {
  struct Case {
    const char* property;
    const char* planted;  // what the owner writes there first (null: nothing)
  };
  const Case cases[] = {{"WM_PROTOCOLS", nullptr}, {"WM_NAME", nullptr}, {"TD_PLANTED_ANSWER", "alice:f"}};
  // A refusal ends each request at once: the paste takes far less than one
  // wait for an answer.
  tx::SelectionLimits limits;
  limits.pieceWaitMs = limits.receiveMs = 10000;
  txtest::SelectionLimitsScope scope(limits);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.property);
    plat::LogCapture capture("TXWindow", 0);
    txtest::Peer peer;
    Toplevel w;
    const std::string before = protocolsAndName(peer, w.win());
    Script script;
    script.nameProperty = c.property;
    script.writeAnswer = c.planted != nullptr;
    script.bytes = c.planted ? c.planted : "";
    ScriptedOwner owner(script);
    const auto start = Clock::now();
    EXPECT_EQ(paste(w), std::nullopt);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(limits.pieceWaitMs / 2));
    EXPECT_EQ(owner.requests, 2);
    if (c.planted) {
      EXPECT_EQ(peer.property(w.win(), c.property).bytes, c.planted);
    } else {
      EXPECT_EQ(protocolsAndName(peer, w.win()), before);
    }
    EXPECT_TRUE(capture.contains("Selection CLIPBOARD refused: the answer names the property "s + c.property +
                                 ", not SELECTION_STRING"))
        << ::testing::PrintToString(capture.texts());
  }
}

// A SelectionNotify for another selection or target that arrives while the
// paste waits is not taken for its answer, and the real answer still is.
TEST_F(TXSelectionReceiveTest, AnswerForAnotherRequestIsNotTakenForTheAwaitedOne) {
  txtest::Peer peer;
  tx::TXWindow w(10, 10);
  txtest::sync();
  // Forged answers for PRIMARY and for another target, naming the property
  // the window asks its answers in, come while the paste waits.
  Display* d = peer.display;
  std::atomic<bool> forged{false};
  std::thread forger([&] {
    std::this_thread::sleep_for(50ms);
    XChangeProperty(d, w.win(), tx::atomSelectionString(), tx::atomUtf8String(), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>("forged"), 6);
    for (const char* selection : {"PRIMARY", "CLIPBOARD"}) {
      XEvent e{};
      e.xselection.type = SelectionNotify;
      e.xselection.requestor = w.win();
      e.xselection.selection = XInternAtom(d, selection, False);
      e.xselection.target = XInternAtom(d, selection == "PRIMARY"s ? "UTF8_STRING" : "TEXT", False);
      e.xselection.property = tx::atomSelectionString();
      XSendEvent(d, w.win(), False, 0, &e);
    }
    XSync(d, False);
    forged = true;
  });
  // A silent owner: the only answers are the forged ones, which are not
  // this request's, so the paste times out on both targets.
  Display* ownerDisplay = XOpenDisplay(DisplayString(tx::display));
  const Window ownerWindow = XCreateSimpleWindow(ownerDisplay, DefaultRootWindow(ownerDisplay), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(ownerDisplay, tx::atomClipboard(), ownerWindow, CurrentTime);
  XSync(ownerDisplay, False);
  EXPECT_EQ(paste(w), std::nullopt);
  forger.join();
  EXPECT_TRUE(forged);
  EXPECT_EQ(peer.property(w.win(), tx::atomSelectionString()).bytes, "forged");
  XCloseDisplay(ownerDisplay);
  txtest::sync();
  // The next owner's answer is taken.
  Script script;
  script.bytes = "the owner's text";
  ScriptedOwner owner(script);
  EXPECT_EQ(paste(w), "the owner's text");
}

// ---- A reply is taken whole or not at all.

TEST_F(TXSelectionReceiveTest, TextAnswersInAnotherFormatAreRefused) {
  for (int format : {16, 32}) {
    SCOPED_TRACE(format);
    plat::LogCapture capture("TXWindow", 0);
    Script script;
    script.format = format;
    script.bytes = "alice:f!";  // 8 bytes: 4 items of 16 bits, 2 of 32
    ScriptedOwner owner(script);
    tx::TXWindow w(10, 10);
    EXPECT_EQ(paste(w), std::nullopt);
    // Not asked for again as STRING: it would only fail again.
    EXPECT_EQ(owner.requests, 1);
    EXPECT_TRUE(capture.contains("Selection CLIPBOARD not received: a UTF8_STRING answer of format " +
                                 std::to_string(format) + ", not 8"))
        << ::testing::PrintToString(capture.texts());
  }
}

TEST_F(TXSelectionReceiveTest, TransfersInPiecesThatAreMixedOrCutAreRefused) {
  struct Case {
    const char* name;
    long announced;
    std::vector<Piece> pieces;
    std::optional<std::string> expected;
    const char* error;
  };
  const Case cases[] = {
      {"a piece of another type", 7, {{"UTF8_STRING", "alice:f"}, {"INTEGER", ",bob:v"}}, std::nullopt,
       "Selection CLIPBOARD not received: a piece of type INTEGER in a transfer of type UTF8_STRING"},
      {"ends below the size announced", 100, {{"UTF8_STRING", "alice:f"}}, std::nullopt,
       "Selection CLIPBOARD not received: it ended after 7 of the 100 bytes announced"},
      {"more than announced (a lower bound)", 3, {{"UTF8_STRING", "alice:f"}, {"UTF8_STRING", ",bob:v"}},
       "alice:f,bob:v", nullptr},
      {"exactly as announced", 13, {{"STRING", "alice:f"}, {"STRING", ",b\xf6" "b:v"}}, "alice:f,b\xc3\xb6" "b:v",
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::LogCapture capture("TXWindow", 0);
    Script script;
    script.incr = true;
    script.announced = c.announced;
    script.pieces = c.pieces;
    ScriptedOwner owner(script);
    tx::TXWindow w(10, 10);
    EXPECT_EQ(paste(w), c.expected);
    EXPECT_EQ(owner.requests, 1);
    if (c.error)
      EXPECT_TRUE(capture.contains(c.error)) << ::testing::PrintToString(capture.texts());
    else
      EXPECT_FALSE(capture.contains("not received")) << ::testing::PrintToString(capture.texts());
  }
}

TEST_F(TXSelectionReceiveTest, NulBytesInATextArriveInPlace) {
  struct Case {
    const char* type;
    std::string sent;
    std::string expected;
  };
  const Case cases[] = {
      {"UTF8_STRING", "alice:f\0,bob:v"s, "alice:f\0,bob:v"s},
      {"UTF8_STRING", "\0\xff\0"s, "\0\xef\xbf\xbd\0"s},
      {"STRING", "b\xf6" "b\0:v"s, "b\xc3\xb6" "b\0:v"s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.sent));
    Script script;
    script.type = c.type;
    script.bytes = c.sent;
    ScriptedOwner owner(script);
    tx::TXWindow w(10, 10);
    EXPECT_EQ(paste(w), c.expected);
  }
}

// ---- A paste never holds the window.

// The limits of a paste in the tests of its rules, with the rates of the
// owners far on either side of the fast rate: a fast owner here moves 16 KiB
// every 10 ms (over a MiB a second, still some hundred KiB a second on a
// loaded machine), a slow one at most a few KiB a second.
tx::SelectionLimits pasteLimits(int pieceWaitMs, int receiveMs, int fastReceiveMs, uint64_t fastBytesPerSecond) {
  tx::SelectionLimits limits;
  limits.pieceWaitMs = pieceWaitMs;
  limits.receiveMs = receiveMs;
  limits.fastReceiveMs = fastReceiveMs;
  limits.fastBytesPerSecond = fastBytesPerSecond;
  return limits;
}

// An owner that sends a byte every 100 ms keeps every piece inside the wait
// for a piece; one that writes and deletes the property again and again
// keeps notices coming. A transfer is dropped at the paste's limit unless
// it has moved at least the fast rate on average, and at the fast limit in
// any case; the owner is then asked for no further piece.
TEST_F(TXSelectionReceiveTest, OwnersThatKeepATransferAliveAreDroppedAtTheLimits) {
  const tx::SelectionLimits limits = pasteLimits(1000, 1000, 4000, 32 << 10);
  txtest::SelectionLimitsScope scope(limits);
  struct Case {
    const char* name;
    size_t pieceBytes;
    int pieceDelayMs;
    bool churn;
    bool fast;  // ends at the fast limit, else at the paste's limit
  };
  const Case cases[] = {
      {"one byte every 100 ms", 1, 100, false, false},
      {"written and deleted at once", 1, 0, true, false},
      {"1 KiB every 200 ms, a sixth of the fast rate at most", 1 << 10, 200, false, false},
      {"16 KiB every 10 ms, for ever", 16 << 10, 10, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::LogCapture capture("TXWindow", 0);
    Script script;
    script.incr = true;
    script.announced = 1;
    script.pieces = {{"UTF8_STRING", std::string(c.pieceBytes, 'x')}};
    script.endless = true;
    script.pieceDelayMs = c.pieceDelayMs;
    script.churn = c.churn;
    ScriptedOwner owner(script);
    tx::TXWindow w(10, 10);
    const auto start = Clock::now();
    EXPECT_EQ(paste(w), std::nullopt);
    const auto took = Clock::now() - start;
    // Neither limit is ever met early; a transfer dropped at the paste's
    // limit ends long before the fast one could end it.
    if (c.fast) {
      EXPECT_GE(took, std::chrono::milliseconds(limits.fastReceiveMs));
      EXPECT_LT(took, std::chrono::milliseconds(2 * limits.fastReceiveMs));
    } else {
      EXPECT_GE(took, std::chrono::milliseconds(limits.receiveMs));
      EXPECT_LT(took, std::chrono::milliseconds(limits.fastReceiveMs));
    }
    EXPECT_EQ(owner.requests, 1);
    EXPECT_TRUE(capture.contains("Selection CLIPBOARD not received: the transfer was not over after"))
        << ::testing::PrintToString(capture.texts());
    if (!c.churn) {
      // Pieces were taken, and none is after the end.
      const int sent = owner.piecesSent;
      EXPECT_GE(sent, 2);
      txtest::pumpUntil([] { return false; }, 1000);
      EXPECT_LE(owner.piecesSent, sent + 1);
    }
  }
}

// An owner that leaves the request for UTF8_STRING unanswered and keeps the
// one for STRING going fast: the two requests share the time a paste has,
// so the window is held no longer than by one request. With a time of its
// own the second would end a whole wait for an answer later.
TEST_F(TXSelectionReceiveTest, IgnoredFirstRequestGivesTheSecondNoTimeOfItsOwn) {
  // The fast rate is counted from the start of the paste, the wait for the
  // ignored answer too: it is set low enough for the owner to reach it well
  // within the second between that wait and the paste's limit.
  const tx::SelectionLimits limits = pasteLimits(3000, 4000, 5000, 8 << 10);
  txtest::SelectionLimitsScope scope(limits);
  plat::LogCapture capture("TXWindow", 0);
  Script script;
  script.ignoredTarget = "UTF8_STRING";
  script.incr = true;
  script.announced = 1;
  script.pieces = {{"STRING", std::string(16 << 10, 's')}};
  script.endless = true;
  script.pieceDelayMs = 10;
  ScriptedOwner owner(script);
  tx::TXWindow w(10, 10);
  const auto start = Clock::now();
  EXPECT_EQ(paste(w), std::nullopt);
  const auto took = Clock::now() - start;
  EXPECT_GE(took, std::chrono::milliseconds(limits.fastReceiveMs));
  EXPECT_LT(took, std::chrono::milliseconds(limits.pieceWaitMs + limits.fastReceiveMs));
  EXPECT_EQ(owner.requests, 2);
  EXPECT_GE(owner.piecesSent, 4);
  EXPECT_TRUE(capture.contains("Selection CLIPBOARD not received: the transfer was not over after"))
      << ::testing::PrintToString(capture.texts());
}

// An owner that sends a megabyte each time a piece is taken, past the
// 64 MiB limit: refused, after which it is asked for nothing more however
// long the window goes on.
TEST_F(TXSelectionReceiveTest, FloodingOwnerGetsNoRequestAfterTheRefusal) {
  plat::LogCapture capture("TXWindow", 0);
  Script script;
  script.incr = true;
  script.announced = 1;
  script.pieces = {{"UTF8_STRING", std::string(1 << 20, 'f')}};
  script.endless = true;
  ScriptedOwner owner(script);
  tx::TXWindow w(10, 10);
  EXPECT_EQ(paste(w), std::nullopt);
  EXPECT_TRUE(capture.contains("Selection CLIPBOARD not received")) << ::testing::PrintToString(capture.texts());
  const int sent = owner.piecesSent;
  txtest::pumpUntil([] { return false; }, 1000);
  EXPECT_LE(owner.piecesSent, sent + 1);
  EXPECT_LE(owner.piecesSent, 66);
}

}  // namespace
