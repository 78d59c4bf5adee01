/*
 * Converts between a small HTML subset and paragraphs of styled runs. The builders append escaped
 * HTML to a DString, turning a Style into CSS properties. ParserHtml wraps the markup in a body
 * element, parses it with XmlNode and walks the tree iteratively into Paragraph and Run lists. It
 * then feeds those to a Handler. A Style size of 120 is written as font-size 100%, and a
 * percentage read back is scaled by 120/100. Stripper is a Handler that keeps only the text.
 */
#include "plat/Markup.h"

#include <strings.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "plat/Exception.h"
#include "plat/LogSrc.h"
#include "xml/XmlEscaper.h"
#include "xml/XmlNode.h"

namespace plat {
namespace Markup {

namespace {

LogSrc vlog("MarkupParser");

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Blanks are stripped at both ends; an all-blank input gives an empty string.
std::string trimmed(const char* s, size_t n) {
  size_t b = 0;
  while (b < n && isBlank(s[b]))
    ++b;
  while (n > b && isBlank(s[n - 1]))
    --n;
  return std::string(s + b, n - b);
}

// Rounds n / d to the nearest integer, halves away from zero (d > 0).
long long roundDiv(long long n, long long d) {
  // 7/2 gives (7+1)/2 = 4 and -7/2 gives -4; for properties(), 15000/120 gives (15000+60)/120 =
  // 125.
  return n >= 0 ? (n + d / 2) / d : -((-n + d / 2) / d);
}

int clampInt(long long v) {
  if (v > INT_MAX)
    return INT_MAX;
  if (v < INT_MIN)
    return INT_MIN;
  return static_cast<int>(v);
}

// A leading decimal integer (optional sign); false when there are no digits.
bool leadingInt(const char* s, long long& value, const char** end) {
  const char* p = s;
  bool negative = false;
  if (*p == '-' || *p == '+')
    negative = *p++ == '-';
  if (*p < '0' || *p > '9')
    return false;
  long long v = 0;
  // Digits after the value reaches 1e11 are consumed but not added, so v*10 cannot overflow long
  // long and clampInt later yields INT_MAX or INT_MIN. "12abc" gives 12 with end at 'a'; a lone
  // sign returns false.
  for (; *p >= '0' && *p <= '9'; ++p)
    if (v < 100000000000LL)
      v = v * 10 + (*p - '0');
  value = negative ? -v : v;
  if (end)
    *end = p;
  return true;
}

const char* escaped(XmlEscaper& escaper, const char* text) { return escaper.escapeUtf8(text); }

// Splits "a:b;c:d" into name/value pairs; items without ':' are skipped.
template <typename F>
void forEachProperty(const char* text, F&& f) {
  if (!text)
    return;
  const char* p = text;
  while (*p) {
    const char* e = strchr(p, ';');
    if (!e)
      e = p + strlen(p);
    // Only the current item is searched for ':', so "a:b;c;d:e" yields a/b and d/e and skips c.
    const char* colon = static_cast<const char*>(memchr(p, ':', static_cast<size_t>(e - p)));
    if (colon) {
      std::string name = trimmed(p, static_cast<size_t>(colon - p));
      std::string value = trimmed(colon + 1, static_cast<size_t>(e - colon - 1));
      f(name, value);
    }
    // At the terminator the loop stops instead of stepping past it; a trailing ';' adds no empty
    // item.
    p = *e ? e + 1 : e;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Style

Style::Style(uint32_t flags, int size, int weight, const char* color, const char* background)
    : flags(flags), size(size), weight(weight), color(String::copy(color)),
      background(String::copy(background)) {}

Style::Style(const Style& other)
    : flags(other.flags), size(other.size), weight(other.weight),
      color(String::copy(other.color.get())), background(String::copy(other.background.get())) {}

Style& Style::operator=(const Style& other) {
  if (this != &other) {
    flags = other.flags;
    size = other.size;
    weight = other.weight;
    color = String::copy(other.color.get());
    background = String::copy(other.background.get());
  }
  return *this;
}

bool Style::isDefault() const {
  return flags == 0 && size == kNormalSize && weight == 400 && !color && !background;
}

std::string Style::properties() const {
  DString out;
  // Size 150 and weight 700 give "font-size:125%;font-weight:700;".
  out.appendf("font-size:%d%%;font-weight:%d;",
              clampInt(roundDiv(static_cast<long long>(size) * 100, 120)), weight);
  if (flags & kItalic)
    out.append("font-style:italic;");
  if (flags & kUnderline)
    out.append("text-decoration:underline;");
  if (color)
    out.appendf("color:%s;", color.get());
  if (background)
    out.appendf("background-color:%s;", background.get());
  return out.c_str();
}

// ---------------------------------------------------------------------------
// Builders

DString& appendText(DString& out, const char* text) {
  XmlEscaper escaper;
  out.append(escaped(escaper, text));
  return out;
}

DString& appendDiv(DString& out, uint32_t alignment, const Style* style) {
  static const char* const names[] = {"left", "center", "right"};
  // 0, 1 and 2 map to left, center and right; any other value, including the parser's 3, is
  // written as justify.
  out.appendf("<div style=\"text-align:%s", alignment < 3 ? names[alignment] : "justify");
  if (style) {
    XmlEscaper escaper;
    out.appendf(";%s", escaped(escaper, style->properties().c_str()));
  }
  out.append("\">");
  return out;
}

namespace {

DString& link(DString& out, const char* text, const char* href, const char* styleText) {
  XmlEscaper escaper;
  out.appendf("<a href=\"%s\"", escaped(escaper, href));
  if (styleText)
    out.appendf(" style=\"%s\"", escaped(escaper, styleText));
  // Without text, the href is shown as the link text.
  out.appendf(">%s</a>", escaped(escaper, text ? text : href));
  return out;
}

}  // namespace

DString& appendLink(DString& out, const char* text, const char* href, const char* color) {
  if (!color)
    return link(out, text, href, nullptr);
  std::string styleText = std::string("color:") + color;
  return link(out, text, href, styleText.c_str());
}

DString& appendLinkStyled(DString& out, const char* text, const char* href, const Style& style) {
  return link(out, text, href, style.properties().c_str());
}

DString& appendSpan(DString& out, const char* markup, const Style& style) {
  // A default style adds no span, so the markup is appended as it is.
  if (style.isDefault()) {
    out.append(markup);
    return out;
  }
  XmlEscaper escaper;
  out.appendf("<span style=\"%s\">", escaped(escaper, style.properties().c_str()));
  out.append(markup);
  out.append("</span>");
  return out;
}

DString& appendStyledText(DString& out, const char* text, const Style& style) {
  XmlEscaper escaper;
  return appendSpan(out, escaped(escaper, text), style);
}

DString& appendSized(DString& out, const char* markup, const char* color, int size) {
  // Only a colour or a non-normal size needs a span; the style built here always has weight 400.
  if (!color && size == Style::kNormalSize) {
    out.append(markup);
    return out;
  }
  return appendSpan(out, markup, Style(0, size, 400, color, nullptr));
}

DString& appendSizedText(DString& out, const char* text, const char* color, int size) {
  XmlEscaper escaper;
  return appendSized(out, escaped(escaper, text), color, size);
}

DString& appendBold(DString& out, const char* text, const char* color, int size) {
  XmlEscaper escaper;
  // The bold tags go inside any span that appendSized adds.
  std::string bold = std::string("<b>") + escaped(escaper, text) + "</b>";
  return appendSized(out, bold.c_str(), color, size);
}

// ---------------------------------------------------------------------------
// Style properties

void applyStyleProperty(const char* nameText, const char* valueText, Style& style) {
  std::string name = trimmed(nameText ? nameText : "", nameText ? strlen(nameText) : 0);
  std::string value = trimmed(valueText ? valueText : "", valueText ? strlen(valueText) : 0);
  // Names are matched as substrings. background-color is tested exactly before the general colour
  // test, because has("color") would also match it; any other name containing "color" sets the
  // text colour.
  auto has = [&](const char* part) { return name.find(part) != std::string::npos; };
  if (has("font-style")) {
    // "normal" clears both italic and underline.
    if (strcasecmp(value.c_str(), "normal") == 0)
      style.flags &= ~(Style::kItalic | Style::kUnderline);
    else if (strcasecmp(value.c_str(), "italic") == 0)
      style.flags |= Style::kItalic;
  } else if (has("font-size")) {
    long long n;
    const char* end;
    // "150%" gives 150*120/100 = 180; "14" or "14px" gives 14 unscaled. A value without digits
    // leaves the size unchanged.
    if (leadingInt(value.c_str(), n, &end))
      style.size = clampInt(*end == '%' ? roundDiv(n * 120, 100) : n);
  } else if (has("font-weight")) {
    long long n = 0;
    // A value without digits, such as "bold", sets the weight to 0.
    leadingInt(value.c_str(), n, nullptr);
    style.weight = clampInt(n);
  } else if (has("text-decoration")) {
    if (strcasecmp(value.c_str(), "underline") == 0)
      style.flags |= Style::kUnderline;
  } else if (name == "background-color") {
    style.background = String::copy(value.c_str());
  } else if (has("color")) {
    style.color = String::copy(value.c_str());
  }
}

void parseStyle(const char* styleText, Style& style) {
  forEachProperty(styleText, [&](const std::string& name, const std::string& value) {
    applyStyleProperty(name.c_str(), value.c_str(), style);
  });
}

// ---------------------------------------------------------------------------
// Parser

Handler::~Handler() = default;
void Handler::endParagraph(bool) {}
void Handler::endDocument() {}
Parser::~Parser() = default;
LinkCallback::~LinkCallback() = default;

ParserHtml& ParserHtml::instance() {
  static ParserHtml parser;
  return parser;
}

namespace {

// What a frame does when the walk of its current child element returns.
enum class After { Nothing, Div, Span, Font };

// w is the style for this element's own text and for the b, i, u, a, font and other children it
// passes &w to. s is where div and span properties are written.
struct Frame {
  XmlNode node;
  bool isLink = false;
  const char* href = nullptr;
  Style w;         // the working copy
  Style* s;        // the caller's style
  int item = 0;    // next content item
  After after = After::Nothing;
};

bool isOneOf(const char* name, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (strcasecmp(name, n) == 0)
      return true;
  return false;
}

// Walks the tree below body. Iterative, so deep markup never exhausts the stack.
void walk(std::vector<Paragraph>& list, const XmlNode& body, Paragraph& current, Style& top) {
  // Frames are held through unique_ptr so that a child can keep &frame.w even when the vector
  // reallocates as frames are pushed.
  std::vector<std::unique_ptr<Frame>> stack;
  auto push = [&](const XmlNode& node, Style* s) {
    auto f = std::make_unique<Frame>();
    f->node = node;
    f->isLink = node.name() && strcasecmp(node.name(), "a") == 0;
    f->href = node.attribute("href");
    f->w = *s;
    f->s = s;
    stack.push_back(std::move(f));
  };
  auto newParagraph = [&] {
    list.push_back(std::move(current));
    current = Paragraph();
  };
  push(body, &top);
  while (!stack.empty()) {
    Frame& f = *stack.back();
    // The child walk that just returned: finish it.
    switch (std::exchange(f.after, After::Nothing)) {
      case After::Div:
        newParagraph();
        *f.s = Style();
        break;
      case After::Span:
        *f.s = Style();
        break;
      case After::Font:
        f.w = *f.s;
        break;
      case After::Nothing:
        break;
    }
    // With every item done the frame is popped; its parent handles its own after on the next pass.
    if (f.item >= f.node.elementCount()) {
      stack.pop_back();
      continue;
    }
    XmlNodeContents item = f.node.element(f.item++);
    const char* nodeName = f.node.name() ? f.node.name() : "";
    switch (item.type) {
      case XmlNodeAttribute: {
        const char* name = item.attribute.name;
        const char* value = item.attribute.value;
        // Attributes change this frame's working style, so they affect the text that follows
        // within the element. Other attributes are accepted only on the listed elements.
        if (strcasecmp(name, "style") == 0) {
          parseStyle(value, f.w);
        } else if (strcasecmp(name, "color") == 0) {
          f.w.color = String::copy(value);
        } else if (strcasecmp(name, "size") == 0) {
          long long n = 0;
          leadingInt(value ? value : "", n, nullptr);
          // A non-numeric size sets 0.
          f.w.size = clampInt(n);
        } else if (!isOneOf(nodeName, {"div", "span", "ul", "li", "a", "body"})) {
          throw ExceptionFmt("Unexpected attribute (%s = %s)", name, value ? value : "");
        }
        break;
      }
      case XmlNodeText: {
        Run run;
        // Each text run copies the working style at this point, and carries the href when inside
        // an a element.
        run.text = item.text;
        run.style = f.w;
        if (f.isLink)
          run.href = String::copy(f.href);
        current.runs.push_back(std::move(run));
        break;
      }
      case XmlNodeChild: {
        XmlNode child = item.child;
        const char* name = child.name() ? child.name() : "";
        // A div first closes a paragraph that has runs. Its text-align and padding go to the new
        // paragraph, while its other properties are written to the caller's style, which the child
        // frame copies.
        if (strcasecmp(name, "div") == 0) {
          if (!current.runs.empty())
            newParagraph();
          forEachProperty(child.attribute("style"), [&](const std::string& n, const std::string& v) {
            if (n.find("text-align") != std::string::npos) {
              if (strcasecmp(v.c_str(), "right") == 0)
                current.alignment = 2;
              else if (strcasecmp(v.c_str(), "center") == 0)
                current.alignment = 1;
              else if (strcasecmp(v.c_str(), "justify") == 0)
                current.alignment = 3;
            } else if (n.find("padding-right") != std::string::npos) {
              current.indentRight = strtof(v.c_str(), nullptr);
            } else if (n.find("padding-left") != std::string::npos) {
              current.indentLeft = strtof(v.c_str(), nullptr);
            } else {
              applyStyleProperty(n.c_str(), v.c_str(), *f.s);
            }
          });
          f.after = After::Div;
          push(child, f.s);
          break;
        }
        if (strcasecmp(name, "span") == 0) {
          // The span's properties go to the caller's style and are reset to a default Style once
          // the span is walked.
          parseStyle(child.attribute("style"), *f.s);
          f.after = After::Span;
          push(child, f.s);
          break;
        }
        if (strcasecmp(name, "br") == 0) {
          if (!current.runs.empty()) {
            // A br adds a newline to the last run, or makes a newline-only run with the default
            // style.
            current.runs.back().text += "\n";
          } else {
            Run run;
            run.text = "\n";
            current.runs.push_back(std::move(run));
          }
        } else if (strcasecmp(name, "li") == 0) {
          // A bullet goes on a new line of the last run; an li with no run before it gets no
          // bullet.
          if (!current.runs.empty()) {
            std::string& t = current.runs.back().text;
            if (!t.empty() && t.back() != '\n')
              t += "\n";
            t += "\xE2\x80\xA2 ";
          }
        } else if (strcasecmp(name, "b") == 0) {
          // b, i and u change the working style before the child frame copies it; After::Font
          // undoes the change.
          f.w.weight = 700;
        } else if (strcasecmp(name, "i") == 0) {
          f.w.flags |= Style::kItalic;
        } else if (strcasecmp(name, "u") == 0) {
          f.w.flags |= Style::kUnderline;
        } else if (strcasecmp(name, "a") == 0) {
          // An a without href aborts the parse; with one, the child frame's isLink makes its text
          // runs links.
          if (!child.isAttributeSet("href"))
            throw Exception("Invalid hyperlink spec!");
        } else if (!isOneOf(name, {"font", "ul"})) {
          throw ExceptionFmt("Unexpected tag %s", name);
        }
        // br, li, b, i, u, a, font and ul children are all walked with this frame's working style.
        f.after = After::Font;
        push(child, &f.w);
        break;
      }
      default:
        // Any other content type aborts the whole parse.
        throw ExceptionFmt("Unexpected node type %d", static_cast<int>(item.type));
    }
  }
}

// Sets the XML options for markup and puts the defaults back, also on error.
struct MarkupXmlOptions {
  // The options are set only while this object lives, so the defaults come back even when parsing
  // throws.
  MarkupXmlOptions() { XmlNode::setGlobalOptions(XmlEncodingUtf8, true, false, true); }
  ~MarkupXmlOptions() { XmlNode::setGlobalOptions(XmlEncodingUtf8, true, true, true); }
};

}  // namespace

void ParserHtml::buildParagraphs(const char* markup, std::vector<Paragraph>& list) {
  // Wrapping in body lets a fragment with several top-level elements parse as one document; null
  // markup gives an empty body.
  DString doc = DString::format("%s\n<body class=\"zoz-markup\">%s</body>",
                                "<?xml version=\"1.0\"?>\n", markup ? markup : "");
  XmlResults r;
  XmlNode body;
  {
    MarkupXmlOptions options;
    body = XmlNode::parse(doc.c_str(), "body", &r);
  }
  // Only result codes at or above XmlErrorEmpty count as failures.
  if (r.error >= XmlErrorEmpty)
    throw Exception(1, "XML error %i:%i %s", r.line, r.column, XmlNode::errorText(r.error));
  Paragraph current;
  Style style;
  walk(list, body, current, style);
  // Runs after the last div become the final paragraph; an empty trailing paragraph is dropped.
  if (!current.runs.empty())
    list.push_back(std::move(current));
}

bool ParserHtml::parse(const char* markup, Handler* handler) {
  std::vector<Paragraph> list;
  // Everything is parsed before the first handler call, so invalid markup is logged, returns false
  // and leaves the handler untouched.
  try {
    buildParagraphs(markup, list);
  } catch (Exception& e) {
    vlog.error("Invalid markup (%s): ### %s ###", e.message(), markup ? markup : "");
    return false;
  }
  // A null handler only validates the markup.
  if (!handler)
    return true;
  for (size_t i = 0; i < list.size(); ++i) {
    const Paragraph& p = list[i];
    handler->beginParagraph(p.alignment, p.indentLeft, p.indentRight);
    for (const Run& run : p.runs) {
      if (run.href)
        handler->link(run.style, run.href.get(), run.text.c_str());
      else
        handler->text(run.style, run.text.c_str());
    }
    // The flag is true for the last paragraph only.
    handler->endParagraph(i + 1 == list.size());
  }
  handler->endDocument();
  return true;
}

// ---------------------------------------------------------------------------

Stripper::Stripper(const char* markup) {
  appendRaw(nullptr);
  // The result of parse is ignored; for invalid markup no text is appended.
  ParserHtml::instance().parse(markup, this);
}

void Stripper::text(const Style&, const char* text) { append(text); }

// A link without text contributes its href.
void Stripper::link(const Style&, const char* href, const char* text) { append(text ? text : href); }

}  // namespace Markup
}  // namespace plat
