// The permissions editor library's message catalogue in German, Spanish, French,
// English and Portuguese, registered into the translation store before main.
#pragma once

namespace sui {

// Registers the catalogue on the first call; later calls only count.
void registerTranslations();

}  // namespace sui
