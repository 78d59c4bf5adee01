/*
 * Tests of the image element on its wvw widget inside a HostedDialog column: named images loaded
 * at a requested size, dumps with escaped names, missing names that log and show nothing, and
 * pixel buffers given with or without ownership. The dump's value is the image name or <unknown>,
 * and its imSize is the element's size, while getImageSize reports the picture's. CountedBuffer
 * counts destructions so the tests can see which buffers the element deletes.
 */
#include <gtest/gtest.h>

#include "BasicElementsTestUtil.h"
#include "plat/Exception.h"
#include "plat/LogCapture.h"
#include "rfb/ManagedPixelBuffer.h"
#include "tdutil/NamedImage.h"
#include "zoz/MuImage.h"

namespace imagewvwtest {

using basictest::HostedDialog;
using zoz::MuImage;
using zoz::MuImageWvw;
using zoz::Point;
using zoz::Rect;
using zoz::Size;

// The element is taken to be a MuImageWvw to reach its widget.
MuImageWvw& boundImage(MuImage* i) { return *static_cast<MuImageWvw*>(i); }

rfb::ManagedPixelBuffer* newBuffer(int w, int h) {
  // The caller owns the returned buffer.
  return new rfb::ManagedPixelBuffer(rfb::PixelFormat::rgb888(), Rect(0, 0, w, h));
}

// Counts its deletions.
struct CountedBuffer : rfb::ManagedPixelBuffer {
  // Raises the shared counter in its destructor, so a test sees how many buffers the element
  // deleted.
  CountedBuffer(int w, int h, int* deleted)
      : rfb::ManagedPixelBuffer(rfb::PixelFormat::rgb888(), Rect(0, 0, w, h)), deleted(deleted) {}
  ~CountedBuffer() override { ++*deleted; }
  int* deleted;
};

TEST(MuImageWvwTest, NamedImageAtTheRequestedSizeAndItsDump) {
  HostedDialog d;
  const Size size{24, 24};
  MuImage* image = MuImage::create(d.column, "icon", "statusInfo", &size);
  EXPECT_EQ(image->getImageSize(), size);
  EXPECT_EQ(image->preferredWidth(0), 24);
  EXPECT_EQ(image->preferredHeight(0), 24);
  // Asks the column for the image's natural size, so the relayout gives it exactly 24 by 24.
  d.column->setChildMode(image, zoz::MuLayout::ModeNatural | 0x10, 1);
  d.column->relayout();
  EXPECT_EQ(image->getSize(), size);
  EXPECT_EQ(image->dump(),
            basictest::commonDump(image) + "element Image\nvalue statusInfo\nimSize 24,24\n");
  EXPECT_STREQ(image->typeName(), "image");
  // imSize is the element's size, not the picture's.
  image->setSize({40, 30});
  // Resizing the element changes imSize in the dump but not the picture's size.
  EXPECT_EQ(basictest::ownBlock(image->dump()), "element Image\nvalue statusInfo\nimSize 40,30\n");
  EXPECT_EQ(image->getImageSize(), size);
}

TEST(MuImageWvwTest, NamesAreEscapedInTheDump) {
  HostedDialog d;
  MuImage* image = MuImage::create(d.column, "i", nullptr, nullptr);
  // Captures the log for the missing image, which setImage reports and answers false for.
  plat::LogCapture capture("MuImage", 0);
  EXPECT_FALSE(image->setImage("a\\b\nc", nullptr));
  // A backslash is doubled and a newline written as \n, so the value stays on one dump line.
  EXPECT_NE(image->dump().find("value a\\\\b\\nc\n"), std::string::npos);
}

TEST(MuImageWvwTest, MissingImagesShowNothingAndAreLogged) {
  HostedDialog d;
  plat::LogCapture capture("MuImage", 0);
  MuImage* image = nullptr;
  // A missing name neither throws nor fails creation; the image is empty and the log names it and
  // the element.
  EXPECT_NO_THROW(image = MuImage::create(d.column, "missing", "noSuchImage", nullptr));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->getImageSize(), Size(0, 0));
  EXPECT_TRUE(capture.contains("Image 'noSuchImage' (0x0) not found: missing shows nothing"));
  // A known image replaces it; a missing one empties it again.
  EXPECT_TRUE(image->setImage("accept", nullptr));
  EXPECT_NE(image->getImageSize(), Size(0, 0));
  EXPECT_FALSE(image->setImage("stillMissing", nullptr));
  EXPECT_EQ(image->getImageSize(), Size(0, 0));
  // Even missing, the dump keeps the requested name.
  EXPECT_EQ(basictest::ownBlock(image->dump()).rfind("element Image\nvalue stillMissing\n", 0), 0u);
}

TEST(MuImageWvwTest, NullNameAtCreationIsAnEmptyImage) {
  HostedDialog d;
  MuImage* image = MuImage::create(d.column, "none", nullptr, nullptr);
  EXPECT_EQ(image->getImageSize(), Size(0, 0));
  EXPECT_EQ(image->getImageName(), nullptr);
  // A null name dumps <unknown> and, with no picture, imSize is simply the element's own size.
  EXPECT_EQ(basictest::ownBlock(image->dump()), "element Image\nvalue <unknown>\nimSize " +
                                                    std::to_string(image->getSize().x) + "," +
                                                    std::to_string(image->getSize().y) + "\n");
}

TEST(MuImageWvwTest, SettingTheSameNameReloadsWithoutCopyingIt) {
  HostedDialog d;
  const Size small{16, 16}, large{32, 32};
  MuImage* image = MuImage::create(d.column, "i", "accept", &small);
  const char* stored = image->getImageName();
  EXPECT_TRUE(image->setImage("accept", &large));
  // The same name again keeps the stored name's pointer while the picture is reloaded at the new
  // size.
  EXPECT_EQ(image->getImageName(), stored);
  EXPECT_EQ(image->getImageSize(), large);
}

TEST(MuImageWvwTest, PixelBuffersAndTheirOwnership) {
  HostedDialog d;
  MuImage* image = MuImage::create(d.column, "i", "accept", nullptr);
  int deleted = 0;
  auto* owned = new CountedBuffer(5, 7, &deleted);
  image->setPixelBuffer(owned, true);
  // A pixel buffer clears the image name.
  EXPECT_EQ(image->getImageName(), nullptr);
  EXPECT_EQ(image->getImageSize(), Size(5, 7));
  EXPECT_EQ(basictest::ownBlock(image->dump()).rfind("element Image\nvalue <unknown>\n", 0), 0u);
  // The caller's buffer replaces the owned one, which goes.
  std::unique_ptr<rfb::ManagedPixelBuffer> callers(newBuffer(3, 2));
  image->setPixelBuffer(callers.get(), false);
  // Replacing the owned buffer deletes it; the caller's buffer is not owned and is freed by the
  // unique_ptr.
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(image->getImageSize(), Size(3, 2));
  EXPECT_EQ(boundImage(image).widget().image(), callers.get());
  // The same owned buffer given twice stays alive.
  auto* again = new CountedBuffer(1, 1, &deleted);
  image->setPixelBuffer(again, true);
  image->setPixelBuffer(again, true);
  // Setting the owned buffer that is already in place does not delete it.
  EXPECT_EQ(deleted, 1);
  image->setImage(nullptr, nullptr);
  // Clearing the image deletes the owned buffer and leaves a 0 by 0 picture.
  EXPECT_EQ(deleted, 2);
  EXPECT_EQ(image->getImageSize(), Size(0, 0));
}

}  // namespace imagewvwtest
