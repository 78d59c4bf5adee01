/*
 * Finds, loads and caches images from built-in PNG resources by name and size. resolveNamedImage
 * decides which file a request uses and what size it comes out at; NamedImageLoader decodes that
 * file scaled to the size. When a NamedImageDecodeScope is active on the thread, the loader reuses
 * the scope's decoded copy. NamedImagePixelBuffer loads when it is constructed and turns failures
 * into an empty image. getCachedNamedImage keeps such buffers per name, and getNamedImage adds a
 * dark-background variant and catches every error.
 */
#include "tdutil/NamedImage.h"

#include <cstdarg>
#include <cstring>
#include <map>
#include <string>

#include "plat/Color.h"
#include "plat/DisplayScale.h"
#include "plat/LogSrc.h"
#include "plat/Resources.h"
#include "plat/String.h"
#include "tdutil/ScaledImageLoader.h"

namespace tdutil {

using rfb::Point;

namespace {

plat::LogSrc vlog("NamedImagePixelBuffer");

// x / 8 rounded to the nearest; sizes are never negative.
int round8(int x) { return (x + 4) / 8; }

bool isNatural(Point size) { return size == Point(0, 0); }

using Cache = std::multimap<std::string, NamedImage>;

// A function-local static is built on first use, whatever the order of static initialisation.
Cache& cache() {
  static Cache entries;
  return entries;
}

// Handed out when even an empty image cannot be made.
const NamedImage& emptyImage() {
  // With a null name the constructor returns before loading anything.
  static const NamedImage empty = std::make_shared<NamedImagePixelBuffer>(nullptr, Point(0, 0), false);
  return empty;
}
// Building the empty image during static initialisation means it already exists when it is needed
// after a failure.
[[maybe_unused]] const NamedImage& makeEmptyImageBeforeMain = emptyImage();

}  // namespace

NamedImageNotFound::NamedImageNotFound(const char* format, ...) {
  setTypeName("NamedImageNotFound");
  va_list args;
  va_start(args, format);
  appendMessageVf(format, args);
  va_end(args);
}

NamedImageBadSize::NamedImageBadSize(const char* format, ...) {
  setTypeName("NamedImageBadSize");
  va_list args;
  va_start(args, format);
  appendMessageVf(format, args);
  va_end(args);
}

// The loader keeps the file from its last successful find, so the order of finds decides which
// file is loaded. A natural size is the base file's size times ppmm / 4, or the @2x file's size
// times ppmm / 8. At ppmm 4 the base file is final; at ppmm 8 the @2x file is. For other densities
// the computed size then goes through the exact-size lookup like an explicit size.
void resolveNamedImage(NamedImageFinder& finder, const char* name, Point& size) {
  const int scale = plat::ppmm;
  const std::string twoX = std::string(name) + "@2x";
  if (isNatural(size)) {
    if (finder.find(name)) {
      Point n = finder.naturalSize();
      size = Point(round8(n.x * scale * 2), round8(n.y * scale * 2));
      if (scale == 4)
        return;
    }
    if (finder.find(twoX.c_str())) {
      Point n = finder.naturalSize();
      Point s2(round8(n.x * scale), round8(n.y * scale));
      // Both files were found but imply different sizes.
      if (!isNatural(size) && size != s2)
        throw NamedImageBadSize("Badly sized image '%s': @2x/@1x images differ", name);
      size = s2;
      if (scale == 8)
        return;
    }
    if (isNatural(size))
      throw NamedImageNotFound("Bad image name '%s'", name);
  }
  const int w = size.x;
  const int h = size.y;
  plat::String exact = plat::String::format("%s%dx%d", name, w, h);
  if (finder.find(exact.get())) {
    if (finder.naturalSize() == Point(w, h))
      return;
    throw NamedImageBadSize("Badly sized image '%s%dx%d'", name, w, h);
  }
  // The base file is used only when it is at least as wide as asked; otherwise the @2x file is the
  // last choice.
  if (finder.find(name) && w <= finder.naturalSize().x)
    return;
  finder.find(twoX.c_str());
  if (finder.found())
    return;
  throw NamedImageNotFound("Bad image name '%s'", name);
}

const rfb::PixelFormat& NamedImageLoader::getPf() const {
  PLAT_ASSERT_THROW(file_);
  return file_->getPf();
}

Point NamedImageLoader::naturalSize() {
  PLAT_ASSERT_THROW(file_);
  return file_->getSize();
}

// On a miss, file_ and data_ keep the previous find's file.
bool NamedImageLoader::find(const char* name) {
  plat::String resource = plat::String::format("%s.png", name);
  plat::Resource found = plat::findResource(resource.get());
  if (!found.data)
    return false;
  auto file = std::make_unique<PngFile>(size_t(found.size), static_cast<const unsigned char*>(found.data),
                                        premultiply_, name);
  file_ = std::move(file);
  data_ = found.data;
  return true;
}

void NamedImageLoader::load(rfb::WritablePixelBuffer* pb, Point offset) {
  PLAT_ASSERT_THROW(file_);
  NamedImageDecodeScope* scope = NamedImageDecodeScope::current();
  // The data pointer identifies the file to the scope, so repeated loads of one resource share one
  // decode.
  if (scope && file_->getSize() != size_) {
    ScaledImageLoader::scale(scope->decoded(data_, premultiply_, *file_), pb, offset, size_);
    return;
  }
  // A file of the size asked for is loaded as it is.
  ScaledImageLoader(file_.get(), size_).load(pb, offset);
}

namespace {
thread_local NamedImageDecodeScope* innermostScope = nullptr;
}  // namespace

NamedImageDecodeScope::NamedImageDecodeScope() : NamedImageDecodeScope(Point(0, 0)) {}

NamedImageDecodeScope::NamedImageDecodeScope(Point largest) : largest_(largest), outer_(innermostScope) {
  innermostScope = this;
}

// Scopes must end in reverse order of creation on their own thread, or a stale outer scope would
// be restored.
NamedImageDecodeScope::~NamedImageDecodeScope() { innermostScope = outer_; }

NamedImageDecodeScope* NamedImageDecodeScope::current() { return innermostScope; }

const rfb::ManagedPixelBuffer& NamedImageDecodeScope::decoded(const void* data, int premultiply, PngFile& file) {
  // Entries are never removed, and the pixels stay put when the vector grows, so returned
  // references stay valid while the scope lives.
  for (const Decoded& d : decoded_)
    if (d.data == data && d.premultiply == premultiply)
      return *d.pixels;
  // The reduction: halved while the reduced size stays whole and at least
  // twice the largest size asked for.
  const Point natural = file.getSize();
  int factor = 1;
  if (largest_.x > 0 && largest_.y > 0) {
    // Example: a 1024x512 file with largest 100x50 halves to 512x256 and 256x128, both at least
    // 200x100, but not to 128x64, giving factor 4. A scope made without a size never reduces.
    while (factor < 256 && natural.x % (factor * 2) == 0 && natural.y % (factor * 2) == 0 &&
           natural.x / (factor * 2) >= largest_.x * 2 && natural.y / (factor * 2) >= largest_.y * 2)
      factor *= 2;
  }
  std::unique_ptr<rfb::ManagedPixelBuffer> pixels;
  if (factor > 1) {
    pixels = std::make_unique<rfb::ManagedPixelBuffer>(file.getPf(),
                                                      rfb::Rect(0, 0, natural.x / factor, natural.y / factor));
    // When the reduced decode fails, the full-size decode below is used instead.
    if (!file.loadReduced(pixels.get(), Point(0, 0), factor))
      pixels.reset();
  }
  if (!pixels)
    pixels = std::make_unique<rfb::ManagedPixelBuffer>(&file);
  decoded_.push_back({data, premultiply, std::move(pixels)});
  return *decoded_.back().pixels;
}

void loadNamedImage(rfb::ConfigurablePixelBuffer* pb, const char* name, Point size) {
  NamedImageLoader loader(size, 1);
  // resolveNamedImage updates the loader's size in place, so getSize then gives the size to
  // produce.
  resolveNamedImage(loader, name, loader.size());
  Point produce = loader.getSize();
  // Sizes a caller asked for, or a large file at a large scale, that no
  // buffer can hold.
  if (produce.x < 0 || produce.y < 0 || produce.x > PngFile::kMaxSide || produce.y > PngFile::kMaxSide)
    throw NamedImageBadSize("Bad size %dx%d for image '%s'", produce.x, produce.y, name);
  pb->setPF(loader.getPf());
  pb->setSize(produce);
  loader.load(pb, Point(0, 0));
}

// The requested size is kept so that the cache can match failed, empty entries to their request.
NamedImagePixelBuffer::NamedImagePixelBuffer(const char* name, Point size, bool logErrors)
    : naturalRequested_(isNatural(size)), requested_(size) {
  if (!name || !*name)
    return;
  bool failed = false;
  try {
    loadNamedImage(this, name, size);
  } catch (const NamedImageBadSize& e) {
    vlog.error("%s", plat::Exception::describe(e).c_str());
    failed = true;
  } catch (const plat::Exception& e) {
    if (logErrors)
      vlog.debug("%s", plat::Exception::describe(e).c_str());
    failed = true;
  }
  // A failure leaves a 0x0 image with a default pixel format.
  if (failed) {
    setSize(Point(0, 0));
    setPF(rfb::PixelFormat());
  }
}

NamedImage getCachedNamedImage(bool logErrors, const char* name, Point size) {
  // A null name is cached under the empty key.
  const char* key = name ? name : "";
  auto [first, last] = cache().equal_range(key);
  for (auto it = first; it != last; ++it) {
    const NamedImagePixelBuffer& entry = *it->second;
    // The own size is answered only by an entry made for it: an empty entry
    // that failed at another size says nothing about the own one.
    if (isNatural(size)) {
      // An entry made for another size never answers a natural-size request, even if its size
      // happens to match.
      if (entry.naturalRequested())
        return it->second;
      continue;
    }
    if (entry.width() == size.x && entry.height() == size.y)
      return it->second;
    // A failed load is empty whatever size was asked: it answers for the
    // size it was made for, so that repeats neither load nor log again.
    if (entry.width() == 0 && entry.height() == 0 && entry.requestedSize() == size)
      return it->second;
  }
  auto image = std::make_shared<NamedImagePixelBuffer>(name, size, logErrors);
  // Hinting at the range's end keeps new entries after the existing ones for the same name.
  cache().emplace_hint(last, key, image);
  return image;
}

NamedImageCacheTestGuard::NamedImageCacheTestGuard() : saved_(cache()) {}

NamedImageCacheTestGuard::~NamedImageCacheTestGuard() { cache() = std::move(saved_); }

NamedImage getNamedImage(const char* name, Point size) {
  try {
    // The dark variant is tried without logging and used only when it is non-empty; its failure is
    // cached, so it is not retried.
    if (name && *name && plat::isDarkMode()) {
      std::string dark = std::string(name) + "_darkbg";
      NamedImage image = getCachedNamedImage(false, dark.c_str(), size);
      if (image->width() != 0 || image->height() != 0)
        return image;
    }
    return getCachedNamedImage(true, name, size);
  } catch (const std::exception& e) {
    vlog.error("%s: %s", name ? name : "", e.what());
  } catch (const plat::Exception& e) {
    vlog.error("%s", plat::Exception::describe(e).c_str());
  } catch (...) {
    vlog.error("%s: unknown error", name ? name : "");
  }
  // Every error ends here, so callers always receive an image, possibly an empty one.
  return emptyImage();
}

}  // namespace tdutil
