// The user-interface library's message catalogue: standard button captions,
// the standard menu titles and the file dialogs' texts.
#pragma once

namespace ui {

// Registers the library's texts in every language once (use-counted).
void registerTranslations();

}  // namespace ui
