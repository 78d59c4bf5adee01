// wvw::WRichText: a label that shows marked-up text (the HTML subset of
// plat::Markup) as styled runs: fonts by size and weight, colours,
// underlines and links, wrapped to the widget's width and aligned per
// paragraph between the paragraph's indents. Links are drawn in the style's
// link colour, turn to its active link colour under the pointer or the
// keyboard focus, and are followed by a click or by Enter or Space; Tab and
// Shift+Tab step from link to link. The label's selection and copy work
// across runs.
#pragma once

#include <string>
#include <vector>

#include "plat/MarkupLayout.h"
#include "plat/String.h"
#include "wvw/WLabel.h"
#include "wvw/WidgetStyle.h"

namespace wvw {

class WRichText : public WLabel, public plat::Markup::Layout::Callback {
public:
  // One placed piece of text.
  struct Run {
    WidgetStyle style;  // font, colour 0 the text colour, colour 1 the disabled one
    rfb::u32 align = 0;  // of its paragraph: 0 left, 1 centre, 2 right
    int leftIndent = 0;  // of its paragraph, in pixels
    int rightIndent = 0;
    bool underline = false;
    plat::String text;
    plat::String href;  // null outside links
    Rect box;           // widget coordinates
  };

  // linkCallback (not owned, may be null) receives the href of every link
  // followed.
  WRichText(plat::Markup::LinkCallback* linkCallback, const char* text);
  ~WRichText() override;

  // The widget's own style (the layout callback's setStyle takes markup styles).
  using Widget::setStyle;

  void setLinkCallback(plat::Markup::LinkCallback* cb) { linkCallback_ = cb; }
  const std::vector<Run>& runs() const { return runs_; }
  Size laidOutSize() const { return laidOutSize_; }
  // The widest word that the last layout had to break because it is wider
  // than a whole line (0: every word kept whole).
  int widestBrokenWord() const { return widestBrokenWord_; }
  bool hasLinks() const { return hasLinks_; }
  int hoverRun() const { return hoverRun_; }
  int pressedRun() const { return pressedRun_; }
  int focusRun() const { return focusRun_; }

  // Lays the text out again at the widget's width (the label's line split).
  void relayout();
  // The byte offset into the whole text under p (the label's hit test).
  int offsetAt(const Point& p);

  // ---- Label and widget operations

  void splitLines() override;
  int charIndexAt(const Point& p) override;
  void paint(rfb::WritablePixelBuffer& pb) override;
  // The laid-out size plus the margins across.
  Size preferredSize() override;
  // The text's width without wrapping, plus the margins.
  int preferredWidth() override;
  // The laid-out height at that width.
  int preferredHeight(int width) override;
  // Tab, Shift+Tab between links; Enter and Space follow the focused link.
  bool keyEvent(rfb::u32 keysym, bool down, Widget* target) override;
  bool focusChanged(rfb::u8 direction, Widget* target) override;
  bool pointerMove(const Point& pos, Widget* target) override;
  bool buttonDown(rfb::u8 button, Widget* target) override;
  bool buttonUp(rfb::u8 button, Widget* target) override;
  bool pointerLeft(Widget* target) override;

  // ---- Layout callback

  void beginParagraph(uint32_t alignment) override;
  // The paragraph's indents reach us at its end: they are stamped on its runs.
  void endParagraph(int leftIndent, int rightIndent) override;
  void setStyle(const plat::Markup::Style& style, const char* text) override;
  void setStyle(const plat::Markup::Style& style, const char* href, const char* text) override;
  int lineHeight(const char* text, const char* href) override;
  int paragraphGap() override;
  int measure(const char* begin, const char* end) override;
  void placeText(const char* begin, const char* end, const plat::Markup::Layout::Rect& rect, int line) override;
  void placeLink(const char* href, const char* begin, const char* end, const plat::Markup::Layout::Rect& rect,
                 int line) override;

  // Takes the run style of a markup style; returns its font.
  tdutil::Font* applyStyle(const plat::Markup::Style& style);

protected:
  // The selected bytes of the runs, a newline where a piece starts a new line.
  std::string selectedText() override;

private:
  void addRun(const char* href, const char* begin, const char* end, const plat::Markup::Layout::Rect& rect);
  // The run whose box holds p, or -1.
  int runAt(const Point& p) const;
  // The href of run index, or null when it is no link (or no run).
  const char* linkHref(int index) const;
  bool isLink(int index) const;
  void setHover(int index);
  // Moves the link focus to the next (previous) link; false at the end.
  bool focusNextLink(bool backwards);
  // The laid-out size of the text in a rich text like this one at width.
  Size layoutSizeFor(int width, bool wrap);

  // Sizes that layoutSizeFor found, with everything they depend on: a layout
  // asks for them again and again, each time a whole parse of the markup.
  struct MeasuredSize {
    std::string text;
    const WidgetStyle* style = nullptr;
    const tdutil::Font* font = nullptr;
    rfb::u32 margin = 0;
    int width = 0;
    bool wrap = false;
    Size size;
  };
  std::vector<MeasuredSize> measured_;

  plat::Markup::LinkCallback* linkCallback_;
  std::vector<Run> runs_;
  Size laidOutSize_;
  int widestBrokenWord_ = 0;
  int hoverRun_ = -1;
  int pressedRun_ = -1;
  int focusRun_ = -1;
  rfb::u32 paragraphAlign_ = 0;
  int leftIndent_ = 0;
  int rightIndent_ = 0;
  // The first run of the paragraph being laid out.
  size_t paragraphStart_ = 0;
  WidgetStyle runStyle_;
  bool runUnderline_ = false;
  bool hasLinks_ = false;
};

}  // namespace wvw
