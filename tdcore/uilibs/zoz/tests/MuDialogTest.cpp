/*
 * Tests how MuDialog lays out docked top and bottom panels around a filling panel, fits its
 * height, handles Return and Escape through key elements and a key callback, asks a close callback
 * before hiding, dumps its flags, owns its panels, resolves its owner window and applies the stock
 * move callbacks. Most tests build a Panels fixture, run one dialog operation, then compare
 * positions, sizes and the observer's log of "name code" lines.
 */
#include "zoz/MuDialog.h"

#include <gtest/gtest.h>

#include "zoz/MuLayout.h"
#include "zoz/MuSpacer.h"
#include "zoz/tests/ZozTestUtil.h"

namespace zoz {
namespace {

using namespace zoztest;

// The fixture is a 300×200 dialog with three panels: top (natural height 30) docked at the top,
// fill (60) left as the filling panel, bottom (40) docked at the bottom, an 8-pixel margin, and
// one observer that logs into log.
struct Panels {
  ZozScope scope;
  FakeDialog dialog{"main", {300, 200}};
  FakeElement* top;
  FakeElement* fill;
  FakeElement* bottom;
  std::vector<std::string> log;
  LogObserver observer{&log, "obs"};

  Panels() {
    top = FakeElement::add(&dialog, "top", 50, 30);
    fill = FakeElement::add(&dialog, "fill", 50, 60);
    bottom = FakeElement::add(&dialog, "bottom", 50, 40);
    dialog.setPanelMode(top, MuDialog::PanelTop);
    dialog.setPanelMode(bottom, MuDialog::PanelBottom);
    dialog.setMargin(8);
    dialog.setObserver(&observer, true);
  }
};

TEST(MuDialogTest, DockedPanelsTakeTheirHeightAndTheFillingPanelTheRest) {
  Panels p;
  // top takes y 0 and its height of 30, bottom takes 200 − 40 = 160, and fill gets the rest inside
  // the margin: x 8, y 30 + 8 = 38, width 300 − 16 = 284 and height 200 − 30 − 40 − 16 = 114. The
  // layout also sends event 6 once.
  p.dialog.layout();
  EXPECT_EQ(p.top->getPos(), Point(0, 0));
  EXPECT_EQ(p.top->getSize(), Size(300, 30));
  EXPECT_EQ(p.bottom->getPos(), Point(0, 160));
  EXPECT_EQ(p.bottom->getSize(), Size(300, 40));
  EXPECT_EQ(p.fill->getPos(), Point(8, 38));
  EXPECT_EQ(p.fill->getSize(), Size(284, 114));
  EXPECT_EQ(p.log, (std::vector<std::string>{"obs main 6"}));
}

TEST(MuDialogTest, HiddenDockedPanelTakesNoSpace) {
  Panels p;
  // With top hidden, fill starts at the margin (8, 8) and its height grows to 200 − 40 − 16 = 144.
  p.top->setShown(false);
  p.dialog.layout();
  EXPECT_EQ(p.fill->getPos(), Point(8, 8));
  EXPECT_EQ(p.fill->getSize(), Size(284, 144));
}

TEST(MuDialogTest, EmptyDialogPlacesNothingAndStaysSilent) {
  // A dialog with zero width or zero height sizes no child and sends no layout event.
  for (Size size : {Size(0, 200), Size(300, 0)}) {
    Panels p;
    p.dialog.fake->size = size;
    p.dialog.layout();
    EXPECT_TRUE(p.fill->fake->sizes.empty());
    EXPECT_TRUE(p.log.empty());
  }
}

TEST(MuDialogTest, FillingPanelNeverGetsANegativeSize) {
  Panels p;
  // In a 10×50 dialog, both 10 − 16 and 50 − 30 − 40 − 16 are negative, so the filling panel's
  // size is clamped to 0×0.
  p.dialog.fake->size = {10, 50};
  p.dialog.layout();
  EXPECT_EQ(p.fill->getSize(), Size(0, 0));
}

TEST(MuDialogTest, FitHeightAddsDockedPanelsToTheRequestedOrPreferredHeight) {
  {
    Panels p;
    // Without AutoHeight, the docked heights are added to the requested 200, giving 270; the width
    // stays at 300.
    p.dialog.fitHeight();
    EXPECT_EQ(p.dialog.getSize(), Size(300, 30 + 40 + 200));
  }
  {
    ZozScope scope;
    FakeDialog dialog("auto", {300, 200}, MuDialog::AutoHeight);
    FakeElement::add(&dialog, "fill", 50, 60);
    dialog.setMargin(8);
    // With AutoHeight and no docked panels, the height is fill's preferred 60 plus the two 8-pixel
    // margins, giving 76.
    dialog.fitHeight();
    EXPECT_EQ(dialog.getSize(), Size(300, 76));
  }
}

TEST(MuDialogTest, RelayoutFitsTheHeightUnlessAbsolutelyFixed) {
  struct Case {
    uint32_t flags;
    int height;
  } cases[] = {
      {0, 100},
      {MuDialog::FixedSize, 200},
      {MuDialog::AutoHeight, 60 + 16},
      {MuDialog::FixedSize | MuDialog::AbsFixedSize, 100},
      {MuDialog::AutoHeight | MuDialog::AbsFixedSize, 100},
  };
  // Each dialog starts at 300×100 after asking for 200: with no flags the height stays 100,
  // FixedSize brings back 200, AutoHeight fits it to 76, and AbsFixedSize combined with either
  // flag leaves 100 untouched.
  for (const Case& c : cases) {
    ZozScope scope;
    FakeDialog dialog("d", {300, 200}, c.flags);
    dialog.fake->size = {300, 100};
    dialog.setMargin(8);
    FakeElement::add(&dialog, "fill", 50, 60);
    dialog.relayout();
    EXPECT_EQ(dialog.getSize().y, c.height) << "flags " << c.flags;
  }
}

TEST(MuDialogTest, ReturnAndEscapeClickTheirUsableElements) {
  Panels p;
  FakeElement* ok = p.fill;
  ok->setObserver(&p.observer, true);
  // Escape has no key element yet, so the key goes unhandled.
  EXPECT_FALSE(p.dialog.handleKey(MuDialog::KeyEscape));
  p.dialog.setKeyElement(MuDialog::KeyReturn, ok);
  // The observer watches both fill and the dialog, so the single click from fill is logged twice,
  // once at each level, both times with fill as the source.
  EXPECT_TRUE(p.dialog.handleKey(MuDialog::KeyReturn));
  EXPECT_EQ(p.log, (std::vector<std::string>{"obs fill 1", "obs fill 1"}));
  p.log.clear();
  ok->setEnabled(false);
  // A disabled or locked key element is not clicked, and handleKey reports the key as unhandled.
  EXPECT_FALSE(p.dialog.handleKey(MuDialog::KeyReturn));
  ok->setEnabled(true);
  ok->setLocked(true);
  EXPECT_FALSE(p.dialog.handleKey(MuDialog::KeyReturn));
  EXPECT_TRUE(p.log.empty());
  // A key with no key element is not handled.
  EXPECT_FALSE(p.dialog.handleKey(7));
}

TEST(MuDialogTest, DeletedKeyElementIsForgotten) {
  Panels p;
  FakeLayout* row = FakeLayout::add(&p.dialog, "row", MuLayout::Horizontal);
  FakeElement* ok = FakeElement::add(row, "ok");
  p.dialog.setKeyElement(MuDialog::KeyReturn, ok);
  p.dialog.setKeyElement(MuDialog::KeyEscape, p.fill);
  // ok is removed from a nested row, not from the dialog itself, yet the dialog still forgets it
  // as its Return element; no click is sent.
  row->removeChild(ok);
  EXPECT_EQ(p.dialog.getKeyElement(MuDialog::KeyReturn), nullptr);
  EXPECT_FALSE(p.dialog.handleKey(MuDialog::KeyReturn));
  p.dialog.removeChild(p.fill);
  EXPECT_EQ(p.dialog.getKeyElement(MuDialog::KeyEscape), nullptr);
  EXPECT_TRUE(p.log.empty());
}

// One object serves as both the key callback and the close callback; it records what it is asked
// and answers every question with answer.
struct KeyVeto : MuDialog::KeyCallback, MuDialog::CloseCallback {
  bool handleKey(int key, MuDialog*) override {
    keys.push_back(key);
    return answer;
  }
  bool allowClose(MuDialog*) override {
    closes++;
    return answer;
  }
  bool answer = false;
  std::vector<int> keys;
  int closes = 0;
};

TEST(MuDialogTest, KeyCallbackIsAskedFirst) {
  Panels p;
  KeyVeto callback;
  p.dialog.setKeyCallback(&callback);
  p.dialog.setKeyElement(MuDialog::KeyEscape, p.fill);
  callback.answer = true;
  // When the callback returns true it consumes the key and fill is not clicked. When it returns
  // false the dialog goes on to the key element, clicks it and still reports the key as handled;
  // the callback sees Escape both times.
  EXPECT_TRUE(p.dialog.handleKey(MuDialog::KeyEscape));
  EXPECT_TRUE(p.log.empty());
  callback.answer = false;
  EXPECT_TRUE(p.dialog.handleKey(MuDialog::KeyEscape));
  EXPECT_EQ(p.log, (std::vector<std::string>{"obs fill 1"}));
  EXPECT_EQ(callback.keys, (std::vector<int>{1, 1}));
}

TEST(MuDialogTest, CloseHidesAndNotifiesUnlessVetoed) {
  Panels p;
  KeyVeto veto;
  p.dialog.setCloseCallback(&veto);
  // A false answer vetoes the close: close returns false, the dialog stays shown and nothing is
  // logged. After a true answer the dialog hides and sends event 3. The callback is asked on both
  // attempts.
  EXPECT_FALSE(p.dialog.close());
  EXPECT_TRUE(p.dialog.isShown());
  EXPECT_TRUE(p.log.empty());
  veto.answer = true;
  EXPECT_TRUE(p.dialog.close());
  EXPECT_FALSE(p.dialog.isShown());
  EXPECT_EQ(p.log, (std::vector<std::string>{"obs main 3"}));
  EXPECT_EQ(veto.closes, 2);
}

TEST(MuDialogTest, DumpShowsTheFlagWords) {
  ZozScope scope;
  // The dump adds "element Dialog" and one line per flag after the common element fields; RunModal
  // shows as modal 1 and NoHide as nohide 1.
  FakeDialog dialog("d", {300, 200}, MuDialog::RunModal | MuDialog::NoHide);
  dialog.fake->pos = {10, 20};
  EXPECT_EQ(dialog.dump(),
            "shown 1\nenabled 1\nlocked 0\npos 10,20\nsize 300,200\n"
            "element Dialog\nfixedsize 0\ndisableclose 0\nnohide 1\nmodal 1\nabsfixedsize 0\n");
  FakeDialog other(
      "e", {1, 2},
      MuDialog::FixedSize | MuDialog::DisableClose | MuDialog::Modal | MuDialog::AbsFixedSize);
  EXPECT_EQ(other.dump(),
            "shown 1\nenabled 1\nlocked 0\npos 0,0\nsize 1,2\n"
            "element Dialog\nfixedsize 1\ndisableclose 1\nnohide 0\nmodal 1\nabsfixedsize 1\n");
  EXPECT_STREQ(other.typeName(), "dialog");
  // A dialog's own name never enters paths, so its path is empty.
  EXPECT_EQ(other.getPath(), "");
}

TEST(MuDialogTest, PanelsAreOwnedAndRemovedOnlyWhenTheyArePanels) {
  Panels p;
  bool deleted = false;
  FakeElement stranger(nullptr, "stranger");
  stranger.deleted = &deleted;
  // Removing an element that is not a panel is ignored: it is not deleted and the count stays 3.
  p.dialog.removeChild(&stranger);
  EXPECT_FALSE(deleted);
  EXPECT_EQ(p.dialog.getChildCount(), 3);
  bool fillDeleted = false;
  p.fill->deleted = &fillDeleted;
  // Removing a real panel deletes it and moves the later panels down one index.
  p.dialog.removeChild(p.fill);
  EXPECT_TRUE(fillDeleted);
  EXPECT_EQ(p.dialog.getChild(1), p.bottom);
  EXPECT_EQ(assertionText([&] { p.dialog.addChild(nullptr); }), "element");
  // Only an existing panel can have its mode set; anything else fails the assertion.
  EXPECT_EQ(assertionText([&] { p.dialog.setPanelMode(&stranger, 1); }), "i != panels.end()");
  stranger.deleted = nullptr;
}

TEST(MuDialogTest, OwnerWindowComesFromTheParentDialog) {
  ZozScope scope;
  int windowA = 0, windowB = 0;
  FakeDialog parent("parent");
  parent.window = &windowA;
  // A child dialog takes its owner window from the parent dialog and ignores its own ownerWindow
  // argument, even when the parent's window is null; only a dialog without a parent uses the
  // window it is given.
  FakeDialog child("child", {}, 0, &parent, &windowB);
  EXPECT_EQ(child.getOwnerWindow(), &windowA);
  parent.window = nullptr;
  FakeDialog child2("child2", {}, 0, &parent, &windowB);
  EXPECT_EQ(child2.getOwnerWindow(), nullptr);
  FakeDialog top("top", {}, 0, nullptr, &windowB);
  EXPECT_EQ(top.getOwnerWindow(), &windowB);
  // The position counts as set only after an explicit setPos.
  EXPECT_FALSE(top.isPositionSet());
  top.setPos({3, 4});
  EXPECT_TRUE(top.isPositionSet());
  // Without setMargin, the margin is the scaled DialogMargin metric.
  EXPECT_EQ(top.getMargin(), Zoz::metric(Zoz::DialogMargin));
}

TEST(MuDialogTest, StockMoveCallbacksKeepControlsClickable) {
  ZozScope scope;
  FakeDialog dialog;
  // An element that reports its own name as its type name, so the stock callbacks can be driven by
  // type.
  struct Typed : FakeElement {
    Typed(MuElement* parent, const char* type) : FakeElement(parent, type), type_(type) {}
    const char* typeName() const override { return type_; }
    const char* type_;
  };
  Typed button(&dialog, "button"), list(&dialog, "list"), check(&dialog, "check"),
      text(&dialog, "static");
  auto& buttons = MuDialog::MoveCallbackExceptButtons::instance();
  auto& controls = MuDialog::MoveCallbackExceptControls::instance();
  // A null element (the dialog's own background) can always start a move. ExceptButtons refuses
  // only a button, while ExceptControls also refuses a list and a check but still lets a static
  // start a move.
  EXPECT_TRUE(buttons.canMove(&dialog, nullptr, {}));
  EXPECT_FALSE(buttons.canMove(&dialog, &button, {}));
  EXPECT_TRUE(buttons.canMove(&dialog, &list, {}));
  EXPECT_TRUE(controls.canMove(&dialog, nullptr, {}));
  EXPECT_FALSE(controls.canMove(&dialog, &button, {}));
  EXPECT_FALSE(controls.canMove(&dialog, &list, {}));
  EXPECT_FALSE(controls.canMove(&dialog, &check, {}));
  EXPECT_TRUE(controls.canMove(&dialog, &text, {}));
}

}  // namespace
}  // namespace zoz
