// Fuzzes the settings-line reader, the escapes, the typed parameters' text
// forms and command-line quoting: nothing may crash or read out of bounds, and
// the documented round trips must hold.

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "plat/CmdLine.h"
#include "plat/Configuration.h"
#include "plat/Hex.h"
#include "plat/SettingsMap.h"
#include "plat/Utf8.h"
#include "rdr/Exceptions.h"
#include "rdr/MemInStream.h"
#include "rdr/MemOutStream.h"

namespace {

bool isBlank(char c) { return isspace(static_cast<unsigned char>(c)) != 0; }

void readIntoGroup(const std::vector<uint8_t>& bytes) {
  static const char* const names[] = {"One", "Two", nullptr};
  plat::Configuration group("Fuzz", nullptr);
  group.logChanges = false;
  plat::BoolParameter b("B", "b", false, false, &group);
  plat::IntParameter i("I", "i", 0, false, &group, -5, 5000);
  plat::EnumParameter e("E", "e", "one", names, false, &group);
  plat::StringParameter s("S", "s", "", false, &group);
  plat::S64Parameter l("L", "l", 0, false, &group, "noPolicy");
  plat::BinaryParameter x("X", "x", 0, nullptr, false, &group);
  rdr::MemInStream is(bytes.data(), bytes.size());
  try {
    plat::Configuration::readStream(is, &group, 10);
  } catch (const plat::BadUtf8&) {
  } catch (const rdr::StringTooLongException&) {
  }
  // Every stored value must come back through its own text form.
  for (plat::ConfigParameter* p = group.head(); p; p = p->getNext()) {
    plat::String text = p->getString();
    if (!p->setParam(text.get(), 10))
      abort();
    plat::String again = p->getString();
    if (strcmp(text.c_str(), again.c_str()) != 0)
      abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);

  // Maps: whatever reads must write and read back to the same map when every
  // name and value survives the trimming of the line syntax (names are written
  // unescaped, so one bad name could spoil the lines of others).
  plat::SettingsMap map;
  rdr::MemInStream is(bytes.data(), bytes.size());
  try {
    plat::readSettingsMap(is, map);
  } catch (const rdr::StringTooLongException&) {
  }
  rdr::MemOutStream os;
  plat::writeSettingsMap(os, map);
  rdr::MemInStream back(os.data(), static_cast<size_t>(os.length()));
  plat::SettingsMap reread;
  plat::readSettingsMap(back, reread);
  bool clean = true;
  for (const auto& [name, value] : map) {
    if (name.empty() || isBlank(name.front()) || isBlank(name.back()) ||
        name.find_first_of("\\\r\n=") != std::string::npos ||
        (value && !value->empty() && isBlank(value->back())))
      clean = false;
  }
  if (clean && reread != map)
    abort();

  readIntoGroup(bytes);

  // Escapes of one value.
  std::string text(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
  plat::String escaped;
  plat::strEscape(escaped, text.c_str());
  std::string unescaped = escaped.c_str();
  plat::strUnescape(unescaped.data());
  if (!text.empty() && !isBlank(text.front()) && !isBlank(text.back()) &&
      strcmp(unescaped.c_str(), text.c_str()) != 0)
    abort();

  // Quoting then splitting gives the arguments back.
  std::vector<std::string> args;
  size_t start = 0;
  for (size_t k = 0; k <= text.size(); k++) {
    if (k == text.size() || text[k] == '\x01') {
      args.push_back(text.substr(start, k - start));
      start = k + 1;
    }
  }
  std::string line;
  for (const std::string& a : args)
    plat::appendQuotedArg(line, a.c_str());
  std::vector<std::string> split;
  plat::splitArgs(split, line.c_str());
  if (split != args)
    abort();
  std::vector<std::string> any;
  plat::splitArgs(any, text.c_str());

  // Hex text.
  plat::MBuf<unsigned char> buf;
  if (plat::hexToBin(text.c_str(), buf)) {
    plat::String hex = plat::binToHex(buf);
    if (strcasecmp(hex.c_str(), text.c_str()) != 0)
      abort();
  }
  return 0;
}
