/*
 * Tests reading of gettext-style PO text into the process-wide Localize store. parsePoString
 * decodes one quoted line or throws without appending anything. parsePo stores each complete
 * msgid/msgstr pair under a locale and logs "file:line message" for syntax errors while it reads
 * on. loadPoFile and loadBuiltinPo find "strings.<locale>.po" in a directory or among registered
 * resources, and init/setSearchDirs read every search directory in order. Each test uses its own
 * locale name and "zzpo_" keys, so entries left in the shared store by one test are not seen by
 * another; tests that need untouched global state run in a fresh process.
 */
#include "loc/PoFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "FreshProcess.h"
#include "loc/LocaleSetter.h"
#include "loc/Localize.h"
#include "loc/TransMap.h"
#include "plat/LogCapture.h"
#include "plat/Resources.h"
#include "rdr/MemInStream.h"

namespace {

// Leading blanks are skipped, escapes are decoded and other bytes pass through unchanged. The
// result is appended to out, which the "pre-" prefix makes visible.
TEST(ParsePoString, DecodesStringsAndEscapes) {
  const std::pair<const char*, const char*> cases[] = {
      {"\"plain\"", "plain"},
      {"  \t\"after blanks\"", "after blanks"},
      {"\"\"", ""},
      {"\"q\\\" s\\' ?\\? b\\\\\"", "q\" s' ?? b\\"},
      {"\"\\a\\b\\f\\n\\r\\t\\v\"", "\a\b\f\n\r\t\v"},
      {"\"\xC3\xA9t\xC3\xA9\"", "\xC3\xA9t\xC3\xA9"},
  };
  for (const auto& [line, expected] : cases) {
    plat::DString out("pre-");
    loc::parsePoString(line, out);
    EXPECT_EQ(std::string(out.c_str()), std::string("pre-") + expected) << line;
  }
}

TEST(ParsePoString, RejectsMalformedStringsWithoutAppending) {
  // A second closing quote counts as junk after the string, and a blank line has no terminator.
  // Hex and zero escapes are rejected like any unknown escape code.
  const std::pair<const char*, const char*> cases[] = {
      {"x\"text\"", "Junk preceding string data"},
      {"\"text\" x", "Junk following string data"},
      {"\"text\"\"", "Junk following string data"},
      {"\"text", "Missing terminator"},
      {"", "Missing terminator"},
      {"   ", "Missing terminator"},
      {"\"text\\", "Invalid escape at end"},
      {"\"a\\x41\"", "Invalid escape code"},
      {"\"a\\0\"", "Invalid escape code"},
  };
  for (const auto& [line, message] : cases) {
    plat::DString out("kept");
    try {
      loc::parsePoString(line, out);
      ADD_FAILURE() << "accepted: " << line;
    } catch (const plat::Exception& e) {
      EXPECT_STREQ(e.str(), message) << line;
    }
    // A malformed string must leave out as it was, so no partial text is appended before the
    // throw.
    EXPECT_STREQ(out.c_str(), "kept") << line;
  }
}

// Reads `text` as the source "test.po" for `locale`; returns the log lines.
std::vector<std::string> parse(const std::string& text, const char* locale) {
  plat::LogCapture capture("Localize", 0);
  rdr::MemInStream stream(text.data(), text.size());
  // "test.po" is the source name that prefixes every logged error line.
  loc::Localize::instance().parsePo(stream, "test.po", locale);
  return capture.texts();
}

// The stored text, or "<none>".
std::string stored(const char* locale, const char* key) {
  // The store's mutex is held while the returned map is searched, because the map belongs to the
  // shared store.
  std::lock_guard<std::recursive_mutex> lock(loc::Localize::mutex());
  const loc::Localize::KeyMap* keys = loc::Localize::instance().keyMap(locale);
  if (!keys)
    return "<none>";
  auto it = keys->find(key);
  return it == keys->end() ? "<none>" : it->second.text();
}

using Lines = std::vector<std::string>;

// The header entry with an empty msgid is not stored, several blank lines still separate entries,
// and the final pair is stored even without a trailing newline. The size of 2 shows nothing else
// was added.
TEST(ParsePo, StoresEntriesButNotTheHeader) {
  Lines log = parse(
      "# translator comment\n"
      "msgid \"\"\n"
      "msgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n"
      "\n"
      "msgid \"zzpo_one\"\n"
      "msgstr \"eins\"\n"
      "\n"
      "\n"
      "msgid \"zzpo_two\"\n"
      "msgstr \"zwei\"",
      "zzpo_a");
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(stored("zzpo_a", "zzpo_one"), "eins");
  // The last entry ends with the data.
  EXPECT_EQ(stored("zzpo_a", "zzpo_two"), "zwei");
  EXPECT_EQ(stored("zzpo_a", ""), "<none>");
  std::lock_guard<std::recursive_mutex> lock(loc::Localize::mutex());
  EXPECT_EQ(loc::Localize::instance().keyMap("zzpo_a")->size(), 2u);
}

TEST(ParsePo, JoinsContinuedStringsAndDecodesEscapes) {
  // CRLF line ends are accepted, and continuation lines are joined, so the key is "zzpo_" +
  // "split_" + "key".
  Lines log = parse(
      "msgid \"zzpo_\"\r\n"
      "\"split_\"\r\n"
      "\"key\"\r\n"
      "msgstr \"\"\r\n"
      "\"line one\\n\"\r\n"
      "\"\\tindented\"\r\n",
      "zzpo_b");
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(stored("zzpo_b", "zzpo_split_key"), "line one\n\tindented");
}

TEST(ParsePo, ReportsSyntaxErrorsWithLineNumbersAndReadsOn) {
  // A blank line ends and stores a complete entry. An error in a string drops that string, so
  // zzpo_ok2 keeps only the continuation "continued". A failed msgid leaves nothing pending, so
  // the following blank line reports "Expected msgstr". The last pair is stored at the end of the
  // data.
  Lines log = parse(
      "msgid \"zzpo_ok1\"\n"          // 1
      "msgstr \"first\"\n"            // 2
      "msgstr \"again\"\n"            // 3 Bad command or string
      "\n"                            // 4 stores zzpo_ok1
      "msgctxt \"ctx\"\n"             // 5 Expected msgid
      "msgid\n"                       // 6 Bad command or string
      "msgid \"zzpo_junk\" x\n"       // 7 Junk following string data
      "\n"                            // 8 Expected msgstr
      "msgid \"zzpo_ok2\"\n"          // 9
      "msgstr \"second\\q\"\n"        // 10 Invalid escape code
      "\"continued\"\n"               // 11
      "\n"                            // 12 stores zzpo_ok2
      "msgid \"zzpo_open\n"           // 13 Missing terminator
      "\n"                            // 14 Expected msgstr
      "msgid \"zzpo_ok3\"\n"          // 15
      "msgstr \"third\"\n",           // 16, stored at the end
      "zzpo_c");
  EXPECT_EQ(log, (Lines{
                     "test.po:3 Bad command or string",
                     "test.po:5 Expected msgid",
                     "test.po:6 Bad command or string",
                     "test.po:7 Junk following string data",
                     "test.po:8 Expected msgstr",
                     "test.po:10 Invalid escape code",
                     "test.po:13 Missing terminator",
                     "test.po:14 Expected msgstr",
                 }));
  EXPECT_EQ(stored("zzpo_c", "zzpo_ok1"), "first");
  EXPECT_EQ(stored("zzpo_c", "zzpo_ok2"), "continued");
  EXPECT_EQ(stored("zzpo_c", "zzpo_ok3"), "third");
  EXPECT_EQ(stored("zzpo_c", "zzpo_junk"), "<none>");
}

TEST(ParsePo, MsgstrAfterAnExpectedMsgstrErrorNeverAttachesToTheOldKey) {
  // After "Expected msgstr" the pending msgid is dropped, so a later msgstr reports "Expected
  // msgid" instead of attaching to the old key. Two msgids in a row drop both, and a msgid left
  // open at the end is reported at its own line.
  Lines log = parse(
      "msgid \"zzpo_lost\"\n"     // 1
      "\n"                        // 2 Expected msgstr: the entry is dropped
      "msgstr \"stray\"\n"        // 3 Expected msgid
      "\n"                        // 4
      "msgid \"zzpo_a1\"\n"       // 5
      "msgid \"zzpo_a2\"\n"       // 6 Expected msgstr
      "msgstr \"for a2\"\n"       // 7 Expected msgid
      "\n"
      "msgid \"zzpo_after\"\n"
      "msgstr \"fine\"\n"
      "\n"
      "msgid \"zzpo_last\"\n",    // 12, Expected msgstr at the end
      "zzpo_d");
  EXPECT_EQ(log, (Lines{"test.po:2 Expected msgstr", "test.po:3 Expected msgid",
                        "test.po:6 Expected msgstr", "test.po:7 Expected msgid",
                        "test.po:12 Expected msgstr"}));
  EXPECT_EQ(stored("zzpo_d", "zzpo_lost"), "<none>");
  EXPECT_EQ(stored("zzpo_d", "zzpo_a1"), "<none>");
  EXPECT_EQ(stored("zzpo_d", "zzpo_a2"), "<none>");
  EXPECT_EQ(stored("zzpo_d", "zzpo_after"), "fine");
  EXPECT_EQ(stored("zzpo_d", "zzpo_last"), "<none>");
}

TEST(ParsePo, RepairsBadUtf8AndReportsIt) {
  Lines log = parse(
      "msgid \"zzpo_utf\"\n"
      "msgstr \"caf\xE9\"\n",
      "zzpo_e");
  // The error names the msgstr line, the key and the locale, and the entry is still stored with
  // the invalid byte repaired.
  EXPECT_EQ(log, (Lines{"test.po:2 Bad UTF-8 (zzpo_utf) for 'zzpo_e' locale"}));
  EXPECT_EQ(stored("zzpo_e", "zzpo_utf"), "caf\xEF\xBF\xBD");
}

// The compiled text's "%%" reads as "%" through LOC_TR, while the raw read after parsing returns
// the file text unchanged, so the file entry replaced the compiled one. An empty msgstr yields
// empty text, and a key unknown to the compiled texts is added.
TEST(ParsePo, FileTextsReplaceCompiledTextsAndResetTheirUse) {
  // Texts stay in the store, in the state of their last use, until the
  // process ends.
  IN_FRESH_PROCESS({
    loc::Localize& store = loc::Localize::instance();
    store.add("zzpo_f", "zzpo_override", "compiled 100%%");
    store.add("zzpo_f", "zzpo_emptied", "compiled");
    loc::TransMap map;
    store.setLocales({"zzpo_f"}, &map);
    EXPECT_STREQ(LOC_TR("zzpo_override"), "compiled 100%");
    parse("msgid \"zzpo_override\"\nmsgstr \"from file 50%%\"\n\n"
          "msgid \"zzpo_emptied\"\nmsgstr \"\"\n\n"
          "msgid \"zzpo_new_key\"\nmsgstr \"new\"\n",
          "zzpo_f");
    // Used raw now: the replaced text starts unused again.
    EXPECT_STREQ(LOC_TR_RAW("zzpo_override"), "from file 50%%");
    EXPECT_STREQ(LOC_TR("zzpo_emptied"), "");
    EXPECT_STREQ(LOC_TR("zzpo_new_key"), "new");
  });
}

// A temporary directory removed with its files at the end of the test.
class TempDir {
public:
  TempDir() {
    // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array rather than a
    // string literal.
    char pattern[] = "/tmp/loc-po-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  // The quotes keep the path a single shell argument.
  ~TempDir() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  const std::string& path() const { return path_; }
  std::string file(const std::string& name, const std::string& text) const {
    std::string full = path_ + "/" + name;
    // Binary mode writes the bytes as given, CR included. The temporary stream is closed at the
    // end of the statement, before the path is returned.
    std::ofstream(full, std::ios::binary) << text;
    return full;
  }

private:
  std::string path_;
};

// The file name is "strings." + locale + ".po"; the level-30 capture collects the "Loaded strings"
// line.
TEST(LoadPoFile, ReadsTheLocaleFileOfADirectory) {
  TempDir dir;
  dir.file("strings.zzfile.po", "msgid \"zzpo_file_key\"\nmsgstr \"aus Datei\"\n");
  plat::LogCapture capture("Localize", 30);
  EXPECT_TRUE(loc::Localize::instance().loadPoFile(dir.path().c_str(), "zzfile"));
  EXPECT_EQ(stored("zzfile", "zzpo_file_key"), "aus Datei");
  EXPECT_EQ(capture.texts(), (Lines{"Loaded strings from " + dir.path() + "/strings.zzfile.po"}));
}

// Locale names containing '-' or digits are not read even when their files exist. Missing files
// and directories return false without logging.
TEST(LoadPoFile, MissingFilesAndOddLocaleNamesAreNotRead) {
  TempDir dir;
  dir.file("strings.zz-odd.po", "msgid \"zzpo_odd\"\nmsgstr \"odd\"\n");
  dir.file("strings.zz1.po", "msgid \"zzpo_odd\"\nmsgstr \"odd\"\n");
  plat::LogCapture capture("Localize", 110);
  EXPECT_FALSE(loc::Localize::instance().loadPoFile(dir.path().c_str(), "zz-odd"));
  EXPECT_FALSE(loc::Localize::instance().loadPoFile(dir.path().c_str(), "zz1"));
  EXPECT_FALSE(loc::Localize::instance().loadPoFile(dir.path().c_str(), "zzabsent"));
  EXPECT_FALSE(loc::Localize::instance().loadPoFile((dir.path() + "/nodir").c_str(), "zzabsent"));
  EXPECT_TRUE(capture.texts().empty());
}

TEST(LoadPoFile, UnreadableSourcesAreReportedAndKeepWhatWasRead) {
  TempDir dir;
  // A directory in place of the file makes opening or reading fail, which must be logged with the
  // full path.
  ASSERT_EQ(mkdir((dir.path() + "/strings.zzdir.po").c_str(), 0700), 0);
  plat::LogCapture capture("Localize", 30);
  EXPECT_FALSE(loc::Localize::instance().loadPoFile(dir.path().c_str(), "zzdir"));
  ASSERT_EQ(capture.texts().size(), 1u);
  EXPECT_EQ(capture.texts()[0].rfind("Error loading strings from " + dir.path() + "/strings.zzdir.po: ", 0), 0u)
      << capture.texts()[0];

  capture.clear();
  dir.file("strings.zzlong.po",
           "msgid \"zzpo_before_long\"\nmsgstr \"kept\"\n\nmsgid \"" + std::string(262145, 'x') + "\"\n");
  EXPECT_FALSE(loc::Localize::instance().loadPoFile(dir.path().c_str(), "zzlong"));
  EXPECT_EQ(stored("zzlong", "zzpo_before_long"), "kept");
  ASSERT_EQ(capture.texts().size(), 1u);
  EXPECT_EQ(capture.texts()[0].rfind("Error loading strings from " + dir.path() + "/strings.zzlong.po: ", 0), 0u);
}

TEST(LoadBuiltinPo, ReadsARegisteredResource) {
  static const char po[] = "msgid \"zzpo_builtin\"\nmsgstr \"eingebaut\"\n";
  // sizeof counts the terminating NUL, which is left out of the resource.
  plat::addResource("strings.zzres.po", sizeof po - 1, po);
  plat::LogCapture capture("Localize", 30);
  EXPECT_TRUE(loc::Localize::instance().loadBuiltinPo("zzres"));
  // An unregistered resource returns false and logs nothing.
  EXPECT_FALSE(loc::Localize::instance().loadBuiltinPo("zznores"));
  EXPECT_EQ(stored("zzres", "zzpo_builtin"), "eingebaut");
  EXPECT_EQ(capture.texts(), (Lines{"Loaded strings from built-in resource strings.zzres.po"}));
}

class SearchDirs : public ::testing::Test {
protected:
  // The threadsafe death-test style re-executes the test binary, giving the fresh process a clean
  // store.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// For the same key the second directory's text wins, keys found only in the first are kept, and
// file texts override compiled ones such as "loc_time_tomorrow". With locale "de" the "de_DE" file
// is read as well. After setSearchDirs the files are read again, so rewritten text takes effect.
TEST_F(SearchDirs, LaterDirectoriesOverrideEarlierOnesAndCompiledTexts) {
  TempDir first, second;
  first.file("strings.de.po",
             "msgid \"zzpo_both\"\nmsgstr \"erstes\"\n\nmsgid \"zzpo_first_only\"\nmsgstr \"nur erstes\"\n\n"
             "msgid \"loc_time_tomorrow\"\nmsgstr \"übermorgen nicht\"\n");
  second.file("strings.de.po", "msgid \"zzpo_both\"\nmsgstr \"zweites\"\n");
  second.file("strings.de_DE.po", "msgid \"zzpo_territory\"\nmsgstr \"Deutschland\"\n");
  std::vector<std::string> dirs{first.path(), second.path()};
  IN_FRESH_PROCESS({
    unsetenv("LANG");
    setenv("LC_ALL", "C", 1);
    loc::localeParameter().setParam("de", 10);
    plat::LogCapture capture("Localize", 30);
    loc::Localize::instance().init(dirs);
    EXPECT_STREQ(LOC_TR("zzpo_both"), "zweites");
    EXPECT_STREQ(LOC_TR("zzpo_first_only"), "nur erstes");
    EXPECT_STREQ(LOC_TR("zzpo_territory"), "Deutschland");
    EXPECT_STREQ(LOC_TR("loc_time_tomorrow"), "übermorgen nicht");
    EXPECT_TRUE(capture.contains("Loaded strings from " + first.path() + "/strings.de.po"));
    EXPECT_TRUE(capture.contains("Loaded strings from " + second.path() + "/strings.de.po"));

    // Each locale is read once until the directories are set again.
    capture.clear();
    { loc::LocaleSetter again("de"); }
    EXPECT_FALSE(capture.contains("Loaded strings"));
    second.file("strings.de.po", "msgid \"zzpo_both\"\nmsgstr \"neu\"\n");
    loc::Localize::instance().setSearchDirs(dirs);
    EXPECT_STREQ(LOC_TR("zzpo_both"), "neu");
    EXPECT_EQ(loc::Localize::instance().searchDirs(), dirs);
  });
}

}  // namespace
