// The menu bar binding in a dialog window on the test Xvfb: made by the
// dialog's first getMenuBar, docked at the top, pull-down menus in the
// bar's order with items in creation order, the process's one menu bar, and
// real key and pointer input choosing entries.
#include "WindowElementsXTestUtil.h"

#include "ui/MenuBar.h"
#include "ui/MenuWvw.h"
#include "zoz/MuList.h"
#include "zoz/wvw/MuMenuBarWvw.h"

namespace {

using namespace windowtest;
using zoz::MuMenuBarWvw;
using zoz::MuMenuBarWvwItem;

std::vector<std::string> names(const std::vector<ui::Menu::Item*>& items) {
  std::vector<std::string> out;
  for (ui::Menu::Item* i : items)
    out.emplace_back(i->getName() ? i->getName() : "-");
  return out;
}

class MuMenuBarTest : public WindowElementsXTest {
protected:
  MuMenuBarWvw* barOf(MuDialogTx* d) {
    auto* bar = dynamic_cast<MuMenuBarWvw*>(d->getMenuBar(&chooser));
    EXPECT_NE(bar, nullptr);
    return bar;
  }
  std::vector<std::string> captions(MuMenuBarWvw* bar) {
    std::vector<std::string> out;
    for (wvw::WMenuBar::Menu* m : bar->widget().menus())
      out.emplace_back(m->caption().getText());
    return out;
  }
  // The middle of an entry's row on the screen (its pull-down open).
  Point rowCentre(ui::Menu::Item* item) {
    auto* entry = dynamic_cast<ui::MenuWvw::Item*>(item);
    EXPECT_NE(entry, nullptr);
    wvw::WLayout* menu = entry->row().getParentLayout();
    tx::TXWParent* window = tx::TXWRoot::instance()->findPopup(menu);
    EXPECT_NE(window, nullptr);
    const Rect r = menu->childRect(&entry->row());
    const Point o = window->rootPosition();
    return {o.x + (r.x1 + r.x2) / 2, o.y + (r.y1 + r.y2) / 2};
  }
  Point titleCentre(MuMenuBarWvw* bar, MuMenuBarWvwItem* item) {
    const Rect r = bar->widget().childRect(item->button());
    const Point o = bar->getAbsolutePos();
    return {o.x + (r.x1 + r.x2) / 2, o.y + (r.y1 + r.y2) / 2};
  }

  Chooser chooser;
  Recorder recorder;
};

TEST_F(MuMenuBarTest, FirstGetMenuBarMakesADockedBarAndLaterCallsAnswerIt) {
  MuDialogTx* d = make("main", {300, 200});
  EXPECT_EQ(d->menuBarElement(), nullptr);
  EXPECT_EQ(ui::MenuBar::instance(), nullptr);
  MuMenuBarWvw* bar = barOf(d);
  EXPECT_EQ(d->menuBarElement(), bar);
  EXPECT_EQ(ui::MenuBar::instance(), bar);
  EXPECT_EQ(bar->getParent(), d);
  EXPECT_EQ(d->find("menubar"), bar);
  EXPECT_EQ(d->getPanelMode(bar), MuDialog::PanelTop);
  EXPECT_EQ(bar->getActionCallback(), &chooser);
  Chooser other;
  EXPECT_EQ(d->getMenuBar(&other), bar);
  EXPECT_EQ(d->getChildCount(), 1);
  EXPECT_TRUE(bar->collectItems().empty());

  bar->createMenu("&File", nullptr);
  d->relayout();
  const int h = bar->widget().preferredSize().y;
  EXPECT_GT(h, 10);
  EXPECT_EQ(bar->dump(), "shown 0\nenabled 1\nlocked 0\npos 0,0\nsize 300," + std::to_string(h) +
                             "\n");  // the dialog is hidden
  EXPECT_STREQ(bar->typeName(), "element");
}

TEST_F(MuMenuBarTest, ButtonsFollowBeforeWhileItemsKeepCreationOrder) {
  MuDialogTx* d = make("main", {300, 200});
  MuMenuBarWvw* bar = barOf(d);
  ui::Menu::Item* file = bar->createMenu("&File", nullptr);
  ui::Menu::Item* help = bar->createMenu("&Help", nullptr);
  ui::Menu::Item* edit = bar->createMenu("&Edit", help);
  EXPECT_EQ(captions(bar), (std::vector<std::string>{"File", "Edit", "Help"}));
  ASSERT_EQ(bar->items().size(), 3u);
  EXPECT_EQ(bar->items()[0].get(), file);
  EXPECT_EQ(bar->items()[1].get(), help);
  EXPECT_EQ(bar->items()[2].get(), edit);
  for (ui::Menu::Item* i : {file, help, edit}) {
    EXPECT_EQ(i->getName(), nullptr);
    EXPECT_EQ(i->getLabel(), nullptr);
    ASSERT_NE(i->getSubmenu(), nullptr);
  }
  // A before item that is not one of the bar's appends.
  ui::Menu::Item* entry = file->getSubmenu()->addItem("&New", 0, nullptr, nullptr, 0);
  bar->createMenu("&Window", entry);
  EXPECT_EQ(captions(bar), (std::vector<std::string>{"File", "Edit", "Help", "Window"}));

  // Every entry, menu by menu in creation order, depth first, no separators.
  file->getSubmenu()->addItem("&Open", 0, nullptr, nullptr, 0);
  file->getSubmenu()->addItem(nullptr, 0, nullptr, nullptr, 0);
  ui::Menu::Item* recent = file->getSubmenu()->addItem("&Recent", 0, nullptr, nullptr,
                                                       ui::Menu::kSubmenu);
  recent->getSubmenu()->addItem("a.txt", 0, nullptr, nullptr, 0);
  recent->getSubmenu()->addItem("b.txt", 0, nullptr, nullptr, 0);
  help->getSubmenu()->addItem("&About", 0, nullptr, nullptr, 0);
  edit->getSubmenu()->addItem("&Copy", 0, nullptr, nullptr, 0);
  EXPECT_EQ(names(bar->collectItems()),
            (std::vector<std::string>{"&New", "&Open", "a.txt", "b.txt", "&About", "&Copy"}));
  // The standard menus of the model are made through the same bar.
  bar->addFileItem("&Quit", 0, 0, nullptr);
  EXPECT_EQ(bar->items().size(), 5u);
}

TEST_F(MuMenuBarTest, OnlyOneMenuBarAtATime) {
  MuDialogTx* first = make("first", {200, 100});
  MuDialogTx* second = make("second", {200, 100});
  MuMenuBarWvw* bar = barOf(first);
  ASSERT_NE(bar, nullptr);
  // A second bar is a fatal programming error.
  EXPECT_DEATH(second->getMenuBar(&chooser), "Assertion '!inst_' failed");
  EXPECT_EQ(second->menuBarElement(), nullptr);
  EXPECT_EQ(second->getChildCount(), 0);
  // Deleting the bar's panel frees the place.
  first->deleteChild(bar);
  EXPECT_EQ(first->menuBarElement(), nullptr);
  EXPECT_EQ(ui::MenuBar::instance(), nullptr);
  EXPECT_NE(barOf(second), nullptr);
}

// File and Edit menus over a list; Alt+F opens File and Return chooses its
// first entry; pointer clicks open Edit and choose Paste.
TEST_F(MuMenuBarTest, KeysAndClicksChooseEntries) {
  MuDialogTx* d = make("main", {360, 240});
  MuMenuBarWvw* bar = barOf(d);
  auto* file = static_cast<MuMenuBarWvwItem*>(bar->createMenu("&File", nullptr));
  auto* edit = static_cast<MuMenuBarWvwItem*>(bar->createMenu("&Edit", nullptr));
  file->getSubmenu()->addItem("&New", 0, nullptr, nullptr, 0);
  file->getSubmenu()->addItem("&Open...", 0, nullptr, nullptr, 0);
  file->getSubmenu()->addItem(nullptr, 0, nullptr, nullptr, 0);
  file->getSubmenu()->addItem("&Quit", 0, nullptr, nullptr, 0);
  edit->getSubmenu()->addItem("&Copy", 0, nullptr, nullptr, 0);
  ui::Menu::Item* paste = edit->getSubmenu()->addItem("&Paste", 0, nullptr, nullptr, 0);
  zoz::MuList* list = zoz::MuList::create(d, "principals", 0, nullptr);
  list->addColumn(1, zoz::MuList::kTextColumn, nullptr, -1);
  for (const char* name : {"alice", "bob", "%staff"})
    list->addRow(-1, {name});
  d->setKeyElement(MuDialog::KeyReturn, list);
  d->setObserver(&recorder, true);
  showAt(d, {200, 150});
  EXPECT_EQ(bar->getPos(), Point(0, 0));
  EXPECT_EQ(bar->getSize().x, 360);
  EXPECT_EQ(list->getPos().y, bar->getSize().y + d->getMargin());

  type(XK_f, true);
  ASSERT_TRUE(pump.until([&] { return file->button()->isOpen(); }));
  const Point o = d->getPos();
  screenshot(Rect(o.x - 10, o.y - 10, o.x + 370, o.y + 250), "MuMenuBar-file-menu-open");
  type(XK_Return);
  EXPECT_EQ(chooser.chosen, std::vector<std::string>{"&New"});
  EXPECT_FALSE(file->button()->isOpen());
  EXPECT_EQ(recorder.count("principals 1"), 0);  // the bar took Return

  clickAt(titleCentre(bar, edit));
  ASSERT_TRUE(pump.until([&] { return edit->button()->isOpen(); }));
  pump.run(30);
  clickAt(rowCentre(paste));
  EXPECT_EQ(chooser.chosen, (std::vector<std::string>{"&New", "&Paste"}));
  EXPECT_FALSE(edit->button()->isOpen());
  // With every menu closed, Return is the dialog's again.
  type(XK_Return);
  EXPECT_EQ(recorder.count("principals 1"), 1);
  d->setShown(false);
}

}  // namespace
