/*
 * Tests a dialog that lays itself out without any window. The checks cover panels docked at the
 * top and bottom, the content inset by an 8-pixel margin, text dumps of the dialog and its boxes,
 * auto height, plain stored values, child removal, the layout observer and painting into a fake
 * host. Declared builds the same three-part dialog for most tests. Positions are read only after
 * setShown(true) or relayout(), the points where the checks expect layout to have happened.
 */
#include "zoz/wvw/testsupport/HeadlessDialog.h"

#include <gtest/gtest.h>

#include "wvw/tests/WvwTestUtil.h"
#include "zoz/MuSpacer.h"
#include "zoz/wvw/MuLayoutWvw.h"
#include "zoz/wvw/tests/ZozWvwTestUtil.h"

namespace zoz {
namespace {

using namespace zoztest;

// A dialog with a header row docked at the top, a column that fills, and a
// button row docked at the bottom.
struct Declared {
  // Declared before dialog, so C++ member order constructs the UI first and destroys it last,
  // after the dialog.
  HeadlessUi ui;
  // A 300 x 200 dialog with no flags. The constructor makes every layout a child of it.
  std::unique_ptr<MuDialog> dialog{
      MuDialog::create("main", "Main", {300, 200}, 0, nullptr, nullptr)};
  MuLayout* header;
  MuLayout* column;
  MuLayout* buttons;
  LabelElement* title;
  MuSpacer* gap;
  LabelElement* body;
  LabelElement* ok;

  Declared() {
    header = MuLayout::create(dialog.get(), "header", MuLayout::Horizontal);
    column = MuLayout::create(dialog.get(), nullptr, MuLayout::Vertical);
    buttons = MuLayout::create(dialog.get(), "buttons", MuLayout::Horizontal);
    // Only header and buttons are docked. The column is left without a panel mode and takes the
    // space between them.
    dialog->setPanelMode(header, MuDialog::PanelTop);
    dialog->setPanelMode(buttons, MuDialog::PanelBottom);
    title = LabelElement::add(header, "title", "Title", 0u);
    gap = MuSpacer::create(column, 0, 6);
    body = LabelElement::add(column, "body", "Body", 0u);
    ok = LabelElement::add(buttons, "ok", "OK", 0u);
    // Body stretches with weight 1, so it fills the column's height below the spacer.
    column->setChildMode(body, MuLayout::ModeStretch, 1);
  }
  // The cast relies on MuDialog::create returning a HeadlessDialog while a HeadlessUi exists.
  HeadlessDialog& head() { return *static_cast<HeadlessDialog*>(dialog.get()); }
};

TEST(HeadlessDialogTest, PanelsAreLaidOutWhenShown) {
  Declared d;
  EXPECT_FALSE(d.dialog->isShown());
  d.dialog->setShown(true);
  EXPECT_TRUE(d.dialog->isShown());
  int headerHeight = d.title->widget.preferredHeight(300);
  int buttonsHeight = d.ok->widget.preferredHeight(300);
  // Docked panels span the full width at the dialog's edge, each as tall as its label's preferred
  // height at width 300.
  EXPECT_EQ(d.header->getPos(), Point(0, 0));
  EXPECT_EQ(d.header->getSize(), Size(300, headerHeight));
  EXPECT_EQ(d.buttons->getPos(), Point(0, 200 - buttonsHeight));
  // The column is inset 8 on every side: x 8, width 300 - 16 = 284. With 20-pixel panels it would
  // sit at (8, 28) with size 284 x 144.
  EXPECT_EQ(d.column->getPos(), Point(8, headerHeight + 8));
  EXPECT_EQ(d.column->getSize(), Size(284, 200 - headerHeight - buttonsHeight - 16));
  EXPECT_EQ(d.body->getPos(), Point(0, 6 + 8));
  // The absolute position adds the column's origin to body's local one: (8 + 0, headerHeight + 8 +
  // 14).
  EXPECT_EQ(d.body->getAbsolutePos(), Point(8, headerHeight + 8 + 14));
  // Path segments are the names of named ancestors joined by dots.
  EXPECT_EQ(d.dialog->find("buttons.ok"), d.ok);
  EXPECT_EQ(d.dialog->find("body"), d.body);
}

TEST(HeadlessDialogTest, DumpsOfTheDialogAndItsBoxes) {
  Declared d;
  d.dialog->setShown(true);
  // Moving the shown dialog changes only its own pos line; the children's positions stay relative.
  d.dialog->setPos({40, 50});
  int h = d.title->widget.preferredHeight(300);
  int b = d.ok->widget.preferredHeight(300);
  char expected[512];
  snprintf(expected, sizeof expected,
           "shown 1\nenabled 1\nlocked 0\npos 40,50\nsize 300,200\n"
           "element Dialog\nfixedsize 0\ndisableclose 0\nnohide 0\nmodal 0\nabsfixedsize 0\n");
  EXPECT_EQ(d.dialog->dump(), expected);
  snprintf(expected, sizeof expected,
           "shown 1\nenabled 1\nlocked 0\npos 8,%d\nsize 284,%d\nelement Layout\ntype Vertical\n",
           h + 8, 200 - h - b - 16);
  EXPECT_EQ(d.column->dump(), expected);
  snprintf(expected, sizeof expected,
           "shown 1\nenabled 1\nlocked 0\npos 0,%d\nsize 300,%d\nelement Layout\ntype Horizontal\n",
           200 - b, b);
  EXPECT_EQ(d.buttons->dump(), expected);
  // A spacer dumps compactly as "x,y wxh". It is stretched across the column's 284 width.
  EXPECT_EQ(d.gap->dump(), "0,0 284x6");
  // The button row is locked and then the dialog is hidden. The row's dump must show both, and the
  // dialog must then report itself locked.
  d.buttons->setLocked(true);
  d.dialog->setShown(false);
  snprintf(expected, sizeof expected,
           "shown 0\nenabled 1\nlocked 1\npos 0,%d\nsize 300,%d\nelement Layout\ntype Horizontal\n",
           200 - b, b);
  EXPECT_EQ(d.buttons->dump(), expected);
  EXPECT_TRUE(d.dialog->isLocked());
}

TEST(HeadlessDialogTest, AutoHeightFitsTheContentOnShow) {
  HeadlessUi ui;
  std::unique_ptr<MuDialog> dialog(
      MuDialog::create("auto", "Auto", {300, 500}, MuDialog::AutoHeight, nullptr, nullptr));
  MuLayout* column = MuLayout::create(dialog.get(), nullptr, MuLayout::Vertical);
  MuSpacer::create(column, 10, 30);
  MuSpacer::create(column, 10, 20);
  dialog->setShown(true);
  // 30 + 20 for the spacers, 8 of spacing between them, and 16 for the dialog's top and bottom
  // margins give 74. The width stays 300.
  EXPECT_EQ(dialog->getSize(), Size(300, 30 + 8 + 20 + 16));
  EXPECT_EQ(column->getSize(), Size(284, 58));
}

TEST(HeadlessDialogTest, TitleWorkAreaFocusAndClipboardArePlainValues) {
  Declared d;
  EXPECT_STREQ(d.head().getTitle(), "Main");
  d.dialog->setTitle("Other");
  EXPECT_STREQ(d.head().getTitle(), "Other");
  d.head().setWorkArea({800, 600});
  EXPECT_EQ(d.dialog->getWorkArea(), Size(800, 600));
  d.ok->setFocus();
  EXPECT_EQ(d.head().getFocusElement(), d.ok);
  d.dialog->setClipboardText("copied");
  EXPECT_EQ(d.head().getClipboardText(), "copied");
  EXPECT_EQ(d.dialog->getWindow(), nullptr);
  EXPECT_FALSE(d.dialog->isPositionSet());
}

TEST(HeadlessDialogTest, RemovedPanelsLeaveTheContent) {
  Declared d;
  // The dialog's content box holds all three layouts, panels included.
  EXPECT_EQ(d.head().content().childCount(), 3);
  // Removing a child updates the dialog's count and its content box alike, and the removed name is
  // no longer found.
  d.dialog->removeChild(d.buttons);
  EXPECT_EQ(d.dialog->getChildCount(), 2);
  EXPECT_EQ(d.head().content().childCount(), 2);
  EXPECT_EQ(d.dialog->find("buttons"), nullptr);
}

TEST(HeadlessDialogTest, ObserversHearTheLayoutOfTheDialog) {
  Declared d;
  struct Counter : MuObserver {
    void onDialogLayout(MuDialog* dialog) override { dialogs.push_back(dialog); }
    std::vector<MuDialog*> dialogs;
  } counter;
  // The global observer is registered only around setShown, so only the layouts caused by showing
  // are recorded.
  HeadlessUi::instance().setGlobalObserver(&counter, true);
  d.dialog->setShown(true);
  HeadlessUi::instance().setGlobalObserver(&counter, false);
  // Checked first so that back() below is valid. Layout may be reported more than once, so only
  // the last entry is compared.
  ASSERT_FALSE(counter.dialogs.empty());
  EXPECT_EQ(counter.dialogs.back(), d.dialog.get());
}

TEST(HeadlessDialogTest, DeclaredDialogPaintsItsPanelsApart) {
  Declared d;
  LabelElement* cancel = LabelElement::add(d.buttons, "cancel", "Cancel", 0u);
  // As the static elements set them: no margin, so the natural width is the text's.
  for (LabelElement* label : {d.title, d.body, d.ok, cancel})
    label->widget.setMargin(0);
  // Relayout is applied after the margin change and before OK is set to stretch within the row.
  d.dialog->relayout();
  d.buttons->setChildMode(d.ok, MuLayout::ModeStretch, 1);
  d.dialog->setShown(true);
  // The fake host is 300 x 200, matching the dialog, and paints the content box attached to it.
  wvwtest::FakeHost host({300, 200});
  host.attach(&d.head().content());
  host.paintAll();
  std::string path = host.savePng("zoz_headless_dialog");
  EXPECT_FALSE(path.empty());
  // The panels' widgets are disjoint and inside the dialog.
  std::vector<Rect> rects;
  for (MuElement* e : {static_cast<MuElement*>(d.header), static_cast<MuElement*>(d.column),
                       static_cast<MuElement*>(d.buttons)}) {
    Point p = e->getPos();
    Size s = e->getSize();
    rects.push_back(Rect(p.x, p.y, p.x + s.x, p.y + s.y));
  }
  // Each panel's rectangle must lie within 0..300 by 0..200, and no pair may overlap.
  for (size_t i = 0; i < rects.size(); i++) {
    EXPECT_GE(rects[i].x1, 0);
    EXPECT_LE(rects[i].x2, 300);
    EXPECT_GE(rects[i].y1, 0);
    EXPECT_LE(rects[i].y2, 200);
    for (size_t j = i + 1; j < rects.size(); j++)
      EXPECT_TRUE(rects[i].intersected(rects[j]).isEmpty()) << i << " " << j;
  }
  // Within the button row, the stretching OK takes what Cancel leaves.
  EXPECT_EQ(d.ok->getSize().x + d.buttons->getSpacing() + cancel->getSize().x, 300);
  host.detach();
}

}  // namespace
}  // namespace zoz
