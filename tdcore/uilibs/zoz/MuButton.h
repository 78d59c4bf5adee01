// zoz::MuButton: the push button of a declared dialog, of one of three types:
// a normal bevelled button, a custom button whose face is drawn from up to
// three images (normal, hover, pressed) stretched as nine-patches, and a
// hyperlink (a frameless underlined caption in link colours). Its one event
// is clicked (code 1): a click released over it, Return or space while it has
// the focus, the text action "click", or the dialog's Return and Escape keys
// when it is a key element. It never raises code 0.
#pragma once

#include <cstdint>

#include "plat/String.h"
#include "zoz/MuContainer.h"

namespace rfb {
class PixelBuffer;
}

namespace zoz {

class MuButton : public MuElement {
public:
  enum Type : uint32_t { Normal = 0, Custom = 1, Hyperlink = 2 };
  // Button flags.
  static constexpr uint32_t kDropDown = 1;   // a downward arrow follows the caption
  static constexpr uint32_t kNoFocus = 2;    // never takes the keyboard focus
  static constexpr uint32_t kFlat = 4;       // the face shows only while hovered
  static constexpr uint32_t kFrameless = 8;  // no face, no inner margin, no least size
  // The images: 0 the normal face (custom) or the icon, 1 hover, 2 pressed.
  static constexpr int kImageCount = 3;

  // Through muButtonFactory ("muButtonFactory" fails without it); the new
  // button joins the parent. alignment: 0 left, 1 centre, 2 right.
  static MuButton* create(MuContainer* parent, const char* name, const char* label, uint32_t type,
                          uint32_t flags, uint32_t alignment);

  MuButton(MuElement* parent, const char* name, const char* label, uint32_t type, uint32_t flags,
           uint32_t alignment);
  ~MuButton() override;

  const char* typeName() const override;
  // "element Button\ntype %s\n", then "image %s\n" once image 0 was named.
  std::string dump() override;
  // "click" (any argument) notifies code 1; false while disabled or locked.
  bool action(const char* name, const char* argument) override;

  // Stores a copy of the text as the label when it differs.
  virtual void setLabel(const char* text);
  // Stores the name for the dump when index is 0. An index outside 0..2
  // fails the assertion "index >= 0 && index < kImageCount".
  virtual void setImage(const char* name, Point size, int index);
  // Image index shows the buffer (owned by the button with owned).
  virtual void setImagePixels(rfb::PixelBuffer* buffer, bool owned, int index) = 0;
  // A custom button's nine-patch borders and caption insets; repaints.
  virtual void setInsets(Point topLeft, Point bottomRight);

  uint32_t getType() const { return type_; }
  uint32_t getButtonFlags() const { return buttonFlags_; }
  uint32_t getAlignment() const { return alignment_; }
  const char* getImageName() const { return imageName_.get(); }
  // left, top, right, bottom.
  const int* getInsets() const { return insets_; }
  static const char* typeWord(uint32_t type);

protected:
  static void checkImageIndex(int index);

  uint32_t type_;
  uint32_t buttonFlags_;
  uint32_t alignment_;
  int insets_[4] = {0, 0, 0, 0};
  plat::String imageName_;
};

}  // namespace zoz
