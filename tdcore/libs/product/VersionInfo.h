// The product's version texts, set by the program before product::init, and
// the version step of product::init.
#pragma once

#include "plat/String.h"

namespace product {

// The version ("7.19.0 (r13)") and build ("7.19.0.13") texts; null until set.
extern plat::String productVersion;
extern plat::String productBuild;

// Replaces the slot's text with a heap copy of `text` unless it already holds
// exactly that (null empties it).
void setProductText(plat::String& slot, const char* text);

// The version step of product::init: productVersion defaults to "0.1" and
// productBuild to a copy of productVersion when unset.
//
// Not built here yet: the version line, the about text, the operating-system
// line and the information block, their rebuilding on every change of
// "Locale", and handing the block to the help output and the log header.
// They belong in this step once they exist.
void initVersionTexts();

}  // namespace product
