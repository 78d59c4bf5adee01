/*
 * Tests the text form of settings: escaping values, splitting and writing name=value lines, the
 * SettingsMap whose names ignore case and its optional handlers, and reading maps or Configuration
 * parameters from streams. Each test passes literal text or maps through the free functions and
 * compares exact bytes or looked-up values. Reading goes line by line, so the later tests also pin
 * how a fault in one line (overlong, NUL, bare CR, bad UTF-8) affects the lines after it.
 */
#include "plat/SettingsMap.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "plat/Configuration.h"
#include "plat/DString.h"
#include "plat/Utf8.h"
#include "rdr/Exceptions.h"
#include "rdr/MemInStream.h"
#include "rdr/MemOutStream.h"

namespace plat {
namespace {

// Copies exactly length() bytes from the stream buffer, so results need no terminator and may hold
// NULs.
std::string written(rdr::MemOutStream& os) {
  return std::string(reinterpret_cast<const char*>(os.data()), os.length());
}

std::string unescaped(const char* text) {
  std::string buf(text);
  strUnescape(buf.data());
  // strUnescape works in place and can shorten the text, so rebuilding from c_str() cuts the
  // result at its new terminator instead of keeping the original length.
  return buf.c_str();
}

// ---------------------------------------------------------------------------
// Escapes

TEST(SettingsMapTest, EscapesBackslashCrAndLf) {
  struct Case {
    const char* text;
    const char* escaped;
  } cases[] = {
      {"plain", "plain"},
      {"a\\b", "a\\\\b"},
      {"line\nbreak\r", "line\\nbreak\\r"},
      {"", ""},
      {"\\n", "\\\\n"},
      {"  blanks kept  ", "  blanks kept  "},
  };
  // Each case checks the String form and the stream writer against one expected text: backslash is
  // doubled, CR and LF become backslash-r and backslash-n, and blanks are left as they are.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    String out;
    strEscape(out, c.text);
    EXPECT_STREQ(out.get(), c.escaped);
    rdr::MemOutStream os;
    strEscapeTo(os, c.text);
    EXPECT_EQ(written(os), c.escaped);
  }
  String none;
  // A null text gives a null String rather than an empty one.
  strEscape(none, nullptr);
  EXPECT_EQ(none.get(), nullptr);
}

TEST(SettingsMapTest, UnescapeTrimsAndUndoesEscapes) {
  struct Case {
    const char* text;
    const char* result;
  } cases[] = {
      {"  name=value  ", "name=value"},
      {"\t name = value\t", "name = value"},
      {"a\\nb", "a\nb"},
      {"a\\rb\\\\c", "a\rb\\c"},
      {"value\\n  ", "value\n"},
      {"value\\\\  ", "value\\"},
      {"\\x", "\\x"},
      {"end\\", "end\\"},
      {"   ", ""},
      {"", ""},
      {"\\n\\n", "\n\n"},
      {"a\\\\nb", "a\\nb"},
      {"keep\\  ", "keep\\ "},
  };
  // In 'a', backslash, backslash, 'nb' the escaped backslash is consumed before the n is seen,
  // giving backslash then n. An unknown escape such as backslash-x and a lone final backslash stay
  // as written. In 'keep', backslash and two blanks, the backslash survives and keeps one blank
  // after it, while blanks after an escaped backslash are trimmed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(unescaped(c.text), c.result);
  }
}

TEST(SettingsMapTest, EscapedValuesRoundTrip) {
  const char* values[] = {"back\\slash", "cr\rlf\n", "\\n literal", "trailing\n", "\\",
                          "mixed \\\r\n\\\\ end", "", "\x01\x7f ok"};
  for (const char* v : values) {
    SCOPED_TRACE(v);
    rdr::MemOutStream os;
    writeSettingLine(os, "Name", v);
    std::string line = written(os);
    // The written line must end in its single newline and hold no other, so a value with CR or LF
    // cannot spread one setting over two lines.
    ASSERT_EQ(line.back(), '\n');
    line.pop_back();
    EXPECT_EQ(line.find('\n'), std::string::npos);
    // The buffer is cut in place: it becomes the name, and the returned pointer is the unescaped
    // value inside it.
    char* value = splitSettingLine(line.data());
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(line.c_str(), "Name");
    EXPECT_STREQ(value, v);
  }
}

// ---------------------------------------------------------------------------
// Lines

TEST(SettingsMapTest, WritesNameValueLines) {
  rdr::MemOutStream os;
  writeSettingLine(os, "Bare", nullptr);
  writeSettingLine(os, "Empty", "");
  writeSettingLine(os, "Log", "*:stderr:100");
  // A null value gives a bare name and an empty value keeps its '=', the two forms the splitter
  // tells apart as null and empty.
  EXPECT_EQ(written(os), "Bare\nEmpty=\nLog=*:stderr:100\n");
}

TEST(SettingsMapTest, SplitsAtTheFirstEquals) {
  struct Case {
    const char* line;
    const char* name;
    const char* value;  // null: no '='
  } cases[] = {
      {"  Log=*:stderr:100  ", "Log", "*:stderr:100"},
      {"a=b=c", "a", "b=c"},
      {"Bare", "Bare", nullptr},
      {"Name =value", "Name ", "value"},
      {"Name= value", "Name", " value"},
      {"Empty=", "Empty", ""},
      {"=value", "", "value"},
      {"   Name=line\\n   ", "Name", "line\n"},
      {"#comment=x", "#comment", "x"},
  };
  // Only the whole line is trimmed, so a blank before '=' stays in the name and one after it stays
  // in the value. Later '=' signs belong to the value, and '#' has no comment meaning.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string buf(c.line);
    char* value = splitSettingLine(buf.data());
    EXPECT_STREQ(buf.c_str(), c.name);
    if (c.value) {
      ASSERT_NE(value, nullptr);
      EXPECT_STREQ(value, c.value);
    } else {
      EXPECT_EQ(value, nullptr);
    }
  }
}

// ---------------------------------------------------------------------------
// The map

TEST(SettingsMapTest, NamesIgnoreCaseAndKeepTheirFirstSpelling) {
  // Storing a name again in another case replaces the value but keeps the spelling stored first. A
  // null value makes an entry that exists without a value, and storing null over '1' returns it to
  // that state.
  SettingsMap map;
  SettingsMap::store("LogDir", "/a", map);
  SettingsMap::store("LOGDIR", "/b", map);
  ASSERT_EQ(map.size(), 1u);
  EXPECT_EQ(map.begin()->first, "LogDir");
  EXPECT_STREQ(map.getValue("logdir"), "/b");
  SettingsMap::store("Flag", nullptr, map);
  EXPECT_TRUE(map.count("flag"));
  EXPECT_EQ(map.getValue("flag"), nullptr);
  SettingsMap::store("flag", "1", map);
  EXPECT_STREQ(map.getValue("Flag"), "1");
  SettingsMap::store("FLAG", nullptr, map);
  EXPECT_FALSE(map.find("flag")->second.has_value());
}

TEST(SettingsMapTest, HandlersTakeTheirNamesInsteadOfTheMap) {
  struct Recorder : SettingsHandler {
    std::vector<std::string> seen;
    void handle(const char* name, const char* value, SettingsMap& map) override {
      seen.push_back(std::string(name) + "=" + (value ? value : "<null>"));
      map.set("Handled", "yes");
    }
  } recorder;
  // The handler matches 'special' to 'Special', gets the name as spelled in the call, and that
  // setting never enters the map; only 'Other' and the handler's own 'Handled' do, hence size 2.
  SettingsHandlers handlers{{"Special", &recorder}};
  SettingsMap map;
  SettingsMap::store("special", "1", map, &handlers);
  SettingsMap::store("Other", "2", map, &handlers);
  EXPECT_EQ(recorder.seen, (std::vector<std::string>{"special=1"}));
  EXPECT_EQ(map.size(), 2u);
  EXPECT_FALSE(map.count("Special"));
  EXPECT_STREQ(map.getValue("Handled"), "yes");
}

TEST(SettingsMapTest, WritesEntriesInNameOrder) {
  SettingsMap map;
  map.set("zeta", "1");
  map.set("Alpha", nullptr);
  map.set("beta", "two\nlines");
  rdr::MemOutStream os;
  writeSettingsMap(os, map);
  // Entries come out sorted by name, a null value as a bare line and the newline in 'beta'
  // escaped.
  EXPECT_EQ(written(os), "Alpha\nbeta=two\\nlines\nzeta=1\n");
}

TEST(SettingsMapTest, ApplySettingsMapCollectsDifferences) {
  Configuration a("A", nullptr), aChild("AC", nullptr), b("B", nullptr);
  a.addChild(&aChild);
  IntParameter same("Same", "x", 1, false, &a), bSame("same", "x", 1, false, &b);
  IntParameter diff("Diff", "x", 1, false, &a), bDiff("diff", "x", 2, false, &b);
  StringParameter deep("Deep", "x", "mine", false, &aChild), bDeep("DEEP", "x", "theirs", false, &b);
  BoolParameter onlyA("OnlyA", "x", true, false, &a);
  SettingsMap map;
  map.set("diff", "old");
  // Collects each parameter of a and its child configuration whose value differs from b's
  // parameter of the same name in any case: Diff (1 against 2) and Deep (mine against theirs). The
  // collected value replaces 'old'. Same matches and OnlyA has no partner in b, so both stay out.
  // Comparing b with itself collects nothing and returns false.
  EXPECT_TRUE(Configuration::applySettingsMap(&a, &b, map));
  EXPECT_EQ(map.size(), 2u);
  EXPECT_STREQ(map.getValue("Diff"), "1");
  EXPECT_EQ(map.begin()->first, "Deep");
  EXPECT_STREQ(map.getValue("deep"), "mine");
  EXPECT_FALSE(map.count("OnlyA"));

  SettingsMap none;
  EXPECT_FALSE(Configuration::applySettingsMap(&b, &b, none));
  EXPECT_TRUE(none.empty());
}

// ---------------------------------------------------------------------------
// Reading

TEST(SettingsMapTest, ReadsLinesOneByOne) {
  const std::string text = "   Name=value\\n   \r\nBare\nsecond=a=b";
  rdr::MemInStream is(text.data(), text.size());
  DString line;
  // The first line loses its blanks and CR, and its escape is undone. The last line is read
  // without a newline, and a call after the input is used up throws EndOfStream.
  const char* value = readSettingLine(is, line);
  EXPECT_STREQ(line.c_str(), "Name");
  EXPECT_STREQ(value, "value\n");
  value = readSettingLine(is, line);
  EXPECT_STREQ(line.c_str(), "Bare");
  EXPECT_EQ(value, nullptr);
  value = readSettingLine(is, line);
  EXPECT_STREQ(line.c_str(), "second");
  EXPECT_STREQ(value, "a=b");
  EXPECT_THROW(readSettingLine(is, line), rdr::EndOfStream);
}

TEST(SettingsMapTest, ReadsAMapWhereTheLastLineWins) {
  const std::string text = "LogDir=/a\nother=1\nLOGDIR=/b\nflag\n\n";
  rdr::MemInStream is(text.data(), text.size());
  SettingsMap map;
  // Lines apply in order, so LOGDIR=/b replaces /a under the first spelling, LogDir.
  readSettingsMap(is, map);
  ASSERT_EQ(map.size(), 4u);  // the empty line gives an empty name
  EXPECT_EQ(map.find("logdir")->first, "LogDir");
  EXPECT_STREQ(map.getValue("logdir"), "/b");
  EXPECT_TRUE(map.count("flag"));
  EXPECT_FALSE(map.find("flag")->second.has_value());
}

TEST(SettingsMapTest, MapsSurviveWritingAndReading) {
  SettingsMap map;
  map.set("Text", " lead and trail \\ \r\n");
  map.set("Bare", nullptr);
  map.set("Empty", "");
  rdr::MemOutStream os;
  writeSettingsMap(os, map);
  rdr::MemInStream is(os.data(), static_cast<size_t>(os.length()));
  SettingsMap back;
  readSettingsMap(is, back);
  EXPECT_EQ(back, map) << std::string(reinterpret_cast<const char*>(os.data()), os.length());
}

TEST(SettingsMapTest, OverlongLineStopsTheReading) {
  // The failing line holds 2 + 262144 = 262146 bytes before its newline and the fitting one 2 +
  // 262142 = 262144, so the limit lies between them.
  std::string text = "A=" + std::string(262144, 'x') + "\nB=1\n";
  rdr::MemInStream is(text.data(), text.size());
  SettingsMap map;
  EXPECT_THROW(readSettingsMap(is, map), rdr::StringTooLongException);
  std::string fits = "A=" + std::string(262142, 'x') + "\n";
  rdr::MemInStream ok(fits.data(), fits.size());
  readSettingsMap(ok, map);
  EXPECT_EQ(strlen(map.getValue("a")), 262142u);
}

TEST(SettingsMapTest, ReadStreamSetsParametersAtThePriority) {
  Configuration g("G", nullptr);
  IntParameter count("Count", "x", 1, false, &g, 0, 100);
  BoolParameter flag("Flag", "x", false, false, &g);
  StringParameter text("Text", "x", "", false, &g);
  StringParameter spaced("Spaced", "x", "", false, &g);
  IntParameter refused("Refused", "x", 5, false, &g, 0, 10);
  const std::string lines =
      "# no comment syntax\n"
      "count=7\n"
      "unknown=1\n"
      "  flag  \n"
      "Spaced =ignored\n"
      "text=two\\nlines  \n"
      "Refused=11\n"
      "Count=8\n"
      "\n";
  rdr::MemInStream is(lines.data(), lines.size());
  // Values are set at priority 10. Unknown names and the '#' line are skipped, the bare flag sets
  // the bool true, and 'Spaced ' with its blank matches no parameter. Refused's 11, outside 0 to
  // 10, leaves 5 without stopping the read, and the later Count=8 wins over count=7.
  Configuration::readStream(is, &g, 10);
  EXPECT_EQ(count.getValue(), 8);
  EXPECT_EQ(count.getPriority(), 10);
  EXPECT_TRUE(flag.getValue());
  EXPECT_STREQ(text.getValue(), "two\nlines");
  EXPECT_FALSE(spaced.hasPriority(10));
  EXPECT_EQ(refused.getValue(), 5);
}

TEST(SettingsMapTest, LinesWithANulByteEndThereAndDamagedLinesAreToldByNumber) {
  using namespace std::string_literals;
  const std::string lines = "Text=alice:d\0,bob:v\nCount=3\r\n\0Count=9\nBa\rre\nTail=x\0y"s;
  Configuration g("G", nullptr);
  StringParameter text("Text", "x", "", false, &g);
  IntParameter count("Count", "x", 1, false, &g, 0, 100);
  using Told = std::vector<std::pair<long long, LineFault>>;
  const Told expected = {
      {1, LineFault::kNul}, {3, LineFault::kNul}, {4, LineFault::kBareCr}, {5, LineFault::kNul}};
  Told told;
  // The callback is only told of each damaged line and its number; the read goes on with the line
  // as cut.
  auto tell = [&](long long line, LineFault fault) { told.emplace_back(line, fault); };
  rdr::MemInStream is(lines.data(), lines.size());
  Configuration::readStream(is, &g, 10, tell);
  EXPECT_STREQ(text.getValue(), "alice:d");
  EXPECT_EQ(count.getValue(), 3);
  EXPECT_EQ(told, expected);

  told.clear();
  rdr::MemInStream again(lines.data(), lines.size());
  SettingsMap map;
  readSettingsMap(again, map, nullptr, tell);
  EXPECT_STREQ(map.getValue("text"), "alice:d");
  EXPECT_STREQ(map.getValue("tail"), "x");
  EXPECT_TRUE(map.count("bare"));  // the carriage return dropped, as ever
  EXPECT_TRUE(map.count(""));      // the line cut before its name
  EXPECT_EQ(told, expected);

  // Without a handler the reading is as before.
  rdr::MemInStream quiet(lines.data(), lines.size());
  SettingsMap same;
  readSettingsMap(quiet, same);
  EXPECT_EQ(same, map);
}

TEST(SettingsMapTest, ReadStreamPassesBadUtf8On) {
  Configuration g("G", nullptr);
  StringParameter text("Text", "x", "", false, &g);
  IntParameter later("Later", "x", 0, false, &g);
  const std::string lines = "Text=\xff\nLater=1\n";
  rdr::MemInStream is(lines.data(), lines.size());
  // The bad bytes in Text's value make readStream throw BadUtf8 out of the read, so the Later line
  // is never applied.
  EXPECT_THROW(Configuration::readStream(is, &g, 10), BadUtf8);
  EXPECT_EQ(later.getValue(), 0);
}

}  // namespace
}  // namespace plat
