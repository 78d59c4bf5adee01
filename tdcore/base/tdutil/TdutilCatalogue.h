// The utility library's message catalogue: the edit menu's captions and the
// help texts of the key-mapping parameters.
#pragma once

namespace tdutil {

// Registers the library's texts in every language once (use-counted).
void registerTranslations();

}  // namespace tdutil
