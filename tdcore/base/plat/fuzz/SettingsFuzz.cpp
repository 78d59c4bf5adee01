// Fuzzes the settings-line reader, the escapes and the typed parameters' text
// forms: nothing may crash or read out of bounds, and the round trips must
// hold: a map written and read back is the same map, a value escaped and
// unescaped is the same value, and what was read into a configuration,
// applied to a settings map (the differences from the defaults), written and
// read into a fresh configuration gives the same values.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "plat/Configuration.h"
#include "plat/LogSrc.h"
#include "plat/SettingsMap.h"
#include "plat/Utf8.h"
#include "plat/fuzz/FuzzSupport.h"
#include "rdr/Exceptions.h"
#include "rdr/MemInStream.h"
#include "rdr/MemOutStream.h"

namespace {

bool isBlank(char c) { return isspace(static_cast<unsigned char>(c)) != 0; }

// One parameter of every type, in a group of its own.
struct Group {
  Group() : group("Fuzz", nullptr) { group.logChanges = false; }
  plat::Configuration group;
  plat::BoolParameter b{"B", "b", false, false, &group};
  plat::IntParameter i{"I", "i", 0, false, &group, -5, 5000};
  plat::EnumParameter e{"E", "e", "one", names, false, &group};
  plat::StringParameter s{"S", "s", "", false, &group};
  plat::S64Parameter l{"L", "l", 0, false, &group, "noPolicy"};
  plat::BinaryParameter x{"X", "x", 0, nullptr, false, &group};
  plat::StringParameter t{"T", "t", "dflt", false, &group};
  static constexpr const char* names[] = {"One", "Two", nullptr};

  void read(const uint8_t* data, size_t size, int priority) {
    rdr::MemInStream is(data, size);
    try {
      plat::Configuration::readStream(is, &group, priority);
    } catch (const plat::BadUtf8&) {
    } catch (const rdr::StringTooLongException&) {
    }
  }
};

void readIntoGroup(const std::vector<uint8_t>& bytes) {
  auto read = std::make_unique<Group>();
  read->read(bytes.data(), bytes.size(), 10);
  // Every stored value must come back through its own text form.
  for (plat::ConfigParameter* p = read->group.head(); p; p = p->getNext()) {
    plat::String text = p->getString();
    FUZZ_CHECK(p->setParam(text.get(), 10));
    plat::String again = p->getString();
    FUZZ_CHECK(strcmp(text.c_str(), again.c_str()) == 0);
  }

  // The differences from the defaults, as the store saves them, read back.
  auto defaults = std::make_unique<Group>();
  plat::SettingsMap map;
  bool differed = plat::Configuration::applySettingsMap(&read->group, &defaults->group, map);
  FUZZ_CHECK(differed == !map.empty());
  rdr::MemOutStream os;
  plat::writeSettingsMap(os, map);
  auto back = std::make_unique<Group>();
  back->read(os.data(), static_cast<size_t>(os.length()), 10);
  for (plat::ConfigParameter* p = read->group.head(); p; p = p->getNext()) {
    plat::String mine = p->getString();
    plat::String theirs = back->group.findParam(p->getName())->getString();
    plat::String dflt = defaults->group.findParam(p->getName())->getString();
    // A value's trailing blanks cannot be written (the reader trims them).
    std::string value = mine.c_str();
    if (!value.empty() && isBlank(value.back()))
      continue;
    FUZZ_CHECK(map.count(p->getName()) == (strcmp(mine.c_str(), dflt.c_str()) != 0));
    FUZZ_CHECK(strcmp(mine.c_str(), theirs.c_str()) == 0);
  }
}

}  // namespace

// Refused bool words are logged; the log goes nowhere, and start-up logging
// ends so that nothing piles up in the start-up store.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quietLogging();
  return 0;
}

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
  if (clean)
    FUZZ_CHECK(reread == map);

  readIntoGroup(bytes);

  // Escapes of one value.
  std::string text = fuzz::textUpToNul(data, size);
  plat::String escaped;
  plat::strEscape(escaped, text.c_str());
  std::string unescaped = escaped.c_str();
  plat::strUnescape(unescaped.data());
  if (!text.empty() && !isBlank(text.front()) && !isBlank(text.back()))
    FUZZ_CHECK(strcmp(unescaped.c_str(), text.c_str()) == 0);
  return 0;
}
