#include <cstring>
#include <vector>

#include "rfb/PixelBuffer.h"
#include "tdutil/NamedImage.h"
#include "tx/TXWindow.h"

namespace tx {

namespace {

// Two sizes: width, height and the pixels of each.
constexpr int kIconItems = 2 + 16 * 16 + 2 + 48 * 48;

}  // namespace

bool appendWindowIcon(long*& cursor, const char* imageName, int size) {
  tdutil::NamedImage image = tdutil::getNamedImage(imageName, rfb::Point(size, size));
  const rfb::PixelFormat& pf = image->getPf();
  if (image->width() != size || image->height() != size || pf.bpp != 32 || !pf.isNativeEndian())
    return false;
  int stride = 0;
  const rfb::u8* pixels = image->getPixelsR(image->getRect(), &stride);
  if (!pixels)
    return false;
  const unsigned long opaque = pf.alphaMax ? 0 : 0xFF000000ul;
  long* out = cursor;
  *out++ = size;
  *out++ = size;
  for (int y = 0; y < size; y++) {
    const rfb::u8* row = pixels + size_t(y) * size_t(stride) * 4;
    for (int x = 0; x < size; x++) {
      uint32_t value;
      std::memcpy(&value, row + size_t(x) * 4, 4);
      *out++ = long(value | opaque);
    }
  }
  cursor = out;
  return true;
}

void setDefaultWindowIcon(std::vector<long>& buffer, const char* imageName) {
  std::vector<long> items(kIconItems);
  long* cursor = items.data();
  // Both sizes come from one file, decoded once, and from a large file
  // already reduced to a few times the larger size.
  tdutil::NamedImageDecodeScope decodeOnce(rfb::Point(48, 48));
  if (!appendWindowIcon(cursor, imageName, 16) || !appendWindowIcon(cursor, imageName, 48))
    return;
  buffer = std::move(items);
  setDefaultWindowIconData(buffer.data(), kIconItems);
}

}  // namespace tx
