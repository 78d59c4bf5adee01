// tdutil::Font: the text interface of the user interface over UTF-8 text:
// measuring, fitting, hit-testing, one line, a line shortened with an
// ellipsis, and word-wrapped text in a box. The fonts come from getFont, which
// picks one of the built-in bitmap faces by size, display density and weight.
//
// Text is given as a NUL-terminated string (end null) or as a range [begin,
// end). A malformed UTF-8 sequence counts as one character drawn with the
// fallback glyph; a code point 0 ends the text. Positions given to the drawing
// operations are the top-left corner of the line box, not the baseline.
#pragma once

#include <vector>

#include "plat/String.h"
#include "rfb/Rect.h"
#include "rfb/Types.h"

namespace plat::Markup {
struct Style;
}

namespace rfb {
class WritablePixelBuffer;
}

namespace tdutil {

class Font {
public:
  // Alignment factors: 0 left or top, 1 centre, 2 right or bottom; the offset
  // is (free space x factor) / 2.
  static constexpr int kAlignStart = 0;
  static constexpr int kAlignCentre = 1;
  static constexpr int kAlignEnd = 2;

  Font(int lineHeight, int ascent) : lineHeight_(lineHeight), ascent_(ascent) {}
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;
  virtual ~Font();

  // Distance between successive lines (ascent + descent), and from the top of
  // a line to its baseline.
  int lineHeight() const { return lineHeight_; }
  int ascent() const { return ascent_; }

  virtual void drawChar(rfb::WritablePixelBuffer& pb, unsigned codePoint, const rfb::Point& pos,
                        rfb::Pixel pixel) const = 0;
  // Each character with drawChar, advancing x by its width.
  virtual void drawText(rfb::WritablePixelBuffer& pb, const char* text, const rfb::Point& pos,
                        rfb::Pixel pixel, const char* end = nullptr) const;
  // wrapText with the box width (no kept newlines, no split words); the block
  // of lines is aligned in the box and each line in the block. Returns the
  // block's rectangle.
  virtual rfb::Rect drawWrapped(rfb::WritablePixelBuffer& pb, const char* text, const rfb::Rect& box,
                                rfb::Pixel pixel, int hAlign, int vAlign) const;
  // One line, elided to the box width, aligned in the box.
  virtual void drawElided(rfb::WritablePixelBuffer& pb, const char* text, const rfb::Rect& box,
                          rfb::Pixel pixel, int hAlign, int vAlign, const char* end = nullptr) const;
  // The advance of a character.
  virtual int charWidth(unsigned codePoint) const = 0;
  virtual int textWidth(const char* begin, const char* end = nullptr) const;
  // The start of the first character that no longer fits in `width`, or the
  // end of the text when all of it fits.
  virtual const char* fitChars(const char* begin, int width, const char* end = nullptr) const;
  // The caret position nearest to x: the start or the end of the character
  // under x, whichever half x is in; the end of the text beyond it.
  virtual const char* charAtX(int x, const char* begin, const char* end = nullptr) const;

  // *width holds the available width. Text that fits gives null and its width
  // in *width; otherwise the longest prefix that fits with a following U+2026
  // (horizontal ellipsis), whose width is stored in *width.
  [[nodiscard]] plat::String elide(int* width, const char* text, const char* end = nullptr) const;

  // Breaks text into lines of at most maxWidth (0 or less: no limit) at word
  // starts; a line feed always ends a line (and is kept in it with
  // keepNewlines); a word longer than a line is cut with splitLongWords,
  // otherwise it overhangs. Returns the widest line's width; null text gives
  // no lines, empty text one empty line.
  int wrapText(const char* text, int maxWidth, std::vector<plat::String>& lines, bool keepNewlines,
               bool splitLongWords) const;

protected:
  int lineHeight_;
  int ascent_;
};

// The regular face for a text size in the style unit (120 = normal) at the
// display density: "helv21", "helv16" or "helv15", each falling back to the
// next smaller one. The fonts live until exit. Throws when "helv15" cannot be read.
Font* getRegularFont(int size);
// The bold faces "helvB21", "helvB16", "helvB15" for weights above 549 (then
// "helv15"), the regular ones otherwise.
Font* getFont(const plat::Markup::Style& style);

}  // namespace tdutil
