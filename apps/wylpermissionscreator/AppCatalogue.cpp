/*
 * Builds this program's message catalogue at compile time. A table of (locale, key, text) rows,
 * twelve keys for each of five locales, is packed into a constant-initialized catalogue, and
 * registerTranslations puts that catalogue to use. Other files translate these keys through the
 * loc layer: the dialog uses LOC_TR("scheme_label") and the live exchange uses "setconfig_failed".
 * The catalogue needs no code at run time to exist. Static initializers in other files can
 * therefore call registerTranslations whatever order the files are initialized in.
 */
#include "wylpermissionscreator/AppCatalogue.h"

#include "loc/Catalogue.h"

namespace wylpermissionscreator {

namespace {

// Keys sorted within each locale; locales in registration order.
constexpr loc::CatalogueRow kRows[] = {
    {"de", "about_link", "Info"},
    {"de", "edit_permissions", "Berechtigungsparameter:"},
    {"de", "getconfig_failed", "Fehler beim Abfragen von Berechtigungen von angezeigtem Server: "},
    {"de", "replace_unreadable_value",
     "Der aktuelle Berechtigungswert konnte nicht gelesen werden. "
     "Durch die angezeigte Liste ersetzen?"},
    {"de", "scheme_cloud_sso", "Single Sign-on (IdP über Tandoro Services)"},
    {"de", "scheme_label", "Authentifizierungsschema:"},
    {"de", "scheme_system", "Systemauthentifizierung"},
    {"de", "setconfig_failed", "Fehler beim Festlegen von Berechtigungen für Server auf Anzeige:"},
    {"de", "update_text_button", "&Parameter aktualisieren"},
    {"de", "update_ui_button", "&Benutzer && Gruppen aktualisieren"},
    {"de", "update_ui_invalid_string", "Die folgende Zeichenfolge ist ungültig:"},
    {"de", "wylpermissionscreator_app_name_r", "WYL® Permissions Creator"},
    {"es", "about_link", "Acerca de"},
    {"es", "edit_permissions", "Parámetro de permisos:"},
    {"es", "getconfig_failed", "No se pudieron obtener los permisos del servidor en la pantalla: "},
    {"es", "replace_unreadable_value",
     "No se pudo leer el valor actual de los permisos. "
     "¿Reemplazarlo por la lista mostrada?"},
    {"es", "scheme_cloud_sso", "Inicio de sesión único (IdP a través de Tandoro Services)"},
    {"es", "scheme_label", "Esquema de autenticación:"},
    {"es", "scheme_system", "Autenticación del sistema"},
    {"es", "setconfig_failed", "No se pudieron establecer los permisos del servidor en la pantalla:"},
    {"es", "update_text_button", "Actualizar &parámetro"},
    {"es", "update_ui_button", "Actualizar &usuarios && grupos"},
    {"es", "update_ui_invalid_string", "La siguiente cadena no es válida:"},
    {"es", "wylpermissionscreator_app_name_r", "WYL® Permissions Creator"},
    {"fr", "about_link", "À propos"},
    {"fr", "edit_permissions", "Paramètre d'autorisations :"},
    {"fr", "getconfig_failed", "Impossible d'obtenir les autorisations du serveur sur l'affichage : "},
    {"fr", "replace_unreadable_value",
     "Impossible de lire la valeur actuelle des autorisations. "
     "La remplacer par la liste affichée ?"},
    {"fr", "scheme_cloud_sso", "Authentification unique (IdP via Tandoro Services)"},
    {"fr", "scheme_label", "Schéma d'authentification :"},
    {"fr", "scheme_system", "Authentification système"},
    {"fr", "setconfig_failed", "Impossible de définir les autorisations du serveur sur l'affichage :"},
    {"fr", "update_text_button", "Actualiser le &paramètre"},
    {"fr", "update_ui_button", "Actualiser les &utilisateurs && groupes"},
    {"fr", "update_ui_invalid_string", "La chaîne suivante n'est pas valide :"},
    {"fr", "wylpermissionscreator_app_name_r", "WYL® Permissions Creator"},
    {"en", "about_link", "About"},
    {"en", "edit_permissions", "Permissions Parameter:"},
    {"en", "getconfig_failed", "Failed to get permissions from server on display: "},
    {"en", "replace_unreadable_value",
     "The current permissions value could not be read. "
     "Replace it with the list shown?"},
    {"en", "scheme_cloud_sso", "Single Sign-on (IdP via Tandoro Services)"},
    {"en", "scheme_label", "Authentication scheme:"},
    {"en", "scheme_system", "System authentication"},
    {"en", "setconfig_failed", "Failed to set permissions for server on display:"},
    {"en", "update_text_button", "Refresh &Parameter"},
    {"en", "update_ui_button", "Refresh &Users && Groups"},
    {"en", "update_ui_invalid_string", "The following string is invalid:"},
    {"en", "wylpermissionscreator_app_name_r", "WYL® Permissions Creator"},
    {"pt", "about_link", "Sobre"},
    {"pt", "edit_permissions", "Parâmetro de permissões:"},
    {"pt", "getconfig_failed", "Falha ao obter as permissões do servidor na tela: "},
    {"pt", "replace_unreadable_value",
     "Não foi possível ler o valor atual das permissões. "
     "Substituí-lo pela lista mostrada?"},
    {"pt", "scheme_cloud_sso", "Logon único (IdP via Tandoro Services)"},
    {"pt", "scheme_label", "Esquema de autenticação:"},
    {"pt", "scheme_system", "Autenticação do sistema"},
    {"pt", "setconfig_failed", "Falha ao definir as permissões do servidor na tela:"},
    {"pt", "update_text_button", "Atualizar &parâmetro"},
    {"pt", "update_ui_button", "Atualizar &usuários && grupos"},
    {"pt", "update_ui_invalid_string", "A seguinte cadeia de caracteres é inválida:"},
    {"pt", "wylpermissionscreator_app_name_r", "WYL® Permissions Creator"},
};

// Declaring this constexpr forces the whole packing of kRows to be evaluated during compilation.
// The table is passed as a template argument. If pack cannot be evaluated on these rows, the build
// stops rather than the program failing at start-up.
constexpr auto kPacked = loc::pack<kRows>();
// constinit requires constant initialization and fails the build if that is impossible. The
// catalogue therefore exists before any dynamic initializer in any file runs. This matters because
// LiveExchange.cpp calls registerTranslations from such an initializer.
constinit loc::Catalogue catalogue(kPacked);
// Constructed during this file's dynamic initialization, after catalogue, which is declared above
// it in the same file. It is never read and stays alive alongside the catalogue for the rest of
// the program.
const loc::CatalogueUser registerBeforeMain(catalogue);

}  // namespace

// Called from the static initializers of LiveExchange.cpp and of the dialog's DialogStatics, so it
// runs more than once in a process. It relies on catalogue being ready before the first of those
// calls, which the constinit above ensures.
void registerTranslations() { catalogue.use(); }

}  // namespace wylpermissionscreator
