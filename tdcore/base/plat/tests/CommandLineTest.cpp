/*
 * Tests parsing of the command line into configuration parameters, and the help and parameter-dump
 * output. The fixture builds a private group with a flag, an integer limited to 0–100, a text, a
 * hidden "_" parameter and an expert one. run() turns words into a null-terminated argv for
 * processCommandLine and returns the BadCmdLineArg message, or "" on success. Help texts are
 * caught through open_memstream, the parameter dump through LogCapture, and handleHelpOption,
 * which exits the process, runs in a forked child whose standard output comes back through a pipe.
 */
#include "plat/CommandLine.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "plat/ConfigParameter.h"
#include "plat/ConfigTestGuard.h"
#include "plat/LogCapture.h"

namespace {

// A private group with one parameter of each kind the command line meets.
class CommandLineTest : public ::testing::Test {
protected:
  CommandLineTest()
      : group("Test", nullptr),
        flag("Flag", "A flag", false, false, &group, nullptr),
        count("Count", "A count", 3, false, &group, 0, 100, nullptr),
        text("Text", "A text", "dflt", false, &group, nullptr),
        hidden("_Hidden", "Hidden", 0, false, &group, 0, 9, nullptr),
        expert("Expert", "For experts", 1, true, &group, 0, 9, nullptr) {
    group.logChanges = false;
  }

  // Runs the command line over the words; "" on success, else the message.
  std::string run(std::vector<const char*> words, plat::HelpHandler help = nullptr) {
    std::vector<char*> args;
    // processCommandLine takes mutable char pointers, so the words are copied into strings that
    // outlive the call.
    std::vector<std::string> storage(words.begin(), words.end());
    for (std::string& s : storage)
      args.push_back(s.data());
    // The null pointer ends the argv array.
    args.push_back(nullptr);
    try {
      plat::processCommandLine(group, args.data(), help);
      return "";
    } catch (const plat::BadCmdLineArg& e) {
      EXPECT_STREQ(e.typeName(), "BadCmdLineArg");
      return e.message();
    }
  }

  plat::Configuration group;
  plat::BoolParameter flag;
  plat::IntParameter count;
  plat::StringParameter text;
  plat::IntParameter hidden;
  plat::IntParameter expert;
};

TEST_F(CommandLineTest, EveryArgumentFormSetsAtPriority10) {
  // Names are case-insensitive and may come bare with '=', or after one or two dashes. With one
  // dash the value may be the next word, and "0x10" is read as hexadecimal, 16. The priority is
  // unset before each case so that the check sees only this run.
  struct Case {
    std::vector<const char*> words;
    const char* value;
  } cases[] = {
      {{"Count=7"}, "7"},       {{"-Count=8"}, "8"},         {{"--count=9"}, "9"},
      {{"-COUNT", "10"}, "10"}, {{"-count", "0x10"}, "16"},
  };
  for (const Case& c : cases) {
    count.unsetParam(10, false);
    EXPECT_EQ(run(c.words), "") << c.words[0];
    EXPECT_EQ(count.getPriority(), 10) << c.words[0];
    EXPECT_STREQ(count.getString().get(), c.value) << c.words[0];
  }
}

TEST_F(CommandLineTest, BoolForms) {
  EXPECT_EQ(run({"-flag"}), "");
  EXPECT_EQ(flag.getInt(), 1);
  EXPECT_EQ(run({"--Flag=0"}), "");
  EXPECT_EQ(flag.getInt(), 0);
  EXPECT_EQ(run({"--flag"}), "");
  EXPECT_EQ(flag.getInt(), 1);
  // "-flag 0" sets the flag, then the 0 is a bad argument.
  flag.unsetParam(10, false);
  EXPECT_EQ(run({"-flag", "0"}), "Bad argument '0'.");
  EXPECT_EQ(flag.getInt(), 1);
}

TEST_F(CommandLineTest, StringValueMayStartWithADash) {
  // A text parameter takes the next word even if it begins with a dash, and "-text=" sets it
  // empty.
  EXPECT_EQ(run({"-text", "-x"}), "");
  EXPECT_STREQ(text.getString().get(), "-x");
  EXPECT_EQ(run({"-text="}), "");
  EXPECT_STREQ(text.getString().get(), "");
}

TEST_F(CommandLineTest, UnusableArgumentsAreReported) {
  // The double-dash form of a text needs "=value", a value that is not a number or is out of range
  // fails the whole word, and a missing value fails too. Arguments are handled in order, so "50%"
  // is reported before -help is reached.
  struct Case {
    std::vector<const char*> words;
    const char* message;
  } cases[] = {
      {{"frobnicate"}, "Bad argument 'frobnicate'."},
      {{"--text", "value"}, "Bad argument '--text'."},
      {{"-count", "x"}, "Bad argument '-count'."},
      {{"Count=101"}, "Bad argument 'Count=101'."},
      {{"-nosuch=1"}, "Bad argument '-nosuch=1'."},
      {{"-count"}, "Bad argument '-count'."},
      {{"50%", "-help"}, "Bad argument '50%'."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(run(c.words), c.message) << c.words[0];
}

void noHelp(int, plat::Configuration*) {}

TEST_F(CommandLineTest, WithAHelpHandlerTheMessagePointsToHelp) {
  // With a handler installed, the message also points the user to -help.
  EXPECT_EQ(run({"frobnicate"}, noHelp), "Bad argument 'frobnicate'.  Run with -help for usage.");
}

TEST_F(CommandLineTest, LongArgumentIsCutOnACharacterBoundary) {
  // 240 ASCII bytes then nine two-byte characters, so the 255-byte cap falls within the
  // characters; an odd tail after the a's would mean half a character.
  std::string arg(240, 'a');
  arg += "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9";
  std::string message = run({arg.c_str()});
  EXPECT_LE(message.size(), 255u);
  EXPECT_EQ(message.rfind("Bad argument 'aaaa", 0), 0u);
  // Ends on a whole two-byte character.
  size_t tail = message.size() - std::string("Bad argument '").size() - 240;
  EXPECT_EQ(tail % 2, 0u);
}

// A global, since the handler is a plain function pointer that cannot carry state back.
int seenKind = -1;
void recordHelp(int kind, plat::Configuration*) { seenKind = kind; }

TEST_F(CommandLineTest, HelpOptionsCallTheHandlerWithTheirKind) {
  // -help, --HELP, -h and /? all count. A following "all" gives kind 1, "XML" kind 2, and any
  // other word kind 0; isHelpArg ignores case but needs the dash or slash.
  struct Case {
    std::vector<const char*> words;
    int kind;
  } cases[] = {
      {{"-help"}, 0}, {{"--HELP"}, 0}, {{"-h", "all"}, 1}, {{"/?", "XML"}, 2}, {{"-Help", "other"}, 0},
  };
  for (const Case& c : cases) {
    seenKind = -1;
    run(c.words, recordHelp);  // the real handler exits; this one returns
    EXPECT_EQ(seenKind, c.kind) << c.words[0];
  }
  EXPECT_TRUE(plat::isHelpArg("-HeLp"));
  EXPECT_FALSE(plat::isHelpArg("help"));
}

std::string captureHelp(plat::Configuration& group, bool all, bool showValues) {
  // open_memstream collects the text in a malloc'd buffer whose pointer and size are valid once
  // the stream is closed; the buffer is then freed here.
  char* buf = nullptr;
  size_t size = 0;
  FILE* out = open_memstream(&buf, &size);
  plat::printHelp(group, all, showValues, out, 79, 14);
  fclose(out);
  std::string text(buf, size);
  free(buf);
  return text;
}

// Entries are sorted by name; the "_" parameter never appears, the expert one only when all are
// asked for, and "(default=...)" only with values shown.
TEST_F(CommandLineTest, HelpListsVisibleParametersSortedWithValues) {
  std::string help = captureHelp(group, false, true);
  EXPECT_EQ(help,
            "Test Parameters:\n"
            "  Count          - A count (default=3)\n"
            "  Flag           - A flag (default=0)\n"
            "  Text           - A text (default=dflt)\n");
  std::string all = captureHelp(group, true, false);
  EXPECT_NE(all.find("  Expert         - For experts\n"), std::string::npos);
  EXPECT_EQ(all.find("_Hidden"), std::string::npos);
}

TEST_F(CommandLineTest, LongDescriptionsAndValuesWrapUnderTheDescriptionColumn) {
  // Continuation lines start under the description column, 19 blanks in, no line passes 79
  // columns, and a value too long to fit moves to a line of its own at the end.
  plat::StringParameter longer("Long",
                               "A description that is long enough to need more than one line of the "
                               "usage text at seventy-nine columns",
                               "a-value-that-is-long-enough-to-move-down", false, &group, nullptr);
  std::string help = captureHelp(group, false, true);
  size_t at = help.find("  Long           - A description");
  ASSERT_NE(at, std::string::npos) << help;
  std::string entry = help.substr(at, help.find("\n  Text") - at);
  std::vector<std::string> lines;
  for (size_t start = 0; start <= entry.size();) {
    size_t nl = entry.find('\n', start);
    lines.push_back(entry.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos)
      break;
    start = nl + 1;
  }
  ASSERT_GE(lines.size(), 2u) << entry;
  for (const std::string& line : lines)
    EXPECT_LE(line.size(), 79u) << line;
  for (size_t i = 1; i < lines.size(); i++)
    EXPECT_EQ(lines[i].rfind(std::string(19, ' '), 0), 0u) << "continuation indent: " << lines[i];
  EXPECT_EQ(lines.back(), std::string(19, ' ') + "(default=a-value-that-is-long-enough-to-move-down)");
}

TEST_F(CommandLineTest, ParameterDumpOrdersByPriorityAndNamesThePriority) {
  plat::Configuration root("Root", nullptr);
  root.logChanges = false;
  plat::IntParameter a("Alpha", "a", 0, false, &root, 0, 99, nullptr);
  plat::IntParameter b("beta", "b", 0, false, &root, 0, 99, nullptr);
  plat::IntParameter c("Gamma", "c", 0, false, &root, 0, 99, nullptr);
  plat::IntParameter d("Delta", "d", 0, false, &root, 0, 99, nullptr);
  plat::IntParameter hiddenOne("_Secret", "s", 0, false, &root, 0, 99, nullptr);
  // Delta ends at 30 after being set at 10, which the dump names "Policy overriding preference".
  // Higher priorities come first: 30, then 20 as "Priority 20", then 10 as "Preference". The "_"
  // parameter, though set, is never logged.
  b.setParam("1", 10);
  c.setParam("2", 30);
  d.setParam("3", 10);
  d.setParam("4", 30);
  a.setParam("5", 20);
  plat::LogCapture capture("Configuration");
  plat::logParams(root);
  std::vector<std::string> expected = {
      "Delta=4 (Policy overriding preference)", "Gamma=2 (Policy)", "Alpha=5 (Priority 20)", "beta=1 (Preference)",
  };
  std::vector<std::string> seen;
  for (const std::string& t : capture.texts())
    if (t.find("_Secret") == std::string::npos)
      seen.push_back(t);
  EXPECT_EQ(seen, expected);
  for (const std::string& t : capture.texts())
    EXPECT_EQ(t.find("_Secret"), std::string::npos);
}

// Runs handleHelpOption(kind) over a small group in a child and returns what
// it printed; the child must exit with status 0.
std::string helpOutput(int kind) {
  // Stdout of the child goes into the pipe. The parent closes its write end so that read() sees
  // end of file once the child has exited.
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    tdutil::setProductInfoText("Product 1.0");
    plat::Configuration group("Kid", nullptr);
    plat::IntParameter n("Number", "A number", 5, false, &group, 0, 9, nullptr);
    plat::IntParameter hiddenOne("_Hidden", "Not shown", 1, false, &group, 0, 9, nullptr);
    // The value set at priority 10 shows as the default in the usage text and as the priority in
    // the XML.
    n.setParam("7", 10);
    tdutil::handleHelpOption(kind, &group);
  }
  close(fds[1]);
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0)
    out.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  return out;
}

TEST(HandleHelpOption, PrintsProductInfoAndUsageThenExitsZero) {
  // The product text comes first, then a blank line and the usage introduction.
  std::string out = helpOutput(0);
  EXPECT_EQ(out.rfind("Product 1.0\n\nParameters can be turned on with -<param> or off with -<param>=0\n", 0), 0u)
      << out;
  EXPECT_NE(out.find("Names are case-insensitive.  Valid parameters are listed below.\n\nKid Parameters:\n"
                     "  Number         - A number (default=7)\n"),
            std::string::npos)
      << out;
}

TEST(HandleHelpOption, XmlKindPrintsTheParametersAsXml) {
  // The XML kind prints only the XML document: no product text, no "_" parameter, and each value
  // with its priority.
  std::string out = helpOutput(2);
  EXPECT_EQ(out.rfind("<?xml version=\"1.0\"?>\n<config>\n", 0), 0u) << out;
  EXPECT_NE(out.find("<int    name=\"Number\""), std::string::npos) << out;
  EXPECT_NE(out.find("<value data=\"7\" priority=\"10\"/>"), std::string::npos) << out;
  EXPECT_EQ(out.find("_Hidden"), std::string::npos) << out;
  EXPECT_EQ(out.find("Product 1.0"), std::string::npos) << out;
}

}  // namespace
