// Memory shared with another process: System V segments (as the X shared-memory
// extension needs) and POSIX shared-memory objects or windows of a file, each
// described to a peer by a short record from which the peer rebuilds it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>

#include "plat/String.h"

namespace rdr {
class InStream;
class OutStream;
}  // namespace rdr

namespace os {
class LockFile;
}

namespace plat {

class SharedMem {
public:
  virtual ~SharedMem();
  SharedMem(const SharedMem&) = delete;
  SharedMem& operator=(const SharedMem&) = delete;

  // Writes the description record.
  virtual void send(rdr::OutStream& os) = 0;

  // Reads a description record and attaches to (or maps) the segment it names.
  // Throws plat::Exception "Unsupported memory type received" for an unknown kind.
  static std::unique_ptr<SharedMem> receive(rdr::InStream& is);

  // The first usable byte; null until mapped.
  uint8_t* address() const { return address_; }
  uint32_t size() const { return size_; }
  uint64_t serial() const { return serial_; }

  // The per-user runtime directory under which segment markers are kept
  // ("<dir>/shm/SysV", "<dir>/shm/Posix"). A provider that throws or returns null
  // means there is none: creating a segment then fails and no stale segments are
  // cleaned.
  using RuntimeDirProvider = String (*)();
  static void setRuntimeDirProvider(RuntimeDirProvider provider);

protected:
  explicit SharedMem(uint32_t size);

  uint8_t* address_ = nullptr;
  uint32_t size_;
  uint64_t serial_;
};

class SharedMemSysV : public SharedMem {
public:
  // Applied to a new segment through IPC_SET.
  struct Owner {
    uid_t uid;
    gid_t gid;
    mode_t mode;
  };

  // Creates and attaches a new segment of at least size bytes, owned by this
  // object. The first creation in a process removes segments left behind:
  // those its markers name that nobody attaches and that this user created as
  // private segments (a marker naming another's segment only loses the marker).
  explicit SharedMemSysV(uint32_t size, const Owner* owner = nullptr);
  // Attaches the segment a record describes (after its kind byte); never removes it.
  explicit SharedMemSysV(rdr::InStream& is);
  ~SharedMemSysV() override;

  // u8 1, u32 size, u32 segment id.
  void send(rdr::OutStream& os) override;

  // Marks a segment this object created for removal now: it stays usable
  // until the last process detaches, and nothing is left behind should this
  // process end abruptly. Call it once every peer has attached.
  void markForRemoval();

  int id() const { return id_; }

private:
  void attach();
  void release();

  int id_ = -1;
  int ownedId_ = -1;
  String markerPath_;
  void* attached_ = nullptr;
};

class SharedMemPosix : public SharedMem {
public:
  // Creates a new POSIX object "/<pathComp>-<pid>-<serial>" and maps it. The
  // first creation in a process unlinks objects of this user's whose markers
  // nobody holds locked (another user's object of that name is left).
  explicit SharedMemPosix(uint32_t size);
  // Maps the object or file window a record describes (after its kind byte).
  explicit SharedMemPosix(rdr::InStream& is);
  // Maps size bytes of a file from position, read-write with synchronous writes.
  SharedMemPosix(const char* path, uint64_t position, uint32_t size);
  ~SharedMemPosix() override;

  static std::unique_ptr<SharedMem> create(uint32_t size);

  // u8 0, u32 size, string name, u8 is-file, u64 position.
  void send(rdr::OutStream& os) override;

  const char* name() const { return name_.c_str(); }
  bool isFile() const { return isFile_; }
  uint64_t position() const { return position_; }
  uint64_t pageOffset() const { return pageOffset_; }

private:
  void open(bool create);
  void map();
  void release();

  String name_;
  bool isFile_ = false;
  uint64_t position_ = 0;
  uint64_t pageOffset_ = 0;
  int fd_ = -1;
  bool ownsFd_ = true;
  std::unique_ptr<os::LockFile> lockFile_;
  String unlinkName_;
};

}  // namespace plat
