/*
 * Checks the table-backed list element inside a value dialog. ListTest builds a list with an image
 * column and a stretched text column holding four users. Its RowRules callback refuses chosen rows
 * and asks for bold text in row 1. Tests cover dumps, silent selection tracking across inserts and
 * removes, cell storage and its assertions, and what the table callback hands the table. They also
 * cover the select action, click and double-click notifications, refused rows, preferred width and
 * late columns. CountingList, swapped in through the factory hook, counts measurements and cell
 * requests to show that adding rows costs the same per row however many there are.
 */
#include <X11/keysym.h>

#include "ValueElementsTestUtil.h"
#include "tdutil/Font.h"
#include "zoz/MuList.h"

namespace zoz {
namespace {

using namespace zoztest;

// Refuses the rows in `refused`; paints row 1's name column in bold.
struct RowRules : MuListCallback {
  // Returns false for any row listed in refused, which the list treats as not selectable.
  bool canSelect(MuList*, int row) override { return refused.count(row) == 0; }
  // Logs every question as "row:columnId"; only row 1 fills in weight 700 and returns true, and
  // other rows leave the record untouched.
  bool getCellAppearance(MuList*, int row, uint32_t columnId,
                         plat::Markup::Style& record) override {
    asked.push_back(std::to_string(row) + ":" + std::to_string(columnId));
    if (row != 1)
      return false;
    record.weight = 700;
    return true;
  }
  std::set<int> refused;
  std::vector<std::string> asked;
};

class ListTest : public ValueDialog {
protected:
  static constexpr uint32_t kIcon = 1;
  static constexpr uint32_t kName = 2;

  ListTest() {
    // Flags 0xC include 0x8, which the refused-row test relies on to keep the selection when a
    // refused row is clicked.
    list = MuList::create(box, "principals", 0xC, &rules);
    box->setChildMode(list, MuLayout::ModeStretch, 1);
    list->addColumn(kIcon, MuList::kImageColumn, nullptr, 0);
    list->addColumn(kName, MuList::kTextColumn, "Name", -1);
    // Row values are given in column order: the icon name "user", then the name text.
    for (const char* name : {"alice", "bob", "carol", "dave"})
      list->addRow(-1, {"user", name});
    show();
  }
  MuListWvw& wvwList() { return *static_cast<MuListWvw*>(list); }
  wvw::WTable& table() { return wvwList().table(); }
  // A point in the middle of a row's name cell, in table coordinates.
  wvw::Point inRow(int row) {
    wvw::WTable& t = table();
    // For example, with a border of 1, a header of 20 and rows 18 tall, row 2 with row 0 first
    // visible gives y = 57, and the returned point is 9 lower, at the row's middle.
    const int y =
        wvw::WTable::kBorder + t.headerHeight() + (row - t.firstVisibleRow()) * t.rowHeight();
    // 30 pixels from the right edge falls in the last column, the name column.
    return {t.width() - 30, y + t.rowHeight() / 2};
  }
  void clickRow(int row) { click(&table(), inRow(row)); }

  RowRules rules;
  MuList* list;
};

TEST_F(ListTest, DumpAndItemDump) {
  list->setSelected(1);
  EXPECT_EQ(list->dump(), elementHead(list) + "element List\nvalue 1\n");
  EXPECT_EQ(
      list->dumpItems(),
      "0:\"user\"|\"alice\"\n1:\"user\"|\"bob\"\n2:\"user\"|\"carol\"\n3:\"user\"|\"dave\"\n");
  list->clear();
  EXPECT_EQ(list->dumpItems(), "");
  EXPECT_EQ(list->dump(), elementHead(list) + "element List\nvalue -1\n");
  EXPECT_EQ(table().rowCount(), 0);
  EXPECT_STREQ(list->typeName(), "list");
  // Neither setSelected nor clear notifies the observer.
  EXPECT_TRUE(observer.log.empty());
}

TEST_F(ListTest, InsertingAndRemovingRowsKeepsTheSelectedRowSilently) {
  struct Case {
    const char* what;
    std::function<void()> step;
    int selected;
  };
  // The selection follows carol, at row 2: inserts at or before her position push her down to 3
  // and then 4, later inserts and out-of-range removes leave her place alone, and removing her row
  // clears the selection to -1.
  const std::vector<Case> cases = {
      {"select", [&] { list->setSelected(2); }, 2},
      {"insert at 0", [&] { list->insertRow(0); }, 3},
      {"insert after", [&] { list->insertRow(4); }, 3},
      {"append", [&] { list->insertRow(-1); }, 3},
      {"append at count", [&] { list->insertRow(list->rowCount()); }, 3},
      {"insert at selection", [&] { list->insertRow(3); }, 4},
      {"remove earlier", [&] { list->removeRow(0); }, 3},
      {"remove later", [&] { list->removeRow(5); }, 3},
      {"remove out of range", [&] { list->removeRow(99); }, 3},
      {"remove selected", [&] { list->removeRow(3); }, -1},
      {"insert without selection", [&] { list->insertRow(0); }, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    k.step();
    EXPECT_EQ(list->getSelected(), k.selected);
    EXPECT_EQ(table().rowCount(), list->rowCount());
  }
  // Seven rows remain: the inserted rows are empty in both columns, and carol and dave are gone.
  EXPECT_EQ(list->dumpItems(),
            "0:\"\"|\"\"\n1:\"user\"|\"alice\"\n2:\"user\"|\"bob\"\n3:\"\"|\"\"\n4:\"\"|\"\"\n5:"
            "\"\"|\"\"\n6:\"\"|\"\"\n");
  EXPECT_TRUE(observer.log.empty());
}

TEST_F(ListTest, CellsStoreTheirTextNullAsEmptyAndRefuseBadAddresses) {
  // A null text is stored as the empty string.
  list->setCell(0, kName, nullptr);
  EXPECT_STREQ(list->getCell(0, kName), "");
  // Damages everything and repaints, so the host's damage is empty before the same-text setCell.
  table().damageAll();
  host.repaint();
  // The same text again stores nothing but repaints the list.
  list->setCell(1, kName, "bob");
  EXPECT_FALSE(host.damaged.isEmpty());
  list->setRow(2, {"group", "staff"});
  EXPECT_STREQ(list->getCell(2, kIcon), "group");
  // Rows run 0..3, so 4 and -1 fail the row check; the unknown column id 77 maps to index -1 and
  // fails the column check.
  EXPECT_EQ(assertionText([&] { list->setCell(4, kName, "x"); }), "isValidRow(row)");
  EXPECT_EQ(assertionText([&] { list->setCell(-1, kName, "x"); }), "isValidRow(row)");
  EXPECT_EQ(assertionText([&] { list->setCell(0, 77, "x"); }), "col >= 0");
  // findColumn maps a column id to its index, so kName, id 2, is at index 1.
  EXPECT_EQ(list->findColumn(kName), 1);
  EXPECT_EQ(list->findColumn(77), -1);
  EXPECT_EQ(list->dumpItems(),
            "0:\"user\"|\"\"\n1:\"user\"|\"bob\"\n2:\"group\"|\"staff\"\n3:\"user\"|\"dave\"\n");
}

TEST_F(ListTest, TheTableAsksForCellsOfValidRowsAndKnownColumnsOnly) {
  wvw::WTable::Callback& cb = wvwList().tableCallback();
  EXPECT_STREQ(cb.cellText(&table(), 1, kName), "bob");
  EXPECT_EQ(assertionText([&] { cb.cellText(&table(), 4, kName); }), "isValidRow(row)");
  // The callback has its own column check, which id 9 fails as an unknown column.
  EXPECT_EQ(assertionText([&] { cb.cellText(&table(), 0, 9); }),
            "col >= 0 && col < (int)cols.size()");
  EXPECT_EQ(assertionText([&] { cb.cellImage(&table(), -1, kIcon); }), "isValidRow(row)");
  // A known icon name yields an image at the metric icon size.
  const rfb::PixelBuffer* icon = cb.cellImage(&table(), 0, kIcon);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->width(), Zoz::metric(Zoz::IconSize));
  // A name without image shows nothing (and is logged by the loader); an
  // empty cell asks for no image at all.
  list->setCell(1, kIcon, "no-such-icon");
  const rfb::PixelBuffer* missing = cb.cellImage(&table(), 1, kIcon);
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(missing->width(), 0);
  list->setCell(2, kIcon, "");
  // An empty cell yields null, not an empty image.
  EXPECT_EQ(cb.cellImage(&table(), 2, kIcon), nullptr);
  table().damageAll();
  host.repaint();
  // The callback's appearance reaches the table.
  plat::Markup::Style record;
  // The table's style question passes through to RowRules, which makes row 1 bold.
  EXPECT_TRUE(cb.cellStyle(&table(), 1, kName, record));
  EXPECT_EQ(record.weight, 700);
}

TEST_F(ListTest, TheSelectActionNotifiesOnceAndIsRefusedWhenDisabled) {
  EXPECT_TRUE(list->action("select", "1"));
  EXPECT_EQ(list->getSelected(), 1);
  EXPECT_EQ(observer.take(), std::vector<std::string>{"box.principals 0"});
  EXPECT_TRUE(list->action("select", "9"));  // out of range: none, still told
  EXPECT_EQ(list->getSelected(), -1);
  EXPECT_EQ(observer.take(), std::vector<std::string>{"box.principals 0"});
  list->setEnabled(false);
  // A disabled list refuses the action; a null argument and an unknown action name are refused as
  // well, and none of the three notifies.
  EXPECT_FALSE(list->action("select", "2"));
  list->setEnabled(true);
  EXPECT_FALSE(list->action("select", nullptr));
  EXPECT_FALSE(list->action("click", "2"));
  EXPECT_EQ(list->getSelected(), -1);
  EXPECT_TRUE(observer.log.empty());
}

TEST_F(ListTest, ClicksSelectNotifyAndADoubleClickActivates) {
  clickRow(1);
  EXPECT_EQ(list->getSelected(), 1);
  // One click on an unselected row gives two notifications, 0 then 1; a second click in time gives
  // only 2.
  EXPECT_EQ(observer.take(), (std::vector<std::string>{"box.principals 0", "box.principals 1"}));
  // A second click on the same cell in time: the row is activated.
  clickRow(1);
  EXPECT_EQ(observer.take(), std::vector<std::string>{"box.principals 2"});
  // A double click on another row.
  clickRow(2);
  clickRow(2);
  EXPECT_EQ(observer.take(),
            (std::vector<std::string>{"box.principals 0", "box.principals 1", "box.principals 2"}));
  // Later clicks are single clicks again.
  timers.advanceMs(wvw::doubleClickTime.getValue() + 1);
  clickRow(2);
  EXPECT_EQ(observer.take(), std::vector<std::string>{"box.principals 1"});
}

TEST_F(ListTest, RefusedRowsAreSkippedByKeysAndKeepTheSelectionWhenClicked) {
  rules.refused = {1};
  list->setSelected(0);
  // The click on refused row 1 is logged as 1, but the selection stays on row 0.
  clickRow(1);  // flag 0x8: the selection stays
  EXPECT_EQ(list->getSelected(), 0);
  // Down from row 0 skips refused row 1 and lands on row 2, which is logged as 0.
  press(table(), XK_Down);
  EXPECT_EQ(list->getSelected(), 2);
  list->setSelected(1);  // a refused row is not selected by code either
  EXPECT_EQ(list->getSelected(), -1);
  EXPECT_EQ(observer.take(), (std::vector<std::string>{"box.principals 1", "box.principals 0"}));
}

TEST_F(ListTest, PreferredWidthCountsIconsAndTheWidestText) {
  tdutil::Font* font = table().getStyle()->font;
  const int icon = Zoz::metric(Zoz::IconSize);
  // The width is 20, plus the icon and 4, plus the widest name text, carol in this font, and both
  // cell insets; with no rows the text part drops out, and a list with no columns is just 20.
  EXPECT_EQ(list->preferredWidth(0),
            20 + icon + 4 + font->textWidth("carol") + 2 * wvw::WTable::kCellInsetX);
  list->clear();
  EXPECT_EQ(list->preferredWidth(0), 20 + icon + 4);
  std::unique_ptr<MuListWvw> bare(new MuListWvw(nullptr, "bare", 0, nullptr));
  EXPECT_EQ(bare->preferredWidth(0), 20);
}

TEST_F(ListTest, AColumnAddedLaterIsEmptyInTheRowsBefore) {
  list->addColumn(3, MuList::kTextColumn, "Extra", 50);
  // Rows that existed before the column was added read as empty in it; the dump shows a third
  // value only for row 0, where one was set.
  EXPECT_STREQ(list->getCell(0, 3), "");
  wvw::WTable::Callback& cb = wvwList().tableCallback();
  EXPECT_STREQ(cb.cellText(&table(), 0, 3), "");
  table().damageAll();
  host.repaint();
  list->setCell(0, 3, "x");
  EXPECT_EQ(list->dumpItems(),
            "0:\"user\"|\"alice\"|\"x\"\n1:\"user\"|\"bob\"\n2:\"user\"|\"carol\"\n3:\"user\"|"
            "\"dave\"\n");
}

// Counts the table's questions for cells and the list's measurements.
class CountingList : public MuListWvw {
public:
  using MuListWvw::MuListWvw;
  static MuList* factory(MuContainer* parent, const char* name, uint32_t flags,
                         MuListCallback* callback) {
    // The factory hook returns a raw pointer, so the unique_ptr releases its ownership to the
    // caller.
    return std::make_unique<CountingList>(parent, name, flags, callback).release();
  }
  int preferredWidth(int height) override {
    measured++;
    return MuListWvw::preferredWidth(height);
  }
  const char* cellText(wvw::WTable* table, int row, rfb::u32 columnId) override {
    cellsAsked++;
    return MuListWvw::cellText(table, row, columnId);
  }
  int measured = 0;
  int cellsAsked = 0;
};

// Adding rows costs the same per row however many there are: neither the
// dialog's layout nor the table's painting walks all rows for each one.
TEST_F(ListTest, AddingThousandsOfRowsCostsTheSamePerRow) {
  // From here on, MuList::create inside fill makes CountingList objects.
  muListFactory = CountingList::factory;
  // Hides the fixture's list, so the counting list takes the stretch space alone.
  list->setShown(false);
  auto fill = [&](int rows) {
    auto* counting = static_cast<CountingList*>(MuList::create(box, nullptr, 0xC, nullptr));
    counting->addColumn(kIcon, MuList::kImageColumn, nullptr, 0);
    counting->addColumn(kName, MuList::kTextColumn, "Name", -1);
    counting->setShown(true);
    box->setChildMode(counting, MuLayout::ModeStretch, 1);
    dialog->relayout();
    // The list is more than 100 pixels tall, so each repaint draws several visible rows.
    EXPECT_GT(counting->getSize().y, 100);
    // Resets the counters after layout, so only the adding loop and the repaints that follow are
    // counted.
    counting->measured = counting->cellsAsked = 0;
    for (int i = 0; i < rows; i++) {
      const std::string name = "user" + std::to_string(i);
      counting->addRow(-1, {"user", name.c_str()});
      // Repaints at rows 50, 100 and 150, plus the final one, make four repaints for either size.
      if (i == 50 || i == 100 || i == 150)
        host.repaint();
    }
    counting->refresh();
    host.repaint();
    const std::pair<int, int> counts(counting->measured, counting->cellsAsked);
    // Deletes the counting list, so the next fill starts from an empty box.
    box->deleteChild(counting);
    return counts;
  };
  const auto few = fill(200);
  const auto many = fill(4000);
  EXPECT_EQ(many.first, 0);  // nobody measured the whole list per row
  EXPECT_EQ(few.first, 0);
  // Painting asks for the rows in view: per repaint the same number.
  // Painting asks for the rows in view only: four repaints ask as often for
  // 4000 rows as for 200.
  EXPECT_GT(few.second, 0);
  // Each repaint asks only for the rows in view, so 200 and 4000 rows give equal totals.
  EXPECT_EQ(many.second, few.second);
}

}  // namespace
}  // namespace zoz
