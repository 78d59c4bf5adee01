// JSON values (64-bit integers, booleans, null, UTF-8 strings, objects and
// arrays) held through shared pointers, with typed accessors and an indented writer.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "plat/Exception.h"
#include "plat/String.h"

namespace rdr {
class StrWriter;
}

namespace plat {

class JsonNumber;
class JsonBool;
class JsonNull;
class JsonString;
class JsonObject;
class JsonArray;

// The error of the JSON values and reader. Without arguments: "Unexpected JSON
// type" with the type name "Json"; otherwise the formatted message with the
// type name "JsonException".
class JsonException : public Exception {
public:
  JsonException();
  explicit JsonException(const char* format, ...) PLAT_PRINTF(2, 3);
};

class JsonValue {
public:
  JsonValue() = default;
  JsonValue(const JsonValue&) = delete;
  JsonValue& operator=(const JsonValue&) = delete;
  virtual ~JsonValue();

  // Each type returns itself for its own operation; the others throw
  // JsonException "Unexpected JSON type".
  virtual JsonNumber& asNumber();
  virtual JsonBool& asBool();
  virtual JsonNull& asNull();
  virtual JsonString& asString();
  virtual JsonObject& asObject();
  virtual JsonArray& asArray();
  virtual void write(rdr::StrWriter& out, int indent) const = 0;

  static std::shared_ptr<JsonObject> asObjectPtr(const std::shared_ptr<JsonValue>& value);
  static std::shared_ptr<JsonArray> asArrayPtr(const std::shared_ptr<JsonValue>& value);

  // The value written with indent 0.
  String toString() const;
  // A deep copy, written and read back (integers only).
  std::shared_ptr<JsonValue> clone() const;
  // The string value read as an ISO-8601 time, in ticks.
  int64_t asTime();
  // The string value decoded from Base64.
  std::vector<uint8_t> asBytes();
};

using JsonValuePtr = std::shared_ptr<JsonValue>;

class JsonNumber : public JsonValue {
public:
  explicit JsonNumber(int64_t value) : value(value) {}
  JsonNumber& asNumber() override { return *this; }
  void write(rdr::StrWriter& out, int indent) const override;

  // The value when min <= value <= max; else JsonException
  // "Unexpected value: %lld out of range [%lld,%lld]".
  int64_t checkRange(int64_t min, int64_t max) const;
  // The value clamped to the 32-bit range.
  int asInt() const;

  int64_t value;
};

class JsonBool : public JsonValue {
public:
  explicit JsonBool(bool value) : value(value) {}
  JsonBool& asBool() override { return *this; }
  void write(rdr::StrWriter& out, int indent) const override;

  bool value;
};

class JsonNull : public JsonValue {
public:
  JsonNull& asNull() override { return *this; }
  void write(rdr::StrWriter& out, int indent) const override;
};

// A NUL-terminated UTF-8 text (so it never holds U+0000).
class JsonString : public JsonValue, public String {
public:
  explicit JsonString(const char* text) : String(String::copy(text ? text : "")) {}
  JsonString& asString() override { return *this; }
  void write(rdr::StrWriter& out, int indent) const override;

  // Throws plat::Exception "Unexpected value: string too long" above max bytes.
  void checkLength(size_t max) const;
};

class JsonObject : public JsonValue {
public:
  using Member = std::pair<String, JsonValuePtr>;
  using Members = std::vector<Member>;

  JsonObject& asObject() override { return *this; }
  void write(rdr::StrWriter& out, int indent) const override;

  // JsonException "JSON object property '%s' not found".
  const JsonValuePtr& get(const char* name) const;
  JsonValuePtr getOptional(const char* name) const;
  JsonArray& getArray(const char* name) const;
  JsonArray* getArrayRaw(const char* name) const;
  Members::const_iterator find(const char* name) const;
  Members::const_iterator end() const { return members.end(); }
  Members::const_iterator begin() const { return members.begin(); }
  // Replaces the value of that member, or appends one with a copy of the name.
  void set(const char* name, JsonValuePtr value);
  void remove(const char* name);

  Members members;
};

class JsonArray : public JsonValue {
public:
  JsonArray& asArray() override { return *this; }
  void write(rdr::StrWriter& out, int indent) const override;

  // JsonException "JSON array index %d not found".
  const JsonValuePtr& get(int index) const;
  void remove(int index);
  void addString(const char* text);
  void addStrings(const std::vector<std::string>& texts);
  void addStrings(const std::set<std::string>& texts);
  std::vector<String> toStringVector() const;
  std::set<std::string> toStringSet() const;

  std::vector<JsonValuePtr> elements;
};

// Writes a quoted JSON string: backslash escapes for '\\', '"', LF, CR and tab,
// \uXXXX for other controls and 127, surrogate pairs above U+FFFF. An invalid
// UTF-8 sequence ends the text there.
void writeJsonString(rdr::StrWriter& out, const char* text);

}  // namespace plat
