/*
 * Shared memory blocks come in two kinds behind one base: System V segments named by numeric id,
 * and POSIX objects or mapped files named by path. A creator leaves a marker per block under
 * "<runtime dir>/shm/<kind>", a plain file for System V and a lock file for POSIX. The first
 * creation of each kind in a process scans these markers and removes blocks whose creator is gone.
 * send writes a type byte and the fields receive needs to open the same block elsewhere. release
 * undoes whatever setup succeeded, for failed constructors and for destructors.
 */
#include "plat/SharedMem.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "os/AppInfo.h"
#include "os/DirEnum.h"
#include "os/LockFile.h"
#include "plat/Exception.h"
#include "plat/File.h"
#include "plat/LogSrc.h"
#include "rdr/InStream.h"
#include "rdr/OutStream.h"

namespace plat {

namespace {

LogSrc sysvLog("SharedMemSysV");
LogSrc posixLog("SharedMemPosix");

// Shared by every SharedMem, so each POSIX name built from pid and serial is distinct within the
// process, even across threads.
std::atomic<uint64_t> nextSerial{0};
SharedMem::RuntimeDirProvider runtimeDirProvider = nullptr;

constexpr uint32_t kMaxNameLength = 1024;

// "<runtime dir>/shm/<kind>", or an empty text when there is no runtime directory.
std::string markerDir(const char* kind) {
  String dir;
  if (runtimeDirProvider) {
    try {
      // A provider that throws is treated like one that has no directory.
      dir = runtimeDirProvider();
    } catch (const Exception&) {
      return std::string();
    }
  }
  if (!dir)
    return std::string();
  return std::string(dir.get()) + "/shm/" + kind;
}

std::string markerDirOrThrow(const char* kind) {
  std::string dir = markerDir(kind);
  if (dir.empty())
    throw Exception("no per-user runtime directory for shared memory markers");
  return dir;
}

// Creates the marker directory and "shm" above it, or makes existing ones
// private through a descriptor: neither may be a symbolic link or another
// user's (plat::PathRefused).
void makeMarkerDir(const std::string& dir) {
  mkDirs(dir.substr(0, dir.rfind('/')), true, true);
  mkDir(dir, true, true);
}

// Whether the marker directory and "shm" above it are directories of this
// user's, not links: only then are their entries cleaned.
bool markerDirIsOwn(const std::string& dir) {
  for (const std::string& path : {dir.substr(0, dir.rfind('/')), dir}) {
    struct stat st;
    // lstat does not follow links, so a symbolic link fails the S_ISDIR test.
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
      return false;
  }
  return true;
}

bool isDecimal(const char* text) {
  // Only nonempty all-digit names are taken as segment ids; ".", ".." and other entries are
  // skipped.
  if (!*text)
    return false;
  for (const char* p = text; *p; ++p) {
    if (*p < '0' || *p > '9')
      return false;
  }
  return true;
}

// Whether a segment is one this class made for this user: created by the
// effective user, as a private segment. A marker outlives its segment when
// the id has been reused since: the segment there now is someone else's.
bool isOwnSegment(const struct shmid_ds& ds) {
  return ds.shm_perm.cuid == geteuid() && ds.shm_perm.__key == IPC_PRIVATE;
}

// Whether the POSIX object of that name belongs to the effective user (a
// missing object, or one that cannot be examined, does not).
bool isOwnPosixObject(const std::string& object) {
  int fd = shm_open(object.c_str(), O_RDONLY, 0);
  if (fd < 0)
    return false;
  struct stat st;
  bool own = fstat(fd, &st) == 0 && st.st_uid == geteuid();
  close(fd);
  return own;
}

// Segments whose creator died without removing them: their markers remain.
void removeStaleSysV() {
  std::string dir = markerDir("SysV");
  if (dir.empty() || !markerDirIsOwn(dir))
    return;
  try {
    os::DirEnum entries(dir.c_str());
    while (const char* name = entries.next()) {
      if (!isDecimal(name))
        continue;
      long value = strtol(name, nullptr, 10);
      // An id above INT32_MAX does not fit the int that shmctl takes and is left alone.
      if (value > INT32_MAX)
        continue;
      int id = static_cast<int>(value);
      struct shmid_ds ds;
      bool exists = shmctl(id, IPC_STAT, &ds) == 0;
      // A segment still attached somewhere is in use, so both it and its marker stay.
      if (exists && ds.shm_nattch > 0)
        continue;
      if (exists && !isOwnSegment(ds)) {
        sysvLog.debug("Segment %d belongs to user %u now: only its old marker goes", id,
                      static_cast<unsigned>(ds.shm_perm.cuid));
        fileTryRemove(entries.path());
        continue;
      }
      sysvLog.info("Cleaning old shared memory %d", id);
      // A missing segment only loses its marker; an unattached segment of ours is removed along
      // with it.
      if (exists)
        shmctl(id, IPC_RMID, nullptr);
      fileTryRemove(entries.path());
    }
  } catch (const Exception&) {
    // A directory that cannot be listed has nothing to clean.
  }
}

void removeStalePosix() {
  std::string dir = markerDir("Posix");
  if (dir.empty() || !markerDirIsOwn(dir))
    return;
  try {
    os::DirEnum entries(dir.c_str());
    while (const char* name = entries.next()) {
      // Each entry is tested on its own, so one that cannot be opened or locked does not stop the
      // scan.
      try {
        os::LockFile test(entries.path(), nullptr, true, true);
        if (test.locked())
          continue;  // its creator is alive
        posixLog.info("Cleaning old shared memory %s", name);
        // Markers are named after the object without its leading '/': object "/X-42-0" has marker
        // "X-42-0", so the slash is put back.
        std::string object = std::string("/") + name;
        // An object of that name that another user made is theirs to remove.
        if (isOwnPosixObject(object))
          shm_unlink(object.c_str());
        fileTryRemove(entries.path());
      } catch (const Exception&) {
        // This entry could not be tested: leave it.
      }
    }
  } catch (const Exception&) {
  }
}

uint64_t readU64(rdr::InStream& is) {
  uint64_t high = is.readU32();
  // High word first, matching writeU64: 0x100000002 travels as 1, then 2.
  return high << 32 | is.readU32();
}

void writeU64(rdr::OutStream& os, uint64_t value) {
  os.writeU32(static_cast<uint32_t>(value >> 32));
  os.writeU32(static_cast<uint32_t>(value));
}

}  // namespace

// --- base ---------------------------------------------------------------------------

SharedMem::SharedMem(uint32_t size) : size_(size), serial_(nextSerial++) {}

SharedMem::~SharedMem() = default;

void SharedMem::setRuntimeDirProvider(RuntimeDirProvider provider) { runtimeDirProvider = provider; }

std::unique_ptr<SharedMem> SharedMem::receive(rdr::InStream& is) {
  // The type byte is the first thing each send writes.
  switch (is.readU8()) {
    case 0:
      return std::make_unique<SharedMemPosix>(is);
    case 1:
      return std::make_unique<SharedMemSysV>(is);
    default:
      throw Exception("Unsupported memory type received");
  }
}

// --- System V -------------------------------------------------------------------------

SharedMemSysV::SharedMemSysV(uint32_t size, const Owner* owner) : SharedMem(size) {
  static std::once_flag cleaned;
  // Stale segments are swept once per process, before the first System V segment is created.
  std::call_once(cleaned, removeStaleSysV);

  // IPC_PRIVATE always gives a new segment, open to the creator only until an owner changes that
  // below.
  id_ = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
  if (id_ < 0)
    throw SystemExceptionFmt("shmget(%d) failed", errno, static_cast<int>(size));
  sysvLog.verbose("Create %d size %#x", id_, size);
  // ownedId_ marks the segment as this object's to remove: release removes it while set, and
  // markForRemoval clears it.
  ownedId_ = id_;
  try {
    std::string dir = markerDirOrThrow("SysV");
    makeMarkerDir(dir);
    markerPath_ = String::format("%s/%d", dir.c_str(), id_);
    // An empty file named by the id, so that a later sweep can find the segment if this process
    // dies without release.
    close(fileOpenFd(markerPath_.get(), O_RDWR | O_CREAT, 0600));
    attach();
    if (owner) {
      struct shmid_ds ds;
      if (shmctl(id_, IPC_STAT, &ds) != 0)
        throw SystemException("shmctl(IPC_STAT)", errno);
      // Ownership and mode change only after this process has attached; a failure here still
      // removes the segment through release.
      ds.shm_perm.uid = owner->uid;
      ds.shm_perm.gid = owner->gid;
      ds.shm_perm.mode = owner->mode;
      if (shmctl(id_, IPC_SET, &ds) != 0)
        throw SystemException("shmctl(IPC_SET)", errno);
    }
  } catch (...) {
    // release undoes only the steps that ran, testing the marker, the attachment and the owned id
    // in turn.
    release();
    throw;
  }
}

SharedMemSysV::SharedMemSysV(rdr::InStream& is) : SharedMem(is.readU32()) {
  uint32_t id = is.readU32();
  // 0xffffffff would become id -1, which shmget returns on failure, so it is refused.
  if (id == 0xffffffffu)
    throw Exception(1, "Bad SharedMemSysV id %d", static_cast<int>(id));
  id_ = static_cast<int>(id);
  sysvLog.debug("Receive %d size %#x", id_, size_);
  attach();
}

void SharedMemSysV::attach() {
  void* at = shmat(id_, nullptr, 0);
  if (at == reinterpret_cast<void*>(-1))
    throw SystemException("shmat failed", errno);
  attached_ = at;
  sysvLog.verbose("Attached %d = %p", id_, at);
  struct shmid_ds ds;
  if (shmctl(id_, IPC_STAT, &ds) != 0) {
    int err = errno;
    release();
    throw SystemException("shmctl(IPC_STAT)", err);
  }
  // The sent size is checked against the real segment size, so a size beyond the segment is
  // refused before address_ is set.
  if (ds.shm_segsz < size_) {
    release();
    throw Exception("invalid shared memory size");
  }
  address_ = static_cast<uint8_t*>(at);
}

void SharedMemSysV::release() {
  // Each step clears its own field, so a second call, as after a failed attach inside the creating
  // constructor, does nothing more.
  if (markerPath_) {
    fileTryRemove(markerPath_.get());
    markerPath_.reset();
  }
  if (attached_) {
    sysvLog.verbose("Detaching %p", attached_);
    shmdt(attached_);
    attached_ = nullptr;
    address_ = nullptr;
  }
  if (ownedId_ != -1) {
    sysvLog.verbose("Removing %d", ownedId_);
    shmctl(ownedId_, IPC_RMID, nullptr);
    ownedId_ = -1;
  }
}

SharedMemSysV::~SharedMemSysV() { release(); }

void SharedMemSysV::markForRemoval() {
  if (ownedId_ == -1)
    return;
  // System V removes the segment only after its last detach, so this process keeps its mapping. On
  // failure ownedId_ stays set, and release tries again.
  if (shmctl(ownedId_, IPC_RMID, nullptr) != 0)
    throw SystemException("shmctl(IPC_RMID)", errno);
  sysvLog.verbose("Marked %d for removal", ownedId_);
  // With ownedId_ cleared, release only detaches; the marker goes now because no sweep is needed
  // later.
  ownedId_ = -1;
  if (markerPath_) {
    fileTryRemove(markerPath_.get());
    markerPath_.reset();
  }
}

void SharedMemSysV::send(rdr::OutStream& os) {
  sysvLog.debug("sending %d size %#x", id_, size_);
  os.writeU8(1);
  os.writeU32(size_);
  os.writeU32(static_cast<uint32_t>(id_));
}

// --- POSIX --------------------------------------------------------------------------------

SharedMemPosix::SharedMemPosix(uint32_t size) : SharedMem(size) {
  // Built from os::getPathComp(false), the pid and the serial: the serial keeps objects of one
  // process apart, and the pid keeps processes apart.
  name_ = String::format("/%s-%ld-%lld", os::getPathComp(false), static_cast<long>(getpid()),
                         static_cast<long long>(serial_));
  static std::once_flag cleaned;
  std::call_once(cleaned, removeStalePosix);
  posixLog.debug("Create %s size %#x", name_.get(), size_);
  try {
    // The marker directory is resolved before the object is made, so a missing runtime directory
    // fails without creating anything.
    std::string dir = markerDirOrThrow("Posix");
    open(true);
    map();
    makeMarkerDir(dir);
    // name_ begins with '/', so appending it to dir gives the marker's file name.
    std::string marker = dir + name_.get();
    // The lock file lives as long as lockFile_, and release drops it with the marker.
    lockFile_ = std::make_unique<os::LockFile>(marker.c_str(), "", false, true);
  } catch (...) {
    release();
    throw;
  }
}

SharedMemPosix::SharedMemPosix(rdr::InStream& is) : SharedMem(is.readU32()) {
  name_ = is.readString(kMaxNameLength, false);
  // Read in the order send writes them: name, file flag, then the 64-bit position.
  isFile_ = is.readU8() != 0;
  position_ = readU64(is);
  posixLog.debug("Receive %s size %#x pos %#llx isFile %d", name_.get(), size_,
                 static_cast<unsigned long long>(position_), isFile_ ? 1 : 0);
  try {
    open(false);
    map();
  } catch (...) {
    release();
    throw;
  }
}

SharedMemPosix::SharedMemPosix(const char* path, uint64_t position, uint32_t size)
    : SharedMem(size), name_(String::copy(path)), isFile_(true), position_(position) {
  posixLog.debug("Open file %s size %#x pos %#llx", name_.c_str(), size_,
                 static_cast<unsigned long long>(position_));
  try {
    open(false);
    map();
  } catch (...) {
    release();
    throw;
  }
}

std::unique_ptr<SharedMem> SharedMemPosix::create(uint32_t size) {
  return std::make_unique<SharedMemPosix>(size);
}

void SharedMemPosix::open(bool create) {
  // Only shared memory objects are created; a file is only ever opened as it is.
  PLAT_ASSERT(!isFile_ || !create);
  if (fd_ >= 0 && ownsFd_)
    close(fd_);
  fd_ = -1;
  if (create) {
    // O_EXCL makes a clash with an existing name fail instead of sharing that object.
    fd_ = shm_open(name_.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd_ < 0)
      throw SystemException("open/shm_open failed", errno);
    // Recorded before ftruncate, so release unlinks the new object even when sizing fails. Only
    // the creator sets this and so unlinks.
    unlinkName_ = String::copy(name_.get());
    if (ftruncate(fd_, size_) != 0)
      throw SystemExceptionFmt("ftruncate(%d) failed", errno, static_cast<int>(size_));
  } else {
    fd_ = isFile_ ? ::open(name_.c_str(), O_RDWR | O_SYNC | O_CLOEXEC)
                  : shm_open(name_.c_str(), O_RDWR, 0);
    if (fd_ < 0)
      throw SystemException("open/shm_open failed", errno);
  }
  ownsFd_ = true;
}

void SharedMemPosix::map() {
  uint64_t pageSize = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
  // mmap needs a page-aligned offset. With 4096-byte pages and position 5000, the map starts at
  // 4096 and covers size + 904 bytes, and address_ points 904 bytes in.
  pageOffset_ = position_ % pageSize;
  void* mapping = mmap(nullptr, size_ + pageOffset_, PROT_READ | PROT_WRITE, MAP_SHARED, fd_,
                       static_cast<off_t>(position_ - pageOffset_));
  if (mapping == MAP_FAILED)
    throw SystemException("mmap failed", errno);
  address_ = static_cast<uint8_t*>(mapping) + pageOffset_;
  posixLog.debug("Map %s = %p", name_.c_str(), static_cast<void*>(address_));
}

void SharedMemPosix::release() {
  if (address_) {
    posixLog.debug("Unmap %s %p", name_.c_str(), static_cast<void*>(address_));
    // The base and length are those given to mmap. A failure is logged rather than thrown, since
    // release also runs in the destructor.
    if (munmap(address_ - pageOffset_, size_ + pageOffset_) != 0) {
      SystemException e("munmap", errno);
      posixLog.error("%s", Exception::describe(e).c_str());
    }
    address_ = nullptr;
  }
  if (unlinkName_) {
    shm_unlink(unlinkName_.get());
    unlinkName_.reset();
  }
  lockFile_.reset();  // the marker goes with its lock
  if (fd_ >= 0 && ownsFd_)
    close(fd_);
  fd_ = -1;
}

SharedMemPosix::~SharedMemPosix() { release(); }

void SharedMemPosix::send(rdr::OutStream& os) {
  // Type byte 0, then size, name, file flag and position, in the order SharedMemPosix(InStream)
  // reads them.
  os.writeU8(0);
  os.writeU32(size_);
  os.writeString(name_.c_str());
  os.writeU8(isFile_ ? 1 : 0);
  writeU64(os, position_);
}

}  // namespace plat
