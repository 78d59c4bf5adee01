// The base platform library's message catalogue.
#pragma once

namespace plat {

// Registers the library's texts in every language once (use-counted).
void registerTranslations();

}  // namespace plat
