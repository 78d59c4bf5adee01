/*
 * Holds the module's localized texts as one constant table of locale, key and text rows, and
 * copies them into the shared loc::Localize store the first time registerTranslations runs. The
 * call comes from a static initializer in SecurityPrincipal.cpp, so texts such as the all-users
 * name that applyAllUsersRule looks up are present before principals are built. Later calls only
 * raise a counter, so registering from more than one place adds each row once.
 */
#include "sysauth/Translations.h"

#include "loc/Localize.h"

namespace sysauth {

namespace {

// One translation; all three pointers refer to string literals, which live for the whole program.
struct Row {
  // Locale tag such as "de" or "en"; rows of one locale sit together in the table.
  const char* locale;
  // Lookup key shared by all locales; LOC_TR callers pass it, for example
  // "sysauth_securityprincipal_all_users".
  const char* key;
  // The text shown for that key in that locale.
  const char* text;
};

// Keys sorted within each locale; locales in registration order.
constexpr Row kRows[] = {
    {"de", "sysauth_auth_account_bad_time", "Ihr Konto darf sich zu dieser Zeit nicht anmelden."},
    {"de", "sysauth_auth_account_disabled", "Ihr Konto ist deaktiviert."},
    {"de", "sysauth_auth_account_error_general", "Ihr Konto konnte nicht überprüft werden."},
    {"de", "sysauth_auth_account_expired", "Ihr Konto ist abgelaufen."},
    {"de", "sysauth_auth_account_locked", "Ihr Konto ist gesperrt."},
    {"de", "sysauth_auth_domain_required", "Ein Domänenname ist erforderlich."},
    {"de", "sysauth_auth_password_change_required", "Sie müssen Ihr Kennwort ändern."},
    {"de", "sysauth_auth_username_mismatch", "Der Benutzername stimmt nicht mit dem angemeldeten Benutzer überein."},
    {"de", "sysauth_ntlogon_event_log_error", "In das Ereignisprotokoll konnte nicht geschrieben werden."},
    {"de", "sysauth_param_ntlogon_asinteractive", "Benutzer als interaktive Benutzer anmelden."},
    {"de", "sysauth_param_pam_accountcheck", "Das Konto nach der Authentifizierung mit PAM prüfen."},
    {"de", "sysauth_param_pam_applname", "Der Name des PAM-Dienstes für die Authentifizierung."},
    {"de", "sysauth_param_session_basicnamesearch", "Benutzer- und Gruppennamen nur über ihren einfachen Namen suchen."},
    {"de", "sysauth_securityprincipal_all_users", "Alle Benutzer"},
    {"de", "sysauth_stdprinc_admins", "Administratoren"},
    {"de", "sysauth_stdprinc_all_users", "Alle Benutzer"},
    {"de", "sysauth_stdprinc_current_user", "Aktuell angemeldeter Benutzer"},
    {"de", "sysauth_stdprinc_custom", "Benutzerdefiniert"},
    {"es", "sysauth_auth_account_bad_time", "Su cuenta no puede iniciar sesión a esta hora."},
    {"es", "sysauth_auth_account_disabled", "Su cuenta está deshabilitada."},
    {"es", "sysauth_auth_account_error_general", "No se ha podido comprobar su cuenta."},
    {"es", "sysauth_auth_account_expired", "Su cuenta ha caducado."},
    {"es", "sysauth_auth_account_locked", "Su cuenta está bloqueada."},
    {"es", "sysauth_auth_domain_required", "Se necesita un nombre de dominio."},
    {"es", "sysauth_auth_password_change_required", "Debe cambiar su contraseña."},
    {"es", "sysauth_auth_username_mismatch", "El nombre de usuario no coincide con el del usuario que ha iniciado sesión."},
    {"es", "sysauth_ntlogon_event_log_error", "No se ha podido escribir en el registro de eventos."},
    {"es", "sysauth_param_ntlogon_asinteractive", "Iniciar la sesión de los usuarios como usuarios interactivos."},
    {"es", "sysauth_param_pam_accountcheck", "Comprobar la cuenta con PAM después de la autenticación."},
    {"es", "sysauth_param_pam_applname", "El nombre del servicio PAM que se usa para la autenticación."},
    {"es", "sysauth_param_session_basicnamesearch", "Buscar nombres de usuario y de grupo solo por su nombre simple."},
    {"es", "sysauth_securityprincipal_all_users", "Todos los usuarios"},
    {"es", "sysauth_stdprinc_admins", "Administradores"},
    {"es", "sysauth_stdprinc_all_users", "Todos los usuarios"},
    {"es", "sysauth_stdprinc_current_user", "Usuario con la sesión iniciada"},
    {"es", "sysauth_stdprinc_custom", "Personalizado"},
    {"fr", "sysauth_auth_account_bad_time", "Votre compte n'est pas autorisé à se connecter à cette heure."},
    {"fr", "sysauth_auth_account_disabled", "Votre compte est désactivé."},
    {"fr", "sysauth_auth_account_error_general", "Votre compte n'a pas pu être vérifié."},
    {"fr", "sysauth_auth_account_expired", "Votre compte a expiré."},
    {"fr", "sysauth_auth_account_locked", "Votre compte est verrouillé."},
    {"fr", "sysauth_auth_domain_required", "Un nom de domaine est requis."},
    {"fr", "sysauth_auth_password_change_required", "Vous devez changer votre mot de passe."},
    {"fr", "sysauth_auth_username_mismatch", "Le nom d'utilisateur ne correspond pas à l'utilisateur connecté."},
    {"fr", "sysauth_ntlogon_event_log_error", "Impossible d'écrire dans le journal des événements."},
    {"fr", "sysauth_param_ntlogon_asinteractive", "Connecter les utilisateurs en tant qu'utilisateurs interactifs."},
    {"fr", "sysauth_param_pam_accountcheck", "Vérifier le compte avec PAM après l'authentification."},
    {"fr", "sysauth_param_pam_applname", "Le nom du service PAM utilisé pour l'authentification."},
    {"fr", "sysauth_param_session_basicnamesearch", "Rechercher les noms d'utilisateur et de groupe par leur seul nom simple."},
    {"fr", "sysauth_securityprincipal_all_users", "Tous les utilisateurs"},
    {"fr", "sysauth_stdprinc_admins", "Administrateurs"},
    {"fr", "sysauth_stdprinc_all_users", "Tous les utilisateurs"},
    {"fr", "sysauth_stdprinc_current_user", "Utilisateur actuellement connecté"},
    {"fr", "sysauth_stdprinc_custom", "Personnalisé"},
    {"en", "sysauth_auth_account_bad_time", "Your account may not log on at this time."},
    {"en", "sysauth_auth_account_disabled", "Your account is disabled."},
    {"en", "sysauth_auth_account_error_general", "Your account could not be checked."},
    {"en", "sysauth_auth_account_expired", "Your account has expired."},
    {"en", "sysauth_auth_account_locked", "Your account is locked."},
    {"en", "sysauth_auth_domain_required", "A domain name is required."},
    {"en", "sysauth_auth_password_change_required", "You must change your password."},
    {"en", "sysauth_auth_username_mismatch", "The user name does not match the logged-on user."},
    {"en", "sysauth_ntlogon_event_log_error", "Could not write to the event log."},
    {"en", "sysauth_param_ntlogon_asinteractive", "Log users on as interactive users."},
    {"en", "sysauth_param_pam_accountcheck", "Check the account with PAM after authentication."},
    {"en", "sysauth_param_pam_applname", "The PAM service name used to authenticate."},
    {"en", "sysauth_param_session_basicnamesearch", "Look up user and group names by their plain name only."},
    {"en", "sysauth_securityprincipal_all_users", "All users"},
    {"en", "sysauth_stdprinc_admins", "Administrators"},
    {"en", "sysauth_stdprinc_all_users", "All users"},
    {"en", "sysauth_stdprinc_current_user", "Currently logged-in user"},
    {"en", "sysauth_stdprinc_custom", "Custom"},
    {"pt", "sysauth_auth_account_bad_time", "Sua conta não pode entrar neste horário."},
    {"pt", "sysauth_auth_account_disabled", "Sua conta está desativada."},
    {"pt", "sysauth_auth_account_error_general", "Não foi possível verificar sua conta."},
    {"pt", "sysauth_auth_account_expired", "Sua conta expirou."},
    {"pt", "sysauth_auth_account_locked", "Sua conta está bloqueada."},
    {"pt", "sysauth_auth_domain_required", "É necessário um nome de domínio."},
    {"pt", "sysauth_auth_password_change_required", "Você precisa alterar sua senha."},
    {"pt", "sysauth_auth_username_mismatch", "O nome de usuário não corresponde ao do usuário conectado."},
    {"pt", "sysauth_ntlogon_event_log_error", "Não foi possível gravar no log de eventos."},
    {"pt", "sysauth_param_ntlogon_asinteractive", "Conectar os usuários como usuários interativos."},
    {"pt", "sysauth_param_pam_accountcheck", "Verificar a conta com o PAM após a autenticação."},
    {"pt", "sysauth_param_pam_applname", "O nome do serviço PAM usado na autenticação."},
    {"pt", "sysauth_param_session_basicnamesearch", "Pesquisar nomes de usuário e de grupo somente pelo nome simples."},
    {"pt", "sysauth_securityprincipal_all_users", "Todos os usuários"},
    {"pt", "sysauth_stdprinc_admins", "Administradores"},
    {"pt", "sysauth_stdprinc_all_users", "Todos os usuários"},
    {"pt", "sysauth_stdprinc_current_user", "Usuário conectado no momento"},
    {"pt", "sysauth_stdprinc_custom", "Personalizado"},
};

// Constant-initialized to zero before any dynamic initializer runs, so a call from another file's
// static initializer still counts as the first.
int useCount = 0;

}  // namespace

void registerTranslations() {
  // Only the first call adds rows; each later call increments the count and returns. Nothing here
  // decreases the count, so the rows are added once per process.
  if (useCount++ != 0)
    return;
  // The single store shared by the program, reached through its instance accessor.
  loc::Localize& store = loc::Localize::instance();
  // Rows go in table order, one locale block after another, with "en" after "fr" and before "pt";
  // what the store does with a repeated locale and key is up to loc::Localize.
  for (const Row& row : kRows)
    store.add(row.locale, row.key, row.text);
}

}  // namespace sysauth
