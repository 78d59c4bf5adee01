/*
 * Holds the product's version and build texts and derives from them a version line, an
 * operating-system line, a wrapped plain information block and a lazily built about markup.
 * initVersionTexts fills in unset version texts, registers a listener on the locale parameter once
 * per process, and calls buildVersionTexts. buildVersionTexts recomputes every text, hands the
 * block to the log file header and the help output, and marks the about text stale.
 * productAboutText rebuilds the markup from the stored acknowledgements address only when a read
 * finds it stale, so a text given through setProductAboutText lasts until the next build. Every
 * store goes through setProductText, which skips the copy when the text is unchanged.
 */
#include "product/VersionInfo.h"

#include <cstring>

#include "loc/ArgList.h"
#include "loc/Localize.h"
#include "os/AppInfo.h"
#include "os/SystemInfo.h"
#include "plat/CommandLine.h"
#include "plat/DString.h"
#include "plat/LogDestFile.h"
#include "plat/Markup.h"

namespace product {

constinit plat::String productVersion;
constinit plat::String productBuild;
constinit plat::String productVersionLine;
constinit plat::String productOsLine;
constinit plat::String productInfoBlock;

namespace {

// The about text, and the documentation address it is to be built with on
// its next read (in the process's languages) when the texts were built since.
constinit plat::String aboutSlot;
// Kept so that a lazy rebuild uses the address from the same build as the other texts.
constinit plat::String aboutAddress;
// Set by each build and cleared by a rebuild on read or by a given text.
constinit bool aboutStale = false;

// Rebuilds the texts after every change of "Locale". Registered after the
// translation store, which therefore has switched languages by then.
class VersionInfoUpdater : public plat::ParameterChangedCallback {
public:
  // Registration holds this pointer, so copying is deleted below and the destructor unregisters
  // it.
  VersionInfoUpdater() { loc::localeParameter().addCallback(this); }
  ~VersionInfoUpdater() override { loc::localeParameter().removeCallback(this); }
  VersionInfoUpdater(const VersionInfoUpdater&) = delete;
  VersionInfoUpdater& operator=(const VersionInfoUpdater&) = delete;

  // Both arguments are ignored: any change of the parameter rebuilds everything.
  void paramChanged(plat::ConfigParameter*, int) override { buildVersionTexts(); }
};

// The notice keys in the order the about text shows them.
constexpr const char* kNoticeKeys[] = {"product_copyright", "product_trademarks", "product_patents"};

std::string versionLine() {
  plat::DString line = plat::DString::format("%s %s %s (%s)", os::getAppDisplayName(true), productVersion.c_str(),
                                             "x64", buildDateTime());
  // __DATE__ pads a one-digit day with a blank, which leaves two spaces here; this folds them into
  // one.
  line.replaceAll("  ", " ");
  return line.c_str();
}

// Uses the process's languages, so a thread running with its own locale still gets the
// process-wide about text.
std::string aboutMarkup(const char* address) {
  plat::DString text;
  for (const char* key : kNoticeKeys) {
    plat::Markup::appendDiv(text, 0, nullptr);
    plat::Markup::appendText(text, loc::translateForProcess(key, __FILE__, __LINE__, false));
    text.append("</div>");
  }
  // The address is escaped on its own before it is substituted, so the markup in the translated
  // format stays intact while the address's characters are escaped.
  plat::DString escapedAddress;
  plat::Markup::appendText(escapedAddress, address);
  plat::String info = loc::formatArgs(loc::translateForProcess("product_info_marked_up_fmt", __FILE__, __LINE__, true),
                                      loc::ArgList(escapedAddress.c_str()));
  plat::Markup::appendSized(text, info.c_str(), nullptr, plat::Markup::Style::kNormalSize);
  return text.c_str();
}

std::string osLine() {
  std::string line = "OS: ";
  plat::String distribution = os::getDistribution();
  // A null or empty distribution is left out together with its separator.
  if (distribution && *distribution.get())
    line += std::string(distribution.get()) + ", ";
  char arch[32];
  os::getCpuArch(arch);
  line += std::string(os::getKernelVersion().c_str()) + ", " + arch;
  return line;
}

// Joins eight parts with newlines: version, the three notices, the further-information and
// acknowledgement texts, the address and the OS line.
std::string infoBlock(const std::string& version, const std::string& address, const std::string& os) {
  auto tr = [](const char* key) { return loc::translate(key, __FILE__, __LINE__, false); };
  plat::DString block = plat::DString::format(
      "%s\n%s\n%s\n%s\n%s\n%s\n%s\n%s", version.c_str(), tr("product_copyright"), tr("product_trademarks"),
      tr("product_patents"), tr("product_further_info"), tr("product_ack_intro"), address.c_str(), os.c_str());
  plat::DString wrapped;
  // Signs are spelled out before wrapping, so column widths are counted on the ASCII spelling.
  wrapped.append(spellOutSigns(block.c_str()).c_str());
  // A single word longer than 79 columns is left whole on its own line.
  wrapped.wordWrap(79, 0);
  return wrapped.c_str();
}

}  // namespace

void setProductText(plat::String& slot, const char* text) {
  // Pointer equality covers null to null and a slot passed its own text; strcmp runs only when
  // both are non-null, so an equal copy keeps the stored pointer.
  if (slot.get() == text || (slot && text && strcmp(slot.get(), text) == 0))
    return;
  slot = plat::String::copy(text);
}

const plat::String& productAboutText() {
  // A build or a Locale change since the last read sets the flag; the markup is rebuilt once and
  // then served from the slot.
  if (aboutStale) {
    setProductText(aboutSlot, aboutMarkup(aboutAddress.c_str()).c_str());
    aboutStale = false;
  }
  return aboutSlot;
}

void setProductAboutText(const char* text) {
  setProductText(aboutSlot, text);
  // Clearing the flag keeps the given text from being overwritten on the next read.
  aboutStale = false;
}

const char* buildDateTime() { return __DATE__ " " __TIME__; }

std::string documentationAddress(const char* build) {
  std::string major = build ? build : "";
  major = major.substr(0, major.find('.'));
  return "https://www.tandoro.example/wyl/" + major + "/acknowledgements";
}

std::string spellOutSigns(const char* text) {
  plat::DString out;
  out.append(text);
  out.replaceAll("\u00AE", "(R)");
  out.replaceAll("\u00A9", "(C)");
  out.replaceAll("\u2122", "(TM)");
  return out.c_str();
}

void buildVersionTexts() {
  std::string version = versionLine();
  std::string address = documentationAddress(productBuild.c_str());
  std::string os = osLine();
  setProductText(productVersionLine, version.c_str());
  setProductText(aboutAddress, address.c_str());
  // Only the address is stored now; the markup is built on the next read.
  aboutStale = true;
  setProductText(productOsLine, os.c_str());
  setProductText(productInfoBlock, infoBlock(version, address, os).c_str());
  // The block is handed on only after it is stored, so both receivers get the new text.
  plat::LogDestFile::setLogHeader(productInfoBlock.get());
  tdutil::setProductInfoText(productInfoBlock.get());
}

void initVersionTexts() {
  if (!productVersion)
    setProductText(productVersion, "0.1");
  // Runs after the version default, so with nothing set both texts become "0.1", and with only the
  // version set the build copies it.
  if (!productBuild)
    setProductText(productBuild, productVersion.get());
  // Destroyed at exit, before the "Locale" parameter it follows.
  static VersionInfoUpdater updater;
  buildVersionTexts();
}

}  // namespace product
