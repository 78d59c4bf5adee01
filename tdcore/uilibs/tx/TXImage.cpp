/*
 * TXImage keeps a pixel buffer's pixels in an XImage so that one request copies them to a
 * drawable. The constructor's order matters: initVisual derives the native format (and a colormap
 * cube on colour-mapped visuals), createXImage then sizes rows to the scanline pad and tries
 * shared memory before a plain image, and applyPF decides whether a translating buffer in another
 * format sits in front. updateDataPointer points the buffer's data at whichever memory holds the
 * pixels. put translates the area first when needed, and setSize rebuilds the image and copies
 * back the part both sizes share.
 */
#include "tx/TXImage.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <numeric>

#include "plat/Exception.h"
#include "plat/LogSrc.h"
#include "plat/SharedMem.h"
#include "rfb/Graphics.h"
#include "rfb/RectOps.h"
#include "tx/ErrorCatcher.h"
#include "tx/TXDisplay.h"

namespace tx {

plat::IntParameter colorCubeSize("ColorCubeSize", "Size of NxNxN color cube to allocate for colormapped displays (2 to 6)",
                                 4, true, nullptr, 2, 6);

namespace {

plat::LogSrc vlog("TXImage");

// Each of these messages is logged once per process, not once per image.
bool loggedNativeFormat = false;
bool loggedShm = false;
bool loggedPlain = false;

// Bytes of an image of that many rows of `bytesPerLine`; refuses sizes the
// X library cannot describe.
size_t imageBytes(int bytesPerLine, int height) {
  // The product is taken in 64 bits so that the overflow is detected: 40000 bytes per line times
  // 60000 rows is 2.4e9, beyond INT_MAX, and is refused.
  int64_t bytes = static_cast<int64_t>(bytesPerLine) * height;
  if (bytesPerLine < 0 || height < 0 || bytes > INT_MAX)
    throw plat::Exception(1, "Image of %d x %d bytes is too large", bytesPerLine, height);
  return static_cast<size_t>(bytes);
}

}  // namespace

ShmSegmentInfo::ShmSegmentInfo(plat::SharedMemSysV& segment) {
  info.shmid = segment.id();
  info.shmaddr = reinterpret_cast<char*>(segment.address());
  info.readOnly = False;
  ErrorCatcher ec(100);
  XShmAttach(display, &info);
  ec.check("XShmAttach failed", false);
}

ShmSegmentInfo::~ShmSegmentInfo() {
  // XSync waits until the server has processed the detach, so that the segment can be released
  // right after this.
  XShmDetach(display, &info);
  XSync(display, False);
}

XImage* createShmImage(ShmSegmentInfo& info, Visual* visual, rfb::Point size, int depth) {
  return XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, info.info.shmaddr, &info.info,
                         static_cast<unsigned>(size.x), static_cast<unsigned>(size.y));
}

Pixmap createShmPixmap(ShmSegmentInfo& info, Drawable d, rfb::Point size, int depth) {
  if (XShmPixmapFormat(display) != ZPixmap)
    throw plat::Exception("XShmPixmapFormat != ZPixmap");
  return XShmCreatePixmap(display, d, info.info.shmaddr, &info.info, static_cast<unsigned>(size.x),
                          static_cast<unsigned>(size.y), static_cast<unsigned>(depth));
}

TXImage::TXImage(rfb::Point size, Visual* visual, int depth) {
  if (!visual)
    visual = DefaultVisual(display, DefaultScreen(display));
  if (!depth)
    depth = DefaultDepth(display, DefaultScreen(display));
  initVisual(visual, depth);
  // Negative sizes become 0; createXImage still allocates a one-pixel image for them.
  rect_ = rfb::Rect(0, 0, std::max(size.x, 0), std::max(size.y, 0));
  createXImage();
  applyPF(nativeFormat_);
}

TXImage::~TXImage() {
  // The translator is dropped first because it was given this object as its source.
  translator_.reset();
  destroyXImage();
}

int TXImage::getSharedMemoryId() const { return sharedMemory_ ? sharedMemory_->id() : -1; }

void TXImage::initVisual(Visual* visual, int depth) {
  visual_ = visual;
  depth_ = depth;
  nativeFormat_ = getNativePixelFormat(visual, depth, &scanlinePad_);
  if (!loggedNativeFormat) {
    char text[rfb::PixelFormat::kPrintSize] = "";
    nativeFormat_.print(text);
    vlog.debug("Native pixel format %s", text);
    loggedNativeFormat = true;
  }
  if (nativeFormat_.trueColour)
    return;
  int n = colorCubeSize;
  xCube_ = std::make_unique<rfb::ColorCubePlusTable>(n, n, n);
  rfb::ColorCubeOrth levels(n, n, n);
  // One XColor for each cube entry, n*n*n in all: 64 at the default size of 4.
  std::vector<XColor> colours(static_cast<size_t>(n) * n * n);
  for (int i = 0; i < static_cast<int>(colours.size()); i++) {
    rfb::RGB c{};
    levels.getColour(i, &c);
    colours[i] = XColor{};
    colours[i].red = static_cast<unsigned short>(c.r * 257);
    colours[i].green = static_cast<unsigned short>(c.g * 257);
    colours[i].blue = static_cast<unsigned short>(c.b * 257);
    colours[i].flags = DoRed | DoGreen | DoBlue;
  }
  allocColours(colours.data(), static_cast<int>(colours.size()));
  // Cube entry i maps to the pixel allocColours chose for colour i, whether exact or nearest.
  for (int i = 0; i < static_cast<int>(colours.size()); i++)
    xCube_->setTableEntry(i, static_cast<rfb::u32>(colours[i].pixel));
}

void TXImage::destroyXImage() {
  if (xim_) {
    // Nulling data before XDestroyImage keeps it from freeing the shared segment or plainData_.
    xim_->data = nullptr;  // the pixels are this object's
    XDestroyImage(xim_);
    xim_ = nullptr;
  }
  // The detach (with its XSync) happens before the segment is released, and the segment outlives
  // the image.
  shmInfo_.reset();
  sharedMemory_.reset();
}

void TXImage::createXImage() {
  // An empty buffer still has an image behind it, of one pixel.
  int width = std::max(rect_.width(), 1);
  int height = std::max(rect_.height(), 1);
  // Rows end on a multiple of the scanline pad: with 8, 16 or 32 bits per
  // pixel that is every pad / bpp pixels, with 24 bits every fourth pixel.
  int padPixels = scanlinePad_ > 0 ? scanlinePad_ / std::gcd(scanlinePad_, nativeFormat_.bpp) : 1;
  // Example: width 101 with padPixels 4 gives a stride of 104 pixels.
  ximStride_ = (width + padPixels - 1) / padPixels * padPixels;
  size_t bytes = imageBytes(imBytesPerLine(), height);

  // On any plat::Exception in this block, a plain image is used instead.
  if (XShmQueryExtension(display)) {
    try {
      auto segment = std::make_unique<plat::SharedMemSysV>(static_cast<uint32_t>(bytes));
      auto info = std::make_unique<ShmSegmentInfo>(*segment);
      // The server holds its own attachment now: nothing is left behind
      // should this process end without detaching.
      segment->markForRemoval();
      XImage* image = createShmImage(*info, visual_, {width, height}, depth_);
      if (!image)
        throw plat::Exception("XShmCreateImage failed");
      // The old image is destroyed only after the new one exists, so a failed attempt leaves it in
      // place until createPlainImage replaces it.
      destroyXImage();
      xim_ = image;
      shmInfo_ = std::move(info);
      sharedMemory_ = std::move(segment);
      plainData_.clear();
      plainData_.shrink_to_fit();
      // A new segment comes zeroed from the kernel.
      imageZeroed_ = true;
      // The stride passed to XShmCreateImage is not given explicitly, so the X library's row
      // length must agree with the one computed here.
      PLAT_ASSERT(xim_->bytes_per_line == imBytesPerLine());
      if (!loggedShm) {
        vlog.debug("Using shared memory XImage");
        loggedShm = true;
      }
      return;
    } catch (const plat::Exception& e) {
      char text[plat::Exception::kTextSize];
      plat::Exception::describe(text, e, "");
      vlog.info("%s", text);
    }
  }
  createPlainImage(width, height);
}

void TXImage::createPlainImage(int width, int height) {
  destroyXImage();
  // bytes_per_line is passed explicitly so that the X library uses the same stride as ximStride_.
  plainData_.assign(imageBytes(imBytesPerLine(), height), 0);
  xim_ = XCreateImage(display, visual_, static_cast<unsigned>(depth_), ZPixmap, 0,
                      reinterpret_cast<char*>(plainData_.data()), static_cast<unsigned>(width),
                      static_cast<unsigned>(height), scanlinePad_, imBytesPerLine());
  if (!xim_)
    throw plat::Exception("XCreateImage failed");
  imageZeroed_ = true;
  if (!loggedPlain) {
    vlog.debug("Using non-shm XImage");
    loggedPlain = true;
  }
}

void TXImage::applyPF(const rfb::PixelFormat& pf) {
  pf_ = pf;
  translator_.reset();
  clientData_.clear();
  // A colour-mapped format gets a colour map now, the default cube if none was requested.
  if (!pf.trueColour)
    setColourMap(requestedColourMap_);
  // Only a true-colour format equal to the native one is written straight into the XImage; every
  // other format, including a colour-mapped native one, goes through a translator.
  if (!(pf.equal(nativeFormat_) && pf.trueColour)) {
    translator_ = std::make_unique<rfb::TransPixelBuffer>(false);
    translator_->setPF(nativeFormat_);
    translator_->setColourCube(xCube_.get());
    translator_->setSource(this);
  }
  updateDataPointer();
}

void TXImage::updateDataPointer() {
  // The pixels read as 0 afterwards. Fresh memory already is: filling it
  // anyway would only touch every page of it (each page's first touch is
  // what a new image costs most).
  if (translator_) {
    // The client buffer holds width times height pixels of pf's size, with a stride of width in
    // pixels; an empty image leaves data_ null.
    clientData_.assign(imageBytes(width() * (pf_.bpp / 8), height()), 0);
    data_ = clientData_.empty() ? nullptr : clientData_.data();
    stride_ = width();
  } else {
    data_ = reinterpret_cast<rfb::u8*>(xim_->data);
    stride_ = ximStride_ ? ximStride_ : width();
    // Memory that is not fresh from allocation is cleared to 0 here.
    if (!imageZeroed_)
      rfb::fillRect(*this, rect_, 0);
  }
  // The flag is reset so that the next call clears the memory, unless a new image is made in
  // between.
  imageZeroed_ = false;
}

void TXImage::put(Drawable d, const rfb::Rect& area, rfb::Point origin, GC gc) {
  rfb::Rect r = area.intersected(rect_);
  if (r.isEmpty())
    return;
  // The translator writes straight into the XImage at the area's byte offset: at (10, 2) with a
  // stride of 104 and 4 bytes per pixel that offset is (2*104+10)*4 = 872.
  if (translator_) {
    rfb::u8* at = reinterpret_cast<rfb::u8*>(xim_->data) +
                  (static_cast<size_t>(r.y1) * ximStride_ + r.x1) * (nativeFormat_.bpp / 8);
    translator_->getImage(at, r, ximStride_);
  }
  // False asks for no completion event.
  if (shmInfo_) {
    XShmPutImage(display, d, gc, xim_, r.x1, r.y1, origin.x + r.x1, origin.y + r.y1,
                 static_cast<unsigned>(r.width()), static_cast<unsigned>(r.height()), False);
  } else {
    XPutImage(display, d, gc, xim_, r.x1, r.y1, origin.x + r.x1, origin.y + r.y1, static_cast<unsigned>(r.width()),
              static_cast<unsigned>(r.height()));
  }
}

void TXImage::setPF(const rfb::PixelFormat& pf) {
  if (!pf.equal(pf_))
    applyPF(pf);
}

void TXImage::setSize(rfb::Point size) {
  size = {std::max(size.x, 0), std::max(size.y, 0)};
  if (size == rect_.size())
    return;
  // The old pixels are saved because createXImage destroys the image. A client buffer is moved out
  // without a copy; XImage memory is copied, at least one row high to match what was allocated.
  std::vector<rfb::u8> saved;
  int savedStride;
  if (translator_) {
    saved = std::move(clientData_);
    savedStride = width();
  } else {
    saved.assign(reinterpret_cast<rfb::u8*>(xim_->data),
                 reinterpret_cast<rfb::u8*>(xim_->data) + imageBytes(imBytesPerLine(), std::max(height(), 1)));
    savedStride = ximStride_;
  }
  rfb::Rect oldRect = rect_;

  rect_ = rfb::Rect(0, 0, size.x, size.y);
  createXImage();
  // The translator is pointed at this buffer again once the new image exists.
  if (translator_)
    translator_->setSource(this);
  updateDataPointer();

  rfb::Rect common = oldRect.intersected(rect_);
  // The saved rows keep their old stride, so the common part is copied back row by row with that
  // stride.
  if (!common.isEmpty() && !saved.empty())
    rfb::putImage(*this, common, saved.data(), savedStride);
}

void TXImage::setColourMap(rfb::ColourMap* cm) {
  requestedColourMap_ = cm;
  colourMap_ = cm;
  // A colour-mapped format with no map given falls back to the 6x6x6 default cube.
  if (!pf_.trueColour && !cm)
    colourMap_ = &defaultCube_;
  if (translator_ && (nativeFormat_.trueColour || xCube_))
    translator_->setColourCube(xCube_.get());
}

}  // namespace tx
