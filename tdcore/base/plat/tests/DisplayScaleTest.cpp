/*
 * Checks that the "ppmm" and "TextSizeFactor" settings are found in the global configuration as
 * the very objects plat::ppmm and plat::textSizeFactor, with their defaults, limits and
 * description, and that out-of-range values are refused.
 */
#include "plat/DisplayScale.h"

#include <gtest/gtest.h>

#include "plat/ConfigTestGuard.h"
#include "plat/Configuration.h"

namespace {

TEST(DisplayScale, ParametersAreGlobalAdvancedAndRangeChecked) {
  plat::ConfigTestGuard guard;
  plat::Configuration& config = plat::Configuration::global();
  plat::IntParameter* ppmm = config.getIntParam("ppmm");
  ASSERT_EQ(ppmm, &plat::ppmm);
  EXPECT_EQ(ppmm->getValue(), 4);
  EXPECT_TRUE(ppmm->isAdvanced());
  EXPECT_EQ(ppmm->getMin(), 1);
  EXPECT_EQ(ppmm->getMax(), 32);
  // The limits are inclusive, so 33 (one above 32) and 0 (one below 1) both fail.
  EXPECT_FALSE(config.setParam("ppmm", "33", 10));
  EXPECT_FALSE(config.setParam("ppmm", "0", 10));
  // Names are looked up without regard to case: "PPMM" reaches the same parameter, and the new
  // value shows through the global.
  EXPECT_TRUE(config.setParam("PPMM", "8", 10));
  EXPECT_EQ(int(plat::ppmm), 8);

  plat::IntParameter* factor = config.getIntParam("TextSizeFactor");
  ASSERT_EQ(factor, &plat::textSizeFactor);
  EXPECT_EQ(factor->getValue(), 100);
  EXPECT_EQ(factor->getMin(), 1);
  EXPECT_EQ(factor->getMax(), 1000);
  EXPECT_STREQ(factor->getDesc(), "Factor for text size on this system, normal being 100");
}

}  // namespace
