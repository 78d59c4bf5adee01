/*
 * Creates images through the registered factory with adoption by the parent, and keeps the image
 * name that the dump reports.
 */
#include "zoz/MuImage.h"

#include "plat/SettingsMap.h"
#include "plat/StrUtil.h"
#include "zoz/Zoz.h"

namespace zoz {

MuImage* MuImage::create(MuContainer* parent, const char* name, const char* imageName,
                         const Size* size) {
  MuImage* element = requireHook(muImageFactory, "muImageFactory")(parent, name, imageName, size);
  return MuContainer::adopt(parent, element);
}

MuImage::MuImage(MuElement* parent, const char* name) : MuElement(parent, name, nullptr) {}

MuImage::~MuImage() = default;

const char* MuImage::typeName() const { return "image"; }

std::string MuImage::dump() {
  std::string out = MuElement::dump();
  plat::String escaped;
  if (imageName_)
    plat::strEscape(escaped, imageName_.get());
  // The imSize line shows the element's size, not getImageSize. A missing name dumps as
  // "<unknown>", and the name is escaped only when present.
  const Size size = getSize();
  dumpf(out, "element Image\nvalue %s\nimSize %d,%d\n", imageName_ ? escaped.c_str() : "<unknown>",
        size.x, size.y);
  return out;
}

void MuImage::storeImageName(const char* imageName) {
  if (plat::strCompare(imageName, imageName_.get()) != 0)
    imageName_ = plat::String::copy(imageName);
}

}  // namespace zoz
