// The translation library's own message catalogue (units, periods, the
// Locale parameter's description).
#pragma once

namespace loc {

// Registers the library's texts in every language once (use-counted).
void registerTranslations();

}  // namespace loc
