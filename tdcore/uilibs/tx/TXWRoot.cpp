/*
 * Shows widgets as popup host windows and closes them on an outside press. Each open popup is held
 * by shared_ptr in popups_, and the root is one of its event handlers. Closing moves it to
 * closing_ at once: it is ungrabbed, unhooked and emptied there. releaseTimer_ then frees the
 * entries whose handleEvent is no longer on the stack, retrying until the list is empty.
 */
#include "tx/TXWRoot.h"

#include <algorithm>

#include "tx/TXDisplay.h"
#include "tx/TXWParent.h"
#include "wvw/Widget.h"

namespace tx {

namespace {

// Retry of the release while a closed popup is still handling an event
// further up the stack (a nested loop runs inside its handler).
constexpr int kReleaseRetryMs = 50;

// Set while the singleton lives, so the static resumeRelease can reach it without building the
// root through instance().
TXWRoot* existing = nullptr;

}  // namespace

TXWRoot::TXWRoot() : releaseTimer_(this) { existing = this; }

TXWRoot::~TXWRoot() {
  existing = nullptr;
  popups_.clear();
  closing_.clear();
}

TXWRoot* TXWRoot::instance() {
  static TXWRoot root;
  return &root;
}

rfb::Rect TXWRoot::getScreenRect() { return tx::getScreenRect(); }

TXWParent* TXWRoot::findPopup(const wvw::Widget* w) const {
  for (const auto& p : popups_) {
    if (p->getWidget() == w)
      return p.get();
  }
  return nullptr;
}

void TXWRoot::showPopup(wvw::Widget* w, bool show, bool grab, const rfb::Point& pos) {
  auto found = std::find_if(popups_.begin(), popups_.end(), [w](const auto& p) { return p->getWidget() == w; });
  if (!show) {
    if (found != popups_.end()) {
      std::shared_ptr<TXWParent> popup = std::move(*found);
      popups_.erase(found);
      retire(std::move(popup));
    }
    return;
  }
  TXWParent* popup;
  if (found == popups_.end()) {
    // A new popup is an override-redirect window on the root, and the root is added as one of its
    // event handlers so presses in it reach handleEvent.
    popups_.push_back(std::make_shared<TXWParent>(w, nullptr, true));
    popup = popups_.back().get();
    popup->setEventHandler(this, true);
  } else {
    popup = found->get();
  }
  popup->resize(w->getSize());
  XMoveWindow(display, popup->win(), pos.x, pos.y);
  popup->setVisible(true);
  if (grab)
    popup->setGrab(true, true, None, true);
}

bool TXWRoot::handleEvent(XEvent* event) {
  if (event->type != ButtonPress)
    return false;
  TXWindow* window = findWindow(event->xbutton.window);
  if (!window || !window->wantsPointerGrab())
    return false;
  // The press coordinates are relative to the popup window. With a 100x40 widget, a press at (99,
  // 5) passes to the widget; one at (100, 5) lies outside it and closes every popup.
  auto found = std::find_if(popups_.begin(), popups_.end(), [window](const auto& p) { return p.get() == window; });
  if (found != popups_.end()) {
    const wvw::Widget* content = (*found)->getWidget();
    const int x = event->xbutton.x, y = event->xbutton.y;
    if (content && x >= 0 && x < content->width() && y >= 0 && y < content->height())
      return false;
  }
  closeAll();
  return true;
}

void TXWRoot::closeAll() {
  std::vector<std::shared_ptr<TXWParent>> all;
  // Swapping first leaves popups_ empty before any popup is retired.
  all.swap(popups_);
  for (auto& popup : all)
    retire(std::move(popup));
}

void TXWRoot::retire(std::shared_ptr<TXWParent> popup) {
  popup->setGrab(false, false, None, true);
  popup->setEventHandler(this, false);
  // Unmaps the window and detaches the widget; events still queued for the
  // window find no widget.
  popup->setWidget(nullptr);
  closing_.push_back(std::move(popup));
  // A zero delay frees the popup on a later timer run, after the dispatch that closed it has
  // returned.
  if (!releaseTimer_.isStarted())
    releaseTimer_.start(0);
}

void TXWRoot::releaseClosedPopups() {
  // A popup whose handleEvent is still running further up the stack stays queued.
  std::erase_if(closing_, [](const auto& p) { return !p->isHandlingEvent(); });
}

bool TXWRoot::handleTimeout(plat::Timer*) {
  releaseClosedPopups();
  // Entries still in use are retried every kReleaseRetryMs.
  if (!closing_.empty())
    releaseTimer_.start(kReleaseRetryMs);
  return false;
}

void TXWRoot::resumeRelease() {
  if (existing && !existing->closing_.empty() && !existing->releaseTimer_.isStarted())
    existing->releaseTimer_.start(0);
}

}  // namespace tx
