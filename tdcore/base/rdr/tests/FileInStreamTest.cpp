/*
 * Tests FileInStream on files written into a temporary directory that the fixture creates with
 * mkdtemp and removes after each test: whole reads, reading lines, when atEnd turns true,
 * reopening and resetting one stream, and a missing file.
 */
#include "rdr/FileInStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "StreamTestUtil.h"
#include "plat/DString.h"
#include "plat/Exception.h"

namespace {

class FileInStreamTest : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in place, so the template must be a writable array.
    char tmpl[] = "/tmp/fileinXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
  std::string write(const std::string& name, const std::string& data) {
    std::string path = dir_ + "/" + name;
    // The e in the mode asks glibc to open the file close-on-exec.
    FILE* f = fopen(path.c_str(), "we");
    EXPECT_NE(f, nullptr);
    fwrite(data.data(), 1, data.size(), f);
    fclose(f);
    return path;
  }
  std::string dir_;
};

TEST_F(FileInStreamTest, ReadsAWholeFileThenEndOfFile) {
  std::string data = rdrtest::pattern(100000);
  std::string path = write("data", data);
  rdr::FileInStream in(path.c_str());
  EXPECT_FALSE(in.isRewindable());
  std::string got(data.size(), '\0');
  in.readBytes(got.data(), static_cast<int>(got.size()));
  EXPECT_EQ(got, data);
  EXPECT_EQ(in.pos(), 100000);
  try {
    in.readU8();
    FAIL() << "no exception";
  } catch (const rdr::EndOfStream& e) {
    EXPECT_STREQ(e.message(), "End of file");
  }
}

TEST_F(FileInStreamTest, ReadsLinesOfAFile) {
  // The \r\n ending is stripped like \n, and the last line, which has no newline, is still
  // returned before EndOfStream.
  std::string path = write("lines", "first\r\nsecond\nlast");
  rdr::FileInStream in(path.c_str());
  plat::DString line;
  std::vector<std::string> lines;
  try {
    for (;;) {
      in.readLine(line, 0, nullptr, true);
      lines.emplace_back(line.c_str());
    }
  } catch (const rdr::EndOfStream&) {
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"first", "second", "last"}));
}

// A reader of lines can stop at the end without meeting EndOfStream; the
// end is only reported once the file has said so.
TEST_F(FileInStreamTest, KnowsItsEndOnceTheFileHasReportedIt) {
  std::string path = write("lines", "first\nsecond\n");
  rdr::FileInStream in(path.c_str());
  EXPECT_FALSE(in.atEnd());  // nothing read yet
  plat::DString line;
  std::vector<std::string> lines;
  // The loop ends because reading the second line also reached the file's end, which atEnd then
  // reports without any read failing.
  while (!in.atEnd()) {
    in.readLine(line, 0, nullptr, true);
    lines.emplace_back(line.c_str());
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"first", "second"}));
  EXPECT_THROW(in.readU8(), rdr::EndOfStream);
  EXPECT_TRUE(in.atEnd());

  // A file larger than the buffer: the rest is still to come.
  std::string data = rdrtest::pattern(100000);
  rdr::FileInStream big(write("big", data).c_str());
  EXPECT_EQ(big.readU8(), static_cast<uint8_t>(data[0]));
  // Only part of the larger file has been buffered, so its end has not been seen yet.
  EXPECT_FALSE(big.atEnd());
  std::string rest(data.size() - 1, '\0');
  big.readBytes(rest.data(), static_cast<int>(rest.size()));
  EXPECT_EQ(rest, data.substr(1));

  // A stream with no file counts as being at its end.
  rdr::FileInStream none;
  EXPECT_TRUE(none.atEnd());
}

TEST_F(FileInStreamTest, OpensRetargetsAndReportsMissingFiles) {
  std::string a = write("a", "AAAA");
  std::string b = write("b", "BB");
  rdr::FileInStream in;
  EXPECT_THROW(in.readU8(), rdr::EndOfStream);
  in.open(a.c_str());
  // Two A bytes give 0x4141; the second open then replaces the first file.
  EXPECT_EQ(in.readU16(), 0x4141);
  in.open(b.c_str());
  EXPECT_EQ(in.readU16(), 0x4242);
  FILE* f = fopen(a.c_str(), "re");
  ASSERT_NE(f, nullptr);
  in.reset(f, true);
  EXPECT_EQ(in.readU32(), 0x41414141u);
  // Opening a missing file throws from the constructor.
  EXPECT_THROW(rdr::FileInStream((dir_ + "/absent").c_str()), plat::SystemException);
}

}  // namespace
