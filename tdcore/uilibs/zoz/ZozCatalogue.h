// The element layer's compiled-in message texts ("zoz_" keys) in five
// languages, registered before main by this library's static initialiser.
#pragma once

namespace zoz {

// Registers the catalogue; only the first call adds rows.
void registerTranslations();

}  // namespace zoz
