#include "ftCommon/FtCommonCatalogue.h"

#include "loc/Catalogue.h"

namespace ftCommon {

namespace {

// Keys sorted within each locale; locales in registration order.
constexpr loc::CatalogueRow kRows[] = {
    {"de", "ft_permission_desc", "Dateien in beide Richtungen übertragen"},
    {"es", "ft_permission_desc", "Transferir archivos en cualquier dirección"},
    {"fr", "ft_permission_desc", "Transférer des fichiers dans les deux sens"},
    {"en", "ft_permission_desc", "Transfer files in either direction"},
    {"pt", "ft_permission_desc", "Transferir arquivos em qualquer direção"},
};

constinit loc::Catalogue catalogue(kRows);
const loc::CatalogueUser registerBeforeMain(catalogue);

}  // namespace

void registerTranslations() { catalogue.use(); }

}  // namespace ftCommon
