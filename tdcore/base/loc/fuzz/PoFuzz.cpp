// Fuzzes translation files and the expansion of translated texts: any bytes
// read as a .po source give entries of valid UTF-8 with a non-empty msgid, or
// reported errors; entries written as a .po file (with escapes, continued
// strings, comments and a header) read back to the same entries; a quoted
// string decodes to what was quoted; and formatArgs expands any text with any
// arguments without fault.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "loc/ArgList.h"
#include "loc/PoFile.h"
#include "plat/Exception.h"
#include "plat/LogSrc.h"
#include "plat/Utf8.h"
#include "plat/fuzz/FuzzSupport.h"
#include "rdr/MemInStream.h"

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

class Collector : public loc::PoReader {
public:
  Entries entries;
  int errors = 0;
  int repairs = 0;

protected:
  void entry(const char* msgid, const char* msgstr) override {
    FUZZ_CHECK(*msgid);
    FUZZ_CHECK(plat::isValidUtf8(msgid));
    FUZZ_CHECK(plat::isValidUtf8(msgstr));
    entries.emplace_back(msgid, msgstr);
  }
  void badUtf8(int lineNo) override {
    FUZZ_CHECK(lineNo > 0);
    repairs++;
  }
  void syntaxError(int lineNo, const char* message) override {
    FUZZ_CHECK(lineNo >= 0);
    FUZZ_CHECK(*message);
    errors++;
  }
};

// The .po form of a text, quoted.
std::string quote(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\a': out += "\\a"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\v': out += "\\v"; break;
      default: out += c;
    }
  }
  return out + "\"";
}

// A text of valid UTF-8 without NUL.
std::string takeText(FuzzedDataProvider& input, size_t max) {
  std::string raw = input.ConsumeRandomLengthString(max);
  return plat::utf8Sanitize(raw.c_str()).c_str();
}

void roundTrip(FuzzedDataProvider& input) {
  Entries written;
  std::string file = "# header comment\nmsgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n";
  while (input.remaining_bytes() > 0 && written.size() < 8) {
    std::string msgid = takeText(input, 40);
    std::string msgstr = takeText(input, 60);
    // Each string may be split over continuation lines.
    size_t cut = msgid.empty() ? 0 : input.ConsumeIntegralInRange<size_t>(0, msgid.size());
    // A cut inside a character would leave half of it on each line, which
    // is fine for the reader but not valid UTF-8 per line: cut on a start byte.
    while (cut > 0 && cut < msgid.size() && (static_cast<unsigned char>(msgid[cut]) & 0xC0) == 0x80)
      cut--;
    file += "\n";
    if (input.ConsumeBool()) {
      std::string comment = takeText(input, 20);
      for (char& c : comment) {
        if (c == '\n' || c == '\r')
          c = ' ';
      }
      file += "#: " + comment + "\n";
    }
    file += "msgid " + quote(msgid.substr(0, cut)) + "\n";
    if (cut < msgid.size())
      file += quote(msgid.substr(cut)) + "\n";
    file += "msgstr " + quote(msgstr) + "\n";
    if (input.ConsumeBool())
      file += quote("") + "\n";
    if (!msgid.empty())
      written.emplace_back(msgid, msgstr);
  }
  rdr::MemInStream stream(file.data(), file.size());
  Collector reader;
  reader.read(stream);
  if (reader.entries != written || reader.errors != 0) {
    fprintf(stderr, "file:\n%s\n", file.c_str());
    abort();
  }

  // One quoted string on its own.
  std::string text = takeText(input, 100);
  plat::DString decoded("before:");
  loc::parsePoString(quote(text).c_str(), decoded);
  FUZZ_CHECK(std::string(decoded.c_str()) == "before:" + text);
}

void expand(const std::string& text, FuzzedDataProvider& input) {
  std::string a = input.ConsumeRandomLengthString(20);
  std::string b = input.ConsumeRandomLengthString(20);
  a = a.c_str();
  b = b.c_str();
  int32_t s = input.ConsumeIntegral<int32_t>();
  uint32_t u = input.ConsumeIntegral<uint32_t>();
  loc::ArgList lists[] = {loc::ArgList(), loc::ArgList(a), loc::ArgList(s), loc::ArgList(u),
                          loc::ArgList(a, s, u, b)};
  for (const loc::ArgList& args : lists) {
    plat::String out = loc::formatArgs(text.c_str(), args);
    FUZZ_CHECK(out);
    if (!strchr(text.c_str(), '%'))
      FUZZ_CHECK(strcmp(out.c_str(), text.c_str()) == 0);
    if (plat::isValidUtf8(text.c_str()) && plat::isValidUtf8(a.c_str()) && plat::isValidUtf8(b.c_str()))
      FUZZ_CHECK(plat::isValidUtf8(out.c_str()));
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Malformed texts are logged; the log goes nowhere.
  fuzz::quietLogging();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Any bytes as a source (an exact-size copy, so that any read past the end
  // is caught).
  std::vector<uint8_t> bytes(data, data + size);
  rdr::MemInStream stream(bytes.data(), bytes.size());
  Collector reader;
  reader.read(stream);
  // Any line on its own as a quoted string.
  std::string text = fuzz::textUpToNul(data, size);
  plat::DString decoded;
  try {
    loc::parsePoString(text.c_str(), decoded);
  } catch (const plat::Exception&) {
    FUZZ_CHECK(decoded.empty());
  }
  FuzzedDataProvider input(data, size);
  expand(text, input);
  roundTrip(input);
  return 0;
}
