// Fuzzes command-line quoting and splitting and hex text: splitting any text
// is safe; arguments quoted and split again come back unchanged (through both
// quoting forms); hex text that decodes encodes back to the same digits, and
// bytes encoded decode back to the same bytes.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "plat/CmdLine.h"
#include "plat/DString.h"
#include "plat/Exception.h"
#include "plat/Hex.h"
#include "plat/fuzz/FuzzSupport.h"

namespace {

void quoting(FuzzedDataProvider& input) {
  std::vector<std::string> args;
  while (input.remaining_bytes() > 0 && args.size() < 12) {
    std::string arg = input.ConsumeRandomLengthString(48);
    args.push_back(arg.c_str());
  }
  std::string line;
  plat::DString dline;
  for (const std::string& a : args) {
    plat::appendQuotedArg(line, a.c_str());
    plat::appendQuotedArg(dline, a.c_str());
  }
  FUZZ_CHECK(line == dline.c_str());
  std::vector<std::string> split;
  plat::splitArgs(split, line.c_str());
  FUZZ_CHECK(split == args);
  // Splitting appends to what the list holds.
  plat::splitArgs(split, line.c_str());
  FUZZ_CHECK(split.size() == 2 * args.size());
}

void hex(const std::string& text) {
  // Arbitrary text as hex digits.
  plat::MBuf<unsigned char> buf;
  bool whole = plat::hexToBin(text.c_str(), buf);
  bool thrown = false;
  try {
    plat::MBuf<unsigned char> other = plat::hexToBuf(text.c_str());
    FUZZ_CHECK(other.length() == buf.length() || !whole);
  } catch (const plat::Exception& e) {
    thrown = true;
    FUZZ_CHECK(strcmp(e.message(), "Bad hex string") == 0);
  }
  FUZZ_CHECK(thrown == !whole);
  if (whole) {
    FUZZ_CHECK(buf.length() * 2 == static_cast<int>(text.size()));
    plat::String back = plat::binToHex(buf);
    FUZZ_CHECK(strcasecmp(back.c_str(), text.c_str()) == 0);
  }
  // A count of bytes from the start of the text.
  int count = static_cast<int>(text.size() / 2);
  std::vector<unsigned char> bytes(static_cast<size_t>(count) + 1);
  bool prefix = plat::hexToBin(text.c_str(), count, bytes.data());
  FUZZ_CHECK(prefix == (whole || (text.size() % 2 == 1 && strspn(text.c_str(), "0123456789abcdefABCDEF") >= text.size() - 1)));

  // Any bytes encode to lower-case digits that decode to them again.
  plat::String digits = plat::binToHex(static_cast<int>(text.size()),
                                       reinterpret_cast<const unsigned char*>(text.data()));
  FUZZ_CHECK(strlen(digits.c_str()) == 2 * text.size());
  FUZZ_CHECK(strspn(digits.c_str(), "0123456789abcdef") == 2 * text.size());
  plat::MBuf<unsigned char> decoded = plat::hexToBuf(digits.c_str());
  FUZZ_CHECK(decoded.length() == static_cast<int>(text.size()));
  FUZZ_CHECK(text.empty() || memcmp(decoded.data(), text.data(), text.size()) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text = fuzz::textUpToNul(data, size);
  // Any text splits without fault.
  std::vector<std::string> any;
  plat::splitArgs(any, text.c_str());
  for (const std::string& a : any)
    FUZZ_CHECK(a.find('\0') == std::string::npos);
  hex(text);
  FuzzedDataProvider input(data, size);
  quoting(input);
  return 0;
}
