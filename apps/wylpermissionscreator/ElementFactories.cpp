/*
 * Gives the element layer its creators. One static factory function per element kind goes into a
 * hook table, and the table is installed as a whole.
 */
#include "wylpermissionscreator/ElementFactories.h"

#include "zoz/Zoz.h"
#include "zoz/wvw/MuAutoHiderTx.h"
#include "zoz/wvw/MuButtonWvw.h"
#include "zoz/wvw/MuCheckWvw.h"
#include "zoz/wvw/MuChoiceWvw.h"
#include "zoz/wvw/MuDialogTx.h"
#include "zoz/wvw/MuEditWvw.h"
#include "zoz/wvw/MuFrameWvw.h"
#include "zoz/wvw/MuImageWvw.h"
#include "zoz/wvw/MuLayoutWvw.h"
#include "zoz/wvw/MuLineWvw.h"
#include "zoz/wvw/MuListWvw.h"
#include "zoz/wvw/MuPagerWvw.h"
#include "zoz/wvw/MuPopupMenuTx.h"
#include "zoz/wvw/MuScrollWvw.h"
#include "zoz/wvw/MuSliderWvw.h"
#include "zoz/wvw/MuSplitterWvw.h"
#include "zoz/wvw/MuStaticWvw.h"
#include "zoz/wvw/MuSuperboxWvw.h"
#include "zoz/wvw/MuTextWvw.h"

namespace wylpermissionscreator {

void installElementFactories() {
  // Brace-initialized, so no field of the table is left indeterminate before the assignments
  // below.
  zoz::MuFactoryHooks hooks{};
  // The Tx classes supply auto-hiders, dialogs, popup menus and the superbox. The Wvw classes
  // supply every other kind.
  hooks.autoHider = zoz::MuAutoHiderTx::factory;
  hooks.button = zoz::MuButtonWvw::factory;
  hooks.check = zoz::MuCheckWvw::factory;
  hooks.choice = zoz::MuChoiceWvw::factory;
  hooks.dialog = zoz::MuDialogTx::factory;
  hooks.edit = zoz::MuEditWvw::factory;
  hooks.frame = zoz::MuFrameWvw::factory;
  hooks.image = zoz::MuImageWvw::factory;
  hooks.layout = zoz::MuLayoutWvw::factory;
  hooks.line = zoz::MuLineWvw::factory;
  hooks.list = zoz::MuListWvw::factory;
  hooks.pager = zoz::MuPagerWvw::factory;
  hooks.popupMenu = zoz::MuPopupMenuTx::factory;
  hooks.scroll = zoz::MuScrollWvw::factory;
  hooks.slider = zoz::MuSliderWvw::factory;
  hooks.splitter = zoz::MuSplitterWvw::factory;
  hooks.staticText = zoz::MuStaticWvw::factory;
  hooks.superbox = zoz::MuSuperboxTx::factory;
  hooks.text = zoz::MuTextWvw::factory;
  // Called last, so that install receives the table with all nineteen hooks set.
  hooks.install();
}

}  // namespace wylpermissionscreator
