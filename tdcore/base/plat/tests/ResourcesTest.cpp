/*
 * Checks the process-wide resource registry. Named blobs are added with addResource and looked up
 * with findResource. The registry is ordered bytewise by a copied name, and a null name is a valid
 * key. ResourceTestGuard lets a test change the registry and have it put back on scope exit. Blobs
 * built in under "embedded/" must match their source files byte for byte.
 */
#include "plat/Resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "plat/ResourceTestGuard.h"

namespace {

const unsigned char kEarly[] = {1, 2, 3};
// Registered by a static initialiser, as the application's start-up code does.
const bool earlyRegistered = (plat::addResource("early.bin", sizeof kEarly, kEarly), true);

TEST(Resources, StaticRegistrationsAreFoundByExactName) {
  ASSERT_TRUE(earlyRegistered);
  plat::Resource found = plat::findResource("early.bin");
  EXPECT_EQ(found.size, 3u);
  EXPECT_EQ(found.data, kEarly);
  // Lookup is by exact name: a change of case finds nothing and gives size 0 and a null pointer.
  plat::Resource other = plat::findResource("EARLY.bin");
  EXPECT_EQ(other.size, 0u);
  EXPECT_EQ(other.data, nullptr);
}

TEST(Resources, RegisteringANameAgainReplacesSizeAndPointer) {
  plat::ResourceTestGuard guard;
  static const char first[] = "first";
  static const char second[] = "second blob";
  size_t before = plat::resourceRegistry().size();
  plat::addResource("twice.png", sizeof first, first);
  plat::addResource("twice.png", sizeof second, second);
  // Registering the same name again replaces the entry rather than adding one, so the count grows
  // by 1, not 2.
  EXPECT_EQ(plat::resourceRegistry().size(), before + 1);
  plat::Resource found = plat::findResource("twice.png");
  EXPECT_EQ(found.size, sizeof second);
  EXPECT_EQ(found.data, second);
}

TEST(Resources, NamesAreCopiedAndOrderedBytewise) {
  plat::ResourceTestGuard guard;
  static const char blob[] = "x";
  char name[] = "zz-copied.gz";
  plat::addResource(name, 1, blob);
  // The registry copied the name when it was added, so changing the caller's buffer afterwards
  // does not rename the entry.
  name[0] = 'a';
  EXPECT_EQ(plat::findResource("zz-copied.gz").data, blob);
  EXPECT_EQ(plat::findResource("az-copied.gz").data, nullptr);
  plat::addResource("Zz-upper.gz", 1, blob);
  plat::addResource(nullptr, 1, blob);
  EXPECT_EQ(plat::findResource(nullptr).data, blob);
  std::vector<std::string> names;
  for (const auto& [key, resource] : plat::resourceRegistry())
    names.push_back(key ? key.get() : "<null>");
  // The null key sorts before every name. The rest are in byte order, so "Zz-upper.gz" comes
  // before "early.bin" because uppercase letters have lower byte values.
  EXPECT_EQ(names.front(), "<null>");
  EXPECT_TRUE(std::is_sorted(names.begin() + 1, names.end()));
  EXPECT_LT(std::find(names.begin(), names.end(), "Zz-upper.gz"),
            std::find(names.begin(), names.end(), "early.bin"));
}

TEST(Resources, UnknownNameGivesNothing) {
  EXPECT_EQ(plat::findResource("").data, nullptr);
  EXPECT_EQ(plat::findResource("missing.png").size, 0u);
}

TEST(ResourceTestGuard, PutsTheRegistryBackAsItWas) {
  static const char blob[] = "blob";
  static const char other[] = "other";
  const plat::Resource early = plat::findResource("early.bin");
  // Precondition: no null key exists outside a guard, so the check after the scope is meaningful.
  ASSERT_EQ(plat::findResource(nullptr).data, nullptr);
  const size_t before = plat::resourceRegistry().size();
  {
    plat::ResourceTestGuard guard;
    plat::addResource("guard-added.bin", sizeof blob, blob);
    plat::addResource("early.bin", sizeof other, other);
    plat::addResource(nullptr, sizeof blob, blob);
    // Of the three adds, "early.bin" only replaces an entry, so the count grows by 2.
    EXPECT_EQ(plat::resourceRegistry().size(), before + 2);
  }
  EXPECT_EQ(plat::resourceRegistry().size(), before);
  EXPECT_EQ(plat::findResource("guard-added.bin").data, nullptr);
  EXPECT_EQ(plat::findResource(nullptr).data, nullptr);
  // The guard restores a replaced entry's original pointer and size, not just its presence.
  EXPECT_EQ(plat::findResource("early.bin").data, early.data);
  EXPECT_EQ(plat::findResource("early.bin").size, early.size);
}

}  // namespace

namespace {

std::string readFixture(const char* name) {
  // TD_TEST_SOURCE_DIR locates the source copies of the fixtures that were built in.
  std::ifstream in(std::string(TD_TEST_SOURCE_DIR) + "/embedded/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Resources, BuiltInFilesCarryTheirExactBytes) {
  for (const char* name : {"first.txt", "empty.bin", "bytes.bin"}) {
    SCOPED_TRACE(name);
    std::string expected = readFixture(name);
    plat::Resource found = plat::findResource((std::string("embedded/") + name).c_str());
    // Even the empty fixture must have a non-null pointer; only its size is 0.
    ASSERT_NE(found.data, nullptr);
    ASSERT_EQ(found.size, expected.size());
    EXPECT_EQ(std::string(static_cast<const char*>(found.data), found.size), expected);
  }
  EXPECT_EQ(plat::findResource("embedded/bytes.bin").size, 6u);
}

}  // namespace
