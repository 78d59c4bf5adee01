// The product library's message catalogue in German, Spanish, French, English and
// Portuguese, registered into the translation store before main.
#pragma once

namespace product {

// Registers the catalogue on the first call; later calls only count.
void registerTranslations();

}  // namespace product
