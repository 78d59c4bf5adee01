// zoz::MuImage: one picture in a declared dialog: a named image from the
// program's images at a requested size, or a pixel buffer handed over by the
// program. The abstract element keeps the image name for its dump; the
// back-end shows the picture.
#pragma once

#include "plat/String.h"
#include "zoz/MuContainer.h"

namespace rfb {
class PixelBuffer;
}

namespace zoz {

class MuImage : public MuElement {
public:
  // Through muImageFactory ("muImageFactory" fails without it); size may be
  // null (the image's own size).
  static MuImage* create(MuContainer* parent, const char* name, const char* imageName,
                         const Size* size);

  MuImage(MuElement* parent, const char* name);
  ~MuImage() override;

  // Stores the name (unless equal) and shows the named image at size (null:
  // its own size); false when the picture is empty. A name that names no
  // image shows nothing and is logged; nothing is thrown.
  virtual bool setImage(const char* imageName, const Size* size) = 0;
  // Shows pb (owned by the back-end with takeOwnership); the name is cleared.
  virtual void setPixelBuffer(rfb::PixelBuffer* pb, bool takeOwnership) = 0;
  // The size of the picture shown; (0, 0) without one.
  virtual Size getImageSize() = 0;

  const char* typeName() const override;
  // "element Image\nvalue %s\nimSize %d,%d\n" after the element dump: the
  // name escaped ("<unknown>" without one) and the element's size.
  std::string dump() override;

  const char* getImageName() const { return imageName_.get(); }

protected:
  // Replaces the stored name unless it is equal.
  void storeImageName(const char* imageName);

  plat::String imageName_;
};

}  // namespace zoz
