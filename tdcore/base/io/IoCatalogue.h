// The io library's message catalogue.
#pragma once

namespace io {

// Registers the library's texts in every language once (use-counted).
void registerTranslations();

}  // namespace io
