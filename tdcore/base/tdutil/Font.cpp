/*
 * Implements the UTF-8 text operations of Font on top of two per-face primitives, drawChar and
 * charWidth. Every measure, fit, hit-test and wrap walks the text with the Chars cursor and adds
 * up character advances, so a subclass that changes charWidth changes all of them. elide builds on
 * textWidth and fitChars, and drawElided and drawWrapped build on elide and wrapText.
 * getRegularFont and getFont choose a bitmap face from the style size times the display density,
 * trying the listed faces in order until one loads.
 */
#include "tdutil/Font.h"

#include <algorithm>

#include "plat/DString.h"
#include "plat/DisplayScale.h"
#include "plat/Exception.h"
#include "plat/Markup.h"
#include "plat/Utf8.h"
#include "tdutil/FontWylBm.h"

namespace tdutil {

namespace {

constexpr uint32_t kEllipsis = 0x2026;
constexpr char kEllipsisUtf8[] = "\xE2\x80\xA6";

// Walks the characters of a text: a NUL-terminated string (end null) or
// [begin, end); a code point 0 ends it too.
class Chars {
public:
  Chars(const char* begin, const char* end) : pos_(begin), end_(end) {}

  // Moves to the next character; false (and start() at the text's end) when
  // there is none.
  bool next() {
    // Setting start_ first means that, once the text is exhausted, start() is the text's end
    // position, which fitChars, charAtX and wrapText return or cut at.
    start_ = pos_;
    // A null pointer is an empty text; with end null the text stops at its NUL byte.
    if (!pos_ || (end_ ? pos_ >= end_ : *pos_ == '\0'))
      return false;
    cp_ = plat::utf8Next(pos_, end_);
    // Rewinding pos_ to the character's start makes a code point 0 behave exactly like the end of
    // the text.
    if (cp_ == 0) {
      pos_ = start_;
      return false;
    }
    return true;
  }
  uint32_t codePoint() const { return cp_; }
  const char* start() const { return start_; }  // of the current character
  const char* pos() const { return pos_; }      // after it

private:
  const char* pos_;
  const char* end_;
  const char* start_ = nullptr;
  uint32_t cp_ = 0;
};

// Blanks separate words for wrapText; the line feed is not a blank, because wrapText handles it
// first.
bool isBlank(uint32_t cp) { return cp == ' ' || cp == '\t' || cp == '\r'; }

// The free space times the alignment factor, halved.
int alignOffset(int space, int factor) { return space * factor / 2; }

}  // namespace

Font::~Font() = default;

void Font::drawText(rfb::WritablePixelBuffer& pb, const char* text, const rfb::Point& pos, rfb::Pixel pixel,
                    const char* end) const {
  rfb::Point pen = pos;
  for (Chars c(text, end); c.next();) {
    drawChar(pb, c.codePoint(), pen, pixel);
    // The pen advances by the character's width even when drawChar draws nothing for it.
    pen.x += charWidth(c.codePoint());
  }
}

int Font::textWidth(const char* begin, const char* end) const {
  int width = 0;
  for (Chars c(begin, end); c.next();)
    width += charWidth(c.codePoint());
  return width;
}

// With advances 5, 5, 5 and width 12, the third character takes width to -3, so its start is
// returned. A width of 15 fits all three and returns the end.
const char* Font::fitChars(const char* begin, int width, const char* end) const {
  Chars c(begin, end);
  while (c.next()) {
    width -= charWidth(c.codePoint());
    if (width < 0)
      return c.start();
  }
  return c.start();
}

// With advances 6, 6 and x 8, rest is 2 at the second character; its half, 3, is not below 2, so
// its start is returned. With x 10, rest is 4, so its end is returned. A negative x gives the
// first character's start.
const char* Font::charAtX(int x, const char* begin, const char* end) const {
  int rest = x;
  Chars c(begin, end);
  while (c.next()) {
    int w = charWidth(c.codePoint());
    if (w > rest)
      return w / 2 < rest ? c.pos() : c.start();
    rest -= w;
  }
  return c.start();
}

// An empty returned string means the text fits; callers then use the original text.
plat::String Font::elide(int* width, const char* text, const char* end) const {
  if (!text)
    text = "";
  int available = *width;
  int full = textWidth(text, end);
  if (full <= available) {
    *width = full;
    return {};
  }
  // When even the ellipsis does not fit, fitChars returns the text start. The result is then the
  // ellipsis alone, and *width may exceed the available width.
  const char* cut = fitChars(text, available - charWidth(kEllipsis), end);
  plat::DString shortened;
  shortened.append(text, int(cut - text));
  shortened.append(kEllipsisUtf8);
  *width = textWidth(shortened.c_str());
  return shortened.release();
}

// The loop tracks one open line starting at lineStart. Blanks stay at the end of the line they
// follow and count in its width. Example with maxWidth 4 and advances of 1: "ab cd" records a word
// start at 'c' with widthBeforeWord 3. 'd' would make 5, so "ab " is emitted with width 3, and
// "cd" ends the text with width 2.
int Font::wrapText(const char* text, int maxWidth, std::vector<plat::String>& lines, bool keepNewlines,
                   bool splitLongWords) const {
  if (!text)
    return 0;
  const bool limited = maxWidth > 0;
  int widest = 0;
  const char* lineStart = text;
  int lineWidth = 0;                  // blanks included
  const char* wordStart = nullptr;    // the last one after the line's first character
  int widthBeforeWord = 0;
  bool afterBlank = false;
  auto emit = [&](const char* to, int width) {
    lines.push_back(plat::String::copy(lineStart, int(to - lineStart)));
    widest = std::max(widest, width);
  };
  // Ends the line before its last word start; the word begins the next line.
  auto breakAtWord = [&]() {
    emit(wordStart, widthBeforeWord);
    lineWidth -= widthBeforeWord;
    lineStart = wordStart;
    wordStart = nullptr;
  };

  Chars c(text, nullptr);
  while (c.next()) {
    uint32_t cp = c.codePoint();
    if (cp == '\n') {
      // The line feed takes no room: a line that has grown too wide is broken
      // at its last word start before the line ends here.
      if (limited && lineWidth > maxWidth && wordStart)
        breakAtWord();
      // The line feed never adds width; with keepNewlines it is copied into the line's string.
      emit(keepNewlines ? c.pos() : c.start(), lineWidth);
      lineStart = c.pos();
      lineWidth = 0;
      wordStart = nullptr;
      afterBlank = false;
      continue;
    }
    int w = charWidth(cp);
    if (limited && lineWidth + w > maxWidth) {
      if (wordStart)
        breakAtWord();
      // After a word break the line may still be too wide. The cut is made before the current
      // character, but never at the line's first character, so a character wider than maxWidth
      // still gets a line of its own and no empty line appears.
      if (lineWidth + w > maxWidth && splitLongWords && c.start() > lineStart) {
        emit(c.start(), lineWidth);
        lineStart = c.start();
        lineWidth = 0;
      }
    }
    bool blank = isBlank(cp);
    // A word start is recorded only past the line's first character, so breakAtWord can never emit
    // an empty line.
    if (!blank && afterBlank && c.start() > lineStart) {
      wordStart = c.start();
      widthBeforeWord = lineWidth;
    }
    afterBlank = blank;
    lineWidth += w;
  }
  // Always emitted, so empty text gives one empty line and text ending in a line feed gives a
  // trailing empty line.
  emit(c.start(), lineWidth);
  return widest;
}

rfb::Rect Font::drawWrapped(rfb::WritablePixelBuffer& pb, const char* text, const rfb::Rect& box,
                            rfb::Pixel pixel, int hAlign, int vAlign) const {
  std::vector<plat::String> lines;
  // A box width of 0 or less means no limit. Words are not split, so a line may be wider than the
  // box and the returned rectangle may overhang it.
  int blockWidth = wrapText(text, box.width(), lines, false, false);
  int blockHeight = int(lines.size()) * lineHeight_;
  // When the block is taller than the box, the free space is negative, so centring or bottom
  // alignment moves the block above the box's top.
  int top = box.y1 + alignOffset(box.height() - blockHeight, vAlign);
  int left = box.x1 + alignOffset(box.width() - blockWidth, hAlign);
  int y = top;
  for (const plat::String& line : lines) {
    // Each line is aligned within the block's width; the widest line starts at left.
    int x = left + alignOffset(blockWidth - textWidth(line.get()), hAlign);
    drawText(pb, line.get(), rfb::Point(x, y), pixel);
    y += lineHeight_;
  }
  return rfb::Rect(left, top, left + blockWidth, top + blockHeight);
}

void Font::drawElided(rfb::WritablePixelBuffer& pb, const char* text, const rfb::Rect& box, rfb::Pixel pixel,
                      int hAlign, int vAlign, const char* end) const {
  // elide reads this as the available width and leaves the drawn width in it, which the horizontal
  // alignment uses.
  int used = box.width();
  plat::String shortened = elide(&used, text, end);
  rfb::Point pos(box.x1 + alignOffset(box.width() - used, hAlign),
                 box.y1 + alignOffset(box.height() - lineHeight_, vAlign));
  if (shortened)
    drawText(pb, shortened.get(), pos, pixel);
  else
    drawText(pb, text, pos, pixel, end);
}

namespace {

// The first of the faces that loads; the last one's failure is thrown.
Font* firstLoadable(std::initializer_list<const char*> names) {
  // The list must not be empty. Only the last face's plat::Exception escapes; the others are
  // swallowed.
  const char* const* last = names.end() - 1;
  for (const char* const* name = names.begin(); name != last; ++name) {
    try {
      // The raw pointer stays usable because loadFont keeps the shared face in its cache.
      return loadFont(*name).get();
    } catch (const plat::Exception&) {
      // the next smaller face
    }
  }
  return loadFont(*last).get();
}

}  // namespace

Font* getRegularFont(int size) {
  // int(plat::ppmm) drops any fraction of the density before multiplying.
  int s = size * int(plat::ppmm);
  if (s > 959)
    return firstLoadable({"helv21", "helv16", "helv15"});
  if (s >= 484)
    return firstLoadable({"helv16", "helv15"});
  return firstLoadable({"helv15"});
}

Font* getFont(const plat::Markup::Style& style) {
  // Weights up to 549 use the regular faces. Each bold list ends with "helv15", so a missing bold
  // face falls back to the regular one.
  if (style.weight <= 549)
    return getRegularFont(style.size);
  int s = style.size * int(plat::ppmm);
  if (s > 959)
    return firstLoadable({"helvB21", "helvB16", "helvB15", "helv15"});
  if (s >= 484)
    return firstLoadable({"helvB16", "helvB15", "helv15"});
  return firstLoadable({"helvB15", "helv15"});
}

}  // namespace tdutil
