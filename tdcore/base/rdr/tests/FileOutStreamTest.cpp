/*
 * Tests FileOutStream and TransactedFileOutStream on files in a temporary directory, with the
 * umask set to 022 during each test so that the expected modes are fixed. Plain streams are
 * checked for buffering, append, truncate and private modes, retargeting and write errors.
 * Transacted streams write to the target's name plus .tmp and replace the target only on commit;
 * the tests cover dropping without commit, kept permissions, a failing rename, a missing directory
 * and links planted at the temporary name. The helpers read, write and stat files through the
 * standard library and POSIX.
 */
#include "rdr/FileOutStream.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "StreamTestUtil.h"
#include "plat/Exception.h"

namespace {

class FileOutStreamTest : public ::testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/fileoutXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    // umask returns the old mask, which TearDown restores.
    oldMask_ = umask(022);
  }
  void TearDown() override {
    umask(oldMask_);
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  mode_t modeOf(const std::string& path) {
    struct stat st;
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
  }
  bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }
  std::string dir_;
  mode_t oldMask_ = 0;
};

TEST_F(FileOutStreamTest, WritesThroughItsFixedBuffer) {
  std::string path = dir_ + "/out";
  std::string data = rdrtest::pattern(100000);
  {
    rdr::FileOutStream out(path.c_str());
    out.writeBytes(data.data(), static_cast<int>(data.size()));
    out.writeU32(0x41424344);
    EXPECT_EQ(out.bufferSize(), 16384);
    EXPECT_EQ(out.maxBufferSize(), 16384);
    // 100000 bytes plus four for the U32.
    EXPECT_EQ(out.length(), 100004);
  }  // the destructor writes what is pending
  // 0x41424344 comes out as ABCD, so the U32 is written most significant byte first.
  EXPECT_EQ(read(path), data + "ABCD");
  EXPECT_EQ(modeOf(path), 0644u);
}

TEST_F(FileOutStreamTest, AppendsAndCreatesPrivateFiles) {
  std::string path = dir_ + "/log";
  write(path, "old\n");
  {
    rdr::FileOutStream out(path.c_str(), plat::FilePtr::kAppend);
    out.writeBytes("new\n", 4);
  }
  EXPECT_EQ(read(path), "old\nnew\n");
  {
    // A flags value of 0 truncates, so only x remains.
    rdr::FileOutStream out(path.c_str(), 0);
    out.writeBytes("x", 1);
  }
  EXPECT_EQ(read(path), "x");
  std::string secret = dir_ + "/secret";
  { rdr::FileOutStream out(secret.c_str(), plat::FilePtr::kPrivate); }
  EXPECT_EQ(modeOf(secret), 0600u);
}

TEST_F(FileOutStreamTest, RetargetingWritesPendingBytesToTheOldFile) {
  std::string a = dir_ + "/a", b = dir_ + "/b";
  {
    rdr::FileOutStream out(a.c_str());
    out.writeBytes("for a", 5);
    // open sends the pending bytes to the first file before switching, as the checks after the
    // block show.
    out.open(b.c_str());
    out.writeBytes("for b", 5);
    FILE* f = fopen((dir_ + "/c").c_str(), "we");
    ASSERT_NE(f, nullptr);
    out.reset(f, true);
    out.writeBytes("for c", 5);
  }
  EXPECT_EQ(read(a), "for a");
  EXPECT_EQ(read(b), "for b");
  EXPECT_EQ(read(dir_ + "/c"), "for c");
}

TEST_F(FileOutStreamTest, WriteFailuresAreReported) {
  FILE* full = fopen("/dev/full", "we");
  ASSERT_NE(full, nullptr);
  rdr::FileOutStream out(full, true);
  std::string data = rdrtest::pattern(50000);
  try {
    // 50000 bytes exceed the 16384-byte buffer, so the error may come from writeBytes as well as
    // from flush; the try covers both.
    out.writeBytes(data.data(), static_cast<int>(data.size()));
    out.flush();
    FAIL() << "no exception";
  } catch (const plat::SystemException& e) {
    EXPECT_EQ(e.error(), ENOSPC);
    EXPECT_EQ(std::string(e.message()).rfind("writing to file failed", 0), 0u) << e.message();
  }
  // The destructor's final attempt fails quietly.
}

TEST_F(FileOutStreamTest, UncommittedTransactionLeavesTheTargetAlone) {
  std::string path = dir_ + "/config";
  write(path, "original");
  {
    rdr::TransactedFileOutStream out(path.c_str());
    EXPECT_EQ(std::string(out.tmpPath()), path + ".tmp");
    out.writeBytes("half written", 12);
    out.flush();
    EXPECT_TRUE(exists(path + ".tmp"));
  }
  EXPECT_FALSE(exists(path + ".tmp"));
  EXPECT_EQ(read(path), "original");
}

TEST_F(FileOutStreamTest, CommitReplacesTheTargetAndKeepsItsPermissions) {
  std::string path = dir_ + "/config";
  write(path, "original");
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  // A temporary file left behind by an earlier attempt is started afresh.
  write(path + ".tmp", "stale leftovers");
  {
    // Despite kAppend, the committed file holds only the new data: neither the stale temporary
    // contents nor the original are kept.
    rdr::TransactedFileOutStream out(path.c_str(), plat::FilePtr::kAppend);
    std::string data = rdrtest::pattern(40000);
    out.writeBytes(data.data(), static_cast<int>(data.size()));
    // Until commit the target keeps its old contents.
    EXPECT_EQ(read(path), "original");
    out.commit();
    EXPECT_EQ(out.tmpPath(), nullptr);
    EXPECT_EQ(read(path), data);
  }
  EXPECT_EQ(modeOf(path), 0640u);
  EXPECT_FALSE(exists(path + ".tmp"));

  // A new target gets the normal mode; a private one loses group and other bits.
  std::string fresh = dir_ + "/fresh";
  {
    rdr::TransactedFileOutStream out(fresh.c_str());
    // Committing with nothing written still creates an empty target.
    out.commit();
  }
  EXPECT_EQ(modeOf(fresh), 0644u);
  EXPECT_EQ(read(fresh), "");
  ASSERT_EQ(chmod(path.c_str(), 0644), 0);
  {
    rdr::TransactedFileOutStream out(path.c_str(), plat::FilePtr::kPrivate);
    out.writeBytes("private", 7);
    out.commit();
  }
  EXPECT_EQ(modeOf(path), 0600u);
  EXPECT_EQ(read(path), "private");
}

TEST_F(FileOutStreamTest, FailedRenameKeepsTheTargetAndRemovesTheTemporaryFile) {
  std::string path = dir_ + "/target";
  // A target that is a non-empty directory cannot be replaced by rename, so commit fails.
  ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
  ASSERT_EQ(mkdir((path + "/inside").c_str(), 0700), 0);
  {
    rdr::TransactedFileOutStream out(path.c_str());
    out.writeBytes("data", 4);
    try {
      out.commit();
      FAIL() << "no exception";
    } catch (const plat::SystemException& e) {
      EXPECT_EQ(std::string(e.message()).rfind("fileRename(" + path + ".tmp," + path + ")", 0), 0u) << e.message();
    }
  }
  // The failed commit leaves no temporary file and does not touch the directory.
  EXPECT_FALSE(exists(path + ".tmp"));
  EXPECT_TRUE(exists(path + "/inside"));
}

TEST_F(FileOutStreamTest, TemporaryFileThatCannotBeOpenedThrows) {
  std::string path = dir_ + "/missing/config";
  // The temporary file cannot be created without its parent directory, so the constructor throws.
  EXPECT_THROW(rdr::TransactedFileOutStream out(path.c_str()), plat::SystemException);
}

TEST_F(FileOutStreamTest, ALinkPlantedAtTheTemporaryNameIsNeverWrittenThrough) {
  const std::string path = dir_ + "/config";
  const std::string victim = dir_ + "/victim";
  const std::string missing = dir_ + "/would-be-created";
  // Each case puts at the temporary name either a symbolic link to an existing file, a hard link
  // to it, or a symbolic link to a path that does not exist, before the stream is made.
  const struct {
    const char* label;
    int (*plant)(const char* target, const char* at);
    const std::string* target;
  } cases[] = {
      {"symbolic link", symlink, &victim},
      {"hard link", link, &victim},
      {"dangling symbolic link", symlink, &missing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    write(path, "original");
    write(victim, "victim");
    ASSERT_EQ(chmod(victim.c_str(), 0644), 0);
    // Root would once have given another user's file to itself.
    const uid_t victimOwner = geteuid() == 0 ? 65534 : geteuid();
    ASSERT_EQ(chown(victim.c_str(), victimOwner, static_cast<gid_t>(-1)), 0);
    ASSERT_EQ(c.plant(c.target->c_str(), (path + ".tmp").c_str()), 0);
    {
      rdr::TransactedFileOutStream out(path.c_str(), plat::FilePtr::kPrivate);
      out.writeBytes("new", 3);
      out.commit();
    }
    // The commit must give a new private file while the victim's contents, mode and owner stay as
    // they were and the dangling link's target is never created.
    EXPECT_EQ(read(path), "new");
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(read(victim), "victim");
    EXPECT_EQ(modeOf(victim), 0644u);
    struct stat st;
    ASSERT_EQ(stat(victim.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, victimOwner);
    EXPECT_FALSE(exists(missing));
    EXPECT_FALSE(exists(path + ".tmp"));
  }
}

}  // namespace
