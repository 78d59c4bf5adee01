/*
 * Parses one JSON value by recursive descent over an rdr::InStream, either the caller's or the
 * reader's own memory stream over a buffer. readValue looks at the first non-blank byte and passes
 * control to the object, array, string, number or literal reader, and objects and arrays call it
 * again with depth plus one. skipWhiteSpace also keeps the line count that fail reports. parseJson
 * is the entry point; base64Decode stands apart from the reader.
 */
#include "plat/JsonReader.h"

#include <strings.h>

#include <cctype>
#include <cstring>
#include <string>

#include "plat/Utf8.h"
#include "rdr/Exceptions.h"
#include "rdr/InStream.h"

namespace plat {

namespace {

// readValue refuses depth 33 or more and the top value is depth 0, so 33 '[' may nest but a 34th
// fails.
constexpr int kMaxDepth = 33;

bool isJsonBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string trimLower(std::string s) {
  size_t b = 0, e = s.size();
  while (b < e && isJsonBlank(static_cast<unsigned char>(s[b])))
    ++b;
  while (e > b && isJsonBlank(static_cast<unsigned char>(s[e - 1])))
    --e;
  s = s.substr(b, e - b);
  for (char& c : s)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

JsonReader::JsonReader(rdr::InStream& in, bool integersOnly)
    : in_(&in), mem_(nullptr, 0), integersOnly_(integersOnly) {}

JsonReader::JsonReader(const void* data, size_t length, bool integersOnly)
    : in_(&mem_), mem_(data, length), integersOnly_(integersOnly) {}

void JsonReader::fail(const char* message) {
  throw JsonException("%s at line %d", message, line_);
}

// Refills only when nothing is buffered; peekOrEnd catches the rdr::EndOfStream thrown at the end
// and returns -1.
int JsonReader::peek() {
  if (in_->nUnread() < 1)
    in_->check(true, 1);
  return *in_->getPtr();
}

int JsonReader::peekOrEnd() {
  try {
    return peek();
  } catch (rdr::EndOfStream&) {
    return -1;
  }
}

void JsonReader::skipWhiteSpace() {
  for (;;) {
    int c = peekOrEnd();
    if (!isJsonBlank(c))
      return;
    if (c == '\n')
      ++line_;
    in_->advance(1);
  }
}

JsonValuePtr JsonReader::readValue(int depth) {
  if (depth >= kMaxDepth)
    fail("Unsupported nesting");
  skipWhiteSpace();
  int c = peek();
  switch (c) {
    case '[':
      return readArray(depth);
    case '{':
      return readObject(depth);
    case '"':
      return readString();
    case 't':
    case 'f':
    case 'n': {
      char word[6] = {};
      // Five bytes after 'f' and four otherwise, the length of the one literal each letter can
      // start; the zero fill of word terminates them, and any other spelling fails.
      in_->readBytes(word, c == 'f' ? 5 : 4);
      if (strcmp(word, "true") == 0)
        return std::make_shared<JsonBool>(true);
      if (strcmp(word, "false") == 0)
        return std::make_shared<JsonBool>(false);
      if (strcmp(word, "null") == 0)
        return std::make_shared<JsonNull>();
      fail("Bad value");
    }
    default:
      return readNumber();
  }
}

JsonValuePtr JsonReader::readObject(int depth) {
  if (in_->readU8() != '{')
    fail("Bad object");
  auto object = std::make_shared<JsonObject>();
  skipWhiteSpace();
  if (peek() == '}') {
    in_->advance(1);
    return object;
  }
  for (;;) {
    JsonValuePtr name = readString();
    skipWhiteSpace();
    if (in_->readU8() != ':')
      fail("Bad object");
    // key points into the string held by name, which stays alive through this iteration; the
    // member list stores its own copy.
    const char* key = name->asString().c_str();
    if (object->find(key) != object->end())
      fail("Unsupported object");
    skipWhiteSpace();
    JsonValuePtr value = readValue(depth + 1);
    object->members.emplace_back(String::copy(key), std::move(value));
    skipWhiteSpace();
    int c = in_->readU8();
    if (c == '}')
      return object;
    if (c != ',')
      fail("Bad object");
    skipWhiteSpace();
  }
}

JsonValuePtr JsonReader::readArray(int depth) {
  if (in_->readU8() != '[')
    fail("Bad array");
  auto array = std::make_shared<JsonArray>();
  skipWhiteSpace();
  if (peek() == ']') {
    in_->advance(1);
    return array;
  }
  for (;;) {
    array->elements.push_back(readValue(depth + 1));
    skipWhiteSpace();
    int c = in_->readU8();
    if (c == ']')
      return array;
    if (c != ',')
      fail("Bad array");
    skipWhiteSpace();
  }
}

int JsonReader::readHex4() {
  int value = 0;
  for (int i = 0; i < 4; ++i) {
    int c = in_->readU8();
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      return -1;
    value = value * 16 + d;
  }
  return value;
}

uint32_t JsonReader::readUnicodeEscape() {
  int h = readHex4();
  if (h < 0)
    fail("Bad string hex escape");
  if (h >= 0xDC00 && h <= 0xDFFF)
    fail("Illegal low surrogate");
  if (h == 0)
    fail("Unsupported string");
  if (h < 0xD800 || h > 0xDBFF)
    return static_cast<uint32_t>(h);
  if (in_->readU8() != '\\' || in_->readU8() != 'u')
    fail("Unterminated surrogate pair");
  int l = readHex4();
  if (l < 0xDC00 || l > 0xDFFF)
    fail("Unterminated surrogate pair");
  return 0x10000u + ((static_cast<uint32_t>(h & 0x3FF) << 10) | static_cast<uint32_t>(l & 0x3FF));
}

JsonValuePtr JsonReader::readString() {
  if (in_->readU8() != '"')
    fail("Bad string");
  std::string bytes;
  for (;;) {
    int c = in_->readU8();
    if (c == '"')
      break;
    if (c == '\\') {
      int e = in_->readU8();
      switch (e) {
        case '"':
        case '\\':
        case '/': bytes += static_cast<char>(e); break;
        case 'b': bytes += '\b'; break;
        case 'f': bytes += '\f'; break;
        case 'n': bytes += '\n'; break;
        case 'r': bytes += '\r'; break;
        case 't': bytes += '\t'; break;
        case 'u': {
          char buf[4];
          char* end = buf;
          utf8Encode(readUnicodeEscape(), end);
          bytes.append(buf, static_cast<size_t>(end - buf));
          break;
        }
        default:
          fail("Bad string");
      }
      continue;
    }
    if (c == 0)
      fail("Unsupported string");
    if (c < 32)
      fail("Bad string");
    bytes += static_cast<char>(c);
  }
  // Raw bytes are copied unchecked, so the whole decoded text, escapes included, is validated once
  // here.
  if (!isValidUtf8(bytes.c_str(), bytes.c_str() + bytes.size()))
    fail("Bad string");
  return std::make_shared<JsonString>(bytes.c_str());
}

JsonValuePtr JsonReader::readNumber() {
  bool negative = false;
  int c = in_->readU8();
  if (c == '-') {
    negative = true;
    c = in_->readU8();
    // A minus must be followed by 1 to 9, so "-0" is refused; a leading 0 takes no further digits,
    // so in "012" the "12" is left unread.
    if (c < '1' || c > '9')
      fail("Bad value");
  } else if (c < '0' || c > '9') {
    fail("Bad value");
  }
  // Accumulated unsigned, so the full signed range reads without overflow.
  const uint64_t limit = negative ? 9223372036854775808ULL : 9223372036854775807ULL;
  uint64_t value = static_cast<uint64_t>(c - '0');
  if (c != '0') {
    for (;;) {
      int d = peekOrEnd();
      if (d < '0' || d > '9')
        break;
      uint64_t digit = static_cast<uint64_t>(d - '0');
      // Checked before multiplying: with value 922337203685477580 and digit 8, the positive limit
      // gives (9223372036854775807 - 8) / 10 = 922337203685477579, so it fails, while the negative
      // limit gives 922337203685477580 and the value becomes 2^63.
      if (value > (limit - digit) / 10)
        fail("Unsupported number");
      value = value * 10 + digit;
      in_->advance(1);
    }
  }
  int d = peekOrEnd();
  if (d == '.' || d == 'e' || d == 'E') {
    if (integersOnly_)
      fail("Unsupported number");
    for (;;) {
      d = peekOrEnd();
      if (!((d >= '0' && d <= '9') || d == '.' || d == 'e' || d == 'E'))
        break;
      in_->advance(1);
    }
    value = 0;
  }
  int64_t result;
  // 2^63 has no positive int64_t, so it maps straight to INT64_MIN instead of being negated.
  if (!negative)
    result = static_cast<int64_t>(value);
  else if (value == 9223372036854775808ULL)
    result = INT64_MIN;
  else
    result = -static_cast<int64_t>(value);
  return std::make_shared<JsonNumber>(result);
}

JsonValuePtr parseJson(JsonReader& reader, const char* contentType) {
  // The exact text skips the parse; otherwise the media type before ';' must be application/json
  // after trimming and lowering, and a parameter, if any, exactly charset=utf-8:
  // "Application/JSON; Charset=UTF-8" passes, "application/json; charset=utf-8; x=y" does not.
  if (contentType && strcmp(contentType, "application/json") != 0) {
    std::string type(contentType);
    size_t semi = type.find(';');
    std::string media = trimLower(type.substr(0, semi));
    bool ok = media == "application/json";
    if (ok && semi != std::string::npos)
      ok = trimLower(type.substr(semi + 1)) == "charset=utf-8";
    if (!ok)
      throw JsonException("Unknown Content-Type '%s'", contentType);
  }
  JsonValuePtr value;
  try {
    value = reader.readValue(0);
  } catch (rdr::EndOfStream&) {
    reader.fail("Truncated JSON");
  }
  // Only a buffer reader checks what follows the value; a stream reader leaves the rest for its
  // caller.
  if (reader.in_ == &reader.mem_ && !reader.mem_.atEnd()) {
    reader.skipWhiteSpace();
    if (!reader.mem_.atEnd())
      reader.fail("Trailing bytes after JSON");
  }
  return value;
}

String formatJson(const void* data, size_t length, const char* contentType, bool integersOnly) {
  try {
    JsonReader reader(data, length, integersOnly);
    return parseJson(reader, contentType)->toString();
  } catch (Exception& e) {
    return String::format("<not JSON-encoded data: %s>", e.message());
  }
}

bool base64Decode(const char* text, std::vector<uint8_t>& out) {
  out.clear();
  if (!text)
    return false;
  size_t length = strlen(text);
  // One leftover character carries only six bits and can never end a group, whatever the padding.
  if (length % 4 == 1)
    return false;
  if (length == 0)
    return true;
  out.reserve((length + 3) / 4 * 3);
  uint32_t group = 0;
  int got = 0;
  size_t i = 0;
  for (; i < length; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    int v;
    // Both the standard and the URL-safe alphabet are accepted, even mixed in one text.
    if (c >= 'A' && c <= 'Z')
      v = c - 'A';
    else if (c >= 'a' && c <= 'z')
      v = c - 'a' + 26;
    else if (c >= '0' && c <= '9')
      v = c - '0' + 52;
    else if (c == '+' || c == '-')
      v = 62;
    else if (c == '/' || c == '_')
      v = 63;
    else if (c == '=')
      break;
    else
      return false;
    group = (group << 6) | static_cast<uint32_t>(v);
    if (++got == 4) {
      out.push_back(static_cast<uint8_t>(group >> 16));
      out.push_back(static_cast<uint8_t>(group >> 8));
      out.push_back(static_cast<uint8_t>(group));
      group = 0;
      got = 0;
    }
  }
  // At '=' got says how many characters the last group had; "TWE=" stops with got 3 and must have
  // exactly one '=' left.
  if (i < length) {
    // Padding: "==" after two characters, "=" after three, then the end.
    if (got == 2 && !(length - i == 2 && text[i + 1] == '='))
      return false;
    if (got == 3 && length - i != 1)
      return false;
    if (got < 2)
      return false;
  }
  if (got == 1)
    return false;
  // A partial group gives its whole bytes: "TWE" packs 19, 22 and 4 into 79236, and >> 10 and >> 2
  // give 77 and 97, "Ma".
  if (got == 2) {
    out.push_back(static_cast<uint8_t>(group >> 4));
  } else if (got == 3) {
    out.push_back(static_cast<uint8_t>(group >> 10));
    out.push_back(static_cast<uint8_t>(group >> 2));
  }
  return true;
}

}  // namespace plat
