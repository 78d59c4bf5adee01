// Advisory whole-file locks held for an object's lifetime, and the closing of
// every descriptor from a bound on (for a freshly forked child).
#pragma once

#include <set>
#include <string>

namespace os {

class LockFile {
public:
  // Lock mode: creates the file (0600 private, else 0644 and readable by
  // all), takes the lock when nobody holds it and writes `contents` into it.
  // An existing file must be a regular file of the effective user's with one
  // link, reached without following a final link: anything else (a symbolic
  // link, FIFO, hard link, another user's file) throws plat::PathRefused and
  // is left as it was.
  // Test mode: only tests whether another process holds the lock; a symbolic
  // link or anything but a regular file throws plat::PathRefused.
  LockFile(const char* path, const char* contents, bool testOnly, bool privateMode);
  // A pid file: "<pid>\n".
  explicit LockFile(const char* path);
  ~LockFile();
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;

  // Lock mode: the locked descriptor, -1 when another process holds the lock.
  // Test mode: a descriptor when another process holds the lock, else -1.
  int fd() const { return fd_; }
  bool locked() const { return fd_ >= 0; }

  // Ends the lock; the file stays.
  void detach();

private:
  int fd_ = -1;
  std::string path_;
  bool testOnly_;
};

void closeFdsFrom(int first);
void closeFdsExcept(int first, const std::set<int>& keep);

}  // namespace os
