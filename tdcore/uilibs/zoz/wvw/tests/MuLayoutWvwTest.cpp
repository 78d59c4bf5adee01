/*
 * Checks that a widget-backed layout box keeps two lists in step: its own entries, and the child
 * widgets of its container widget. A spacer joins only the entries, while labels join both and
 * leave both again. Resizing the container widget places the children using the box's spacing. A
 * relayout damages the whole box. Boxes nested under a dialog carry their widgets and resolve
 * dotted names.
 */
#include "zoz/wvw/MuLayoutWvw.h"

#include <gtest/gtest.h>

#include "wvw/tests/WvwTestUtil.h"
#include "zoz/MuSpacer.h"
#include "zoz/wvw/tests/ZozWvwTestUtil.h"
#include "zoz/wvw/testsupport/HeadlessDialog.h"

namespace zoz {
namespace {

using namespace zoztest;

// HeadlessUi is declared before the box, so it is constructed first and destroyed last; the
// horizontal box with spacing 4 is used by the layout arithmetic below.
struct Row {
  HeadlessUi ui;
  MuLayoutWvw box{nullptr, "row", MuLayout::Horizontal};
  Row() { box.setSpacing(4); }
};

TEST(MuLayoutWvwTest, SpacerEntersTheEntriesButNotTheWidget) {
  Row r;
  MuSpacer* spacer = MuSpacer::create(&r.box, 10, 10);
  EXPECT_EQ(r.box.getChildCount(), 1);
  EXPECT_EQ(r.box.getChild(0), spacer);
  EXPECT_EQ(r.box.widget().childCount(), 0);
}

TEST(MuLayoutWvwTest, ChildWidgetsJoinAndLeaveTheContainerWidget) {
  Row r;
  LabelElement* a = LabelElement::add(&r.box, "a", "A", 0u);
  LabelElement* b = LabelElement::add(&r.box, "b", "B", 0u);
  ASSERT_EQ(r.box.widget().childCount(), 2);
  EXPECT_EQ(r.box.widget().childAt(0), &a->widget);
  EXPECT_EQ(r.box.widget().childAt(1), &b->widget);
  // Removing one of the box's own elements drops it from the entries and from the container
  // widget, and b moves up to index 0.
  r.box.removeChild(a);
  EXPECT_EQ(r.box.getChildCount(), 1);
  ASSERT_EQ(r.box.widget().childCount(), 1);
  EXPECT_EQ(r.box.widget().childAt(0), &b->widget);
  // An element of another box is not touched.
  MuLayoutWvw other(nullptr, "other", MuLayout::Vertical);
  LabelElement* c = LabelElement::add(&other, "c", "C", 0u);
  // c belongs to other, so this call leaves c in other's widget with other still as its parent
  // layout.
  r.box.removeChild(c);
  EXPECT_EQ(other.widget().childCount(), 1);
  EXPECT_EQ(c->widget.getParentLayout(), &other.widget());
}

TEST(MuLayoutWvwTest, ResizingTheWidgetLaysTheChildrenOut) {
  Row r;
  LabelElement* a = LabelElement::add(&r.box, "a", "A", 0u);
  LabelElement* b = LabelElement::add(&r.box, "b", "B", 0u);
  // Only b stretches, with weight 1, so a keeps its preferred width and b absorbs the rest.
  r.box.setChildMode(b, MuLayout::ModeStretch, 1);
  r.box.widget().resize({200, 30});
  int aw = a->widget.preferredWidth();
  EXPECT_EQ(a->widget.getSize(), Size(aw, 30));
  // With a 200-pixel box and aw = 20, for example, b starts at 24 (20 plus spacing 4) and is 176
  // wide.
  EXPECT_EQ(b->widget.getPosition(), Point(aw + 4, 0));
  EXPECT_EQ(b->widget.getSize(), Size(200 - aw - 4, 30));
  // Growing the box by 100 pixels widens only the stretched child by 100.
  r.box.widget().resize({300, 30});
  EXPECT_EQ(b->widget.getSize(), Size(300 - aw - 4, 30));
}

TEST(MuLayoutWvwTest, RelayoutRepaintsTheWholeBox) {
  Row r;
  LabelElement::add(&r.box, "a", "A", 0u);
  r.box.setSize({120, 40});
  wvwtest::FakeHost host;
  host.attach(&r.box.widget());
  // Clears the damage left by attaching, so only the relayout's damage is checked.
  host.damaged = rfb::Region();
  r.box.relayout();
  EXPECT_EQ(wvwtest::regionString(host.damaged), "0,0-120,40");
  host.detach();
}

TEST(MuLayoutWvwTest, NestedBoxesCarryTheirWidgets) {
  HeadlessUi ui;
  std::unique_ptr<MuDialog> dialog(MuDialog::create("d", "D", {300, 200}, 0, nullptr, nullptr));
  // The column has no name, so the dotted path to the label below is "row.label", with no part for
  // the column.
  MuLayout* column = MuLayout::create(dialog.get(), nullptr, MuLayout::Vertical);
  MuLayout* row = MuLayout::create(column, "row", MuLayout::Horizontal);
  LabelElement* label = LabelElement::add(row, "label", "Label", 0u);
  auto* head = static_cast<HeadlessDialog*>(dialog.get());
  // The dialog's content widget holds exactly one child, the column's widget.
  EXPECT_EQ(head->content().childCount(), 1);
  EXPECT_EQ(label->widget.getParentLayout(), &static_cast<MuLayoutWvw*>(row)->widget());
  EXPECT_EQ(dialog->find("row.label"), label);
  // Deleting the column's children removes the row together with its label, from the widgets and
  // from name lookup.
  column->deleteAllChildren();
  EXPECT_EQ(static_cast<MuLayoutWvw*>(column)->widget().childCount(), 0);
  EXPECT_EQ(dialog->find("row"), nullptr);
}

}  // namespace
}  // namespace zoz
