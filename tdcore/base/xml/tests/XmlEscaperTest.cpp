/*
 * Tests XmlEscaper. The five special characters become entities, null gives an empty string, and
 * other bytes pass through. The buffer grows from 1000 ampersands to 5000 characters and stays
 * usable after release. escapeUtf8 replaces bad bytes with U+FFFD, and truncated sequences stay
 * within the string.
 */
#include "xml/XmlEscaper.h"

#include <gtest/gtest.h>

#include <string>

#include "xml/XmlNode.h"

namespace {

TEST(XmlEscaper, WritesTheFiveSpecialCharactersAsEntities) {
  XmlEscaper e;
  EXPECT_STREQ(e.escape("1 < 2 & \"3\" > 'x'"), "1 &lt; 2 &amp; &quot;3&quot; &gt; &apos;x&apos;");
  EXPECT_STREQ(e.escape(nullptr), "");
  EXPECT_STREQ(e.escape("plain \xC3\xA9"), "plain \xC3\xA9");
  std::string longText(1000, '&');
  EXPECT_EQ(std::string(e.escape(longText.c_str())).size(), 5000u);
  e.release();
  EXPECT_STREQ(e.escape("<"), "&lt;");
}

TEST(XmlEscaper, RepairsInvalidUtf8) {
  XmlEscaper e;
  EXPECT_STREQ(e.escapeUtf8("a\xFF<b"), "a\xEF\xBF\xBD&lt;b");
  EXPECT_STREQ(e.escapeUtf8("ok &"), "ok &amp;");
}

TEST(XmlEscaper, NeverStepsPastTextEndingInsideCharacter) {
  XmlEscaper e;
  std::string cut("ab\xE2\x82");  // the euro sign without its last byte
  EXPECT_STREQ(e.escape(cut.c_str()), "ab\xE2\x82");
  std::string lead("\xF0");
  EXPECT_STREQ(e.escape(lead.c_str()), "\xF0");
}

}  // namespace
