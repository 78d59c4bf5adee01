/*
 * Holds the utility library's translated texts as rows of language, key and text. The rows are
 * packed into a catalogue object, which a static CatalogueUser takes up during static
 * initialization. registerTranslations works on that same catalogue object, so the static user and
 * explicit callers share one instance. The table covers five languages, each with the same eight
 * keys.
 */
#include "tdutil/TdutilCatalogue.h"

#include "loc/Catalogue.h"

namespace tdutil {

namespace {

// Each of the five languages (de, es, fr, en, pt) has exactly the same eight keys: four edit-menu
// captions and four key-mapping help texts. A new key therefore needs one row per language to
// exist in all of them. The option names inside the help texts (Alt_L, Super_R, ExtendedChars and
// the rest) stay untranslated in every language because they name parameter values. Only the
// surrounding prose is translated.
constexpr loc::CatalogueRow kRows[] = {
    {"de", "tdutil_editmenu_copy", "Kopieren"},
    {"de", "tdutil_editmenu_cut", "Ausschneiden"},
    {"de", "tdutil_editmenu_paste", "Einfügen"},
    {"de", "tdutil_editmenu_select_all", "Alles auswählen"},
    {"de", "tdutil_param_leftcmdkey", "Legt die Belegung der linken Befehlstaste fest: Alt_L, Alt_R, Super_L (Windows-Taste), Super_R, ExtendedChars (AltGr)."},
    {"de", "tdutil_param_leftoptkey", "Legt die Belegung der linken Wahltaste fest: Alt_L, Alt_R, Super_L (Windows-Taste), Super_R, ExtendedChars (AltGr)."},
    {"de", "tdutil_param_rightcmdkey", "Legt die Belegung der rechten Befehlstaste fest: Alt_L, Alt_R, Super_L (Windows-Taste), Super_R, ExtendedChars (AltGr)."},
    {"de", "tdutil_param_rightoptkey", "Legt die Belegung der rechten Wahltaste fest: Alt_L, Alt_R, Super_L (Windows-Taste), Super_R, ExtendedChars (AltGr)."},
    {"es", "tdutil_editmenu_copy", "Copiar"},
    {"es", "tdutil_editmenu_cut", "Cortar"},
    {"es", "tdutil_editmenu_paste", "Pegar"},
    {"es", "tdutil_editmenu_select_all", "Seleccionar todo"},
    {"es", "tdutil_param_leftcmdkey", "Especifica la asignación de la tecla Comando izquierda: Alt_L, Alt_R, Super_L (tecla Windows), Super_R, ExtendedChars (AltGr)."},
    {"es", "tdutil_param_leftoptkey", "Especifica la asignación de la tecla Opción izquierda: Alt_L, Alt_R, Super_L (tecla Windows), Super_R, ExtendedChars (AltGr)."},
    {"es", "tdutil_param_rightcmdkey", "Especifica la asignación de la tecla Comando derecha: Alt_L, Alt_R, Super_L (tecla Windows), Super_R, ExtendedChars (AltGr)."},
    {"es", "tdutil_param_rightoptkey", "Especifica la asignación de la tecla Opción derecha: Alt_L, Alt_R, Super_L (tecla Windows), Super_R, ExtendedChars (AltGr)."},
    {"fr", "tdutil_editmenu_copy", "Copier"},
    {"fr", "tdutil_editmenu_cut", "Couper"},
    {"fr", "tdutil_editmenu_paste", "Coller"},
    {"fr", "tdutil_editmenu_select_all", "Tout sélectionner"},
    {"fr", "tdutil_param_leftcmdkey", "Indique l'affectation de la touche Commande gauche : Alt_L, Alt_R, Super_L (touche Windows), Super_R, ExtendedChars (AltGr)."},
    {"fr", "tdutil_param_leftoptkey", "Indique l'affectation de la touche Option gauche : Alt_L, Alt_R, Super_L (touche Windows), Super_R, ExtendedChars (AltGr)."},
    {"fr", "tdutil_param_rightcmdkey", "Indique l'affectation de la touche Commande droite : Alt_L, Alt_R, Super_L (touche Windows), Super_R, ExtendedChars (AltGr)."},
    {"fr", "tdutil_param_rightoptkey", "Indique l'affectation de la touche Option droite : Alt_L, Alt_R, Super_L (touche Windows), Super_R, ExtendedChars (AltGr)."},
    {"en", "tdutil_editmenu_copy", "Copy"},
    {"en", "tdutil_editmenu_cut", "Cut"},
    {"en", "tdutil_editmenu_paste", "Paste"},
    {"en", "tdutil_editmenu_select_all", "Select All"},
    {"en", "tdutil_param_leftcmdkey", "Specify the mapping of the left Command key: Alt_L, Alt_R, Super_L (Windows key), Super_R, ExtendedChars (AltGr)."},
    {"en", "tdutil_param_leftoptkey", "Specify the mapping of the left Option key: Alt_L, Alt_R, Super_L (Windows key), Super_R, ExtendedChars (AltGr)."},
    {"en", "tdutil_param_rightcmdkey", "Specify the mapping of the right Command key: Alt_L, Alt_R, Super_L (Windows key), Super_R, ExtendedChars (AltGr)."},
    {"en", "tdutil_param_rightoptkey", "Specify the mapping of the right Option key: Alt_L, Alt_R, Super_L (Windows key), Super_R, ExtendedChars (AltGr)."},
    {"pt", "tdutil_editmenu_copy", "Copiar"},
    {"pt", "tdutil_editmenu_cut", "Recortar"},
    {"pt", "tdutil_editmenu_paste", "Colar"},
    {"pt", "tdutil_editmenu_select_all", "Selecionar tudo"},
    {"pt", "tdutil_param_leftcmdkey", "Especifica o mapeamento da tecla Comando esquerda: Alt_L, Alt_R, Super_L (tecla Windows), Super_R, ExtendedChars (AltGr)."},
    {"pt", "tdutil_param_leftoptkey", "Especifica o mapeamento da tecla Opção esquerda: Alt_L, Alt_R, Super_L (tecla Windows), Super_R, ExtendedChars (AltGr)."},
    {"pt", "tdutil_param_rightcmdkey", "Especifica o mapeamento da tecla Comando direita: Alt_L, Alt_R, Super_L (tecla Windows), Super_R, ExtendedChars (AltGr)."},
    {"pt", "tdutil_param_rightoptkey", "Especifica o mapeamento da tecla Opção direita: Alt_L, Alt_R, Super_L (tecla Windows), Super_R, ExtendedChars (AltGr)."},
};

// kPacked is constexpr and takes kRows as a template argument, so the packing is evaluated during
// compilation. An error raised while packing stops the build instead of surfacing at run time.
constexpr auto kPacked = loc::pack<kRows>();
// constinit forces static initialization of catalogue, before any dynamic initializer in any
// translation unit runs. So registerTranslations can be reached from another file's static objects
// without an initialization-order problem.
constinit loc::Catalogue catalogue(kPacked);
// This object is built during this file's dynamic initialization, after catalogue, so the texts
// are in use before main starts without anyone calling registerTranslations. It sits in the
// unnamed namespace and is never referred to again.
const loc::CatalogueUser registerBeforeMain(catalogue);

}  // namespace

// Callers that need the texts explicitly go through here. Because the catalogue is use-counted,
// calling this on top of the static user above adds a count instead of registering the texts
// twice.
void registerTranslations() { catalogue.use(); }

}  // namespace tdutil
