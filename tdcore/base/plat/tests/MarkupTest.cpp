/*
 * Tests the markup module in four areas: the append helpers that build escaped snippets,
 * style-property parsing into Style, ParserHtml turning markup into Handler calls, and Stripper
 * reducing markup to plain text. Recorder turns every callback into a line of text, so each test
 * compares a whole call sequence at once. replay runs a parse and expects it to succeed. Cases
 * that must fail use LogCapture on the MarkupParser source to check the exact logged message.
 */
#include "plat/Markup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plat/LogCapture.h"
#include "xml/XmlNode.h"

namespace {

using plat::DString;
using plat::Markup::Paragraph;
using plat::Markup::Style;

// Records the handler calls as text lines.
struct Recorder : plat::Markup::Handler {
  std::vector<std::string> calls;
  void beginParagraph(uint32_t alignment, float left, float right) override {
    calls.push_back("begin " + std::to_string(alignment) + " " + std::to_string(int(left)) + " " +
                    std::to_string(int(right)));
  }
  void endParagraph(bool isLast) override { calls.push_back(isLast ? "end last" : "end"); }
  void text(const Style& s, const char* t) override { calls.push_back("text " + describe(s) + t); }
  void link(const Style& s, const char* href, const char* t) override {
    calls.push_back(std::string("link ") + href + " " + describe(s) + t);
  }
  void endDocument() override { calls.push_back("done"); }
  // Writes a style as [flags,size,weight], adding the colour and a ",bg " background only when
  // they are set. A default run therefore reads [0,120,400].
  static std::string describe(const Style& s) {
    std::string d = "[" + std::to_string(s.flags) + "," + std::to_string(s.size) + "," +
                    std::to_string(s.weight);
    if (s.color)
      d += std::string(",") + s.color.get();
    if (s.background)
      d += std::string(",bg ") + s.background.get();
    return d + "] ";
  }
};

// If parsing fails, this still returns whatever calls were recorded, after adding a test failure
// that names the markup.
std::vector<std::string> replay(const char* markup) {
  Recorder r;
  EXPECT_TRUE(plat::Markup::ParserHtml::instance().parse(markup, &r)) << markup;
  return r.calls;
}

using Lines = std::vector<std::string>;

TEST(MarkupBuild, BuildsSnippets) {
  DString s;
  // The markup characters become entities, and the lone 0xFF byte, which is not valid UTF-8, is
  // replaced by a three-byte sequence.
  plat::Markup::appendText(s, "a<b & \"c\"\xFF");
  EXPECT_STREQ(s.c_str(), "a&lt;b &amp; &quot;c&quot;\xEF\xBF\xBD");

  // The arguments are flags, size, weight, colour and background. Sizes are written as a
  // percentage of 120, so 144 becomes 120% and 90 becomes 75%.
  const Style italicRed(1, 144, 700, "red", nullptr);
  using namespace plat::Markup;
  auto text = [](DString& d) -> std::string { return d.c_str(); };
  // Each case gets its own buffer because every helper appends to the DString it is given and
  // returns it; the lambda copies the text out at once.
  DString d[12];
  // At size 120 with no colour and no flags, the helpers add no span: appendSpan, appendSized and
  // appendBold then give just their content. Any other size, or a colour, wraps the content in a
  // span carrying size, weight and colour. appendSpan and appendSized pass their markup through as
  // given; the *Text helpers, appendBold and appendLink escape theirs.
  const struct {
    std::string built;
    const char* expected;
  } cases[] = {
      {text(appendDiv(d[0], 1, nullptr)), "<div style=\"text-align:center\">"},
      {text(appendDiv(d[1], 7, &italicRed)),
       "<div style=\"text-align:justify;font-size:120%;font-weight:700;font-style:italic;"
       "color:red;\">"},
      {text(appendLink(d[2], nullptr, "http://x/?a=1&b=2", nullptr)),
       "<a href=\"http://x/?a=1&amp;b=2\">http://x/?a=1&amp;b=2</a>"},
      {text(appendLink(d[3], "go <", "u", "#00f")), "<a href=\"u\" style=\"color:#00f\">go &lt;</a>"},
      {text(appendLinkStyled(d[4], "t", "u", Style(2, 90, 400, nullptr, "y"))),
       "<a href=\"u\" style=\"font-size:75%;font-weight:400;text-decoration:underline;"
       "background-color:y;\">t</a>"},
      {text(appendSpan(d[5], "<b>m</b>", Style())), "<b>m</b>"},
      {text(appendStyledText(d[6], "x&y", Style(0, 120, 700, nullptr, nullptr))),
       "<span style=\"font-size:100%;font-weight:700;\">x&amp;y</span>"},
      {text(appendSized(d[7], "<i>m</i>", nullptr, 120)), "<i>m</i>"},
      {text(appendSized(d[8], "m", nullptr, 144)),
       "<span style=\"font-size:120%;font-weight:400;\">m</span>"},
      {text(appendSizedText(d[9], "<", "blue", 120)),
       "<span style=\"font-size:100%;font-weight:400;color:blue;\">&lt;</span>"},
      {text(appendBold(d[10], "B&", nullptr, 120)), "<b>B&amp;</b>"},
      {text(appendBold(d[11], "B", "red", 60)),
       "<span style=\"font-size:50%;font-weight:400;color:red;\"><b>B</b></span>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.built, c.expected);
  }
}

// Round trip: the bold at 144 is written as a 120% span around <b>, and reads back as size 144
// with weight 700. The escaped href and text come back as the original strings.
TEST(MarkupBuild, BuiltMarkupParsesBack) {
  DString s;
  plat::Markup::appendDiv(s, 2, nullptr);
  plat::Markup::appendBold(s, "Title & co", "red", 144);
  plat::Markup::appendLink(s, "here", "https://e.x/?q=1&r=\"2\"", "#00f");
  plat::Markup::appendStyledText(s, " <tail>", Style(3, 90, 400, nullptr, "#eee"));
  s.append("</div>");
  EXPECT_EQ(replay(s.c_str()),
            (Lines{"begin 2 0 0", "text [0,144,700,red] Title & co",
                   "link https://e.x/?q=1&r=\"2\" [0,120,400,#00f] here",
                   "text [3,90,400,bg #eee]  <tail>", "end last", "done"}));
}

// The percentage is size * 100 / 120, rounded: 1 gives 0.83 and so 1%, 3 gives 2.5 and so 3%, and
// -3 gives -2.5 and so -3%. The find(...) == 0 check also requires font-size to be the first
// property written.
TEST(MarkupBuild, SizePercentagesRoundHalfAwayFromZero) {
  const struct {
    int size;
    const char* percent;
  } cases[] = {{120, "font-size:100%"}, {144, "font-size:120%"}, {90, "font-size:75%"},
               {1, "font-size:1%"},     {3, "font-size:3%"},    {-3, "font-size:-3%"}};
  for (const auto& c : cases)
    EXPECT_EQ(Style(0, c.size, 400, nullptr, nullptr).properties().find(c.percent), 0u) << c.size;
}

// Property names are matched to values regardless of case (UNDERLINE) and surrounding blanks are
// trimmed. Entries without a colon, such as junk and size, are skipped. Flags 3 means italic plus
// underline, and 150% of 120 gives 180.
TEST(MarkupStyle, AppliesProperties) {
  Style s;
  plat::Markup::parseStyle(
      "font-style: italic; text-decoration:UNDERLINE;font-size:150%;font-weight:bold;"
      "color: #123 ; background-color:blue;junk;size",
      s);
  EXPECT_EQ(s.flags, 3u);
  EXPECT_EQ(s.size, 180);
  EXPECT_EQ(s.weight, 0) << "a weight without digits is 0";
  EXPECT_STREQ(s.color.get(), "#123");
  EXPECT_STREQ(s.background.get(), "blue");
  // A second parse updates the same style: Normal brings the flags back to 0, and a bare number
  // without % sets the size directly.
  plat::Markup::parseStyle("font-style:Normal;font-size:x;font-weight:700;font-size:13", s);
  EXPECT_EQ(s.flags, 0u);
  EXPECT_EQ(s.size, 13);
  EXPECT_EQ(s.weight, 700);
  // The percentage is taken of the base 120, not of the current 13: -5% of 120 gives -6.
  plat::Markup::applyStyleProperty("font-size", "-5%", s);
  EXPECT_EQ(s.size, -6);
}

// A null markup pointer is treated like empty markup.
TEST(MarkupParse, EmptyMarkupGivesOnlyEndOfDocument) {
  EXPECT_EQ(replay(""), (Lines{"done"}));
  EXPECT_EQ(replay(nullptr), (Lines{"done"}));
}

// Bold, italic and underline combine within nested elements. A div opens its own paragraph with
// its alignment (center 1, right 2, justify 3) and its padding. Every paragraph but the final one
// ends with a plain "end". A br appends a newline to the preceding run. Before each list item
// after the first, a newline and a bullet marker are appended to the preceding run. Blanks are
// kept as written.
TEST(MarkupParse, ReadsParagraphsAndRuns) {
  const struct {
    const char* markup;
    Lines calls;
  } cases[] = {
      {"plain text", {"begin 0 0 0", "text [0,120,400] plain text", "end last", "done"}},
      {"<b>x</b>y",
       {"begin 0 0 0", "text [0,120,700] x", "text [0,120,400] y", "end last", "done"}},
      {"<i>a<u>b</u></i><B>c</B>",
       {"begin 0 0 0", "text [1,120,400] a", "text [3,120,400] b", "text [0,120,700] c",
        "end last", "done"}},
      {"<div style=\"text-align:center;padding-left:2;color:red\">a</div>b",
       {"begin 1 2 0", "text [0,120,400,red] a", "end", "begin 0 0 0", "text [0,120,400] b",
        "end last", "done"}},
      {"<div style=\"padding-right:3em;text-align:RIGHT\"/><div>x</div><div></div>",
       {"begin 2 0 3", "end", "begin 0 0 0", "text [0,120,400] x", "end", "begin 0 0 0",
        "end last", "done"}},
      {"a<div style=\"text-align:justify\">b</div>",
       {"begin 0 0 0", "text [0,120,400] a", "end", "begin 3 0 0", "text [0,120,400] b",
        "end last", "done"}},
      {"<a href=\"u\">x<b>y</b></a>",
       {"begin 0 0 0", "link u [0,120,400] x", "text [0,120,700] y", "end last", "done"}},
      {"<span style=\"font-size:200%\">big</span>after",
       {"begin 0 0 0", "text [0,240,400] big", "text [0,120,400] after", "end last", "done"}},
      {"<font color=\"green\" size=\"90\">f</font>",
       {"begin 0 0 0", "text [0,90,400,green] f", "end last", "done"}},
      {"<span id=\"s\">ok</span>", {"begin 0 0 0", "text [0,120,400] ok", "end last", "done"}},
      {"a<br/>b", {"begin 0 0 0", "text [0,120,400] a\n", "text [0,120,400] b", "end last", "done"}},
      {"<br/>b", {"begin 0 0 0", "text [0,120,400] \n", "text [0,120,400] b", "end last", "done"}},
      {"x<ul><li>a</li><li>b</li></ul>",
       {"begin 0 0 0", "text [0,120,400] x\n\xE2\x80\xA2 ", "text [0,120,400] a\n\xE2\x80\xA2 ",
        "text [0,120,400] b", "end last", "done"}},
      {"<ul><li>a</li></ul>", {"begin 0 0 0", "text [0,120,400] a", "end last", "done"}},
      {"&lt;&amp;&#233;", {"begin 0 0 0", "text [0,120,400] <&\xC3\xA9", "end last", "done"}},
      {"  keep  <b> spaces </b>",
       {"begin 0 0 0", "text [0,120,400]   keep  ", "text [0,120,700]  spaces ", "end last",
        "done"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(replay(c.markup), c.calls) << c.markup;
}

// Unknown attributes are passed over on div, span, ul, li and a. On b, i, u, font and br only the
// style attributes are accepted, and anything else fails the parse with one logged message. A null
// handler only validates.
TEST(MarkupParse, OtherAttributesAreIgnoredOnlyOnContainerElements) {
  const char* accepted[] = {
      "<div id=\"x\">t</div>",        "<span id=\"x\">t</span>", "<ul id=\"x\"><li>t</li></ul>",
      "x<li id=\"x\">t</li>",         "<a href=\"h\" id=\"x\">t</a>",
      "<b style=\"color:red\" color=\"blue\" size=\"90\">t</b>",
  };
  for (const char* markup : accepted)
    EXPECT_TRUE(plat::Markup::ParserHtml::instance().parse(markup, nullptr)) << markup;
  const char* refused[] = {"<font face=\"x\">t</font>", "<br clear=\"all\"/>", "<b id=\"x\">t</b>",
                           "<i class=\"x\">t</i>", "<u title=\"x\">t</u>"};
  for (const char* markup : refused) {
    plat::LogCapture capture("MarkupParser", 0);
    EXPECT_FALSE(plat::Markup::ParserHtml::instance().parse(markup, nullptr)) << markup;
    ASSERT_EQ(capture.texts().size(), 1u) << markup;
    EXPECT_NE(capture.texts()[0].find("Invalid markup (Unexpected attribute ("), std::string::npos)
        << capture.texts()[0];
  }
}

TEST(MarkupParse, DivAndSpanResetTheCallersStyle) {
  // The div's colour goes to the enclosing style; after the div it is the default
  // style again, not the b element's bold.
  EXPECT_EQ(replay("<b><div style=\"color:red\">x</div>y</b>"),
            (Lines{"begin 0 0 0", "text [0,120,700,red] x", "end", "begin 0 0 0",
                   "text [0,120,700] y", "end last", "done"}));
  // The span's colour covers the nested bold and the plain text after it until the span closes,
  // then z returns to the default style.
  EXPECT_EQ(replay("<span style=\"color:red\"><b>x</b>y</span>z"),
            (Lines{"begin 0 0 0", "text [0,120,700,red] x", "text [0,120,400,red] y",
                   "text [0,120,400] z", "end last", "done"}));
}

// Each failure is logged once at level 0 as the reason, followed by the whole markup between ###
// markers.
TEST(MarkupParse, LogsInvalidMarkup) {
  const struct {
    const char* markup;
    const char* message;
  } cases[] = {
      {"<p>x</p>", "Unexpected tag p"},
      {"<img src=\"a\"/>", "Unexpected tag img"},
      {"<b id=\"x\">t</b>", "Unexpected attribute (id = x)"},
      {"<a>t</a>", "Invalid hyperlink spec!"},
      {"<![CDATA[raw]]>", "Unexpected node type 3"},
      {"a & b", "XML error 3:33 Error: Unknown character entity"},
      {"<b x=>", "XML error 3:32 Error: Unexpected token found"},
  };
  for (const auto& c : cases) {
    plat::LogCapture capture("MarkupParser", 0);
    Recorder r;
    EXPECT_FALSE(plat::Markup::ParserHtml::instance().parse(c.markup, &r)) << c.markup;
    // The recorder stays empty: none of the markup before the error reaches the handler.
    EXPECT_TRUE(r.calls.empty()) << c.markup;
    std::string expected = std::string("Invalid markup (") + c.message + "): ### " + c.markup + " ###";
    EXPECT_EQ(capture.texts(), Lines{expected}) << c.markup;
    if (!capture.lines().empty()) {
      EXPECT_EQ(capture.lines()[0].level, 0);
      EXPECT_EQ(capture.lines()[0].source, "MarkupParser");
    }
  }
}

// Running the parser must leave the XML parser's blank-dropping option as it found it, so a later
// plain XmlNode parse still trims " x " to "x".
TEST(MarkupParse, ValidatesWithoutHandlerAndRestoresXmlOptions) {
  plat::LogCapture capture("MarkupParser", 0);
  EXPECT_TRUE(plat::Markup::ParserHtml::instance().parse("<b>ok</b>", nullptr));
  EXPECT_FALSE(plat::Markup::ParserHtml::instance().parse("<q/>", nullptr));
  // White-space dropping is back on for other users of the XML parser.
  EXPECT_STREQ(XmlNode::parse("<a> x </a>").text(), "x");
}

// A hundred thousand open b elements must not exhaust the stack. The test only checks that the one
// run of text still comes out.
TEST(MarkupParse, DeepMarkupNeedsNoStack) {
  std::string deep;
  for (int i = 0; i < 100000; ++i)
    deep += "<b>";
  deep += "x";
  std::vector<Paragraph> list;
  plat::Markup::ParserHtml::instance().buildParagraphs(deep.c_str(), list);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].runs[0].text, "x");
}

// Tags are dropped, br becomes a newline and entities are decoded. Invalid markup yields an empty
// string, and its logged message is caught by the capture.
TEST(MarkupStripper, KeepsPlainText) {
  EXPECT_STREQ(plat::Markup::Stripper("a<br/>b").c_str(), "a\nb");
  EXPECT_STREQ(plat::Markup::Stripper("<b>x</b> <a href=\"h\">y</a>&amp;").c_str(), "x y&");
  plat::LogCapture capture("MarkupParser", 0);
  EXPECT_STREQ(plat::Markup::Stripper("<p>bad</p>").c_str(), "");
}

}  // namespace
