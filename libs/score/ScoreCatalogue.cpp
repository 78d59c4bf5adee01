/*
 * Holds the score module's texts (the kinds of connected user, the three server mode names, the
 * desktop-name parameter description and two messages about administrator rights) in German,
 * Spanish, French, English and Portuguese, and registers them with the loc catalogue. The rows are
 * packed at compile time, the catalogue is constant-initialized from the packed form, and a
 * namespace-scope CatalogueUser registers it during static initialization. registerTranslations
 * lets other code ask for the same registration, as ServerMode.cpp does. The table has 60 rows, 12
 * keys in each of the 5 locales, each locale listing its keys in the same sorted order.
 */
#include "score/ScoreCatalogue.h"

#include "loc/Catalogue.h"

namespace score {

namespace {

// Keys sorted within each locale; locales in registration order.
constexpr loc::CatalogueRow kRows[] = {
    {"de", "score_connectioninfo_adminuser", "Administrativer Benutzer"},
    {"de", "score_connectioninfo_anonymoususer", "Anonymer Benutzer"},
    {"de", "score_connectioninfo_guestuser", "WYL-Gastbenutzer"},
    {"de", "score_connectioninfo_inputonlyuser", "Benutzer mit reiner Eingabe"},
    {"de", "score_connectioninfo_standarduser", "Standardbenutzer"},
    {"de", "score_connectioninfo_viewonlyuser", "Benutzer mit reiner Ansicht"},
    {"de", "score_mode_service", "Dienstmodus"},
    {"de", "score_mode_user", "Benutzermodus"},
    {"de", "score_mode_virtual", "Virtueller Modus"},
    {"de", "score_param_desktopname", "Ein Name für den Desktop, der verbundenen Benutzern angezeigt wird."},
    {"de", "score_sfeature_need_admin", "Für diesen Vorgang sind Administratorrechte erforderlich."},
    {"de", "score_sfeature_runinstead", "Führen Sie stattdessen '%S' aus."},
    {"es", "score_connectioninfo_adminuser", "Usuario administrativo"},
    {"es", "score_connectioninfo_anonymoususer", "Usuario anónimo"},
    {"es", "score_connectioninfo_guestuser", "Usuario invitado de WYL"},
    {"es", "score_connectioninfo_inputonlyuser", "Usuario de solo entrada"},
    {"es", "score_connectioninfo_standarduser", "Usuario estándar"},
    {"es", "score_connectioninfo_viewonlyuser", "Usuario de solo visualización"},
    {"es", "score_mode_service", "Modo de servicio"},
    {"es", "score_mode_user", "Modo de usuario"},
    {"es", "score_mode_virtual", "Modo virtual"},
    {"es", "score_param_desktopname", "Un nombre para el escritorio que se muestra a los usuarios conectados."},
    {"es", "score_sfeature_need_admin", "Esta operación requiere privilegios de administrador."},
    {"es", "score_sfeature_runinstead", "Ejecute '%S' en su lugar."},
    {"fr", "score_connectioninfo_adminuser", "Utilisateur administratif"},
    {"fr", "score_connectioninfo_anonymoususer", "Utilisateur anonyme"},
    {"fr", "score_connectioninfo_guestuser", "Utilisateur invité WYL"},
    {"fr", "score_connectioninfo_inputonlyuser", "Utilisateur en saisie seule"},
    {"fr", "score_connectioninfo_standarduser", "Utilisateur standard"},
    {"fr", "score_connectioninfo_viewonlyuser", "Utilisateur en affichage seul"},
    {"fr", "score_mode_service", "Mode service"},
    {"fr", "score_mode_user", "Mode utilisateur"},
    {"fr", "score_mode_virtual", "Mode virtuel"},
    {"fr", "score_param_desktopname", "Un nom pour le bureau, affiché aux utilisateurs connectés."},
    {"fr", "score_sfeature_need_admin", "Cette opération nécessite des privilèges d'administrateur."},
    {"fr", "score_sfeature_runinstead", "Exécutez plutôt '%S'."},
    {"en", "score_connectioninfo_adminuser", "Administrative user"},
    {"en", "score_connectioninfo_anonymoususer", "Anonymous user"},
    {"en", "score_connectioninfo_guestuser", "WYL guest user"},
    {"en", "score_connectioninfo_inputonlyuser", "Input-only user"},
    {"en", "score_connectioninfo_standarduser", "Standard user"},
    {"en", "score_connectioninfo_viewonlyuser", "View-only user"},
    {"en", "score_mode_service", "Service Mode"},
    {"en", "score_mode_user", "User Mode"},
    {"en", "score_mode_virtual", "Virtual Mode"},
    {"en", "score_param_desktopname", "A name for the desktop to display to connected users."},
    {"en", "score_sfeature_need_admin", "Administrator privileges are required for this operation."},
    {"en", "score_sfeature_runinstead", "Run '%S' instead."},
    {"pt", "score_connectioninfo_adminuser", "Usuário administrativo"},
    {"pt", "score_connectioninfo_anonymoususer", "Usuário anônimo"},
    {"pt", "score_connectioninfo_guestuser", "Usuário convidado do WYL"},
    {"pt", "score_connectioninfo_inputonlyuser", "Usuário somente de entrada"},
    {"pt", "score_connectioninfo_standarduser", "Usuário padrão"},
    {"pt", "score_connectioninfo_viewonlyuser", "Usuário somente de visualização"},
    {"pt", "score_mode_service", "Modo de serviço"},
    {"pt", "score_mode_user", "Modo de usuário"},
    {"pt", "score_mode_virtual", "Modo virtual"},
    {"pt", "score_param_desktopname", "Um nome para a área de trabalho, exibido aos usuários conectados."},
    {"pt", "score_sfeature_need_admin", "Esta operação requer privilégios de administrador."},
    {"pt", "score_sfeature_runinstead", "Execute '%S' em vez disso."},
};

// Because kPacked is constexpr, loc::pack runs at compile time on the row table passed as a
// template argument, so kRows must stay a constant expression; a new text is added to kRows, never
// to kPacked.
constexpr auto kPacked = loc::pack<kRows>();
// Because of constinit the catalogue is built from kPacked during constant initialization, so
// dynamic initializers in any translation unit can use it regardless of their order.
constinit loc::Catalogue catalogue(kPacked);
// Constructing this object at namespace scope hands the catalogue to CatalogueUser during this
// file's dynamic initialization; nothing refers to the object afterwards.
const loc::CatalogueUser registerBeforeMain(catalogue);

}  // namespace

// Calls use on the same catalogue the static CatalogueUser was given; the score test checks that a
// further call leaves the number of English texts unchanged.
void registerTranslations() { catalogue.use(); }

}  // namespace score
