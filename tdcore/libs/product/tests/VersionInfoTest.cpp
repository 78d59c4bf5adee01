#include "product/VersionInfo.h"

#include <gtest/gtest.h>

namespace {

TEST(VersionInfo, ProductTextIsReplacedOnlyWhenItDiffers) {
  plat::String slot;
  product::setProductText(slot, "7.19.0 (r13)");
  ASSERT_STREQ(slot.get(), "7.19.0 (r13)");
  const char* first = slot.get();
  product::setProductText(slot, "7.19.0 (r13)");
  EXPECT_EQ(slot.get(), first) << "an equal text keeps the stored copy";
  product::setProductText(slot, "7.19.0.13");
  EXPECT_STREQ(slot.get(), "7.19.0.13");
  product::setProductText(slot, nullptr);
  EXPECT_EQ(slot.get(), nullptr);
}

TEST(VersionInfo, VersionStepDefaultsOnlyUnsetTexts) {
  plat::String savedVersion = std::move(product::productVersion);
  plat::String savedBuild = std::move(product::productBuild);

  product::initVersionTexts();
  EXPECT_STREQ(product::productVersion.get(), "0.1");
  EXPECT_STREQ(product::productBuild.get(), "0.1");

  product::productBuild.reset();
  product::setProductText(product::productVersion, "7.19.0 (r13)");
  product::initVersionTexts();
  EXPECT_STREQ(product::productVersion.get(), "7.19.0 (r13)");
  EXPECT_STREQ(product::productBuild.get(), "7.19.0 (r13)");

  product::setProductText(product::productBuild, "7.19.0.13");
  product::initVersionTexts();
  EXPECT_STREQ(product::productBuild.get(), "7.19.0.13");

  product::productVersion = std::move(savedVersion);
  product::productBuild = std::move(savedBuild);
}

}  // namespace
