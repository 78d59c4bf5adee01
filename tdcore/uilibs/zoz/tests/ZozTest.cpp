/*
 * Tests the Zoz singleton and its process-wide state: setting and losing the current instance, the
 * factory hooks behind the creators, unit metrics scaled by the platform ppmm setting, the dialog
 * registry and global observers. Tests that change shared state save it first and restore it at
 * the end, so that later tests see the same state.
 */
#include "zoz/Zoz.h"

#include <gtest/gtest.h>

#include "plat/ConfigTestGuard.h"
#include "plat/DisplayScale.h"
#include "zoz/MuLayout.h"
#include "zoz/MuSpacer.h"
#include "zoz/tests/ZozTestUtil.h"

namespace zoz {
namespace {

using namespace zoztest;

TEST(ZozTest, InstanceMustBeSet) {
  EXPECT_EQ(assertionText([] { Zoz::setInstance(nullptr); }), "zoz_");
  Zoz* saved = Zoz::currentOrNull();
  {
    // lonely is destroyed at the end of this block, and that also clears it as the current
    // instance.
    Zoz lonely;
    Zoz::setInstance(&lonely);
    EXPECT_EQ(Zoz::instance(), &lonely);
  }
  // The destroyed instance is no longer current.
  EXPECT_EQ(assertionText([] { Zoz::instance(); }), "zoz");
  // Puts back whatever instance was current before, if there was one.
  if (saved)
    Zoz::setInstance(saved);
}

TEST(ZozTest, CreatorsFailWithTheNameOfTheMissingHook) {
  ZozScope scope;
  MuFactoryHooks saved = MuFactoryHooks::current();
  // An empty set of hooks makes each hook-based creator fail an assertion that names its hook, and
  // nothing is added to the parent.
  MuFactoryHooks{}.install();
  FakeDialog dialog;
  EXPECT_EQ(assertionText([&] { MuLayout::create(&dialog, "box", 0); }), "muLayoutFactory");
  EXPECT_EQ(assertionText([] {
              MuDialog::create("d", "t", {1, 1}, 0, nullptr, nullptr);
            }),
            "muDialogFactory");
  EXPECT_EQ(dialog.getChildCount(), 0);
  // Spacers need no hook.
  EXPECT_NE(MuSpacer::create(&dialog, 1, 2), nullptr);
  EXPECT_EQ(dialog.getChildCount(), 1);
  saved.install();
}

// Used as the layout hook. Ownership is released to the caller, and the creator adopts the result
// into the parent.
MuLayout* makeLayout(MuContainer* parent, const char* name, uint32_t orientation) {
  return std::make_unique<MuLayout>(parent, name, orientation).release();
}

TEST(ZozTest, CreatorAddsTheHooksElementToTheParent) {
  ZozScope scope;
  MuFactoryHooks saved = MuFactoryHooks::current();
  muLayoutFactory = makeLayout;
  FakeDialog dialog;
  MuLayout* box = MuLayout::create(&dialog, "box", MuLayout::Horizontal);
  EXPECT_EQ(dialog.getChild(0), box);
  EXPECT_EQ(box->getParent(), &dialog);
  EXPECT_TRUE(box->isHorizontal());
  EXPECT_EQ(assertionText([] { MuLayout::create(nullptr, "orphan", 0); }), "parent");
  saved.install();
}

struct MetricCase {
  int ppmm;
  int pixels[Zoz::MetricCount];
};

TEST(ZozTest, MetricsScaleWithPpmmRoundingHalvesAwayFromZero) {
  const MetricCase cases[] = {
      {1, {2, 1, 2, 2, 6, 17, 4, 5}},
      {3, {6, 3, 6, 6, 18, 51, 12, 15}},
      {4, {8, 4, 8, 8, 24, 68, 16, 20}},
      {5, {10, 5, 10, 10, 30, 85, 20, 25}},
      {32, {64, 32, 64, 64, 192, 544, 128, 160}},
  };
  plat::ConfigTestGuard guard;
  // setUnits recomputes every metric from the current ppmm. Each row is the ppmm 1 row times ppmm,
  // for example 17 * 3 = 51.
  for (const MetricCase& c : cases) {
    ASSERT_TRUE(plat::ppmm.setInt(c.ppmm, 10));
    Zoz::setUnits(Zoz::kDefaultUnits);
    for (int i = 0; i < Zoz::MetricCount; i++)
      EXPECT_EQ(Zoz::metric(i), c.pixels[i]) << "ppmm " << c.ppmm << " metric " << i;
  }
  EXPECT_EQ(Zoz::scale(-1, 4), -1);
  EXPECT_EQ(Zoz::scale(-3, 4), -2);
  EXPECT_EQ(Zoz::scale(-5, 3), -2);
  EXPECT_EQ(Zoz::scale(5, 3), 2);
  EXPECT_EQ(Zoz::scale(1, 3), 0);
  EXPECT_EQ(Zoz::scale(0, 7), 0);
  // Sets ppmm back to 4 and recomputes the metrics, so later tests see those values.
  plat::ppmm.setInt(4, 10);
  Zoz::setUnits(Zoz::kDefaultUnits);
}

// Registry numbers rise with creation order, and iteration follows them.
TEST(ZozTest, DialogsRegisterInCreationOrder) {
  ZozScope scope;
  auto a = std::make_unique<FakeDialog>("a");
  auto b = std::make_unique<FakeDialog>("b");
  auto c = std::make_unique<FakeDialog>("c");
  ASSERT_EQ(scope.zoz.registry().size(), 3u);
  std::vector<int> numbers;
  for (auto& [number, element] : scope.zoz.registry())
    numbers.push_back(number);
  // Destroying b removes it from the registry, and a and c keep their numbers.
  b.reset();
  std::vector<std::pair<int, MuElement*>> left(scope.zoz.registry().begin(),
                                               scope.zoz.registry().end());
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0], std::make_pair(numbers[0], static_cast<MuElement*>(a.get())));
  EXPECT_EQ(left[1], std::make_pair(numbers[2], static_cast<MuElement*>(c.get())));
  EXPECT_LT(numbers[0], numbers[1]);
  EXPECT_LT(numbers[1], numbers[2]);
  // Removing what is not registered changes nothing.
  MuElement stranger(nullptr, "x", nullptr);
  scope.zoz.registerElement(&stranger, false);
  EXPECT_EQ(scope.zoz.registry().size(), 2u);
}

// Global observers run in the order they were added, for every dialog, including dialogs created
// before the observer was added.
TEST(ZozTest, GlobalObserversSeeEveryDialog) {
  ZozScope scope;
  std::vector<std::string> log;
  LogObserver early(&log, "early"), late(&log, "late");
  scope.zoz.setGlobalObserver(&early, true);
  FakeDialog a("a"), b("b");
  scope.zoz.setGlobalObserver(&late, true);
  a.notify(&a, 1);
  b.notify(&b, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"early a 1", "late a 1", "early b 0", "late b 0"}));
  scope.zoz.setGlobalObserver(&early, false);
  log.clear();
  a.notify(&a, 1);
  EXPECT_EQ(log, (std::vector<std::string>{"late a 1"}));
  EXPECT_EQ(scope.zoz.globalObservers(), (std::vector<MuObserver*>{&late}));
  // An unregistered element loses the global observers all the same.
  MuElement stranger(nullptr, "x", nullptr);
  stranger.setObserver(&late, true);
  // Unregistering strips global observers from the element even when it was never registered,
  // including one attached to it directly.
  scope.zoz.registerElement(&stranger, false);
  EXPECT_TRUE(stranger.observers().empty());
  scope.zoz.setGlobalObserver(&late, false);
}

}  // namespace
}  // namespace zoz
