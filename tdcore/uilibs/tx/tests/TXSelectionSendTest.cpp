// The sending side of the selections against hostile requestors: clients
// that ask for a large copy over and over, take its pieces slowly or not at
// all, name windows that are not theirs, or go away with requests queued.
#include "TxTestUtil.h"

#include <malloc.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "plat/LogCapture.h"
#include "plat/Timer.h"
#include "tx/ErrorCatcher.h"
#include "tx/TXWindow.h"

namespace {

using TXSelectionSendTest = txtest::XTest;

// A text of `bytes` bytes in which every 16-byte block differs, so that a
// piece taken from the wrong place shows.
std::string largeText(size_t bytes) {
  std::string out;
  out.reserve(bytes + 16);
  char block[17];
  for (unsigned i = 0; out.size() < bytes; i++) {
    snprintf(block, sizeof block, "%015u\n", i);
    out += block;
  }
  out.resize(bytes);
  return out;
}

// Bytes of the heap in use by the whole process.
size_t heapInUse() { return mallinfo2().uordblks; }

// A requestor in a client of its own that fires conversion requests for
// the layer's CLIPBOARD without waiting for each answer, from windows of
// its own or from any window it names, and takes pieces when it pleases.
class HostileRequestor {
public:
  HostileRequestor() {
    incr_ = peer_.atom("INCR");
    // The pieces written to other windows it names are seen as well.
    XSelectInput(peer_.display, peer_.root, PropertyChangeMask);
  }

  Window newWindow() {
    const Window w = XCreateSimpleWindow(peer_.display, peer_.root, 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(peer_.display, w, PropertyChangeMask);
    return w;
  }
  // Watches property changes on a window of another client too.
  void watch(Window w) { XSelectInput(peer_.display, w, PropertyChangeMask); }

  // Asks, answer not awaited; the property is "TD_HOSTILE_<n>".
  Atom ask(Window from, int n, const char* target = "UTF8_STRING") {
    return askInto(from, ("TD_HOSTILE_" + std::to_string(n)).c_str(), target);
  }
  // Asks for the answer in the property named so, answer not awaited.
  Atom askInto(Window from, const char* propertyName, const char* target) {
    const Atom property = peer_.atom(propertyName);
    XConvertSelection(peer_.display, tx::atomClipboard(), peer_.atom(target), property, from, CurrentTime);
    return property;
  }
  txtest::Peer::Property property(Window w, const char* name) { return peer_.property(w, name); }
  void flush() { XSync(peer_.display, False); }

  struct Answer {
    Window window;
    Atom property;  // None: refused
    long announced; // the size of a transfer in pieces, else -1
  };
  // Waits for `count` answers, serving the layer meanwhile.
  std::vector<Answer> answers(size_t count, int timeoutMs = 5000) {
    flush();
    std::vector<Answer> out;
    XEvent e;
    while (out.size() < count &&
           peer_.waitFor(
               &e, [](const XEvent& ev) { return ev.type == SelectionNotify; }, timeoutMs,
               [] { tx::processPendingEvents(); })) {
      Answer a{e.xselection.requestor, e.xselection.property, -1};
      if (a.property != None) {
        txtest::Peer::Property p = peer_.property(a.window, a.property);
        if (p.type == incr_ && p.longs.size() == 1)
          a.announced = p.longs[0];
      }
      out.push_back(a);
    }
    return out;
  }

  // Waits up to 2 s for a new value of the property, serving the layer's
  // events meanwhile.
  bool awaitNewValue(Window w, Atom property) {
    XEvent e;
    return peer_.waitFor(
        &e,
        [&](const XEvent& ev) {
          return ev.type == PropertyNotify && ev.xproperty.window == w && ev.xproperty.atom == property &&
                 ev.xproperty.state == PropertyNewValue;
        },
        2000, [] { tx::processPendingEvents(); });
  }

  // Waits for the property to announce a transfer in pieces, as on a
  // window whose answer goes to another client; the size announced, or -1.
  long awaitIncr(Window w, Atom property) {
    flush();
    if (!awaitNewValue(w, property))
      return -1;
    txtest::Peer::Property p = peer_.property(w, property);
    return p.type == incr_ && p.longs.size() == 1 ? p.longs[0] : -1;
  }

  // Deletes the property, which asks for the next piece, and waits for it;
  // false when none came.
  bool takePiece(Window w, Atom property, std::string* piece) {
    XDeleteProperty(peer_.display, w, property);
    XSync(peer_.display, False);
    if (!awaitNewValue(w, property))
      return false;
    *piece = peer_.property(w, property).bytes;
    return true;
  }
  // Every piece up to the empty one; false when one did not come.
  bool takeAll(Window w, Atom property, std::string* text) {
    std::string piece;
    do {
      if (!takePiece(w, property, &piece))
        return false;
      *text += piece;
    } while (!piece.empty());
    XDeleteProperty(peer_.display, w, property);
    XSync(peer_.display, False);
    return true;
  }

  Display* display() const { return peer_.display; }

private:
  txtest::Peer peer_;
  Atom incr_ = 0;
};

// The event mask this process selects on w.
long ownMaskOn(Window w) {
  XWindowAttributes a{};
  if (!XGetWindowAttributes(tx::display, w, &a))
    return -1;
  return a.your_event_mask;
}

TEST_F(TXSelectionSendTest, ManyRequestsForALargeCopyShareItAndAreBounded) {
  // The transfers left waiting while one is taken whole are not given up
  // meanwhile, however long that takes.
  tx::SelectionLimits limits;
  limits.sendStallMs = 120000;
  txtest::SelectionLimitsScope scope(limits);
  const std::string text = largeText(size_t(4) << 20);
  tx::TXWindow owner(10, 10);
  owner.ownPrimaryAndClipboard(static_cast<int>(text.size()), text.c_str(), tx::getServerTime());
  const size_t heapBefore = heapInUse();
  {
    HostileRequestor hostile;
    std::vector<Window> windows;
    for (int i = 0; i < 10; i++)
      windows.push_back(hostile.newWindow());
    // 100 requests from 10 windows, as UTF8_STRING and as STRING.
    for (int n = 0; n < 100; n++)
      hostile.ask(windows[n % 10], n, n % 2 ? "STRING" : "UTF8_STRING");
    const std::vector<HostileRequestor::Answer> answers = hostile.answers(100);
    ASSERT_EQ(answers.size(), 100u);
    std::map<Window, int> perWindow;
    std::vector<HostileRequestor::Answer> started;
    for (const auto& a : answers) {
      if (a.property == None)
        continue;
      EXPECT_EQ(a.announced, static_cast<long>(text.size()));
      perWindow[a.window]++;
      started.push_back(a);
    }
    EXPECT_EQ(started.size(), static_cast<size_t>(tx::TXWindow::kMaxOutgoingTransfers));
    for (const auto& [w, n] : perWindow)
      EXPECT_LE(n, tx::TXWindow::kMaxOutgoingTransfersPerRequestor) << w;
    EXPECT_EQ(tx::TXWindow::outgoingTransfers(), tx::TXWindow::kMaxOutgoingTransfers);

    // A piece now and then, each from the right place of the text.
    for (int round = 0; round < 3; round++) {
      for (size_t i = 0; i < started.size(); i += 3) {
        std::string piece;
        ASSERT_TRUE(hostile.takePiece(started[i].window, started[i].property, &piece));
        ASSERT_EQ(piece.size(), static_cast<size_t>(tx::TXWindow::incrChunkBytes()));
        EXPECT_EQ(piece, text.substr(static_cast<size_t>(round) * piece.size(), piece.size()));
      }
    }
    // Sixteen transfers of 4 MiB, half of them as STRING: the heap grew by
    // the one Latin-1 form of the text that they share, not by a copy each.
    const size_t grown = heapInUse() > heapBefore ? heapInUse() - heapBefore : 0;
    EXPECT_LT(grown, text.size() + (size_t(1) << 20));

    // A transfer taken to its end: the text arrives whole, and the room it
    // left is given to the next request.
    std::string whole;
    const auto& first = started[1];
    ASSERT_TRUE(hostile.takeAll(first.window, first.property, &whole));
    EXPECT_EQ(whole.size(), text.size());
    EXPECT_TRUE(whole == text);
    EXPECT_EQ(tx::TXWindow::outgoingTransfers(), tx::TXWindow::kMaxOutgoingTransfers - 1);
    hostile.ask(hostile.newWindow(), 1000);
    const auto again = hostile.answers(1);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].announced, static_cast<long>(text.size()));
  }
  // The requestor's client has gone: all its transfers with it.
  EXPECT_TRUE(txtest::pumpUntil([] { return tx::TXWindow::outgoingTransfers() == 0; }));
}

TEST_F(TXSelectionSendTest, TransfersPastTheBoundsAreRefusedAndSmallAnswersAreNot) {
  const std::string text = largeText(size_t(1) << 20);
  tx::TXWindow owner(10, 10);
  owner.ownPrimaryAndClipboard(static_cast<int>(text.size()), text.c_str(), tx::getServerTime());
  struct Case {
    const char* name;
    int windows;
    int requestsEach;
    int accepted;
  };
  const Case cases[] = {
      {"one window", 1, tx::TXWindow::kMaxOutgoingTransfersPerRequestor + 3,
       tx::TXWindow::kMaxOutgoingTransfersPerRequestor},
      {"one request each from many windows", tx::TXWindow::kMaxOutgoingTransfers + 5, 1,
       tx::TXWindow::kMaxOutgoingTransfers},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto hostile = std::make_unique<HostileRequestor>();
    std::vector<Window> windows;
    for (int i = 0; i < c.windows; i++)
      windows.push_back(hostile->newWindow());
    for (int n = 0; n < c.requestsEach; n++) {
      for (Window w : windows)
        hostile->ask(w, n);
    }
    const auto answers = hostile->answers(static_cast<size_t>(c.windows * c.requestsEach));
    ASSERT_EQ(answers.size(), static_cast<size_t>(c.windows * c.requestsEach));
    int accepted = 0;
    for (const auto& a : answers) {
      if (a.property != None) {
        EXPECT_EQ(a.announced, static_cast<long>(text.size()));
        accepted++;
      }
    }
    EXPECT_EQ(accepted, c.accepted);
    // The targets answered in one property are no transfers and still served.
    hostile->ask(windows.front(), 500, "TARGETS");
    const auto targets = hostile->answers(1);
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_NE(targets[0].property, static_cast<Atom>(None));
    // The client goes, and its transfers with it.
    hostile.reset();
    EXPECT_TRUE(txtest::pumpUntil([] { return tx::TXWindow::outgoingTransfers() == 0; }));
  }
}

TEST_F(TXSelectionSendTest, RequestorWindowsTheLayerListensToKeepTheirEventMasks) {
  const std::string text = largeText(size_t(600) << 10);
  tx::TXWindow owner(10, 10);
  owner.ownPrimaryAndClipboard(static_cast<int>(text.size()), text.c_str(), tx::getServerTime());
  HostileRequestor hostile;
  // A window of the hostile client on which the layer selected input itself.
  const Window watchedByLayer = hostile.newWindow();
  hostile.flush();
  XSelectInput(tx::display, watchedByLayer, ExposureMask | PropertyChangeMask);
  const Window plain = hostile.newWindow();
  hostile.flush();
  struct Case {
    const char* name;
    Window window;
  };
  const Case cases[] = {
      {"a window the layer listens to", watchedByLayer},
      {"a window the layer does not listen to", plain},
  };
  plat::TimerManager timers(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A transfer taken whole is not given up between its pieces, however
    // slowly a busy machine lets the requestor take them.
    tx::SelectionLimits limits;
    limits.sendStallMs = 120000;
    txtest::SelectionLimitsScope scope(limits);
    plat::LogCapture capture("TXWindow", 100);
    XSync(tx::display, False);
    const long before = ownMaskOn(c.window);
    hostile.watch(c.window);
    const Atom property = hostile.ask(c.window, 1);
    hostile.flush();
    EXPECT_EQ(hostile.awaitIncr(c.window, property), static_cast<long>(text.size()));
    EXPECT_EQ(ownMaskOn(c.window) & PropertyChangeMask, PropertyChangeMask);
    std::string whole;
    ASSERT_TRUE(hostile.takeAll(c.window, property, &whole));
    EXPECT_TRUE(whole == text);
    ASSERT_TRUE(txtest::pumpUntil(
        [&] {
          timers.processTimers();
          return capture.contains("bytes to 0x") && tx::TXWindow::outgoingTransfers() == 0;
        },
        10000))
        << ::testing::PrintToString(capture.texts());
    char started[96];
    snprintf(started, sizeof started, "Sending %zu bytes to 0x%lx", text.size(), c.window);
    EXPECT_TRUE(capture.contains(started)) << ::testing::PrintToString(capture.texts());
    EXPECT_EQ(ownMaskOn(c.window), before);
    XDeleteProperty(hostile.display(), c.window, property);
    hostile.flush();
  }
}

struct NoClose : tx::TXDeleteWindowCallback {
  void deleteWindow(tx::TXWindow*) override {}
};

// A request naming the root window or one of the layer's own windows as
// its requestor is refused (property None) and logged: nothing is written
// there, whatever the target and the property (a window's WM_PROTOCOLS or
// title, the root's RESOURCE_MANAGER), and no transfer in pieces starts.
TEST_F(TXSelectionSendTest, RequestsNamingTheRootOrAWindowOfThisProcessAreRefused) {
  NoClose noClose;
  tx::TXWindow owner(10, 10);
  owner.setupToplevel("Owner", &noClose);
  tx::TXWindow ownOther(10, 10);
  ownOther.setupToplevel("Other");
  HostileRequestor hostile;
  const std::string resources = "Xft.dpi:\t96\n";
  XChangeProperty(hostile.display(), tx::root, XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(resources.data()), static_cast<int>(resources.size()));
  hostile.flush();
  const long rootMask = ownMaskOn(tx::root);
  struct Case {
    const char* name;
    Window window;
    const char* property;
    const char* target;
    bool large;
  };
  const Case cases[] = {
      {"TARGETS into the owner's WM_PROTOCOLS", owner.win(), "WM_PROTOCOLS", "TARGETS", false},
      {"TIMESTAMP into the owner's WM_NAME", owner.win(), "WM_NAME", "TIMESTAMP", false},
      {"UTF8_STRING into the owner's _NET_WM_NAME", owner.win(), "_NET_WM_NAME", "UTF8_STRING", false},
      {"STRING into another window's WM_NAME", ownOther.win(), "WM_NAME", "STRING", false},
      {"a large copy into another window's property", ownOther.win(), "TD_HOSTILE_1", "UTF8_STRING", true},
      {"STRING into the root's RESOURCE_MANAGER", tx::root, "RESOURCE_MANAGER", "STRING", false},
      {"TARGETS into the root's RESOURCE_MANAGER", tx::root, "RESOURCE_MANAGER", "TARGETS", false},
      {"a large copy into the root's RESOURCE_MANAGER", tx::root, "RESOURCE_MANAGER", "UTF8_STRING", true},
  };
  const std::string large = largeText(size_t(600) << 10);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = c.large ? large : std::string("zqa:f");
    owner.ownPrimaryAndClipboard(static_cast<int>(text.size()), text.c_str(), tx::getServerTime());
    plat::LogCapture capture("TXWindow", 100);
    const txtest::Peer::Property before = hostile.property(c.window, c.property);
    hostile.askInto(c.window, c.property, c.target);
    hostile.flush();
    char refused[96];
    snprintf(refused, sizeof refused, "Refused a selection request from 0x%lx: it is %s", c.window,
             c.window == tx::root ? "the root window" : "a window of this program");
    ASSERT_TRUE(txtest::pumpUntil([&] { return capture.contains(refused); })) << ::testing::PrintToString(capture.texts());
    // The refusal reaches a window of the layer as an answer naming no property.
    if (c.window != tx::root) {
      EXPECT_TRUE(txtest::pumpUntil([&] { return capture.contains("nobody waits for: selection"); }));
    }
    for (const std::string& line : capture.texts()) {
      if (line.find("nobody waits for") != std::string::npos) {
        EXPECT_NE(line.find(" property 0"), std::string::npos) << line;
      }
    }
    const txtest::Peer::Property after = hostile.property(c.window, c.property);
    EXPECT_EQ(after.type, before.type);
    EXPECT_EQ(after.format, before.format);
    EXPECT_EQ(after.bytes, before.bytes);
    EXPECT_EQ(after.longs, before.longs);
    EXPECT_EQ(tx::TXWindow::outgoingTransfers(), 0);
    EXPECT_FALSE(capture.contains("Sending ")) << ::testing::PrintToString(capture.texts());
  }
  // The window still closes through WM_DELETE_WINDOW and keeps its title.
  char* name = nullptr;
  ASSERT_TRUE(XFetchName(hostile.display(), owner.win(), &name));
  EXPECT_STREQ(name, "Owner");
  XFree(name);
  const std::vector<long> protocols = hostile.property(owner.win(), "WM_PROTOCOLS").longs;
  const long deleteWindow = static_cast<long>(XInternAtom(hostile.display(), "WM_DELETE_WINDOW", False));
  EXPECT_NE(std::find(protocols.begin(), protocols.end(), deleteWindow), protocols.end());
  EXPECT_EQ(ownMaskOn(tx::root), rootMask);
  XDeleteProperty(hostile.display(), tx::root, XA_RESOURCE_MANAGER);
  hostile.flush();
}

TEST_F(TXSelectionSendTest, RequestsQueuedByARequestorThatWentAreNotServed) {
  struct Case {
    const char* name;
    size_t bytes;
  };
  const Case cases[] = {
      {"a text in one property", 64},
      {"a text in pieces", size_t(4) << 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = largeText(c.bytes);
    tx::TXWindow owner(10, 10);
    owner.ownPrimaryAndClipboard(static_cast<int>(text.size()), text.c_str(), tx::getServerTime());
    XSync(tx::display, False);
    plat::LogCapture capture("TXWindow", 100);
    Window w = 0;
    {
      // 300 requests, then the client goes before the layer has read one.
      HostileRequestor hostile;
      w = hostile.newWindow();
      for (int n = 0; n < 300; n++)
        hostile.ask(w, n);
      hostile.flush();
    }
    // The server has let the client go once its window is gone (the
    // requests meanwhile wait in the layer's queue, not yet dispatched).
    auto windowGone = [w] {
      tx::ErrorCatcher ec(100);
      XWindowAttributes a;
      return !XGetWindowAttributes(tx::display, w, &a);
    };
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!windowGone() && std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(windowGone());
    // Every request needs one round trip at least to be served; the layer
    // makes a handful in all.
    XSync(tx::display, False);
    const unsigned long before = NextRequest(tx::display);
    txtest::pumpUntil([] { return false; }, 300);
    EXPECT_LT(NextRequest(tx::display) - before, 20u);
    EXPECT_EQ(tx::TXWindow::outgoingTransfers(), 0);
    EXPECT_TRUE(capture.contains("queued selection requests of")) << ::testing::PrintToString(capture.texts());
  }
}

TEST_F(TXSelectionSendTest, ReplacedTextLivesOnForItsTransfersOnly) {
  const std::string first = largeText(size_t(1) << 20);
  const std::string second(size_t(700) << 10, 'b');
  tx::TXWindow owner(10, 10);
  owner.setWipeSelectionText(true);
  owner.ownPrimaryAndClipboard(static_cast<int>(first.size()), first.c_str(), tx::getServerTime());
  HostileRequestor hostile;
  const Window a = hostile.newWindow();
  const Atom pa = hostile.ask(a, 1);
  ASSERT_EQ(hostile.answers(1).size(), 1u);
  std::string fromA, piece;
  ASSERT_TRUE(hostile.takePiece(a, pa, &piece));
  fromA += piece;
  // A new copy while the first is being sent: the transfer under way goes
  // on with the text it started with, a new request gets the new one.
  owner.ownPrimaryAndClipboard(static_cast<int>(second.size()), second.c_str(), tx::getServerTime());
  const Window b = hostile.newWindow();
  const Atom pb = hostile.ask(b, 2);
  ASSERT_EQ(hostile.answers(1).size(), 1u);
  std::string fromB;
  ASSERT_TRUE(hostile.takeAll(b, pb, &fromB));
  ASSERT_TRUE(hostile.takeAll(a, pa, &fromA));
  EXPECT_TRUE(fromA == first) << fromA.size();
  EXPECT_TRUE(fromB == second) << fromB.size();
  EXPECT_EQ(tx::TXWindow::outgoingTransfers(), 0);
}

// Only the server says that another client took a selection: a
// SelectionClear that a client sent leaves the window owning it and
// answering, while a real change of owner still ends that.
TEST_F(TXSelectionSendTest, ForgedSelectionClearLeavesTheSelectionOwned) {
  const std::string text = "alice:f";
  tx::TXWindow owner(10, 10);
  owner.ownPrimaryAndClipboard(static_cast<int>(text.size()), text.c_str(), tx::getServerTime());
  txtest::Peer peer;
  for (Atom selection : {XA_PRIMARY, tx::atomClipboard()}) {
    XEvent forged{};
    forged.xselectionclear.type = SelectionClear;
    forged.xselectionclear.window = owner.win();
    forged.xselectionclear.selection = selection;
    forged.xselectionclear.time = CurrentTime;
    XSendEvent(peer.display, owner.win(), False, 0, &forged);
  }
  XSync(peer.display, False);
  txtest::pumpUntil([] { return false; }, 300);
  EXPECT_TRUE(owner.ownsSelection(XA_PRIMARY));
  EXPECT_TRUE(owner.ownsSelection(tx::atomClipboard()));
  tx::TXWindow other(10, 10);
  EXPECT_STREQ(other.getSelection(tx::atomClipboard()), "alice:f");

  // Taken by another client through the server: no longer owned.
  const Window taker = XCreateSimpleWindow(peer.display, peer.root, 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(peer.display, tx::atomClipboard(), taker, CurrentTime);
  XSync(peer.display, False);
  EXPECT_TRUE(txtest::pumpUntil([&] { return !owner.ownsSelection(tx::atomClipboard()); }));
  EXPECT_TRUE(owner.ownsSelection(XA_PRIMARY));
}

}  // namespace
