/*
 * Tests that plat::XmlConfig writes a configuration group's parameters as an XML document and
 * reads such documents back into parameters. Each test builds its own Configuration, registers
 * parameters on it, and compares either the exact written text or the parameters that read
 * creates. The write tests fix the layout: order by name, escaping, hidden names, child groups,
 * filters, localisation keys and one value line per priority. The read tests cover round trips,
 * defaults for missing bounds, the error messages for documents that cannot be used, and filters
 * that skip elements.
 */
#include "plat/XmlConfig.h"

#include <gtest/gtest.h>

#include <strings.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

#include "plat/ConfigParameter.h"
#include "plat/ConfigStore.h"
#include "plat/Configuration.h"

namespace {

using plat::Configuration;

// Copies the returned string through c_str into a std::string, so that tests can compare it with
// literals and search it with find.
std::string written(Configuration& group, bool includeHidden = false, bool useLocKeys = false,
                    plat::XmlConfig::Filter* filter = nullptr) {
  return plat::XmlConfig::write(&group, includeHidden, useLocKeys, filter).c_str();
}

// Returns the message of the plat::Exception that read throws, or "<read>" when read succeeds, so
// that a document which parses by mistake fails the comparison visibly.
std::string readError(Configuration& group, const char* text) {
  try {
    plat::XmlConfig::read(&group, text, nullptr);
  } catch (plat::Exception& e) {
    return e.message();
  }
  return "<read>";
}

// The trailing nullptr ends the list; three names give the enum the bounds min 0 and max 2 seen in
// the written output.
const char* const kModes[] = {"Off", "On", "Auto", nullptr};

// The expected text shows names ordered without regard to case (A, b, c, Width) and type tags
// padded so that the attributes line up. Flags come out sorted ("zeta,alpha" becomes
// "alpha,zeta"), a bool value is written as 1, and enum options keep their declared order.
TEST(XmlConfigWrite, WritesEveryParameterSortedByName) {
  Configuration group("XmlTest", nullptr);
  plat::IntParameter width("Width", "Width of the window", 3, false, &group, 0, 100);
  plat::BoolParameter b("b", "Some flag", true, true, &group, "zeta,alpha");
  plat::StringParameter a("A", "Text with & and <tags>", "v\"1", false, &group);
  plat::EnumParameter mode("c", "Mode", "On", kModes, false, &group);
  // A value set at kPriorityPreference is added as a second value line at priority 10; the default
  // stays at priority 0.
  ASSERT_TRUE(width.setParam("7", plat::kPriorityPreference));
  EXPECT_EQ(written(group),
            "<?xml version=\"1.0\"?>\n"
            "<config>\n"
            "<string name=\"A\"\n"
            "        description=\"Text with &amp; and &lt;tags&gt;\"\n"
            "        advanced=\"false\">\n"
            "    <value data=\"v&quot;1\" priority=\"0\"/>\n"
            "</string>\n"
            "<bool   name=\"b\"\n"
            "        description=\"Some flag\"\n"
            "        advanced=\"true\"\n"
            "        flags=\"alpha,zeta\">\n"
            "    <value data=\"1\" priority=\"0\"/>\n"
            "</bool>\n"
            "<enum   name=\"c\"\n"
            "        description=\"Mode\"\n"
            "        advanced=\"false\"\n"
            "        min=\"0\"\n"
            "        max=\"2\">\n"
            "    <value data=\"On\" priority=\"0\"/>\n"
            "    <opt data=\"Off\"/>\n"
            "    <opt data=\"On\"/>\n"
            "    <opt data=\"Auto\"/>\n"
            "</enum>\n"
            "<int    name=\"Width\"\n"
            "        description=\"Width of the window\"\n"
            "        advanced=\"false\"\n"
            "        min=\"0\"\n"
            "        max=\"100\">\n"
            "    <value data=\"3\" priority=\"0\"/>\n"
            "    <value data=\"7\" priority=\"10\"/>\n"
            "</int>\n"
            "</config>\n");
}

// With no parameters, only the XML declaration and an empty config element are written.
TEST(XmlConfigWrite, EmptyGroupGivesHeadAndTail) {
  Configuration group("XmlTest", nullptr);
  EXPECT_EQ(written(group), "<?xml version=\"1.0\"?>\n<config>\n</config>\n");
}

// A name with a leading underscore is left out unless includeHidden is true.
TEST(XmlConfigWrite, HidesUnderscoreParametersUnlessAsked) {
  Configuration group("XmlTest", nullptr);
  plat::BoolParameter hidden("_DebugLayout", "Debug", false, false, &group);
  plat::BoolParameter shown("Shown", "Shown", false, false, &group);
  EXPECT_EQ(written(group).find("_DebugLayout"), std::string::npos);
  EXPECT_NE(written(group).find("Shown"), std::string::npos);
  EXPECT_NE(written(group, true).find("name=\"_DebugLayout\""), std::string::npos);
}

// The flags are escaped and then sorted: "<c>" comes before "a&b" because '<' sorts below 'a'. The
// invalid byte 0xFF is written as U+FFFD, encoded as EF BF BD.
TEST(XmlConfigWrite, EscapesFlagsAndRepairsUtf8) {
  Configuration group("XmlTest", nullptr);
  plat::BoolParameter p("P", "bad \xFF byte", false, false, &group, "a&b,<c>");
  std::string out = written(group);
  EXPECT_NE(out.find("flags=\"&lt;c&gt;,a&amp;b\""), std::string::npos) << out;
  EXPECT_NE(out.find("description=\"bad \xEF\xBF\xBD byte\""), std::string::npos) << out;
}

// Parameters of the child group are written as well. The order check only asks for Inner ahead of
// Outer, which name order alone would also give.
TEST(XmlConfigWrite, WalksChildGroupsAndFilters) {
  Configuration group("XmlTest", nullptr);
  Configuration child("XmlChild", nullptr);
  group.addChild(&child);
  plat::IntParameter outer("Outer", "o", 1, false, &group);
  plat::IntParameter inner("Inner", "i", 2, true, &child);
  std::string out = written(group);
  EXPECT_LT(out.find("name=\"Inner\""), out.find("name=\"Outer\""));

  // The filter sees each parameter's name, type name and advanced flag, and a parameter is written
  // only when accept returns true; here only the advanced Inner passes.
  struct OnlyAdvanced : plat::XmlConfig::Filter {
    bool accept(const char*, const char* typeName, bool advanced) override {
      EXPECT_STREQ(typeName, "int");
      return advanced;
    }
  } filter;
  out = written(group, false, false, &filter);
  EXPECT_NE(out.find("name=\"Inner\""), std::string::npos);
  EXPECT_EQ(out.find("name=\"Outer\""), std::string::npos);
}

// With useLocKeys, a parameter described by a LocDesc writes its key as locDesc, while a plain
// description is still written as description.
TEST(XmlConfigWrite, UsesLocalisationKeysWhenAsked) {
  Configuration group("XmlTest", nullptr);
  plat::BoolParameter p("Keyed", plat::LocDesc("plat_xmltest_desc"), false, false, &group);
  plat::BoolParameter q("Plain", "plain text", false, false, &group);
  std::string out = written(group, false, true);
  EXPECT_NE(out.find("locDesc=\"plat_xmltest_desc\""), std::string::npos) << out;
  EXPECT_NE(out.find("description=\"plain text\""), std::string::npos) << out;
}

// writeHelp lists every value a parameter holds together with its priority. Width gets 40 at 10
// from the preference file and 50 at 30 from the policy file. Because the file says "width", names
// are matched without regard to case. The value of Name is escaped as x&amp;y, and the hidden
// _Trace is not listed.
TEST(XmlConfigWrite, HelpOutputShowsPrioritiesFromConfigurationFiles) {
  Configuration group("XmlTest", nullptr);
  plat::IntParameter width("Width", "Width of the window", 3, false, &group, 0, 100);
  plat::StringParameter name("Name", "Who", "", false, &group);
  plat::BoolParameter hidden("_Trace", "trace", false, false, &group);
  // A preference file read at 10 and a policy file at 30.
  char dir[] = "/tmp/xmlconfigXXXXXX";
  // mkdtemp fills in the XXXXXX in place. The files are removed before writeHelp runs, so the
  // output depends only on what readConfigFile already applied.
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string preferences = std::string(dir) + "/preferences";
  std::string policy = std::string(dir) + "/policy";
  FILE* p = fopen(preferences.c_str(), "w");
  fputs("width=40\nName=x&y\n", p);
  fclose(p);
  p = fopen(policy.c_str(), "w");
  fputs("Width=50\n", p);
  fclose(p);
  tdutil::ConfigStoreFile::readConfigFile(&group, preferences.c_str(), plat::kPriorityPreference);
  tdutil::ConfigStoreFile::readConfigFile(&group, policy.c_str(), plat::kPriorityPolicy);
  unlink(preferences.c_str());
  unlink(policy.c_str());
  rmdir(dir);

  // The help text goes to a temporary file, which is rewound and read back into a zeroed buffer of
  // at most 4095 bytes.
  FILE* f = tmpfile();
  ASSERT_NE(f, nullptr);
  plat::XmlConfig::writeHelp(&group, f);
  rewind(f);
  char buf[4096] = {};
  size_t n = fread(buf, 1, sizeof buf - 1, f);
  fclose(f);
  EXPECT_EQ(std::string(buf, n),
            "<?xml version=\"1.0\"?>\n"
            "<config>\n"
            "<string name=\"Name\"\n"
            "        description=\"Who\"\n"
            "        advanced=\"false\">\n"
            "    <value data=\"\" priority=\"0\"/>\n"
            "    <value data=\"x&amp;y\" priority=\"10\"/>\n"
            "</string>\n"
            "<int    name=\"Width\"\n"
            "        description=\"Width of the window\"\n"
            "        advanced=\"false\"\n"
            "        min=\"0\"\n"
            "        max=\"100\">\n"
            "    <value data=\"3\" priority=\"0\"/>\n"
            "    <value data=\"40\" priority=\"10\"/>\n"
            "    <value data=\"50\" priority=\"30\"/>\n"
            "</int>\n"
            "</config>\n");
}

// Writing, reading into an empty group and writing again must give the same text. Read must also
// restore the value that has the highest priority, the bounds, the tags, and the strings that the
// parameter now owns.
TEST(XmlConfigRead, RoundTripsWrittenDocuments) {
  Configuration source("XmlTest", nullptr);
  plat::IntParameter width("Width", "Width & height", 3, false, &source, -5, 100, "ui");
  plat::BoolParameter b("Flag", "A flag", true, true, &source);
  plat::StringParameter s("Text", "Some <text>", "hello \"you\"", false, &source);
  plat::EnumParameter mode("Mode", "Mode", "Auto", kModes, false, &source);
  ASSERT_TRUE(width.setParam("9", plat::kPriorityPreference));
  ASSERT_TRUE(mode.setParam("Off", plat::kPriorityPolicy));
  std::string once = written(source);

  Configuration copy("XmlCopy", nullptr);
  plat::XmlConfig::read(&copy, once.c_str(), nullptr);
  EXPECT_EQ(written(copy), once);
  plat::IntParameter* w = copy.getIntParam("Width");
  EXPECT_EQ(w->getValue(), 9);
  EXPECT_EQ(w->getMin(), -5);
  EXPECT_TRUE(w->hasTag("ui"));
  EXPECT_TRUE(w->ownsStrings());
  // Off, set at kPriorityPolicy, must win over the default Auto after the round trip.
  EXPECT_STREQ(copy.getEnumParam("Mode")->getValueName(), "Off");
  // Reading again replaces the parameters made the first time.
  plat::XmlConfig::read(&copy, once.c_str(), nullptr);
  EXPECT_EQ(written(copy), once);
}

// An int with no min or max gets the full int range. A locDesc stands in for description, and a
// binary element with empty data still creates its parameter.
TEST(XmlConfigRead, DefaultsBoundsAndCreatesByType) {
  Configuration group("XmlTest", nullptr);
  std::string doc =
      std::string("<config><int name=\"N\" description=\"d\"><value data=\"4\" "
                  "priority=\"0\"/></int><S64 name=\"Big\" locDesc=\"plat_xmltest_big\">"
                  "<value data=\"") +
      plat::S64Parameter::formatValue(-9000000000LL).c_str() +
      "\" priority=\"10\"/></S64>"
      "<binary name=\"Bin\" description=\"b\"><value data=\"\" priority=\"0\"/>"
      "</binary></config>";
  plat::XmlConfig::read(&group, doc.c_str(), nullptr);
  plat::IntParameter* n = group.getIntParam("N");
  EXPECT_EQ(n->getMin(), INT_MIN);
  EXPECT_EQ(n->getMax(), INT_MAX);
  EXPECT_EQ(n->getValue(), 4);
  plat::S64Parameter* big = group.getS64Param("Big");
  EXPECT_EQ(big->getValue(), -9000000000LL);
  EXPECT_STREQ(big->getLocDesc(), "plat_xmltest_big");
  EXPECT_NE(group.getBinaryParam("Bin"), nullptr);
}

// Unknown type, missing name, missing description, no value element and a value without priority
// are each refused as incompatible. Parser errors instead carry a position and a severity.
TEST(XmlConfigRead, RefusesIncompatibleDocuments) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"<config><float name=\"F\" description=\"d\"><value data=\"1\" priority=\"0\"/></float>"
       "</config>",
       "Incompatible XML config"},
      {"<config><int description=\"d\"><value data=\"1\" priority=\"0\"/></int></config>",
       "Incompatible XML config"},
      {"<config><int name=\"N\"><value data=\"1\" priority=\"0\"/></int></config>",
       "Incompatible XML config"},
      {"<config><int name=\"N\" description=\"d\"/></config>", "Incompatible XML config"},
      {"<config><int name=\"N\" description=\"d\"><value data=\"1\"/></int></config>",
       "Incompatible XML config"},
      {"<other/>", "XML error 0:0 Error: First Tag not found"},
      {"<config><int></config>", "XML error 1:23 Warning: Unmatched end tag"},
      {"<config a=></config>", "XML error 1:12 Error: Unexpected token found"},
  };
  // Each case gets a fresh group, so a parameter created by one case cannot affect the next.
  for (const auto& c : cases) {
    Configuration group("XmlTest", nullptr);
    EXPECT_EQ(readError(group, c.text), c.error) << c.text;
  }
}

// During read, elements whose type the filter rejects are not created; strcasecmp makes the type
// match ignore case.
TEST(XmlConfigRead, FilterSkipsElements) {
  struct NoBool : plat::XmlConfig::Filter {
    bool accept(const char*, const char* typeName, bool) override {
      return strcasecmp(typeName, "bool") != 0;
    }
  } filter;
  Configuration group("XmlTest", nullptr);
  plat::XmlConfig::read(&group,
                        "<config><bool name=\"B\" description=\"d\"><value data=\"1\" "
                        "priority=\"0\"/></bool><string name=\"S\" description=\"d\">"
                        "<value data=\"x\" priority=\"10\"/></string></config>",
                        &filter);
  EXPECT_EQ(group.findParam("B"), nullptr);
  EXPECT_STREQ(group.getStringParam("S")->getValue(), "x");
}

}  // namespace
