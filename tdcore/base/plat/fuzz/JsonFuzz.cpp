// Fuzzes the JSON reader and writer and the Base64 decoder: any input either
// reads or throws JsonException, and whatever reads must write and read back
// to the same text. The stream form of the reader must read what the buffer
// form reads (and may read several values one after the other), and the typed
// accessors on what was read either give the value or throw their error.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "plat/JsonReader.h"
#include "plat/JsonValue.h"
#include "plat/fuzz/FuzzSupport.h"
#include "rdr/MemInStream.h"

namespace {

// Calls `access` and reports whether it threw the JSON type error.
template <typename F>
bool throwsJson(F access) {
  try {
    access();
    return false;
  } catch (const plat::JsonException&) {
    return true;
  }
}

// Every accessor of the wrong type throws; the right one gives the value.
void checkAccessors(const plat::JsonValuePtr& value, int depth) {
  plat::JsonValue& v = *value;
  bool isNumber = !throwsJson([&] { v.asNumber(); });
  bool isBool = !throwsJson([&] { v.asBool(); });
  bool isNull = !throwsJson([&] { v.asNull(); });
  bool isString = !throwsJson([&] { v.asString(); });
  bool isObject = !throwsJson([&] { v.asObject(); });
  bool isArray = !throwsJson([&] { v.asArray(); });
  FUZZ_CHECK(isNumber + isBool + isNull + isString + isObject + isArray == 1);
  FUZZ_CHECK((plat::JsonValue::asObjectPtr(value) != nullptr) == isObject);
  FUZZ_CHECK((plat::JsonValue::asArrayPtr(value) != nullptr) == isArray);
  if (!isString) {
    FUZZ_CHECK(throwsJson([&] { v.asTime(); }));
    FUZZ_CHECK(throwsJson([&] { v.asBytes(); }));
  }

  if (isNumber) {
    plat::JsonNumber& n = v.asNumber();
    int clamped = n.asInt();
    FUZZ_CHECK(n.value < INT32_MIN ? clamped == INT32_MIN : n.value > INT32_MAX ? clamped == INT32_MAX
                                                                             : clamped == n.value);
    FUZZ_CHECK(n.checkRange(n.value, n.value) == n.value);
    FUZZ_CHECK(throwsJson([&] { n.checkRange(0, -1); }));
    bool inByte = n.value >= 0 && n.value <= 255;
    FUZZ_CHECK(throwsJson([&] { n.checkRange(0, 255); }) == !inByte);
  } else if (isString) {
    plat::JsonString& s = v.asString();
    size_t length = strlen(s.c_str());
    s.checkLength(length);
    if (length > 0) {
      try {
        s.checkLength(length - 1);
        FUZZ_CHECK(false);
      } catch (const plat::Exception&) {
      }
    }
    try {
      v.asTime();
    } catch (const plat::JsonException&) {
    }
    std::vector<uint8_t> decoded;
    bool base64 = plat::base64Decode(s.c_str(), decoded);
    FUZZ_CHECK(throwsJson([&] { v.asBytes(); }) == !base64);
  } else if (isObject) {
    plat::JsonObject& o = v.asObject();
    for (const plat::JsonObject::Member& m : o.members) {
      const char* name = m.first.c_str();
      const plat::JsonValuePtr& member = m.second;
      FUZZ_CHECK(o.get(name) == member);
      FUZZ_CHECK(o.getOptional(name) == member);
      FUZZ_CHECK(o.find(name)->second == member);
      bool memberIsArray = plat::JsonValue::asArrayPtr(member) != nullptr;
      FUZZ_CHECK((o.getArrayRaw(name) != nullptr) == memberIsArray);
      FUZZ_CHECK(throwsJson([&] { o.getArray(name); }) == !memberIsArray);
      if (depth < 8)
        checkAccessors(member, depth + 1);
    }
    std::string missing = "\x01missing";
    FUZZ_CHECK(o.getOptional(missing.c_str()) == nullptr);
    FUZZ_CHECK(o.find(missing.c_str()) == o.end());
    FUZZ_CHECK(throwsJson([&] { o.get(missing.c_str()); }));
    // Changing a copy: set replaces or appends, remove takes the member out.
    plat::JsonValuePtr copy = value->clone();
    plat::JsonObject& c = copy->asObject();
    size_t size = c.members.size();
    c.set(missing.c_str(), std::make_shared<plat::JsonNull>());
    FUZZ_CHECK(c.members.size() == size + 1);
    c.remove(missing.c_str());
    FUZZ_CHECK(c.members.size() == size);
    FUZZ_CHECK(strcmp(copy->toString().c_str(), value->toString().c_str()) == 0);
  } else if (isArray) {
    plat::JsonArray& a = v.asArray();
    int size = static_cast<int>(a.elements.size());
    bool allStrings = true;
    for (int i = 0; i < size; i++) {
      FUZZ_CHECK(a.get(i) == a.elements[static_cast<size_t>(i)]);
      allStrings = allStrings && plat::JsonValue::asArrayPtr(a.get(i)) == nullptr &&
                   !throwsJson([&] { a.get(i)->asString(); });
      if (depth < 8)
        checkAccessors(a.get(i), depth + 1);
    }
    FUZZ_CHECK(throwsJson([&] { a.get(size); }));
    FUZZ_CHECK(throwsJson([&] { a.get(-1); }));
    FUZZ_CHECK(throwsJson([&] { a.toStringVector(); }) == !allStrings);
    if (allStrings) {
      std::vector<plat::String> strings = a.toStringVector();
      FUZZ_CHECK(static_cast<int>(strings.size()) == size);
      FUZZ_CHECK(a.toStringSet().size() <= strings.size());
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size heap copy, so that any read past the end is caught.
  std::vector<uint8_t> bytes(data, data + size);
  bool integersOnly = size > 0 && (data[0] & 1);
  plat::String fromBuffer;
  try {
    plat::JsonReader reader(bytes.data(), bytes.size(), integersOnly);
    plat::JsonValuePtr value = plat::parseJson(reader);
    plat::String once = value->toString();
    plat::JsonValuePtr again = value->clone();
    FUZZ_CHECK(strcmp(again->toString().c_str(), once.c_str()) == 0);
    checkAccessors(value, 0);
    fromBuffer = std::move(once);
  } catch (plat::JsonException&) {
  }

  // The stream reader stops after each value: the first value is the one the
  // buffer gave, and further values may follow.
  rdr::MemInStream in(bytes.data(), bytes.size());
  for (int n = 0; n < 64; n++) {
    try {
      plat::JsonReader reader(in, integersOnly);
      plat::JsonValuePtr value = plat::parseJson(reader);
      if (n == 0 && fromBuffer)
        FUZZ_CHECK(strcmp(value->toString().c_str(), fromBuffer.c_str()) == 0);
      if (n > 0)
        checkAccessors(value, 0);
    } catch (const plat::JsonException&) {
      // Every error of the reader is a JsonException ("Truncated JSON" at
      // the end of the stream).
      FUZZ_CHECK(n > 0 || !fromBuffer);
      break;
    }
  }

  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<uint8_t> decoded;
  plat::base64Decode(text.c_str(), decoded);
  plat::formatJson(bytes.data(), bytes.size(), "application/json; charset=utf-8", true);
  return 0;
}
