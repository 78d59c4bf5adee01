#include "os/NamedPipeListener.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "os/FdCloser.h"
#include "os/SocketUtil.h"
#include "os/UnixIo.h"
#include "plat/ConfigParameter.h"
#include "plat/Exception.h"
#include "plat/File.h"
#include "plat/LogSrc.h"
#include "plat/PathText.h"

namespace os {

namespace {

plat::LogSrc vlog("NamedPipeListener");

plat::IntParameter unixSocketRefreshInterval("_UnixSocketRefreshInterval", "", 3600, false, nullptr, 0,
                                             2147483647);

constexpr size_t kSunPathSize = sizeof(sockaddr_un::sun_path);  // 108

// Sets the process's umask for the life of the object.
class UmaskScope {
public:
  explicit UmaskScope(mode_t mask) : saved_(umask(mask)) {}
  ~UmaskScope() { umask(saved_); }
  UmaskScope(const UmaskScope&) = delete;
  UmaskScope& operator=(const UmaskScope&) = delete;

private:
  mode_t saved_;
};

[[noreturn]] void chownFailed(const std::string& path, uint32_t owner, int error) {
  throw plat::SystemExceptionFmt("chown(%s,%d,%d)", error, path.c_str(), static_cast<int>(owner), -1);
}

}  // namespace

int NamedPipeListener::refreshMs(int seconds) {
  if (seconds <= 0)
    return 0;
  if (seconds > INT_MAX / 1000)
    return INT_MAX;
  return seconds * 1000;
}

NamedPipeListener::NamedPipeListener(Config cfg) : io::FdListener(-1), cfg_(std::move(cfg)) {
  if (cfg_.path.size() >= kSunPathSize || cfg_.path.find('\0') != std::string::npos)
    throw plat::SystemException("NamedPipeListener", ENAMETOOLONG);
  if (!cfg_.skipBoundCheck && isUnixSocketAlive(cfg_.path.c_str(), cfg_.datagram))
    throw plat::SystemException("name already bound", EADDRINUSE);
  createSocket();
  // Refreshing needs a thread that runs timers; elsewhere there is none.
  int interval = refreshMs(unixSocketRefreshInterval.getValue());
  if (interval > 0 && plat::TimerManager::currentOrNull())
    refreshTimer_.start(interval);
}

NamedPipeListener::~NamedPipeListener() {
  if (!cfg_.path.empty())
    unlink(cfg_.path.c_str());
  refreshTimer_.stop();
}

void NamedPipeListener::makeFolder(const std::string& dir) {
  bool handOver = cfg_.owner != kNoOwner && geteuid() == 0;
  if (!handOver) {
    plat::mkDir(dir.c_str(), true, true);
    return;
  }
  struct stat st {};
  if (lstat(dir.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode) && st.st_uid == cfg_.owner && (st.st_mode & 077) == 0)
      return;
  } else if (errno != ENOENT) {
    throw plat::SystemException("lstat", errno);
  }
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
    throw plat::SystemExceptionFmt("mkDir(%s)", errno, dir.c_str());
  // Through a descriptor that refuses symbolic links, so that no link planted
  // in a shared folder makes root hand over another file.
  FdCloser dirFd(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (dirFd.fd() < 0)
    throw plat::SystemExceptionFmt("open(%s)", errno, dir.c_str());
  // Only a directory of root's (just made) or of the owner's own is handed
  // over: a third user's directory keeps its owner.
  if (fstat(dirFd.fd(), &st) != 0)
    throw plat::SystemExceptionFmt("stat(%s)", errno, dir.c_str());
  if (st.st_uid != 0 && st.st_uid != cfg_.owner)
    throw plat::PathRefused::ownedBy(dir.c_str(), st.st_uid, cfg_.owner);
  if (fchown(dirFd.fd(), cfg_.owner, static_cast<gid_t>(-1)) != 0)
    chownFailed(dir, cfg_.owner, errno);
  if (fchmod(dirFd.fd(), 0700) != 0)
    throw plat::SystemExceptionFmt("chmod(%s)", errno, dir.c_str());
}

void NamedPipeListener::createSocket() {
  const std::string& path = cfg_.path;
  if (cfg_.makeDir)
    makeFolder(plat::pathParent(path.c_str()).c_str());

  FdCloser sock(io::socketNoInherit(AF_UNIX, cfg_.datagram ? SOCK_DGRAM : SOCK_STREAM, 0));
  if (sock.fd() < 0)
    throw plat::SystemException("socket", errno);

  unlink(path.c_str());
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  memcpy(address.sun_path, path.data(), path.size());
  {
    UmaskScope mask(cfg_.privateSocket ? 0177 : 0111);
    if (bind(sock.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
      throw plat::SystemException("bind", errno);
  }
  // From here on a failure also removes the socket file it made.
  try {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) ||
        chmod(path.c_str(), (st.st_mode & 07777) | S_ISVTX) != 0) {
      vlog.debug("Failed to set sticky bit on %s: %s", path.c_str(), strerror(errno));
    }
    if (cfg_.owner != kNoOwner && geteuid() == 0 && lchown(path.c_str(), cfg_.owner, static_cast<gid_t>(-1)) != 0)
      chownFailed(path, cfg_.owner, errno);
    if (!cfg_.datagram && listen(sock.fd(), 5) != 0)
      throw plat::SystemException("listen", errno);
  } catch (...) {
    unlink(path.c_str());
    throw;
  }

  if (fd >= 0)
    close(fd);
  fd = sock.release();
}

io::IoOwner NamedPipeListener::acceptIo() {
  // A socket that could not be made again has no descriptor to accept from
  // until a later refresh makes it.
  if (fd < 0)
    return {};
  try {
    int connection = io::acceptNoInherit(fd);
    if (connection < 0)
      return {};
    return io::IoOwner(new UnixIo(cfg_.path.c_str(), connection, false));
  } catch (const plat::SystemException& e) {
    if ((e.error() == ENFILE || e.error() == EMFILE) && acceptor_) {
      // No descriptor left: the connection stays queued until the pause ends.
      vlog.info("%s: pausing for %d ms", e.message(), kPauseMs);
      setListening(false);
      pauseTimer_.start(kPauseMs);
      return {};
    }
    throw;
  }
}

void NamedPipeListener::refresh() {
  if (cfg_.path.empty())
    return;
  const char* path = cfg_.path.c_str();
  struct stat st {};
  if (lstat(path, &st) == 0) {
    if (utimensat(AT_FDCWD, path, nullptr, AT_SYMLINK_NOFOLLOW) != 0)
      vlog.debug("utime(%s): %s", path, strerror(errno));
    return;
  }
  vlog.debug("Recreating socket: %s", path);
  io::IoAcceptor* attached = acceptor_;
  setAcceptor(nullptr);
  if (fd >= 0) {
    close(fd);
    fd = -1;
  }
  try {
    createSocket();
  } catch (const plat::Exception& e) {
    vlog.debug("Failed to recreate socket: %s", e.message());
  }
  setAcceptor(attached);
}

bool NamedPipeListener::handleTimeout(plat::Timer* timer) {
  if (timer != &refreshTimer_)
    return io::FdListener::handleTimeout(timer);
  refresh();
  return true;
}

}  // namespace os
