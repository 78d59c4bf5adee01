/*
 * Exercises the version texts: storing a text only when it differs, defaulting unset versions, and
 * the content of each derived text. The VersionTexts fixture points the translation store at
 * Locale, saves the version texts, sets a known application identity, version and build, and
 * builds the texts before installing a configuration guard; TearDown undoes these steps in
 * reverse. The tests check the shape of the version, OS and address texts, the wrapping and order
 * of the information block, rebuilding after Locale changes, the lazy about text, and that a new
 * log file begins with the block.
 */
#include "product/VersionInfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "loc/LocaleSetter.h"
#include "loc/Localize.h"
#include "os/AppInfo.h"
#include "os/SystemInfo.h"
#include "plat/ConfigTestGuard.h"
#include "plat/Configuration.h"
#include "plat/Utf8.h"
#include "plat/LogDestFile.h"
#include "plat/Markup.h"
#include <sys/stat.h>
#include <unistd.h>
#include <fstream>
#include <iterator>

namespace {

TEST(VersionInfo, ProductTextIsReplacedOnlyWhenItDiffers) {
  plat::String slot;
  product::setProductText(slot, "7.19.0 (r13)");
  ASSERT_STREQ(slot.get(), "7.19.0 (r13)");
  const char* first = slot.get();
  product::setProductText(slot, "7.19.0 (r13)");
  // A copy with equal content is skipped, so the stored pointer stays the same.
  EXPECT_EQ(slot.get(), first) << "an equal text keeps the stored copy";
  product::setProductText(slot, "7.19.0.13");
  EXPECT_STREQ(slot.get(), "7.19.0.13");
  // Null empties the slot.
  product::setProductText(slot, nullptr);
  EXPECT_EQ(slot.get(), nullptr);
}

// As product::init does: the translation store follows "Locale" before the
// version texts do.
void followLocale() { loc::Localize::instance().init({}); }

TEST(VersionInfo, VersionStepDefaultsOnlyUnsetTexts) {
  followLocale();
  // The globals are moved out so that this test starts with both texts unset and can restore them
  // at the end.
  plat::String savedVersion = std::move(product::productVersion);
  plat::String savedBuild = std::move(product::productBuild);

  product::initVersionTexts();
  EXPECT_STREQ(product::productVersion.get(), "0.1");
  EXPECT_STREQ(product::productBuild.get(), "0.1");

  // Only the build is unset, so it copies the version set next.
  product::productBuild.reset();
  product::setProductText(product::productVersion, "7.19.0 (r13)");
  product::initVersionTexts();
  EXPECT_STREQ(product::productVersion.get(), "7.19.0 (r13)");
  EXPECT_STREQ(product::productBuild.get(), "7.19.0 (r13)");

  // A build set beforehand survives the version step.
  product::setProductText(product::productBuild, "7.19.0.13");
  product::initVersionTexts();
  EXPECT_STREQ(product::productBuild.get(), "7.19.0.13");

  product::productVersion = std::move(savedVersion);
  product::productBuild = std::move(savedBuild);
}

// Sets the identity and version texts the tests below expect and builds the
// texts; puts the version texts back afterwards.
class VersionTexts : public ::testing::Test {
protected:
  void SetUp() override {
    followLocale();
    savedVersion_ = std::move(product::productVersion);
    savedBuild_ = std::move(product::productBuild);
    // The display name carries the signs the block must spell out.
    os::setAppInfo("versiontest", "Tandoro", "wyl", nullptr, "Tandoro\u00AE Versions\u2122 Test");
    product::setProductText(product::productVersion, "7.19.0 (r13)");
    product::setProductText(product::productBuild, "7.19.0.13");
    product::initVersionTexts();
    // After the callbacks above, which it would otherwise take out again.
    guard_ = std::make_unique<plat::ConfigTestGuard>();
  }
  void TearDown() override {
    // The guard is removed before the texts are restored, reversing SetUp.
    guard_.reset();
    product::productVersion = std::move(savedVersion_);
    product::productBuild = std::move(savedBuild_);
  }

  // Removes one blank at a time until no double blank is left, matching the single spacing of the
  // version line.
  static std::string singleSpaced(std::string text) {
    for (size_t at; (at = text.find("  ")) != std::string::npos;)
      text.erase(at, 1);
    return text;
  }
  static std::vector<std::string> lines(const char* text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
      out.push_back(line);
    return out;
  }
  // Translates in the current locale, the same call the information block uses.
  static std::string tr(const char* key) { return loc::translate(key, __FILE__, __LINE__, false); }

  std::unique_ptr<plat::ConfigTestGuard> guard_;
  plat::String savedVersion_;
  plat::String savedBuild_;
};

TEST_F(VersionTexts, VersionLineNamesTheProductVersionArchitectureAndBuildTime) {
  std::string expected = "Tandoro\u00AE Versions\u2122 Test 7.19.0 (r13) x64 (" +
                         singleSpaced(product::buildDateTime()) + ")";
  EXPECT_EQ(product::productVersionLine.c_str(), expected);
  EXPECT_EQ(std::string(product::productVersionLine.c_str()).find("  "), std::string::npos);
  // "Mmm dd yyyy hh:mm:ss", the day padded with a blank.
  std::string when = product::buildDateTime();
  // "Mmm dd yyyy" is 11 characters, plus a blank and "hh:mm:ss", which gives 20.
  ASSERT_EQ(when.size(), 20u);
  EXPECT_EQ(when[3], ' ');
  EXPECT_EQ(when[11], ' ');
  // The time starts at index 12, so its colons are at indexes 14 and 17.
  EXPECT_EQ(when.substr(14, 1) + when.substr(17, 1), "::");
}

// Checks the helper on a date whose one-digit day is padded, then checks that the stored line has
// no double blank.
TEST_F(VersionTexts, DayOfOneDigitLeavesSingleSpacesOnly) {
  EXPECT_EQ(singleSpaced("Dec  2 2026 09:05:01"), "Dec 2 2026 09:05:01");
  std::string line = product::productVersionLine.c_str();
  EXPECT_EQ(line.find("  "), std::string::npos) << line;
}

TEST_F(VersionTexts, OsLineNamesDistributionKernelAndArchitecture) {
  plat::String distribution = os::getDistribution();
  char arch[32];
  os::getCpuArch(arch);
  std::string expected = "OS: ";
  if (distribution && *distribution.get())
    expected += std::string(distribution.get()) + ", ";
  expected += std::string(os::getKernelVersion().c_str()) + ", " + arch;
  EXPECT_EQ(product::productOsLine.c_str(), expected);
  // Expects the architecture of the test machine.
  EXPECT_EQ(std::string(arch), "amd64");
}

TEST_F(VersionTexts, AboutTextHoldsTheNoticesThenTheLinks) {
  std::string expected;
  for (const char* key : {"product_copyright", "product_trademarks", "product_patents"}) {
    plat::DString escaped;
    plat::Markup::appendText(escaped, tr(key).c_str());
    // The expected form of each notice: an escaped text in a left-aligned div.
    expected += std::string("<div style=\"text-align:left\">") + escaped.c_str() + "</div>";
  }
  std::string info = loc::translate("product_info_marked_up_fmt", __FILE__, __LINE__, true);
  info.replace(info.find("%S"), 2, "https://www.tandoro.example/wyl/7/acknowledgements");
  expected += info;
  EXPECT_EQ(product::productAboutText().c_str(), expected);
}

TEST_F(VersionTexts, DocumentationAddressFollowsTheMajorVersion) {
  const std::pair<const char*, const char*> cases[] = {
      {"7.19.0.13", "https://www.tandoro.example/wyl/7/acknowledgements"},
      {"12", "https://www.tandoro.example/wyl/12/acknowledgements"},
      {"", "https://www.tandoro.example/wyl//acknowledgements"},
      {nullptr, "https://www.tandoro.example/wyl//acknowledgements"},
  };
  // Both an empty and a null build leave an empty segment in the address.
  for (const auto& [build, address] : cases)
    EXPECT_EQ(product::documentationAddress(build), address) << (build ? build : "<null>");
}

// Repeated signs are each replaced, and a text without signs is unchanged.
TEST_F(VersionTexts, SignsAreSpelledOut) {
  const std::pair<const char*, const char*> cases[] = {
      {"WYL\u00AE", "WYL(R)"},
      {"\u00A9 2026", "(C) 2026"},
      {"Tandoro\u2122 and WYL\u00AE\u00AE", "Tandoro(TM) and WYL(R)(R)"},
      {"plain", "plain"},
  };
  for (const auto& [text, spelled] : cases)
    EXPECT_EQ(product::spellOutSigns(text), spelled) << text;
}

TEST_F(VersionTexts, InformationBlockIsWrappedAt79ColumnsWithoutSigns) {
  std::string block = product::productInfoBlock.c_str();
  for (const char* sign : {"\u00AE", "\u00A9", "\u2122"})
    EXPECT_EQ(block.find(sign), std::string::npos) << sign;
  for (const std::string& line : lines(block.c_str())) {
    // A line made of one word may exceed 79 columns, since words are never broken.
    bool oneWord = line.find(' ') == std::string::npos;
    EXPECT_TRUE(plat::utf8Width(line.c_str()) <= 79 || oneWord) << line;
  }
  // The eight parts in order, each as its words (wrapping may join or split lines).
  std::string flat = block;
  for (char& c : flat)
    if (c == '\n')
      c = ' ';
  std::vector<std::string> parts = {
      product::spellOutSigns(product::productVersionLine.c_str()),
      product::spellOutSigns(tr("product_copyright").c_str()),
      product::spellOutSigns(tr("product_trademarks").c_str()),
      product::spellOutSigns(tr("product_patents").c_str()),
      product::spellOutSigns(tr("product_further_info").c_str()),
      product::spellOutSigns(tr("product_ack_intro").c_str()),
      "https://www.tandoro.example/wyl/7/acknowledgements",
      product::productOsLine.c_str(),
  };
  size_t at = 0;
  for (const std::string& part : parts) {
    size_t found = flat.find(part, at);
    ASSERT_NE(found, std::string::npos) << part << "\nin\n" << block;
    at = found + part.size();
  }
  // The OS line must be the last text in the block.
  EXPECT_EQ(at, flat.size());
  EXPECT_NE(block.find("Tandoro(R) Versions(TM) Test 7.19.0 (r13) x64"), std::string::npos);
}

TEST_F(VersionTexts, LongWordsStayWhole) {
  std::string word(100, 'v');
  product::setProductText(product::productVersion, word.c_str());
  // The version changed after SetUp, so the texts are built again by hand.
  product::buildVersionTexts();
  bool found = false;
  for (const std::string& line : lines(product::productInfoBlock.c_str())) {
    if (line.find(word) != std::string::npos) {
      found = true;
      // The 100-character word stands alone on its line; every other line stays within 79 columns.
      EXPECT_EQ(line, word);
    } else {
      EXPECT_LE(plat::utf8Width(line.c_str()), 79) << line;
    }
  }
  EXPECT_TRUE(found);
}

TEST_F(VersionTexts, TextsFollowTheLocale) {
  plat::Configuration::global().setParam("Locale", "en", plat::kPriorityPreference);
  std::string english = tr("product_patents");
  plat::Configuration::global().setParam("Locale", "de", plat::kPriorityPreference);
  std::string german = tr("product_patents");
  // Makes sure the two locales differ, so the checks below can tell them apart.
  EXPECT_NE(german, english);
  // Setting Locale ran the update callback, so the block already holds the German text.
  EXPECT_NE(std::string(product::productInfoBlock.c_str()).find(german.substr(0, 20)), std::string::npos)
      << product::productInfoBlock.c_str();
  plat::DString escaped;
  plat::Markup::appendText(escaped, german.c_str());
  EXPECT_NE(std::string(product::productAboutText().c_str()).find(escaped.c_str()), std::string::npos);
  // Switching back rebuilds again, and the block returns to English.
  plat::Configuration::global().setParam("Locale", "en", plat::kPriorityPreference);
  EXPECT_NE(std::string(product::productInfoBlock.c_str()).find(english.substr(0, 20)), std::string::npos)
      << product::productInfoBlock.c_str();
}

// The about text is built when it is first read, from the languages of the
// process at that time, and again after every change of "Locale"; a text set
// in its place stays until the texts are built again.
TEST_F(VersionTexts, AboutTextIsBuiltOnReadAfterEachLocaleChange) {
  // Setting Locale triggers a rebuild; the helper returns the escaped patents text of that locale
  // as the about text would show it.
  auto patentsIn = [](const char* locales) {
    plat::Configuration::global().setParam("Locale", locales, plat::kPriorityPreference);
    plat::DString escaped;
    plat::Markup::appendText(escaped, tr("product_patents").c_str());
    return std::string(escaped.c_str());
  };
  auto about = [] { return std::string(product::productAboutText().c_str()); };
  const std::string german = patentsIn("de");
  const std::string english = patentsIn("en");
  ASSERT_NE(german, english);
  // The last change was to English, so the first read builds the English markup.
  EXPECT_NE(about().find(english), std::string::npos) << about();
  EXPECT_EQ(patentsIn("de"), german);
  EXPECT_NE(about().find(german), std::string::npos) << about();
  // After the rebuild, nothing of the English notice remains.
  EXPECT_EQ(about().find(english), std::string::npos) << about();
  patentsIn("en");
  {
    // A thread running in another language reads the process's text.
    loc::LocaleSetter setter("de");
    // The change to English marked the text stale, so this read rebuilds it inside the thread's
    // German setting and still gets English from the process's languages.
    EXPECT_NE(about().find(english), std::string::npos) << about();
  }
  EXPECT_NE(about().find("https://www.tandoro.example/wyl/7/acknowledgements"), std::string::npos);

  // A given text is served as is until the texts are built again.
  product::setProductAboutText("<div>Given</div>");
  EXPECT_EQ(about(), "<div>Given</div>");
  // Building marks the about text stale, so the next read replaces the given text.
  product::buildVersionTexts();
  EXPECT_NE(about().find(english), std::string::npos) << about();
}

TEST_F(VersionTexts, BlockIsTheLogHeaderAndTheHelpText) {
  // The help handler prints the same text (see the program's tests); the
  // file destination starts each new file with it.
  std::string dir = ::testing::TempDir() + "/versiontexts-log";
  std::string file = dir + "/header.log";
  mkdir(dir.c_str(), 0700);
  // Any earlier file is removed so that the destination starts a new file, which is when the
  // header is written.
  unlink(file.c_str());
  {
    plat::LogDestFile dest("versiontest-file", "versiontest");
    dest.setFileName(file.c_str());
    // The destination's scope ends here, before the file is read.
    dest.write(30, "VersionTest", "first line");
  }
  std::ifstream in(file);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The file must begin with the block followed by a newline, before the logged line.
  EXPECT_EQ(text.rfind(std::string(product::productInfoBlock.c_str()) + "\n", 0), 0u) << text;
  EXPECT_NE(text.find("first line"), std::string::npos);
  unlink(file.c_str());
  rmdir(dir.c_str());
}

}  // namespace
