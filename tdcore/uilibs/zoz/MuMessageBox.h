// zoz::MuMessageBox: a short message in a modal dialog built from ordinary
// elements: an optional status icon, the message as rich text and a row of
// standard buttons. The box lives on its caller's stack: construct it with a
// text and a flags word, run it, read the answer, destroy it. It owns its
// dialog ("messagebox") and observes it.
//
// Flags: bits 0-3 the button set (0 OK, 1 OK and Cancel, 4 Yes and No, any
// other value no buttons), bits 4-7 the icon (0x10 error, 0x20 question,
// 0x30 warning, any other non-zero value information), bits 8-11 make Cancel
// or No the default button instead of OK or Yes.
#pragma once

#include <cstdint>
#include <memory>

#include "plat/Markup.h"
#include "zoz/MuObserver.h"

namespace zoz {

class MuButtonBar;
class MuDialog;
class MuFrame;
class MuLayout;
class MuText;

class MuMessageBox : private MuObserver {
public:
  // ---- Flags
  static constexpr uint32_t ButtonSetMask = 0x0F;
  static constexpr uint32_t ButtonsOk = 0x0;
  static constexpr uint32_t ButtonsOkCancel = 0x1;
  static constexpr uint32_t ButtonsYesNo = 0x4;
  static constexpr uint32_t IconMask = 0xF0;
  static constexpr uint32_t IconError = 0x10;
  static constexpr uint32_t IconQuestion = 0x20;
  static constexpr uint32_t IconWarning = 0x30;
  static constexpr uint32_t IconInfo = 0x40;
  static constexpr uint32_t DefaultNegativeMask = 0xF00;
  static constexpr uint32_t DefaultNegative = 0x100;

  // Builds the hidden box. message is plain text (shown literally); parent
  // (the owning dialog) and ownerWindow go to the dialog's creator; title
  // (may be null) follows the application's name; wait makes running the box
  // return only once it is answered. When an element creator fails, what was
  // built is released and the exception passes on.
  MuMessageBox(const char* message, uint32_t flags, MuDialog* parent, const char* title, bool wait,
               void* ownerWindow);
  // The button bar, then the dialog with all its elements.
  ~MuMessageBox() override;
  MuMessageBox(const MuMessageBox&) = delete;
  MuMessageBox& operator=(const MuMessageBox&) = delete;

  // Lays the icon row out again, clears the answer and shows (or hides) the
  // dialog; a waiting box returns once answered. The answer: true for OK and
  // Yes. An exception from the run hides the dialog before it passes on.
  bool run(bool show);
  // Replaces the message with marked-up text.
  void setText(const char* markup);
  // The headline in bold, an empty line, then the details as plain text.
  void setTextWithDetails(const char* headline, const char* details);
  // The message text's links go to callback (not owned) from now on.
  void setLinkCallback(plat::Markup::LinkCallback* callback);

  // The dialog flags of a box: FixedSize, NoHide and AutoHeight, with
  // RunModal when waiting, else Modal when it has a parent or owner window;
  // a Yes/No box also has DisableClose.
  static uint32_t dialogFlags(bool hasParent, uint32_t flags, bool wait);
  // The icon's image name, or null for no icon.
  static const char* iconName(uint32_t flags);

  MuDialog* dialog() const { return dialog_.get(); }
  MuLayout* mainLayout() const { return main_; }
  MuFrame* frame() const { return frame_; }
  MuLayout* split() const { return split_; }
  MuLayout* info() const { return info_; }
  MuText* msg() const { return msg_; }
  MuButtonBar* buttons() const { return buttons_.get(); }
  bool result() const { return result_; }

private:
  // A button of the bar answers (OK and Yes: true) and hides the dialog.
  void onClick(MuElement* element) override;
  // The window was closed: false with Cancel, else true with OK.
  void onDialogClosed(MuDialog* dialog) override;

  std::unique_ptr<MuDialog> dialog_;
  MuLayout* main_ = nullptr;
  MuFrame* frame_ = nullptr;
  MuLayout* split_ = nullptr;
  MuLayout* info_ = nullptr;
  MuText* msg_ = nullptr;
  // Declared after the dialog: it goes first.
  std::unique_ptr<MuButtonBar> buttons_;
  bool result_ = false;
};

}  // namespace zoz
