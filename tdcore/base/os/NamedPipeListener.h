// os::NamedPipeListener: listens on a Unix-domain socket with a path. It makes
// the socket with the wanted owner and mode, keeps the socket file's times
// fresh so that cleaners of temporary folders leave it alone, recreates the
// socket when the file has gone, and pauses for 100 ms when no descriptor is
// left to accept with.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "io/Listener.h"

namespace os {

class NamedPipeListener : public io::FdListener {
public:
  static constexpr uint32_t kNoOwner = 0xFFFFFFFFu;
  static constexpr int kPauseMs = 100;

  struct Config {
    std::string path;
    // The user to own the socket (and its folder when made); kNoOwner: none.
    // Only a root process hands them over.
    uint32_t owner = kNoOwner;
    // Make the socket's folder, private (mode 0700). An existing folder that
    // is a symbolic link, or another user's (when handing over: neither
    // root's nor the owner's), is refused with plat::PathRefused.
    bool makeDir = false;
    // Socket file mode 0600 instead of 0666.
    bool privateSocket = false;
    // Take the path even when another process accepts on it.
    bool skipBoundCheck = false;
    // A datagram socket, not listened on.
    bool datagram = false;
  };

  // The socket is made in a private folder of the process's own beside its
  // name, given its mode, sticky bit and owner there, and then renamed into
  // place, so that nobody sees it with the wrong mode or owner and nothing
  // swapped in at the name is changed.
  // Throws plat::SystemException "name already bound" (EADDRINUSE) when
  // another process serves the path, "NamedPipeListener" (ENAMETOOLONG) for
  // a path of 108 bytes or more, and "socket", "bind" (also for a missing
  // folder), "listen", "rename", "open(<folder>)", "chown(<path>,<uid>,-1)"
  // for the failing step; plat::PathRefused for a folder refused.
  explicit NamedPipeListener(Config cfg);
  // Removes the socket file, when the name still holds this listener's own.
  ~NamedPipeListener() override;

  io::IoOwner acceptIo() override;
  bool handleTimeout(plat::Timer* timer) override;

  const std::string& path() const { return cfg_.path; }
  // What the refresh timer does: touches the socket file, or recreates the
  // socket when the name is free; another file at the name is left alone.
  void refresh();

  // The refresh interval in milliseconds for `seconds` of
  // _UnixSocketRefreshInterval; 0 means no refreshing.
  static int refreshMs(int seconds);

private:
  void createSocket();
  // The socket's folder as a descriptor (owned by the caller): made and
  // handed over as Config says, resolved once.
  int openFolder() const;
  // Whether the name in the folder held by dirFd is this listener's socket.
  bool socketIsOwn(int dirFd) const;
  void removeOwnSocket();

  Config cfg_;
  std::string folder_;  // the path's folder part
  std::string name_;    // the path's last component
  // The identity of the socket file made, to tell it from what takes its name.
  bool haveSocket_ = false;
  dev_t socketDev_ = 0;
  ino_t socketIno_ = 0;
  plat::Timer refreshTimer_{this};
};

}  // namespace os
