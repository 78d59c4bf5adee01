/*
 * Supplies the screen-recording permission description in German, Spanish, French, English and
 * Portuguese and registers it with the loc catalogue.
 */
#include "screenrecorder/ScreenrecorderCatalogue.h"

#include "loc/Catalogue.h"

namespace screenrecorder {

namespace {

// Keys sorted within each locale; locales in registration order.
constexpr loc::CatalogueRow kRows[] = {
    {"de", "screenrecorder_permission_desc", "Sitzung aufzeichnen"},
    {"es", "screenrecorder_permission_desc", "Grabar la sesión"},
    {"fr", "screenrecorder_permission_desc", "Enregistrer la session"},
    {"en", "screenrecorder_permission_desc", "Record the session"},
    {"pt", "screenrecorder_permission_desc", "Grave a sessão"},
};

// constinit makes the catalogue ready before any dynamic initializer, including registerBeforeMain
// below, uses it.
constinit loc::Catalogue catalogue(kRows);
const loc::CatalogueUser registerBeforeMain(catalogue);

}  // namespace

void registerTranslations() { catalogue.use(); }

}  // namespace screenrecorder
