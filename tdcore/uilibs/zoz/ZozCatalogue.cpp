/*
 * Holds the element layer's message texts as a compile-time table of locale, key and text rows,
 * and turns that table into a registered catalogue. The rows are packed into a constant by
 * loc::pack, the packed data backs a constinit catalogue, and a namespace-scope CatalogueUser
 * built from that catalogue registers it during static initialisation, before main.
 * registerTranslations calls use() on the same catalogue object, so an explicit call and the one
 * made before main share one registration. Each of the five locales carries the same sixteen keys
 * in the same order, and every about-box title keeps a single "%S" so one argument formats it in
 * any language.
 */
#include "zoz/ZozCatalogue.h"

#include "loc/Catalogue.h"

namespace zoz {

namespace {

// Keys in table order within each locale; locales in registration order.
constexpr loc::CatalogueRow kRows[] = {
    {"de", "zoz_aboutdlg_title_fmt", "%S - Info"},
    {"de", "zoz_filedlgtx_filter_alldirs", "Alle Verzeichnisse"},
    {"de", "zoz_filedlgtx_filter_alldirswithhidden", "Alle Verzeichnisse, einschließlich ausgeblendete"},
    {"de", "zoz_filedlgtx_filter_allfileswithhidden", "Alle Dateien, einschließlich ausgeblendete"},
    {"de", "zoz_filedlgtx_folder_label", "Ordner:"},
    {"de", "zoz_filedlgtx_modified_heading", "Geändert"},
    {"de", "zoz_filedlgtx_name_heading", "Name"},
    {"de", "zoz_filedlgtx_name_label", "Name:"},
    {"de", "zoz_filedlgtx_overwrite", "Die Datei ist bereits vorhanden. Möchten Sie sie überschreiben?"},
    {"de", "zoz_filedlgtx_place_home", "Start"},
    {"de", "zoz_filedlgtx_place_root", "Dateiystem-Root"},
    {"de", "zoz_filedlgtx_places_heading", "Orte"},
    {"de", "zoz_filedlgtx_show_label", "Anzeigen:"},
    {"de", "zoz_filedlgtx_size_heading", "Größe"},
    {"de", "zoz_filedlgtx_up_btn", "Nach oben"},
    {"de", "zoz_filedlgtxwin_filter_allfiles", "Alle Dateien"},
    {"es", "zoz_aboutdlg_title_fmt", "%S: Acerca de"},
    {"es", "zoz_filedlgtx_filter_alldirs", "Todos los directorios"},
    {"es", "zoz_filedlgtx_filter_alldirswithhidden", "Todos los directorios, incluidos los ocultos"},
    {"es", "zoz_filedlgtx_filter_allfileswithhidden", "Todos los archivos, incluidos los ocultos"},
    {"es", "zoz_filedlgtx_folder_label", "Carpeta:"},
    {"es", "zoz_filedlgtx_modified_heading", "Modificado"},
    {"es", "zoz_filedlgtx_name_heading", "Nombre"},
    {"es", "zoz_filedlgtx_name_label", "Nombre:"},
    {"es", "zoz_filedlgtx_overwrite", "El archivo ya existe. ¿Desea sobreescribirlo?"},
    {"es", "zoz_filedlgtx_place_home", "Inicio"},
    {"es", "zoz_filedlgtx_place_root", "Raíz del sistema de archivos"},
    {"es", "zoz_filedlgtx_places_heading", "Posiciones"},
    {"es", "zoz_filedlgtx_show_label", "Mostrar:"},
    {"es", "zoz_filedlgtx_size_heading", "Tamaño"},
    {"es", "zoz_filedlgtx_up_btn", "Arriba"},
    {"es", "zoz_filedlgtxwin_filter_allfiles", "Todos los archivos"},
    {"fr", "zoz_aboutdlg_title_fmt", "%S - À propos"},
    {"fr", "zoz_filedlgtx_filter_alldirs", "Tous les répertoires"},
    {"fr", "zoz_filedlgtx_filter_alldirswithhidden", "Tous les répertoires, y compris masqués"},
    {"fr", "zoz_filedlgtx_filter_allfileswithhidden", "Tous les fichiers, y compris masqués"},
    {"fr", "zoz_filedlgtx_folder_label", "Dossier :"},
    {"fr", "zoz_filedlgtx_modified_heading", "Modifié"},
    {"fr", "zoz_filedlgtx_name_heading", "Nom"},
    {"fr", "zoz_filedlgtx_name_label", "Nom :"},
    {"fr", "zoz_filedlgtx_overwrite", "Le fichier existe déjà. Souhaitez-vous l'écraser ?"},
    {"fr", "zoz_filedlgtx_place_home", "Accueil"},
    {"fr", "zoz_filedlgtx_place_root", "Racine du système de fichiers"},
    {"fr", "zoz_filedlgtx_places_heading", "Lieux"},
    {"fr", "zoz_filedlgtx_show_label", "Afficher :"},
    {"fr", "zoz_filedlgtx_size_heading", "Taille"},
    {"fr", "zoz_filedlgtx_up_btn", "Haut"},
    {"fr", "zoz_filedlgtxwin_filter_allfiles", "Tous les fichiers"},
    {"en", "zoz_aboutdlg_title_fmt", "%S - About"},
    {"en", "zoz_filedlgtx_filter_alldirs", "All directories"},
    {"en", "zoz_filedlgtx_filter_alldirswithhidden", "All directories, including hidden"},
    {"en", "zoz_filedlgtx_filter_allfileswithhidden", "All files, including hidden"},
    {"en", "zoz_filedlgtx_folder_label", "Folder:"},
    {"en", "zoz_filedlgtx_modified_heading", "Modified"},
    {"en", "zoz_filedlgtx_name_heading", "Name"},
    {"en", "zoz_filedlgtx_name_label", "Name:"},
    {"en", "zoz_filedlgtx_overwrite", "File already exists. Do you wish to overwrite?"},
    {"en", "zoz_filedlgtx_place_home", "Home"},
    {"en", "zoz_filedlgtx_place_root", "Filesystem root"},
    {"en", "zoz_filedlgtx_places_heading", "Places"},
    {"en", "zoz_filedlgtx_show_label", "Show:"},
    {"en", "zoz_filedlgtx_size_heading", "Size"},
    {"en", "zoz_filedlgtx_up_btn", "Up"},
    {"en", "zoz_filedlgtxwin_filter_allfiles", "All files"},
    {"pt", "zoz_aboutdlg_title_fmt", "%S - Sobre"},
    {"pt", "zoz_filedlgtx_filter_alldirs", "Todos os diretórios"},
    {"pt", "zoz_filedlgtx_filter_alldirswithhidden", "Todos os diretórios, inclusive os ocultos"},
    {"pt", "zoz_filedlgtx_filter_allfileswithhidden", "Todos os arquivos, inclusive os ocultos"},
    {"pt", "zoz_filedlgtx_folder_label", "Pasta:"},
    {"pt", "zoz_filedlgtx_modified_heading", "Modificado"},
    {"pt", "zoz_filedlgtx_name_heading", "Nome"},
    {"pt", "zoz_filedlgtx_name_label", "Nome:"},
    {"pt", "zoz_filedlgtx_overwrite", "Arquivo já existente. Deseja sobrescrevê-lo?"},
    {"pt", "zoz_filedlgtx_place_home", "Página inicial"},
    {"pt", "zoz_filedlgtx_place_root", "Raiz do sistema de arquivos"},
    {"pt", "zoz_filedlgtx_places_heading", "Locais"},
    {"pt", "zoz_filedlgtx_show_label", "Mostrar:"},
    {"pt", "zoz_filedlgtx_size_heading", "Tamanho"},
    {"pt", "zoz_filedlgtx_up_btn", "Para cima"},
    {"pt", "zoz_filedlgtxwin_filter_allfiles", "Todos os arquivos"},
};

// kRows is passed as a template argument, so packing happens at compile time and kPacked is a
// constant built from all eighty rows; a row added to kRows reaches the catalogue only through
// this call.
constexpr auto kPacked = loc::pack<kRows>();
// constinit makes the catalogue part of constant initialisation, so it already exists when any
// dynamic initialiser, such as registerBeforeMain below or code in another translation unit,
// reaches it; a plain dynamic initialiser here could be run after its first user.
constinit loc::Catalogue catalogue(kPacked);
// Never read; it exists for the side effect of its constructor, which runs during this translation
// unit's dynamic initialisation and registers the catalogue before main.
const loc::CatalogueUser registerBeforeMain(catalogue);

}  // namespace

// The header promises that only the first call adds rows, so calling this after registerBeforeMain
// has already run adds no duplicates.
void registerTranslations() { catalogue.use(); }

}  // namespace zoz
