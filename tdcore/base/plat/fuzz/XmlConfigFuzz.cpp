// Fuzzes the reader of the XML form of the configuration: any document either
// creates parameters or is refused with plat::Exception, and what was created
// writes back.

#include <cstddef>
#include <cstdint>
#include <string>

#include "plat/Configuration.h"
#include "plat/Exception.h"
#include "plat/XmlConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.c_str();
  plat::Configuration group("Fuzz", nullptr);
  group.logChanges = false;
  try {
    plat::XmlConfig::read(&group, text.c_str(), nullptr);
  } catch (plat::Exception&) {
  }
  plat::XmlConfig::write(&group, true, true, nullptr);
  return 0;
}
