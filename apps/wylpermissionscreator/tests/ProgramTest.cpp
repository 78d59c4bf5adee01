// Runs the program itself and checks what a user sees: exit status, standard
// output and the log lines on standard error.

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "ProgramRunUtil.h"
#include "product/tests/Sandbox.h"

namespace {

using product::testing::becomeNobody;
using product::testing::enterPrivateMounts;
using product::testing::giveToNobody;
using product::testing::makeTempDir;
using product::testing::privateMountsWork;
using product::testing::readFile;
using product::testing::removeTree;
using product::testing::rootHome;
using product::testing::writeFile;

// status is the exit code or 128 plus the signal; it stays -1 when the run could not start.
struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

// How the program is started.
struct RunAs {
  bool root = false;  // else the unprivileged account
};

// Every test gets its own temporary root, removed in TearDown; run is the only way the tests start
// the program.
class ProgramTest : public ::testing::Test {
protected:
  // A private copy of the program in <root>/bin, so that it has its own
  // configuration folders <root>/bin/wyl/config.d and policy.d; HOME is
  // <root>/home and belongs to the unprivileged account that runs it.
  void SetUp() override {
    root_ = makeTempDir("wpc");
    ASSERT_FALSE(root_.empty());
    home_ = root_ + "/home";
    program_ = root_ + "/bin/wylpermissionscreator";
    std::filesystem::create_directories(root_ + "/bin");
    std::filesystem::create_directories(home_);
    std::filesystem::copy_file(TD_PROGRAM, program_);
    // 0755 lets the unprivileged account enter bin and execute the copy.
    std::filesystem::permissions(root_ + "/bin", std::filesystem::perms(0755));
    std::filesystem::permissions(program_, std::filesystem::perms(0755));
  }
  void TearDown() override { removeTree(root_); }

  // Runs the program with the arguments in a clean environment. As root it
  // runs in a private mount namespace where <root>/roothome stands in for
  // root's home directory; "/etc/wyl", when the machine has one, is hidden
  // behind an empty folder in either case.
  Result run(const std::vector<std::string>& args, std::vector<std::string> env = {}, RunAs as = {}) {
    // Pairs of the folder to mount and the path it hides, used only inside the child's private
    // mount namespace.
    std::vector<std::pair<std::string, std::string>> binds;
    if (as.root) {
      // Without a private namespace a root run would read and write the machine's real root home,
      // so the run fails here instead.
      if (!privateMountsWork()) {
        ADD_FAILURE() << "a run as root needs a private mount namespace";
        return Result();
      }
      std::filesystem::create_directories(root_ + "/roothome");
      binds.emplace_back(root_ + "/roothome", rootHome());
    } else {
      // The unprivileged account must own HOME so that the program can make its .wyl folder there.
      giveToNobody(home_);
    }
    // Without private mounts "/etc/wyl" stays visible, and its settings can then reach the
    // program.
    if (privateMountsWork() && std::filesystem::is_directory("/etc/wyl")) {
      std::filesystem::create_directories(root_ + "/etcwyl");
      binds.emplace_back(root_ + "/etcwyl", "/etc/wyl");
    }
    bool hasHome = false;
    for (const std::string& e : env)
      hasHome = hasHome || e.rfind("HOME=", 0) == 0 || e == "-HOME";
    if (!hasHome)
      env.push_back("HOME=" + home_);
    std::erase(env, "-HOME");
    // PATH and LANG are appended after the caller's entries.
    env.push_back("PATH=/usr/bin:/bin");
    env.push_back("LANG=C");

    int out[2], err[2];
    EXPECT_EQ(pipe(out), 0);
    EXPECT_EQ(pipe(err), 0);
    // Flushed before the fork so that output still buffered in this process is not written a
    // second time by the child.
    fflush(stdout);
    fflush(stderr);
    pid_t pid = fork();
    // In the child 126 means the sandbox could not be set up, kept apart from execProgram's 127
    // for a program that cannot be run.
    if (pid == 0) {
      dup2(out[1], 1);
      dup2(err[1], 2);
      if (!binds.empty() && !enterPrivateMounts(binds))
        _exit(126);
      if (!as.root && !becomeNobody())
        _exit(126);
      apptest::execProgram(program_, args, env);
    }
    // The parent must drop its write ends, or read would never see the end of the pipes after the
    // child exits.
    close(out[1]);
    close(err[1]);
    Result r;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open = 2;
    // Both pipes are read together so that a child filling one of them never blocks; 20 seconds
    // without any output, or a poll error, ends the reading early.
    while (open > 0 && poll(fds, 2, 20000) > 0) {
      for (pollfd& p : fds) {
        // POLLHUP counts too, so that a pipe closed without data is still read once and its zero
        // result closes it.
        if (p.fd < 0 || !(p.revents & (POLLIN | POLLHUP)))
          continue;
        char buf[4096];
        ssize_t n = read(p.fd, buf, sizeof buf);
        // The end or an error closes the pipe; a negative fd is ignored by poll from then on.
        if (n <= 0) {
          close(p.fd);
          p.fd = -1;
          open--;
          continue;
        }
        (p.fd == out[0] ? r.out : r.err).append(buf, static_cast<size_t>(n));
      }
    }
    int status = 0;
    // waitpid waits for the child even when the reading stopped on the timeout.
    waitpid(pid, &status, 0);
    // Like a shell: a child killed by signal 9 gives 137.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
  }

  std::string root_;
  std::string home_;
  std::string program_;
};

// The values of one parameter in the "-help xml" output, by priority:
// "10=a 30=b".
std::string xmlValues(const std::string& xml, const char* name) {
  // The quote after the name keeps "Log" from matching "LogDir", and the leading space keeps it
  // from matching an attribute that merely ends in "name".
  size_t start = xml.find(std::string(" name=\"") + name + "\"");
  if (start == std::string::npos)
    return "<missing>";
  // The first closing tag after the name ends the element; when there is none, substr takes the
  // rest of the output.
  size_t end = xml.find("</", start);
  std::string element = xml.substr(start, end - start);
  // Values come in document order as priority=data joined by spaces, e.g. "0=*:stderr:10
  // 10=*:stderr:0"; an element with no values gives an empty string.
  static const std::regex value("<value data=\"([^\"]*)\" priority=\"([0-9]+)\"/>");
  std::string found;
  for (auto it = std::sregex_iterator(element.begin(), element.end(), value); it != std::sregex_iterator(); ++it)
    found += (found.empty() ? "" : " ") + (*it)[2].str() + "=" + (*it)[1].str();
  return found;
}

TEST_F(ProgramTest, HelpPrintsTheUsageAndExitsZero) {
  // Five spellings, one of them in capitals; none may show the advanced parameters or the log
  // names, which only "all" adds.
  for (const char* option : {"-help", "--help", "-h", "/?", "-HELP"}) {
    Result r = run({option});
    EXPECT_EQ(r.status, 0) << option << r.err;
    EXPECT_NE(r.out.find("Parameters can be turned on with -<param> or off with -<param>=0\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Global parameters:\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n  Permissions    - A comma-separated list of permissions"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("UpdateConfigOnDisplay"), std::string::npos) << "advanced parameters only with all";
    EXPECT_EQ(r.out.find("Log names:"), std::string::npos);
  }
}

// The product information block that -help prints before the usage: up to the
// first empty line.
std::string infoBlockOf(const std::string& out) { return out.substr(0, out.find("\n\n")); }

TEST_F(ProgramTest, HelpStartsWithTheProductInformationInTheChosenLanguage) {
  Result en = run({"Locale=en", "-help"});
  Result de = run({"Locale=de", "-help"});
  ASSERT_EQ(en.status, 0) << en.err;
  ASSERT_EQ(de.status, 0) << de.err;
  for (const Result* r : {&en, &de}) {
    std::string block = infoBlockOf(r->out);
    // rfind at position 0 is a test of the prefix only.
    EXPECT_EQ(block.rfind("WYL(R) Permissions Creator 7.19.0 (r13) x64 (", 0), 0u) << r->out;
    for (const char* sign : {"\u00AE", "\u00A9", "\u2122"})
      EXPECT_EQ(block.find(sign), std::string::npos) << block;
    size_t start = 0;
    // Each line is taken in turn, the last one even without a newline; a line over 79 characters
    // passes only if it has no space to break at.
    for (size_t end; (end = block.find('\n', start)) != std::string::npos || start < block.size(); start = end + 1) {
      if (end == std::string::npos)
        end = block.size();
      std::string line = block.substr(start, end - start);
      EXPECT_TRUE(line.size() <= 79 || line.find(' ') == std::string::npos) << line;
    }
    EXPECT_NE(block.find("https://www.tandoro.example/wyl/7/acknowledgements\nOS: "), std::string::npos) << block;
    EXPECT_NE(block.find(", Linux "), std::string::npos) << block;
    // The search starts after the block, so the usage must follow it.
    EXPECT_NE(r->out.find("-<param>=0", block.size()), std::string::npos) << "the usage follows" << r->out;
  }
  EXPECT_NE(infoBlockOf(en.out).find("For third party acknowledgements see:"), std::string::npos) << en.out;
  EXPECT_NE(infoBlockOf(de.out), infoBlockOf(en.out));
  EXPECT_EQ(infoBlockOf(de.out).find("For third party acknowledgements see:"), std::string::npos) << de.out;
}

TEST_F(ProgramTest, FullHelpAddsAdvancedParametersAndLogNames) {
  Result r = run({"-help", "all"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("  UpdateConfigOnDisplay - wylpermissionscreator will attempt to update"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\nLog names:\n  "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("wylpermissionscreator"), std::string::npos);
  EXPECT_NE(r.out.find("\nLog destinations:\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("_BadUtf8Assert"), std::string::npos) << "hidden parameters never appear";
}

// Without a display the program gets as far as opening it: the command line
// was read without complaint.
TEST_F(ProgramTest, ParametersAreAccepted) {
  // Status 1 only because there is no display; the absence of "Bad argument" shows both parameters
  // were read.
  Result r = run({"Permissions=alice:s,%admins:d", "--Log=*:stderr:0"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.err.find("Bad argument"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("unable to open display"), std::string::npos) << r.err;
}

TEST_F(ProgramTest, BadArgumentsEndWithStatusOne) {
  // An unknown word, a negative value, a value too large for an int, an option with no value and
  // an unknown dashed option.
  for (const char* arg : {"frobnicate", "UpdateConfigOnDisplay=-5", "UpdateConfigOnDisplay=2147483648",
                          "--Permissions", "-nosuch=1"}) {
    Result r = run({arg});
    EXPECT_EQ(r.status, 1) << arg;
    EXPECT_NE(r.err.find(std::string("Bad argument '") + arg + "'.  Run with -help for usage."), std::string::npos)
        << arg << ": " << r.err;
  }
}

}  // namespace

namespace {

TEST_F(ProgramTest, HelpXmlShowsTheStartUpDefaults) {
  Result r = run({"-help", "xml"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(xmlValues(r.out, "Log"), "0=*:stderr:10");
  EXPECT_EQ(xmlValues(r.out, "LogDir"), "0=$WYL_PROFILE_DIR") << "kept unexpanded for the file log";
  EXPECT_EQ(xmlValues(r.out, "LogFile"), "0=wylpermissionscreator.log");
  EXPECT_EQ(xmlValues(r.out, "_ProductUri"), "<missing>") << "hidden parameters stay out of the help";
  // Even a run that only prints help makes the preference folder in HOME.
  EXPECT_TRUE(std::filesystem::is_directory(home_ + "/.wyl/config.d"));
}

// One parameter set in each layer that the case names; the priority-10 value
// is the last preference read (the command line after the files), policy
// stays at 30 above it.
struct LayerCase {
  const char* exeConfig;   // <program dir>/wyl/config.d/wylpermissionscreator
  const char* userConfig;  // $HOME/.wyl/config.d/wylpermissionscreator
  const char* exePolicy;   // <program dir>/wyl/policy.d/wylpermissionscreator
  const char* commandLine;
  const char* expected;    // the values by priority
};

// A lower file is overridden by one read later at the same priority 10, while policy keeps its own
// priority 30; "0=" is the empty default each case shows.
TEST_F(ProgramTest, ConfigurationLayersAndTheCommandLine) {
  const LayerCase cases[] = {
      {nullptr, nullptr, nullptr, nullptr, "0="},
      {"exe:d", nullptr, nullptr, nullptr, "0= 10=exe:d"},
      {"exe:d", "user:d", nullptr, nullptr, "0= 10=user:d"},
      {"exe:d", "user:d", nullptr, "cmd:d", "0= 10=cmd:d"},
      {nullptr, "user:d", "policy:d", nullptr, "0= 10=user:d 30=policy:d"},
      {"exe:d", "user:d", "policy:d", "cmd:d", "0= 10=cmd:d 30=policy:d"},
      {nullptr, nullptr, "policy:d", "cmd:d", "0= 10=cmd:d 30=policy:d"},
  };
  const std::string exeConfig = root_ + "/bin/wyl/config.d/wylpermissionscreator";
  const std::string exePolicy = root_ + "/bin/wyl/policy.d/wylpermissionscreator";
  const std::string userConfig = home_ + "/.wyl/config.d/wylpermissionscreator";
  for (const LayerCase& c : cases) {
    for (const auto& [path, value] : {std::pair{exeConfig, c.exeConfig}, std::pair{userConfig, c.userConfig},
                                      std::pair{exePolicy, c.exePolicy}}) {
      // Every case removes all three files first, so that a value from the previous case cannot
      // leak in.
      std::filesystem::remove(path);
      if (value)
        writeFile(path, std::string("Permissions=") + value + "\n");
    }
    std::vector<std::string> args;
    if (c.commandLine)
      args.push_back(std::string("Permissions=") + c.commandLine);
    // "-help xml" prints the values without opening a display.
    args.push_back("-help");
    args.push_back("xml");
    Result r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(xmlValues(r.out, "Permissions"), c.expected) << c.expected;
  }
}

// common.custom, read after common at the same priority, wins: LogKeepDays shows 4, not 3, above
// the default 30.
TEST_F(ProgramTest, CommonFilesAndTheLogSettingFromPreferences) {
  writeFile(root_ + "/bin/wyl/config.d/common", "LogKeepDays=3\nLog=*:stderr:0\n");
  writeFile(root_ + "/bin/wyl/config.d/common.custom", "LogKeepDays=4\n");
  writeFile(home_ + "/.wyl/config.d/common", "UpdateConfigOnDisplay=7\n");
  Result r = run({"-help", "xml"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(xmlValues(r.out, "LogKeepDays"), "0=30 10=4");
  EXPECT_EQ(xmlValues(r.out, "Log"), "0=*:stderr:10 10=*:stderr:0");
  // The user's common file is read as well, beside the program folder's.
  EXPECT_EQ(xmlValues(r.out, "UpdateConfigOnDisplay"), "0=-1 10=7");
}

struct ProfileCase {
  const char* profile;        // WYL_PROFILE, null: unset
  const char* configProfile;  // WYL_CONFIG_PROFILE, null: unset
  const char* profileDir;     // the profile directory after $HOME/.wyl
  const char* configDir;      // where the preferences are read, after $HOME/.wyl
};

TEST_F(ProgramTest, ProfilesFromTheEnvironment) {
  const ProfileCase cases[] = {
      {nullptr, nullptr, "", ""},
      {"", "", "", ""},
      {"team/a", nullptr, "/profiles/team-a", "/profiles/team-a"},
      {"team/a", "cfg/x", "/profiles/team-a", "/profiles/cfg-x"},
      {nullptr, "cfg/x", "", "/profiles/cfg-x"},
  };
  for (const ProfileCase& c : cases) {
    std::string label = std::string(c.profile ? c.profile : "<unset>") + " / " +
                        (c.configProfile ? c.configProfile : "<unset>");
    // Cleared every case, so that the profile folder checked below must have been made by this
    // run.
    removeTree(home_ + "/.wyl");
    // Every candidate folder holds a different value; only one is read (a
    // slash in a profile name never reaches into a subfolder).
    for (const char* dir : {"", "/profiles/team-a", "/profiles/cfg-x", "/profiles/team/a", "/profiles/cfg/x"})
      writeFile(home_ + "/.wyl" + dir + "/config.d/wylpermissionscreator",
                std::string("Permissions=") + (*dir ? dir + 10 : "base") + ":d\n");
    std::vector<std::string> env;
    if (c.profile)
      env.push_back(std::string("WYL_PROFILE=") + c.profile);
    if (c.configProfile)
      env.push_back(std::string("WYL_CONFIG_PROFILE=") + c.configProfile);
    Result r = run({"-help", "xml"}, env);
    ASSERT_EQ(r.status, 0) << r.err;
    // A slash in a profile name becomes '-': "team/a" reads profiles/team-a, and
    // WYL_CONFIG_PROFILE picks the preferences folder over WYL_PROFILE.
    std::string expected = std::string("0= 10=") + (*c.configDir ? c.configDir + 10 : "base") + ":d";
    EXPECT_EQ(xmlValues(r.out, "Permissions"), expected) << label;
    // The profile folder follows WYL_PROFILE alone; an empty value acts as unset.
    EXPECT_TRUE(std::filesystem::is_directory(home_ + "/.wyl" + c.profileDir)) << label;
  }
}

TEST_F(ProgramTest, RootUsesTheHomeOfItsAccount) {
  // A root run needs a private mount namespace, so without one the test is skipped.
  if (!privateMountsWork())
    GTEST_SKIP() << "needs root and a private mount namespace";
  writeFile(root_ + "/roothome/.wyl/config.d/wylpermissionscreator", "Permissions=root:d\n");
  writeFile(home_ + "/.wyl/config.d/wylpermissionscreator", "Permissions=home:d\n");
  Result r = run({"-help", "xml"}, {}, RunAs{true});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(xmlValues(r.out, "Permissions"), "0= 10=root:d");
  EXPECT_EQ(xmlValues(r.out, "LogDir"), "0=/var/log");
  // The unprivileged HOME is neither read nor changed by a root run.
  EXPECT_FALSE(std::filesystem::exists(home_ + "/.wyl/profiles"));
  EXPECT_EQ(readFile(home_ + "/.wyl/config.d/wylpermissionscreator"), "Permissions=home:d\n");
  EXPECT_TRUE(std::filesystem::is_directory(root_ + "/roothome/.wyl"));
}

TEST_F(ProgramTest, StartUpFailuresEndWithStatusOne) {
  // A preference file that is not UTF-8.
  writeFile(home_ + "/.wyl/config.d/wylpermissionscreator", "Permissions=\xff\n");
  Result r = run({});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Error reading " + home_ + "/.wyl/config.d/wylpermissionscreator: Bad UTF-8 string for "
                       "Permissions"),
            std::string::npos)
      << r.err;
  removeTree(home_ + "/.wyl");

  // A home in which the profile folder cannot be made.
  std::string locked = root_ + "/locked";
  std::filesystem::create_directories(locked);
  // 0555 lets nobody make .wyl inside, so making the profile folder fails.
  std::filesystem::permissions(locked, std::filesystem::perms(0555));
  // HOME= given here, so run does not add its own.
  r = run({}, {"HOME=" + locked});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("mkDir(" + locked + "/.wyl)"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(locked + "/.wyl"));
}

TEST_F(ProgramTest, TranslationFilesFromTheProfileAndTheProgramFolders) {
  const struct {
    std::string dir;
    const char* locale;
  } cases[] = {
      {home_ + "/.wyl", "de"},
      {root_ + "/bin/wyl", "fr"},
  };
  // Each case puts a translation of the bad-argument message in one folder, and a bad argument
  // then shows which file was read, with %S filled in.
  for (const auto& c : cases) {
    writeFile(c.dir + "/strings." + c.locale + ".po",
              std::string("msgid \"plat_bad_argument\"\nmsgstr \"From the ") + c.locale + " file: %S.\"\n");
    Result r = run({std::string("Locale=") + c.locale, "frobnicate"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(std::string("From the ") + c.locale + " file: frobnicate.  "), std::string::npos) << r.err;
  }
}

// No reachable X display: one error line and status 1, before any window
// and before live mode asks the server anything.
TEST_F(ProgramTest, NoDisplayEndsWithOneErrorLine) {
  Result r = run({"UpdateConfigOnDisplay=0"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.out, "");
  const std::string line = "wylpermissionscreator: unable to open display \"\"\n";
  ASSERT_GE(r.err.size(), line.size()) << r.err;
  EXPECT_EQ(r.err.substr(r.err.size() - line.size()), line) << r.err;
  // Each log line holds one '<', so the count stands for the number of log lines.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '<'), 1) << "one log line: " << r.err;
}

}  // namespace

namespace {

// The usage text lists each log name once, though some files share a name.
TEST_F(ProgramTest, FullHelpListsEachLogNameOnce) {
  Result r = run({"-help", "all"});
  ASSERT_EQ(r.status, 0) << r.err;
  size_t start = r.out.find("\nLog names:\n  ");
  size_t end = r.out.find("\n\nLog destinations:\n");
  ASSERT_NE(start, std::string::npos) << r.out;
  ASSERT_NE(end, std::string::npos) << r.out;
  start += std::string("\nLog names:\n  ").size();
  std::string flat = r.out.substr(start, end - start);
  // Joins the wrapped lines: ",\n  " (4 characters) becomes ", ".
  for (size_t p; (p = flat.find(",\n  ")) != std::string::npos;)
    flat.replace(p, 4, ", ");
  std::vector<std::string> names;
  // Splits on ", "; q + 2 skips the separator, so "A, B" gives "A" and "B".
  for (size_t p = 0, q; p <= flat.size(); p = q + 2) {
    q = flat.find(", ", p);
    if (q == std::string::npos)
      q = flat.size();
    names.push_back(flat.substr(p, q - p));
  }
  // These names come from more than one source but must appear exactly once.
  for (const char* shared : {"TXWindow", "ProcessMonitor", "wylpermissionscreator", "Configuration"})
    EXPECT_EQ(std::count(names.begin(), names.end(), shared), 1) << shared << "\n" << r.out.substr(start);
  std::vector<std::string> sorted = names;
  std::sort(sorted.begin(), sorted.end());
  // Sorting puts equal names side by side, so adjacent_find finds any name listed twice.
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << r.out.substr(start);
}

struct BadLogCase {
  std::vector<std::string> args;
  const char* userConfig;  // $HOME/.wyl/config.d/wylpermissionscreator, or null
  int status;
  std::vector<const char*> complaints;  // each exactly once on standard error
  const char* inErr;                    // also on standard error, or null
  const char* inOut;                    // on standard output, or null
};

// A bad element of the Log setting is reported once for each setting that
// holds it, however often start-up applies it.
TEST_F(ProgramTest, BadLogElementIsReportedOnce) {
  // The two complaints: an unknown destination, and a level that cannot be read.
  const char* noDest = "No LogDest found: 'bogus'\n";
  const char* noParse = "Failed to parse log param element: '*:stderr:x'\n";
  const BadLogCase cases[] = {
      // Without a display the program gets as far as opening it.
      {{"Log=*:bogus:10"}, nullptr, 1, {noDest}, nullptr, nullptr},
      {{"Log=*:bogus:10", "-help"}, nullptr, 0, {noDest}, nullptr, "Global parameters:\n"},
      {{"Log=*:bogus:10", "-help", "all"}, nullptr, 0, {noDest}, nullptr, "\nLog names:\n"},
      {{"Log=*:bogus:10", "-help", "xml"}, nullptr, 0, {noDest}, nullptr, "*:bogus:10"},
      // The rest of the setting still applies.
      {{"Log=*:bogus:10,*:stderr:x,*:stderr:10"}, nullptr, 1, {noDest, noParse}, "unable to open display", nullptr},
      // The same setting from the preferences and the command line.
      {{"Log=*:bogus:10", "-help"}, "Log=*:bogus:10\n", 0, {noDest}, nullptr, "Global parameters:\n"},
      // Two different settings: each reported once.
      {{"Log=*:stderr:x", "-help"}, "Log=*:bogus:10\n", 0, {noDest, noParse}, nullptr, "Global parameters:\n"},
  };
  const std::string userConfig = home_ + "/.wyl/config.d/wylpermissionscreator";
  for (const BadLogCase& c : cases) {
    std::string label = c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : "") + (c.userConfig ? " +prefs" : "");
    // The preference file is removed each case, so that only this case's file is read.
    std::filesystem::remove(userConfig);
    if (c.userConfig)
      writeFile(userConfig, c.userConfig);
    Result r = run(c.args);
    EXPECT_EQ(r.status, c.status) << label << ": " << r.err;
    EXPECT_EQ(r.err.find("Bad argument"), std::string::npos) << label << ": " << r.err;
    for (const char* complaint : c.complaints) {
      size_t first = r.err.find(complaint);
      EXPECT_NE(first, std::string::npos) << label << ": " << r.err;
      if (first != std::string::npos) {
        // A second search from just past the first match finds any repeat.
        EXPECT_EQ(r.err.find(complaint, first + 1), std::string::npos) << label << ": " << r.err;
      }
    }
    if (c.inErr) {
      EXPECT_NE(r.err.find(c.inErr), std::string::npos) << label << ": " << r.err;
    }
    // Help and xml output still come out, so the bad element does not stop the run.
    if (c.inOut) {
      EXPECT_NE(r.out.find(c.inOut), std::string::npos) << label << ": " << r.out;
    }
  }
}

}  // namespace
