// Fuzzes the UTF-8 utilities, UUID texts and the wildcard matcher: validity
// agrees with an independent decoder of the rules; repair gives valid text
// (and leaves valid text alone); printable copies hold no control bytes;
// Latin-1 and code points convert both ways; UUIDs and UUID sets written read
// back the same; and the matcher agrees with a reference matcher.
#include <fuzzer/FuzzedDataProvider.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "plat/Exception.h"
#include "plat/Utf8.h"
#include "plat/fuzz/FuzzSupport.h"

namespace {

// The code point of the sequence at s[i] (length in `len`), or -1 with len 1.
int refDecode(const std::string& s, size_t i, size_t& len) {
  // Lead bytes 0xF0–0xF7 start four-byte sequences, 0xE0–0xEF three and 0xC0–0xDF two;
  // continuation bytes (0x80–0xBF) and 0xF8–0xFF get n = 0 and are refused. 0xC0 and 0xC1 pass
  // this step and are refused later as overlong.
  unsigned char b = static_cast<unsigned char>(s[i]);
  len = 1;
  if (b < 0x80)
    return b;
  int n = b >= 0xF0 && b < 0xF8 ? 4 : b >= 0xE0 && b < 0xF0 ? 3 : b >= 0xC0 && b < 0xE0 ? 2 : 0;
  // A sequence cut short by the end of the string is refused, so a lone 0xE2 as the last byte
  // gives -1.
  if (n == 0 || i + n > s.size())
    return -1;
  // 0x7F >> n keeps the payload bits of the lead: 0x1F (five bits) for n = 2, 0x0F for 3, 0x07 for
  // 4.
  uint32_t cp = b & (0x7F >> n);
  for (int k = 1; k < n; k++) {
    unsigned char c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80)
      return -1;
    cp = (cp << 6) | (c & 0x3F);
  }
  // The smallest code point each length may carry; C0 80 decodes to 0, below 0x80, so it is
  // refused as overlong.
  static const uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
  // Beyond the overlong check, this refuses values past 0x10FFFF, surrogates, the noncharacters
  // FDD0–FDEF and every code point ending in FFFE or FFFF in any plane (0x1FFFF has low bits
  // 0xFFFF).
  if (cp < minimum[n] || cp >= 0x110000 || (cp >= 0xD800 && cp <= 0xDFFF) || (cp >= 0xFDD0 && cp <= 0xFDEF) ||
      (cp & 0xFFFE) == 0xFFFE)
    return -1;
  // `len` is set to the sequence length only on success, so a refused byte always reports length
  // 1.
  len = static_cast<size_t>(n);
  return static_cast<int>(cp);
}

// Walks the text sequence by sequence and stops at the first refusal; an empty string counts as
// valid.
bool refValid(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    size_t len;
    if (refDecode(s, i, len) < 0)
      return false;
    i += len;
  }
  return true;
}

void checkText(const std::string& bytes) {
  // `bytes` may hold NULs: the bounded forms see all of it, the others stop
  // at the first NUL.
  const char* begin = bytes.data();
  const char* end = begin + bytes.size();
  // Built from c_str(), so `text` ends at the first NUL of `bytes`.
  std::string text = bytes.c_str();
  bool valid = refValid(bytes);
  FUZZ_CHECK(plat::isValidUtf8(begin, end) == valid);
  FUZZ_CHECK(plat::isValidUtf8(text.c_str()) == refValid(text));

  // Decoding sequence by sequence.
  for (size_t i = 0; i < bytes.size(); i++) {
    unsigned char lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80)
      continue;
    size_t len;
    int expected = refDecode(bytes, i, len);
    const char* cursor = begin + i + 1;
    // The count passed includes the lead byte. On success the cursor must stand just past the
    // whole sequence; in every case it must stay between the byte after the lead and the end of
    // the input.
    int cp = plat::utf8DecodeTail(lead, cursor, static_cast<int>(bytes.size() - i));
    FUZZ_CHECK(cp == expected);
    if (cp >= 0)
      FUZZ_CHECK(cursor == begin + i + len);
    FUZZ_CHECK(cursor >= begin + i + 1 && cursor <= end);
  }

  // Repair.
  plat::String clean = plat::utf8Sanitize(begin, end);
  FUZZ_CHECK(plat::isValidUtf8(clean.c_str()));
  // Valid input is returned unchanged, but only when no NUL cut `text` short, since the bounded
  // repair sees bytes past it.
  if (valid && text.size() == bytes.size())
    FUZZ_CHECK(strcmp(clean.c_str(), text.c_str()) == 0);
  // Limits of 1, 2 and 3 fall inside multi-byte characters. A cut repair must fit the limit, be a
  // prefix of the full repair and stay valid, so it may never end in half a character.
  for (int limit : {0, 1, 2, 3, 5, 8}) {
    plat::String cut = plat::utf8Sanitize(begin, end, limit);
    size_t n = strlen(cut.c_str());
    FUZZ_CHECK(n <= static_cast<size_t>(limit));
    FUZZ_CHECK(strncmp(cut.c_str(), clean.c_str(), n) == 0);
    FUZZ_CHECK(plat::isValidUtf8(cut.c_str()));
  }

  // Printable copies for the log.
  plat::String printable = plat::makePrintable(text.c_str(), '~');
  // Even from invalid input, the printable copy holds no byte below 0x20 and no 0x7F, and it is
  // valid UTF-8.
  for (const char* p = printable.c_str(); *p; p++) {
    unsigned char c = static_cast<unsigned char>(*p);
    FUZZ_CHECK(c >= 0x20 && c != 0x7F);
  }
  FUZZ_CHECK(plat::isValidUtf8(printable.c_str()));

  // Display width and character boundaries.
  FUZZ_CHECK(plat::utf8Width(text.c_str()) >= 0);
  // Starts and lengths include negative and far-too-large values. Both ends of the clamped range
  // must lie within the text and never on a continuation byte (bits 10xxxxxx).
  for (int start : {-3, 0, 1, 2, 5, 1000}) {
    for (int len : {-1, 0, 1, 3, 1000}) {
      int s = start, l = len;
      plat::utf8ClampRange(text.c_str(), s, &l);
      FUZZ_CHECK(s >= 0 && static_cast<size_t>(s) <= text.size());
      FUZZ_CHECK(l >= 0 && static_cast<size_t>(s + l) <= text.size());
      FUZZ_CHECK(s == static_cast<int>(text.size()) || (static_cast<unsigned char>(text[s]) & 0xC0) != 0x80);
      size_t stop = static_cast<size_t>(s + l);
      FUZZ_CHECK(stop == text.size() || (static_cast<unsigned char>(text[stop]) & 0xC0) != 0x80);
    }
  }
  // `i` runs to text.size() inclusive, so stepping back from the terminating NUL is tested too.
  // Each step moves back at least one byte (none at 0) and at most four.
  for (size_t i = 0; i <= text.size(); i++) {
    const char* cursor = text.c_str() + i;
    plat::utf8Back(cursor, text.c_str());
    FUZZ_CHECK(cursor >= text.c_str() && cursor <= text.c_str() + i);
    FUZZ_CHECK(i == 0 || cursor < text.c_str() + i);
    FUZZ_CHECK(text.c_str() + i - cursor <= 4);
  }

  // Latin-1: any bytes go to UTF-8 and back unchanged.
  int utf8Len = 0;
  plat::String utf8 = plat::latin1ToUtf8(text.c_str(), static_cast<int>(text.size()), &utf8Len);
  FUZZ_CHECK(utf8Len == static_cast<int>(strlen(utf8.c_str())));
  FUZZ_CHECK(plat::isValidUtf8(utf8.c_str()));
  int latinLen = 0;
  plat::String latin = plat::utf8ToLatin1(utf8.c_str(), -1, &latinLen);
  FUZZ_CHECK(latinLen == static_cast<int>(text.size()));
  FUZZ_CHECK(memcmp(latin.c_str(), text.c_str(), text.size()) == 0);
  // For the buffer forms only bounds are checked going down, since arbitrary text need not be
  // Latin-1; going up must give the same length as latin1ToUtf8.
  plat::Latin1Buf buf = plat::utf8ToLatin1Buf(static_cast<int>(text.size()), text.c_str());
  FUZZ_CHECK(buf.length >= 0 && buf.length <= static_cast<int>(text.size()));
  plat::Latin1Buf up = plat::latin1ToUtf8Buf(static_cast<int>(text.size()), text.c_str());
  FUZZ_CHECK(up.length == utf8Len);
}

void checkCodePoint(uint32_t cp) {
  char buf[8] = {};
  char* cursor = buf;
  try {
    plat::utf8Encode(cp, cursor);
    // Reaching this line means the encoder did not throw, which it may do only above 0x10FFFF.
    // Surrogates and noncharacters still encode, and the tail decoder must then refuse them just
    // as refDecode does.
    FUZZ_CHECK(cp <= 0x10FFFF);
  } catch (const plat::Exception& e) {
    FUZZ_CHECK(cp > 0x10FFFF);
    FUZZ_CHECK(strcmp(e.message(), "Unicode out of range") == 0);
    return;
  }
  std::string encoded(buf, cursor);
  FUZZ_CHECK(!encoded.empty() && encoded.size() <= 4);
  size_t len;
  int expected = refDecode(encoded, 0, len);
  // ASCII encodes as the single byte itself and has no tail to decode.
  if (cp < 0x80) {
    FUZZ_CHECK(encoded.size() == 1 && static_cast<unsigned char>(encoded[0]) == cp);
    return;
  }
  const char* p = buf + 1;
  int decoded = plat::utf8DecodeTail(static_cast<unsigned char>(buf[0]), p, static_cast<int>(encoded.size()));
  FUZZ_CHECK(decoded == expected);
  if (decoded >= 0)
    FUZZ_CHECK(static_cast<uint32_t>(decoded) == cp && p == cursor);
}

// The plain and throwing parsers must agree: both accept and yield the same UUID, or the throwing
// one fails with the "Invalid Uuid '" prefix.
void checkUuid(const std::string& text) {
  plat::Uuid uuid;
  bool ok = plat::parseUuid(uuid, text.c_str());
  try {
    plat::Uuid thrown;
    plat::parseUuidOrThrow(thrown, text.c_str());
    FUZZ_CHECK(ok && thrown == uuid);
  } catch (const plat::Exception& e) {
    FUZZ_CHECK(!ok);
    FUZZ_CHECK(strncmp(e.message(), "Invalid Uuid '", 14) == 0);
  }
  if (ok) {
    // A UUID written either way, as 32 characters or as 36 with dashes, must parse back to itself.
    for (bool dashed : {false, true}) {
      plat::String written = plat::uuidToString(uuid, dashed);
      FUZZ_CHECK(strlen(written.c_str()) == (dashed ? 36u : 32u));
      plat::Uuid back;
      FUZZ_CHECK(plat::parseUuid(back, written.c_str()));
      FUZZ_CHECK(back == uuid);
    }
  }
  // Whatever set parses must write and parse back equal; a refused set must fail with the same
  // message prefix as a single UUID.
  try {
    plat::UuidSet set = plat::parseUuidSet(text.c_str());
    plat::String written = plat::uuidSetToString(set);
    FUZZ_CHECK(plat::parseUuidSet(written.c_str()) == set);
  } catch (const plat::Exception& e) {
    FUZZ_CHECK(strncmp(e.message(), "Invalid Uuid '", 14) == 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  // The input splits, in this order, into a pattern of up to 24 bytes cut at its first NUL, a code
  // point, an error number and the remaining bytes as text.
  std::string pattern = input.ConsumeRandomLengthString(24);
  pattern = pattern.c_str();
  uint32_t cp = input.ConsumeIntegral<uint32_t>();
  int err = input.ConsumeIntegral<int>();
  std::vector<uint8_t> rest = input.ConsumeRemainingBytes<uint8_t>();
  std::string bytes(rest.begin(), rest.end());
  checkText(bytes);
  checkCodePoint(cp);
  // Keeping the low 21 bits gives values up to 0x1FFFFF, so about 0x110000 / 0x200000 ≈ 53% of
  // these land in range.
  checkCodePoint(cp & 0x1FFFFF);
  checkUuid(bytes.c_str());

  std::string text = bytes.c_str();
  if (text.size() <= 200) {
    // The matcher must give the reference matcher's answer in both the case-blind and the
    // case-sensitive mode.
    for (bool caseSensitive : {false, true})
      FUZZ_CHECK(plat::globMatch(pattern.c_str(), text.c_str(), caseSensitive) ==
            fuzz::globReference(pattern.c_str(), text.c_str(), caseSensitive));
  }
  char buf[64];
  // When strerrorText reports success the 64-byte buffer must hold a NUL; when it fails the buffer
  // must be left empty.
  if (plat::strerrorText(err, buf, sizeof buf))
    FUZZ_CHECK(memchr(buf, '\0', sizeof buf) != nullptr);
  else
    FUZZ_CHECK(buf[0] == '\0');
  return 0;
}
