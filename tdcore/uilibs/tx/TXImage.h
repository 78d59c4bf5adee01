// A pixel buffer whose pixels live in an XImage, so that widgets paint into
// ordinary memory and a window copies rectangles to the screen with one
// request. The image sits in MIT shared memory when the server offers it,
// otherwise in a plain client-side image. Its pixels have the visual's
// native format unless another one is asked for; then a buffer in that
// format is kept and translated into the image before each transfer (on
// colour-mapped visuals through a colour cube allocated in the colormap).
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <memory>
#include <vector>

#include "plat/ConfigParameter.h"
#include "rfb/ColorCubeOrth.h"
#include "rfb/ColorCubePlusTable.h"
#include "rfb/ConfigurablePixelBuffer.h"
#include "rfb/TransPixelBuffer.h"

namespace plat {
class SharedMemSysV;
}

namespace tx {

extern plat::IntParameter colorCubeSize;

// A shared-memory segment attached by the X server; the attachment ends
// with the object.
class ShmSegmentInfo {
public:
  // Throws XErrorException "XShmAttach failed: ..." when the server refuses.
  explicit ShmSegmentInfo(plat::SharedMemSysV& segment);
  ~ShmSegmentInfo();
  ShmSegmentInfo(const ShmSegmentInfo&) = delete;
  ShmSegmentInfo& operator=(const ShmSegmentInfo&) = delete;

  XShmSegmentInfo info{};
};

XImage* createShmImage(ShmSegmentInfo& info, Visual* visual, rfb::Point size, int depth);
// Throws "XShmPixmapFormat != ZPixmap" when the server's shared pixmaps are
// of another kind.
Pixmap createShmPixmap(ShmSegmentInfo& info, Drawable d, rfb::Point size, int depth);

class TXImage : public rfb::ConfigurablePixelBuffer {
public:
  // A null visual and depth 0 mean the default screen's.
  explicit TXImage(rfb::Point size, Visual* visual = nullptr, int depth = 0);
  ~TXImage() override;
  TXImage(const TXImage&) = delete;
  TXImage& operator=(const TXImage&) = delete;

  // Copies r of the image to d, the image's top-left lying at origin.
  void put(Drawable d, const rfb::Rect& r, rfb::Point origin, GC gc);

  void setPF(const rfb::PixelFormat& pf) override;
  // Keeps the pixels of the part both sizes share; the rest is 0.
  void setSize(rfb::Point size) override;
  void setColourMap(rfb::ColourMap* cm) override;

  const rfb::PixelFormat& getNativeFormat() const { return nativeFormat_; }
  bool usesSharedMemory() const { return shmInfo_ != nullptr; }
  bool translates() const { return translator_ != nullptr; }
  XImage* getXImage() const { return xim_; }
  // Row length of the XImage, in pixels and in bytes.
  int getImageStride() const { return ximStride_; }
  int imBytesPerLine() const { return ximStride_ * (nativeFormat_.bpp / 8); }
  // The colour cube allocated in the colormap (colour-mapped visuals only).
  const rfb::ColorCubePlusTable* getXCube() const { return xCube_.get(); }
  int getSharedMemoryId() const;

private:
  void initVisual(Visual* visual, int depth);
  void createXImage();
  void createPlainImage(int width, int height);
  void destroyXImage();
  void applyPF(const rfb::PixelFormat& pf);
  void updateDataPointer();

  XImage* xim_ = nullptr;
  Visual* visual_ = nullptr;
  int depth_ = 0;
  int scanlinePad_ = 0;
  int ximStride_ = 0;
  // The XImage's memory is new and all zero: nothing has written to it yet.
  bool imageZeroed_ = false;
  std::unique_ptr<rfb::TransPixelBuffer> translator_;
  rfb::PixelFormat nativeFormat_;
  rfb::ColourMap* requestedColourMap_ = nullptr;
  rfb::ColorCubeOrth defaultCube_{6, 6, 6};
  std::unique_ptr<rfb::ColorCubePlusTable> xCube_;
  std::unique_ptr<ShmSegmentInfo> shmInfo_;
  std::unique_ptr<plat::SharedMemSysV> sharedMemory_;
  std::vector<rfb::u8> plainData_;
  std::vector<rfb::u8> clientData_;
};

}  // namespace tx
