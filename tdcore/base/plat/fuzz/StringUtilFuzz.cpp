// Fuzzes the string utilities that read text: $-expansion agrees with a
// reference of its rules; percent-encoding round-trips and decoding agrees
// with a reference; path normalising, parent and base name agree with a
// reference of the path rules and normalising is idempotent; the tokenisers
// give back the text they cut; word wrapping only moves blanks and line
// feeds; and the small label and file-name helpers keep their rules.
#include <fuzzer/FuzzedDataProvider.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <strings.h>
#include <vector>

#include "plat/DString.h"
#include "plat/Exception.h"
#include "plat/PathText.h"
#include "plat/StrUtil.h"
#include "plat/Utf8.h"
#include "plat/fuzz/FuzzSupport.h"

namespace {

// ---- $-expansion

// The expansion by the rules, or nothing when strict refuses a name.
std::optional<std::string> refExpand(const std::string& text, const plat::DString::NameMap* names, bool strict,
                                     bool useEnvironment) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '$') {
      out += text[i++];
      continue;
    }
    i++;
    std::string name;
    bool braced = false;
    // A braced name runs to the next '}', so it may hold any character, as "x y" does; with no '}'
    // the rest of the text is the name.
    if (i < text.size() && text[i] == '{') {
      braced = true;
      size_t close = text.find('}', i + 1);
      name = text.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
      i = close == std::string::npos ? text.size() : close + 1;
    } else {
      // Unbraced names are letters, digits and '_' only: "$A-b" reads "A" and keeps "-b".
      size_t start = i;
      while (i < text.size() && (isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_'))
        i++;
      name = text.substr(start, i - start);
      // "$$" writes one literal '$' without a lookup, while "${$}" looks "$" up and can give
      // "dollar".
      if (name.empty() && i < text.size() && text[i] == '$') {
        name = "$";
        i++;
      }
    }
    if (!braced && name == "$") {
      out += '$';
      continue;
    }
    // A '$' with no name, as in "$-" or at the end, is dropped, but "${}" writes a '$'.
    if (name.empty()) {
      if (braced)
        out += '$';
      continue;
    }
    // The map comes before the environment; non-strict drops an unknown name, so "x$NOPE" gives
    // "x", while strict refuses the whole text.
    if (names) {
      auto it = names->find(name);
      if (it != names->end()) {
        out += it->second;
        continue;
      }
    }
    if (useEnvironment) {
      if (const char* value = getenv(name.c_str())) {
        out += value;
        continue;
      }
    }
    if (strict)
      return std::nullopt;
  }
  return out;
}

// The three low bits of mode choose strict, the environment and the map, so all eight combinations
// are checked.
void checkExpand(const std::string& text) {
  plat::DString::NameMap names = {{"HOME", "/home/fuzz"}, {"A", "[a]"}, {"$", "dollar"}, {"", "empty"},
                                  {"x y", "spaced"}};
  for (int mode = 0; mode < 8; mode++) {
    bool strict = mode & 1, useEnv = mode & 2;
    const plat::DString::NameMap* map = (mode & 4) ? &names : nullptr;
    std::optional<std::string> expected = refExpand(text, map, strict, useEnv);
    try {
      plat::DString got = plat::DString::expandVars(text.c_str(), map, strict, useEnv);
      if (!expected || *expected != got.c_str()) {
        fprintf(stderr, "expandVars('%s', mode %d) gave '%s', expected %s\n", text.c_str(), mode, got.c_str(),
                expected ? expected->c_str() : "an error");
        abort();
      }
    } catch (const plat::Exception& e) {
      FUZZ_CHECK(!expected);
      FUZZ_CHECK(strncmp(e.message(), "unknown environment variable: ", 30) == 0);
    }
  }
}

// ---- Percent-encoding

std::optional<std::string> refDecode(const std::string& text, bool plusIsSpace) {
  std::string out;
  for (size_t i = 0; i < text.size(); i++) {
    // A '%' needs two hex digits after it, so "%4" at the end or "%G1" is refused, as is "%00",
    // whose NUL would end the C string; "a%41+" with plusIsSpace gives "aA ".
    if (text[i] == '%') {
      if (i + 2 >= text.size() || !isxdigit(static_cast<unsigned char>(text[i + 1])) ||
          !isxdigit(static_cast<unsigned char>(text[i + 2])))
        return std::nullopt;
      int value = static_cast<int>(strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
      if (value == 0)
        return std::nullopt;  // would cut the text
      out += static_cast<char>(value);
      i += 2;
    } else if (text[i] == '+' && plusIsSpace) {
      out += ' ';
    } else {
      out += text[i];
    }
  }
  return out;
}

void checkPercent(const std::string& text) {
  for (bool high : {false, true}) {
    // Since '+' is never left raw, both decoding modes must give the text back.
    plat::String encoded = plat::urlEncode(text.c_str(), high);
    for (const char* p = encoded.c_str(); *p; p++) {
      unsigned char c = static_cast<unsigned char>(*p);
      FUZZ_CHECK(isalnum(c) || strchr("*-._%", c) || (!high && c >= 0x80));
    }
    for (bool plus : {false, true}) {
      plat::String decoded = plat::urlDecode(encoded.c_str(), plus);
      FUZZ_CHECK(strcmp(decoded.c_str(), text.c_str()) == 0);
    }
  }
  // Any error must come exactly where the reference refuses.
  for (bool plus : {false, true}) {
    std::optional<std::string> expected = refDecode(text, plus);
    try {
      plat::String decoded = plat::urlDecode(text.c_str(), plus);
      FUZZ_CHECK(expected && *expected == decoded.c_str());
    } catch (const plat::Exception& e) {
      FUZZ_CHECK(!expected);
      FUZZ_CHECK(strcmp(e.message(), "Bad percent encoding") == 0);
    }
  }
}

// ---- Paths

std::vector<std::string> refComponents(const std::string& path) {
  // Empty and "." components go and ".." removes the last real one; with none to remove it is kept
  // in a relative path and dropped in an absolute one: "a/../../b" gives "..", "b" and "/../b"
  // gives "b".
  bool absolute = !path.empty() && path[0] == '/';
  std::vector<std::string> parts;
  size_t i = 0;
  // <= so the text after the last slash is read; an empty path yields one empty component, which
  // is skipped.
  while (i <= path.size()) {
    size_t slash = path.find('/', i);
    if (slash == std::string::npos)
      slash = path.size();
    std::string c = path.substr(i, slash - i);
    i = slash + 1;
    if (c.empty() || c == ".")
      continue;
    if (c == "..") {
      if (!parts.empty() && parts.back() != "..")
        parts.pop_back();
      else if (!absolute)
        parts.push_back("..");
      continue;
    }
    parts.push_back(c);
  }
  return parts;
}

std::string join(bool absolute, const std::vector<std::string>& parts) {
  std::string out = absolute ? "/" : "";
  for (size_t k = 0; k < parts.size(); k++) {
    if (k)
      out += '/';
    out += parts[k];
  }
  return out.empty() ? "." : out;
}

void checkPath(const std::string& path) {
  bool absolute = !path.empty() && path[0] == '/';
  std::vector<std::string> parts = refComponents(path);
  std::string normal = join(absolute, parts);
  plat::String got = plat::pathNormalize(path.c_str());
  if (normal != got.c_str()) {
    fprintf(stderr, "pathNormalize('%s') gave '%s', expected '%s'\n", path.c_str(), got.c_str(), normal.c_str());
    abort();
  }
  FUZZ_CHECK(strcmp(plat::pathNormalize(got.c_str()).c_str(), got.c_str()) == 0);

  // Parent.
  std::string parent;
  // A relative path ending in ".." gets one more, "../.." giving "../../.."; with no parts the
  // parent is "/" or ".."; otherwise the last component goes, so "a/b" gives "a", "a" gives "."
  // and "/a" gives "/".
  if (!absolute && !parts.empty() && parts.back() == "..") {
    parent = normal + "/..";
  } else if (parts.empty()) {
    parent = absolute ? "/" : "..";
  } else {
    std::vector<std::string> up(parts.begin(), parts.end() - 1);
    parent = join(absolute, up);
  }
  plat::String gotParent = plat::pathParent(path.c_str());
  if (parent != gotParent.c_str()) {
    fprintf(stderr, "pathParent('%s') gave '%s', expected '%s'\n", path.c_str(), gotParent.c_str(), parent.c_str());
    abort();
  }

  // Base name.
  std::string base = parts.empty() ? (absolute ? "/" : ".") : parts.back() == ".." && !absolute ? "." : parts.back();
  // The base is the last component, "/" for the root and "." when a relative path has no parts or
  // ends in "..".
  FUZZ_CHECK(base == plat::pathBaseName(path.c_str()).c_str());
  // The suffix is the base's last two characters uppercased, so stripping must ignore case:
  // "file.tx" with "TX" gives "file.".
  std::string suffix = base.size() > 2 ? base.substr(base.size() - 2) : "";
  for (char& c : suffix)
    c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  if (!suffix.empty())
    FUZZ_CHECK(base.substr(0, base.size() - 2) == plat::pathBaseName(path.c_str(), suffix.c_str()).c_str());

  // Split.
  int dirEnd = -1, nameStart = -1;
  // Both offsets start at -1 so that leaving them unset fails, and they must lie within the
  // normalised text with dirEnd first.
  plat::String split = plat::pathSplit(path.c_str(), &dirEnd, &nameStart);
  FUZZ_CHECK(strcmp(split.c_str(), got.c_str()) == 0);
  FUZZ_CHECK(dirEnd >= 0 && nameStart >= dirEnd && nameStart <= static_cast<int>(normal.size()));

  FUZZ_CHECK(plat::pathIsAbsolute(path.c_str()) == absolute);
  FUZZ_CHECK(plat::pathIsNotRoot(path.c_str()) == !(absolute && path.find_first_not_of('/') == std::string::npos));
  FUZZ_CHECK(*plat::pathSkipRoot(path.c_str()) != '/');

  // One character out for each one in, with no control character, DEL or '/' left.
  plat::String safe = plat::makeSafeFileName(path.c_str(), '-');
  FUZZ_CHECK(strlen(safe.c_str()) == path.size());
  for (const char* p = safe.c_str(); *p; p++)
    FUZZ_CHECK(static_cast<unsigned char>(*p) >= 32 && *p != 127 && *p != '/');

  // CON, PRN, AUX or NUL in any case, alone or before '.', give 3; COM or LPT with a digit 1 to 9
  // give 4; anything else gives 0, so "nul.txt" gives 3 and "com10" gives 0.
  int reserved = plat::isReservedDeviceName(path.c_str());
  int expected = 0;
  for (const char* name : {"CON", "PRN", "AUX", "NUL"}) {
    if (strncasecmp(path.c_str(), name, 3) == 0 && (path.size() == 3 || path[3] == '.'))
      expected = 3;
  }
  for (const char* name : {"COM", "LPT"}) {
    if (strncasecmp(path.c_str(), name, 3) == 0 && path.size() >= 4 && path[3] >= '1' && path[3] <= '9' &&
        (path.size() == 4 || path[4] == '.'))
      expected = 4;
  }
  FUZZ_CHECK(reserved == expected);
}

// ---- Tokenisers

void checkTokens(const std::string& text, char delimiter, const std::string& separator) {
  // Each tokeniser runs with and without skipping empty tokens, each time on a fresh writable
  // copy.
  for (bool skip : {false, true}) {
    std::string copy = text;
    char* cursor = copy.data();
    std::vector<std::string> tokens;
    // A text of n characters has at most n+1 tokens, so this bound ends the loop even if cursor
    // never becomes null.
    while (cursor && tokens.size() <= text.size() + 1) {
      char* token = plat::strTok(cursor, delimiter, skip);
      if (!token)
        break;
      tokens.push_back(token);
    }
    std::string joined;
    for (size_t k = 0; k < tokens.size(); k++) {
      FUZZ_CHECK(tokens[k].find(delimiter) == std::string::npos);
      if (skip)
        FUZZ_CHECK(!tokens[k].empty());
      joined += (k ? std::string(1, delimiter) : "") + tokens[k];
    }
    // Without skipping, tokens joined by the delimiter give the text back: "a,,b" gives "a", "",
    // "b".
    if (!skip)
      FUZZ_CHECK(joined == text);

    if (!separator.empty()) {
      copy = text;
      cursor = copy.data();
      std::string rebuilt;
      int n = 0;
      while (cursor && n <= static_cast<int>(text.size()) + 1) {
        char* token = plat::strTokStr(cursor, separator.c_str(), skip);
        if (!token)
          break;
        rebuilt += (n++ ? separator : "") + std::string(token);
      }
      if (!skip)
        FUZZ_CHECK(rebuilt == text);
    }

    copy = text;
    cursor = copy.data();
    std::string delimiters = separator.empty() ? std::string(1, delimiter) : separator;
    std::string any;
    for (int k = 0; cursor && k <= static_cast<int>(text.size()) + 1; k++) {
      // Preset to 'x', so unless 'x' is a delimiter the call must set it to 0 at the end of the
      // text or to the delimiter that ended the token.
      char found = 'x';
      char* token = plat::strTokAny(cursor, delimiters.c_str(), &found, skip);
      if (!token)
        break;
      FUZZ_CHECK(strpbrk(token, delimiters.c_str()) == nullptr);
      FUZZ_CHECK(found == 0 || delimiters.find(found) != std::string::npos);
      any += token;
      if (!skip && found)
        any += found;
    }
    if (!skip)
      FUZZ_CHECK(any == text);
  }
  std::string copy = text;
  char* cursor = copy.data();
  // Cuts at the last delimiter: "a,b,c" leaves cursor at "a,b" and returns "c"; with no delimiter,
  // cursor becomes null and the whole text is returned.
  char* last = plat::strSplitLast(cursor, delimiter);
  size_t at = text.rfind(delimiter);
  if (at == std::string::npos) {
    FUZZ_CHECK(cursor == nullptr && text == last);
  } else {
    FUZZ_CHECK(text.substr(at + 1) == last && text.substr(0, at) == cursor);
  }
}

std::string withoutBlanks(const char* text) {
  std::string out;
  for (const char* p = text; *p; p++) {
    if (*p != ' ' && *p != '\n')
      out += *p;
  }
  return out;
}

void checkWrap(const std::string& text, int width, int indent) {
  plat::DString wrapped(text.c_str());
  wrapped.wordWrap(width, indent);
  // Wrapping may only add or remove spaces and line feeds, and must not break a valid UTF-8
  // sequence.
  FUZZ_CHECK(withoutBlanks(wrapped.c_str()) == withoutBlanks(text.c_str()));
  if (plat::isValidUtf8(text.c_str()))
    FUZZ_CHECK(plat::isValidUtf8(wrapped.c_str()));
}

void checkMnemonic(const std::string& text) {
  std::string copy = text;
  char* position = nullptr;
  uint32_t code = plat::extractMnemonic(copy.data(), &position);
  // Reference: every single '&' goes, "&&" leaves one.
  std::string expected;
  size_t mark = std::string::npos;
  // mark is where the first single '&' with a character after it lands in the edited text; a final
  // '&' is dropped with no mark: "&&a&bc" gives "&abc" with mark 2.
  for (size_t i = 0; i < text.size(); i++) {
    if (text[i] == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') {
        expected += '&';
        i++;
      } else if (i + 1 < text.size() && mark == std::string::npos) {
        mark = expected.size();
      }
      continue;
    }
    expected += text[i];
  }
  FUZZ_CHECK(expected == copy.c_str());
  // The accelerator is the character after the first single '&' (none when
  // that is not a valid character).
  if (mark == std::string::npos || code == 0) {
    FUZZ_CHECK(code == 0 && position == nullptr);
    if (mark != std::string::npos)
      FUZZ_CHECK(static_cast<unsigned char>(expected[mark]) >= 0x80);
  } else {
    // Otherwise position points into the edited copy at the mark, and an ASCII mark is its own
    // code.
    FUZZ_CHECK(position == copy.c_str() + mark);
    if (static_cast<unsigned char>(expected[mark]) < 0x80)
      FUZZ_CHECK(code == static_cast<unsigned char>(expected[mark]));
  }
}

void checkReplace(const std::string& text, const std::string& find, const std::string& with) {
  if (find.empty())
    return;
  std::string expected;
  // Matches go left to right without overlap and replacements are not rescanned: "aaa" with "aa"
  // replaced by "b" gives "ba".
  for (size_t i = 0; i < text.size();) {
    if (text.compare(i, find.size(), find) == 0) {
      expected += with;
      i += find.size();
    } else {
      expected += text[i++];
    }
  }
  // appendReplacingAll must keep the leading "<" and add after it.
  plat::DString out("<");
  out.appendReplacingAll(text.c_str(), find.c_str(), with.c_str());
  FUZZ_CHECK(std::string("<") + expected == out.c_str());
  plat::DString in(text.c_str());
  in.replaceAll(find.c_str(), with.c_str());
  FUZZ_CHECK(expected == in.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A variable that is surely set, so environment lookups can hit; the 1 overwrites any earlier
  // value.
  setenv("TD_FUZZ_VAR", "from the environment", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  std::string text = input.ConsumeRandomLengthString(200);
  // Cut at the first NUL, as the utilities read C strings; the other two texts are cut the same
  // way.
  text = text.c_str();
  std::string other = input.ConsumeRandomLengthString(8);
  other = other.c_str();
  std::string with = input.ConsumeRandomLengthString(8);
  with = with.c_str();
  char delimiter = input.ConsumeIntegral<char>();
  if (delimiter == '\0')
    delimiter = ',';
  int width = input.ConsumeIntegralInRange<int>(-2, 90);
  int indent = input.ConsumeIntegralInRange<int>(0, 20);

  checkExpand(text);
  checkPercent(text);
  checkPath(text);
  checkTokens(text, delimiter, other);
  checkWrap(text, width, indent);
  checkMnemonic(text);
  checkReplace(text, other, with);
  return 0;
}
