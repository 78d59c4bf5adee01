// Named images: icons asked for by a bare name ("statusError", "user") and an
// optional size, resolved to one of the built-in PNG files at the display
// scale (the ppmm parameter; "@2x" files hold double resolution, "<name>WxH"
// files exact sizes), decoded, scaled when needed, and cached for the life of
// the process. In the dark colour mode a "<name>_darkbg" variant is preferred.
// A name that cannot be resolved yields an empty (0 x 0) image.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "plat/Exception.h"
#include "rfb/ImageLoader.h"
#include "rfb/ManagedPixelBuffer.h"
#include "rfb/Rect.h"
#include "tdutil/PngFile.h"

namespace tdutil {

// No file for the name: "Bad image name '<name>'".
class NamedImageNotFound : public plat::Exception {
public:
  explicit NamedImageNotFound(const char* format, ...) PLAT_PRINTF(2, 3);
};

// Files that disagree about the size, or an exact-size file of another size.
class NamedImageBadSize : public plat::Exception {
public:
  explicit NamedImageBadSize(const char* format, ...) PLAT_PRINTF(2, 3);
};

// What the resolution asks of the image files.
class NamedImageFinder {
public:
  virtual ~NamedImageFinder() = default;
  // Looks for the file "<name>.png"; when present it becomes the current one.
  virtual bool find(const char* name) = 0;
  // The size of the current file.
  virtual rfb::Point naturalSize() = 0;
  // Whether there is a current file.
  virtual bool found() = 0;
};

// Resolves name to a current file of the finder and the size to produce,
// given the size asked for ((0, 0): the image's own size at the display
// scale). Throws NamedImageNotFound or NamedImageBadSize.
void resolveNamedImage(NamedImageFinder& finder, const char* name, rfb::Point& size);

// Finds the built-in files and loads the current one at the resolved size.
class NamedImageLoader : public rfb::ImageLoader, public NamedImageFinder {
public:
  NamedImageLoader(rfb::Point size, int premultiply) : size_(size), premultiply_(premultiply) {}

  rfb::Point getSize() const override { return size_; }
  const rfb::PixelFormat& getPf() const override;
  void load(rfb::WritablePixelBuffer* pb, rfb::Point offset) override;
  bool find(const char* name) override;
  rfb::Point naturalSize() override;
  bool found() override { return file_ != nullptr; }

  // The size to produce; the resolution updates it.
  rfb::Point& size() { return size_; }

private:
  rfb::Point size_;
  std::unique_ptr<PngFile> file_;
  // The built-in file's bytes behind file_.
  const void* data_ = nullptr;
  int premultiply_;
};

// While one is alive (on the user-interface thread), named images scaled
// from the same file decode that file once: the program's icon at two sizes
// from one large file. The decoded files go with the scope.
class NamedImageDecodeScope {
public:
  // Files are decoded whole and scaled exactly as without the scope.
  NamedImageDecodeScope();
  // largest: no image of the scope is scaled to more than that. A file many
  // times larger is then decoded already reduced, by the largest power of
  // two that divides both its sides and leaves at least twice largest, and
  // scaled on from there: far less to decode into and to scale, and nearly
  // the same pixels (within a few levels at sharp edges).
  explicit NamedImageDecodeScope(rfb::Point largest);
  ~NamedImageDecodeScope();
  NamedImageDecodeScope(const NamedImageDecodeScope&) = delete;
  NamedImageDecodeScope& operator=(const NamedImageDecodeScope&) = delete;

  // The innermost live scope, or null.
  static NamedImageDecodeScope* current();
  // The file at data decoded (with premultiply as given), decoding it with
  // file on first use.
  const rfb::ManagedPixelBuffer& decoded(const void* data, int premultiply, PngFile& file);
  // How many files this scope decoded.
  int decodes() const { return int(decoded_.size()); }

private:
  struct Decoded {
    const void* data;
    int premultiply;
    std::unique_ptr<rfb::ManagedPixelBuffer> pixels;
  };
  std::vector<Decoded> decoded_;
  rfb::Point largest_;
  NamedImageDecodeScope* outer_;
};

// Resolves name at size and loads it into pb (format and size set from the
// file and the resolution). Throws on failure.
void loadNamedImage(rfb::ConfigurablePixelBuffer* pb, const char* name, rfb::Point size);

// A decoded named image; empty (0 x 0, default format) when it failed to load.
class NamedImagePixelBuffer : public rfb::ManagedPixelBuffer {
public:
  // Loads name at size; failures are logged (those of a missing or damaged
  // file only with logErrors) and leave the buffer empty.
  NamedImagePixelBuffer(const char* name, rfb::Point size, bool logErrors);

  // Made for the size (0, 0): the image's own size.
  bool naturalRequested() const { return naturalRequested_; }
  // The size it was made for.
  rfb::Point requestedSize() const { return requested_; }

private:
  bool naturalRequested_;
  rfb::Point requested_;
};

using NamedImage = std::shared_ptr<NamedImagePixelBuffer>;

// The image of name at size ((0, 0): its own size at the display scale), from
// the cache or loaded into it; the dark variant first in dark mode. Never
// null and never throws: an image that did not load is empty.
NamedImage getNamedImage(const char* name, rfb::Point size);

// The cache lookup behind getNamedImage.
NamedImage getCachedNamedImage(bool logErrors, const char* name, rfb::Point size);

// For tests: puts the image cache back, when it ends, as it was when it was
// made, so that images asked for meanwhile are loaded (and their failures
// logged) anew.
class NamedImageCacheTestGuard {
public:
  NamedImageCacheTestGuard();
  ~NamedImageCacheTestGuard();
  NamedImageCacheTestGuard(const NamedImageCacheTestGuard&) = delete;
  NamedImageCacheTestGuard& operator=(const NamedImageCacheTestGuard&) = delete;

private:
  std::multimap<std::string, NamedImage> saved_;
};

}  // namespace tdutil
