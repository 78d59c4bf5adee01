// Opening a URL in the desktop's browser through the first opener program
// found on PATH, and starting programs fully detached.
#pragma once

#include <string>
#include <vector>

#include "plat/Markup.h"

namespace os {

// False for root; otherwise whether any opener program is on PATH.
bool canOpenUrl();
// Tries the openers in order (xdg-open, gnome-open, kfmclient exec, exo-open,
// google-chrome, chromium-browser, firefox), each fully detached; true when
// one started. Refuses as root. Never throws for a failed opener.
bool openUrl(const char* url);
// Starts args fully detached (double fork, own session) and lets it go.
void launchDetached(const std::vector<std::string>& args);

}  // namespace os

namespace plat {

// Passes a clicked link's target to os::openUrl.
class LinkCbOpenUrl : public Markup::LinkCallback {
public:
  // The process-wide instance that texts whose links open in the browser
  // (message boxes, banners, the about box) share.
  static LinkCbOpenUrl& instance();
  void linkClicked(const char* href) override;
};

}  // namespace plat
