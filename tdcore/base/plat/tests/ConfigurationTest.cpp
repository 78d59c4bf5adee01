/*
 * Exercises plat::Configuration parameter groups: case-insensitive lookup, setting by name through
 * child groups and aliases, iteration order, comparison, merging, copying, owned parameters, and
 * the ConfigTestGuard that undoes changes. A parameter joins a group by being constructed with it.
 * Groups form trees through addChild, and calls made on a root reach into its children. Values are
 * set at a priority, which is the third argument of setParam, and a parameter keeps a separate
 * value for each priority. ConfigTestGuard snapshots a group, or the global one, when it is built
 * and restores it when its scope ends.
 */
#include "plat/Configuration.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "PlatTestUtil.h"
#include "plat/ConfigTestGuard.h"

namespace plat {
namespace {

using plattest::text;

// Walks ParamIterator until current() is null and returns the names in visit order, so order
// checks compare one vector; recurse decides whether child groups are visited.
std::vector<std::string> namesOf(const Configuration* group, bool recurse) {
  std::vector<std::string> names;
  for (ParamIterator i(group, recurse); i.current(); i.next())
    names.push_back(i.current()->getName());
  return names;
}

// ---------------------------------------------------------------------------
// Lookup

TEST(ConfigurationTest, FindParamIgnoresCaseAndPrefersTheNewest) {
  Configuration g("G", nullptr);
  IntParameter older("CompactLog", "old", 1, false, &g);
  // This one differs from older only in case and is registered after it, so it is what findParam
  // and setParam reach; older keeps its value 1.
  IntParameter newer("COMPACTLOG", "new", 2, false, &g);
  EXPECT_EQ(g.findParam("compactlog"), &newer);
  EXPECT_TRUE(g.setParam("compactLog", "7", 10));
  EXPECT_EQ(newer.getValue(), 7);
  EXPECT_EQ(older.getValue(), 1);
  EXPECT_EQ(g.findParam("Missing"), nullptr);
  EXPECT_EQ(g.findParam(nullptr), nullptr);
}

TEST(ConfigurationTest, FindParamSearchesChildrenDepthFirst) {
  Configuration root("Root", nullptr), a("A", nullptr), a1("A1", nullptr), b("B", nullptr);
  root.addChild(&a);
  root.addChild(&b);
  a.addChild(&a1);
  BoolParameter inA1("X", "x", false, false, &a1);
  BoolParameter inB("X", "x", false, false, &b);
  BoolParameter onlyB("Y", "y", false, false, &b);
  // A's subtree, which holds A1, is searched before sibling B, so the X in A1 wins. With recursion
  // off only Root's own parameters count. The default recurses, since Y lives only in B.
  EXPECT_EQ(root.findParam("x", true), &inA1);
  EXPECT_EQ(root.findParam("x", false), nullptr);
  EXPECT_EQ(root.findParam("y"), &onlyB);
}

TEST(ConfigurationTest, AddChildListsEachGroupOnce) {
  Configuration root("Root", nullptr), c("C", nullptr);
  root.addChild(&c);
  // A second addChild of the same group is ignored; passing false removes the group.
  root.addChild(&c);
  EXPECT_EQ(root.getChildren().size(), 1u);
  root.addChild(&c, false);
  EXPECT_TRUE(root.getChildren().empty());
}

TEST(ConfigurationTest, GetParamThrowsForAMissingName) {
  Configuration g("G", nullptr);
  try {
    g.getParam("Nowhere");
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.message(), "Parameter Nowhere not found");
  }
  // A missing name throws Exception; the class mismatches below throw AssertionFail instead.
  EXPECT_THROW(g.getBoolParam("Nowhere"), Exception);
}

TEST(ConfigurationTest, TypedGettersCheckTheClass) {
  Configuration g("G", nullptr);
  const char* const names[] = {"a", "b", nullptr};
  BoolParameter b("B", "b", true, false, &g);
  IntParameter i("I", "i", 0, false, &g);
  EnumParameter e("E", "e", "a", names, false, &g);
  StringParameter s("S", "s", "", false, &g);
  S64Parameter l("L", "l", 0, false, &g);
  BinaryParameter x("X", "x", 0, nullptr, false, &g);

  EXPECT_EQ(g.getBoolParam("b"), &b);
  EXPECT_EQ(g.getIntParam("i"), &i);
  EXPECT_EQ(g.getIntParam("e"), &e);  // an enum is an int
  EXPECT_EQ(g.getEnumParam("e"), &e);
  EXPECT_EQ(g.getStringParam("s"), &s);
  EXPECT_EQ(g.getS64Param("l"), &l);
  EXPECT_EQ(g.getBinaryParam("x"), &x);

  EXPECT_THROW(g.getStringParam("l"), AssertionFail);  // an s64 is not a string
  // An enum passes as an int, but an int is not accepted as an enum.
  EXPECT_THROW(g.getEnumParam("i"), AssertionFail);
  EXPECT_THROW(g.getBoolParam("i"), AssertionFail);
  EXPECT_THROW(g.getIntParam("s"), AssertionFail);
  EXPECT_THROW(g.getBinaryParam("s"), AssertionFail);
}

TEST(ConfigurationTest, GetBoolValueFallsBackOnAbsentOrOtherClass) {
  Configuration g("G", nullptr);
  BoolParameter b("B", "b", true, false, &g);
  IntParameter i("I", "i", 0, false, &g);
  EXPECT_TRUE(g.getBoolValue("b", false));
  // Only a BoolParameter supplies its value; an int parameter and a missing name both give the
  // fallback.
  EXPECT_FALSE(g.getBoolValue("i", false));
  EXPECT_TRUE(g.getBoolValue("i", true));
  EXPECT_TRUE(g.getBoolValue("missing", true));
}

// ---------------------------------------------------------------------------
// Setting by name

TEST(ConfigurationTest, SetParamStopsAtTheFirstGroupThatHasTheName) {
  Configuration root("Root", nullptr), child("Child", nullptr), child2("Child2", nullptr);
  root.addChild(&child);
  root.addChild(&child2);
  // Root's own N allows 0 to 10, while the child's allows 0 to 100.
  IntParameter mine("N", "n", 0, false, &root, 0, 10);
  IntParameter theirs("N", "n", 0, false, &child, 0, 100);
  EXPECT_FALSE(root.setParam("n", "50", 10));  // refused by root's own, child not tried
  EXPECT_EQ(theirs.getValue(), 0);

  // When root lacks the name, children are tried in order and a refusal moves on: 50 exceeds
  // Child's limit of 10 but fits Child2's 100.
  IntParameter small("M", "m", 0, false, &child, 0, 10);
  IntParameter large("M", "m", 0, false, &child2, 0, 100);
  EXPECT_TRUE(root.setParam("M", "50", 10));  // first child refuses, second takes it
  EXPECT_EQ(small.getValue(), 0);
  EXPECT_EQ(large.getValue(), 50);
  EXPECT_FALSE(root.setParam("Unknown", "1", 10));
  EXPECT_FALSE(root.setParam(nullptr, "1", 10));
}

TEST(ConfigurationTest, SetParamNUsesThePrefixOfTheName) {
  Configuration g("G", nullptr);
  StringParameter s("Name", "n", "", false, &g);
  // Only the first 4 characters, Name, are matched, so the rest is ignored. A length of 3 gives
  // Nam, which matches nothing, and a negative length is refused.
  EXPECT_TRUE(g.setParamN("Name=value", 4, "value", 10));
  EXPECT_STREQ(s.getValue(), "value");
  EXPECT_FALSE(g.setParamN("Name", 3, "x", 10));
  EXPECT_FALSE(g.setParamN("Name", -1, "x", 10));
}

TEST(ConfigurationTest, AliasExpandsToEveryName) {
  Configuration g("G", nullptr);
  IntParameter a("A", "a", 0, false, &g, 0, 10);
  IntParameter b("B", "b", 0, false, &g, 0, 100);
  ParameterAlias both("a", "b");
  g.addAlias("Both", &both);
  // Alias names match regardless of case, and the value goes to each target; the call succeeds if
  // at least one target accepts.
  EXPECT_TRUE(g.setParam("BOTH", "5", 10));
  EXPECT_EQ(a.getValue(), 5);
  EXPECT_EQ(b.getValue(), 5);
  EXPECT_TRUE(g.setParam("both", "50", 10));  // only B accepts
  EXPECT_EQ(a.getValue(), 5);
  EXPECT_EQ(b.getValue(), 50);
  // 500 exceeds both limits, 10 and 100, so no target accepts.
  EXPECT_FALSE(g.setParam("both", "500", 10));
}

TEST(ConfigurationTest, AliasWithoutExpansionsAcceptsAnything) {
  Configuration g("G", nullptr);
  ParameterAlias none;
  g.addAlias("Nothing", &none);
  // With no targets nothing is set, yet the call reports success.
  EXPECT_TRUE(g.setParam("nothing", "whatever", 10));
}

TEST(ConfigurationTest, AliasMayNameAnAliasButACycleEnds) {
  Configuration g("G", nullptr);
  IntParameter a("A", "a", 0, false, &g);
  ParameterAlias toA("A");
  ParameterAlias toFirst("First");
  ParameterAlias self("Loop");
  g.addAlias("First", &toA);
  g.addAlias("Second", &toFirst);
  g.addAlias("Loop", &self);
  // Second names First, itself an alias naming A, so the value reaches A through two expansions.
  EXPECT_TRUE(g.setParam("second", "3", 10));
  EXPECT_EQ(a.getValue(), 3);
  // Loop names itself; expansion stops and reports failure instead of recursing without end.
  EXPECT_FALSE(g.setParam("loop", "3", 10));
}

TEST(ConfigurationTest, AliasesServeTheCallsMadeOnTheirGroup) {
  Configuration root("Root", nullptr), child("Child", nullptr);
  root.addChild(&child);
  IntParameter a("A", "a", 0, false, &child);
  IntParameter b("B", "b", 0, false, &child);
  // This constructor form registers the alias on the given group with the given parameter as its
  // target, without addAlias.
  ParameterAlias alias("ChildAlias", &a, &child);
  ParameterAlias rootAlias("RootAlias", &b, &root);
  EXPECT_EQ(child.findAlias("childalias"), &alias);
  // The root passes the call on to the child, which knows its alias.
  EXPECT_TRUE(root.setParam("ChildAlias", "4", 10));
  EXPECT_EQ(a.getValue(), 4);
  // The root's alias is unknown to the child.
  EXPECT_FALSE(child.setParam("RootAlias", "5", 10));
  EXPECT_TRUE(root.setParam("RootAlias", "5", 10));
  EXPECT_EQ(b.getValue(), 5);
}

TEST(ConfigurationTest, AddAliasReplacesAndCopyAliasesKeepsExisting) {
  Configuration g("G", nullptr), h("H", nullptr);
  ParameterAlias one("One"), two("Two");
  g.addAlias("X", &one);
  // Alias names compare without case, so x replaces X rather than adding an entry.
  g.addAlias("x", &two);
  EXPECT_EQ(g.getAliases().size(), 1u);
  EXPECT_EQ(g.findAlias("X"), &two);
  h.addAlias("X", &one);
  h.addAlias("Y", &one);
  // copyAliases adds only names g lacks: X keeps two, and Y arrives pointing at one.
  g.copyAliases(&h);
  EXPECT_EQ(g.findAlias("x"), &two);
  EXPECT_EQ(g.findAlias("y"), &one);
}

TEST(ConfigurationTest, ExpandStoredAliasesRewritesTheStore) {
  // Adapts a SettingsMap to AliasVisitor, through which expandStoredAliases reads, writes and
  // removes stored settings.
  struct MapVisitor : AliasVisitor {
    SettingsMap map;
    bool get(const char* name, String* value) override {
      auto i = map.find(name);
      if (i == map.end())
        return false;
      if (value)
        value->reset(i->second ? strdup(i->second->c_str()) : nullptr);
      return true;
    }
    void set(const char* name, const char* value) override { map.set(name, value); }
    void remove(const char* name) override { map.erase(name); }
  };
  Configuration g("G", nullptr), child("C", nullptr);
  g.addChild(&child);
  ParameterAlias both("A", "B");
  ParameterAlias toC("C");
  g.addAlias("Both", &both);
  child.addAlias("ToC", &toC);
  MapVisitor v;
  v.map.set("both", "1");
  v.map.set("B", "kept");
  v.map.set("toc", "3");
  // Stored both becomes A and B, but B already holds kept and is not overwritten. The child's toc
  // becomes C, so child groups are expanded too. The alias entries are removed, leaving three.
  g.expandStoredAliases(&v);
  EXPECT_EQ(v.map.size(), 3u);
  EXPECT_STREQ(v.map.getValue("A"), "1");
  EXPECT_STREQ(v.map.getValue("B"), "kept");
  EXPECT_STREQ(v.map.getValue("C"), "3");
}

// ---------------------------------------------------------------------------
// Iteration and whole-group operations

TEST(ConfigurationTest, IteratorVisitsGroupsBreadthFirst) {
  Configuration root("Root", nullptr), a("A", nullptr), b("B", nullptr), a1("A1", nullptr);
  root.addChild(&a);
  root.addChild(&b);
  a.addChild(&a1);
  BoolParameter r1("r1", "x", false, false, &root), r2("r2", "x", false, false, &root);
  BoolParameter pa("a", "x", false, false, &a), pa1("a1", "x", false, false, &a1);
  BoolParameter pb("b", "x", false, false, &b);
  // Within a group the newest parameter comes first (r2 before r1); groups go breadth-first: Root,
  // then A and B, then A1.
  EXPECT_EQ(namesOf(&root, true), (std::vector<std::string>{"r2", "r1", "a", "b", "a1"}));
  EXPECT_EQ(namesOf(&root, false), (std::vector<std::string>{"r2", "r1"}));
  Configuration empty("E", nullptr);
  EXPECT_TRUE(namesOf(&empty, true).empty());
}

TEST(ConfigurationTest, SameValuesAndListDifferences) {
  Configuration a("A", nullptr), b("B", nullptr);
  IntParameter a1("One", "x", 1, false, &a), a2("Two", "x", 2, false, &a), a3("Three", "x", 3, false, &a);
  IntParameter b1("one", "x", 1, false, &b), b2("two", "x", 2, false, &b);
  String out;
  // Only the first group's parameters are checked against same-named ones in the second, matched
  // regardless of case, so the check is not symmetric.
  EXPECT_FALSE(Configuration::sameValues(&a, &b));  // b lacks Three
  EXPECT_TRUE(Configuration::sameValues(&b, &a));
  Configuration::listDifferences(&out, &a, &b);
  // Names absent from the second group, such as Three, are not listed.
  EXPECT_EQ(text(out), "");
  b2.setInt(20, 10);
  a1.setInt(10, 10);
  EXPECT_FALSE(Configuration::sameValues(&b, &a));
  Configuration::listDifferences(&out, &a, &b);
  // Names come as spelled in the first group, comma-separated, in its newest-first order: Two
  // before One.
  EXPECT_EQ(text(out), "Two,One");
}

TEST(ConfigurationTest, ApplyDifferencesSetsAtTheSourcePriority) {
  Configuration target("T", nullptr), from("F", nullptr), base("B", nullptr);
  IntParameter t("N", "x", 0, false, &target), f("N", "x", 0, false, &from), bp("N", "x", 0, false, &base);
  IntParameter tSame("M", "x", 0, false, &target), fSame("M", "x", 0, false, &from), bSame("M", "x", 0, false, &base);
  f.setInt(7, 30);
  fSame.setInt(0, 10);
  // Only values in from that differ from base are copied, at from's priority. N (7 against 0)
  // moves at 30. M matches base despite its priority 10, so target's M stays at priority 0.
  target.applyDifferences(&from, &base);
  EXPECT_EQ(t.getValue(), 7);
  EXPECT_EQ(t.getPriority(), 30);
  EXPECT_EQ(tSame.getPriority(), 0);
}

TEST(ConfigurationTest, MergeCopiesValuesAndAddsMissingClones) {
  Configuration dst("D", nullptr), src("S", nullptr), srcChild("SC", nullptr);
  src.addChild(&srcChild);
  IntParameter common("Common", "x", 0, false, &dst);
  IntParameter sCommon("common", "x", 0, false, &src);
  StringParameter sOnly("Only", "x", "o", false, &src);
  BoolParameter sChild("Deep", "x", false, false, &srcChild);
  sCommon.setInt(4, 10);
  sOnly.setParam("v", 30);
  sChild.setParam("1", 10);

  // With both flags false, only parameters dst already has are updated; Only is not added.
  dst.merge(&src, false, false);
  EXPECT_EQ(common.getValue(), 4);
  EXPECT_EQ(dst.findParam("Only"), nullptr);

  // With both flags true, a clone of Only arrives with its value and priority, and Deep from src's
  // child becomes a direct parameter of dst.
  dst.merge(&src, true, true);
  auto* only = dynamic_cast<StringParameter*>(dst.findParam("only", false));
  ASSERT_NE(only, nullptr);
  EXPECT_STREQ(only->getValue(), "v");
  EXPECT_EQ(only->getPriority(), 30);
  ASSERT_NE(dst.findParam("deep", false), nullptr);
  EXPECT_EQ(dst.findParam("deep", false)->getInt(), 1);
}

TEST(ConfigurationTest, CopyOfAGroupIsFlat) {
  Configuration src("Src", "title_key"), child("Child", nullptr);
  src.addChild(&child);
  IntParameter top("Top", "x", 1, false, &src);
  IntParameter below("Below", "x", 2, false, &child);
  below.setInt(5, 10);
  ParameterAlias alias("Top");
  src.addAlias("T", &alias);

  // The copy takes the name, title key and logChanges but no children. The child's parameters
  // become its own with their values, every parameter is a new object, and the alias resolves to
  // the copy's Top, leaving src's Top at 1.
  Configuration copy(src);
  EXPECT_STREQ(copy.getName(), "Src");
  EXPECT_STREQ(copy.getTitleKey(), "title_key");
  EXPECT_TRUE(copy.getChildren().empty());
  EXPECT_TRUE(copy.logChanges);
  ASSERT_NE(copy.findParam("Below", false), nullptr);
  EXPECT_EQ(copy.findParam("Below", false)->getInt(), 5);
  EXPECT_NE(copy.findParam("Top", false), &top);
  EXPECT_TRUE(copy.setParam("t", "9", 10));
  EXPECT_EQ(copy.findParam("Top", false)->getInt(), 9);
  EXPECT_EQ(top.getValue(), 1);
  // The copy's Top is now 9, so the groups differ; assign then brings other's values in line with
  // src.
  EXPECT_TRUE(Configuration::sameValues(&src, &copy) == false);

  Configuration other("Other", nullptr);
  other.assign(&src);
  EXPECT_TRUE(Configuration::sameValues(&src, &other));
}

TEST(ConfigurationTest, CollectAtPriorityGathersExactEntries) {
  Configuration g("G", nullptr);
  IntParameter a("A", "x", 0, false, &g);
  StringParameter b("B", "x", "", false, &g);
  BoolParameter c("C", "x", false, false, &g);
  a.setInt(3, 10);
  b.setParam("pref", 10);
  b.setParam("policy", 30);
  c.setParam("1", 30);
  SettingsMap out;
  // Only values stored at exactly priority 10 are collected. B's value at 10 is taken even though
  // B also has one at 30, while C, set only at 30, is left out.
  g.collectAtPriority(10, out);
  EXPECT_EQ(out.size(), 2u);
  EXPECT_STREQ(out.getValue("a"), "3");
  EXPECT_STREQ(out.getValue("b"), "pref");
}

TEST(ConfigurationTest, OwnedParametersLiveAndDieWithTheGroup) {
  const char* const names[] = {"x", "y", nullptr};
  const unsigned char bytes[] = {1};
  auto g = std::make_unique<Configuration>("G", nullptr);
  BoolParameter fixed("Fixed", "x", false, false, g.get());
  g->addBoolParameter("B", "key_b", true, false);
  g->addIntParameter("I", "key_i", 3, false, 0, 5);
  g->addStringParameter("S", "key_s", "s", false);
  g->addEnumParameter("E", "key_e", "y", names, false);
  g->addBinaryParameter("X", "key_x", 1, bytes, false);
  // The last argument is a tag, checked with hasTag; the key is returned by getLocDesc.
  S64Parameter* l = g->addS64Parameter("L", "key_l", 5, false, "noPolicy");
  EXPECT_EQ(l->getGroup(), g.get());
  EXPECT_TRUE(l->hasTag("noPolicy"));
  EXPECT_STREQ(l->getLocDesc(), "key_l");
  // The enum default y is index 1 in names.
  EXPECT_EQ(g->getEnumParam("e")->getInt(), 1);
  // Seven: the stack parameter Fixed plus the six added ones.
  EXPECT_EQ(namesOf(g.get(), false).size(), 7u);
  // Destroys the added parameters and detaches the rest, emptying the list.
  g->clearOwnedParams();
  EXPECT_EQ(g->head(), nullptr);
  EXPECT_EQ(fixed.getGroup(), nullptr);  // detached, not destroyed
  g->addIntParameter("I2", "key_i", 3, false, 0, 5);
  g.reset();  // releases I2
}

TEST(ConfigurationTest, GlobalGroupIsNamedGlobal) {
  Configuration& global = Configuration::global();
  // Every call returns the same instance.
  EXPECT_EQ(&global, &Configuration::global());
  EXPECT_STREQ(global.getName(), "Global");
  EXPECT_STREQ(global.getTitleKey(), "plat_configuration_global_params");
  EXPECT_TRUE(global.logChanges);
}

TEST(ConfigurationTest, UsageTextComesFromItsKey) {
  EXPECT_NE(Configuration::getUsageText(), nullptr);
}

// ---------------------------------------------------------------------------
// The test guard itself

TEST(ConfigTestGuardTest, RestoresValuesAndRemovesAdditions) {
  Configuration g("G", nullptr), child("C", nullptr);
  IntParameter kept("Kept", "x", 1, false, &g);
  kept.setInt(5, 10);
  // Counts notifications; it serves only as a callback object, so the callback list can be checked
  // afterwards.
  struct Counter : ParameterChangedCallback {
    int n = 0;
    void paramChanged(ConfigParameter*, int) override { n++; }
  } original, added;
  kept.addCallback(&original);
  ParameterAlias alias("Kept");
  // Made inside the guard's scope and outliving it, like a static parameter.
  std::unique_ptr<BoolParameter> stray;
  {
    // Snapshot taken here: Kept with 1 at priority 0 and 5 at 10, one callback, no aliases or
    // children, logChanges on.
    ConfigTestGuard guard(g);
    kept.addCallback(&added);
    kept.setInt(7, 30);
    kept.setInt(2, 0);
    kept.unsetParam(10, true);
    g.addIntParameter("Owned", "key", 0, false, 0, 1);
    stray = std::make_unique<BoolParameter>("Stray", "x", false, false, &g);
    g.addAlias("Al", &alias);
    g.addChild(&child);
    g.logChanges = false;
  }
  // Every change made inside is undone. The owned and stray parameters leave the list, though
  // stray still exists; values return to their two priorities; and the added callback, alias and
  // child are dropped.
  EXPECT_EQ(namesOf(&g, false), (std::vector<std::string>{"Kept"}));
  // getAllValues is indexed by priority.
  auto all = kept.getAllValues();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(text(all[0]), "1");
  EXPECT_EQ(text(all[10]), "5");
  EXPECT_EQ(kept.callbacks.size(), 1u);
  EXPECT_TRUE(g.getAliases().empty());
  EXPECT_TRUE(g.getChildren().empty());
  EXPECT_TRUE(g.logChanges);
}

TEST(ConfigTestGuardTest, RestoresTheGlobalGroup) {
  Configuration& global = Configuration::global();
  ConfigParameter* keepDays = global.findParam("LogKeepDays");
  // The test needs a parameter the global group already has; builds without it are skipped.
  if (!keepDays)
    GTEST_SKIP() << "no LogKeepDays in this build";
  String before = keepDays->getString();
  int priority = keepDays->getPriority();
  // Made inside the guard's scope and outliving it, like a static parameter.
  std::unique_ptr<IntParameter> stays;
  {
    // Without an argument the guard covers Configuration::global().
    ConfigTestGuard guard;
    EXPECT_TRUE(global.setParam("logkeepdays", "3", 30));
    // A parameter constructed without a group joins the global one, as the findParam below shows
    // for stays.
    BoolParameter added("_GuardTestAdded", "x", false);
    stays = std::make_unique<IntParameter>("_GuardTestStatic", "x", 0);
    EXPECT_EQ(global.findParam("_GuardTestStatic"), stays.get());
  }
  // The value and priority set inside are undone. added is destroyed and gone, and stays, though
  // still alive, is removed from the global list.
  EXPECT_STREQ(keepDays->getString().get(), before.get());
  EXPECT_EQ(keepDays->getPriority(), priority);
  EXPECT_EQ(global.findParam("_GuardTestAdded"), nullptr);
  EXPECT_EQ(global.findParam("_GuardTestStatic"), nullptr);
}

}  // namespace
}  // namespace plat
