// wvw::WLabel: a piece of text in one or more lines, aligned inside the
// widget, optionally word-wrapped to its width and underlined, and optionally
// selectable with the mouse so that the selection can be copied (Ctrl+C or
// the right-click menu). The caption of labelled controls, the base of the
// mnemonic label and of the rich text.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "plat/String.h"
#include "wvw/EditMenuView.h"
#include "wvw/Widget.h"

namespace tdutil {
class Font;
}

namespace wvw {

class WLabel : public Widget, public EditMenuCallback {
public:
  // hAlign: 0 left, 1 centre, 2 right.
  WLabel(const char* text, rfb::u32 hAlign);
  ~WLabel() override;

  // Copies the text and splits it into lines again; an equal text changes
  // nothing. The label's size stays.
  void setText(const char* text);
  const char* getText() const { return text_.get(); }
  // Removes the '&' markers ("&&" keeps one '&').
  void stripMnemonic();
  // h: 0 left, 1 centre, 2 right; v: 0 top, 1 centre, 2 bottom.
  void setAlignment(rfb::u32 h, rfb::u32 v);
  void setMargin(rfb::u32 margin);
  void setWordWrap(bool wrap);
  void setTransparent(bool transparent);
  void setUnderline(bool underline);
  void setSelectable(bool selectable);
  // Selects the whole text and takes the focus (selectable labels only).
  void selectAll();
  // The selection as [start, end) byte indices into the joined lines.
  void getSelection(rfb::u32* start, rfb::u32* end) const;

  rfb::u32 hAlign() const { return hAlign_; }
  rfb::u32 vAlign() const { return vAlign_; }
  rfb::u32 margin() const { return margin_; }
  bool wordWrap() const { return wordWrap_; }
  bool isTransparent() const { return transparent_; }
  bool isUnderlined() const { return underline_; }
  bool isSelectable() const { return selectable_; }
  // The display lines; character indices count their bytes joined without
  // separators.
  const std::vector<plat::String>& lines() const { return lines_; }
  rfb::u32 textLength() const { return textLength_; }
  EditMenuView* editMenu() const { return editMenu_.get(); }

  // ---- Widget operations

  bool focusChanged(rfb::u8 direction, Widget* target) override;
  bool enabledChanged(Widget* target) override;
  bool sizeChanged(Widget* target) override;
  // Puts the selected text on the clipboard.
  bool copy(Widget* target) override;
  void styleChanged() override;
  void paint(rfb::WritablePixelBuffer& pb) override;
  // The widest line plus the margins; the lines' heights.
  Size preferredSize() override;
  // The text's width on one line (the lines joined by blanks).
  int preferredWidth() override;
  // The height of the text wrapped at width less the margins.
  int preferredHeight(int width) override;
  bool acceptsFocus() override;
  bool pointerMove(const Point& pos, Widget* target) override;
  bool buttonDown(rfb::u8 button, Widget* target) override;
  bool buttonUp(rfb::u8 button, Widget* target) override;

  // ---- Own operations

  // Copy (1) and select all (4) from the edit menu.
  void editMenuAction(int action) override;
  // Builds the display lines from the text.
  virtual void splitLines();
  // The character index under p (widget coordinates).
  virtual int charIndexAt(const Point& p);

protected:
  // The selected text as copy puts it on the clipboard.
  virtual std::string selectedText();
  // The top of a text block of that height placed by the vertical alignment.
  int blockTop(int blockHeight) const;
  // The top-left corner of display line i.
  Point linePosition(size_t i);

  plat::String text_;
  std::vector<plat::String> lines_;
  rfb::u32 hAlign_;
  rfb::u32 vAlign_ = 1;
  rfb::u32 margin_ = 4;
  bool wordWrap_ = true;
  bool transparent_ = false;
  bool underline_ = false;
  bool selectable_ = false;
  bool selecting_ = false;
  rfb::u32 selAnchor_ = 0;
  int selLength_ = 0;
  rfb::u32 textLength_ = 0;
  std::unique_ptr<EditMenuView> editMenu_;
};

}  // namespace wvw
