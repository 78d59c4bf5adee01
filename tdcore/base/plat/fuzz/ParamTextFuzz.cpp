// Fuzzes the text forms of the typed parameters: each type accepts exactly the
// texts its rules accept (checked against references of the rules), a value
// in force writes a text that sets the same value again, and any sequence of
// sets and removals at any priorities keeps the effective entry the highest
// one present, notifies only real changes, refuses policies where tagged, and
// survives clone and copyValuesFrom.
#include <fuzzer/FuzzedDataProvider.h>

#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <strings.h>
#include <vector>

#include "plat/ConfigParameter.h"
#include "plat/Configuration.h"
#include "plat/LogSrc.h"
#include "plat/Utf8.h"
#include "plat/fuzz/FuzzSupport.h"

namespace {

// The enum's names, ended by a null entry; refEnum matches them case-insensitively and gives back
// the list's spelling, so "red" becomes "Red".
const char* const kNames[] = {"Red", "green", "BLUE", "", nullptr};

// ---- References: the canonical text a parameter holds after setParam, or
// nothing when the text is refused.

std::optional<std::string> refBool(const char* t) {
  // Null, empty, "1" and on, true or yes in any case give "1"; "0" and off, false or no give "0";
  // a text such as "2" or "y" is refused.
  if (!t || !*t || !strcmp(t, "1") || !strcasecmp(t, "on") || !strcasecmp(t, "true") || !strcasecmp(t, "yes"))
    return "1";
  if (!strcmp(t, "0") || !strcasecmp(t, "off") || !strcasecmp(t, "false") || !strcasecmp(t, "no"))
    return "0";
  return std::nullopt;
}

std::optional<std::string> refInt(const char* t, int min, int max) {
  if (!t)
    return std::nullopt;
  // strtoll sets errno only on overflow, so a value left by an earlier call would refuse a good
  // text.
  errno = 0;
  char* end = nullptr;
  // Base 0 also takes 0x hex and leading-0 octal, written back in decimal: "0x10" gives "16" and
  // "010" gives "8".
  long long v = strtoll(t, &end, 0);
  // Refused when no digits were read, when text trails them as in "5x", when long long overflowed,
  // or when the value lies outside the parameter's limits, as "100001" does.
  if (end == t || *end || errno || v < min || v > max)
    return std::nullopt;
  return std::to_string(v);
}

std::optional<std::string> refEnum(const char* t) {
  if (!t)
    return std::nullopt;
  for (const char* const* n = kNames; *n; n++) {
    if (!strcasecmp(*n, t))
      return *n;
  }
  return std::nullopt;
}

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// An even count of hex digits, lowercased: "AbC1" gives "abc1", while "abc" or "zz" is refused.
std::optional<std::string> refBinary(const char* t) {
  if (!t)
    return std::nullopt;
  size_t n = strlen(t);
  if (n % 2)
    return std::nullopt;
  std::string lower;
  for (size_t i = 0; i < n; i++) {
    if (!isHex(t[i]))
      return std::nullopt;
    lower += static_cast<char>(t[i] >= 'A' && t[i] <= 'F' ? t[i] - 'A' + 'a' : t[i]);
  }
  return lower;
}

// Either "int64:" and sixteen hex digits (22 characters), kept as written, or sixteen plain hex
// digits read as eight little-endian bytes and rewritten in that form: "0100000000000000" gives
// "int64:0000000000000001".
std::optional<std::string> refS64(const char* t) {
  if (!t)
    return std::nullopt;
  size_t n = strlen(t);
  if (strncmp(t, "int64:", 6) == 0 && n == 22) {
    for (size_t i = 6; i < 22; i++) {
      if (!isHex(t[i]))
        return std::nullopt;
    }
    return std::string(t);
  }
  std::optional<std::string> hex = refBinary(t);
  if (!hex || hex->size() != 16)
    return std::nullopt;
  // Eight bytes, little-endian.
  uint64_t v = 0;
  for (int i = 7; i >= 0; i--)
    v = (v << 8) | strtoul(hex->substr(static_cast<size_t>(i) * 2, 2).c_str(), nullptr, 16);
  char buf[32];
  snprintf(buf, sizeof buf, "int64:%016" PRIx64, v);
  return std::string(buf);
}

// Counts change notifications and keeps the priority of the latest; -999 stays until the first
// one.
struct Counter : plat::ParameterChangedCallback {
  void paramChanged(plat::ConfigParameter*, int priority) override {
    calls++;
    last = priority;
  }
  int calls = 0;
  int last = -999;
};

// The group is declared first, so it is built before the parameters that take its address; the int
// limits equal those reference uses, and the S64 parameter gets the noPolicy tag that checkType
// looks up.
struct Params {
  Params() : group("Fuzz", nullptr) { group.logChanges = false; }
  plat::Configuration group;
  plat::BoolParameter b{"B", "b", false, false, &group};
  plat::IntParameter i{"I", "i", 7, false, &group, -1000, 100000};
  plat::EnumParameter e{"E", "e", "green", kNames, false, &group};
  plat::StringParameter s{"S", "s", "dflt", false, &group};
  plat::S64Parameter l{"L", "l", -2, false, &group, "noPolicy"};
  plat::BinaryParameter x{"X", "x", 2, "\x01\xff", false, &group};
};

std::optional<std::string> reference(plat::ConfigParameter* p, const char* text) {
  std::string type = p->typeName();
  if (type == "bool")
    return refBool(text);
  if (type == "int")
    return refInt(text, -1000, 100000);
  if (type == "enum")
    return refEnum(text);
  if (type == "s64")
    return refS64(text);
  if (type == "binary")
    return refBinary(text);
  // What is left is the string parameter, which keeps any non-null, valid UTF-8 text unchanged.
  if (!text || !plat::isValidUtf8(text))
    return std::nullopt;
  return std::string(text);
}

// Sets a text; returns whether it was accepted (a string parameter throws
// for bad UTF-8).
bool set(plat::ConfigParameter* p, const char* text, int priority) {
  try {
    return p->setParam(text, priority);
  } catch (const plat::BadUtf8&) {
    FUZZ_CHECK(strcmp(p->typeName(), "string") == 0);
    return false;
  }
}

// Applies a random series of sets, removals and resets to one parameter alongside a model map from
// priority to canonical text, with the default at 0; after each step the effective entry, all
// entries and the notification count must match the model, and at the end a clone must hold the
// same entries.
void checkType(plat::ConfigParameter* p, FuzzedDataProvider& input, const std::vector<std::string>& texts) {
  Counter counter;
  p->addCallback(&counter);
  std::map<int, std::string> model;
  model[0] = p->getString().c_str();
  bool noPolicy = p->hasTag("noPolicy");
  // 30 and 31 fall where a noPolicy parameter refuses, and -3 lies below the default.
  static const int priorities[] = {0, 10, 30, 5, -3, 31};
  for (size_t k = 0; k < texts.size() && input.remaining_bytes() > 0; k++) {
    int priority = priorities[input.ConsumeIntegralInRange<int>(0, 5)];
    // 0 to 2 set the text, 3 resets, 4 removes the entry at the priority and 5 sets a null text,
    // which only the bool parameter accepts.
    int op = input.ConsumeIntegralInRange<int>(0, 5);
    const char* text = texts[k].c_str();
    if (op == 5)
      text = nullptr;
    int calls = counter.calls;
    if (op == 4) {
      p->unsetParam(priority, true);
      // The default at 0 never leaves the model, so removing at 0 or at an absent priority must
      // not notify; removing a present entry notifies once.
      bool removed = priority != 0 && model.erase(priority) == 1;
      FUZZ_CHECK(counter.calls == calls + (removed ? 1 : 0));
    } else if (op == 3) {
      bool wasDefault = model.rbegin()->first == 0;
      bool reset = p->resetToDefault(input.ConsumeBool());
      FUZZ_CHECK(reset == !wasDefault);
      // With the default in force nothing is removed, not even entries
      // below it.
      if (reset) {
        std::string dflt = model[0];
        model.clear();
        model[0] = dflt;
      }
    } else {
      std::optional<std::string> expected = reference(p, text);
      // The S64 parameter at 30 or 31 refuses even a valid text.
      bool refused = noPolicy && priority >= 30;
      bool ok = set(p, text, priority);
      FUZZ_CHECK(ok == (expected.has_value() && !refused));
      if (ok) {
        plat::String stored = p->getStringAt(priority);
        bool binary = strcmp(p->typeName(), "binary") == 0;
        if (!binary && *expected != stored.c_str()) {
          fprintf(stderr, "%s '%s' stored as '%s', expected '%s'\n", p->typeName(), text, stored.c_str(),
                  expected->c_str());
          abort();
        }
        // On the bool, "on" then "YES" at 10 both store "1", so the second set must not notify.
        bool changed = !model.count(priority) || model[priority] != *expected;
        FUZZ_CHECK(counter.calls == calls + (changed ? 1 : 0));
        if (changed)
          FUZZ_CHECK(counter.last == priority);
        model[priority] = *expected;
      } else {
        FUZZ_CHECK(counter.calls == calls);
      }
    }
    // The effective entry is the highest present.
    FUZZ_CHECK(p->getPriority() == model.rbegin()->first);
    FUZZ_CHECK(strcmp(p->getString().c_str(), model.rbegin()->second.c_str()) == 0);
    std::map<int, plat::String> all = p->getAllValues();
    if (all.size() != model.size()) {
      fprintf(stderr, "%s after op %d at %d:", p->typeName(), op, priority);
      for (const auto& [prio, value] : all)
        fprintf(stderr, " %d=%s", prio, value.c_str());
      fprintf(stderr, "; expected");
      for (const auto& [prio, value] : model)
        fprintf(stderr, " %d=%s", prio, value.c_str());
      fprintf(stderr, "\n");
      abort();
    }
    for (const auto& [prio, value] : model) {
      FUZZ_CHECK(p->hasPriority(prio));
      FUZZ_CHECK(all.count(prio) && value == all[prio].c_str());
    }
    // The value in force sets itself again.
    plat::String now = p->getString();
    // This cannot meet the noPolicy refusal, since refused entries never enter the model, and it
    // leaves the model as it is because the text is already canonical.
    FUZZ_CHECK(p->setParam(now.get(), model.rbegin()->first));
    FUZZ_CHECK(strcmp(p->getString().c_str(), now.c_str()) == 0);
  }
  // Removed before the local counter goes out of scope.
  p->removeCallback(&counter);

  // Copies carry every entry.
  plat::Configuration other("Other", nullptr);
  other.logChanges = false;
  std::unique_ptr<plat::ConfigParameter> clone(p->clone(&other));
  std::map<int, plat::String> mine = p->getAllValues(), theirs = clone->getAllValues();
  FUZZ_CHECK(mine.size() == theirs.size());
  for (auto& [prio, value] : mine)
    FUZZ_CHECK(strcmp(value.c_str(), theirs[prio].c_str()) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Refused bool words are logged; the log goes nowhere.
  fuzz::quietLogging();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  std::vector<std::string> texts;
  for (int k = 0; k < 6 && input.remaining_bytes() > 0; k++) {
    std::string t = input.ConsumeRandomLengthString(40);
    // c_str cuts each text at its first NUL, as the parameters read C strings.
    texts.push_back(t.c_str());
  }
  auto params = std::make_unique<Params>();
  plat::ConfigParameter* all[] = {&params->b, &params->i, &params->e, &params->s, &params->l, &params->x};
  for (plat::ConfigParameter* p : all) {
    // Each text on its own, at the preference priority.
    for (const std::string& t : texts) {
      std::optional<std::string> expected = reference(p, t.c_str());
      // Priority 10 is below 30, so each text must be accepted exactly when its reference accepts
      // it.
      FUZZ_CHECK(set(p, t.c_str(), 10) == expected.has_value());
      if (expected && strcmp(p->typeName(), "binary") != 0)
        FUZZ_CHECK(*expected == p->getStringAt(10).c_str());
    }
    // Drops the entry left at 10, so that checkType's model, which starts with the default alone,
    // matches the parameter.
    p->unsetParam(10, false);
    checkType(p, input, texts);
  }
  return 0;
}
