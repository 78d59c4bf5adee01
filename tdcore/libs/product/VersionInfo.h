// The product's version texts: the version and build set by the program
// before product::init, and the texts built from them (version line, about
// text, operating-system line, information block), rebuilt whenever "Locale"
// changes so that they follow the user interface language.
#pragma once

#include <string>

#include "plat/String.h"

namespace product {

// The version ("7.19.0 (r13)") and build ("7.19.0.13") texts; null until set.
extern plat::String productVersion;
extern plat::String productBuild;

// Built by the version step of product::init; empty before it.
// "<display name> <version> x64 (<build date and time>)", single-spaced.
extern plat::String productVersionLine;
// "OS: [<distribution>, ]<kernel>, <architecture>".
extern plat::String productOsLine;
// The plain eight-line block, signs spelled out, wrapped at 79 columns: the
// help output prints it before the usage and every new log file starts with it.
extern plat::String productInfoBlock;

// Markup: the copyright, trademark and patent blocks, then the block that
// points to further information and the acknowledgements. Only the about box
// shows it, so it is built on the first call after each build of the texts
// (the help output does without); empty before the version step.
const plat::String& productAboutText();
// Replaces the about text until the texts are built again.
void setProductAboutText(const char* text);

// Replaces the slot's text with a heap copy of `text` unless it already holds
// exactly that (null empties it).
void setProductText(plat::String& slot, const char* text);

// The version step of product::init: productVersion defaults to "0.1" and
// productBuild to a copy of productVersion when unset; then, once per
// process, the texts are built and follow every later change of "Locale".
void initVersionTexts();

// Builds the texts now from the current locale, the application's display
// name and the version and build texts (the about text on its next read);
// the block becomes the log file header and the help output's product
// information.
void buildVersionTexts();

// "<Mmm> <dd> <yyyy> <hh:mm:ss>" of this build (the day padded with a space).
const char* buildDateTime();
// The web page of the acknowledgements for the major version, the first
// '.'-separated part of `build`.
std::string documentationAddress(const char* build);
// The information block's spelling of the signs: "®" "(R)", "©" "(C)", "™" "(TM)".
std::string spellOutSigns(const char* text);

}  // namespace product
