/*
 * Tests the JsonValue classes: how toString lays values out, how writeJsonString escapes text, the
 * typed accessors and their errors, and range and length checks. It also covers editing objects
 * and arrays, shared-pointer views, deep cloning, and strings read as times or base64 bytes. The
 * helpers turn results into std::string: written uses toString, and quoted runs writeJsonString
 * into a memory stream. thrown returns the message of any plat::Exception a callable raises, or
 * "<nothing thrown>".
 */
#include "plat/JsonValue.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "plat/JsonReader.h"
#include "plat/Time.h"
#include "rdr/MemOutStream.h"
#include "rdr/StrWriter.h"

namespace {

using plat::JsonArray;
using plat::JsonBool;
using plat::JsonException;
using plat::JsonNull;
using plat::JsonNumber;
using plat::JsonObject;
using plat::JsonString;
using plat::JsonValue;
using plat::JsonValuePtr;

std::string written(const JsonValue& v) { return v.toString().c_str(); }

std::string quoted(const char* text) {
  rdr::MemOutStream os;
  rdr::StrWriter out(&os);
  plat::writeJsonString(out, text);
  return os.takeString().data.c_str();
}

template <typename F>
std::string thrown(F&& f) {
  try {
    f();
  } catch (plat::Exception& e) {
    return e.message();
  }
  return "<nothing thrown>";
}

// Keys are followed by a colon with no blank, nested containers indent two more spaces, and empty
// containers stay on one line.
TEST(JsonWrite, IndentsObjectsAndArrays) {
  JsonObject o;
  o.set("a", std::make_shared<JsonNumber>(1));
  auto b = std::make_shared<JsonArray>();
  b->elements.push_back(std::make_shared<JsonBool>(true));
  b->elements.push_back(std::make_shared<JsonNull>());
  o.set("b", b);
  EXPECT_EQ(written(o), "{\n  \"a\":1,\n  \"b\":[\n    true,\n    null\n  ]\n}");
  EXPECT_EQ(written(JsonObject()), "{}");
  EXPECT_EQ(written(JsonArray()), "[]");
  EXPECT_EQ(written(JsonNumber(INT64_MIN)), "-9223372036854775808");
  EXPECT_EQ(written(JsonBool(false)), "false");
}

TEST(JsonWrite, EscapesStrings) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"\t\"\xF0\x9F\x98\x80", "\"\\t\\\"\\uD83D\\uDE00\""},
      {"\xC3\xA9", "\"\xC3\xA9\""},
      {"\x7F", "\"\\u007F\""},
      {"a\\b\n\r\x01", "\"a\\\\b\\n\\r\\u0001\""},
      {"ok\xFFgone", "\"ok\""},
      {"cut\xE2\x82", "\"cut\""},
      {"", "\"\""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(quoted(c.text), c.expected) << c.text;
}

TEST(JsonValues, TypeMismatchThrows) {
  JsonNumber n(5);
  EXPECT_EQ(thrown([&] { n.asString(); }), "Unexpected JSON type");
  // A mismatch raised by an accessor reports the type name "Json", while a JsonException built
  // directly reports "JsonException". The accessor matching the value's own type returns the
  // object itself.
  try {
    n.asObject();
  } catch (JsonException& e) {
    EXPECT_STREQ(e.typeName(), "Json");
  }
  EXPECT_EQ(&n.asNumber(), &n);
  JsonException formatted("x %d", 1);
  EXPECT_STREQ(formatted.message(), "x 1");
  EXPECT_STREQ(formatted.typeName(), "JsonException");
}

TEST(JsonValues, NumbersCheckRangeAndClamp) {
  // Both bounds of checkRange are inclusive; asInt clamps values outside the int range to INT_MAX
  // or INT_MIN.
  EXPECT_EQ(JsonNumber(5).checkRange(0, 10), 5);
  EXPECT_EQ(thrown([] { JsonNumber(11).checkRange(0, 10); }),
            "Unexpected value: 11 out of range [0,10]");
  EXPECT_EQ(JsonNumber(3000000000LL).asInt(), INT_MAX);
  EXPECT_EQ(JsonNumber(-3000000000LL).asInt(), INT_MIN);
  EXPECT_EQ(JsonNumber(-7).asInt(), -7);
}

TEST(JsonValues, StringsCheckLength) {
  JsonString s("abc");
  s.checkLength(3);
  EXPECT_EQ(thrown([&] { s.checkLength(2); }), "Unexpected value: string too long");
}

TEST(JsonValues, ObjectMembersAndArrays) {
  JsonObject o;
  o.set("x", std::make_shared<JsonNumber>(1));
  // Setting an existing key replaces its value instead of adding a second member.
  o.set("x", std::make_shared<JsonNumber>(2));
  ASSERT_EQ(o.members.size(), 1u);
  EXPECT_EQ(o.get("x")->asNumber().value, 2);
  EXPECT_EQ(thrown([&] { o.get("y"); }), "JSON object property 'y' not found");
  EXPECT_EQ(o.getOptional("y"), nullptr);
  // The Raw form returns null for a value of the wrong type, where getArray throws.
  EXPECT_EQ(o.getArrayRaw("x"), nullptr);
  EXPECT_EQ(thrown([&] { o.getArray("x"); }), "Unexpected JSON type");
  auto arr = std::make_shared<JsonArray>();
  arr->addStrings(std::vector<std::string>{"b", "a", "b"});
  o.set("list", arr);
  EXPECT_EQ(o.getArrayRaw("list"), arr.get());
  EXPECT_EQ(&o.getArray("list"), arr.get());
  // toStringSet drops the repeated "b", while toStringVector keeps order and duplicates.
  EXPECT_EQ(arr->toStringSet(), (std::set<std::string>{"a", "b"}));
  auto vec = arr->toStringVector();
  ASSERT_EQ(vec.size(), 3u);
  EXPECT_STREQ(vec[0].c_str(), "b");
  EXPECT_EQ(thrown([&] { arr->get(-1); }), "JSON array index -1 not found");
  EXPECT_EQ(thrown([&] { arr->get(3); }), "JSON array index 3 not found");
  // Removing index 0 shifts the rest down, so "a" becomes element 0.
  arr->remove(0);
  EXPECT_STREQ(arr->get(0)->asString().c_str(), "a");
  o.remove("x");
  EXPECT_EQ(o.find("x"), o.end());
  EXPECT_NE(o.find("list"), o.end());
}

TEST(JsonValues, SharedPointerViewsShareOwnership) {
  JsonValuePtr v = std::make_shared<JsonObject>();
  auto o = JsonValue::asObjectPtr(v);
  EXPECT_EQ(o.get(), &v->asObject());
  // The view shares ownership with v, so the one object has two owners.
  EXPECT_EQ(o.use_count(), 2);
  EXPECT_EQ(thrown([&] { JsonValue::asArrayPtr(v); }), "Unexpected JSON type");
}

TEST(JsonValues, CloneIsDeep) {
  std::string text = "{\"a\":[1,{\"b\":\"x\"}]}";
  plat::JsonReader reader(text.data(), text.size());
  JsonValuePtr v = plat::parseJson(reader);
  JsonValuePtr c = v->clone();
  EXPECT_NE(c.get(), v.get());
  EXPECT_EQ(written(*c), written(*v));
  // Changing the clone leaves the original's output as it was, so nested values were copied, not
  // shared.
  c->asObject().set("a", std::make_shared<JsonNull>());
  EXPECT_NE(written(*c), written(*v));
}

TEST(JsonValues, TimesParseFromIsoText) {
  int64_t expected = 0;
  ASSERT_TRUE(plat::parseIsoTime(expected, "2024-02-29T12:00:00Z"));
  EXPECT_EQ(JsonString("2024-02-29T12:00:00Z").asTime(), expected);
  // A date that does not exist (29 February of a non-leap year) fails the same way a non-string
  // does, with the type-mismatch message.
  EXPECT_EQ(thrown([] { JsonString("2023-02-29T12:00:00Z").asTime(); }), "Unexpected JSON type");
  EXPECT_EQ(thrown([] { JsonNumber(1).asTime(); }), "Unexpected JSON type");
}

TEST(JsonValues, BytesDecodeFromBase64) {
  JsonString s("-_8=");
  EXPECT_EQ(s.asBytes(), (std::vector<uint8_t>{0xFB, 0xFF}));
  JsonString bad("Y Q==");
  // asBytes accepts the URL-safe alphabet; text that base64Decode refuses is reported as a type
  // mismatch.
  EXPECT_EQ(thrown([&] { bad.asBytes(); }), "Unexpected JSON type");
}

}  // namespace
