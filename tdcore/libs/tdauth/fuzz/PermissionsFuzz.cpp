// Fuzzes permission strings: any text either parses or throws the parse error
// with the whole text; whatever parses formats to a canonical string that
// parses to the same slots, and the set operations (merge, restrictTo and the
// comparisons) follow their slot rules with a string that still describes the
// slots.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "plat/fuzz/FuzzSupport.h"
#include "tdauth/Permissions.h"

namespace {

using tdauth::Permissions;

// The set a text gives, or nothing when it is refused (and then the message
// must carry the whole text).
std::optional<Permissions> parse(const std::string& text) {
  try {
    return Permissions(text.c_str());
  } catch (const Permissions::ParseException& e) {
    std::string expected = "Invalid permissions string: " + text;
    // Messages are cut at 255 bytes (at a character boundary).
    FUZZ_CHECK(strncmp(e.message(), expected.c_str(), strlen(e.message())) == 0);
    FUZZ_CHECK(strlen(e.message()) == expected.size() || strlen(e.message()) >= 250);
    return std::nullopt;
  }
}

// The string of a set must describe its slots.
void checkString(const Permissions& p) {
  Permissions again(p.toString());
  FUZZ_CHECK(again.sameSlots(p));
}

void checkRoundTrip(Permissions& p, const std::string& text) {
  FUZZ_CHECK(p.toString() == text);
  Permissions copy = p;
  FUZZ_CHECK(copy == p);
  FUZZ_CHECK(strcmp(copy.toString(), text.c_str()) == 0);
  std::string canonical = p.format();
  Permissions back(canonical.c_str());
  FUZZ_CHECK(back.sameSlots(p));
  FUZZ_CHECK(canonical == back.format());
  // The canonical form: allowed letters, then '!' and the denied ones, each
  // in order.
  std::string expected;
  for (char c = 'a'; c <= 'z'; c++) {
    if (p.getSlot(c) == Permissions::kAllowed)
      expected += c;
  }
  bool anyDenied = false;
  for (char c = 'a'; c <= 'z'; c++) {
    if (p.getSlot(c) == Permissions::kDenied) {
      if (!anyDenied)
        expected += '!';
      anyDenied = true;
      expected += c;
    }
  }
  FUZZ_CHECK(canonical == expected);
  // set() on another set gives the same as constructing.
  Permissions other("kq");
  other.set(text.c_str());
  FUZZ_CHECK(other.sameSlots(p));
  FUZZ_CHECK(strcmp(other.toString(), text.c_str()) == 0);
}

void checkQueries(const Permissions& a, const Permissions& b) {
  bool anyAllowed = false, sameAllowed = true, covered = true, same = true;
  for (char c = 'a'; c <= 'z'; c++) {
    Permissions::Slot x = a.getSlot(c), y = b.getSlot(c);
    FUZZ_CHECK(x <= Permissions::kDenied);
    anyAllowed = anyAllowed || x == Permissions::kAllowed;
    if (x != y && (x == Permissions::kAllowed || y == Permissions::kAllowed))
      sameAllowed = false;
    if ((x == Permissions::kAllowed && y != Permissions::kAllowed) ||
        (x == Permissions::kDenied && y != Permissions::kDenied))
      covered = false;
    same = same && x == y;
  }
  FUZZ_CHECK(a.anyAllowed() == anyAllowed);
  FUZZ_CHECK(a.sameAllowed(b) == sameAllowed);
  FUZZ_CHECK(a.isCoveredBy(b) == covered);
  FUZZ_CHECK(a.sameSlots(b) == same);
  FUZZ_CHECK(a.allowsInput() ==
        (a.getSlot('k') == Permissions::kAllowed || a.getSlot('p') == Permissions::kAllowed));
  FUZZ_CHECK((a == b) == (strcmp(a.toString(), b.toString()) == 0));
}

void checkMerge(const Permissions& a, const Permissions& b) {
  Permissions merged = a;
  merged.merge(b);
  Permissions restricted = a;
  restricted.restrictTo(b);
  for (char c = 'a'; c <= 'z'; c++) {
    Permissions::Slot x = a.getSlot(c), y = b.getSlot(c);
    Permissions::Slot m = y == Permissions::kDenied                                 ? Permissions::kDenied
                          : (y == Permissions::kAllowed && x == Permissions::kUnset) ? Permissions::kAllowed
                                                                                     : x;
    FUZZ_CHECK(merged.getSlot(c) == m);
    Permissions::Slot r = y == Permissions::kDenied                                  ? Permissions::kDenied
                          : (x == Permissions::kAllowed && y == Permissions::kUnset) ? Permissions::kUnset
                                                                                     : x;
    FUZZ_CHECK(restricted.getSlot(c) == r);
  }
  checkString(merged);
  checkString(restricted);
  if (merged.sameSlots(a))
    FUZZ_CHECK(strcmp(merged.toString(), a.toString()) == 0);
  // Merging twice changes nothing more.
  Permissions twice = merged;
  twice.merge(b);
  FUZZ_CHECK(twice.sameSlots(merged));
  FUZZ_CHECK(strcmp(twice.toString(), merged.toString()) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The product's feature letters, so that group letters have their members.
  Permissions::ensureBuiltins();
  Permissions::registerPermission('l', "Audio", "f", "");
  Permissions::registerPermission('h', "Chat", "fd", "");
  Permissions::registerPermission('t', "File transfer", "fd", "");
  Permissions::registerPermission('r', "Printing", "fd", "");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  // Texts are NUL-terminated: the parts are cut at the first NUL.
  std::string first = input.ConsumeRandomLengthString(300);
  std::string second = input.ConsumeRandomLengthString();
  first = first.c_str();
  second = second.c_str();

  std::optional<Permissions> a = parse(first);
  std::optional<Permissions> b = parse(second);
  if (a)
    checkRoundTrip(*a, first);
  if (b)
    checkRoundTrip(*b, second);
  if (!a || !b)
    return 0;
  checkQueries(*a, *b);
  checkQueries(*b, *a);
  checkMerge(*a, *b);
  checkMerge(*b, *a);
  std::string level = Permissions::describe(first.c_str());
  FUZZ_CHECK(!level.empty());
  return 0;
}
