// The strict JSON reader (64-bit integers, valid UTF-8 strings without U+0000,
// unique member names, at most 33 levels of nesting) and Base64 decoding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "plat/JsonValue.h"
#include "plat/String.h"
#include "rdr/MemInStream.h"

namespace rdr {
class InStream;
}

namespace plat {

class JsonReader {
public:
  // Reads from a stream; stops after the value.
  explicit JsonReader(rdr::InStream& in, bool integersOnly = false);
  // Reads from a byte buffer that stays alive; bytes after the value (other
  // than white space) are an error.
  JsonReader(const void* data, size_t length, bool integersOnly = false);
  JsonReader(const JsonReader&) = delete;
  JsonReader& operator=(const JsonReader&) = delete;

  int line() const { return line_; }

private:
  friend JsonValuePtr parseJson(JsonReader& reader, const char* contentType);

  JsonValuePtr readValue(int depth);
  JsonValuePtr readObject(int depth);
  JsonValuePtr readArray(int depth);
  JsonValuePtr readString();
  JsonValuePtr readNumber();
  uint32_t readUnicodeEscape();
  int readHex4();
  void skipWhiteSpace();
  // The next byte without consuming it; -1 at the end of the stream.
  int peekOrEnd();
  // The next byte without consuming it; the end of the stream throws.
  int peek();
  [[noreturn]] void fail(const char* message);

  rdr::InStream* in_;
  rdr::MemInStream mem_;
  int line_ = 0;
  bool integersOnly_;
};

// Reads one value; throws JsonException ("%s at line %d", or "Unknown
// Content-Type '%s'" for a content type other than JSON in UTF-8).
JsonValuePtr parseJson(JsonReader& reader, const char* contentType = nullptr);

// The value read from the bytes and written back, or "<not JSON-encoded data: %s>".
String formatJson(const void* data, size_t length, const char* contentType, bool integersOnly);

// Standard or URL-safe Base64 without white space; '=' padding optional.
bool base64Decode(const char* text, std::vector<uint8_t>& out);

}  // namespace plat
