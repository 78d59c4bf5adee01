// Fuzzes principal lists: any text either parses or throws the permission
// parse error; whatever parsed is ordered (users first, then groups, each by
// display name without regard to ASCII case, equal names in insertion order)
// and writes back to a text that parses to the same text again. With and
// without a name resolver (which may answer, answer nothing, answer an empty
// name or throw), insert, find, remove, removeCustom and the permission
// operations on the parsed principals keep those rules.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plat/Exception.h"
#include "plat/Utf8.h"
#include "plat/fuzz/FuzzSupport.h"
#include "sysauth/SecurityPrincipal.h"

namespace {

using sysauth::SecurityPrincipal;
using sysauth::SecurityPrincipalList;

// Answers by a hash of the id, always the same way for the same principal.
class Resolver : public SecurityPrincipal::NameResolver {
public:
  std::optional<std::string> resolveDisplayName(const char* id, const char* alternativeName,
                                                bool isGroup) override {
    const char* name = alternativeName ? alternativeName : id;
    FUZZ_CHECK(name);
    unsigned hash = isGroup ? 7 : 3;
    for (const char* p = name; *p; ++p)
      hash = hash * 31 + static_cast<unsigned char>(*p);
    switch (hash % 5) {
      case 0:
        throw plat::Exception("no such account");
      case 1:
        return std::nullopt;
      case 2:
        return std::string();
      case 3:
        return std::string(name).append(" (").append(isGroup ? "group" : "user").append(")");
      default: {
        std::string reversed(name);
        return std::string(reversed.rbegin(), reversed.rend());
      }
    }
  }
  std::string canonicalName(const char* name, bool) override { return name; }
};

int compareNames(const std::string& a, const std::string& b) {
  for (size_t i = 0;; ++i) {
    int ca = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
    int cb = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
    if (ca >= 'A' && ca <= 'Z')
      ca += 'a' - 'A';
    if (cb >= 'A' && cb <= 'Z')
      cb += 'a' - 'A';
    if (ca != cb)
      return ca < cb ? -1 : 1;
    if (!ca)
      return 0;
  }
}

void checkOrder(SecurityPrincipalList& list) {
  for (int i = 0; i + 1 < list.size(); ++i) {
    SecurityPrincipal& a = list.get(i);
    SecurityPrincipal& b = list.get(i + 1);
    FUZZ_CHECK(!(a.isGroup && !b.isGroup));
    if (a.isGroup == b.isGroup)
      FUZZ_CHECK(compareNames(a.getDisplayName(), b.getDisplayName()) <= 0);
  }
}

void checkFind(const SecurityPrincipalList& list) {
  for (int i = 0; i < list.size(); ++i) {
    const SecurityPrincipal& p = list.get(i);
    FUZZ_CHECK(p.id);
    int found = list.find(p.id->c_str(), p.isGroup);
    FUZZ_CHECK(found >= 0 && found <= i);
    FUZZ_CHECK(list.get(found).isGroup == p.isGroup && *list.get(found).id == *p.id);
    for (int j = 0; j < found; ++j)
      FUZZ_CHECK(list.get(j).isGroup != p.isGroup || *list.get(j).id != *p.id);
  }
}

// The message of a refused text names the permission part.
void checkError(const tdauth::Permissions::ParseException& e, const std::string& text) {
  const char* prefix = "Invalid permissions string: ";
  FUZZ_CHECK(strncmp(e.message(), prefix, strlen(prefix)) == 0);
  FUZZ_CHECK(strlen(e.message()) <= 255);
  if (plat::isValidUtf8(text.c_str()))
    FUZZ_CHECK(plat::isValidUtf8(e.message()));
}

void exercise(SecurityPrincipalList& list, const std::vector<std::string>& extra, uint8_t mode) {
  checkOrder(list);
  checkFind(list);

  // Writing and reading back gives the same text.
  std::string once = list.toString();
  SecurityPrincipalList again;
  again.fromString(once.c_str(), false);
  FUZZ_CHECK(again.toString() == once);

  // Insertion: each new principal lands after every one that does not sort
  // after it.
  for (const std::string& piece : extra) {
    auto principal = std::make_unique<SecurityPrincipal>();
    try {
      principal->fromString(piece.c_str());
    } catch (const tdauth::Permissions::ParseException& e) {
      checkError(e, piece);
      continue;
    }
    SecurityPrincipal* raw = principal.get();
    std::string name = raw->getDisplayName();
    int size = list.size();
    int index = list.insert(std::move(principal));
    FUZZ_CHECK(list.size() == size + 1);
    FUZZ_CHECK(index >= 0 && index < list.size() && &list.get(index) == raw);
    if (index + 1 < list.size() && list.get(index + 1).isGroup == raw->isGroup)
      FUZZ_CHECK(compareNames(name, list.get(index + 1).getDisplayName()) < 0);
    checkOrder(list);
  }
  checkFind(list);

  // The permission operations between neighbours keep strings that describe
  // the slots.
  for (int i = 0; i + 1 < list.size(); ++i) {
    tdauth::Permissions& a = list.get(i).permissions;
    const tdauth::Permissions& b = list.get(i + 1).permissions;
    if (mode & 1)
      a.merge(b);
    else
      a.restrictTo(b);
    tdauth::Permissions check(a.toString());
    FUZZ_CHECK(check.sameSlots(a));
  }

  // Removal keeps the others in order.
  if (list.size() > 0) {
    int index = mode % list.size();
    std::vector<const SecurityPrincipal*> before;
    for (int i = 0; i < list.size(); ++i)
      before.push_back(&list.get(i));
    list.remove(index);
    before.erase(before.begin() + index);
    FUZZ_CHECK(list.size() == static_cast<int>(before.size()));
    for (int i = 0; i < list.size(); ++i)
      FUZZ_CHECK(&list.get(i) == before[i]);
  }

  std::vector<const SecurityPrincipal*> kept;
  for (int i = 0; i < list.size(); ++i) {
    if (!list.get(i).hasCustomPermissions())
      kept.push_back(&list.get(i));
  }
  list.removeCustom();
  FUZZ_CHECK(list.size() == static_cast<int>(kept.size()));
  for (int i = 0; i < list.size(); ++i)
    FUZZ_CHECK(&list.get(i) == kept[i]);
  checkOrder(list);
}

Resolver resolver;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  uint8_t mode = input.ConsumeIntegral<uint8_t>();
  std::string text = input.ConsumeRandomLengthString(4096);
  text = text.c_str();
  std::vector<std::string> extra;
  while (input.remaining_bytes() > 0 && extra.size() < 16) {
    std::string piece = input.ConsumeRandomLengthString(64);
    extra.push_back(piece.c_str());
  }
  SecurityPrincipal::setNameResolver((mode & 2) ? &resolver : nullptr);

  SecurityPrincipalList list;
  try {
    list.fromString(text.c_str(), (mode & 4) != 0);
  } catch (const tdauth::Permissions::ParseException& e) {
    checkError(e, text);
    // What came before the bad piece stays, in order.
    checkOrder(list);
  }
  exercise(list, extra, mode);
  SecurityPrincipal::setNameResolver(nullptr);
  return 0;
}
