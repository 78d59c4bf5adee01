/*
 * Default bodies of both handler interfaces. Every operation answers false, so a widget or handler
 * that overrides nothing leaves each call unhandled for the next one up the tree.
 */
#include "wvw/WInputHandler.h"

namespace wvw {

bool WInputHandler::keyEvent(rfb::u32, bool, Widget*) { return false; }
bool WInputHandler::focusChanged(rfb::u8, Widget*) { return false; }
bool WInputHandler::activated(Widget*) { return false; }
bool WInputHandler::changed(Widget*) { return false; }
bool WInputHandler::visibilityChanged(Widget*) { return false; }
bool WInputHandler::attached(Widget*) { return false; }
bool WInputHandler::detached(Widget*) { return false; }
bool WInputHandler::enabledChanged(Widget*) { return false; }
bool WInputHandler::sizeChanged(Widget*) { return false; }
bool WInputHandler::paste(Widget*) { return false; }
bool WInputHandler::copy(Widget*) { return false; }

// The pointer defaults likewise report unhandled, whatever the position or button.
bool WMouseInputHandler::pointerMove(const rfb::Point&, Widget*) { return false; }
bool WMouseInputHandler::buttonDown(rfb::u8, Widget*) { return false; }
bool WMouseInputHandler::buttonUp(rfb::u8, Widget*) { return false; }
bool WMouseInputHandler::pointerLeft(Widget*) { return false; }

}  // namespace wvw
