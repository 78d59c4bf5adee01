/*
 * Checks that toText and writeToFile turn a tree back into text. It covers formatting, escaping,
 * round trips and the declaration and byte order mark in files. Trees come from parse or from
 * sample, which builds a small element in code. Tests that change the global options set them back
 * to UTF-8 with all flags on before their checks.
 */
#include "xml/XmlNode.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

// Turns a null result into "<null>" so a missing text shows up in the comparison.
std::string textOf(const XmlNode& n, bool format) {
  char* t = n.toText(format);
  std::string s = t ? t : "<null>";
  xmlFree(t);
  return s;
}

// Element "a" with attribute b="1", text "x" and an empty child "c".
XmlNode sample() {
  XmlNode a = XmlNode::createTopNode("a");
  a.addAttribute("b", "1");
  a.addText("x");
  a.addChild("c");
  return a;
}

TEST(XmlWrite, WritesUnformattedAndFormatted) {
  XmlNode a = sample();
  EXPECT_EQ(textOf(a, false), "<a b=\"1\">x<c/></a>");
  // Formatting puts each text and child on its own line, indented by one tab per level.
  EXPECT_EQ(textOf(a, true), "<a b=\"1\">\n\tx\n\t<c/>\n</a>\n");
}

// With white space kept, formatting is ignored and the output matches the unformatted form.
TEST(XmlWrite, FormatNeedsWhiteSpaceDropping) {
  XmlNode::setGlobalOptions(XmlEncodingUtf8, true, false, true);
  std::string s = textOf(sample(), true);
  XmlNode::setGlobalOptions(XmlEncodingUtf8, true, true, true);
  EXPECT_EQ(s, "<a b=\"1\">x<c/></a>");
}

TEST(XmlWrite, WritesAttributesTextsAndDeclarations) {
  const struct {
    const char* doc;
    const char* written;
  } cases[] = {
      {"<a b/>", "<a b/>"},
      {"<a>1 &lt; 2 &amp; &quot;3&quot;</a>", "<a>1 &lt; 2 &amp; &quot;3&quot;</a>"},
      {"<a x=\"'&gt;\"/>", "<a x=\"&apos;&gt;\"/>"},
      {"<?xml version=\"1.0\"?>", "<?xml version=\"1.0\"?>"},
      {"<a><![CDATA[<raw>]]><!--c--></a>", "<a><![CDATA[<raw>]]><!--c--></a>"},
      {"<a/><b>t</b>", "<a/><b>t</b>"},
  };
  for (const auto& c : cases) {
    XmlResults r;
    XmlNode n = XmlNode::parse(c.doc, nullptr, &r);
    // Compares enum values, so any code declared no later than XmlErrorNoXmlTagFound passes.
    ASSERT_LE(r.error, XmlErrorNoXmlTagFound) << c.doc;
    EXPECT_EQ(textOf(n, false), c.written) << c.doc;
  }
}

TEST(XmlWrite, EmptyNodeWritesNothing) {
  int size = 7;
  // Size starts at 7 to prove the call sets it to 0.
  EXPECT_EQ(XmlNode().toText(true, &size), nullptr);
  EXPECT_EQ(size, 0);
}

TEST(XmlWrite, RoundTripsParseWriteParse) {
  const char* docs[] = {
      "<?xml version=\"1.0\"?>\n<config><int name=\"W\" description=\"a &amp; b\">"
      "<value data=\"1\" priority=\"0\"/></int></config>",
      "<a><b c=\"&quot;q&quot;\">t1<d/>t2</b><![CDATA[x]]><e>\xC3\xA9</e></a>",
      "<a><!DOCTYPE a [ <!ENTITY e \"v\"> ]><b>&lt;&gt;</b></a>",
  };
  for (const char* doc : docs) {
    for (bool format : {false, true}) {
      XmlNode first = XmlNode::parse(doc);
      std::string once = textOf(first, format);
      XmlResults r;
      XmlNode second = XmlNode::parse(once.c_str(), nullptr, &r);
      EXPECT_EQ(r.error, XmlErrorNone) << once;
      // The first output must survive a second parse and write unchanged, in both layouts.
      EXPECT_EQ(textOf(second, format), once) << doc;
    }
  }
}

TEST(XmlWrite, WritesFilesWithDeclaration) {
  char dir[] = "/tmp/xmltestXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string path = std::string(dir) + "/out.xml";
  ASSERT_EQ(sample().writeToFile(path.c_str(), nullptr, false), XmlErrorNone);
  FILE* f = fopen(path.c_str(), "rb");
  char buf[256] = {};
  size_t n = fread(buf, 1, sizeof buf - 1, f);
  fclose(f);
  EXPECT_EQ(std::string(buf, n),
            "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<a b=\"1\">x<c/></a>");

  XmlNode decl = XmlNode::parse("<?xml version=\"1.0\"?><r/>");
  ASSERT_EQ(decl.writeToFile(path.c_str(), nullptr, false), XmlErrorNone);
  f = fopen(path.c_str(), "rb");
  n = fread(buf, 1, sizeof buf - 1, f);
  fclose(f);
  EXPECT_EQ(std::string(buf, n), "\xEF\xBB\xBF<?xml version=\"1.0\"?><r/>");

  EXPECT_EQ(sample().writeToFile((std::string(dir) + "/no/such/file").c_str()),
            XmlErrorCannotOpenWriteFile);
  EXPECT_EQ(XmlNode().writeToFile(path.c_str()), XmlErrorNone);
  unlink(path.c_str());
  rmdir(dir);
}

TEST(XmlWrite, DeclarationFollowsTheEncoding) {
  char dir[] = "/tmp/xmltestXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string path = std::string(dir) + "/out.xml";
  auto fileText = [&] {
    FILE* f = fopen(path.c_str(), "rb");
    char buf[256] = {};
    size_t n = fread(buf, 1, sizeof buf - 1, f);
    fclose(f);
    return std::string(buf, n);
  };
  XmlNode::setGlobalOptions(XmlEncodingShiftJis, true, true, true);
  EXPECT_EQ(sample().writeToFile(path.c_str(), "ignored", false), XmlErrorNone);
  std::string sjis = fileText();
  XmlNode::setGlobalOptions(XmlEncodingAscii, true, true, true);
  EXPECT_EQ(sample().writeToFile(path.c_str(), "windows-1252", false), XmlErrorNone);
  std::string named = fileText();
  EXPECT_EQ(sample().writeToFile(path.c_str(), nullptr, false), XmlErrorNone);
  std::string latin1 = fileText();
  XmlNode::setGlobalOptions(XmlEncodingUtf8, true, true, true);
  // Shift-JIS ignores the given name. ASCII uses the given name or ISO-8859-1, and neither writes
  // a byte order mark.
  EXPECT_EQ(sjis, "<?xml version=\"1.0\" encoding=\"SHIFT-JIS\"?>\n<a b=\"1\">x<c/></a>");
  EXPECT_EQ(named, "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<a b=\"1\">x<c/></a>");
  EXPECT_EQ(latin1, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<a b=\"1\">x<c/></a>");
  unlink(path.c_str());
  rmdir(dir);
}

TEST(XmlWrite, ReportsFailedWrites) {
  if (access("/dev/full", W_OK) != 0)
    GTEST_SKIP() << "no /dev/full";
  // Opening /dev/full succeeds but writes fail, so this reaches the write error rather than the
  // open error.
  EXPECT_EQ(sample().writeToFile("/dev/full"), XmlErrorCannotWriteFile);
}

}  // namespace
