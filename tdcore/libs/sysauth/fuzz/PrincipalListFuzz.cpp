// Fuzzes principal-list and permission-string parsing: any input either parses
// or throws the permission parse error; whatever parsed writes back to a text
// that parses to the same text again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "plat/Utf8.h"
#include "sysauth/SecurityPrincipal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size copy, so that any read past the end is caught.
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.c_str();

  sysauth::SecurityPrincipalList list;
  std::string once;
  try {
    list.fromString(text.c_str(), false);
    once = list.toString();
  } catch (const tdauth::Permissions::ParseException& e) {
    const char* prefix = "Invalid permissions string: ";
    if (strncmp(e.message(), prefix, strlen(prefix)) != 0 || strlen(e.message()) > 255)
      abort();
    if (plat::isValidUtf8(text.c_str()) && !plat::isValidUtf8(e.message()))
      abort();
    return 0;
  }

  sysauth::SecurityPrincipalList again;
  again.fromString(once.c_str(), false);
  if (again.toString() != once)
    abort();

  for (int i = 0; i < list.size(); ++i) {
    tdauth::Permissions& p = list.get(i).permissions;
    tdauth::Permissions canonical(p.format());
    if (!canonical.sameSlots(p) || strcmp(canonical.format(), p.toString()) != 0)
      abort();
  }
  return 0;
}
