// The four value elements in their usual states in one headless dialog,
// painted into memory and saved as screenshots in the light and the dark
// colour mode: <build>/screenshots/ValueElements-light.png and -dark.png.
#include "../../../wvw/tests/ControlTestUtil.h"
#include "ValueElementsTestUtil.h"
#include "plat/ConfigTestGuard.h"
#include "zoz/MuCheck.h"
#include "zoz/MuChoice.h"
#include "zoz/MuEdit.h"
#include "zoz/MuList.h"

namespace zoz {
namespace {

using namespace zoztest;

// Builds the dialog after the colour mode is set (the instance's style and
// each edit's private style are copies taken then), paints it whole and
// saves it; returns the host for pixel checks.
void shoot(bool dark, wvwtest::FakeHost& host, const char* shotName) {
  wvwtest::setDarkMode(dark);
  *HeadlessUi::instance().ownStyle() = *wvw::getDefaultStyle();
  MuFactoryHooks saved = MuFactoryHooks::current();
  muCheckFactory = MuCheckWvw::factory;
  muChoiceFactory = MuChoiceWvw::factory;
  muEditFactory = MuEditWvw::factory;
  muListFactory = MuListWvw::factory;
  {
    std::unique_ptr<MuDialog> dialog(
        MuDialog::create("values", "Values", {360, 420}, 0, nullptr, nullptr));
    MuLayout* column = MuLayout::create(dialog.get(), "column", MuLayout::Vertical);
    MuCheck* allow =
        MuCheck::create(column, "allow", "&Allow reading", MuCheck::kNormal, nullptr, nullptr);
    MuCheck* deny =
        MuCheck::create(column, "deny", "Deny writing", MuCheck::kNormal, nullptr, nullptr);
    MuCheck::create(column, "off", "Not set", MuCheck::kNormal, nullptr, nullptr);
    MuCheck* user = MuCheck::create(column, "user", "User", MuCheck::kRadio, nullptr, nullptr);
    MuCheck::create(column, "group", "Group", MuCheck::kRadio, user, nullptr);
    MuChoice* level = MuChoice::create(column, "level", "Level:", 0);
    MuEdit* name = MuEdit::create(column, "name", "Name:", MuEdit::kText, 0);
    MuEdit* hint = MuEdit::create(column, "hint", "Group:", MuEdit::kText, 0);
    MuEdit* password = MuEdit::create(column, "password", "Password:", MuEdit::kPassword, 0);
    MuList* list = MuList::create(column, "principals", MuList::kShowHeader | 0x8, nullptr);
    column->setChildMode(list, MuLayout::ModeStretch, 1);
    allow->setValue(true);
    deny->setIndeterminate();
    user->setValue(true);
    level->addItem(1, "Full control");
    level->addItem(2, "View only");
    level->setSelected(1);
    name->setText("alice:rwx");
    hint->setPlaceholder("name of a group");
    password->setText("secret");
    list->addColumn(1, MuList::kImageColumn, nullptr, -1);
    list->addColumn(2, MuList::kTextColumn, "Name", -1);
    list->addRow(-1, {"user", "alice"});
    list->addRow(-1, {"group", "%staff"});
    list->addRow(-1, {"no-such-icon", "bob (icon missing)"});
    list->addRow(-1, {"global", "Everybody"});
    list->setSelected(1);
    // One caption width for the labelled controls, as the dialogs set it (a
    // fixed caption width includes the gap to the control).
    int caption = 0;
    for (MuElement* e : {static_cast<MuElement*>(level), static_cast<MuElement*>(name),
                         static_cast<MuElement*>(hint), static_cast<MuElement*>(password)})
      caption = std::max(caption, e->captionWidth());
    for (MuElement* e : {static_cast<MuElement*>(level), static_cast<MuElement*>(name),
                         static_cast<MuElement*>(hint), static_cast<MuElement*>(password)})
      e->setLabelWidths(caption + Zoz::metric(Zoz::LabelGap), -1);
    dialog->setShown(true);
    auto& head = *static_cast<HeadlessDialog*>(dialog.get());
    host.attach(&head.content());
    // The window under the content fills it with the window background.
    rfb::fillRect(host.buffer, host.buffer.getRect(),
                  head.content().getStyle()->pixel(host.buffer, wvw::WidgetStyle::kBackground));
    host.paintAll();
    host.savePng(shotName);
    host.detach();
  }
  saved.install();
}

TEST(ValueElementsScreenshot, LightAndDark) {
  HeadlessUi ui;
  wvwtest::FakeClockManager timers;
  plat::ConfigTestGuard guard;
  const wvw::WidgetStyle light = *HeadlessUi::instance().ownStyle();
  wvwtest::FakeHost lightHost{{360, 420}};
  shoot(false, lightHost, "ValueElements-light");
  wvwtest::FakeHost darkHost{{360, 420}};
  shoot(true, darkHost, "ValueElements-dark");
  // The dialog's background follows the mode.
  EXPECT_NE(lightHost.pixel(2, 2), darkHost.pixel(2, 2));
  wvwtest::setDarkMode(false);
  *HeadlessUi::instance().ownStyle() = light;
}

}  // namespace
}  // namespace zoz
