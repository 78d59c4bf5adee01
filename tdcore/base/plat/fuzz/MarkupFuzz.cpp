// Fuzzes the markup parser, the stripper and the line layout: any markup either
// parses or is refused, and whatever parses lays out at any width.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "plat/LogSrc.h"
#include "plat/Markup.h"
#include "plat/MarkupLayout.h"

namespace {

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
    if (end < begin)
      __builtin_trap();
  }
};

}  // namespace

// Refused input is logged; the log goes nowhere, and start-up logging ends so
// that nothing piles up in the start-up store.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  plat::setLogSetting("");
  plat::logStartupComplete();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0)
    return 0;
  int width = static_cast<int>(data[0]) - 16;
  // An exact-size heap copy, so that any read past the end is caught.
  const char* source = reinterpret_cast<const char*>(data + 1);
  const size_t length = strnlen(source, size - 1);
  std::unique_ptr<char[]> markup(new char[length + 1]);
  memcpy(markup.get(), source, length);
  markup[length] = '\0';
  Callback cb;
  plat::Markup::Layout layout(cb, width);
  plat::Markup::ParserHtml::instance().parse(markup.get(), &layout);
  plat::Markup::Stripper stripped(markup.get());
  plat::DString built;
  plat::Markup::appendText(built, markup.get());
  plat::Markup::Style style;
  plat::Markup::parseStyle(markup.get(), style);
  return 0;
}
