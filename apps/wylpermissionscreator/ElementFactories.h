// The element layer's creators for this program: every element kind made
// by the widget-set binding, dialogs, popups and auto-hiders as X11 windows.
#pragma once

namespace wylpermissionscreator {

// Sets all nineteen element-factory hooks.
void installElementFactories();

}  // namespace wylpermissionscreator
