/*
 * Tests reading JSON text through JsonReader and parseJson, from a memory buffer or an input
 * stream. Valid input is checked by writing it back with toString. Invalid input is checked by the
 * exact JsonException message, whose line number counts newlines from zero. Further tests cover
 * the nesting limit, integer-only mode, the Content-Type check, formatJson's fallback text for
 * data that doesn't parse, and base64Decode with both alphabets.
 */
#include "plat/JsonReader.h"

#include <gtest/gtest.h>

#include <string>

#include "rdr/MemInStream.h"

namespace {

using plat::JsonValuePtr;

JsonValuePtr read(const std::string& text, bool integersOnly = false) {
  plat::JsonReader reader(text.data(), text.size(), integersOnly);
  return plat::parseJson(reader);
}

// Returns the message of a JsonException, or "<read>" when the document parses, so a test can tell
// success from every error text; any other exception escapes and fails the test.
std::string errorOf(const std::string& text, bool integersOnly = false,
                    const char* contentType = nullptr) {
  try {
    plat::JsonReader reader(text.data(), text.size(), integersOnly);
    plat::parseJson(reader, contentType);
  } catch (plat::JsonException& e) {
    return e.message();
  }
  return "<read>";
}

TEST(JsonRead, ReadsNestedDocument) {
  JsonValuePtr v = read("{\"a\":[1,2,{\"b\":null}]}");
  auto o = plat::JsonValue::asObjectPtr(v);
  ASSERT_EQ(o->members.size(), 1u);
  plat::JsonArray& a = o->getArray("a");
  ASSERT_EQ(a.elements.size(), 3u);
  EXPECT_EQ(a.get(0)->asNumber().value, 1);
  EXPECT_EQ(a.get(1)->asNumber().value, 2);
  a.get(2)->asObject().get("b")->asNull();
}

TEST(JsonRead, ReadsValidDocuments) {
  const struct {
    const char* text;
    const char* written;
  } cases[] = {
      {"0", "0"},
      {" \n-12 \n", "-12"},
      {"9223372036854775807", "9223372036854775807"},
      {"-9223372036854775808", "-9223372036854775808"},
      {"1.5", "0"},
      {"2e10", "0"},
      {"true", "true"},
      {"false", "false"},
      {"null", "null"},
      {"[]", "[]"},
      {"{ }", "{}"},
      {"\"\\uD83D\\uDE00\"", "\"\\uD83D\\uDE00\""},
      {"\"\\u00e9\\/\\b\\f\"", "\"\xC3\xA9/\\u0008\\u000C\""},
      {"[true , false]", "[\n  true,\n  false\n]"},
  };
  for (const auto& c : cases) {
    JsonValuePtr v;
    ASSERT_NO_THROW(v = read(c.text)) << c.text;
    EXPECT_STREQ(v->toString().c_str(), c.written) << c.text;
  }
  // Read as a C++ string, the same pair becomes one four-byte UTF-8 sequence.
  EXPECT_STREQ(read("\"\\uD83D\\uDE00\"")->asString().c_str(), "\xF0\x9F\x98\x80");
}

TEST(JsonRead, RefusesInvalidDocuments) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"{\"a\":1,\"a\":2}", "Unsupported object at line 0"},
      {"-0", "Bad value at line 0"},
      {"-", "Truncated JSON at line 0"},
      {"-x", "Bad value at line 0"},
      {"012", "Trailing bytes after JSON at line 0"},
      {"1 2", "Trailing bytes after JSON at line 0"},
      {"9223372036854775808", "Unsupported number at line 0"},
      {"-9223372036854775809", "Unsupported number at line 0"},
      {"99999999999999999999999", "Unsupported number at line 0"},
      {"\"\\uDE00\"", "Illegal low surrogate at line 0"},
      {"\"\\u0000\"", "Unsupported string at line 0"},
      {"\"\\uD83Dx\"", "Unterminated surrogate pair at line 0"},
      {"\"\\uD83D\\u0041\"", "Unterminated surrogate pair at line 0"},
      {"\"\\u12G4\"", "Bad string hex escape at line 0"},
      {"\"a\tb\"", "Bad string at line 0"},
      {"\"\xC3\x28\"", "Bad string at line 0"},
      {"\"\\q\"", "Bad string at line 0"},
      {"", "Truncated JSON at line 0"},
      {"[1,", "Truncated JSON at line 0"},
      {"[1,]", "Bad value at line 0"},
      {"{\"a\":1,}", "Bad string at line 0"},
      {"{\"a\" 1}", "Bad object at line 0"},
      {"\n\n\n{\"a\":1 \"b\"}", "Bad object at line 3"},
      {"[1 2]", "Bad array at line 0"},
      {"tru", "Truncated JSON at line 0"},
      {"trUe", "Bad value at line 0"},
      {"x", "Bad value at line 0"},
      {"{1:2}", "Bad string at line 0"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(errorOf(c.text), c.error) << c.text;
  // The raw NUL needs the explicit length of 5; built from the literal alone, the string would end
  // at the NUL.
  EXPECT_EQ(errorOf(std::string("\"a\0b\"", 5)), "Unsupported string at line 0");
}

TEST(JsonRead, LimitsNestingTo33Levels) {
  // Thirty-three nested arrays are the most accepted; one more level, of arrays or of objects, is
  // refused with the same message.
  std::string ok = std::string(33, '[') + std::string(33, ']');
  EXPECT_NO_THROW(read(ok));
  std::string deep = std::string(34, '[') + std::string(34, ']');
  EXPECT_EQ(errorOf(deep), "Unsupported nesting at line 0");
  std::string objects;
  for (int i = 0; i < 34; ++i)
    objects += "{\"a\":";
  objects += "1" + std::string(34, '}');
  EXPECT_EQ(errorOf(objects), "Unsupported nesting at line 0");
  // Far deeper input is refused the same way, without exhausting the stack.
  EXPECT_EQ(errorOf(std::string(1000000, '[')), "Unsupported nesting at line 0");
}

TEST(JsonRead, IntegersOnlyRefusesFractions) {
  // In integer-only mode any fraction or exponent is refused, even inside an array, while plain
  // integers still read.
  EXPECT_EQ(errorOf("1.5", true), "Unsupported number at line 0");
  EXPECT_EQ(errorOf("[1e3]", true), "Unsupported number at line 0");
  EXPECT_EQ(read("[1]", true)->asArray().get(0)->asNumber().value, 1);
}

TEST(JsonRead, ChecksContentType) {
  // The type is matched regardless of case and surrounding blanks and may carry a UTF-8 charset;
  // anything else is reported with the given text quoted.
  EXPECT_EQ(errorOf("1", false, "application/json"), "<read>");
  EXPECT_EQ(errorOf("1", false, "Application/JSON; Charset=UTF-8"), "<read>");
  EXPECT_EQ(errorOf("1", false, " application/json "), "<read>");
  EXPECT_EQ(errorOf("1", false, "text/json"), "Unknown Content-Type 'text/json'");
  EXPECT_EQ(errorOf("1", false, "application/json; charset=latin1"),
            "Unknown Content-Type 'application/json; charset=latin1'");
}

TEST(JsonRead, StreamReaderStopsAfterValue) {
  std::string text = "{\"a\":1} trailing";
  rdr::MemInStream in(text.data(), text.size());
  // Built on a stream, the reader returns the value without complaining about the text after it,
  // whereas the buffer form reports trailing bytes ("1 2" above).
  plat::JsonReader reader(in);
  JsonValuePtr v = plat::parseJson(reader);
  EXPECT_EQ(v->asObject().get("a")->asNumber().value, 1);
}

TEST(JsonRead, FormatsOrDescribesData) {
  std::string good = "[1,\"x\"]";
  EXPECT_STREQ(plat::formatJson(good.data(), good.size(), nullptr, true).c_str(),
               "[\n  1,\n  \"x\"\n]");
  std::string bad = "[1,";
  // Data that doesn't parse is described in angle brackets with the parse error, instead of the
  // exception escaping.
  EXPECT_STREQ(plat::formatJson(bad.data(), bad.size(), nullptr, true).c_str(),
               "<not JSON-encoded data: Truncated JSON at line 0>");
}

TEST(JsonRead, RoundTripsWriteRead) {
  const char* docs[] = {
      "{\"a\":[1,-2,{\"b\":null,\"c\":\"\\t\\u0001\\uD83D\\uDE00\\u00e9\"}],\"d\":false}",
      "[[],{},[[\"\"]]]",
  };
  for (const char* doc : docs) {
    JsonValuePtr v = read(doc);
    std::string once = v->toString().c_str();
    EXPECT_STREQ(read(once)->toString().c_str(), once.c_str());
  }
}

// Padding is optional, but when present it must complete a group of four, so "YQ=" fails. A single
// character left over after full groups, data after padding, blanks and non-ASCII bytes are
// refused. "-_" and "+/" decode to the same bytes.
TEST(Base64Decode, DecodesBothAlphabets) {
  const struct {
    const char* text;
    bool ok;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"YQ", true, {'a'}},
      {"YQ==", true, {'a'}},
      {"YWI=", true, {'a', 'b'}},
      {"YWJj", true, {'a', 'b', 'c'}},
      {"-_8=", true, {0xFB, 0xFF}},
      {"+/8=", true, {0xFB, 0xFF}},
      {"", true, {}},
      {"YQ=", false, {}},
      {"Y Q==", false, {}},
      {"Y", false, {}},
      {"YWJjY", false, {}},
      {"Y===", false, {}},
      {"YQ==YQ==", false, {}},
      {"YW=j", false, {}},
      {"YQ\xC3\xA9", false, {}},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> out;
    EXPECT_EQ(plat::base64Decode(c.text, out), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(out, c.bytes) << c.text;
    }
  }
}

}  // namespace
