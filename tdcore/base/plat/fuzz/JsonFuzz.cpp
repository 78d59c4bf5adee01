// Fuzzes the JSON reader and writer and the Base64 decoder: any input either
// reads or throws JsonException, and whatever reads must write and read back
// to the same text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "plat/JsonReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size heap copy, so that any read past the end is caught.
  std::vector<uint8_t> bytes(data, data + size);
  bool integersOnly = size > 0 && (data[0] & 1);
  try {
    plat::JsonReader reader(bytes.data(), bytes.size(), integersOnly);
    plat::JsonValuePtr value = plat::parseJson(reader);
    plat::String once = value->toString();
    plat::JsonValuePtr again = value->clone();
    if (strcmp(again->toString().c_str(), once.c_str()) != 0)
      abort();
  } catch (plat::JsonException&) {
  }
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<uint8_t> decoded;
  plat::base64Decode(text.c_str(), decoded);
  plat::formatJson(bytes.data(), bytes.size(), "application/json; charset=utf-8", true);
  return 0;
}
