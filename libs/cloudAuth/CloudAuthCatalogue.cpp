/*
 * Keeps the cloudAuth texts in five locales (de, es, fr, en, pt) and registers them with the
 * localization catalogue. The table lists the same sixteen keys for every locale, in the same
 * sorted order: the add-group dialog's title, captions and two refusal messages, the add and
 * remove buttons with their tips, the stored parameter's description, five sign-in status lines
 * and one options text. The rows are packed at compile time into a constant-initialized catalogue.
 * That catalogue is registered by a static object, and also by registerTranslations, which other
 * files of this library call from their own static initializers.
 */
#include "cloudAuth/CloudAuthCatalogue.h"

#include "loc/Catalogue.h"

namespace cloudAuth {

namespace {

// Keys sorted within each locale; locales in registration order.
constexpr loc::CatalogueRow kRows[] = {
    {"de", "cloudauth_cloudsso_add_btn", "&Hinzufügen ..."},
    {"de", "cloudauth_cloudsso_add_btn_tip", "Fügt eine IdP-Gruppe nach UUID hinzu."},
    {"de", "cloudauth_cloudsso_dialog_displayname", "Anzeigename:"},
    {"de", "cloudauth_cloudsso_dialog_groupuuid", "Gruppen-UUID:"},
    {"de", "cloudauth_cloudsso_dialog_invalid_displayname", "Der Anzeigename darf weder ',' noch ':' enthalten."},
    {"de", "cloudauth_cloudsso_dialog_invalid_uuid",
     "Bitte geben Sie eine gültige UUID ein (z. B. 550e8400-e29b-41d4-a716-446655440000)."},
    {"de", "cloudauth_cloudsso_dialog_title", "IdP-Gruppe hinzufügen"},
    {"de", "cloudauth_cloudsso_remove_btn", "Entfe&rnen"},
    {"de", "cloudauth_cloudsso_remove_btn_tip", "Entfernt die ausgewählte Gruppe."},
    {"de", "cloudauth_param_cloudauthgrouppermissions",
     "Eine durch Kommas getrennte Liste von IdP-Gruppen mit ihren Berechtigungen; jeder Eintrag hat das Format "
     "UUID:ANZEIGENAME:BERECHTIGUNGEN."},
    {"de", "cloudauth_status_aborting", "Anmeldung wird abgebrochen ..."},
    {"de", "cloudauth_status_getting_token", "Anmeldetoken wird abgerufen ..."},
    {"de", "cloudauth_status_refreshing_credentials", "Anmeldeinformationen werden aktualisiert ..."},
    {"de", "cloudauth_status_requesting_token", "Anmeldetoken wird angefordert ..."},
    {"de", "cloudauth_status_waiting_for_server", "Warten auf den Server ..."},
    {"de", "cloudauth_suimodulecloudauth_optsec",
     "Benutzer melden sich über den Identitätsanbieter ihrer Organisation an."},
    {"es", "cloudauth_cloudsso_add_btn", "&Agregar..."},
    {"es", "cloudauth_cloudsso_add_btn_tip", "Agregar un grupo IdP por UUID."},
    {"es", "cloudauth_cloudsso_dialog_displayname", "Nombre para mostrar:"},
    {"es", "cloudauth_cloudsso_dialog_groupuuid", "UUID del grupo:"},
    {"es", "cloudauth_cloudsso_dialog_invalid_displayname", "El nombre para mostrar no puede contener ',' ni ':'."},
    {"es", "cloudauth_cloudsso_dialog_invalid_uuid",
     "Introduzca un UUID válido (p. ej., 550e8400-e29b-41d4-a716-446655440000)."},
    {"es", "cloudauth_cloudsso_dialog_title", "Agregar grupo IdP"},
    {"es", "cloudauth_cloudsso_remove_btn", "&Quitar"},
    {"es", "cloudauth_cloudsso_remove_btn_tip", "Quitar el grupo seleccionado."},
    {"es", "cloudauth_param_cloudauthgrouppermissions",
     "Lista separada por comas de grupos IdP y sus permisos; cada entrada tiene el formato "
     "UUID:NOMBRE_PARA_MOSTRAR:PERMISOS."},
    {"es", "cloudauth_status_aborting", "Cancelando el inicio de sesión..."},
    {"es", "cloudauth_status_getting_token", "Obteniendo un token de inicio de sesión..."},
    {"es", "cloudauth_status_refreshing_credentials", "Actualizando las credenciales..."},
    {"es", "cloudauth_status_requesting_token", "Solicitando un token de inicio de sesión..."},
    {"es", "cloudauth_status_waiting_for_server", "Esperando al servidor..."},
    {"es", "cloudauth_suimodulecloudauth_optsec",
     "Los usuarios inician sesión mediante el proveedor de identidad de su organización."},
    {"fr", "cloudauth_cloudsso_add_btn", "&Ajouter..."},
    {"fr", "cloudauth_cloudsso_add_btn_tip", "Ajoute un groupe IdP par UUID."},
    {"fr", "cloudauth_cloudsso_dialog_displayname", "Nom d'affichage :"},
    {"fr", "cloudauth_cloudsso_dialog_groupuuid", "UUID du groupe :"},
    {"fr", "cloudauth_cloudsso_dialog_invalid_displayname", "Le nom d'affichage ne peut contenir ni ',' ni ':'."},
    {"fr", "cloudauth_cloudsso_dialog_invalid_uuid",
     "Veuillez entrer un UUID valide (par ex. 550e8400-e29b-41d4-a716-446655440000)."},
    {"fr", "cloudauth_cloudsso_dialog_title", "Ajouter un groupe IdP"},
    {"fr", "cloudauth_cloudsso_remove_btn", "&Supprimer"},
    {"fr", "cloudauth_cloudsso_remove_btn_tip", "Supprime le groupe sélectionné."},
    {"fr", "cloudauth_param_cloudauthgrouppermissions",
     "Liste des groupes IdP et de leurs autorisations, séparés par des virgules ; chaque entrée est au format "
     "UUID:NOM_AFFICHAGE:AUTORISATIONS."},
    {"fr", "cloudauth_status_aborting", "Annulation de la connexion..."},
    {"fr", "cloudauth_status_getting_token", "Obtention d'un jeton de connexion..."},
    {"fr", "cloudauth_status_refreshing_credentials", "Actualisation des informations d'identification..."},
    {"fr", "cloudauth_status_requesting_token", "Demande d'un jeton de connexion..."},
    {"fr", "cloudauth_status_waiting_for_server", "En attente du serveur..."},
    {"fr", "cloudauth_suimodulecloudauth_optsec",
     "Les utilisateurs se connectent via le fournisseur d'identité de leur organisation."},
    {"en", "cloudauth_cloudsso_add_btn", "&Add..."},
    {"en", "cloudauth_cloudsso_add_btn_tip", "Add an IdP group by UUID."},
    {"en", "cloudauth_cloudsso_dialog_displayname", "Display name:"},
    {"en", "cloudauth_cloudsso_dialog_groupuuid", "Group UUID:"},
    {"en", "cloudauth_cloudsso_dialog_invalid_displayname", "The display name cannot contain ',' or ':'."},
    {"en", "cloudauth_cloudsso_dialog_invalid_uuid",
     "Please enter a valid UUID (e.g. 550e8400-e29b-41d4-a716-446655440000)."},
    {"en", "cloudauth_cloudsso_dialog_title", "Add IdP group"},
    {"en", "cloudauth_cloudsso_remove_btn", "&Remove"},
    {"en", "cloudauth_cloudsso_remove_btn_tip", "Remove the selected group."},
    {"en", "cloudauth_param_cloudauthgrouppermissions",
     "A comma-separated list of IdP groups and their permissions, each entry of the form "
     "UUID:DISPLAY_NAME:PERMISSIONS."},
    {"en", "cloudauth_status_aborting", "Cancelling sign-in..."},
    {"en", "cloudauth_status_getting_token", "Getting a sign-in token..."},
    {"en", "cloudauth_status_refreshing_credentials", "Refreshing credentials..."},
    {"en", "cloudauth_status_requesting_token", "Requesting a sign-in token..."},
    {"en", "cloudauth_status_waiting_for_server", "Waiting for the server..."},
    {"en", "cloudauth_suimodulecloudauth_optsec", "Users sign in through their organisation's identity provider."},
    {"pt", "cloudauth_cloudsso_add_btn", "&Adicionar..."},
    {"pt", "cloudauth_cloudsso_add_btn_tip", "Adicionar um grupo IdP por UUID."},
    {"pt", "cloudauth_cloudsso_dialog_displayname", "Nome de exibição:"},
    {"pt", "cloudauth_cloudsso_dialog_groupuuid", "UUID do grupo:"},
    {"pt", "cloudauth_cloudsso_dialog_invalid_displayname", "O nome de exibição não pode conter ',' nem ':'."},
    {"pt", "cloudauth_cloudsso_dialog_invalid_uuid",
     "Introduza um UUID válido (ex.: 550e8400-e29b-41d4-a716-446655440000)."},
    {"pt", "cloudauth_cloudsso_dialog_title", "Adicionar grupo IdP"},
    {"pt", "cloudauth_cloudsso_remove_btn", "&Remover"},
    {"pt", "cloudauth_cloudsso_remove_btn_tip", "Remover o grupo selecionado."},
    {"pt", "cloudauth_param_cloudauthgrouppermissions",
     "Uma lista separada por vírgulas de grupos IdP e suas permissões; cada entrada tem o formato "
     "UUID:NOME_DE_EXIBIÇÃO:PERMISSÕES."},
    {"pt", "cloudauth_status_aborting", "Cancelando a entrada..."},
    {"pt", "cloudauth_status_getting_token", "Obtendo um token de entrada..."},
    {"pt", "cloudauth_status_refreshing_credentials", "Atualizando as credenciais..."},
    {"pt", "cloudauth_status_requesting_token", "Solicitando um token de entrada..."},
    {"pt", "cloudauth_status_waiting_for_server", "Aguardando o servidor..."},
    {"pt", "cloudauth_suimodulecloudauth_optsec", "Os usuários entram pelo provedor de identidade da sua organização."},
};

// pack receives the row table as a template argument and is evaluated during compilation, so the
// catalogue below is built from its packed result instead of the raw rows. Adding a row requires
// only editing kRows. The locale and key order there is what gets packed.
constexpr auto kPacked = loc::pack<kRows>();
// constinit forces constant initialization, so the catalogue is complete before any dynamic
// initializer in any file runs. That matters because CloudSsoAddDlg.cpp and
// PermissionsSchemeCloudSso.cpp call registerTranslations while their own statics are being set
// up, and the order in which files are initialized is unspecified. Without constinit, those calls
// could reach a catalogue that is not yet built.
constinit loc::Catalogue catalogue(kPacked);
// Constructed during this file's dynamic initialization, so the texts are registered before main
// even if no other file calls registerTranslations.
const loc::CatalogueUser registerBeforeMain(catalogue);

}  // namespace

// Called at static-initialization time by the `registered` flags of CloudSsoAddDlg.cpp and
// PermissionsSchemeCloudSso.cpp, so their LOC_TR lookups find these keys whichever file
// initializes first. The chat catalogue test shows that a repeated call leaves the registered
// texts as they were.
void registerTranslations() { catalogue.use(); }

}  // namespace cloudAuth
