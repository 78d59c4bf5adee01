/*
 * Checks that each of four value-element creators (check, choice, edit, list) depends on its
 * factory hook. With the hook cleared, the creator must raise an assertion whose text is exactly
 * the hook's name. With the wvw factory installed, the new element must have the dialog as its
 * parent and be found by its name. The hooks are saved at the start and put back at the end.
 */
#include "ValueElementsTestUtil.h"
#include "zoz/MuCheck.h"
#include "zoz/MuChoice.h"
#include "zoz/MuEdit.h"
#include "zoz/MuList.h"

namespace zoz {
namespace {

using namespace zoztest;

// Each creator fails with its hook's name while the hook is not set, and
// hands the new element to the parent when it is.
TEST(ValueCreators, GoThroughTheirHooks) {
  HeadlessUi ui;
  // Taken before any case changes a hook, so the last line can hand later tests the hooks as they
  // were.
  const MuFactoryHooks saved = MuFactoryHooks::current();
  std::unique_ptr<MuDialog> dialog(MuDialog::create("d", "D", {100, 100}, 0, nullptr, nullptr));
  struct Case {
    const char* hook;
    std::function<void(bool set)> install;
    std::function<MuElement*()> create;
  };
  const Case cases[] = {
      {"muCheckFactory", [](bool set) { muCheckFactory = set ? MuCheckWvw::factory : nullptr; },
       [&] { return MuCheck::create(dialog.get(), "check", "X", 0, nullptr, nullptr); }},
      {"muChoiceFactory", [](bool set) { muChoiceFactory = set ? MuChoiceWvw::factory : nullptr; },
       [&] { return MuChoice::create(dialog.get(), "choice", "X", 0); }},
      {"muEditFactory", [](bool set) { muEditFactory = set ? MuEditWvw::factory : nullptr; },
       [&] { return MuEdit::create(dialog.get(), "edit", "X", 0, 0); }},
      {"muListFactory", [](bool set) { muListFactory = set ? MuListWvw::factory : nullptr; },
       [&] { return MuList::create(dialog.get(), "list", 0, nullptr); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.hook);
    k.install(false);
    // assertionText runs the creator and returns the text of the assertion it raised; here that
    // text must be the hook's name and nothing more.
    EXPECT_EQ(assertionText([&] { k.create(); }), k.hook);
    k.install(true);
    MuElement* e = k.create();
    EXPECT_EQ(e->getParent(), dialog.get());
    EXPECT_EQ(dialog->find(e->getName()), e);
  }
  // The dialog and the elements it holds go first, while the hooks that made them are still
  // installed.
  dialog.reset();
  saved.install();
}

}  // namespace
}  // namespace zoz
