// The OS library's message catalogue.
#pragma once

namespace os {

// Registers the library's texts in every language once (use-counted).
void registerTranslations();

}  // namespace os
