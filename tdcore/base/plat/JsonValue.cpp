/*
 * Implements the JSON value types. Each accessor on the base type throws JsonException, and each
 * subclass overrides only its own, so asking a value for the wrong type fails with an exception.
 * Writing is recursive: objects and arrays put each child on its own line, two spaces deeper than
 * the container, and strings go through writeJsonString. Object members live in a vector that is
 * searched linearly by name, so insertion order is kept and set() replaces a value in place.
 * clone() round-trips through the text form and the reader.
 */
#include "plat/JsonValue.h"

#include <cstdarg>
#include <cstring>

#include "plat/JsonReader.h"
#include "plat/Time.h"
#include "plat/Utf8.h"
#include "rdr/MemOutStream.h"
#include "rdr/StrWriter.h"

namespace plat {

JsonException::JsonException() : Exception("Unexpected JSON type") { setTypeName("Json"); }

JsonException::JsonException(const char* format, ...) {
  va_list args;
  va_start(args, format);
  appendMessageVf(format, args);
  va_end(args);
  setTypeName("JsonException");
}

JsonValue::~JsonValue() = default;

JsonNumber& JsonValue::asNumber() { throw JsonException(); }
JsonBool& JsonValue::asBool() { throw JsonException(); }
JsonNull& JsonValue::asNull() { throw JsonException(); }
JsonString& JsonValue::asString() { throw JsonException(); }
JsonObject& JsonValue::asObject() { throw JsonException(); }
JsonArray& JsonValue::asArray() { throw JsonException(); }

std::shared_ptr<JsonObject> JsonValue::asObjectPtr(const std::shared_ptr<JsonValue>& value) {
  if (!value)
    throw JsonException();
  JsonObject& object = value->asObject();
  // This uses the aliasing constructor. The result shares ownership with `value` but points at its
  // JsonObject part, so the node lives while either pointer does. asObject() has already thrown
  // for a value that is not an object.
  return std::shared_ptr<JsonObject>(value, &object);
}

std::shared_ptr<JsonArray> JsonValue::asArrayPtr(const std::shared_ptr<JsonValue>& value) {
  if (!value)
    throw JsonException();
  JsonArray& array = value->asArray();
  return std::shared_ptr<JsonArray>(value, &array);
}

String JsonValue::toString() const {
  rdr::MemOutStream os;
  rdr::StrWriter out(&os);
  write(out, 0);
  return os.takeString().data;
}

std::shared_ptr<JsonValue> JsonValue::clone() const {
  String text = toString();
  // The copy is rebuilt by parsing the written text, so it shares no nodes with the original. The
  // cost is a full write and parse.
  JsonReader reader(text.c_str(), strlen(text.c_str()), true);
  return parseJson(reader, nullptr);
}

int64_t JsonValue::asTime() {
  int64_t ticks = 0;
  // asString() throws first for a value that is not a string, so both a wrong type and an
  // unparsable time end in JsonException.
  if (!parseIsoTime(ticks, asString().c_str()))
    throw JsonException();
  return ticks;
}

std::vector<uint8_t> JsonValue::asBytes() {
  std::vector<uint8_t> bytes;
  if (!base64Decode(asString().c_str(), bytes))
    throw JsonException();
  return bytes;
}

// ---------------------------------------------------------------------------

void JsonNumber::write(rdr::StrWriter& out, int) const {
  // Numbers are 64-bit integers only, so they are written in decimal with no fraction or exponent.
  out.appendf("%lld", static_cast<long long>(value));
}

int64_t JsonNumber::checkRange(int64_t min, int64_t max) const {
  if (value < min || value > max)
    throw JsonException("Unexpected value: %lld out of range [%lld,%lld]",
                        static_cast<long long>(value), static_cast<long long>(min),
                        static_cast<long long>(max));
  return value;
}

// The value is clamped, not wrapped: 3000000000 gives 2147483647 and -3000000000 gives INT_MIN.
int JsonNumber::asInt() const {
  if (value > 2147483647LL)
    return 2147483647;
  if (value < -2147483648LL)
    return -2147483647 - 1;
  return static_cast<int>(value);
}

void JsonBool::write(rdr::StrWriter& out, int) const { out.append(value ? "true" : "false"); }

void JsonNull::write(rdr::StrWriter& out, int) const { out.append("null"); }

void JsonString::write(rdr::StrWriter& out, int) const { writeJsonString(out, c_str()); }

void JsonString::checkLength(size_t max) const {
  // The limit counts bytes, not code points. The error thrown is a plain Exception, not a
  // JsonException.
  if (strlen(c_str()) > max)
    throw Exception("Unexpected value: string too long");
}

// ---------------------------------------------------------------------------

namespace {

void newLine(rdr::StrWriter& out, int indent) {
  out.append("\n");
  out.appendChar(' ', indent);
}

// Two null names match each other; a null name never matches a non-null one.
bool sameName(const String& a, const char* b) {
  if (!a.get() || !b)
    return !a.get() && !b;
  return strcmp(a.get(), b) == 0;
}

}  // namespace

// At indent 0, an object with the single member a=1 is written as "{", a newline, two spaces and
// "a":1, then a newline and "}". An empty object is written as "{}".
void JsonObject::write(rdr::StrWriter& out, int indent) const {
  out.append("{");
  for (size_t i = 0; i < members.size(); ++i) {
    newLine(out, indent + 2);
    writeJsonString(out, members[i].first.c_str());
    out.append(":");
    members[i].second->write(out, indent + 2);
    if (i + 1 < members.size())
      out.append(",");
  }
  if (!members.empty())
    newLine(out, indent);
  out.append("}");
}

// Returns the first match. Because set() never adds a duplicate name, that is normally the only
// match.
JsonObject::Members::const_iterator JsonObject::find(const char* name) const {
  for (auto it = members.begin(); it != members.end(); ++it)
    if (sameName(it->first, name))
      return it;
  return members.end();
}

const JsonValuePtr& JsonObject::get(const char* name) const {
  auto it = find(name);
  if (it == members.end())
    throw JsonException("JSON object property '%s' not found", name ? name : "(null)");
  return it->second;
}

JsonValuePtr JsonObject::getOptional(const char* name) const {
  auto it = find(name);
  return it == members.end() ? JsonValuePtr() : it->second;
}

JsonArray& JsonObject::getArray(const char* name) const { return get(name)->asArray(); }

JsonArray* JsonObject::getArrayRaw(const char* name) const {
  auto it = find(name);
  if (it == members.end())
    return nullptr;
  // dynamic_cast yields null for a member that is not an array. So a missing member and a wrong
  // type both give null here, whereas getArray() throws for either.
  return dynamic_cast<JsonArray*>(it->second.get());
}

void JsonObject::set(const char* name, JsonValuePtr value) {
  for (Member& m : members) {
    // Replacing in place keeps the member at the position where it was first added.
    if (sameName(m.first, name)) {
      m.second = std::move(value);
      return;
    }
  }
  members.emplace_back(String::copy(name), std::move(value));
}

void JsonObject::remove(const char* name) {
  for (auto it = members.begin(); it != members.end(); ++it) {
    if (sameName(it->first, name)) {
      members.erase(it);
      return;
    }
  }
}

// ---------------------------------------------------------------------------

void JsonArray::write(rdr::StrWriter& out, int indent) const {
  out.append("[");
  for (size_t i = 0; i < elements.size(); ++i) {
    newLine(out, indent + 2);
    elements[i]->write(out, indent + 2);
    if (i + 1 < elements.size())
      out.append(",");
  }
  if (!elements.empty())
    newLine(out, indent);
  out.append("]");
}

const JsonValuePtr& JsonArray::get(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= elements.size())
    throw JsonException("JSON array index %d not found", index);
  return elements[static_cast<size_t>(index)];
}

// An out-of-range index is ignored here, whereas get() throws for one.
void JsonArray::remove(int index) {
  if (index < 0 || static_cast<size_t>(index) >= elements.size())
    return;
  elements.erase(elements.begin() + index);
}

void JsonArray::addString(const char* text) { elements.push_back(std::make_shared<JsonString>(text)); }

void JsonArray::addStrings(const std::vector<std::string>& texts) {
  for (const std::string& t : texts)
    addString(t.c_str());
}

void JsonArray::addStrings(const std::set<std::string>& texts) {
  for (const std::string& t : texts)
    addString(t.c_str());
}

std::vector<String> JsonArray::toStringVector() const {
  std::vector<String> result;
  for (const JsonValuePtr& e : elements)
    result.push_back(String::copy(e->asString().c_str()));
  return result;
}

std::set<std::string> JsonArray::toStringSet() const {
  std::set<std::string> result;
  for (const JsonValuePtr& e : elements)
    result.insert(e->asString().c_str());
  return result;
}

// ---------------------------------------------------------------------------

void writeJsonString(rdr::StrWriter& out, const char* text) {
  out.append("\"");
  const char* p = text ? text : "";
  // Walks the text one code point at a time. `start` marks the first byte, so an unescaped
  // character is copied as its original UTF-8 bytes.
  while (*p) {
    unsigned char lead = static_cast<unsigned char>(*p);
    const char* start = p++;
    int c = lead;
    if (lead >= 0x80) {
      c = utf8DecodeTail(lead, p, 4);
      // A negative result ends the loop, dropping the rest of the text, but the closing quote is
      // still written.
      if (c < 0)
        break;
    }
    switch (c) {
      case '\\': out.append("\\\\"); break;
      case '"': out.append("\\\""); break;
      case '\n': out.append("\\n"); break;
      case '\r': out.append("\\r"); break;
      case '\t': out.append("\\t"); break;
      default:
        if (c < 32 || c == 127) {
          out.appendf("\\u%04X", c);
        } else if (c > 0xFFFF) {
          out.appendf("\\u%04X\\u%04X", 0xD800 + (((c - 0x10000) >> 10) & 0x3FF),
                      0xDC00 + (c & 0x3FF));
        } else {
          // Other characters, including multi-byte ones up to U+FFFF, are copied raw from `start`
          // to `p`.
          out.append(start, static_cast<int>(p - start));
        }
        break;
    }
  }
  out.append("\"");
}

}  // namespace plat
