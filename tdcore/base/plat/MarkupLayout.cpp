#include "plat/MarkupLayout.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace plat {
namespace Markup {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

int clampInt(long long v) {
  return static_cast<int>(std::clamp<long long>(v, INT_MIN / 2, INT_MAX));
}

// Indents in pixels, safe for any float (huge, negative, NaN).
int indentPixels(float indent, int unit) {
  double v = static_cast<double>(indent) * unit;
  if (!(v > -1e9))
    return v < 0 ? -1000000000 : 0;
  return v < 1e9 ? static_cast<int>(v) : 1000000000;
}

// Word breaking: blanks separate words.
const char* wordStart(const char* pos, const char* limit) {
  while (pos > limit && !isBlank(pos[-1]))
    --pos;
  return pos;
}
const char* trimBack(const char* pos, const char* limit) {
  while (pos > limit && isBlank(pos[-1]))
    --pos;
  return pos;
}
const char* wordEnd(const char* pos, const char* limit) {
  while (pos < limit && !isBlank(*pos))
    ++pos;
  return pos;
}

// Character breaking: every UTF-8 character is a unit.
const char* charStart(const char* pos, const char* limit) {
  while (pos > limit && isContinuation(*pos))
    --pos;
  return pos;
}
const char* charEnd(const char* pos, const char* limit) {
  if (pos < limit)
    ++pos;
  while (pos < limit && isContinuation(*pos))
    ++pos;
  return pos;
}

}  // namespace

Layout::Callback::~Callback() = default;
void Layout::Callback::endParagraph(int, int) {}
void Layout::Callback::endDocument() {}

Layout::Layout(Callback& callback, int wrapWidth)
    : callback_(callback), wrapWidth_(wrapWidth < 1 ? INT_MAX : wrapWidth) {
  lineWidth_ = wrapWidth_;
}

void Layout::beginParagraph(uint32_t alignment, float indentLeft, float indentRight) {
  callback_.beginParagraph(alignment);
  int unit = callback_.lineHeight(nullptr, nullptr);
  leftIndent_ = indentPixels(indentLeft, unit);
  rightIndent_ = indentPixels(indentRight, unit);
  lineWidth_ = clampInt(static_cast<long long>(wrapWidth_) - rightIndent_ - leftIndent_);
  x_ = leftIndent_;
  if (paragraphCount_ > 0)
    y_ = clampInt(static_cast<long long>(y_) + lineHeight_ + callback_.paragraphGap());
  ++paragraphCount_;
  ++lineCount_;
  lineHeight_ = 0;
}

void Layout::endParagraph(bool) { callback_.endParagraph(leftIndent_, rightIndent_); }

void Layout::text(const Style& style, const char* text) {
  callback_.setStyle(style, text);
  layoutText(text, nullptr);
}

void Layout::link(const Style& style, const char* href, const char* text) {
  Style linkStyle = style;
  linkStyle.flags |= Style::kLink;
  callback_.setStyle(linkStyle, href, text);
  layoutText(text ? text : href, href);
}

void Layout::endDocument() { callback_.endDocument(); }

void Layout::layoutText(const char* text, const char* href) {
  int h = callback_.lineHeight(text, href);
  if (!text || !*text)
    return;
  const char* end = text + strlen(text);
  const char* p = text;
  brokenWordRest_ = nullptr;
  // The end of the hard line, found again only once p has passed it, so that
  // a long line wrapped into many is not searched once per line.
  const char* hardEnd = nullptr;
  while (p < end) {
    if (!hardEnd || p > hardEnd) {
      hardEnd = static_cast<const char*>(memchr(p, '\n', static_cast<size_t>(end - p)));
      if (!hardEnd)
        hardEnd = end;
    }
    const char* e = hardEnd;
    int width = 0;
    int room = clampInt(static_cast<long long>(lineWidth_) - x_);
    if (!fit(p, e, room, width))
      return;
    Rect rect{x_, y_, clampInt(static_cast<long long>(x_) + width),
              clampInt(static_cast<long long>(y_) + h)};
    if (href)
      callback_.placeLink(href, p, e, rect, lineCount_ - 1);
    else
      callback_.placeText(p, e, rect, lineCount_ - 1);
    x_ = rect.right;
    extentWidth_ = std::max(extentWidth_, x_);
    extentHeight_ = std::max(extentHeight_, rect.bottom);
    lineHeight_ = std::max(lineHeight_, h);
    if (e == end)
      return;
    newLine(p, e, end);
  }
}

void Layout::newLine(const char*& p, const char* breakPos, const char* end) {
  x_ = leftIndent_;
  ++lineCount_;
  y_ = clampInt(static_cast<long long>(y_) + lineHeight_);
  lineHeight_ = 0;
  if (breakPos < end && *breakPos == '\n') {
    p = breakPos + 1;
    return;
  }
  p = breakPos;
  while (p < end && isBlank(*p))
    ++p;
}

bool Layout::fit(const char*& p, const char*& e, int room, int& width) {
  if (fitLine(p, e, room, width, Breaker::Word))
    return true;
  if (x_ != leftIndent_) {
    int used = x_ - leftIndent_;
    newLine(p, p, e);  // blanks are skipped up to the hard line end only
    room = clampInt(static_cast<long long>(room) + used);
    if (fitLine(p, e, room, width, Breaker::Word))
      return true;
  }
  // The first word is wider than a whole line: only now is it broken.
  const char* lineEnd = e;
  if (!fitLine(p, e, room, width, Breaker::Char))
    return false;
  // Cut inside the word when no blank lies before or at the cut.
  if (e < lineEnd && !isBlank(*e) && wordEnd(p, e) == e) {
    ++wordBreaks_;
    // A word cut over many lines is measured once, from its start: the rest
    // of it on the following lines is never wider.
    if (p != brokenWordRest_)
      widestBrokenWord_ = std::max(widestBrokenWord_, callback_.measure(p, wordEnd(e, lineEnd)));
    brokenWordRest_ = e;
  }
  return true;
}

bool Layout::fitLine(const char* p, const char*& e, int room, int& width, Breaker breaker) {
  if (p == e) {
    width = 0;
    return true;
  }
  int w = 0;
  const char* q = findBreak(p, e, room, w, breaker);
  if (q == e && w <= room) {
    width = w;
    return true;
  }
  const char* r;
  if (breaker == Breaker::Word) {
    // q lies after the blank that ended the last fitting word.
    r = trimBack(q > p ? charStart(q - 1, p) : q, p);
  } else {
    r = q;
    if (r == p)
      r = charEnd(p, e);  // nothing fits: one character still goes, so no text is lost
  }
  if (r > p) {
    width = callback_.measure(p, r);
    e = r;
    return true;
  }
  return false;
}

const char* Layout::findBreak(const char* begin, const char* end, int room, int& width,
                              Breaker breaker) {
  const char* lo = begin;
  long n = end - begin;
  for (;;) {
    if (n < 1)
      return lo;
    long guess = 0;
    if (room > 0) {
      double g = room / averageCharWidth_;
      guess = g > 2147483647.0 ? 2147483647L : static_cast<long>(g);
    }
    guess -= lo - begin;
    guess = std::clamp(guess, 0L, n - 1);
    const char* e;
    const char* s;
    int w;
    if (breaker == Breaker::Word) {
      s = wordStart(lo + guess, lo);
      e = measureWord(begin, lo + guess, lo + n, room, w);
    } else {
      e = charEnd(lo + guess, lo + n);
      s = charStart(lo + guess, lo);
      w = callback_.measure(begin, e);
    }
    if (e != begin && w != 0)
      averageCharWidth_ = std::max(0.01, static_cast<double>(w) / static_cast<double>(e - begin));
    bool progress;
    if (w > room) {
      n = s - lo;
      progress = lo != e;
    } else {
      if (e == lo + n) {
        width = w;
        return e;
      }
      // Past the word and the blank after it; a character has no separator.
      const char* next = breaker == Breaker::Word ? e + 1 : e;
      n -= next - lo;
      lo = next;
      progress = true;
    }
    if (n == 0 && progress)
      break;
  }
  width = callback_.measure(begin, lo);
  return lo;
}

const char* Layout::measureWord(const char* begin, const char* pos, const char* limit, int room,
                                int& width) {
  // Scanning a long word to its end and measuring all of it would cost the
  // word's length on every line the word (or the text after it) is tried on;
  // a word that overflows the room already within its first bytes does so
  // whole, so the scan stops as soon as a measured prefix is too wide.
  // Widths only grow with the text, and the step doubles, so the bytes
  // measured stay within a small multiple of what fits on the line.
  long step = std::max<long>(8, pos - begin);
  for (const char* from = pos;;) {
    const char* stop = limit - from > step ? from + step : limit;
    const char* e = wordEnd(from, stop);
    if (e < stop || stop == limit) {
      width = callback_.measure(begin, e);
      return e;
    }
    // No blank up to stop: the word goes on at least that far.
    const char* cut = charStart(stop, from);
    if (cut > from) {
      width = callback_.measure(begin, cut);
      if (width > room)
        return cut;
    }
    from = cut > from ? cut : stop;
    step *= 2;
  }
}

}  // namespace Markup
}  // namespace plat
