// wvw::WLabelWidget: a caption label and one control side by side in one
// row, the caption on the left unless the control comes first. Each part's
// width is fixed, preferred or a weighted share of what is left; the control
// is placed vertically against the caption's text block. Three subclasses
// own their control: WLabelCheckBox (whose caption also toggles the box),
// WLabelChoice and WLabelEdit.
#pragma once

#include "wvw/WCheckBox.h"
#include "wvw/WChoice.h"
#include "wvw/WEdit.h"
#include "wvw/WLabel.h"

namespace wvw {

class WLabelWidget : public WLayout {
public:
  // Control placement against the caption's text block.
  enum VAlign : rfb::u32 { kAlignFirstLine = 0, kAlignCentre = 1, kAlignLastLine = 2 };

  // Width settings: > 0 fixed pixels, 0 the part's preferred width, < 0 the
  // weight of a share of the remaining width. A null caption means none:
  // the control then fills the widget.
  WLabelWidget(const char* caption, int captionWidth, int controlWidth);
  ~WLabelWidget() override;

  virtual void setControlFirst(bool controlFirst);
  // The control (not owned) replaces the old one as a child.
  virtual void setControl(Widget* control);
  virtual void setCaption(const char* caption);
  virtual void setWidths(int captionWidth, int controlWidth);
  void setSpacing(rfb::u32 spacing);
  // Takes effect at the next layout.
  void setVerticalAlignment(rfb::u32 vAlign) { vAlign_ = vAlign; }

  WLabel& caption() { return caption_; }
  Widget* getControl() const { return control_; }
  bool isControlFirst() const { return controlFirst_; }
  bool hasCaption() const { return caption_.getText() != nullptr; }
  int captionWidthSetting() const { return captionWidth_; }
  int controlWidthSetting() const { return controlWidth_; }
  rfb::u32 spacing() const { return spacing_; }
  rfb::u32 verticalAlignment() const { return vAlign_; }

  // The two parts' rectangles for a widget of size (w, h), before the
  // control's vertical placement.
  void layoutParts(int w, int h, Rect* captionRect, Rect* controlRect);

  // ---- Widget operations

  bool enabledChanged(Widget* target) override;
  bool sizeChanged(Widget* target) override;
  void setTooltip(const char* text) override;
  Size preferredSize() override;
  int preferredWidth() override;
  int preferredHeight(int width) override;

protected:
  WLabel caption_;
  Widget* control_ = nullptr;
  bool controlFirst_ = false;
  int captionWidth_;
  int controlWidth_;
  rfb::u32 spacing_ = 4;
  rfb::u32 vAlign_ = kAlignCentre;

private:
  // The spacing between the parts: kept only when the left part's width is
  // not fixed.
  int partGap() const;
  // Lays the parts out for the current size.
  void relayout();
};

class WLabelCheckBox : public WLabelWidget {
public:
  WLabelCheckBox(const char* caption, const char* imageSet, rfb::u32 state);
  ~WLabelCheckBox() override;

  WCheckBox& checkBox() { return checkBox_; }

  // A left press on the caption focuses the box; the release over it
  // toggles the box.
  bool buttonDown(rfb::u8 button, Widget* target) override;
  bool buttonUp(rfb::u8 button, Widget* target) override;

private:
  WCheckBox checkBox_;
};

class WLabelChoice : public WLabelWidget {
public:
  WLabelChoice(const char* caption, bool editable, int maxLength);
  ~WLabelChoice() override;

  WChoice& choice() { return choice_; }

private:
  WChoice choice_;
};

class WLabelEdit : public WLabelWidget {
public:
  // The edit has the context menu.
  WLabelEdit(const char* caption, int maxLength);
  ~WLabelEdit() override;

  WEdit& edit() { return edit_; }

private:
  WEdit edit_;
};

}  // namespace wvw
