/*
 * Registers the tdauth library's user-visible texts in the shared loc::Localize store, including
 * authentication errors, permission level names and permission descriptions in five locales. The
 * rows live in one constant table, and registerTranslations walks it in table order and hands each
 * row to the store. A call counter makes only the first call do the work, so any number of callers
 * can invoke it. The permission tests compare descriptions and level names against these same
 * keys.
 */
#include "tdauth/Translations.h"

#include "loc/Localize.h"

namespace tdauth {

namespace {

// One translation entry. All three members point at string literals in the constant table, so a
// Row owns no memory and needs no cleanup.
struct Row {
  // Short locale code, such as "de" or "en", passed unchanged to the store.
  const char* locale;
  // Lookup key. The same key recurs once per locale, which is how one message gets its five
  // translations.
  const char* key;
  // Translated text for this locale and key, as UTF-8 bytes in the literal.
  const char* text;
};

// Keys sorted within each locale; locales in registration order.
constexpr Row kRows[] = {
    {"de", "tdauth_anonymous_session", "Anonyme Sitzung"},
    {"de", "tdauth_bad_userpasswd", "Benutzername oder Kennwort ist falsch."},
    {"de", "tdauth_error_access_denied", "Zugriff verweigert."},
    {"de", "tdauth_error_auth_error", "Authentifizierungsfehler."},
    {"de", "tdauth_error_too_many_failures", "Zu viele fehlgeschlagene Authentifizierungsversuche."},
    {"de", "tdauth_no_auth_methods_initial", "Es sind keine Authentifizierungsmethoden verfügbar."},
    {"de", "tdauth_no_auth_methods_left", "Es sind keine Authentifizierungsmethoden mehr übrig."},
    {"de", "tdauth_nomatchingauthmethods", "Keine passenden Authentifizierungsmethoden."},
    {"de", "tdauth_permissions_cuttext_desc", "Text in beide Richtungen kopieren und einfügen"},
    {"de", "tdauth_permissions_desc_custom", "Benutzerdefiniert"},
    {"de", "tdauth_permissions_desc_defaults", "Standard"},
    {"de", "tdauth_permissions_desc_full", "Administrativ"},
    {"de", "tdauth_permissions_desc_inputonly", "Nur Eingabe"},
    {"de", "tdauth_permissions_desc_noaccess", "Kein Zugriff"},
    {"de", "tdauth_permissions_desc_viewonly", "Nur Ansicht"},
    {"de", "tdauth_permissions_keyevents_desc", "Desktop mit der Tastatur steuern"},
    {"de", "tdauth_permissions_listen_desc", "Audio vom Desktop hören"},
    {"de", "tdauth_permissions_noquery_desc", "Abfrage zum Annehmen oder Ablehnen der Verbindung umgehen"},
    {"de", "tdauth_permissions_ptrevents_desc", "Desktop mit der Maus steuern"},
    {"de", "tdauth_permissions_view_desc", "Desktop anzeigen"},
    {"es", "tdauth_anonymous_session", "Sesión anónima"},
    {"es", "tdauth_bad_userpasswd", "El nombre de usuario o la contraseña no son correctos."},
    {"es", "tdauth_error_access_denied", "Acceso denegado."},
    {"es", "tdauth_error_auth_error", "Error de autenticación."},
    {"es", "tdauth_error_too_many_failures", "Demasiados errores de autenticación."},
    {"es", "tdauth_no_auth_methods_initial", "No hay ningún método de autenticación disponible."},
    {"es", "tdauth_no_auth_methods_left", "No queda ningún método de autenticación."},
    {"es", "tdauth_nomatchingauthmethods", "No hay métodos de autenticación coincidentes."},
    {"es", "tdauth_permissions_cuttext_desc", "Copiar y pegar texto en ambas direcciones"},
    {"es", "tdauth_permissions_desc_custom", "Personalizado"},
    {"es", "tdauth_permissions_desc_defaults", "Estándar"},
    {"es", "tdauth_permissions_desc_full", "Administrativo"},
    {"es", "tdauth_permissions_desc_inputonly", "Solo entrada"},
    {"es", "tdauth_permissions_desc_noaccess", "Sin acceso"},
    {"es", "tdauth_permissions_desc_viewonly", "Solo visualización"},
    {"es", "tdauth_permissions_keyevents_desc", "Controlar el escritorio con el teclado"},
    {"es", "tdauth_permissions_listen_desc", "Escuchar el audio del escritorio"},
    {"es", "tdauth_permissions_noquery_desc", "Omitir la solicitud para aceptar o rechazar la conexión"},
    {"es", "tdauth_permissions_ptrevents_desc", "Controlar el escritorio con el ratón"},
    {"es", "tdauth_permissions_view_desc", "Ver el escritorio"},
    {"fr", "tdauth_anonymous_session", "Session anonyme"},
    {"fr", "tdauth_bad_userpasswd", "Nom d'utilisateur ou mot de passe incorrect."},
    {"fr", "tdauth_error_access_denied", "Accès refusé."},
    {"fr", "tdauth_error_auth_error", "Erreur d'authentification."},
    {"fr", "tdauth_error_too_many_failures", "Trop d'échecs d'authentification."},
    {"fr", "tdauth_no_auth_methods_initial", "Aucune méthode d'authentification n'est disponible."},
    {"fr", "tdauth_no_auth_methods_left", "Il ne reste aucune méthode d'authentification."},
    {"fr", "tdauth_nomatchingauthmethods", "Aucune méthode d'authentification correspondante."},
    {"fr", "tdauth_permissions_cuttext_desc", "Copier et coller du texte dans les deux sens"},
    {"fr", "tdauth_permissions_desc_custom", "Personnalisé"},
    {"fr", "tdauth_permissions_desc_defaults", "Standard"},
    {"fr", "tdauth_permissions_desc_full", "Administratif"},
    {"fr", "tdauth_permissions_desc_inputonly", "Saisie uniquement"},
    {"fr", "tdauth_permissions_desc_noaccess", "Aucun accès"},
    {"fr", "tdauth_permissions_desc_viewonly", "Affichage uniquement"},
    {"fr", "tdauth_permissions_keyevents_desc", "Contrôler le bureau avec le clavier"},
    {"fr", "tdauth_permissions_listen_desc", "Écouter l'audio du bureau"},
    {"fr", "tdauth_permissions_noquery_desc", "Ignorer la demande d'acceptation ou de refus de la connexion"},
    {"fr", "tdauth_permissions_ptrevents_desc", "Contrôler le bureau avec la souris"},
    {"fr", "tdauth_permissions_view_desc", "Voir le bureau"},
    {"en", "tdauth_anonymous_session", "Anonymous session"},
    {"en", "tdauth_bad_userpasswd", "Incorrect username or password."},
    {"en", "tdauth_error_access_denied", "Access denied."},
    {"en", "tdauth_error_auth_error", "Authentication error."},
    {"en", "tdauth_error_too_many_failures", "Too many authentication failures."},
    {"en", "tdauth_no_auth_methods_initial", "No authentication methods are available."},
    {"en", "tdauth_no_auth_methods_left", "No authentication methods remain."},
    {"en", "tdauth_nomatchingauthmethods", "No matching authentication methods."},
    {"en", "tdauth_permissions_cuttext_desc", "Copy and paste text in either direction"},
    {"en", "tdauth_permissions_desc_custom", "Custom"},
    {"en", "tdauth_permissions_desc_defaults", "Standard"},
    {"en", "tdauth_permissions_desc_full", "Administrative"},
    {"en", "tdauth_permissions_desc_inputonly", "Input-only"},
    {"en", "tdauth_permissions_desc_noaccess", "No access"},
    {"en", "tdauth_permissions_desc_viewonly", "View-only"},
    {"en", "tdauth_permissions_keyevents_desc", "Control desktop using keyboard"},
    {"en", "tdauth_permissions_listen_desc", "Hear audio from the desktop"},
    {"en", "tdauth_permissions_noquery_desc", "Bypass connection accept/reject prompt"},
    {"en", "tdauth_permissions_ptrevents_desc", "Control desktop using mouse"},
    {"en", "tdauth_permissions_view_desc", "View the desktop"},
    {"pt", "tdauth_anonymous_session", "Sessão anônima"},
    {"pt", "tdauth_bad_userpasswd", "Nome de usuário ou senha incorretos."},
    {"pt", "tdauth_error_access_denied", "Acesso negado."},
    {"pt", "tdauth_error_auth_error", "Erro de autenticação."},
    {"pt", "tdauth_error_too_many_failures", "Falhas de autenticação em excesso."},
    {"pt", "tdauth_no_auth_methods_initial", "Nenhum método de autenticação está disponível."},
    {"pt", "tdauth_no_auth_methods_left", "Não resta nenhum método de autenticação."},
    {"pt", "tdauth_nomatchingauthmethods", "Nenhum método de autenticação correspondente."},
    {"pt", "tdauth_permissions_cuttext_desc", "Copiar e colar texto nos dois sentidos"},
    {"pt", "tdauth_permissions_desc_custom", "Personalizado"},
    {"pt", "tdauth_permissions_desc_defaults", "Padrão"},
    {"pt", "tdauth_permissions_desc_full", "Administrativo"},
    {"pt", "tdauth_permissions_desc_inputonly", "Somente entrada"},
    {"pt", "tdauth_permissions_desc_noaccess", "Sem acesso"},
    {"pt", "tdauth_permissions_desc_viewonly", "Somente visualização"},
    {"pt", "tdauth_permissions_keyevents_desc", "Controlar a área de trabalho com o teclado"},
    {"pt", "tdauth_permissions_listen_desc", "Ouvir o áudio da área de trabalho"},
    {"pt", "tdauth_permissions_noquery_desc", "Ignorar o pedido para aceitar ou rejeitar a conexão"},
    {"pt", "tdauth_permissions_ptrevents_desc", "Controlar a área de trabalho com o mouse"},
    {"pt", "tdauth_permissions_view_desc", "Ver a área de trabalho"},
};

// Counts calls to registerTranslations. Only its value before the first increment matters: zero
// means the table has not yet been added.
int useCount = 0;

}  // namespace

// Adds every row of kRows to the process-wide Localize instance, but only on the first call, so
// repeated calls from several places register nothing twice.
void registerTranslations() {
  // The post-increment reads the old value before bumping it. The first call reads 0, leaves 1 and
  // goes on to register. A third call reads 2, leaves 3 and returns at once.
  if (useCount++ != 0)
    return;
  // All rows go to the single store that Localize::instance returns. The pointers handed over
  // refer to string literals, which stay valid for the whole program.
  loc::Localize& store = loc::Localize::instance();
  // Rows are added in table order, so the locales arrive grouped together: every German key, then
  // the Spanish, French, English and Portuguese keys.
  for (const Row& row : kRows)
    store.add(row.locale, row.key, row.text);
}

}  // namespace tdauth
