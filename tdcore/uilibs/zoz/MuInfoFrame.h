// zoz::MuInfoFrame: a notice banner inside a dialog: a frame on the "helpBg"
// background holding a status icon and a short marked-up message, optionally
// followed by one link whose click goes to the banner's owner (the target is
// "app://infoframe//" and the banner's name). It is a plain object, not an
// element: it builds ordinary elements inside a parent container and keeps
// pointers to them. Its owner destroys it before the parent container.
#pragma once

#include <cstdint>

#include "plat/Markup.h"

namespace zoz {

class MuContainer;
class MuFrame;
class MuImage;
class MuLayout;
class MuSpacer;
class MuText;

class MuInfoFrame {
public:
  // Message kinds (the X11 headers define Success: hence the prefix).
  enum Kind : int {
    KindSuccess = 1,
    KindWarning = 2,
    KindError = 3,
    KindLocked = 4,
    KindDefault = 5,
    KindPreference = 6,
  };

  // Builds the banner, hidden, with the success icon and no text, in a frame
  // of frameType named `name` in parent. owner (not owned, may be null)
  // receives the clicks on the link.
  MuInfoFrame(MuContainer* parent, const char* name, plat::Markup::LinkCallback* owner, uint32_t frameType);
  // Removes the frame from the parent and deletes it with its content.
  ~MuInfoFrame();
  MuInfoFrame(const MuInfoFrame&) = delete;
  MuInfoFrame& operator=(const MuInfoFrame&) = delete;

  // Replaces icon, message and link; shows the banner when markup is not
  // null, hides it otherwise. The link (when linkText is not null) follows
  // the message after a small gap.
  void setMessage(int kind, const char* markup, const char* linkText);
  // Shows or hides the frame and lays the parent out again, only when the
  // shown state changes.
  void setShown(bool show);
  // How much wider the message (and the link) would have to be laid out for
  // no word to be broken, such as an address or an identifier without
  // blanks; 0 when every word fits. An owner with room to spare widens its
  // dialog by this much.
  int missingWidth() const;
  // The icon of a kind; "infoframe_notify" for any unknown kind.
  static const char* iconName(int kind);

  MuFrame* frame() const { return frame_; }
  MuLayout* split() const { return split_; }
  MuImage* icon() const { return icon_; }
  MuLayout* textColumn() const { return textColumn_; }
  MuText* text() const { return text_; }
  MuSpacer* spacer() const { return spacer_; }
  MuText* link() const { return link_; }

private:
  // Builds the elements; the frame is in the parent when it returns.
  void build(const char* name, uint32_t frameType);

  plat::Markup::LinkCallback* owner_;
  MuContainer* parent_;
  MuFrame* frame_ = nullptr;
  MuLayout* split_ = nullptr;
  MuImage* icon_ = nullptr;
  MuLayout* textColumn_ = nullptr;
  MuText* text_ = nullptr;
  MuSpacer* spacer_ = nullptr;
  MuText* link_ = nullptr;
};

}  // namespace zoz
