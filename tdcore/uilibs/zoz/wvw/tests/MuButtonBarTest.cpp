/*
 * Tests the button bar. Each flag set gets a fixed left-to-right order after a stretch spacer,
 * along with the buttons Return and Escape click. Further checks cover docking as a footer frame
 * in a dialog versus a plain row under another parent, localized labels, custom buttons, which
 * buttons a bar claims, enabling, and cleanup when the bar is destroyed or fails to build. The
 * fixture's dialog reports clicks to a ClickRecorder. pressed() turns a key into the name of the
 * element it clicked, and rowOrder() spells out the row so a test can compare a single string.
 */
#include "zoz/MuButtonBar.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "loc/Localize.h"
#include "loc/TransMap.h"
#include "plat/Exception.h"
#include "ui/UiCatalogue.h"
#include "zoz/MuButton.h"
#include "zoz/MuDialog.h"
#include "zoz/MuFrame.h"
#include "zoz/MuLayout.h"
#include "zoz/MuSpacer.h"
#include "zoz/wvw/tests/BarsTestUtil.h"

namespace zoz {
namespace {

using barstest::dumpTree;

// Records the names of clicked elements.
struct ClickRecorder : MuObserver {
  // Unnamed elements are recorded as "?", matching rowOrder.
  void onClick(MuElement* element) override { clicks.push_back(element->getName() ? element->getName() : "?"); }
  std::vector<std::string> clicks;
};

// The row left to right: "stretch" and "gap" for the spacers, else the
// button names.
std::string rowOrder(MuButtonBar& bar) {
  std::string out;
  MuLayout* row = bar.row();
  for (int i = 0; i < row->getChildCount(); i++) {
    MuElement* child = row->getChild(i);
    if (!out.empty())
      out += ' ';
    if (dynamic_cast<MuSpacer*>(child))
      out += (row->getChildMode(child) & MuLayout::SizeModeMask) == MuLayout::ModeStretch ? "stretch" : "gap";
    else
      out += child->getName() ? child->getName() : "?";
  }
  return out;
}

class ButtonBarFixture : public ::testing::Test {
protected:
  ButtonBarFixture() {
    ui::registerTranslations();
    dialog.reset(MuDialog::create("dlg", "Bar", {500, 200}, 0, nullptr, nullptr));
    // The recorder observes the dialog, so clicks on any bar's buttons land in recorder.clicks.
    dialog->setObserver(&recorder, true);
  }
  // Members are destroyed in reverse order, so without this reset the recorder would be destroyed
  // while the dialog still held it as an observer.
  ~ButtonBarFixture() override { dialog.reset(); }

  // The names of what Return and Escape click ("-" for nothing).
  std::string pressed(int key) {
    recorder.clicks.clear();
    bool handled = dialog->handleKey(key);
    if (!handled)
      return "-";
    // "-" means the key was not handled. "?" means it was handled but did not click exactly one
    // element.
    return recorder.clicks.size() == 1 ? recorder.clicks[0] : "?";
  }

  barstest::HeadlessElements elements;
  std::unique_ptr<MuDialog> dialog;
  ClickRecorder recorder;
};

TEST_F(ButtonBarFixture, EachSetHasItsFixedOrderAndKeys) {
  struct Case {
    uint32_t buttons;
    const char* order;
    const char* returnKey;
    const char* escapeKey;
  };
  // Case 3 joins the sets of cases 1 and 2: a gap goes before cancel, Return clicks ok and Escape
  // clicks cancel. Case 1023 holds every button in the table.
  const Case cases[] = {
      {1, "stretch ok", "ok", "-"},
      {2, "stretch gap cancel", "-", "cancel"},
      {3, "stretch gap cancel ok", "ok", "cancel"},
      {4, "stretch apply", "-", "-"},
      {16, "stretch no", "-", "no"},
      {24, "stretch no yes", "yes", "no"},
      {96, "stretch back next gap", "next", "-"},
      {128, "stretch continue", "continue", "-"},
      {192, "stretch next gap continue", "continue", "-"},
      {258, "stretch gap cancel save", "save", "cancel"},
      {528, "stretch no open", "open", "no"},
      {136, "stretch yes continue", "yes", "-"},
      {1023, "stretch back next gap apply cancel no save open ok yes continue", "ok", "cancel"},
      {0x2400, "stretch", "-", "-"},  // flags outside the table are ignored
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.buttons);
    MuButtonBar bar(dialog.get(), c.buttons, true);
    EXPECT_EQ(rowOrder(bar), c.order);
    EXPECT_EQ(pressed(MuDialog::KeyReturn), c.returnKey);
    EXPECT_EQ(pressed(MuDialog::KeyEscape), c.escapeKey);
  }
  // Every bar took its keys with it.
  EXPECT_EQ(dialog->getKeyElement(MuDialog::KeyReturn), nullptr);
  EXPECT_EQ(dialog->getKeyElement(MuDialog::KeyEscape), nullptr);
  EXPECT_EQ(dialog->getChildCount(), 0);
}

TEST_F(ButtonBarFixture, WithoutSetKeysTheDialogKeysStayAsTheyWere) {
  // With false as the last argument the bar assigns no keys until setKeys() is called.
  MuButtonBar bar(dialog.get(), MuButtonBar::Ok | MuButtonBar::Cancel, false);
  EXPECT_EQ(pressed(MuDialog::KeyReturn), "-");
  EXPECT_EQ(pressed(MuDialog::KeyEscape), "-");
  bar.setKeys();
  EXPECT_EQ(pressed(MuDialog::KeyReturn), "ok");
  EXPECT_EQ(pressed(MuDialog::KeyEscape), "cancel");
}

TEST_F(ButtonBarFixture, InTheDialogItDocksAFooterAtTheBottom) {
  MuLayout* body = MuLayout::create(dialog.get(), "body", MuLayout::Vertical);
  MuButtonBar bar(dialog.get(), MuButtonBar::Ok | MuButtonBar::Cancel, true);
  ASSERT_NE(bar.footer(), nullptr);
  EXPECT_EQ(dialog->getPanelMode(bar.footer()), MuDialog::PanelBottom);
  // In a dialog the path runs through the footer frame "buttons" and the unnamed-type row
  // "layout".
  EXPECT_EQ(dialog->find("buttons.layout.ok"), bar.getElement(MuButtonBar::Ok, nullptr));
  EXPECT_EQ(dialog->find("buttons.layout.cancel"), bar.getElement(MuButtonBar::Cancel, nullptr));
  dialog->setShown(true);
  // The footer frame (margin 8) holds a row of two 68 x 24 buttons with a
  // gap of 8 before them and 8 between them, pushed to the right.
  EXPECT_EQ(dumpTree(bar.footer()),
            "[buttons] frame\n"
            "shown 1\nenabled 1\nlocked 0\npos 0,160\nsize 500,40\n"
            "element Frame\ntype Footer\nmargin 8,8\n"
            "[buttons.layout] layout\n"
            "shown 1\nenabled 1\nlocked 0\npos 8,8\nsize 484,24\n"
            "element Layout\ntype Horizontal\n"
            "[buttons.layout] spacer\n"
            "0,0 316x24"
            "\n[buttons.layout] spacer\n"
            "324,0 8x24"
            "\n[buttons.layout.cancel] button\n"
            "shown 1\nenabled 1\nlocked 0\npos 340,0\nsize 68,24\nlabel Cancel\n"
            "element Button\ntype Normal\n"
            "[buttons.layout.ok] button\n"
            "shown 1\nenabled 1\nlocked 0\npos 416,0\nsize 68,24\nlabel OK\n"
            "element Button\ntype Normal\n");
  // The body fills what the footer leaves, minus the dialog's 16 of margin: 160 - 16 = 144.
  EXPECT_EQ(body->getSize().y, 160 - 16);
}

TEST_F(ButtonBarFixture, UnderAnotherParentItIsARowAfterTheChildren) {
  MuLayout* column = MuLayout::create(dialog.get(), nullptr, MuLayout::Vertical);
  MuSpacer* first = MuSpacer::create(column, 5, 5);
  // Under a layout there is no footer: the row is appended after the existing child, the path
  // lacks "layout", and Return still reaches the dialog.
  MuButtonBar bar(column, MuButtonBar::Ok, true);
  EXPECT_EQ(bar.footer(), nullptr);
  ASSERT_EQ(column->getChildCount(), 2);
  EXPECT_EQ(column->getChild(0), first);
  EXPECT_EQ(column->getChild(1), bar.row());
  EXPECT_EQ(dialog->find("buttons.ok"), bar.getElement(MuButtonBar::Ok, nullptr));
  EXPECT_EQ(pressed(MuDialog::KeyReturn), "ok");
}

TEST_F(ButtonBarFixture, LabelsFollowTheLocale) {
  loc::TransMap map;
  struct Case {
    const char* locale;
    const char* labels;
  };
  // The labels come from the registered translations, since the TransMap is empty. OK stays "OK"
  // in German.
  for (const Case& c : {Case{"en", "< Back|Next >|Cancel|OK"}, Case{"de", "< Zurück|Weiter >|Abbrechen|OK"},
                        Case{"es", "< Atrás|Siguiente >|Cancelar|Aceptar"}}) {
    loc::Localize::instance().setLocales({c.locale}, &map);
    MuButtonBar bar(dialog.get(), MuButtonBar::Back | MuButtonBar::Next | MuButtonBar::Cancel | MuButtonBar::Ok,
                    false);
    std::string labels;
    for (uint32_t flag : {MuButtonBar::Back, MuButtonBar::Next, MuButtonBar::Cancel, MuButtonBar::Ok})
      labels += std::string(labels.empty() ? "" : "|") + bar.getElement(flag, nullptr)->getLabel();
    EXPECT_EQ(labels, c.labels) << c.locale;
  }
  // Restores English for the tests that follow.
  loc::Localize::instance().setLocales({"en"}, &map);
}

TEST_F(ButtonBarFixture, CustomButtonsGoLeftOfTheStretchEachLeftOfTheLast) {
  MuButtonBar bar(dialog.get(), MuButtonBar::Ok | MuButtonBar::Cancel, true);
  // Each custom button is placed left of the one before, so "more" precedes "help". The unnamed
  // one ends up first and prints as "?".
  MuElement* help = bar.createButton(MuButtonBar::Custom, "help", "Help");
  MuElement* more = bar.createButton(MuButtonBar::Custom, "more", "&More");
  MuElement* unnamed = bar.createButton(MuButtonBar::Custom, nullptr, "Unnamed");
  EXPECT_EQ(rowOrder(bar), "? more help stretch gap cancel ok");
  // The label is kept as passed, ampersand included.
  EXPECT_STREQ(more->getLabel(), "&More");
  EXPECT_EQ(bar.getButton(help), MuButtonBar::Custom);
  EXPECT_EQ(bar.getElement(MuButtonBar::Custom, "help"), help);
  EXPECT_EQ(bar.getElement(MuButtonBar::Custom, "more"), more);
  // With a null name, the lookup finds the unnamed custom button.
  EXPECT_EQ(bar.getElement(MuButtonBar::Custom, nullptr), unnamed);
  // "ok" is not the name of any custom button, so the lookup fails even though an OK button
  // exists.
  EXPECT_EQ(bar.getElement(MuButtonBar::Custom, "ok"), nullptr);
  // Clicking a custom button reaches the dialog's observers.
  recorder.clicks.clear();
  EXPECT_TRUE(help->action("click", nullptr));
  EXPECT_EQ(recorder.clicks, std::vector<std::string>{"help"});
  // A rebuild drops them.
  bar.addButtons(MuButtonBar::Yes | MuButtonBar::No, true);
  EXPECT_EQ(rowOrder(bar), "gap stretch no yes");
  EXPECT_EQ(bar.getElement(MuButtonBar::Custom, "help"), nullptr);
  EXPECT_EQ(pressed(MuDialog::KeyReturn), "yes");
  EXPECT_EQ(pressed(MuDialog::KeyEscape), "no");
}

TEST_F(ButtonBarFixture, AnswersOnlyForItsOwnButtons) {
  MuLayout* column = MuLayout::create(dialog.get(), "column", MuLayout::Vertical);
  MuButtonBar first(column, MuButtonBar::Ok, false);
  MuButtonBar second(dialog.get(), MuButtonBar::Ok | MuButtonBar::Cancel, false);
  MuElement* ok1 = first.getElement(MuButtonBar::Ok, nullptr);
  // For a non-custom flag the name argument plays no part in the lookup.
  MuElement* ok2 = second.getElement(MuButtonBar::Ok, "ignored");
  ASSERT_NE(ok1, nullptr);
  ASSERT_NE(ok2, nullptr);
  EXPECT_NE(ok1, ok2);
  EXPECT_EQ(first.getButton(ok1), MuButtonBar::Ok);
  // getButton() answers 0 for another bar's button, for null, and for elements that are not
  // buttons.
  EXPECT_EQ(first.getButton(ok2), 0u);
  EXPECT_EQ(second.getButton(ok1), 0u);
  EXPECT_EQ(first.getButton(nullptr), 0u);
  EXPECT_EQ(first.getButton(column), 0u);
  EXPECT_EQ(first.getElement(MuButtonBar::Cancel, nullptr), nullptr);
  // createButton() refuses no flag, two flags and 0x400 alike, and the row stays unchanged.
  EXPECT_EQ(first.createButton(0, "x", "x"), nullptr);
  EXPECT_EQ(first.createButton(MuButtonBar::Ok | MuButtonBar::Cancel, "x", "x"), nullptr);
  EXPECT_EQ(first.createButton(0x400, "x", "x"), nullptr);
  EXPECT_EQ(rowOrder(first), "stretch ok");
}

TEST_F(ButtonBarFixture, DisabledButtonsIgnoreTheKeys) {
  MuButtonBar bar(dialog.get(), MuButtonBar::Ok | MuButtonBar::Cancel, true);
  // Disabling the bar disables each of its buttons, and a key bound to a disabled button goes
  // unhandled.
  bar.setEnabled(false);
  EXPECT_FALSE(bar.getElement(MuButtonBar::Ok, nullptr)->isEnabled());
  EXPECT_FALSE(bar.getElement(MuButtonBar::Cancel, nullptr)->isEnabled());
  EXPECT_EQ(pressed(MuDialog::KeyReturn), "-");
  bar.setEnabled(true);
  EXPECT_EQ(pressed(MuDialog::KeyReturn), "ok");
}

TEST_F(ButtonBarFixture, AfterTheBarIsGoneReturnAndEscapeDoNothing) {
  // A child of the dialog that is not the bar's, used to show that destroying the bar removes only
  // the bar's own elements.
  MuSpacer* other = MuSpacer::create(dialog.get(), 1, 1);
  {
    MuButtonBar bar(dialog.get(), MuButtonBar::Ok | MuButtonBar::Cancel, true);
    EXPECT_EQ(dialog->getChildCount(), 2);
  }
  EXPECT_EQ(pressed(MuDialog::KeyReturn), "-");
  EXPECT_EQ(pressed(MuDialog::KeyEscape), "-");
  ASSERT_EQ(dialog->getChildCount(), 1);
  EXPECT_EQ(dialog->getChild(0), other);
}

TEST_F(ButtonBarFixture, KeysOfOtherElementsSurviveTheBar) {
  MuButton* mine = MuButton::create(dialog.get(), "mine", "Mine", MuButton::Normal, 0, 1);
  // Escape is given to the dialog's own button before a bar that has only OK is built.
  dialog->setKeyElement(MuDialog::KeyEscape, mine);
  {
    MuButtonBar bar(dialog.get(), MuButtonBar::Ok, true);
    EXPECT_EQ(pressed(MuDialog::KeyReturn), "ok");
    EXPECT_EQ(pressed(MuDialog::KeyEscape), "mine");
  }
  // The bar took only the Return key it set, so Escape still clicks "mine" after the bar is
  // destroyed.
  EXPECT_EQ(pressed(MuDialog::KeyEscape), "mine");
}

TEST_F(ButtonBarFixture, CustomInTheInitialSetFails) {
  try {
    MuButtonBar bar(dialog.get(), MuButtonBar::Ok | MuButtonBar::Custom, true);
    FAIL() << "accepted Custom";
  } catch (const plat::AssertionFail& e) {
    // Custom may only be added with createButton(). Putting it in the initial set fails on this
    // expression and leaves the dialog without children.
    EXPECT_STREQ(e.expression(), "!(buttons & Custom)");
  }
  EXPECT_EQ(dialog->getChildCount(), 0);
}

TEST_F(ButtonBarFixture, AFailedConstructionLeavesNothingBehind) {
  // With no button factory, construction must throw before any child is left in the dialog.
  muButtonFactory = nullptr;
  try {
    MuButtonBar bar(dialog.get(), MuButtonBar::Ok, true);
    FAIL() << "built without a button hook";
  } catch (const plat::AssertionFail& e) {
    EXPECT_STREQ(e.expression(), "muButtonFactory");
  }
  EXPECT_EQ(dialog->getChildCount(), 0);
}

}  // namespace
}  // namespace zoz
