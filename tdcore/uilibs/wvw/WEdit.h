// wvw::WEdit: the single-line text field. It holds UTF-8 text within a byte
// limit, a cursor and a selection, draws itself in a sunken bevel, scrolls the
// text so that the cursor stays in view, edits by keyboard (through the
// dead-key processor) and by pointer, exchanges text with its window's
// clipboard, offers a right-click Copy / Paste / Select All menu, and lets an
// optional filter refuse any change the user makes. A read-only edit refuses
// every change the user would make (typing, deleting, pasting) but keeps the
// cursor, the selection and copying.
#pragma once

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "plat/DString.h"
#include "plat/String.h"
#include "plat/Timer.h"
#include "rfb/DeadKeyUtil.h"
#include "wvw/WEditMenu.h"
#include "wvw/Widget.h"

namespace wvw {

class WEdit : public Widget, public WEditMenu::Callback {
public:
  // Asked before every change the user makes.
  class Filter {
  public:
    // candidate is the whole text as it would be after the change, already
    // cut to the edit's byte limit; codePoint is the typed character (0 for a
    // deletion or a paste). False refuses the change.
    virtual bool accept(WEdit* edit, const char* candidate, unsigned codePoint) = 0;
    virtual ~Filter() = default;
  };

  // Offsets of the text area inside the widget.
  static constexpr int kTextMarginX = 6;
  static constexpr int kTextMarginY = 4;

  // With text, it is set with the cursor at its end. contextMenu enables the
  // right-click menu.
  WEdit(int maxLength, const char* text, bool contextMenu);
  ~WEdit() override;

  // ---- Content

  // Replaces the text (cut to the limit), clears the selection, puts the
  // cursor at the end or at 0, repaints and reports changed. Not filtered.
  void setText(const char* text, bool cursorAtEnd);
  // Selects [start, end) clamped onto character boundaries (end < 0: to the
  // end of the text); the cursor goes to the end and the anchor to the start.
  void setSelection(int start, int end);
  // A text longer than n bytes is cut at the last whole character that fits.
  void setMaxLength(int n);
  // The one editing primitive: the selection (or the empty range at the
  // cursor) is replaced by s, the result cut to the limit and offered to the
  // filter. False when the edit is read-only or the filter refuses; nothing
  // changes then.
  bool replaceSelection(const char* s, unsigned codePoint);

  // ---- Cursor and editing

  // Moves the cursor onto the character boundary at or after offset; extend
  // keeps the anchor, otherwise a selection is cleared. False when the cursor
  // did not move.
  bool moveCursorTo(int offset, bool extend);
  bool cursorLeft(bool extend);
  bool cursorRight(bool extend);
  void wordLeft(bool extend);
  void wordRight(bool extend);
  // False, with nothing changed, when there is nothing to delete or the
  // edit refuses the change.
  bool deleteForward();
  bool deleteBackward();
  void handleKeyPress(unsigned keysym);

  // 1 copy, 2 paste, 4 select all (which also takes the focus). A read-only
  // edit's menu has no Paste.
  void editMenuAction(int action) override;

  // ---- Widget operations

  bool keyEvent(rfb::u32 keysym, bool down, Widget* target) override;
  bool focusChanged(rfb::u8 direction, Widget* target) override;
  bool enabledChanged(Widget* target) override;
  bool paste(Widget* target) override;
  bool copy(Widget* target) override;
  void paint(rfb::WritablePixelBuffer& pb) override;
  Size preferredSize() override;
  // One line of the font: no need to measure the text.
  int preferredHeight(int width) override;
  bool acceptsFocus() override;
  bool pointerMove(const Point& pos, Widget* target) override;
  bool buttonDown(rfb::u8 button, Widget* target) override;
  bool buttonUp(rfb::u8 button, Widget* target) override;
  // The edit's clicks report nothing when they settle.
  bool timerExpired(plat::Timer* timer) override;

  // ---- Settings

  // Drawn in the disabled-text colour while the text is empty.
  void setPlaceholder(const char* text);
  const char* getPlaceholder() const { return placeholder_.get(); }
  // Every character drawn and measured as '*'.
  void setMasked(bool masked);
  bool isMasked() const { return masked_; }
  void setFocusable(bool focusable) { focusable_ = focusable; }
  bool isFocusable() const { return focusable_; }
  void setContextMenu(bool on) { contextMenu_ = on; }
  bool hasContextMenu() const { return contextMenu_; }
  // Refuses every change by the user; setText still replaces the text. Drawn
  // on the disabled background, with the text in the enabled colour.
  void setReadOnly(bool readOnly);
  bool isReadOnly() const { return readOnly_; }
  // Not owned; null for none.
  void setFilter(Filter* filter) { filter_ = filter; }
  Filter* getFilter() const { return filter_; }
  // Alignment factors of the text in its area: 0 start, 1 centre, 2 end.
  void setAlignment(int hAlign, int vAlign);
  int getHAlign() const { return hAlign_; }
  int getVAlign() const { return vAlign_; }

  // ---- State

  const char* getText() const { return text_.c_str(); }
  int textLength() const { return text_.length(); }
  int getMaxLength() const { return maxLength_; }
  int getCursor() const { return cursor_; }
  int getSelectionExtent() const { return selectionExtent_; }
  // The fixed end of the selection (the cursor when nothing is selected).
  int getAnchor() const { return cursor_ + selectionExtent_; }
  bool hasSelection() const { return selectionExtent_ != 0; }
  int selectionStart() const { return std::min(cursor_, getAnchor()); }
  int selectionEnd() const { return std::max(cursor_, getAnchor()); }
  int getScrollOffset() const { return scrollOffset_; }
  bool isPointerHeld() const { return pointerHeld_; }
  // The context menu, once the first right-click made it.
  WEditMenu* getMenu() const { return menu_.get(); }

  // Cuts a NUL-terminated text to at most maxLength bytes without splitting a
  // character; a malformed sequence ends the text at its first byte. Returns
  // the kept length.
  static int cutToLimit(char* text, int maxLength);

protected:
  // The text offset of the character nearest to x in text coordinates.
  int offsetAtX(int x) const;
  // Width of bytes [begin, end) of the text as drawn.
  int rangeWidth(const char* text, int begin, int end) const;

private:
  // The click timer only marks the double-click window.
  struct ClickWindow : plat::Timer::Callback {
    explicit ClickWindow(WEdit* edit) : edit(edit) {}
    bool handleTimeout(plat::Timer* timer) override { return edit->timerExpired(timer); }
    WEdit* edit;
  };

  // The code point at byte offset i (0 at the end).
  unsigned charAt(int offset) const;
  int nextOffset(int offset) const;
  int prevOffset(int offset) const;
  void selectAll();
  // Draws bytes [begin, end) of text at pos.
  void drawRange(rfb::WritablePixelBuffer& pb, const char* text, int begin, int end, const Point& pos,
                 rfb::Pixel pixel) const;
  // The width of the whole text as drawn, measured once per change.
  int textWidth();
  // The width of bytes [0, offset) of the text, from the nearest mark.
  int widthBefore(int offset);
  // Draws bytes [begin, end) of the text, whose first byte would be at
  // originX, starting at the last mark left of the view.
  void drawTextRange(rfb::WritablePixelBuffer& pb, int begin, int end, int originX, int y, rfb::Pixel pixel);
  // The text offset under the last pointer position.
  int offsetUnderPointer() const;
  // The context menu's entries for the edit as it is now.
  int menuEntries() const;

  plat::DString text_;
  // The width of the whole text as last measured, for the font and masking
  // it was measured with (-1: the text has changed since). Layouts ask for
  // the preferred size again and again, and every paint needs positions in
  // the text: a long text is measured once per change, and a position is
  // measured from the mark before it.
  struct MeasuredText {
    const tdutil::Font* font = nullptr;
    bool masked = false;
    int width = -1;
    // (offset, width of the text before it) at the first character boundary
    // at or after every kMarkBytes bytes; the first is (0, 0).
    using Mark = std::pair<int, int>;
    std::vector<Mark> marks;
    // The last mark at or before text offset `offset`, and the last one
    // whose text before it is at most `x` wide; null when there is none.
    const Mark* lastMarkAtOffset(int offset) const;
    const Mark* lastMarkWithin(int x) const;
  };
  static constexpr int kMarkBytes = 4096;
  // The measurement, when it is current for the font and masking.
  const MeasuredText* currentMeasure() const;
  MeasuredText measured_;
  plat::String placeholder_;
  rfb::DeadKeyUtil deadKeys_;
  int maxLength_;
  int cursor_ = 0;
  int selectionExtent_ = 0;
  int scrollOffset_ = 0;
  bool masked_ = false;
  bool focusable_ = true;
  bool pointerHeld_ = false;
  bool contextMenu_;
  bool readOnly_ = false;
  Filter* filter_ = nullptr;
  int hAlign_ = 0;
  int vAlign_ = 1;
  std::unique_ptr<WEditMenu> menu_;
  ClickWindow clickWindow_{this};
  plat::Timer editClickTimer_{&clickWindow_};
  Point lastClick_;
};

}  // namespace wvw
