// The push-button family. wvw::WButton turns a left click, Return or space
// into an "activated" notification and reports every change of its pressed
// state as "changed"; wvw::WBevelButton draws it as a bevelled, gradient-
// filled face around one content widget; wvw::WArrow draws a filled triangle
// pointing left, right, up or down; wvw::WArrowButton is a bevel button
// holding an arrow (the choice's drop-down button, the tab strip's scrollers).
#pragma once

#include "wvw/WLayout.h"

namespace wvw {

class WButton : public WLayout {
public:
  WButton();
  ~WButton() override;

  // Stores the pressed state and reports "changed" when it differs; returns
  // whether it did.
  bool setPressed(bool pressed);
  bool isPressed() const { return pressed_; }

  // Return or space pressed on the button activates it.
  bool keyEvent(rfb::u32 keysym, bool down, Widget* target) override;
  // Enabled and visible; the children are not asked.
  bool acceptsFocus() override;
  bool pointerMove(const Point& pos, Widget* target) override;
  bool buttonDown(rfb::u8 button, Widget* target) override;
  // The left release on a pressed button activates it when the pointer is
  // still inside.
  bool buttonUp(rfb::u8 button, Widget* target) override;

protected:
  bool pressed_ = false;
};

class WBevelButton : public WButton {
public:
  // Its content fills the face less 3 pixels on every side.
  static constexpr int kContentInset = 3;

  WBevelButton();
  ~WBevelButton() override;

  // Replaces the content (not owned; null: none).
  virtual void setContent(Widget* w);
  Widget* getContent() const { return content_; }

  bool focusChanged(rfb::u8 direction, Widget* target) override;
  bool changed(Widget* target) override;
  bool sizeChanged(Widget* target) override;
  void paint(rfb::WritablePixelBuffer& pb) override;
  // The content's preferred size plus 6 each way; (6, 6) without content.
  Size preferredSize() override;

protected:
  Widget* content_ = nullptr;
};

class WArrow : public Widget {
public:
  enum Direction : rfb::u32 { kLeft = 0, kRight = 1, kUp = 2, kDown = 3 };

  explicit WArrow(rfb::u32 direction);
  ~WArrow() override;

  // The distance of the triangle's square from the widget's square.
  virtual void setInset(rfb::u32 inset);
  rfb::u32 direction() const { return direction_; }
  rfb::u32 inset() const { return inset_; }

  bool enabledChanged(Widget* target) override;
  void paint(rfb::WritablePixelBuffer& pb) override;
  Size preferredSize() override;
  bool acceptsFocus() override;

private:
  rfb::u32 direction_;
  rfb::u32 inset_ = 2;
};

class WArrowButton : public WBevelButton {
public:
  explicit WArrowButton(rfb::u32 direction);
  ~WArrowButton() override;

  WArrow& arrow() { return arrow_; }

private:
  WArrow arrow_;
};

}  // namespace wvw
