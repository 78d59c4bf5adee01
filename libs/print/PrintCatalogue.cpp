/*
 * Supplies the print permission description in German, Spanish, French, English and Portuguese and
 * registers it with the loc catalogue.
 */
#include "print/PrintCatalogue.h"

#include "loc/Catalogue.h"

namespace print {

namespace {

// Keys sorted within each locale; locales in registration order.
constexpr loc::CatalogueRow kRows[] = {
    {"de", "print_permission_desc", "Auf einem lokalen Drucker drucken"},
    {"es", "print_permission_desc", "Imprimir en una impresora local"},
    {"fr", "print_permission_desc", "Imprimer sur une imprimante locale"},
    {"en", "print_permission_desc", "Print to a local printer"},
    {"pt", "print_permission_desc", "Imprimir em uma impressora local"},
};

// constinit builds the catalogue during constant initialization, so it exists before any dynamic
// initializer, including the one below, uses it.
constinit loc::Catalogue catalogue(kRows);
const loc::CatalogueUser registerBeforeMain(catalogue);

}  // namespace

void registerTranslations() { catalogue.use(); }

}  // namespace print
