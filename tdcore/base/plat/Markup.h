// The HTML-subset markup of rich text: builders of markup snippets, the parser
// that reads markup into paragraphs of styled runs, the handler interface that
// receives them, and a handler that strips markup to plain text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plat/DString.h"
#include "plat/String.h"

namespace plat {
namespace Markup {

// A run's style: flags bit 0 italic, bit 1 underline (bit 2 marks links laid
// out by Markup::Layout); size in units where 120 is normal; weight 400 normal,
// 700 bold; colour texts passed through unchanged (null: none).
struct Style {
  static constexpr uint32_t kItalic = 1;
  static constexpr uint32_t kUnderline = 2;
  static constexpr uint32_t kLink = 4;
  static constexpr int kNormalSize = 120;

  Style() = default;
  Style(uint32_t flags, int size, int weight, const char* color, const char* background);
  Style(const Style& other);
  Style& operator=(const Style& other);
  Style(Style&&) noexcept = default;
  Style& operator=(Style&&) noexcept = default;

  bool isDefault() const;
  // "font-size:%d%%;font-weight:%d;" and the optional italic, underline,
  // color and background-color properties.
  std::string properties() const;

  uint32_t flags = 0;
  int size = kNormalSize;
  int weight = 400;
  String color;
  String background;
};

struct Run {
  std::string text;  // UTF-8, may hold "\n"
  String href;       // null outside links
  Style style;
};

struct Paragraph {
  uint32_t alignment = 0;  // 0 left, 1 center, 2 right, 3 justify
  float indentRight = 0;   // in line heights
  float indentLeft = 0;
  std::vector<Run> runs;
};

// Builders: each appends to `out` and returns it. Texts called escaped have
// invalid UTF-8 repaired and the XML special characters written as entities.
DString& appendText(DString& out, const char* text);
DString& appendDiv(DString& out, uint32_t alignment, const Style* style);
DString& appendLink(DString& out, const char* text, const char* href, const char* color);
DString& appendLinkStyled(DString& out, const char* text, const char* href, const Style& style);
DString& appendSpan(DString& out, const char* markup, const Style& style);
DString& appendStyledText(DString& out, const char* text, const Style& style);
DString& appendSized(DString& out, const char* markup, const char* color, int size);
DString& appendSizedText(DString& out, const char* text, const char* color, int size);
DString& appendBold(DString& out, const char* text, const char* color, int size);

// Style properties "name:value;..." applied to a style.
void parseStyle(const char* styleText, Style& style);
void applyStyleProperty(const char* name, const char* value, Style& style);

// Receives the paragraphs and runs of parsed markup.
class Handler {
public:
  virtual ~Handler();
  virtual void beginParagraph(uint32_t alignment, float indentLeft, float indentRight) = 0;
  virtual void endParagraph(bool isLast);
  virtual void text(const Style& style, const char* text) = 0;
  virtual void link(const Style& style, const char* href, const char* text) = 0;
  virtual void endDocument();
};

class Parser {
public:
  virtual ~Parser();
  // Replays the markup to the handler (null: only validates); false, with a
  // log line, when the markup is invalid.
  virtual bool parse(const char* markup, Handler* handler) = 0;
  // Throws plat::Exception for invalid markup.
  virtual void buildParagraphs(const char* markup, std::vector<Paragraph>& list) = 0;
};

class ParserHtml : public Parser {
public:
  static ParserHtml& instance();

  bool parse(const char* markup, Handler* handler) override;
  void buildParagraphs(const char* markup, std::vector<Paragraph>& list) override;
};

// The plain text of markup: texts and link texts (the href of a link without
// text); empty when the markup is invalid.
class Stripper : public Handler, public DString {
public:
  explicit Stripper(const char* markup);

  void beginParagraph(uint32_t, float, float) override {}
  void text(const Style& style, const char* text) override;
  void link(const Style& style, const char* href, const char* text) override;
};

// Called by widgets that show links when one is clicked.
class LinkCallback {
public:
  virtual ~LinkCallback();
  virtual void linkClicked(const char* href) = 0;
};

}  // namespace Markup
}  // namespace plat
