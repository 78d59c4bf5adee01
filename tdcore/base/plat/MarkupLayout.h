// plat::Markup::Layout: wraps the styled runs of parsed markup into lines of a
// given width and reports each placed segment to a callback, which measures
// and draws the text. The layout itself knows no fonts.
#pragma once

#include <cstdint>

#include "plat/Markup.h"

namespace plat {
namespace Markup {

class Layout : public Handler {
public:
  struct Rect {
    int left;
    int top;
    int right;
    int bottom;
  };

  class Callback {
  public:
    virtual ~Callback();
    virtual void beginParagraph(uint32_t alignment) = 0;
    virtual void endParagraph(int leftIndent, int rightIndent);
    // The style of the run about to be laid out; link runs carry Style::kLink.
    virtual void setStyle(const Style& style, const char* text) = 0;
    virtual void setStyle(const Style& style, const char* href, const char* text) = 0;
    // Height of the run's segments; with a null text, the unit of paragraph indents.
    virtual int lineHeight(const char* text, const char* href) = 0;
    virtual int paragraphGap() = 0;
    virtual int measure(const char* begin, const char* end) = 0;
    virtual void placeText(const char* begin, const char* end, const Rect& rect, int line) = 0;
    virtual void placeLink(const char* href, const char* begin, const char* end, const Rect& rect,
                           int line) = 0;
    virtual void endDocument();
  };

  // A wrap width below 1 means unlimited.
  Layout(Callback& callback, int wrapWidth);

  void beginParagraph(uint32_t alignment, float indentLeft, float indentRight) override;
  void endParagraph(bool isLast) override;
  void text(const Style& style, const char* text) override;
  void link(const Style& style, const char* href, const char* text) override;
  void endDocument() override;

  int extentWidth() const { return extentWidth_; }
  int extentHeight() const { return extentHeight_; }
  int paragraphCount() const { return paragraphCount_; }
  int lineCount() const { return lineCount_; }
  // The line breaks placed inside words (only a word wider than a whole line
  // is broken, between characters), and the width of the widest word broken
  // (0: none).
  int wordBreaks() const { return wordBreaks_; }
  int widestBrokenWord() const { return widestBrokenWord_; }

private:
  enum class Breaker { Word, Char };

  void layoutText(const char* text, const char* href);
  void newLine(const char*& p, const char* breakPos, const char* end);
  bool fit(const char*& p, const char*& e, int room, int& width);
  bool fitLine(const char* p, const char*& e, int room, int& width, Breaker breaker);
  const char* findBreak(const char* begin, const char* end, int room, int& width, Breaker breaker);
  // The end of the word at pos (scanning no further than limit) and the width
  // of [begin, end); stops early at a prefix already wider than room.
  const char* measureWord(const char* begin, const char* pos, const char* limit, int room,
                          int& width);

  Callback& callback_;
  int x_ = 0;
  int y_ = 0;
  int extentWidth_ = 0;
  int extentHeight_ = 0;
  int leftIndent_ = 0;
  int rightIndent_ = 0;
  int lineWidth_;
  int wrapWidth_;
  int paragraphCount_ = 0;
  int lineCount_ = 0;
  int lineHeight_ = 0;
  int wordBreaks_ = 0;
  int widestBrokenWord_ = 0;
  double averageCharWidth_ = 3.0;
  // Where the rest of the word cut at the end of the last line starts.
  const char* brokenWordRest_ = nullptr;
};

}  // namespace Markup
}  // namespace plat
