// The server-support library's message catalogue in German, Spanish, French,
// English and Portuguese, registered into the translation store before main.
#pragma once

namespace smisc {

// Registers the catalogue on the first call; later calls only count. Every
// static initialiser of the library that needs its texts calls it first.
void registerTranslations();

}  // namespace smisc
