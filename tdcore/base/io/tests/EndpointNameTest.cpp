/*
 * Tests the endpoint text helpers: URI splitting and its error keys, query parsing and writing,
 * percent decoding and escaping, host bracketing, localized error texts, and the parsing,
 * formatting and canonical forms of host-and-port names measured against a base port and range.
 * Most tests run tables of cases. text() turns possibly null strings into optionals so an absent
 * part and an empty one compare differently, and invalidKey turns an EndpointInvalid into its key
 * so expected failures are checked by key.
 */
#include "io/EndpointName.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "loc/LocaleSetter.h"

namespace {

// Expected parts of a parsed URI; null means the part is absent, which is not the same as an empty
// string.
struct Uri {
  const char* scheme;
  const char* user;
  const char* password;
  const char* host;
  const char* path;
  const char* query;
  const char* fragment;
};

std::optional<std::string> text(const plat::String& s) {
  return s ? std::optional<std::string>(s.get()) : std::nullopt;
}
std::optional<std::string> text(const char* s) { return s ? std::optional<std::string>(s) : std::nullopt; }

// The key of the EndpointInvalid that f throws, or "" when it throws none.
template <typename F>
std::string invalidKey(F&& f) {
  // Exceptions other than EndpointInvalid pass through and fail the test.
  try {
    f();
  } catch (const io::EndpointInvalid& e) {
    return e.key();
  }
  return "";
}

TEST(EndpointUri, SplitsIntoItsParts) {
  struct Case {
    const char* text;
    Uri expected;
  } cases[] = {
      {"Abc+1://u%20x:p@[::1]:80//a/b?x=1#f", {"abc+1", "u x", "p", "[::1]:80", "a/b", "x=1", "f"}},
      {"host:5/x", {nullptr, nullptr, nullptr, "host:5", "x", nullptr, nullptr}},
      {"vnc://host", {"vnc", nullptr, nullptr, "host", "", nullptr, nullptr}},
      {"vnc://host?", {"vnc", nullptr, nullptr, "host", "", "", nullptr}},
      {"vnc://host#frag", {"vnc", nullptr, nullptr, "host", "", nullptr, "frag"}},
      {"http://me@h/p#f?q", {"http", "me", nullptr, "h", "p", nullptr, "f?q"}},
      {"x://a:@h", {"x", "a", "", "h", "", nullptr, nullptr}},
      {"1a://h", {nullptr, nullptr, nullptr, "1a:", "h", nullptr, nullptr}},
      {"", {nullptr, nullptr, nullptr, "", "", nullptr, nullptr}},
      {"h/p/q/?a/b", {nullptr, nullptr, nullptr, "h", "p/q/", "a/b", nullptr}},
      {"h/%zz", {nullptr, nullptr, nullptr, "h", "%zz", nullptr, nullptr}},
      {"u%ff@h", {nullptr, "u\xef\xbf\xbd", nullptr, "h", "", nullptr, nullptr}},
  };
  // The table shows that the scheme is lowercased, leading slashes of the path are dropped, '#' is
  // split off before '?' is looked for (so "p#f?q" has no query), "1a" is not taken as a scheme
  // and ends up in the host, user and password are percent-decoded while a bad escape in the path
  // stays as written, and an empty text gives an empty host and path.
  for (const Case& c : cases) {
    io::EndpointUri uri;
    uri.parse(c.text);
    EXPECT_EQ(text(uri.scheme), text(c.expected.scheme)) << c.text;
    EXPECT_EQ(text(uri.user), text(c.expected.user)) << c.text;
    EXPECT_EQ(text(uri.password()), text(c.expected.password)) << c.text;
    EXPECT_EQ(text(uri.host), text(c.expected.host)) << c.text;
    EXPECT_EQ(text(uri.path), text(c.expected.path)) << c.text;
    EXPECT_EQ(text(uri.query), text(c.expected.query)) << c.text;
    EXPECT_EQ(text(uri.fragment), text(c.expected.fragment)) << c.text;
  }
}

// An extra colon in the user part is a general error; a truncated escape and an escaped NUL both
// get the escape key.
TEST(EndpointUri, BadTextIsRefusedWithItsReason) {
  struct Case {
    const char* text;
    const char* key;
  } cases[] = {
      {"a:b:c@h", "io_error_endpoint_general"},
      {"[::1", "io_error_endpoint_bracket"},
      {"x://u%2@h", "io_error_endpoint_badescape"},
      {"x://u:p%00@h", "io_error_endpoint_badescape"},
  };
  for (const Case& c : cases) {
    io::EndpointUri uri;
    EXPECT_EQ(invalidKey([&] { uri.parse(c.text); }), c.key) << c.text;
  }
}

TEST(EndpointUri, ParsingAgainReplacesEveryField) {
  io::EndpointUri uri;
  uri.parse("s://u:secret@h/p?q#f");
  EXPECT_STREQ(uri.password(), "secret");
  uri.parse("other");
  EXPECT_EQ(uri.password(), nullptr);
  EXPECT_FALSE(uri.scheme);
  EXPECT_FALSE(uri.query);
  EXPECT_STREQ(uri.host.get(), "other");
  // A null text clears every part, leaving host and path null rather than empty as the empty text
  // in the table does.
  uri.parse(nullptr);
  EXPECT_FALSE(uri.host);
  EXPECT_FALSE(uri.path);
}

TEST(EndpointUri, MoveAssignmentTakesEveryField) {
  io::EndpointUri from, to;
  from.parse("s://u:new@h:5/p?q#f");
  to.parse("t://v:old@g/");
  to = std::move(from);
  EXPECT_STREQ(to.scheme.get(), "s");
  EXPECT_STREQ(to.user.get(), "u");
  EXPECT_STREQ(to.password(), "new");
  EXPECT_STREQ(to.host.get(), "h:5");
  EXPECT_STREQ(to.path.get(), "p");
  EXPECT_STREQ(to.query.get(), "q");
  EXPECT_STREQ(to.fragment.get(), "f");
  EXPECT_EQ(from.password(), nullptr);
}

TEST(EndpointUri, PathAndQueryAndParametersAreWrittenBack) {
  io::EndpointUri uri;
  uri.parse("s://h//a/b?x=1");
  EXPECT_STREQ(uri.pathAndQuery().get(), "/a/b?x=1");
  uri.parse("s://h?");
  EXPECT_STREQ(uri.pathAndQuery().get(), "/");
  io::QueryParams params;
  params["b"] = "x y";
  params["a"] = "1&2";
  params[std::string("caf\xc3\xa9")] = std::nullopt;
  // Parameters come out in key order, '&' and space are percent-encoded, bytes of 0x80 and above
  // stay, and a key without a value is written without '='.
  EXPECT_STREQ(io::EndpointUri::pathWithParams("p", params).get(), "/p?a=1%262&b=x%20y&caf\xc3\xa9");
  EXPECT_STREQ(io::EndpointUri::pathWithParams("/p", {}).get(), "/p");
  // Round trip through the query parser.
  std::string written = io::EndpointUri::pathWithParams("p", {{"k", "v=w;z"}, {"n", "+"}}).c_str();
  // false keeps the written '+' from being read back as a space.
  io::QueryParams back = io::parseQuery(written.substr(written.find('?') + 1).c_str(), false);
  EXPECT_EQ(back, (io::QueryParams{{"k", "v=w;z"}, {"n", "+"}}));
}

TEST(ParseQuery, SplitsDecodesAndKeepsTheLastValue) {
  // Both ';' and '&' separate pairs, a later value for a key replaces the earlier one, and true
  // turns '+' into a space.
  io::QueryParams params = io::parseQuery("a=1;b=x+y&a=2", true);
  EXPECT_EQ(params, (io::QueryParams{{"a", "2"}, {"b", "x y"}}));
  EXPECT_EQ(io::parseQuery("b=x+y", false), (io::QueryParams{{"b", "x+y"}}));
  EXPECT_EQ(io::parseQuery("e=", false), (io::QueryParams{{"e", ""}}));
  // A null text is an empty map, whereas an empty text, a missing key or '=', and an empty pair
  // between or after separators are refused.
  EXPECT_TRUE(io::parseQuery(nullptr, false).empty());
  for (const char* bad : {"", "a", "=1", "a=1&", "a=1&&b=2"})
    EXPECT_EQ(invalidKey([&] { io::parseQuery(bad, true); }), "io_error_endpoint_general") << bad;
  EXPECT_EQ(invalidKey([] { io::parseQuery("a=%4", true); }), "io_error_endpoint_badescape");
}

TEST(DecodeComponent, DecodesAndRepairsUtf8) {
  EXPECT_STREQ(io::decodeComponent("a%20b+c", false).get(), "a b+c");
  EXPECT_STREQ(io::decodeComponent("a%20b+c", true).get(), "a b c");
  EXPECT_STREQ(io::decodeComponent("%C3%A9", false).get(), "\xc3\xa9");
  // An escape that is not valid UTF-8 is replaced rather than refused; malformed escapes and %00
  // throw.
  EXPECT_STREQ(io::decodeComponent("%FF", false).get(), "\xef\xbf\xbd");
  for (const char* bad : {"%", "%4", "%G0", "%00"})
    EXPECT_EQ(invalidKey([&] { io::decodeComponent(bad, false); }), "io_error_endpoint_badescape") << bad;
}

TEST(EndpointInvalid, CarriesTheTranslatedText) {
  // The message is chosen from the key in the locale active when the exception is built, so the
  // same key gives the German text once the German setter is in place.
  loc::LocaleSetter english("en");
  const struct {
    const char* key;
    const char* text;
  } kTexts[] = {
      {"io_error_endpoint_general", "Invalid endpoint"},
      {"io_error_endpoint_bracket", "Invalid endpoint: unmatched \"[\" in host"},
      {"io_error_endpoint_empty", "Invalid endpoint: empty host and/or port"},
      {"io_error_endpoint_badport", "Invalid endpoint: port not correctly specified"},
      {"io_error_endpoint_badescape", "Invalid endpoint: incorrect % escape"},
  };
  for (const auto& t : kTexts) {
    io::EndpointInvalid e(t.key);
    EXPECT_STREQ(e.message(), t.text);
    EXPECT_STREQ(e.typeName(), "EndpointInvalid");
  }
  loc::LocaleSetter german("de");
  EXPECT_STREQ(io::EndpointInvalid("io_error_endpoint_general").message(), "Ung\xc3\xbcltiger Endpunkt");
}

TEST(BracketHost, BracketsOnlyUnbracketedAddressesWithColons) {
  // Brackets are added to an unbracketed host containing colons and left off otherwise;
  // unbracketHost turns "[]" into an empty host and refuses an unclosed bracket.
  EXPECT_STREQ(io::bracketHost("fe80::1").get(), "[fe80::1]");
  EXPECT_STREQ(io::bracketHost("[::1]").get(), "[::1]");
  EXPECT_STREQ(io::bracketHost("host").get(), "host");
  EXPECT_STREQ(io::unbracketHost("[::1]").get(), "::1");
  EXPECT_STREQ(io::unbracketHost("host").get(), "host");
  EXPECT_STREQ(io::unbracketHost("[]").get(), "");
  EXPECT_EQ(invalidKey([] { io::unbracketHost("[::1"); }), "io_error_endpoint_bracket");
  EXPECT_EQ(invalidKey([] { io::unbracketHost("["); }), "io_error_endpoint_bracket");
}

// One row of the name table: when host is null the call must throw with key and leave host null,
// and port is not checked.
struct NameCase {
  const char* text;
  int basePort;
  int range;
  const char* host;  // null: refused with key
  int port;
  const char* key;
};

// With basePort 5900 and range 100, a single-colon number below the range is a display offset
// ("host:1" is 5901), one at or above it is the port itself ("host:100" is 100), and "::" gives a
// literal port. A missing port means basePort, a missing host means localhost, and basePort -1
// makes a port required. Range 0 reads a single-colon number as a port; "host:65000" with range
// 100000 becomes 70900, past 65535, and is refused.
TEST(EndpointName, ParsesDisplayAndPortForms) {
  const NameCase cases[] = {
      {"host:1", 5900, 100, "host", 5901, nullptr},
      {"host::5901", 5900, 100, "host", 5901, nullptr},
      {"host:100", 5900, 100, "host", 100, nullptr},
      {":0", 5900, 100, "localhost", 5900, nullptr},
      {"", 5900, 100, "localhost", 5900, nullptr},
      {"host:", 5900, 0, "host", 5900, nullptr},
      {"host", 5900, 0, "host", 5900, nullptr},
      {"[::1]:2", 5900, 100, "[::1]", 5902, nullptr},
      {"[::1]", 22, 0, "[::1]", 22, nullptr},
      {"h:3", -1, 100, "h", 3, nullptr},
      {"h:3", 5900, 0, "h", 3, nullptr},
      {"h::65535", -1, 0, "h", 65535, nullptr},
      {"host:0", -1, 0, nullptr, 0, "io_error_endpoint_badport"},
      {"host:65536", -1, 0, nullptr, 0, "io_error_endpoint_badport"},
      {"host", -1, 0, nullptr, 0, "io_error_endpoint_badport"},
      {"host:x", 5900, 100, nullptr, 0, "io_error_endpoint_badport"},
      {"host:-1", 5900, 100, nullptr, 0, "io_error_endpoint_badport"},
      {"host:+1", 5900, 100, nullptr, 0, "io_error_endpoint_badport"},
      {"host:1 ", 5900, 100, nullptr, 0, "io_error_endpoint_badport"},
      {"host::", 5900, 100, nullptr, 0, "io_error_endpoint_badport"},
      {"host:99999999999", 5900, 100, nullptr, 0, "io_error_endpoint_badport"},
      {"host:65000", 5900, 100000, nullptr, 0, "io_error_endpoint_badport"},
      {"", -1, 0, nullptr, 0, "io_error_endpoint_empty"},
      {"[]", 5900, 0, nullptr, 0, "io_error_endpoint_empty"},
      {"[::1", 5900, 0, nullptr, 0, "io_error_endpoint_bracket"},
      {"[::1]x", 5900, 0, nullptr, 0, "io_error_endpoint_general"},
      {"a]b", 5900, 0, nullptr, 0, "io_error_endpoint_general"},
      {"[a[b]", 5900, 0, nullptr, 0, "io_error_endpoint_general"},
  };
  for (const NameCase& c : cases) {
    plat::String host;
    // Port starts at -7 so a call that never writes it is noticed.
    int port = -7;
    std::string key = invalidKey([&] { io::parseEndpointName(c.text, &host, &port, c.basePort, c.range); });
    if (c.host) {
      EXPECT_EQ(key, "") << c.text;
      EXPECT_STREQ(host.get(), c.host) << c.text;
      EXPECT_EQ(port, c.port) << c.text;
    } else {
      EXPECT_EQ(key, c.key) << c.text;
      EXPECT_FALSE(host) << c.text;
    }
  }
}

TEST(EndpointName, WithoutAPortWantedOnlyTheHostIsRead) {
  plat::String host;
  // A null port pointer accepts a bare host and refuses text that names a port.
  io::parseEndpointName("h", &host, nullptr, -1, 0);
  EXPECT_STREQ(host.get(), "h");
  EXPECT_EQ(invalidKey([&] { io::parseEndpointName("h:1", &host, nullptr, 5900, 100); }),
            "io_error_endpoint_badport");
}

TEST(EndpointName, FormatsAndParsesBack) {
  // Ports inside [basePort, basePort + range) are written as a display offset and basePort itself
  // is left out; other ports follow "::", except that with range 0 and a real basePort a single
  // colon already means a port. With basePort -1 "::" is used, and a host with colons is
  // bracketed.
  const struct {
    const char* host;
    int port, basePort, range;
    const char* text;
  } cases[] = {
      {"host", 5901, 5900, 100, "host:1"},
      {"host", 6000, 5900, 100, "host::6000"},
      {"host", 5900, 5900, 100, "host"},
      {"host", 5800, 5900, 100, "host::5800"},
      {"host", 22, 5900, 0, "host:22"},
      {"10.0.0.1", 5900, -1, 0, "10.0.0.1::5900"},
      {"::1", 22, -1, 0, "[::1]::22"},
      {"[::1]", 5901, 5900, 100, "[::1]:1"},
  };
  for (const auto& c : cases) {
    plat::String text = io::formatEndpointName(c.host, c.port, c.basePort, c.range);
    EXPECT_STREQ(text.get(), c.text);
    plat::String host;
    int port = 0;
    io::parseEndpointName(text.get(), &host, &port, c.basePort, c.range);
    EXPECT_EQ(port, c.port) << c.text;
    // Hosts are compared unbracketed because formatting adds brackets to "::1".
    EXPECT_STREQ(io::unbracketHost(host.get()).get(), io::unbracketHost(c.host).get()) << c.text;
  }
}

TEST(EndpointName, CanonicalNamesLeaveOutTheDefaultPort) {
  // The default port is dropped, any other port follows a single colon, and an empty name becomes
  // localhost.
  EXPECT_STREQ(io::canonicalEndpointName("host", 5900).get(), "host");
  EXPECT_STREQ(io::canonicalEndpointName("host:5900", 5900).get(), "host");
  EXPECT_STREQ(io::canonicalEndpointName("host::5901", 5900).get(), "host:5901");
  EXPECT_STREQ(io::canonicalEndpointName("[::1]:22", 5900).get(), "[::1]:22");
  EXPECT_STREQ(io::canonicalEndpointName("", 5900).get(), "localhost");
}

TEST(EscapeName, EscapesEverythingButTheNameCharacters) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"a/b c", "a%2Fb c"},
      {"", ""},
      {"AZaz09", "AZaz09"},
      {"~ !$&'()*+,-.;=_", "~ !$&'()*+,-.;=_"},
      {"%", "%25"},
      {":@?#[]/", "%3A%40%3F%23%5B%5D%2F"},
      {"\"<>\\^`{|}", "%22%3C%3E%5C%5E%60%7B%7C%7D"},
      {"\x01\x1f\x7f", "%01%1F%7F"},
      {"caf\xc3\xa9", "caf\xc3\xa9"},  // bytes of 0x80 and above stay
      {"\xff", "\xff"},
  };
  // Letters, digits, space and the listed punctuation stay; other ASCII bytes become '%' and two
  // uppercase hex digits, bytes of 0x80 and above are copied, and null gives an empty string.
  for (const Case& c : cases)
    EXPECT_EQ(io::escapeName(c.in), c.out) << c.in;
  EXPECT_EQ(io::escapeName(nullptr), "");
}

TEST(EscapeName, EveryAsciiByteIsKeptOrWrittenAsThreeCharacters) {
  // Bytes 1 to 127 are checked one at a time; snprintf with "%%%.2X" builds the expected escape,
  // for 0x3A giving "%3A".
  for (int c = 1; c < 0x80; c++) {
    char in[2] = {static_cast<char>(c), 0};
    std::string out = io::escapeName(in);
    if (out.size() == 3) {
      char expected[4];
      snprintf(expected, sizeof expected, "%%%.2X", c);
      EXPECT_EQ(out, expected);
    } else {
      EXPECT_EQ(out, in);
    }
  }
}

}  // namespace
