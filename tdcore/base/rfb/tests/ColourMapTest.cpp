/*
 * Checks the colour-map base through a small writable palette: lookup answers the index of the
 * nearest entry, ties go to the lowest index, an empty map answers 0, and copyFrom fills the first
 * indices from the other map while leaving later entries alone.
 */
#include "rfb/ColourMap.h"

#include <gtest/gtest.h>

#include <vector>

#include "rfb/ColorCubeOrth.h"

namespace {

// A writable palette of a fixed number of entries.
class Palette : public rfb::ColourMapRW {
public:
  // Entries start value-initialised; getColour and setColour ignore indices outside 0 to n − 1, so
  // out-of-range reads leave the caller's colour as it was.
  explicit Palette(int n) : entries_(n) {}
  void getColour(int index, rfb::RGB* out) const override {
    if (index >= 0 && index < size())
      *out = entries_[index];
  }
  int size() const override { return static_cast<int>(entries_.size()); }
  void setColour(int index, const rfb::RGB& c) override {
    if (index >= 0 && index < size())
      entries_[index] = c;
  }

private:
  std::vector<rfb::RGB> entries_;
};

TEST(ColourMap, LookupFindsTheNearestColour) {
  Palette p(4);
  p.setColour(0, {0, 0, 0});
  p.setColour(1, {255, 0, 0});
  p.setColour(2, {0, 0, 255});
  p.setColour(3, {250, 250, 250});
  EXPECT_EQ(p.lookup({200, 30, 10}), 1);
  EXPECT_EQ(p.lookup({10, 10, 140}), 2);
  EXPECT_EQ(p.lookup({255, 255, 255}), 3);
  EXPECT_EQ(p.lookup({20, 20, 20}), 0);
}

TEST(ColourMap, TiesGoToTheLowestIndexAndAnEmptyMapAnswersZero) {
  Palette p(3);
  p.setColour(0, {100, 0, 0});
  p.setColour(1, {0, 0, 0});
  p.setColour(2, {0, 0, 100});
  // {50, 0, 0} is 50 away from both entry 0 and entry 1, and {0, 0, 50} is 50 away from both
  // entries 1 and 2; each tie goes to the lower index.
  EXPECT_EQ(p.lookup({50, 0, 0}), 0);
  EXPECT_EQ(p.lookup({0, 0, 50}), 1);
  EXPECT_EQ(Palette(0).lookup({1, 2, 3}), 0);
}

TEST(ColourMap, CopyFromTakesTheOtherMapsEntries) {
  rfb::ColorCubeOrth cube(2, 2, 2);
  Palette p(10);
  p.setColour(9, {1, 2, 3});
  p.copyFrom(cube);
  for (int i = 0; i < cube.size(); i++) {
    rfb::RGB want, got;
    cube.getColour(i, &want);
    p.getColour(i, &got);
    EXPECT_EQ(got, want) << i;
  }
  rfb::RGB kept;
  p.getColour(9, &kept);
  EXPECT_EQ(kept, (rfb::RGB{1, 2, 3}));
  // The palette stays non-orthogonal even though it copied every entry of an orthogonal cube.
  EXPECT_FALSE(p.isOrthogonal());
}

}  // namespace
