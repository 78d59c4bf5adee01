// wvw::WTabSheets: the tab control. A strip of wvw::WTab buttons across the
// top, scrolled by two arrow buttons when the tabs are wider than the
// control, and below it the one visible wvw::WSheet, a framed page holding
// its owner's content widget inside a margin. Registered callbacks may
// refuse a change of sheet.
#pragma once

#include <memory>
#include <vector>

#include "wvw/WButton.h"
#include "wvw/WCanvas.h"
#include "wvw/WLabel.h"

namespace wvw {

// One tab: a bevel button showing its caption, drawn open at the bottom.
class WTab : public WBevelButton {
public:
  explicit WTab(const char* caption);
  ~WTab() override;

  void setCaption(const char* caption);
  WLabel& label() { return label_; }
  void setSelected(bool selected);
  bool isSelected() const { return selected_; }

  bool sizeChanged(Widget* target) override;
  void paint(rfb::WritablePixelBuffer& pb) override;
  // The caption's preferred size plus (6, 10).
  Size preferredSize() override;
  // A selected tab cannot take the focus.
  bool acceptsFocus() override;

private:
  WLabel label_;
  bool selected_ = false;
};

// One page: the owner's content inside a margin, framed, with the frame
// opened under its tab.
class WSheet : public WLayout {
public:
  explicit WSheet(Widget* content);
  ~WSheet() override;

  Widget* getContent() const { return content_; }
  void setMargin(rfb::u32 margin);
  rfb::u32 getMargin() const { return margin_; }
  // The tab's box in strip coordinates, and the strip's scroll offset.
  void setTabBox(const Rect& box) { tabBox_ = box; }
  const Rect& getTabBox() const { return tabBox_; }
  void setStripOffset(int offset) { stripOffset_ = offset; }
  int getStripOffset() const { return stripOffset_; }

  bool sizeChanged(Widget* target) override;
  void paint(rfb::WritablePixelBuffer& pb) override;
  // The content's preferred size plus the margin on every side.
  Size preferredSize() override;

private:
  Widget* content_;
  Rect tabBox_;
  int stripOffset_ = 0;
  rfb::u32 margin_ = 10;
};

class WTabSheets : public WLayout {
public:
  // Asked before the shown sheet changes.
  class Callback {
  public:
    virtual ~Callback() = default;
    // False refuses the change.
    virtual bool sheetChanging(int oldIndex, int newIndex) = 0;
  };

  // Each click on a scroll arrow moves the strip this far.
  static constexpr int kScrollStep = 25;

  WTabSheets();
  ~WTabSheets() override;

  // A sheet for content (not owned) with a tab showing caption, inserted at
  // index (-1, or any index outside the list, appends). Selects nothing.
  // Returns the index used.
  int addSheet(const char* caption, Widget* content, int index);
  // Index must be a sheet's.
  void removeSheet(int index);
  // -1 shows no sheet; an index past the last sheet is a fatal error and any
  // other negative index is refused. The callbacks may refuse the change.
  void selectSheet(int index);
  void setTabCaption(int index, const char* caption);
  void setSheetMargin(rfb::u32 margin);
  void addCallback(Callback* callback);
  void removeCallback(Callback* callback);

  int sheetCount() const { return static_cast<int>(sheets_.size()); }
  int currentIndex() const { return current_; }
  WSheet* sheetAt(int index);
  WTab* tabAt(int index);
  // Where the current sheet's content starts inside the control; (0, 0)
  // without a current sheet.
  Point contentOrigin();
  // The strip's height: the arrow buttons' height.
  int stripHeight() const { return leftArrow_.height(); }
  int getStripOffset() const { return stripOffset_; }
  bool arrowsShown() const { return arrowsShown_; }
  WArrowButton& leftArrow() { return leftArrow_; }
  WArrowButton& rightArrow() { return rightArrow_; }
  WCanvas& strip() { return strip_; }

  // ---- Widget operations

  // Ctrl+Tab shows the next sheet, Ctrl+Shift+Tab the previous one.
  bool keyEvent(rfb::u32 keysym, bool down, Widget* target) override;
  // The arrows scroll the strip; a tab selects its sheet.
  bool activated(Widget* target) override;
  bool sizeChanged(Widget* target) override;
  // The widest and tallest sheet under the strip.
  Size preferredSize() override;

private:
  // Arrows, strip, current sheet and tabs placed for the current size.
  void relayout();
  // Sum of the tab widths.
  int stripWidth() const;
  // The width of the strip that shows between the control's left edge and
  // the arrows.
  int visibleStripWidth() const;
  void scrollToTab(int index);

  std::vector<std::unique_ptr<WTab>> tabs_;
  std::vector<std::unique_ptr<WSheet>> sheets_;
  int current_ = -1;
  int stripOffset_ = 0;
  bool arrowsShown_ = false;
  WArrowButton leftArrow_;
  WArrowButton rightArrow_;
  WCanvas strip_;
  std::vector<Callback*> callbacks_;
};

}  // namespace wvw
