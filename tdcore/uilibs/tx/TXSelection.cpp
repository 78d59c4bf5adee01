// The selection and clipboard operations of TXWindow: owning PRIMARY and
// CLIPBOARD with a text, answering other clients' requests for it (a large
// text in pieces, INCR, a bounded number of transfers at a time, all of one
// text sharing it), cut buffer 0, and reading a selection synchronously as
// UTF-8 text, a large one received in pieces.
#include <X11/Xatom.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "plat/LogSrc.h"
#include "plat/Time.h"
#include "plat/Timer.h"
#include "plat/Utf8.h"
#include "tx/ErrorCatcher.h"
#include "tx/TXWindow.h"

namespace tx {

namespace {

plat::LogSrc vlog("TXWindow");

// The window of this process that owns each selection.
std::map<Atom, TXWindow*> owners;

// The server time at which the last paste given up for its time ended
// (CurrentTime: none, or a paste asked for after then has come), and whether
// a paste has been dropped for it. Pastes asked for before then waited
// behind it, and each would hold the window as long again.
struct GivenUpPaste {
  Time at = CurrentTime;
  bool dropLogged = false;
};
GivenUpPaste givenUp;

// The largest piece of a text sent in pieces.
constexpr int kIncrChunkBytes = 256 * 1024;
// Room left in a request for its header when a piece is sized to the
// server's largest request.
constexpr long kRequestHeadroomBytes = 1024;
// The time limits of the transfers (TXWindow.h): how long a requestor may
// take to ask for the next piece, and how long a paste may hold the window.
SelectionLimits transferLimits;

// The most room taken ahead for a text received in pieces: the size
// announced is the owner's word.
constexpr unsigned long kIncrReserveBytes = 1ul << 20;

// The bytes of a text received as UTF-8 (Latin-1 for STRING, converted;
// UTF-8 with invalid sequences replaced). NUL bytes are kept where they
// are, for the widget that takes the text to deal with like the other
// control characters; the conversions end at a NUL, so each run between
// them is converted on its own.
std::string receivedText(const char* bytes, size_t count, bool latin1) {
  std::string out;
  if (!bytes)
    return out;
  out.reserve(count);
  const char* const end = bytes + count;
  for (const char* p = bytes;;) {
    const char* nul = static_cast<const char*>(memchr(p, 0, static_cast<size_t>(end - p)));
    const char* runEnd = nul ? nul : end;
    if (runEnd > p) {
      if (latin1) {
        int length = 0;
        plat::String utf8 = plat::latin1ToUtf8(p, static_cast<int>(runEnd - p), &length);
        out.append(utf8.c_str(), static_cast<size_t>(length));
      } else {
        out.append(plat::utf8Sanitize(p, runEnd).c_str());
      }
    }
    if (!nul)
      return out;
    out.push_back('\0');
    p = nul + 1;
  }
}

// The largest request the server takes, in bytes.
long maxRequestBytes() {
  long units = XExtendedMaxRequestSize(display);
  if (units <= 0)
    units = XMaxRequestSize(display);
  return units > LONG_MAX / 4 ? LONG_MAX : units * 4;
}

// Waits up to timeoutMs (negative: 0) until check() finds what it looks
// for in the events received meanwhile.
template <typename Check>
bool waitUntil(int timeoutMs, Check check) {
  const int64_t deadline =
      plat::getMonotonicTime() + static_cast<int64_t>(std::max(timeoutMs, 0)) * plat::kTicksPerMs;
  while (true) {
    if (check())
      return true;
    const int64_t now = plat::getMonotonicTime();
    if (now >= deadline)
      return false;
    const int64_t remaining = (deadline - now + plat::kTicksPerMs - 1) / plat::kTicksPerMs;
    waitForInput(static_cast<int>(std::min<int64_t>(remaining, INT_MAX)));
  }
}

// Whether a paste asked for at `asked` came before the last paste given up
// for its time ended; the first such one is logged.
bool askedBeforeAPasteGivenUp(Time asked) {
  if (asked == CurrentTime || givenUp.at == CurrentTime)
    return false;
  // Server times are 32-bit and wrap around.
  if (static_cast<int32_t>(static_cast<uint32_t>(asked - givenUp.at)) > 0) {
    // Asked for after the window answered again: so is every later one.
    givenUp = {};
    return false;
  }
  if (!givenUp.dropLogged) {
    vlog.error("Pastes asked for while a paste held the window are dropped (this one at %lu; the paste was given up "
               "at %lu)",
               asked, givenUp.at);
    givenUp.dropLogged = true;
  }
  return true;
}

// The root window or one of this process's windows: no requestor of a
// selection this process owns. Its properties (RESOURCE_MANAGER,
// WM_PROTOCOLS, WM_NAME and the others) are not another client's to have
// written.
bool isOwnOrRoot(Window w) { return w == root || findWindow(w) != nullptr; }

// Drops the SelectionRequest events still queued whose requestor is
// `gone`: its window no longer exists, so they can be neither served nor
// refused. A round trip that found the window gone has read every event the
// server sent before it, among them all the requests made from that window.
void dropQueuedRequestsFrom(Window gone) {
  auto fromGone = [](Display*, XEvent* e, XPointer arg) -> Bool {
    return e->type == SelectionRequest && e->xselectionrequest.requestor == *reinterpret_cast<Window*>(arg);
  };
  XEvent dropped;
  int count = 0;
  while (XCheckIfEvent(display, &dropped, fromGone, reinterpret_cast<XPointer>(&gone)))
    count++;
  if (count)
    vlog.info("Dropped %d queued selection requests of 0x%lx: the window is gone", count, gone);
}

// Texts sent in pieces (INCR) to requestors in other clients. The requestor
// is given the size in a property of type INCR; each time it deletes the
// property the next piece is written there, and an empty piece ends the
// transfer. The requestor's events reach the sender as a process-wide
// handler (its window is none of this process's), registered while a
// transfer is in progress. Every transfer holds a reference to the text it
// sends, never a copy: all transfers of one text share it, and a text
// replaced meanwhile lives on only until its last transfer ends.
class IncrSender final : public TXEventHandler, public plat::Timer::Callback {
public:
  static IncrSender& instance() {
    static IncrSender sender;
    return sender;
  }

  // The transfer of the first `length` bytes of `text` starts; false
  // (nothing kept) when the bounds are reached or the requestor is gone.
  bool start(Window requestor, Atom property, Atom type, std::shared_ptr<const plat::MBuf<char>> text, int length) {
    // A new request for the same property ends a transfer to it.
    dropWhere([&](const Transfer& t) { return t.requestor == requestor && t.property == property; });
    const int toRequestor = static_cast<int>(
        std::count_if(transfers_.begin(), transfers_.end(), [&](const auto& t) { return t->requestor == requestor; }));
    if (toRequestor >= TXWindow::kMaxOutgoingTransfersPerRequestor ||
        count() >= TXWindow::kMaxOutgoingTransfers) {
      vlog.info("Refused sending the selection to 0x%lx: %d transfers in pieces under way, %d of them to it",
                requestor, count(), toRequestor);
      return false;
    }
    {
      ErrorCatcher ec(100);
      if (toRequestor == 0 && !watch(requestor)) {
        vlog.error("Could not start sending the selection to 0x%lx: the window is gone", requestor);
        return false;
      }
      const long size = length;
      XChangeProperty(display, requestor, property, atomIncr(), 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&size), 1);
      XSync(display, False);
      if (ec.errorCode()) {
        vlog.error("Could not start sending the selection to 0x%lx: the window is gone", requestor);
        if (toRequestor == 0)
          unwatch(requestor);
        return false;
      }
    }
    vlog.debug("Sending %d bytes to 0x%lx %s in pieces", length, requestor, atomName(property));
    auto t = std::make_unique<Transfer>();
    t->requestor = requestor;
    t->property = property;
    t->type = type;
    t->text = std::move(text);
    t->length = length;
    t->deadline = deadlineFromNow();
    if (transfers_.empty())
      setGlobalEventHandler(this, true);
    transfers_.push_back(std::move(t));
    schedule();
    return true;
  }

  int count() const { return static_cast<int>(transfers_.size()); }

  // The connection is going away: everything is dropped without a request
  // (the root's handlers are forgotten with the connection).
  void forget() {
    transfers_.clear();
    watched_.clear();
    timer_.stop();
    setGlobalEventHandler(this, false);
  }

  bool handleEvent(XEvent* event) override {
    if (event->type == PropertyNotify && event->xproperty.state == PropertyDelete) {
      for (auto& t : transfers_) {
        if (t->requestor == event->xproperty.window && t->property == event->xproperty.atom) {
          sendNext(*t);
          break;
        }
      }
    } else if (event->type == DestroyNotify) {
      const Window gone = event->xdestroywindow.window;
      bool wasRequestor = false;
      dropWhere([&](const Transfer& t) {
        if (t.requestor != gone)
          return false;
        vlog.error("Stopped sending the selection to 0x%lx: the window is gone after %d of %d bytes", gone, t.sent,
                   t.length);
        wasRequestor = true;
        return true;
      });
      if (wasRequestor)
        dropQueuedRequestsFrom(gone);
    }
    dropFinishedAndExpired();
    return false;
  }

  bool handleTimeout(plat::Timer*) override {
    dropFinishedAndExpired();
    schedule();
    return false;
  }

private:
  struct Transfer {
    Window requestor = 0;
    Atom property = 0;
    Atom type = 0;
    // The text sent, shared with the window that offers it and with the
    // other transfers of it; `length` bytes of it are sent.
    std::shared_ptr<const plat::MBuf<char>> text;
    int length = 0;
    int sent = 0;
    int64_t deadline = 0;
    // The empty piece is written (or the requestor failed): nothing more to do.
    bool finished = false;
  };

  // What this process selected on a requestor's window before the sender
  // listened to it: put back after the last transfer to it.
  struct Watch {
    long savedMask = 0;
    bool changed = false;
  };

  static constexpr long kRequestorEvents = PropertyChangeMask | StructureNotifyMask;

  static int64_t deadlineFromNow() {
    return plat::getMonotonicTime() + static_cast<int64_t>(transferLimits.sendStallMs) * plat::kTicksPerMs;
  }

  // Starts listening for the requestor's property deletions and its
  // destruction; false when the window is gone. The requestor is another
  // client's window (requests from this process's windows and the root are
  // refused before). Called inside an ErrorCatcher.
  bool watch(Window w) {
    PLAT_ASSERT(!isOwnOrRoot(w));
    Watch how;
    // Also the check that the window exists.
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, w, &attributes))
      return false;
    how.savedMask = attributes.your_event_mask;
    if ((how.savedMask & kRequestorEvents) != kRequestorEvents) {
      XSelectInput(display, w, how.savedMask | kRequestorEvents);
      how.changed = true;
    }
    watched_[w] = how;
    return true;
  }

  // Undoes watch(w).
  void unwatch(Window w) {
    auto found = watched_.find(w);
    if (found == watched_.end())
      return;
    const Watch how = found->second;
    watched_.erase(found);
    if (how.changed) {
      ErrorCatcher ec(100);
      XSelectInput(display, w, how.savedMask);
    }
  }

  // Writes the next piece, the empty one after the last.
  void sendNext(Transfer& t) {
    if (t.finished)
      return;
    const int n = std::min(TXWindow::incrChunkBytes(), t.length - t.sent);
    ErrorCatcher ec(100);
    XChangeProperty(display, t.requestor, t.property, t.type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(t.text->data() + t.sent), n);
    XSync(display, False);
    if (ec.errorCode()) {
      vlog.error("Stopped sending the selection to 0x%lx: the window is gone after %d of %d bytes", t.requestor,
                 t.sent, t.length);
      t.finished = true;
      dropQueuedRequestsFrom(t.requestor);
      return;
    }
    t.sent += n;
    t.deadline = deadlineFromNow();
    if (n == 0) {
      vlog.debug("Sent %d bytes to 0x%lx in pieces", t.sent, t.requestor);
      t.finished = true;
    }
  }

  void dropFinishedAndExpired() {
    const int64_t now = plat::getMonotonicTime();
    dropWhere([now](const Transfer& t) {
      if (t.finished)
        return true;
      if (now < t.deadline)
        return false;
      vlog.error("Stopped sending the selection to 0x%lx: no request for the next piece for %d ms after %d of %d "
                 "bytes",
                 t.requestor, transferLimits.sendStallMs, t.sent, t.length);
      return true;
    });
  }

  // Drops the transfers that `drop` picks; their requestors' windows are no
  // longer watched once no transfer goes to them.
  template <typename Pick>
  void dropWhere(Pick drop) {
    std::vector<Window> released;
    std::erase_if(transfers_, [&](const std::unique_ptr<Transfer>& t) {
      if (!drop(*t))
        return false;
      released.push_back(t->requestor);
      return true;
    });
    for (Window w : released) {
      const bool stillUsed =
          std::any_of(transfers_.begin(), transfers_.end(), [w](const auto& t) { return t->requestor == w; });
      if (!stillUsed)
        unwatch(w);
    }
    if (transfers_.empty()) {
      timer_.stop();
      setGlobalEventHandler(this, false);
    }
  }

  // The timer for the earliest deadline, where the thread has a timer
  // manager; events met meanwhile check the deadlines too. A deadline moved
  // later meanwhile only makes the timer run once for nothing.
  void schedule() {
    if (transfers_.empty() || !plat::TimerManager::currentOrNull()) {
      timer_.stop();
      return;
    }
    int64_t earliest = transfers_.front()->deadline;
    for (const auto& t : transfers_)
      earliest = std::min(earliest, t->deadline);
    const int64_t ms = (earliest - plat::getMonotonicTime() + plat::kTicksPerMs - 1) / plat::kTicksPerMs;
    timer_.start(static_cast<int>(std::clamp<int64_t>(ms, 1, std::max(transferLimits.sendStallMs, 1))));
  }

  std::vector<std::unique_ptr<Transfer>> transfers_;
  std::map<Window, Watch> watched_;
  plat::Timer timer_{this};
};

}  // namespace

int TXWindow::incrChunkBytes() {
  return static_cast<int>(std::clamp<long>(maxRequestBytes() - kRequestHeadroomBytes, 1, kIncrChunkBytes));
}

int TXWindow::outgoingTransfers() { return IncrSender::instance().count(); }

const SelectionLimits& TXWindow::selectionLimits() { return transferLimits; }

void TXWindow::setSelectionLimits(const SelectionLimits& l) { transferLimits = l; }

void TXWindow::forgetOwner(Atom selection, TXWindow* w) {
  auto found = owners.find(selection);
  if (found != owners.end() && found->second == w)
    owners.erase(found);
}

void TXWindow::forgetAllOwners() {
  owners.clear();
  givenUp = {};
  IncrSender::instance().forget();
}

void TXWindow::setText(const char* utf8, int len) {
  if (!utf8) {
    clearText();
    return;
  }
  // Copied before the old text goes: utf8 may point into it.
  len = std::max(len, 0);
  auto fresh = std::make_shared<plat::MBuf<char>>(len + 1, wipeText_);
  memcpy(fresh->data(), utf8, static_cast<size_t>(len));
  fresh->data()[len] = '\0';
  text_ = std::move(fresh);
  latin1Text_.reset();
}

void TXWindow::clearText() {
  text_.reset();
  latin1Text_.reset();
}

void TXWindow::setWipeSelectionText(bool wipe) {
  wipeText_ = wipe;
  for (const auto& buffer : {text_, latin1Text_}) {
    if (buffer)
      buffer->setSecure(wipe);
  }
}

void TXWindow::ownPrimaryAndClipboard(int len, const char* utf8, Time t) {
  vlog.debug("Acquiring PRIMARY and CLIPBOARD selections timestamp %lu", t);
  setText(utf8, len);
  storeCutBuffer(text_ ? text_->length() - 1 : 0, selectionText());
  ownSelection(XA_PRIMARY, t);
  ownSelection(atomClipboard(), t);
}

void TXWindow::ownSelection(Atom selection, Time t) {
  XSetSelectionOwner(display, selection, win_, t);
  if (XGetSelectionOwner(display, selection) != win_)
    return;
  auto found = owners.find(selection);
  if (found != owners.end() && found->second != this)
    found->second->ownedSelections_.erase(selection);
  ownedSelections_[selection] = t;
  owners[selection] = this;
}

void TXWindow::storeCutBuffer(int len, const char* utf8) {
  int latin1Length = 0;
  plat::String latin1 = plat::utf8ToLatin1(utf8, std::max(len, 0), &latin1Length);
  // A text beyond the server's largest request would be refused with
  // BadLength after all its bytes were sent; the cut buffer is a courtesy
  // to old clients, so that only gets logged.
  if (latin1Length > maxRequestBytes() - kRequestHeadroomBytes) {
    vlog.debug("Cut buffer 0 left as it was: %d bytes do not fit in one request", latin1Length);
    return;
  }
  ErrorCatcher ec(100);
  XStoreBytes(display, latin1.c_str(), latin1Length);
}

const char* TXWindow::getSelection(Atom selection, size_t* length, Time asked) {
  if (askedBeforeAPasteGivenUp(asked)) {
    if (length)
      *length = 0;
    return nullptr;
  }
  auto found = owners.find(selection);
  const TXWindow* from = this;
  if (found != owners.end()) {
    from = found->second;
  } else {
    // Both requests share the time a paste has: an owner that ignores the
    // first one and keeps the second going holds the window no longer.
    const int64_t started = plat::getMonotonicTime();
    bool timedOut = false;
    if (!convertSelection(selection, atomUtf8String(), transferLimits.pieceWaitMs, started) ||
        !(selectionText() || transferBroken_)) {
      timedOut = timedOut_;
      // An answer that could not be had whole is not asked for again as
      // STRING: that would only repeat the failure and the wait.
      convertSelection(selection, XA_STRING, transferLimits.pieceWaitMs, started);
    }
    if (!selectionText() && (timedOut || timedOut_))
      givenUp = {getServerTime(), false};
  }
  if (length)
    *length = from->text_ ? static_cast<size_t>(from->text_->length() - 1) : 0;
  return from->selectionText();
}

bool TXWindow::convertSelection(Atom selection, Atom target, int timeoutMs, int64_t started) {
  clearText();
  transferBroken_ = false;
  timedOut_ = false;
  if (started < 0)
    started = plat::getMonotonicTime();
  XConvertSelection(display, selection, target, atomSelectionString(), win_, CurrentTime);
  XSelectionEvent reply;
  if (!waitForReply(selection, target, timeoutMs, &reply)) {
    vlog.debug("timed out waiting for %s %s for 0x%lx", atomName(selection), atomName(target), win_);
    timedOut_ = true;
    return false;
  }
  transferBroken_ = !receiveSelection(reply, timeoutMs, started);
  return true;
}

bool TXWindow::waitForEvent(int type, int timeoutMs, XEvent* out) {
  return waitUntil(timeoutMs, [&] { return XCheckTypedWindowEvent(display, win_, type, out) != False; });
}

bool TXWindow::waitForReply(Atom selection, Atom target, int timeoutMs, XSelectionEvent* out) {
  struct Wanted {
    Window window;
    Atom selection;
    Atom target;
  } wanted{win_, selection, target};
  auto matches = [](Display*, XEvent* e, XPointer arg) -> Bool {
    const Wanted& w = *reinterpret_cast<const Wanted*>(arg);
    return e->type == SelectionNotify && e->xselection.requestor == w.window &&
           e->xselection.selection == w.selection && e->xselection.target == w.target;
  };
  XEvent event;
  if (!waitUntil(timeoutMs,
                 [&] { return XCheckIfEvent(display, &event, matches, reinterpret_cast<XPointer>(&wanted)) != False; }))
    return false;
  *out = event.xselection;
  return true;
}

bool TXWindow::waitForNewValue(Atom property, int timeoutMs) {
  struct Wanted {
    Window window;
    Atom property;
  } wanted{win_, property};
  auto matches = [](Display*, XEvent* e, XPointer arg) -> Bool {
    const Wanted& w = *reinterpret_cast<const Wanted*>(arg);
    return e->type == PropertyNotify && e->xproperty.window == w.window && e->xproperty.atom == w.property &&
           e->xproperty.state == PropertyNewValue;
  };
  XEvent event;
  return waitUntil(timeoutMs,
                   [&] { return XCheckIfEvent(display, &event, matches, reinterpret_cast<XPointer>(&wanted)) != False; });
}

bool TXWindow::receiveSelection(const XSelectionEvent& event, int pieceTimeoutMs, int64_t started) {
  const char* selection = atomName(event.selection);
  WindowProperty none;
  if (event.property == None) {
    selectionNotify(&event, none);
    return true;
  }
  // Only the property this window named is read: an answer naming another
  // one (a window property such as WM_PROTOCOLS) is a refusal, and that
  // property is left alone.
  if (event.property != atomSelectionString()) {
    vlog.error("Selection %s refused: the answer names the property %s, not %s", selection, atomName(event.property),
               atomName(atomSelectionString()));
    selectionNotify(&event, none);
    return true;
  }
  WindowProperty data(win_, event.property, AnyPropertyType, true);
  if (data.tooLarge) {
    vlog.error("Selection %s not received: its %lu bytes are more than the limit of %lu", selection, data.bytesAfter,
               WindowProperty::kMaxBytes);
    return false;
  }
  if (!data.ok) {
    selectionNotify(&event, none);
    return true;
  }
  if (data.type == atomIncr() && !receiveIncr(event, data, pieceTimeoutMs, started))
    return false;
  // A text's items are its bytes: read with another format, their count is
  // not its length.
  if ((data.type == XA_STRING || data.type == atomUtf8String()) && data.format != 8) {
    vlog.error("Selection %s not received: a %s answer of format %d, not 8", selection, atomName(data.type),
               data.format);
    return false;
  }
  selectionNotify(&event, data);
  return true;
}

bool TXWindow::receiveIncr(const XSelectionEvent& event, WindowProperty& data, int pieceTimeoutMs,
                           int64_t started) {
  const Atom property = event.property;
  const char* selection = atomName(event.selection);
  // The size announced is a lower bound of what follows.
  const unsigned long announced =
      data.format == 32 && data.nItems > 0 ? static_cast<uint32_t>(data.longs()[0]) : 0;
  if (announced > WindowProperty::kMaxBytes) {
    vlog.error("Selection %s not received: its %lu bytes are more than the limit of %lu", selection, announced,
               WindowProperty::kMaxBytes);
    return false;
  }
  std::vector<unsigned char> bytes;
  bytes.reserve(std::min(announced, kIncrReserveBytes));
  Atom type = None;
  // A caller that waits longer for each piece gives the whole as long.
  const SelectionLimits l = transferLimits;
  const int64_t slowLimit =
      started + static_cast<int64_t>(std::max(l.receiveMs, pieceTimeoutMs)) * plat::kTicksPerMs;
  const int64_t fastLimit =
      started + static_cast<int64_t>(std::max(l.fastReceiveMs, pieceTimeoutMs)) * plat::kTicksPerMs;
  // The end of the time the transfer has as it stands at `now`.
  auto deadlineAt = [&](int64_t now) {
    if (now < slowLimit)
      return slowLimit;
    const uint64_t elapsedMs = static_cast<uint64_t>(now - started) / plat::kTicksPerMs;
    const bool fast = static_cast<uint64_t>(bytes.size()) * 1000 >= l.fastBytesPerSecond * elapsedMs;
    return fast ? fastLimit : slowLimit;
  };
  auto overdue = [&] {
    timedOut_ = true;
    vlog.error("Selection %s not received: the transfer was not over after %lld ms (%zu bytes)", selection,
               static_cast<long long>((plat::getMonotonicTime() - started) / plat::kTicksPerMs), bytes.size());
    return false;
  };
  // Reading the INCR property deleted it, which asks the owner for the
  // first piece. On any refusal nothing more is read or deleted: an owner
  // gets no further request for a piece.
  int64_t lastNotice = plat::getMonotonicTime();
  while (true) {
    // Checked before every read: notices that keep coming (pieces, or a
    // property written and deleted again) do not keep the loop going.
    const int64_t now = plat::getMonotonicTime();
    const int64_t deadline = deadlineAt(now);
    if (now >= deadline)
      return overdue();
    const int64_t pieceDeadline = lastNotice + static_cast<int64_t>(pieceTimeoutMs) * plat::kTicksPerMs;
    if (now >= pieceDeadline) {
      timedOut_ = true;
      vlog.error("Selection %s not received: the owner sent nothing for %d ms after %zu bytes", selection,
                 pieceTimeoutMs, bytes.size());
      return false;
    }
    const int64_t until = std::min(deadline, pieceDeadline);
    const int64_t waitMs = (until - now + plat::kTicksPerMs - 1) / plat::kTicksPerMs;
    // Not yet a failure when the wait ends: the loop's start judges.
    if (!waitForNewValue(property, static_cast<int>(std::min<int64_t>(waitMs, INT_MAX))))
      continue;
    lastNotice = plat::getMonotonicTime();
    WindowProperty piece(win_, property, AnyPropertyType, true, WindowProperty::kMaxBytes - bytes.size());
    if (piece.tooLarge) {
      vlog.error("Selection %s not received: it is more than the limit of %lu bytes", selection,
                 WindowProperty::kMaxBytes);
      return false;
    }
    // A notice may be stale (its piece already read, or the one of the INCR
    // property itself): only an existing property is a piece.
    if (!piece.ok || piece.type == None)
      continue;
    if (piece.nItems == 0) {
      if (bytes.size() < announced) {
        vlog.error("Selection %s not received: it ended after %zu of the %lu bytes announced", selection, bytes.size(),
                   announced);
        return false;
      }
      data.assign(type != None ? type : piece.type, std::move(bytes));
      return true;
    }
    if (piece.format != 8) {
      vlog.error("Selection %s not received: a piece of format %d", selection, piece.format);
      return false;
    }
    if (type == None) {
      type = piece.type;
    } else if (piece.type != type) {
      vlog.error("Selection %s not received: a piece of type %s in a transfer of type %s", selection,
                 atomName(piece.type), atomName(type));
      return false;
    }
    bytes.insert(bytes.end(), piece.data, piece.data + piece.nItems);
  }
}

void TXWindow::handleSelectionNotify(const XEvent* event) {
  // Answers are taken only while a conversion waits for them: this one is
  // late, not for this window's request, or forged. Nothing is read or
  // deleted, and its atoms are not looked up (a round trip each).
  vlog.debug("Ignoring a selection answer nobody waits for: selection %lu target %lu property %lu",
             event->xselection.selection, event->xselection.target, event->xselection.property);
}

void TXWindow::selectionNotify(const XSelectionEvent*, const WindowProperty& data) {
  clearText();
  const char* bytes = reinterpret_cast<const char*>(data.data);
  const size_t count = bytes && data.format == 8 ? data.nItems : 0;
  if (data.type == XA_STRING) {
    const std::string utf8 = receivedText(bytes, count, true);
    setText(utf8.data(), static_cast<int>(std::min<size_t>(utf8.size(), INT_MAX - 1)));
  } else if (data.type == atomUtf8String()) {
    const std::string utf8 = receivedText(bytes, count, false);
    setText(utf8.data(), static_cast<int>(std::min<size_t>(utf8.size(), INT_MAX - 1)));
  }
}

bool TXWindow::selectionRequest(Window requestor, Atom, Atom property, Atom target) {
  if (!text_)
    return false;
  return setSelectionProperty(requestor, property, target, text_->length() - 1, text_->data());
}

std::shared_ptr<plat::MBuf<char>> TXWindow::latin1Of(const char* utf8, int len) const {
  int length = 0;
  plat::String latin1 = plat::utf8ToLatin1(utf8, len, &length);
  auto converted = std::make_shared<plat::MBuf<char>>(latin1.c_str(), length, wipeText_);
  if (wipeText_ && latin1.data())
    plat::secureZero(latin1.data(), static_cast<size_t>(length));
  return converted;
}

std::shared_ptr<const plat::MBuf<char>> TXWindow::latin1Text() {
  if (!latin1Text_ && text_)
    latin1Text_ = latin1Of(text_->data(), text_->length() - 1);
  return latin1Text_;
}

bool TXWindow::setSelectionProperty(Window requestor, Atom property, Atom target, int len, const char* utf8) {
  len = utf8 ? std::max(len, 0) : 0;
  if (target != XA_STRING && target != atomUtf8String())
    return false;
  // The window's own text is shared by everything that sends it, in both
  // forms; any other text is converted or copied once here.
  const bool ownText = text_ && utf8 == text_->data() && len == text_->length() - 1;
  std::shared_ptr<const plat::MBuf<char>> shared;
  const char* bytes = utf8;
  int length = len;
  if (target == XA_STRING) {
    shared = ownText ? latin1Text() : latin1Of(utf8 ? utf8 : "", len);
    bytes = shared->data();
    length = shared->length();
  } else if (ownText) {
    shared = text_;
  }
  if (length > incrChunkBytes()) {
    if (!shared)
      shared = std::make_shared<plat::MBuf<char>>(utf8, length, wipeText_);
    return IncrSender::instance().start(requestor, property, target, std::move(shared), length);
  }
  XChangeProperty(display, requestor, property, target, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(length > 0 && bytes ? bytes : ""), length);
  return true;
}

void TXWindow::handleSelectionRequest(const XSelectionRequestEvent* request) {
  // The requestor may be gone by now: its errors must not end the process.
  ErrorCatcher ec(100);
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.display = display;
  reply.xselection.requestor = request->requestor;
  reply.xselection.selection = request->selection;
  reply.xselection.target = request->target;
  reply.xselection.time = request->time;
  Atom property = request->property != None ? request->property : request->target;

  auto owned = ownedSelections_.find(request->selection);
  if (isOwnOrRoot(request->requestor)) {
    // Nothing is written there; the refusal goes to the window as any other.
    vlog.error("Refused a selection request from 0x%lx: it is %s", request->requestor,
               request->requestor == root ? "the root window" : "a window of this program");
    property = None;
  } else if (owned == ownedSelections_.end()) {
    property = None;
  } else if (request->target == atomTargets()) {
    Atom targets[3] = {atomTimestamp(), atomUtf8String(), XA_STRING};
    XChangeProperty(display, request->requestor, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(targets), 3);
  } else if (request->target == atomTimestamp()) {
    long time = static_cast<long>(owned->second);
    XChangeProperty(display, request->requestor, property, XA_INTEGER, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&time), 1);
  } else if (request->target == atomUtf8String() || request->target == XA_STRING) {
    if (!selectionRequest(request->requestor, request->selection, property, request->target))
      property = None;
  } else {
    property = None;
  }
  reply.xselection.property = property;
  XSendEvent(display, request->requestor, False, 0, &reply);
  XSync(display, False);
  if (ec.errorCode() == BadWindow)
    dropQueuedRequestsFrom(request->requestor);
}

void TXWindow::handleSelectionClear(const XSelectionClearEvent* clear) {
  // Only the server says that another client took the selection: a clear
  // that a client sent (send_event) would leave the selection owned by this
  // window with nothing to answer.
  if (clear->send_event) {
    vlog.debug("Ignoring a SelectionClear sent by a client");
    return;
  }
  ownedSelections_.erase(clear->selection);
  forgetOwner(clear->selection, this);
}

}  // namespace tx
