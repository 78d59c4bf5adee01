// Fuzzes the reader of the XML form of the configuration: any document either
// creates parameters or is refused with plat::Exception, and what was created
// writes back.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "plat/Configuration.h"
#include "plat/Exception.h"
#include "plat/LogSrc.h"
#include "plat/XmlConfig.h"
#include "plat/fuzz/FuzzSupport.h"

// Refused input is logged; the log goes nowhere, and start-up logging ends so
// that nothing piles up in the start-up store.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quietLogging();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size heap copy, so that any read past the end is caught.
  const char* source = reinterpret_cast<const char*>(data);
  const size_t length = strnlen(source, size);
  std::unique_ptr<char[]> text(new char[length + 1]);
  memcpy(text.get(), source, length);
  text[length] = '\0';
  plat::Configuration group("Fuzz", nullptr);
  group.logChanges = false;
  try {
    plat::XmlConfig::read(&group, text.get(), nullptr);
  } catch (plat::Exception&) {
  }
  plat::XmlConfig::write(&group, true, true, nullptr);
  return 0;
}
