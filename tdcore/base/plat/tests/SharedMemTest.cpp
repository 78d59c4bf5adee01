/*
 * Tests SharedMem against the kernel: System V segments, POSIX objects and file windows, the byte
 * record one side sends and SharedMem::receive turns back into an attachment, and the marker files
 * kept under the runtime directory. The fixture points the runtime-directory provider at a new
 * temporary folder through the global runtimeDir and removes that folder afterwards. Stale
 * clean-up happens only at a process's first creation, so the clean-up tests rerun the binary as a
 * child guided by environment variables. The parent then checks the system state once the child
 * exits.
 */
#include "plat/SharedMem.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "PlatTestUtil.h"
#include "os/AppInfo.h"
#include "os/LockFile.h"
#include "plat/Exception.h"
#include "plat/File.h"
#include "plat/LogCapture.h"
#include "rdr/Exceptions.h"
#include "rdr/MemInStream.h"
#include "rdr/MemOutStream.h"

namespace {

// Read by testRuntimeDir, the provider installed in SetUp, so changing it moves where segments
// keep their markers.
std::string runtimeDir;

plat::String testRuntimeDir() { return plat::String::copy(runtimeDir.c_str()); }

// IPC_STAT succeeds only while the id names a segment this process may see.
bool segmentExists(int id) {
  struct shmid_ds ds;
  return shmctl(id, IPC_STAT, &ds) == 0;
}

bool posixObjectExists(const std::string& name) {
  // Opens read-only just to test for the name, never creating it.
  int fd = shm_open(name.c_str(), O_RDONLY, 0);
  if (fd < 0)
    return false;
  close(fd);
  return true;
}

std::vector<uint8_t> bytesOf(rdr::MemOutStream& out) {
  return std::vector<uint8_t>(out.data(), out.data() + out.length());
}

// Stale clean-up runs once per process, at its first creation of a segment,
// so a test of it runs the test binary again as a fresh process, filtered to
// that same test. There the environment names the runtime directory, the
// kind of segment to create first and the log lines to expect, and the test
// only does that (freshProcessPart). True when the fresh process passed.
bool runFreshProcess(const char* kind, const std::string& dir, const std::string& cleaned,
                     const std::string& kept) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
  fflush(nullptr);
  pid_t pid = fork();
  // The child sends stdout to /dev/null and execs this binary through /proc/self/exe, filtered to
  // the current test. 127 is its exit when exec fails, and only a normal exit with status 0, a
  // passing run, counts as success.
  if (pid == 0) {
    setenv("SHMTEST_FIRST_SEGMENT", kind, 1);
    setenv("SHMTEST_RUNTIME_DIR", dir.c_str(), 1);
    setenv("SHMTEST_CLEANED", cleaned.c_str(), 1);
    setenv("SHMTEST_KEPT", kept.c_str(), 1);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    execl("/proc/self/exe", "plat_tests", filter.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Creates the first segment of the process in the runtime directory named
// and checks what the stale clean-up logged.
template <typename Segment>
void createFirstSegmentAndCheckCleaning(const char* source) {
  const std::string ownDir = runtimeDir;
  // The child's own SetUp made its own folder; runtimeDir is switched to the parent's folder just
  // for this creation.
  runtimeDir = getenv("SHMTEST_RUNTIME_DIR");
  {
    // The capture spans only the first creation. The id or name in SHMTEST_CLEANED must appear in
    // a clean-up line, and the one in SHMTEST_KEPT must not.
    plat::LogCapture capture(source, 30);
    Segment mem(64);
    EXPECT_TRUE(capture.contains(std::string("Cleaning old shared memory ") + getenv("SHMTEST_CLEANED")));
    EXPECT_FALSE(capture.contains(std::string("Cleaning old shared memory ") + getenv("SHMTEST_KEPT")));
  }
  // The test's own folder, not the one of the process that runs it, is
  // removed after it.
  runtimeDir = ownDir;
}

// The part of a stale clean-up test that runs in the fresh process; false
// (nothing done) in the test's own process.
bool freshProcessPart() {
  const char* kind = getenv("SHMTEST_FIRST_SEGMENT");
  if (!kind)
    return false;
  if (std::strcmp(kind, "SysV") == 0)
    createFirstSegmentAndCheckCleaning<plat::SharedMemSysV>("SharedMemSysV");
  else
    createFirstSegmentAndCheckCleaning<plat::SharedMemPosix>("SharedMemPosix");
  return true;
}

class SharedMemTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Each test gets its own folder from mkdtemp, and the provider returns a fresh copy of its
    // path on every call.
    char tmpl[] = "/tmp/shmtest.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    runtimeDir = tmpl;
    plat::SharedMem::setRuntimeDirProvider(testRuntimeDir);
    if (!os::isAppInfoComplete())
      os::setAppInfo("plattest", "Tandoro", "wyl", nullptr, nullptr);
  }
  void TearDown() override {
    // The provider is cleared before the folder goes, so later code cannot be handed a removed
    // directory.
    plat::SharedMem::setRuntimeDirProvider(nullptr);
    plat::tryRmDir(runtimeDir.c_str(), true);
  }
  // One empty marker per System V id under shm/SysV. Under shm/Posix the marker is the object's
  // name, which already begins with '/'.
  std::string sysvMarker(int id) const { return runtimeDir + "/shm/SysV/" + std::to_string(id); }
  std::string posixMarker(const char* name) const { return runtimeDir + "/shm/Posix" + name; }
};

// --- System V ---------------------------------------------------------------------------

TEST_F(SharedMemTest, SysVSegmentIsSharedWithAReceiverAndRemovedByItsCreator) {
  int id;
  {
    plat::SharedMemSysV creator(4096);
    id = creator.id();
    ASSERT_NE(creator.address(), nullptr);
    EXPECT_EQ(creator.size(), 4096u);
    // Creation leaves an empty marker named after the id, inside a directory of mode 0700.
    EXPECT_TRUE(plat::fileExists(sysvMarker(id)));
    EXPECT_EQ(plat::fileGetSize(sysvMarker(id)), 0);
    struct stat st;
    ASSERT_EQ(stat((runtimeDir + "/shm/SysV").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    memcpy(creator.address(), "hello", 6);

    rdr::MemOutStream out;
    creator.send(out);
    // Type byte 1, the size as a big-endian U32 (4096 is 00 00 10 00), then the id the same way.
    // 'hello' with its NUL is six bytes.
    std::vector<uint8_t> expected = {1, 0, 0, 0x10, 0,
                                     static_cast<uint8_t>(id >> 24), static_cast<uint8_t>(id >> 16),
                                     static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id)};
    EXPECT_EQ(bytesOf(out), expected);

    rdr::MemInStream in(out.data(), out.length());
    {
      std::unique_ptr<plat::SharedMem> received = plat::SharedMem::receive(in);
      auto* sysv = dynamic_cast<plat::SharedMemSysV*>(received.get());
      ASSERT_NE(sysv, nullptr);
      EXPECT_EQ(sysv->id(), id);
      // The receiver attaches again at its own address, sees the creator's bytes and takes a later
      // serial.
      EXPECT_NE(received->address(), creator.address());  // a second attachment
      EXPECT_STREQ(reinterpret_cast<const char*>(received->address()), "hello");
      EXPECT_GT(received->serial(), creator.serial());
    }
    // The receiver never removes the segment.
    EXPECT_TRUE(segmentExists(id));
    EXPECT_STREQ(reinterpret_cast<const char*>(creator.address()), "hello");
  }
  // Only the creator's destruction removes the segment and its marker.
  EXPECT_FALSE(segmentExists(id));
  EXPECT_FALSE(plat::fileExists(sysvMarker(id)));
}

TEST_F(SharedMemTest, SysVSegmentMarkedForRemovalStaysUsableAndLeavesNothing) {
  int id;
  {
    plat::SharedMemSysV creator(4096);
    id = creator.id();
    rdr::MemOutStream out;
    creator.send(out);
    rdr::MemInStream in(out.data(), out.length());
    std::unique_ptr<plat::SharedMem> peer = plat::SharedMem::receive(in);  // the peer attaches first
    // Marking sets SHM_DEST and deletes the marker at once. Both attachments still share memory
    // until destroyed, after which the segment is gone, and a repeated call is accepted.
    creator.markForRemoval();
    creator.markForRemoval();  // once is enough
    struct shmid_ds ds;
    ASSERT_EQ(shmctl(id, IPC_STAT, &ds), 0);
    EXPECT_TRUE(ds.shm_perm.mode & SHM_DEST);
    EXPECT_FALSE(plat::fileExists(sysvMarker(id)));
    memcpy(creator.address(), "still", 6);
    EXPECT_STREQ(reinterpret_cast<const char*>(peer->address()), "still");
  }
  EXPECT_FALSE(segmentExists(id));
}

TEST_F(SharedMemTest, SysVRecordForAKnownSegmentHasTheDocumentedBytes) {
  // A 4096-byte segment with id 7 is described by nine bytes.
  const uint8_t record[] = {1, 0, 0, 0x10, 0, 0, 0, 0, 7};
  // The same layout read field by field: U8 type, U32 size, U32 id.
  rdr::MemInStream in(record, sizeof record);
  EXPECT_EQ(in.readU8(), 1);
  EXPECT_EQ(in.readU32(), 4096u);
  EXPECT_EQ(in.readU32(), 7u);
}

TEST_F(SharedMemTest, SysVOwnerAndModeAreApplied) {
  plat::SharedMemSysV::Owner owner{65534, 65534, 0640};
  // The kernel must report the uid, gid and mode given. The size is only checked to be at least
  // 100.
  plat::SharedMemSysV mem(100, &owner);
  struct shmid_ds ds;
  ASSERT_EQ(shmctl(mem.id(), IPC_STAT, &ds), 0);
  EXPECT_EQ(ds.shm_perm.uid, 65534u);
  EXPECT_EQ(ds.shm_perm.gid, 65534u);
  EXPECT_EQ(ds.shm_perm.mode & 0777, 0640u);
  EXPECT_GE(ds.shm_segsz, 100u);
}

TEST_F(SharedMemTest, RefusesBadRecords) {
  struct Case {
    std::vector<uint8_t> record;
    const char* message;
  } cases[] = {
      {{2}, "Unsupported memory type received"},
      {{1, 0, 0, 0x10, 0, 0xff, 0xff, 0xff, 0xff}, "Bad SharedMemSysV id -1"},
  };
  for (const Case& c : cases) {
    rdr::MemInStream in(c.record.data(), c.record.size());
    try {
      plat::SharedMem::receive(in);
      ADD_FAILURE() << "no exception for " << c.message;
    } catch (const plat::Exception& e) {
      EXPECT_STREQ(e.message(), c.message);
    }
  }
  // A segment that does not exist cannot be attached.
  const uint8_t missing[] = {1, 0, 0, 0x10, 0, 0x7f, 0xff, 0xff, 0xfe};
  rdr::MemInStream in(missing, sizeof missing);
  try {
    plat::SharedMem::receive(in);
    ADD_FAILURE() << "no exception";
  } catch (const plat::SystemException& e) {
    EXPECT_EQ(std::string(e.message()).substr(0, 12), "shmat failed");
  }
  // A name longer than 1024 bytes is refused before it is read.
  rdr::MemOutStream out;
  // A hand-built POSIX record: type 0, size, a 1025-byte name, then the U8 and two U32 fields the
  // POSIX record carries.
  out.writeU8(0);
  out.writeU32(4096);
  out.writeString(std::string(1025, 'n').c_str());
  out.writeU8(0);
  out.writeU32(0);
  out.writeU32(0);
  rdr::MemInStream longName(out.data(), out.length());
  EXPECT_THROW(plat::SharedMem::receive(longName), rdr::StringTooLongException);
}

TEST_F(SharedMemTest, CreationFailsWithoutARuntimeDirectoryAndLeavesNothing) {
  // With no provider, both kinds refuse to be created, and no POSIX object is left under this pid
  // with serial 0.
  plat::SharedMem::setRuntimeDirProvider(nullptr);
  EXPECT_THROW(plat::SharedMemSysV mem(4096), plat::Exception);
  EXPECT_THROW(plat::SharedMemPosix mem(4096), plat::Exception);
  EXPECT_FALSE(posixObjectExists("/wyl-" + std::to_string(getpid()) + "-0"));
}

TEST_F(SharedMemTest, StaleSysVSegmentsAreCleanedAtTheFirstCreation) {
  // In the child this does the creation and its checks, and the setup below is skipped.
  if (freshProcessPart())
    return;
  const std::string dir = runtimeDir + "/shm/SysV";
  ASSERT_TRUE(plat::mkDirs(dir, true, false));
  // A segment nobody has attached, with its marker: stale.
  int stale = shmget(IPC_PRIVATE, 4096, IPC_CREAT | 0600);
  ASSERT_GE(stale, 0);
  close(plat::fileOpenFd(sysvMarker(stale), O_RDWR | O_CREAT, 0600));
  // A segment still attached here: in use.
  int busy = shmget(IPC_PRIVATE, 4096, IPC_CREAT | 0600);
  ASSERT_GE(busy, 0);
  void* busyAt = shmat(busy, nullptr, 0);
  ASSERT_NE(busyAt, reinterpret_cast<void*>(-1));
  close(plat::fileOpenFd(sysvMarker(busy), O_RDWR | O_CREAT, 0600));
  // A marker whose segment is gone, and one that is not a number.
  int gone = shmget(IPC_PRIVATE, 4096, IPC_CREAT | 0600);
  ASSERT_GE(gone, 0);
  shmctl(gone, IPC_RMID, nullptr);
  close(plat::fileOpenFd(sysvMarker(gone), O_RDWR | O_CREAT, 0600));
  close(plat::fileOpenFd(dir + "/notanumber", O_RDWR | O_CREAT, 0600));

  // The child must log the stale id and not the busy one. Afterwards the stale segment and marker
  // are gone, the busy pair stays because this process still attaches it, the marker of the
  // removed segment is deleted, and the non-numeric file is left.
  EXPECT_TRUE(runFreshProcess("SysV", runtimeDir, std::to_string(stale),
                              std::to_string(busy)));
  EXPECT_FALSE(segmentExists(stale));
  EXPECT_FALSE(plat::fileExists(sysvMarker(stale)));
  EXPECT_TRUE(segmentExists(busy));
  EXPECT_TRUE(plat::fileExists(sysvMarker(busy)));
  EXPECT_FALSE(plat::fileExists(sysvMarker(gone)));
  EXPECT_TRUE(plat::fileExists(dir + "/notanumber"));
  // No SharedMem owns the busy segment, so it is detached and removed by hand.
  shmdt(busyAt);
  shmctl(busy, IPC_RMID, nullptr);
  EXPECT_FALSE(segmentExists(busy));
}

// --- POSIX ---------------------------------------------------------------------------------

TEST_F(SharedMemTest, PosixObjectIsSharedWithAReceiverAndUnlinkedByItsCreator) {
  std::string name;
  {
    plat::SharedMemPosix creator(1000);
    name = creator.name();
    // Names are '/wyl-', the pid, '-' and the object's serial, so they differ across processes and
    // objects.
    std::string prefix = "/wyl-" + std::to_string(getpid()) + "-";
    EXPECT_EQ(name.substr(0, prefix.size()), prefix);
    EXPECT_EQ(name, prefix + std::to_string(creator.serial()));
    EXPECT_TRUE(posixObjectExists(name));
    EXPECT_TRUE(plat::fileExists(posixMarker(name.c_str())));
    strcpy(reinterpret_cast<char*>(creator.address()), "shared text");

    rdr::MemOutStream out;
    creator.send(out);
    // Type byte 0, the size 1000 as a U32 (00 00 03 E8), the name as a U32 length and its bytes,
    // then nine zero bytes.
    std::vector<uint8_t> expected = {0, 0, 0, 0x03, 0xe8, 0, 0, 0, static_cast<uint8_t>(name.size())};
    expected.insert(expected.end(), name.begin(), name.end());
    expected.insert(expected.end(), {0, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(bytesOf(out), expected);

    rdr::MemInStream in(out.data(), out.length());
    {
      std::unique_ptr<plat::SharedMem> received = plat::SharedMem::receive(in);
      auto* posix = dynamic_cast<plat::SharedMemPosix*>(received.get());
      ASSERT_NE(posix, nullptr);
      EXPECT_STREQ(posix->name(), name.c_str());
      // A received object is no file window, and a write through it is seen by the creator.
      EXPECT_FALSE(posix->isFile());
      EXPECT_STREQ(reinterpret_cast<const char*>(received->address()), "shared text");
      strcpy(reinterpret_cast<char*>(received->address()), "answer");
    }
    EXPECT_TRUE(posixObjectExists(name));  // the receiver does not unlink
    EXPECT_STREQ(reinterpret_cast<const char*>(creator.address()), "answer");
  }
  // Destroying the creator unlinks the object and deletes its marker.
  EXPECT_FALSE(posixObjectExists(name));
  EXPECT_FALSE(plat::fileExists(posixMarker(name.c_str())));
}

TEST_F(SharedMemTest, FileWindowMapsFromThePageBeforeItsPosition) {
  const std::string path = runtimeDir + "/data";
  std::string content(10000, '\0');
  // Bytes cycle through 'a' to 'z', so every position has a known value.
  for (size_t i = 0; i < content.size(); ++i)
    content[i] = static_cast<char>('a' + i % 26);
  int fd = open(path.c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_EQ(write(fd, content.data(), content.size()), 10000);
  close(fd);

  long pageSize = sysconf(_SC_PAGESIZE);
  {
    plat::SharedMemPosix window(path.c_str(), 5000, 100);
    EXPECT_TRUE(window.isFile());
    // The mapping starts at the page boundary below 5000, so pageOffset is 5000 mod the page size.
    // With 4096-byte pages that is 5000 - 4096 = 904, while address() still points at position
    // 5000.
    EXPECT_EQ(window.pageOffset(), static_cast<uint64_t>(5000 % pageSize));
    if (pageSize == 4096) {
      EXPECT_EQ(window.pageOffset(), 904u);
    }
    EXPECT_EQ(window.address()[0], static_cast<uint8_t>(content[5000]));
    EXPECT_EQ(window.address()[99], static_cast<uint8_t>(content[5099]));
    window.address()[0] = '#';

    // Its record names the file and the position; a receiver maps the same bytes.
    rdr::MemOutStream out;
    window.send(out);
    rdr::MemInStream in(out.data(), out.length());
    std::unique_ptr<plat::SharedMem> received = plat::SharedMem::receive(in);
    // The receiver's mapping sees the '#' written through the window at once.
    EXPECT_EQ(received->address()[0], '#');
    EXPECT_EQ(received->address()[1], static_cast<uint8_t>(content[5001]));
  }
  // Writes reached the file, which stays.
  char c = 0;
  fd = open(path.c_str(), O_RDONLY);
  ASSERT_EQ(pread(fd, &c, 1, 5000), 1);
  close(fd);
  EXPECT_EQ(c, '#');
  // A missing file throws SystemException.
  EXPECT_THROW(plat::SharedMemPosix((runtimeDir + "/missing").c_str(), 0, 10), plat::SystemException);
}

TEST_F(SharedMemTest, StalePosixObjectsAreCleanedAtTheFirstCreation) {
  if (freshProcessPart())
    return;
  const std::string dir = runtimeDir + "/shm/Posix";
  ASSERT_TRUE(plat::mkDirs(dir, true, false));
  const std::string pid = std::to_string(getpid());
  const std::string stale = "/shmtest-stale-" + pid;
  const std::string live = "/shmtest-live-" + pid;
  for (const std::string& name : {stale, live}) {
    // O_EXCL makes leftovers from an earlier run fail the test instead of being reused.
    int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0) << name;
    close(fd);
  }
  close(plat::fileOpenFd(posixMarker(stale.c_str()), O_RDWR | O_CREAT, 0600));
  // This process holds the live object's marker locked.
  os::LockFile held(posixMarker(live.c_str()).c_str(), "", false, true);
  ASSERT_TRUE(held.locked());

  EXPECT_TRUE(runFreshProcess("Posix", runtimeDir, stale.substr(1), live.substr(1)));
  EXPECT_FALSE(posixObjectExists(stale));
  EXPECT_FALSE(plat::fileExists(posixMarker(stale.c_str())));
  EXPECT_TRUE(posixObjectExists(live));
  EXPECT_TRUE(plat::fileExists(posixMarker(live.c_str())));
  shm_unlink(live.c_str());
}

// An id or a name that root's old marker names, taken meanwhile by another
// user's segment or object: the clean-up leaves that one alone.
TEST_F(SharedMemTest, StaleMarkersNeverRemoveAnotherUsersSegmentOrObject) {
  if (freshProcessPart())
    return;
  if (geteuid() != 0)
    GTEST_SKIP() << "needs root to play against another user";
  const std::string sysvDir = runtimeDir + "/shm/SysV";
  const std::string posixDir = runtimeDir + "/shm/Posix";
  ASSERT_TRUE(plat::mkDirs(sysvDir, true, false));
  ASSERT_TRUE(plat::mkDirs(posixDir, true, false));
  // The other user's segment and object, nobody attached to them.
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  const std::string object = "/shmtest-theirs-" + std::to_string(getpid());
  // runAsNobody runs the lambda as another user. It makes a segment and an object, sends the
  // segment id back through the pipe and returns 0 on success.
  ASSERT_EQ(plattest::runAsNobody([&] {
              int id = shmget(IPC_PRIVATE, 4096, IPC_CREAT | 0600);
              int fd = shm_open(object.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
              if (id < 0 || fd < 0)
                return 1;
              close(fd);
              return write(pipeFds[1], &id, sizeof id) == sizeof id ? 0 : 2;
            }),
            0);
  int theirs = -1;
  ASSERT_EQ(read(pipeFds[0], &theirs, sizeof theirs), static_cast<ssize_t>(sizeof theirs));
  close(pipeFds[0]);
  close(pipeFds[1]);
  // Root's own stale segment beside it still goes.
  int stale = shmget(IPC_PRIVATE, 4096, IPC_CREAT | 0600);
  ASSERT_GE(stale, 0);
  // Markers for both ids and the object go into root's folder, as though root had made them.
  for (int id : {theirs, stale})
    close(plat::fileOpenFd(sysvMarker(id), O_RDWR | O_CREAT, 0600));
  close(plat::fileOpenFd(posixMarker(object.c_str()), O_RDWR | O_CREAT, 0600));

  // The other user's segment survives while its marker goes, and root's own stale segment is
  // removed.
  EXPECT_TRUE(runFreshProcess("SysV", runtimeDir, std::to_string(stale), std::to_string(theirs)));
  EXPECT_TRUE(segmentExists(theirs));
  EXPECT_FALSE(plat::fileExists(sysvMarker(theirs)));
  EXPECT_FALSE(segmentExists(stale));
  // The object's name must appear in a clean-up line though the object itself stays; '(none)' is a
  // kept name that never appears.
  EXPECT_TRUE(runFreshProcess("Posix", runtimeDir, object.substr(1), "(none)"));
  EXPECT_TRUE(posixObjectExists(object));
  EXPECT_FALSE(plat::fileExists(posixMarker(object.c_str())));
  // Everything left over is removed by hand.
  shmctl(theirs, IPC_RMID, nullptr);
  shm_unlink(object.c_str());
  shmctl(stale, IPC_RMID, nullptr);
}

TEST_F(SharedMemTest, CreationRefusesLinkedMarkerDirectoriesAndLeavesTheirTargets) {
  char tmpl[] = "/tmp/shmvictim.XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string victim = tmpl;
  struct Remover {
    std::string path;
    // Removes the victim folder however the test ends, even after a failed ASSERT.
    ~Remover() { std::filesystem::remove_all(path); }
  } remover{victim};
  chmod(victim.c_str(), 0755);
  // A link in place of "shm", and one in place of a kind's directory.
  const struct {
    const char* link;
    const char* kind;
  } cases[] = {{"/shm", "SysV"}, {"/shm", "Posix"}, {"/shm/SysV", "SysV"}, {"/shm/Posix", "Posix"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    // Each case starts without shm; for the deeper links a real shm folder is made first.
    std::filesystem::remove_all(runtimeDir + "/shm");  // links themselves, never their targets
    if (strcmp(c.link, "/shm") != 0) {
      ASSERT_TRUE(plat::mkDir(runtimeDir + "/shm", true, false));
    }
    ASSERT_EQ(symlink(victim.c_str(), (runtimeDir + c.link).c_str()), 0);
    // Either kind of creation must refuse the link with PathRefused, naming the link's own path.
    try {
      if (strcmp(c.kind, "SysV") == 0) {
        plat::SharedMemSysV mem(4096);
      } else {
        plat::SharedMemPosix mem(4096);
      }
      ADD_FAILURE() << "created";
    } catch (const plat::PathRefused& e) {
      EXPECT_EQ(std::string(e.message()), runtimeDir + c.link + ": refused: a symbolic link");
    }
    struct stat st;
    // The victim must keep mode 0755 and be removable, then is made again for the next case.
    ASSERT_EQ(stat(victim.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    EXPECT_TRUE(plat::rmDir(victim.c_str(), false)) << "the victim stays empty";
    ASSERT_EQ(mkdir(victim.c_str(), 0755), 0);
  }
}

TEST_F(SharedMemTest, SerialsCountEverySegmentObject) {
  plat::SharedMemPosix a(16);
  plat::SharedMemSysV b(16);
  plat::SharedMemPosix c(16);
  // Serials come from one count shared by both kinds: creating Posix, SysV and Posix in turn gives
  // three consecutive numbers, and the two POSIX names differ.
  EXPECT_EQ(b.serial(), a.serial() + 1);
  EXPECT_EQ(c.serial(), b.serial() + 1);
  EXPECT_STRNE(a.name(), c.name());
}

}  // namespace
