#include "os/NamedPipeListener.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/random.h>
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

// The name a socket is bound to inside its private folder.
constexpr const char* kBoundName = "s";

// The folder part and the last component of a socket's path, as the system
// resolves them. A path without a usable name fails as binding to it would.
void splitPath(const std::string& path, std::string& folder, std::string& name) {
  plat::PathFolderAndName split = plat::pathFolderAndName(path.c_str());
  folder = std::move(split.folder);
  name = std::move(split.name);
  // A trailing slash names no socket.
  if (name.empty() || path.back() == '/')
    throw plat::SystemException("bind", ENOENT);
  if (name == "." || name == "..")
    throw plat::SystemException("bind", EADDRINUSE);
}

[[noreturn]] void chownFailed(const std::string& path, uint32_t owner, int error) {
  throw plat::SystemExceptionFmt("chown(%s,%d,%d)", error, path.c_str(), static_cast<int>(owner), -1);
}

// A private folder of this process's own (mode 0700) made inside the
// folder held by parentFd, named after the socket with a random tail; it and
// anything left in it go with the object. Everything inside is reached
// through its descriptor.
class PrivateFolder {
public:
  PrivateFolder(int parentFd, const std::string& socketName) : parentFd_(parentFd) {
    for (int attempt = 0; attempt < 100; attempt++) {
      unsigned char bytes[8];
      if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes))
        throw plat::SystemException("getrandom", errno);
      std::string candidate = "." + socketName + ".";
      for (unsigned char b : bytes)
        candidate += "abcdefghijklmnopqrstuvwxyz0123456789"[b % 36];
      if (mkdirat(parentFd, candidate.c_str(), 0700) == 0) {
        name_ = candidate;
        break;
      }
      if (errno != EEXIST)
        throw plat::SystemException("bind", errno);
    }
    if (name_.empty())
      throw plat::SystemException("bind", EEXIST);
    // What took the name between making and opening it is not ours to use.
    plat::FileCheck ownDir;
    ownDir.kind = plat::FileCheck::Kind::kDirectory;
    ownDir.owner = geteuid();
    FdCloser opened(plat::fileOpenNoFollow(parentFd, name_.c_str(), O_RDONLY, ownDir));
    if (opened.fd() < 0) {
      int err = errno;
      unlinkat(parentFd, name_.c_str(), AT_REMOVEDIR);
      throw plat::SystemException("bind", err);
    }
    struct stat st {};
    if (fstat(opened.fd(), &st) != 0)
      throw plat::SystemException("bind", errno);
    if ((st.st_mode & 077) != 0)
      throw plat::PathRefused(name_.c_str(), EPERM, "open to other users");
    dev_ = st.st_dev;
    ino_ = st.st_ino;
    fd_ = opened.release();
  }
  ~PrivateFolder() {
    if (fd_ < 0)
      return;
    if (!moved_)
      unlinkat(fd_, kBoundName, 0);
    // Removed by name only while the name is still this folder.
    struct stat st {};
    if (fstatat(parentFd_, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_dev == dev_ &&
        st.st_ino == ino_)
      unlinkat(parentFd_, name_.c_str(), AT_REMOVEDIR);
    close(fd_);
  }
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;

  int fd() const { return fd_; }
  // The bound name has been renamed away.
  void moved() { moved_ = true; }

  // The path that reaches the bound name inside this folder: through the
  // process's descriptor table, so that the folder is not looked up by name
  // again; without /proc, by name under the socket's folder (what the bind
  // made is checked through the descriptor afterwards).
  std::string bindPath(const std::string& socketFolder) const {
    std::string viaFd = "/proc/self/fd/" + std::to_string(fd_);
    struct stat st {};
    if (stat(viaFd.c_str(), &st) == 0 && st.st_dev == dev_ && st.st_ino == ino_)
      return viaFd + "/" + kBoundName;
    return socketFolder + "/" + name_ + "/" + kBoundName;
  }

private:
  int parentFd_;
  int fd_ = -1;
  std::string name_;
  dev_t dev_ = 0;
  ino_t ino_ = 0;
  bool moved_ = false;
};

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
  splitPath(cfg_.path, folder_, name_);
  if (!cfg_.skipBoundCheck && isUnixSocketAlive(cfg_.path.c_str(), cfg_.datagram))
    throw plat::SystemException("name already bound", EADDRINUSE);
  createSocket();
  // Refreshing needs a thread that runs timers; elsewhere there is none.
  int interval = refreshMs(unixSocketRefreshInterval.getValue());
  if (interval > 0 && plat::TimerManager::currentOrNull())
    refreshTimer_.start(interval);
}

NamedPipeListener::~NamedPipeListener() {
  removeOwnSocket();
  refreshTimer_.stop();
}

int NamedPipeListener::openFolder() const {
  const std::string& dir = folder_;
  if (!cfg_.makeDir) {
    // The folder as the caller named it, resolved once; a missing one is
    // the bind's failure, as binding there would have been.
    FdCloser dirFd(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dirFd.fd() < 0)
      throw plat::SystemException("bind", errno);
    return dirFd.release();
  }
  bool handOver = cfg_.owner != kNoOwner && geteuid() == 0;
  if (!handOver) {
    plat::mkDir(dir.c_str(), true, true);
    // Whatever took the name since mkDir checked it must still be ours.
    plat::FileCheck own;
    own.kind = plat::FileCheck::Kind::kDirectory;
    own.owner = geteuid();
    int dirFd = plat::fileOpenNoFollow(AT_FDCWD, dir.c_str(), O_RDONLY, own);
    if (dirFd < 0)
      throw plat::SystemExceptionFmt("open(%s)", errno, dir.c_str());
    return dirFd;
  }
  // Handing over: the folder is opened once, without following a link, and
  // examined, given away and used through that descriptor alone, so that no
  // link planted in a shared folder makes root hand over another file.
  auto openDir = [&dir] {
    plat::FileCheck folder;
    folder.kind = plat::FileCheck::Kind::kDirectory;
    return plat::fileOpenNoFollow(AT_FDCWD, dir.c_str(), O_RDONLY, folder);
  };
  int opened = openDir();
  if (opened < 0 && errno == ENOENT) {
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
      throw plat::SystemExceptionFmt("mkDir(%s)", errno, dir.c_str());
    opened = openDir();
  }
  FdCloser dirFd(opened);
  if (dirFd.fd() < 0)
    throw plat::SystemExceptionFmt("open(%s)", errno, dir.c_str());
  struct stat st {};
  if (fstat(dirFd.fd(), &st) != 0)
    throw plat::SystemExceptionFmt("stat(%s)", errno, dir.c_str());
  // The owner's own private folder is taken as it is.
  if (st.st_uid == cfg_.owner && (st.st_mode & 077) == 0)
    return dirFd.release();
  // Only a folder of root's (just made) or of the owner's own is handed
  // over: a third user's folder keeps its owner.
  if (st.st_uid != 0 && st.st_uid != cfg_.owner)
    throw plat::PathRefused::ownedBy(dir.c_str(), st.st_uid, cfg_.owner);
  if (fchown(dirFd.fd(), cfg_.owner, static_cast<gid_t>(-1)) != 0)
    chownFailed(dir, cfg_.owner, errno);
  if (fchmod(dirFd.fd(), 0700) != 0)
    throw plat::SystemExceptionFmt("chmod(%s)", errno, dir.c_str());
  return dirFd.release();
}

void NamedPipeListener::createSocket() {
  const std::string& path = cfg_.path;
  FdCloser dirFd(openFolder());

  FdCloser sock(io::socketNoInherit(AF_UNIX, cfg_.datagram ? SOCK_DGRAM : SOCK_STREAM, 0));
  if (sock.fd() < 0)
    throw plat::SystemException("socket", errno);

  // The socket is bound, given its sticky bit and its owner in a private
  // folder of this process's own beside its name, where nobody else can
  // reach it, and only then renamed into place (replacing whatever the name
  // held): the user it is handed to never sees it with the wrong mode or
  // owner, and nothing they swap in at the name is changed.
  PrivateFolder tmp(dirFd.fd(), name_);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string bindPath = tmp.bindPath(folder_);
  if (bindPath.size() >= kSunPathSize)
    throw plat::SystemException("bind", ENAMETOOLONG);
  memcpy(address.sun_path, bindPath.data(), bindPath.size());
  {
    UmaskScope mask(cfg_.privateSocket ? 0177 : 0111);
    if (bind(sock.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
      throw plat::SystemException("bind", errno);
  }
  struct stat st {};
  if (fstatat(tmp.fd(), kBoundName, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISSOCK(st.st_mode))
    throw plat::SystemException("bind", ENOENT);
  if (fchmodat(tmp.fd(), kBoundName, (st.st_mode & 07777) | S_ISVTX, 0) != 0)
    vlog.debug("Failed to set sticky bit on %s: %s", path.c_str(), strerror(errno));
  if (cfg_.owner != kNoOwner && geteuid() == 0 &&
      fchownat(tmp.fd(), kBoundName, cfg_.owner, static_cast<gid_t>(-1), AT_SYMLINK_NOFOLLOW) != 0)
    chownFailed(path, cfg_.owner, errno);
  if (!cfg_.datagram && listen(sock.fd(), 5) != 0)
    throw plat::SystemException("listen", errno);
  if (renameat(tmp.fd(), kBoundName, dirFd.fd(), name_.c_str()) != 0)
    throw plat::SystemException("rename", errno);
  tmp.moved();
  socketDev_ = st.st_dev;
  socketIno_ = st.st_ino;
  haveSocket_ = true;

  if (fd >= 0)
    close(fd);
  fd = sock.release();
}

bool NamedPipeListener::socketIsOwn(int dirFd) const {
  struct stat st {};
  return haveSocket_ && fstatat(dirFd, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISSOCK(st.st_mode) &&
         st.st_dev == socketDev_ && st.st_ino == socketIno_;
}

void NamedPipeListener::removeOwnSocket() {
  if (cfg_.path.empty() || !haveSocket_)
    return;
  // Only the socket this listener made: another file that took the name
  // (another listener's socket, or anything a user put there) stays.
  FdCloser dirFd(open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dirFd.fd() >= 0 && socketIsOwn(dirFd.fd()))
    unlinkat(dirFd.fd(), name_.c_str(), 0);
  haveSocket_ = false;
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
  FdCloser dirFd(open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat st {};
  if (dirFd.fd() >= 0 && fstatat(dirFd.fd(), name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    // Only the own socket's times are touched; whatever else holds the name
    // is left as it is.
    if (!socketIsOwn(dirFd.fd()))
      vlog.debug("%s: not this listener's socket; left alone", path);
    else if (utimensat(dirFd.fd(), name_.c_str(), nullptr, AT_SYMLINK_NOFOLLOW) != 0)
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
  haveSocket_ = false;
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
