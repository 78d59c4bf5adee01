// Fuzzes the markup parser, the stripper and the line layout: any markup either
// parses or is refused, and whatever parses lays out at any width. Markup made
// by the builders from arbitrary texts always parses back, to the same texts,
// links and styles.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "plat/LogSrc.h"
#include "plat/Markup.h"
#include "plat/MarkupLayout.h"
#include "plat/Utf8.h"
#include "plat/fuzz/FuzzSupport.h"

namespace {

// Lays out with a fixed line height of 7, a paragraph gap of 3, and a width of 1 to 5 per byte.
// For example, 'a' (97) gives 97 % 5 + 1 = 3. Placement only checks that no range is reversed.
struct Callback : plat::Markup::Layout::Callback {
  void beginParagraph(uint32_t) override {}
  void setStyle(const plat::Markup::Style&, const char*) override {}
  void setStyle(const plat::Markup::Style&, const char*, const char*) override {}
  int lineHeight(const char*, const char*) override { return 7; }
  int paragraphGap() override { return 3; }
  int measure(const char* begin, const char* end) override {
    int width = 0;
    for (const char* p = begin; p < end; ++p)
      width += (static_cast<unsigned char>(*p) % 5) + 1;
    return width;
  }
  void placeText(const char* begin, const char* end, const plat::Markup::Layout::Rect&,
                 int) override {
    check(begin, end);
  }
  void placeLink(const char*, const char* begin, const char* end,
                 const plat::Markup::Layout::Rect&, int) override {
    check(begin, end);
  }
  static void check(const char* begin, const char* end) {
    // The trap makes the fuzzer report a reversed range as a crash, with the input.
    if (end < begin)
      __builtin_trap();
  }
};

void parseAnything(const uint8_t* data, size_t size) {
  if (size == 0)
    return;
  // The first byte sets the width, from -16 to 239, so zero and negative widths are laid out too.
  int width = static_cast<int>(data[0]) - 16;
  // An exact-size heap copy, so that any read past the end is caught.
  const char* source = reinterpret_cast<const char*>(data + 1);
  // The length is bounded by size - 1, so markup without a NUL is still read only within the
  // input.
  const size_t length = strnlen(source, size - 1);
  std::unique_ptr<char[]> markup(new char[length + 1]);
  memcpy(markup.get(), source, length);
  markup[length] = '\0';
  Callback cb;
  plat::Markup::Layout layout(cb, width);
  // The result is ignored: refusing the markup is allowed, and this call and the three below must
  // only finish without fault.
  plat::Markup::ParserHtml::instance().parse(markup.get(), &layout);
  plat::Markup::Stripper stripped(markup.get());
  plat::DString built;
  plat::Markup::appendText(built, markup.get());
  plat::Markup::Style style;
  plat::Markup::parseStyle(markup.get(), style);
}

// One piece of text as the builders were asked to write it.
struct Expected {
  std::string text;  // after the repair of invalid UTF-8
  std::string href;  // empty outside links
  // 400 is the weight expected of text whose builder sets no weight.
  int weight = 400;
  // Only the italic and underline bits are compared, as the Collector masks the rest.
  uint32_t flags = 0;
  std::string color;
};

// The text as markup carries it: invalid UTF-8 repaired.
std::string asRead(const std::string& text) { return plat::utf8Sanitize(text.c_str()).c_str(); }

// Up to 40 bytes, cut at the first NUL because the builders take C strings.
std::string takeText(FuzzedDataProvider& input) {
  std::string text = input.ConsumeRandomLengthString(40);
  return text.c_str();
}

// Records each run the parser reports, in the same form as the expected pieces, and the alignment
// of each paragraph.
class Collector : public plat::Markup::Handler {
public:
  void beginParagraph(uint32_t alignment, float, float) override { alignments.push_back(alignment); }
  void text(const plat::Markup::Style& style, const char* text) override { add(style, nullptr, text); }
  void link(const plat::Markup::Style& style, const char* href, const char* text) override {
    add(style, href, text);
  }
  std::vector<Expected> runs;
  std::vector<uint32_t> alignments;

private:
  void add(const plat::Markup::Style& style, const char* href, const char* text) {
    Expected e;
    e.text = text ? text : "";
    e.href = href ? href : "";
    e.weight = style.weight;
    e.flags = style.flags & (plat::Markup::Style::kItalic | plat::Markup::Style::kUnderline);
    e.color = style.color ? style.color.c_str() : "";
    runs.push_back(std::move(e));
  }
};

// Builds markup from up to 12 non-empty pieces. Kinds 0 to 5 call the text and link builders,
// while kinds 6 and 7 open or close a div. The markup is then parsed back and its runs are
// compared with what each builder was asked to write.
void buildAndParse(FuzzedDataProvider& input) {
  static const char* const colors[] = {nullptr, "red", "#00ff7f", "blue"};
  plat::DString markup;
  std::vector<Expected> expected;
  std::vector<uint32_t> alignments;
  bool inDiv = false;
  while (input.remaining_bytes() > 0 && expected.size() < 12) {
    int kind = input.ConsumeIntegralInRange<int>(0, 7);
    std::string text = takeText(input);
    // The text is still drawn for div kinds but unused there.
    if (text.empty() && kind != 6 && kind != 7)
      continue;  // an empty text makes no run
    Expected e;
    e.text = asRead(text);
    plat::Markup::Style style;
    style.flags = input.ConsumeIntegralInRange<uint32_t>(0, 3);
    style.weight = input.ConsumeBool() ? 700 : 400;
    style.size = input.ConsumeIntegralInRange<int>(1, 400);
    // Index 0 leaves the color unset, which is expected back as an empty color.
    if (const char* color = colors[input.ConsumeIntegralInRange<int>(0, 3)])
      style.color = plat::String::copy(color);
    switch (kind) {
      case 0:
        // Plain text expects the defaults: weight 400, no flags and no color.
        plat::Markup::appendText(markup, text.c_str());
        break;
      case 1:
        plat::Markup::appendStyledText(markup, text.c_str(), style);
        e.flags = style.flags;
        e.weight = style.weight;
        e.color = style.color ? style.color.c_str() : "";
        break;
      case 2:
        // Bold expects weight 700 whatever weight was drawn, and no flags.
        plat::Markup::appendBold(markup, text.c_str(), style.color.get(), style.size);
        e.weight = 700;
        e.color = style.color ? style.color.c_str() : "";
        break;
      case 3:
        plat::Markup::appendSizedText(markup, text.c_str(), style.color.get(), style.size);
        e.color = style.color ? style.color.c_str() : "";
        break;
      case 4:
      case 5: {
        std::string href = takeText(input);
        // With no href the piece is dropped, though its text and style bytes are already consumed.
        if (href.empty())
          continue;
        e.href = asRead(href);
        bool noText = input.ConsumeBool();
        // A link without text is expected to show its repaired href as its text.
        if (noText)
          e.text = e.href;
        if (kind == 4) {
          plat::Markup::appendLink(markup, noText ? nullptr : text.c_str(), href.c_str(), style.color.get());
          e.color = style.color ? style.color.c_str() : "";
        } else {
          plat::Markup::appendLinkStyled(markup, noText ? nullptr : text.c_str(), href.c_str(), style);
          e.flags = style.flags;
          e.weight = style.weight;
          e.color = style.color ? style.color.c_str() : "";
        }
        break;
      }
      default: {
        // A block: the next pieces go into a div, or the open one ends.
        if (inDiv) {
          markup.append("</div>");
          inDiv = false;
        } else {
          uint32_t alignment = input.ConsumeIntegralInRange<uint32_t>(0, 4);
          plat::Markup::appendDiv(markup, alignment, nullptr);
          // Alignment 4 is expected back as 3.
          alignments.push_back(alignment > 3 ? 3 : alignment);
          inDiv = true;
        }
        // A div makes no run of its own, so nothing is added to expected.
        continue;
      }
    }
    if (!e.text.empty())
      expected.push_back(std::move(e));
  }
  // A div still open is closed, so every opened div has its end.
  if (inDiv)
    markup.append("</div>");

  Collector collector;
  // Markup made by the builders must always parse. A refusal aborts and prints the markup.
  if (!plat::Markup::ParserHtml::instance().parse(markup.c_str(), &collector)) {
    fprintf(stderr, "refused: %s\n", markup.c_str());
    abort();
  }
  // Adjacent texts may arrive as one run; compare texts joined, then the
  // styles of each byte.
  std::string wantText, gotText;
  // Each byte of the joined text points to the piece it came from. Merged or split runs are then
  // still compared byte by byte: pieces "ab" and "cd" arriving as one run "abcd" still check all
  // four bytes.
  std::vector<const Expected*> wantOwner, gotOwner;
  for (const Expected& e : expected) {
    wantText += e.text;
    wantOwner.insert(wantOwner.end(), e.text.size(), &e);
  }
  for (const Expected& e : collector.runs) {
    gotText += e.text;
    gotOwner.insert(gotOwner.end(), e.text.size(), &e);
  }
  if (wantText != gotText) {
    fprintf(stderr, "markup: %s\nwanted: %s\ngot:    %s\n", markup.c_str(), wantText.c_str(), gotText.c_str());
    abort();
  }
  // Both vectors have one entry per byte of equal texts, so the indexes match.
  for (size_t i = 0; i < wantOwner.size(); i++) {
    const Expected& w = *wantOwner[i];
    const Expected& g = *gotOwner[i];
    FUZZ_CHECK(w.href == g.href);
    FUZZ_CHECK(w.weight == g.weight);
    FUZZ_CHECK(w.flags == g.flags);
    FUZZ_CHECK(w.color == g.color);
  }
  for (uint32_t alignment : alignments) {
    bool found = false;
    for (uint32_t a : collector.alignments)
      found = found || a == alignment;
    // Alignment 0 passes even when no paragraph reports it.
    FUZZ_CHECK(found || alignment == 0);
  }
  plat::Markup::Stripper stripped(markup.c_str());
  // Stripping the markup must leave exactly the joined texts.
  FUZZ_CHECK(wantText == stripped.c_str());
}

}  // namespace

// Refused input is logged; the log goes nowhere, and start-up logging ends so
// that nothing piles up in the start-up store.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quietLogging();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  parseAnything(data, size);
  // The same bytes drive both parts: raw markup first, then the choices of the builders.
  FuzzedDataProvider input(data, size);
  buildAndParse(input);
  return 0;
}
