#include "product/VersionInfo.h"

#include <cstring>

namespace product {

constinit plat::String productVersion;
constinit plat::String productBuild;

void setProductText(plat::String& slot, const char* text) {
  if (slot.get() == text || (slot && text && strcmp(slot.get(), text) == 0))
    return;
  slot = plat::String::copy(text);
}

void initVersionTexts() {
  if (!productVersion)
    setProductText(productVersion, "0.1");
  if (!productBuild)
    setProductText(productBuild, productVersion.get());
}

}  // namespace product
