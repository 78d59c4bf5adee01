/*
 * Exercises XmlNode::parse, parseFile, decodeEntities and guessEncoding. Each test checks the
 * error code, line and column reported in XmlResults, and the tree that comes back. Parsing
 * depends on process-wide options set with setGlobalOptions. Any test that changes them holds an
 * OptionsGuard, so later tests start from UTF-8 again. Strings from toText and decodeEntities are
 * released with xmlFree.
 */
#include "xml/XmlNode.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Restores the process-wide options after a test changes them.
struct OptionsGuard {
  // Runs when the test body leaves scope, also after a failed ASSERT returns early, so the next
  // test starts from UTF-8 with all three flags set.
  ~OptionsGuard() { XmlNode::setGlobalOptions(XmlEncodingUtf8, true, true, true); }
};

struct Outcome {
  XmlError error;
  int line;
  int column;
};

struct Case {
  const char* text;
  Outcome expected;
};

// Passes no first-tag name, so the whole document is read, and streams the input with any mismatch
// to tell the cases apart.
void expectOutcome(const Case& c) {
  XmlResults r;
  XmlNode::parse(c.text, nullptr, &r);
  EXPECT_EQ(r.error, c.expected.error) << c.text;
  EXPECT_EQ(r.line, c.expected.line) << c.text;
  EXPECT_EQ(r.column, c.expected.column) << c.text;
}

TEST(XmlParse, ReportsCodesWithLineAndColumn) {
  // The column counts characters, not bytes. It usually sits just past the last one read:
  // "<a></b>" has 7 characters and reports 8. The last case has 11 bytes, but two characters take
  // two bytes each, so "</b>" ends at character 9 and the column is 10. Tag names ignore case, so
  // "<A></a>" passes. A numeric reference needs digits and a ';' and must lie in 1 to 255.
  const Case cases[] = {
      {"<a><b>x</b></a>", {XmlErrorNone, 0, 0}},
      {"<A></a>", {XmlErrorNone, 0, 0}},
      {"<a><b>x</a>", {XmlErrorMissingEndTag, 1, 12}},
      {"<a></b>", {XmlErrorUnmatchedEndTag, 1, 8}},
      {"<a/></b><c/>", {XmlErrorMissingEndTag, 1, 9}},
      {"<a>\n<b>", {XmlErrorMissingEndTag, 2, 4}},
      {"hello", {XmlErrorNoXmlTagFound, 1, 6}},
      {"", {XmlErrorNoXmlTagFound, 1, 1}},
      {"<a\n =", {XmlErrorUnexpectedToken, 2, 3}},
      {"<a>1 & 2</a>", {XmlErrorUnknownCharacterEntity, 1, 11}},
      {"<a>&#300;</a>", {XmlErrorCharacterCodeAbove255, 1, 12}},
      {"<a>&#0;</a>", {XmlErrorUnknownCharacterEntity, 1, 10}},
      {"<a>&#x;</a>", {XmlErrorUnknownCharacterEntity, 1, 10}},
      {"<a>&#12</a>", {XmlErrorUnknownCharacterEntity, 1, 10}},
      {"<a>&foo;</a>", {XmlErrorUnknownCharacterEntity, 1, 11}},
      {"<a><>", {XmlErrorMissingTagName, 1, 6}},
      {"<a></ >", {XmlErrorMissingEndTagName, 1, 8}},
      {"<a></a b>", {XmlErrorMissingEndTagName, 1, 9}},
      {"<a><!-- open", {XmlErrorUnmatchedEndClearTag, 1, 8}},
      {"<a b=\"1&x;\"/>", {XmlErrorUnknownCharacterEntity, 1, 12}},
      {"<a b = = c/>", {XmlErrorUnexpectedToken, 1, 9}},
      {"<a \"b\"/>", {XmlErrorUnexpectedToken, 1, 7}},
      {"<a", {XmlErrorUnexpectedToken, 1, 3}},
      {"<a>\xC3\xA9\xC3\xA9</b>", {XmlErrorUnmatchedEndTag, 1, 10}},
  };
  for (const Case& c : cases)
    expectOutcome(c);
}

// A null text gives XmlErrorNoElements with no position, while "" gives XmlErrorNoXmlTagFound at
// 1:1.
TEST(XmlParse, NullTextHasNoElements) {
  XmlResults r;
  XmlNode n = XmlNode::parse(nullptr, nullptr, &r);
  EXPECT_TRUE(n.isEmpty());
  EXPECT_EQ(r.error, XmlErrorNoElements);
  EXPECT_EQ(r.line, 0);
  EXPECT_EQ(r.column, 0);
}

// XmlErrorMissingEndTag still returns the tree: "</a>" closes the open "b" and then "a", so "b"
// keeps its text and the returned top node has no parent.
TEST(XmlParse, UnmatchedEndTagClosesInnerElement) {
  XmlResults r;
  XmlNode a = XmlNode::parse("<a><b>x</a>", nullptr, &r);
  ASSERT_EQ(r.error, XmlErrorMissingEndTag);
  EXPECT_STREQ(a.name(), "a");
  ASSERT_EQ(a.childCount(), 1);
  EXPECT_STREQ(a.childAt(0).name(), "b");
  EXPECT_STREQ(a.childAt(0).text(0), "x");
  EXPECT_TRUE(a.parent().isEmpty());
}

// An unmatched end tag or a bad entity returns the empty node; the missing-end-tag case still
// returns the first element.
TEST(XmlParse, ErrorsReturnTheEmptyNode) {
  EXPECT_TRUE(XmlNode::parse("<a></b>").isEmpty());
  EXPECT_TRUE(XmlNode::parse("<a>1 & 2</a>").isEmpty());
  XmlResults r;
  XmlNode n = XmlNode::parse("<a/></b><c/>", nullptr, &r);
  EXPECT_EQ(r.error, XmlErrorMissingEndTag);
  EXPECT_STREQ(n.name(), "a");
}

// Entity names ignore case; numeric references take decimal digits, or 'x'/'X' and hex digits.
TEST(XmlParse, DecodesEntitiesIgnoringCase) {
  XmlNode a = XmlNode::parse("<a>&LT;&amp;&Gt;&quot;&apos;&#65;&#x42;&#X43;</a>");
  EXPECT_STREQ(a.text(), "<&>\"'ABC");
}

// In UTF-8 mode a reference from 128 to 255 becomes a two-byte sequence; in ASCII mode it is
// stored as its single byte.
TEST(XmlParse, WritesHighLatin1ReferencesAsUtf8) {
  EXPECT_STREQ(XmlNode::parse("<a>&#233;&#128;&#xFF;</a>").text(), "\xC3\xA9\xC2\x80\xC3\xBF");
  OptionsGuard guard;
  XmlNode::setGlobalOptions(XmlEncodingAscii, true, true, true);
  EXPECT_STREQ(XmlNode::parse("<a>&#233;</a>").text(), "\xE9");
}

// decodeEntities reads no further than the given length, returns a new string for xmlFree, and on
// failure returns null and sets the code.
TEST(XmlParse, DecodeEntitiesStaysWithinLength) {
  XmlError code = XmlErrorNone;
  // The length ends inside the entity: it is unknown.
  EXPECT_EQ(XmlNode::decodeEntities("&amp;", 4, &code), nullptr);
  EXPECT_EQ(code, XmlErrorUnknownCharacterEntity);
  // The length ends inside a two-byte character: only the first byte is copied.
  char* s = XmlNode::decodeEntities("x\xC3\xA9", 2, &code);
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s, "x\xC3");
  xmlFree(s);
  // Nineteen digits exceed a 64-bit signed integer, yet the code is still the above-255 one.
  s = XmlNode::decodeEntities("&#9999999999999999999;", 22, &code);
  EXPECT_EQ(s, nullptr);
  EXPECT_EQ(code, XmlErrorCharacterCodeAbove255);
}

TEST(XmlParse, InputEndingInsideMultiByteCharacterIsSafe) {
  // Each of these ends in a lead byte that claims more bytes than there are.
  const char* texts[] = {"<a>x\xF0", "<a b=\"\xE2", "<a \xC3", "\xF4", "<\xE0", "<a>\"\xF0"};
  for (const char* t : texts) {
    std::string heap(t);  // exact-size heap copy, so ASan sees any overrun
    XmlResults r;
    XmlNode::parse(heap.c_str(), nullptr, &r);
    // Records a pass without checking result or code; the test only guards against crashes and
    // overruns.
    SUCCEED();
  }
}

// At top level the declaration is not closed by its '?>': the following elements become its
// children, so "config" is child 0.
TEST(XmlParse, TopLevelDeclarationStaysOpen) {
  const char* doc = "<?xml version=\"1.0\"?>\n<config><int name=\"Width\"/></config>";
  XmlResults r;
  XmlNode decl = XmlNode::parse(doc, nullptr, &r);
  EXPECT_EQ(r.error, XmlErrorNone);
  EXPECT_TRUE(decl.isDeclaration());
  EXPECT_STREQ(decl.name(), "xml");
  ASSERT_EQ(decl.attributeCount(), 1);
  EXPECT_STREQ(decl.attributeName(0), "version");
  EXPECT_STREQ(decl.attributeValue(0), "1.0");
  EXPECT_STREQ(decl.childAt(0).name(), "config");

  // Asking for "config" returns that element without its declaration parent, and attribute lookup
  // ignores case, so "NAME" finds "name".
  XmlNode config = XmlNode::parse(doc, "config", &r);
  EXPECT_EQ(r.error, XmlErrorNone);
  EXPECT_STREQ(config.name(), "config");
  EXPECT_TRUE(config.parent().isEmpty()) << "the declaration was released";
  EXPECT_STREQ(config.childAt(0).attribute("NAME"), "Width");
}

// Inside an element the declaration ends at '?>' and takes no children, so "b" becomes its
// sibling.
TEST(XmlParse, DeclarationInsideElementClosesAtQuestionMark) {
  XmlNode a = XmlNode::parse("<a><?pi x=\"1\"?><b/></a>");
  ASSERT_EQ(a.childCount(), 2);
  EXPECT_TRUE(a.childAt(0).isDeclaration());
  EXPECT_EQ(a.childAt(0).childCount(), 0);
  EXPECT_STREQ(a.childAt(1).name(), "b");
}

// A first-tag name that matches nothing gives XmlErrorFirstTagNotFound with no position and the
// empty node.
TEST(XmlParse, MissingFirstTagIsReportedAtLineZero) {
  XmlResults r;
  XmlNode n = XmlNode::parse("<a><b/></a>", "config", &r);
  EXPECT_TRUE(n.isEmpty());
  EXPECT_EQ(r.error, XmlErrorFirstTagNotFound);
  EXPECT_EQ(r.line, 0);
  EXPECT_EQ(r.column, 0);
  // The search ignores case and reaches nested elements: "b" finds "B" inside "a".
  n = XmlNode::parse("<a><B/></a>", "b", &r);
  EXPECT_EQ(r.error, XmlErrorNone);
  EXPECT_STREQ(n.name(), "B");
}

// By default texts are trimmed and all-white texts dropped. With the third flag false they stay as
// written, and text around a child stays in separate entries.
TEST(XmlParse, WhiteSpaceIsDroppedOrKept) {
  EXPECT_STREQ(XmlNode::parse("<a>  x  </a>").text(), "x");
  EXPECT_EQ(XmlNode::parse("<a>  \n </a>").textCount(), 0);
  OptionsGuard guard;
  XmlNode::setGlobalOptions(XmlEncodingUtf8, true, false, true);
  EXPECT_STREQ(XmlNode::parse("<a>  x  </a>").text(), "  x  ");
  XmlNode b = XmlNode::parse("<a>x <b>y</b> z</a>");
  EXPECT_STREQ(b.text(0), "x ");
  EXPECT_STREQ(b.text(1), " z");
  EXPECT_STREQ(b.childAt(0).text(), "y");
}

// With the fourth flag set, a comment between two texts is dropped and the texts joined. With it
// false the comment is kept as a clear part and the texts stay apart.
TEST(XmlParse, MergesCommentsBetweenTexts) {
  XmlNode a = XmlNode::parse("<a>one<!--c-->two</a>");
  EXPECT_EQ(a.textCount(), 1);
  EXPECT_EQ(a.clearCount(), 0);
  EXPECT_STREQ(a.text(), "onetwo");
  OptionsGuard guard;
  XmlNode::setGlobalOptions(XmlEncodingUtf8, true, true, false);
  a = XmlNode::parse("<a>one<!--c-->two</a>");
  EXPECT_EQ(a.textCount(), 2);
  ASSERT_EQ(a.clearCount(), 1);
  EXPECT_STREQ(a.clear().text, "c");
  EXPECT_STREQ(a.clear().openTag, "<!--");
  EXPECT_STREQ(a.clear().closeTag, "-->");
}

// Clear parts keep their content as written. Entities inside "<PRE>" are not decoded, and a
// DOCTYPE with an internal subset ends at "]>" while a plain one ends at ">".
TEST(XmlParse, KeepsClearPartsUnparsed) {
  XmlNode a = XmlNode::parse(
      "<a><!----><![CDATA[x < & y]]><PRE>&nope;</PRE><!DOCTYPE a [ <!ENTITY e \"v\"> ]><!DOCTYPE b></a>");
  ASSERT_EQ(a.clearCount(), 4) << "the empty comment adds nothing";
  EXPECT_STREQ(a.clear(0).text, "x < & y");
  EXPECT_STREQ(a.clear(1).text, "&nope;");
  EXPECT_STREQ(a.clear(1).openTag, "<PRE>");
  EXPECT_STREQ(a.clear(2).text, " a [ <!ENTITY e \"v\"> ");
  EXPECT_STREQ(a.clear(2).closeTag, "]>");
  EXPECT_STREQ(a.clear(3).text, " b");
  EXPECT_STREQ(a.clear(3).closeTag, ">");
}

// Attributes keep document order and duplicates. A bare name has a null value, and values may be
// unquoted or in either quotes. The index picks the second "b", and names ignore case.
TEST(XmlParse, ReadsAttributesInOrder) {
  XmlNode a = XmlNode::parse("<a b c=1 b=2 d='x&amp;y' e=\"q\"/>");
  ASSERT_EQ(a.attributeCount(), 5);
  EXPECT_STREQ(a.attributeName(0), "b");
  EXPECT_EQ(a.attributeValue(0), nullptr);
  EXPECT_STREQ(a.attributeValue(1), "1");
  EXPECT_STREQ(a.attribute("b", 1), "2");
  EXPECT_STREQ(a.attribute("D"), "x&y");
  EXPECT_STREQ(a.attribute("e"), "q");
  EXPECT_TRUE(a.isAttributeSet("c"));
  EXPECT_FALSE(a.isAttributeSet("z"));
}

// Unlike errors that return the empty node, XmlErrorNoXmlTagFound returns a nameless root holding
// the text.
TEST(XmlParse, TextWithoutElementGivesNamelessRoot) {
  XmlResults r;
  XmlNode root = XmlNode::parse("hello", nullptr, &r);
  EXPECT_EQ(r.error, XmlErrorNoXmlTagFound);
  EXPECT_EQ(root.name(), nullptr);
  EXPECT_STREQ(root.text(), "hello");
}

// Two top elements get a nameless root, and each child's parent() compares equal to it.
TEST(XmlParse, SeveralTopElementsGiveNamelessRoot) {
  XmlNode root = XmlNode::parse("<a/><b/>");
  EXPECT_EQ(root.name(), nullptr);
  EXPECT_EQ(root.childCount(), 2);
  EXPECT_EQ(root.childAt(1).parent(), root);
}

// Passes only if parse and toText both handle 200000 levels without overflowing the call stack.
TEST(XmlParse, DeepNestingNeedsNoStack) {
  std::string doc;
  for (int i = 0; i < 200000; ++i)
    doc += "<a>";
  XmlResults r;
  XmlNode n = XmlNode::parse(doc.c_str(), nullptr, &r);
  EXPECT_EQ(r.error, XmlErrorMissingEndTag);
  char* text = n.toText(false);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(strncmp(text, "<a><a>", 6), 0);
  xmlFree(text);
}

TEST(XmlParse, ReadsFilesAndSkipsByteOrderMark) {
  char dir[] = "/tmp/xmltestXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string path = std::string(dir) + "/doc.xml";
  FILE* f = fopen(path.c_str(), "wb");
  fputs("\xEF\xBB\xBF<a>x</a>", f);
  fclose(f);
  XmlResults r;
  XmlNode a = XmlNode::parseFile(path.c_str(), nullptr, &r);
  EXPECT_EQ(r.error, XmlErrorNone);
  EXPECT_STREQ(a.text(), "x");

  f = fopen(path.c_str(), "wb");
  fclose(f);
  XmlNode::parseFile(path.c_str(), nullptr, &r);
  EXPECT_EQ(r.error, XmlErrorEmpty);
  XmlNode::parseFile((std::string(dir) + "/missing.xml").c_str(), nullptr, &r);
  EXPECT_EQ(r.error, XmlErrorFileNotFound);
  EXPECT_EQ(r.line, 0);
  unlink(path.c_str());
  rmdir(dir);
}

// Text too short to judge, or declared UTF-8 that its bytes contradict, gives XmlEncodingError.
// Otherwise a byte order mark or plain ASCII gives UTF-8, and high bytes that are not UTF-8 give
// the single-byte mode. A declared name ignores case and allows spaces around '=' and inside the
// quotes. An unknown name gives the single-byte mode, while an unquoted value or useDeclaration
// false falls back to the bytes.
TEST(XmlParse, GuessesEncoding) {
  struct {
    const char* text;
    bool useDeclaration;
    XmlEncoding expected;
  } cases[] = {
      {"short", true, XmlEncodingError},
      {"\xEF\xBB\xBF<a>xxxxxxxxxxxxxxxxxxxxxxxxxxxx</a>", true, XmlEncodingUtf8},
      {"<a>plain ascii text that is long</a>", true, XmlEncodingUtf8},
      {"<a>latin1 \xE9t\xE9 text that is long</a>", true, XmlEncodingAscii},
      {"<?xml version=\"1.0\" encoding=\"Shift-JIS\"?><a/>", true, XmlEncodingShiftJis},
      {"<?xml version=\"1.0\" encoding = ' utf-8'?><a/>", true, XmlEncodingUtf8},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xE9t\xE9</a>", true, XmlEncodingError},
      {"<?xml version=\"1.0\" encoding=\"gb2312\"?><a/>", true, XmlEncodingGb2312},
      {"<?xml version=\"1.0\" encoding=\"big5\"?><a/>", true, XmlEncodingBig5},
      {"<?xml version=\"1.0\" encoding=\"GBK\"?><a/>", true, XmlEncodingGbk},
      {"<?xml version=\"1.0\" encoding=\"koi8-r\"?><a/>", true, XmlEncodingAscii},
      {"<?xml version=\"1.0\" encoding=\"koi8-r\"?><a/>", false, XmlEncodingUtf8},
      {"<?xml version=\"1.0\" encoding=koi8?><a/>...........", true, XmlEncodingUtf8},
  };
  for (const auto& c : cases)
    EXPECT_EQ(XmlNode::guessEncoding(c.text, strlen(c.text), c.useDeclaration), c.expected)
        << c.text;
}

// The pair is stored unchanged and parsing does not stop at its second byte.
TEST(XmlParse, ShiftJisStepsOverTrailBytes) {
  OptionsGuard guard;
  XmlNode::setGlobalOptions(XmlEncodingShiftJis, true, true, true);
  // 0x83 0x3C is one character whose trail byte is '<'.
  XmlNode a = XmlNode::parse("<a>\x83\x3C</a>");
  EXPECT_STREQ(a.text(), "\x83\x3C");
}

TEST(XmlParse, SetGlobalOptionsRefusesUnknownEncoding) {
  OptionsGuard guard;
  // Return value 1 marks the refused encoding; a valid call returns 0.
  EXPECT_EQ(XmlNode::setGlobalOptions(static_cast<XmlEncoding>(7), true, false, true), 1);
  // The flag changed, the encoding stayed UTF-8.
  EXPECT_STREQ(XmlNode::parse("<a> x</a>").text(), " x");
  EXPECT_STREQ(XmlNode::parse("<a>&#233;</a>").text(), "\xC3\xA9");
  EXPECT_EQ(XmlNode::setGlobalOptions(XmlEncodingUtf8, true, true, true), 0);
}

TEST(XmlParse, ErrorTextsAndVersion) {
  EXPECT_STREQ(XmlNode::errorText(XmlErrorNone), "No error");
  EXPECT_STREQ(XmlNode::errorText(XmlErrorCharacterCodeAbove255),
               "Error: Character code above 255 is forbidden in MultiByte char mode.");
  EXPECT_STREQ(XmlNode::errorText(XmlErrorBase64DecodeBufferTooSmall),
               "Error: Base64 decode output buffer is too small");
  // A value without its own message maps to "Unknown".
  EXPECT_STREQ(XmlNode::errorText(static_cast<XmlError>(21)), "Unknown");
  EXPECT_STREQ(XmlNode::version(), "v1.0");
}

TEST(XmlParseDeathTest, OpenFileOrExitPrintsAndExits) {
  char dir[] = "/tmp/xmltestXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string path = std::string(dir) + "/doc.xml";
  FILE* f = fopen(path.c_str(), "wb");
  fputs("<a><b/></a>", f);
  fclose(f);
  // Status 255 means the first tag was not found. The exit(0) makes a call that returns fail the
  // check, and the empty pattern accepts any stderr output.
  EXPECT_EXIT(
      {
        XmlNode::openFileOrExit(path.c_str(), "config");
        exit(0);
      },
      testing::ExitedWithCode(255), "");
  XmlNode a = XmlNode::openFileOrExit(path.c_str(), "a");
  EXPECT_STREQ(a.name(), "a");
  unlink(path.c_str());
  rmdir(dir);
}

}  // namespace
