/*
 * Edits one line of UTF-8 text in text_. cursor_ is a byte offset and selectionExtent_ the signed
 * distance to the anchor, so the selection runs between cursor_ and cursor_ + selectionExtent_.
 * Every text change goes through setText or replaceSelection, which cut the text to maxLength_
 * bytes on a character boundary and clear measured_. Keys pass from keyEvent through dead-key
 * handling to handleKeyPress; presses and drags place the cursor; copy and paste use parent_'s
 * clipboard. measured_ caches widths with marks every kMarkBytes bytes, where painting and
 * hit-testing start instead of at the text's first byte.
 */
#include "wvw/WEdit.h"

#include <X11/keysym.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "plat/LogSrc.h"
#include "plat/StrUtil.h"
#include "plat/Utf8.h"
#include "rfb/FullFramePixelBuffer.h"
#include "rfb/Graphics.h"
#include "rfb/Keysyms.h"
#include "tdutil/Font.h"
#include "wvw/WEditMenu.h"
#include "wvw/WidgetStyle.h"

namespace wvw {

namespace {

plat::LogSrc vlog("WEdit");

// Letters and digits of the locale's ASCII range and every character above
// U+007F make words; everything else separates them.
bool isWordChar(unsigned cp) { return cp > 0x7f || (cp != 0 && std::isalnum(static_cast<int>(cp))); }

}  // namespace

WEdit::WEdit(int maxLength, const char* text, bool contextMenu) : maxLength_(maxLength), contextMenu_(contextMenu) {
  // The text always has an array: the byte limit cuts it in place.
  text_.appendRaw(nullptr);
  if (text)
    setText(text, true);
}

WEdit::~WEdit() { editClickTimer_.stop(); }

// ---- Content

int WEdit::cutToLimit(char* text, int maxLength) {
  // A negative limit counts as 0, which empties the text.
  const int limit = std::max(maxLength, 0);
  int at = 0;
  while (text[at]) {
    const auto lead = static_cast<unsigned char>(text[at]);
    int len = 1;
    if (lead >= 0x80) {
      const char* p = text + at + 1;
      // utf8DecodeTail moves p past the continuation bytes, so len is the whole character's byte
      // count.
      if (plat::utf8DecodeTail(lead, p, 4) < 0) {
        // A malformed sequence ends the text: nothing past it is kept.
        text[at] = '\0';
        return at;
      }
      len = static_cast<int>(p - (text + at));
    }
    // A character that would cross the limit is dropped whole. With limit 5 and "abcd" followed by
    // a 2-byte character, at is 4 and len 2 exceeds 1, so 4 bytes are kept.
    if (len > limit - at) {
      text[at] = '\0';
      return at;
    }
    at += len;
  }
  return at;
}

void WEdit::setText(const char* text, bool cursorAtEnd) {
  // The text may be text_'s own buffer, as in setText(getText()). Clearing first would destroy it,
  // so in that case the text is only cut again.
  if (text != text_.get()) {
    text_.clear();
    text_.append(text);
  }
  const int kept = cutToLimit(text_.data(), maxLength_);
  measured_ = {};
  selectionExtent_ = 0;
  cursor_ = cursorAtEnd ? kept : 0;
  damageAll();
  // changed is reported on every call, even when the text is the same.
  changed(this);
}

// Afterwards the cursor sits at end and the anchor at start: setSelection(2, 5) leaves cursor_ 5
// and selectionExtent_ -3.
void WEdit::setSelection(int start, int end) {
  const char* t = text_.c_str();
  plat::utf8ClampRange(t, start);
  // A negative end means the end of the text; an end before start is raised to start.
  if (end < 0)
    end = text_.length();
  plat::utf8ClampRange(t, end);
  end = std::max(end, start);
  cursor_ = end;
  selectionExtent_ = start - end;
  damageAll();
}

void WEdit::setMaxLength(int n) {
  maxLength_ = n;
  // A text already within the new limit is left alone; a longer one is cut and the cursor pulled
  // back to the kept length.
  if (text_.length() > std::max(n, 0)) {
    const int kept = cutToLimit(text_.data(), n);
    measured_ = {};
    cursor_ = std::min(cursor_, kept);
    const int anchor = std::min(getAnchor(), kept);
    selectionExtent_ = anchor - cursor_;
    damageAll();
  }
}

bool WEdit::replaceSelection(const char* s, unsigned codePoint) {
  // s may point into the text itself: both paths below read all of s before
  // they write the text.
  if (readOnly_)
    return false;
  if (!s)
    s = "";
  const int start = selectionStart();
  const int end = selectionEnd();
  // target is where the cursor lands, just after the inserted text; the length is capped so that
  // start plus it stays in int range.
  const int target = start + static_cast<int>(std::min<size_t>(strlen(s), INT32_MAX / 2));
  int kept;
  if (!filter_) {
    text_.replace(start, end, s);
    kept = cutToLimit(text_.data(), maxLength_);
  } else {
    plat::DString candidate;
    candidate.append(text_.c_str(), start);
    candidate.append(s);
    candidate.append(text_.c_str() + end);
    candidate.appendRaw(nullptr);
    kept = cutToLimit(candidate.data(), maxLength_);
    if (!filter_->accept(this, candidate.c_str(), codePoint))
      return false;
    text_ = std::move(candidate);
  }
  measured_ = {};
  selectionExtent_ = 0;
  // The cut can leave target past the end. With "abc", limit 4 and "xyz" inserted at 3, the text
  // becomes "abcx", target is 6 and kept is 4, so the cursor goes to 4.
  cursor_ = std::min(target, kept);
  damageAll();
  changed(this);
  return true;
}

// ---- Cursor and editing

unsigned WEdit::charAt(int offset) const {
  const char* p = text_.c_str() + offset;
  if (!*p)
    return 0;
  return plat::utf8Next(p, nullptr);
}

int WEdit::nextOffset(int offset) const {
  const char* t = text_.c_str();
  const char* p = t + offset;
  // At the end nextOffset returns its input, which callers read as no further character.
  if (!*p)
    return offset;
  plat::utf8Next(p, nullptr);
  return static_cast<int>(p - t);
}

int WEdit::prevOffset(int offset) const {
  const char* t = text_.c_str();
  const char* p = t + offset;
  // utf8Back steps back to the previous character's first byte, with t as the lower bound.
  plat::utf8Back(p, t);
  return static_cast<int>(p - t);
}

bool WEdit::moveCursorTo(int offset, bool extend) {
  plat::utf8ClampRange(text_.c_str(), offset);
  if (extend) {
    // Shifting the extent by the cursor's move keeps the anchor fixed: cursor 3 with extent 0,
    // extended to 5, gives extent -2.
    selectionExtent_ += cursor_ - offset;
  } else if (selectionExtent_ != 0) {
    selectionExtent_ = 0;
    damageAll();
  }
  if (offset == cursor_)
    return false;
  cursor_ = offset;
  damageAll();
  return true;
}

bool WEdit::cursorLeft(bool extend) {
  // Returning false at the start tells deleteBackward that there is nothing to its left.
  if (cursor_ == 0)
    return false;
  return moveCursorTo(prevOffset(cursor_), extend);
}

bool WEdit::cursorRight(bool extend) {
  const int next = nextOffset(cursor_);
  if (next == cursor_)
    return false;
  return moveCursorTo(next, extend);
}

void WEdit::wordLeft(bool extend) {
  // Back over the separators before the cursor, then to the word's first
  // character.
  int at = cursor_;
  while (at > 0 && !isWordChar(charAt(prevOffset(at))))
    at = prevOffset(at);
  while (at > 0 && isWordChar(charAt(prevOffset(at))))
    at = prevOffset(at);
  if (at != cursor_)
    moveCursorTo(at, extend);
}

void WEdit::wordRight(bool extend) {
  // Over the separators after the cursor, then past the word's last
  // character.
  int at = cursor_;
  while (charAt(at) && !isWordChar(charAt(at)))
    at = nextOffset(at);
  while (isWordChar(charAt(at)))
    at = nextOffset(at);
  if (at != cursor_)
    moveCursorTo(at, extend);
}

bool WEdit::deleteForward() {
  if (readOnly_)
    return false;
  // Without a selection, the next character is selected and then replaced by nothing.
  if (selectionExtent_ == 0) {
    const int next = nextOffset(cursor_);
    if (next == cursor_)
      return false;
    selectionExtent_ = next - cursor_;
  }
  if (replaceSelection("", 0))
    return true;
  // The character stays selected.
  damageAll();
  return false;
}

bool WEdit::deleteBackward() {
  if (readOnly_)
    return false;
  if (selectionExtent_ != 0)
    return deleteForward();
  // Steps left over one character and deletes it forward; on refusal the cursor steps back to
  // where it began. With "ab" and cursor 2, "b" is deleted and the cursor ends at 1.
  if (!cursorLeft(false))
    return false;
  if (deleteForward())
    return true;
  cursorRight(false);
  return false;
}

void WEdit::selectAll() {
  cursor_ = text_.length();
  selectionExtent_ = -cursor_;
  damageAll();
}

void WEdit::handleKeyPress(unsigned keysym) {
  const bool shift = isShiftDown();
  switch (keysym) {
    // Editing and movement keys are handled before modifiers are looked at, so Shift extends the
    // selection and Ctrl on Left or Right moves by words.
    case XK_BackSpace:
    case XK_Delete:
      if (readOnly_)
        bell();
      else if (keysym == XK_BackSpace)
        deleteBackward();
      else
        deleteForward();
      return;
    case XK_Home:
      moveCursorTo(0, shift);
      return;
    case XK_End:
      moveCursorTo(text_.length(), shift);
      return;
    case XK_Left:
    case XK_Right: {
      // Without Shift, a selection is dropped first and the cursor then moves from where it is.
      if (!shift && selectionExtent_ != 0) {
        selectionExtent_ = 0;
        damageAll();
      }
      const bool ctrl = isCtrlDown();
      if (keysym == XK_Left) {
        if (ctrl)
          wordLeft(shift);
        else
          cursorLeft(shift);
      } else {
        if (ctrl)
          wordRight(shift);
        else
          cursorRight(shift);
      }
      return;
    }
    default:
      break;
  }
  if (isAltDown())
    return;
  if (isCtrlDown()) {
    // Clearing bit 0x20 folds 0x61 onto 0x41, so Ctrl with either case of A selects all; other
    // Ctrl keys are swallowed.
    if ((keysym & ~0x20u) == 0x41)
      selectAll();
    return;
  }
  const unsigned cp = rfb::keysymToUnicode(keysym);
  // Control codes and values past the Unicode range type nothing.
  if (cp <= 31 || cp > 0x10ffff)
    return;
  char encoded[5] = {};
  char* p = encoded;
  plat::utf8Encode(cp, p);
  // Surrogates and non-characters would make malformed text, which the byte
  // limit cuts at its first bad byte, losing everything after the cursor.
  if (!plat::isValidUtf8(encoded))
    return;
  if (readOnly_) {
    bell();
    return;
  }
  replaceSelection(encoded, cp);
}

void WEdit::editMenuAction(int action) {
  switch (action) {
    case WEditMenu::kCopy:
      copy(this);
      break;
    case WEditMenu::kPaste:
      paste(this);
      break;
    case WEditMenu::kSelectAll:
      selectAll();
      // The selection is drawn only while the edit has focus.
      takeFocus();
      break;
    default:
      break;
  }
}

// ---- Widget operations

bool WEdit::keyEvent(rfb::u32 keysym, bool down, Widget* target) {
  // Every key that reaches keyEvent is consumed: each path returns true.
  if (Widget::keyEvent(keysym, down, target))
    return true;
  std::vector<uint32_t> typed;
  // When dead-key handling does not take the key, the raw keysym is used on press; otherwise each
  // keysym it put in typed is handled in turn.
  if (!deadKeys_.processKey(keysym, down, typed)) {
    if (down)
      handleKeyPress(keysym);
    return true;
  }
  for (uint32_t k : typed)
    handleKeyPress(k);
  return true;
}

bool WEdit::focusChanged(rfb::u8 direction, Widget* target) {
  if (target == this) {
    damageAll();
    // Focus reached while Tab is held selects the whole text.
    if (isKeyDown(XK_Tab))
      selectAll();
  }
  return Widget::focusChanged(direction, target);
}

bool WEdit::enabledChanged(Widget* target) {
  if (target == this)
    damageAll();
  return Widget::enabledChanged(target);
}

bool WEdit::copy(Widget* target) {
  if (Widget::copy(target))
    return true;
  // Without a selection or a parent nothing is copied, yet the copy still counts as handled.
  if (selectionExtent_ != 0 && parent_) {
    const int start = selectionStart();
    const int len = selectionEnd() - start;
    vlog.debug("set cut text length %d", len);
    const plat::String cut = plat::String::copy(text_.c_str() + start, len);
    parent_->setClipboard(cut.c_str());
  }
  return true;
}

bool WEdit::paste(Widget* target) {
  if (Widget::paste(target))
    return true;
  // Refused without asking for the clipboard (the key press bells).
  if (readOnly_)
    return false;
  // Without a parent the clipboard counts as empty.
  const std::string_view clip = parent_ ? parent_->getClipboard() : std::string_view();
  const char* const end = clip.data() + clip.size();
  // An empty or unreadable clipboard leaves the text and the selection alone.
  if (clip.empty() || !plat::isValidUtf8(clip.data(), end))
    return true;
  vlog.debug("paste length %d", static_cast<int>(std::min<size_t>(clip.size(), INT32_MAX)));
  // Control characters (U+0000 to U+001F, NUL among them, and U+007F) are
  // left out. In valid UTF-8 they are exactly the bytes below 0x20 and
  // 0x7F, so the text is copied in runs between them, in one pass.
  auto isControl = [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; };
  std::string kept;
  kept.reserve(clip.size());
  for (const char* p = clip.data(); p < end;) {
    const char* run = p;
    while (p < end && !isControl(*p))
      p++;
    kept.append(run, static_cast<size_t>(p - run));
    while (p < end && isControl(*p))
      p++;
  }
  // A clipboard holding only control characters changes nothing.
  if (!kept.empty())
    replaceSelection(kept.c_str(), 0);
  return true;
}

int WEdit::rangeWidth(const char* text, int begin, int end) const {
  const tdutil::Font* font = getStyle()->font;
  if (!font || end <= begin)
    return 0;
  // Only text_ itself is masked; the placeholder, measured by the same routine, shows its real
  // characters. A masked width is the character count times the width of '*'.
  if (masked_ && text == text_.c_str() && !text_.empty()) {
    int chars = 0;
    for (const char* p = text + begin; p < text + end;) {
      plat::utf8Next(p, text + end);
      chars++;
    }
    return chars * font->charWidth('*');
  }
  return font->textWidth(text + begin, text + end);
}

void WEdit::drawRange(rfb::WritablePixelBuffer& pb, const char* text, int begin, int end, const Point& pos,
                      rfb::Pixel pixel) const {
  const tdutil::Font* font = getStyle()->font;
  if (!font || end <= begin)
    return;
  // Only the characters in view are drawn: most of a long text is outside.
  // The view is the buffer's rectangle, which need not start at 0: a window
  // repaints only what was uncovered. A glyph may reach a little beyond its
  // advance on either side.
  const int slack = font->lineHeight();
  const Rect& clip = pb.getRect();
  const int left = clip.x1 - slack;
  const int right = clip.x2 + slack;
  const bool masked = masked_ && text == text_.c_str() && !text_.empty();
  const int starWidth = masked ? font->charWidth('*') : 0;
  Point at = pos;
  // Drawing stops once the pen passes the view's right edge plus the slack.
  for (const char* p = text + begin; p < text + end && at.x < right;) {
    const uint32_t cp = plat::utf8Next(p, text + end);
    if (cp == 0)
      break;
    const int w = masked ? starWidth : font->charWidth(cp);
    // Glyphs that end left of the view are skipped but still advance the pen.
    if (at.x + w > left)
      font->drawChar(pb, masked ? '*' : cp, at, pixel);
    at.x += w;
  }
}

int WEdit::offsetAtX(int x) const {
  const tdutil::Font* font = getStyle()->font;
  const char* t = text_.c_str();
  if (!font || !*t)
    return 0;
  if (masked_) {
    const int w = font->charWidth('*');
    int left = 0;
    int at = 0;
    while (t[at]) {
      // Returns the offset before the first star whose left half holds x or lies right of it. With
      // stars 8 wide and x 13, the test fails at 0 and at 8 (5 * 2 > 8), so offset 2 is returned,
      // after the second star.
      if ((x - left) * 2 <= w)
        return at;
      left += w;
      at = nextOffset(at);
    }
    return at;
  }
  // The characters before the last mark left of x all end left of it.
  const char* from = t;
  int rest = x;
  // Unmasked, charAtX starts from the last cached mark left of x instead of the text's start.
  if (const MeasuredText* m = currentMeasure()) {
    if (const MeasuredText::Mark* mark = m->lastMarkWithin(x)) {
      from = t + mark->first;
      rest = x - mark->second;
    }
  }
  return static_cast<int>(font->charAtX(rest, from) - t);
}

// Subtracting scrollOffset_ and the margin turns the pointer's widget x into an x along the text.
int WEdit::offsetUnderPointer() const { return offsetAtX(pointerPos_.x - scrollOffset_ - kTextMarginX); }

void WEdit::paint(rfb::WritablePixelBuffer& pb) {
  const WidgetStyle* style = getStyle();
  const Rect all(0, 0, width_, height_);
  paintBevel(pb, all, true, false);
  // A read-only edit has the background of a disabled one, its text the
  // colour of an enabled one.
  rfb::fillRect(pb, insetRect(all, -2),
                style->pixel(pb, enabled_ && !readOnly_ ? WidgetStyle::kContentBg : WidgetStyle::kDisabledContentBg));

  const Rect area(kTextMarginX, kTextMarginY, width_ - kTextMarginX, height_ - kTextMarginY);
  if (area.isEmpty() || !style->font)
    return;
  rfb::FullFramePixelBuffer view(pb, area);
  const int W = area.width();
  const int H = area.height();

  const bool empty = text_.empty();
  const char* shown = empty ? placeholder_.c_str() : text_.c_str();
  const int shownLen = static_cast<int>(strlen(shown));
  const rfb::Pixel textPixel =
      style->pixel(view, !empty && enabled_ ? WidgetStyle::kText : WidgetStyle::kDisabledText);
  const int cursorX = empty ? 0 : widthBefore(cursor_);
  const int tw = empty ? rangeWidth(shown, 0, shownLen) : textWidth();
  const int fh = style->font->lineHeight();
  const int cw = static_cast<int>(style->cursorWidth);

  // Alignments 0, 1 and 2 put the text at the start, centre or end of the spare space. For
  // example, W 100, text plus cursor 40 and hAlign_ 1 give x 30.
  const int y = ((H - fh) * vAlign_) / 2;
  int x = ((W - (tw + cw)) * hAlign_) / 2;
  // A text wider than the area keeps the last scroll where it can, while the cursor stays inside
  // and no blank opens at the right. W 100, text 300, cursor width 2, cursor at 250 and previous
  // scroll 0 give x -152, which puts the cursor at the right edge.
  if (!empty && tw + cw > W)
    x = std::max(std::min(W - cursorX - cw, std::max(W - (tw + cw), scrollOffset_)), -cursorX);
  scrollOffset_ = x;

  const bool focused = hasFocus();
  if (!empty && focused) {
    const int s = selectionStart();
    const int e = selectionEnd();
    const int xs = x + widthBefore(s);
    const int xe = x + widthBefore(e);
    drawTextRange(view, 0, s, x, y, textPixel);
    if (e > s) {
      rfb::fillRect(view, Rect(xs, y, xe, y + fh), style->pixel(view, WidgetStyle::kSelectionBg));
      drawTextRange(view, s, e, x, y, style->pixel(view, WidgetStyle::kSelectionText));
    }
    drawTextRange(view, e, shownLen, x, y, textPixel);
  } else if (!empty) {
    drawTextRange(view, 0, shownLen, x, y, textPixel);
  } else {
    // The placeholder is not text_, so it is drawn directly rather than through the width cache.
    drawRange(view, shown, 0, shownLen, {x, y}, textPixel);
  }
  // The cursor is drawn only when nothing is selected.
  if (enabled_ && focused && selectionExtent_ == 0)
    rfb::fillRect(view, Rect(x + cursorX, y, x + cursorX + cw, y + fh), style->pixel(view, WidgetStyle::kText));
}

const WEdit::MeasuredText::Mark* WEdit::MeasuredText::lastMarkAtOffset(int offset) const {
  // Marks ascend in both offset and width, so a binary search finds the last one at or before
  // offset; the result is null when none is.
  auto after = std::upper_bound(marks.begin(), marks.end(), offset,
                                [](int o, const Mark& mark) { return o < mark.first; });
  return after == marks.begin() ? nullptr : &*(after - 1);
}

const WEdit::MeasuredText::Mark* WEdit::MeasuredText::lastMarkWithin(int x) const {
  auto after = std::upper_bound(marks.begin(), marks.end(), x,
                                [](int width, const Mark& mark) { return width < mark.second; });
  return after == marks.begin() ? nullptr : &*(after - 1);
}

const WEdit::MeasuredText* WEdit::currentMeasure() const {
  const tdutil::Font* font = getStyle()->font;
  // The cache holds only if it was computed for the current font and masking; otherwise textWidth
  // rebuilds it.
  if (measured_.width < 0 || measured_.font != font || measured_.masked != masked_)
    return nullptr;
  return &measured_;
}

int WEdit::textWidth() {
  if (const MeasuredText* m = currentMeasure())
    return m->width;
  const tdutil::Font* font = getStyle()->font;
  // Without a font the width is 0, and it is cached as such.
  measured_ = {font, masked_, 0, {}};
  if (!font)
    return 0;
  const int starWidth = font->charWidth('*');
  const char* t = text_.c_str();
  int width = 0;
  int nextMark = 0;
  for (const char* p = t; *p;) {
    const int offset = static_cast<int>(p - t);
    // A mark records an offset and the width before it, at the first character at or past each
    // step of kMarkBytes. With a step of 64, a mark at offset 130 sets the next at 192.
    if (offset >= nextMark) {
      measured_.marks.emplace_back(offset, width);
      nextMark = offset - offset % kMarkBytes + kMarkBytes;
    }
    const uint32_t cp = plat::utf8Next(p, nullptr);
    width += masked_ ? starWidth : font->charWidth(cp);
  }
  measured_.width = width;
  return width;
}

int WEdit::widthBefore(int offset) {
  // Fills the cache, then adds the width from the nearest mark at or before offset.
  textWidth();
  const MeasuredText::Mark* mark = measured_.lastMarkAtOffset(offset);
  if (!mark)
    return rangeWidth(text_.c_str(), 0, offset);
  return mark->second + rangeWidth(text_.c_str(), mark->first, offset);
}

void WEdit::drawTextRange(rfb::WritablePixelBuffer& pb, int begin, int end, int originX, int y, rfb::Pixel pixel) {
  if (end <= begin)
    return;
  const tdutil::Font* font = getStyle()->font;
  if (!font)
    return;
  int from = begin;
  int fromX = originX + widthBefore(begin);
  // The last mark still left of the view (by a glyph's overhang) that lies
  // inside the range.
  const int slack = font->lineHeight();
  // A start mark further left of the view than the slack, and inside the range, saves walking a
  // long scrolled text from begin.
  const MeasuredText::Mark* mark = measured_.lastMarkWithin(-slack - originX);
  if (mark && mark->first > from && mark->first < end) {
    from = mark->first;
    fromX = originX + mark->second;
  }
  drawRange(pb, text_.c_str(), from, end, {fromX, y}, pixel);
}

// Leaves room for the whole text plus 12 pixels; the height is the font's line height plus 8.
Size WEdit::preferredSize() { return {textWidth() + 12, preferredHeight(0)}; }

int WEdit::preferredHeight(int) {
  const tdutil::Font* font = getStyle()->font;
  return (font ? font->lineHeight() : 0) + 8;
}

bool WEdit::acceptsFocus() { return focusable_ && enabled_ && visible_; }

bool WEdit::pointerMove(const Point& pos, Widget* target) {
  // After a button-0 press on the edit, motion extends the selection to the character under the
  // pointer.
  if (pointerHeld_) {
    moveCursorTo(offsetUnderPointer(), true);
    return true;
  }
  return Widget::pointerMove(pos, target);
}

bool WEdit::buttonDown(rfb::u8 button, Widget* target) {
  const bool timerWasRunning = editClickTimer_.isStarted();
  editClickTimer_.stop();
  if (button == 0 && target == this) {
    Point origin;
    getRoot(&origin);
    const Point rootPos = origin + pointerPos_;
    // A second press within the click time at the same root position selects all; positions are
    // compared in root coordinates.
    if (timerWasRunning && rootPos == lastClick_) {
      selectAll();
    } else {
      pointerHeld_ = true;
      // Otherwise the press places the cursor (Shift extends), starts a drag and restarts the
      // timer.
      moveCursorTo(offsetUnderPointer(), isShiftDown());
      lastClick_ = rootPos;
      editClickTimer_.start(kClickTimeMs);
    }
  }
  return Widget::buttonDown(button, target);
}

bool WEdit::buttonUp(rfb::u8 button, Widget* target) {
  const bool wasHeld = pointerHeld_;
  pointerHeld_ = false;
  // Button 2 opens the context menu, which is made on first use with the entries for the current
  // read-only state.
  if (button == 2 && contextMenu_) {
    if (!menu_)
      menu_ = std::make_unique<WEditMenu>(this, menuEntries());
    menu_->show(true, pointerPos_, this);
    return true;
  }
  // The release that ends a drag is consumed.
  if (wasHeld)
    return true;
  return Widget::buttonUp(button, target);
}

// Expiry needs no action, because buttonDown only asks whether the timer is still running.
bool WEdit::timerExpired(plat::Timer*) { return false; }

int WEdit::menuEntries() const {
  return WEditMenu::kCopy | (readOnly_ ? 0 : WEditMenu::kPaste) | WEditMenu::kSelectAll;
}

// ---- Settings

void WEdit::setPlaceholder(const char* text) {
  if (plat::strCompare(text, placeholder_.get()) == 0)
    return;
  placeholder_ = plat::String::copy(text);
  damageAll();
}

void WEdit::setReadOnly(bool readOnly) {
  if (readOnly == readOnly_)
    return;
  readOnly_ = readOnly;
  // Its entries differ (Paste or not): made again when next asked for.
  menu_.reset();
  damageAll();
}

void WEdit::setMasked(bool masked) {
  if (masked == masked_)
    return;
  masked_ = masked;
  damageAll();
}

void WEdit::setAlignment(int hAlign, int vAlign) {
  hAlign_ = hAlign;
  vAlign_ = vAlign;
  damageAll();
}

}  // namespace wvw
