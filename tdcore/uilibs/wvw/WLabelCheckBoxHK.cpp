/*
 * Defines the constructor and destructor; construction only forwards caption, image set and state
 * to WLabelCheckBox.
 */
#include "wvw/WLabelCheckBoxHK.h"

namespace wvw {

WLabelCheckBoxHK::WLabelCheckBoxHK(const char* caption, const char* imageSet, rfb::u32 state)
    : WLabelCheckBox(caption, imageSet, state) {}

WLabelCheckBoxHK::~WLabelCheckBoxHK() = default;

}  // namespace wvw
