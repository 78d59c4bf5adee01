/*
 * Supplies the os module's user-visible strings in German, Spanish, French, English and Portuguese
 * as one table that is packed into a catalogue at compile time. A namespace-scope object built
 * from that catalogue is constructed during static initialization, before main runs, and
 * registerTranslations calls the catalogue's use method. Every key here appears once in each
 * language, with thirteen keys per language, so a new or renamed key belongs in all five blocks to
 * keep that pattern.
 */
#include "os/OsCatalogue.h"

#include "loc/Catalogue.h"

namespace os {

namespace {

// Each row is a language, a key and a text. Rows are grouped by language in the order de, es, fr,
// en, pt, and the keys are sorted alphabetically inside each group. Placeholders are positional,
// such as %1$S and %2$S, so a translation keeps each number with the same letter. For example,
// os_blankscreen_user_line_fmt takes %1$S and %2$S in every language, and
// os_blankscreen_more_connected_fmt takes a single %1$D. The limits quoted in the texts, 8192 x
// 8192 pixels and 5 MB, are repeated identically in each language, so changing one means changing
// all five.
constexpr loc::CatalogueRow kRows[] = {
    {"de", "os_blankscreen_err_cannot_load", "Datei kann nicht geladen werden — prüfen Sie, ob sie noch am gespeicherten Ort vorhanden ist."},
    {"de", "os_blankscreen_err_dimensions_too_large", "Das Bild ist zu groß (maximal 8192 x 8192 Pixel)."},
    {"de", "os_blankscreen_err_invalid_image", "Ungültiges Bild"},
    {"de", "os_blankscreen_err_not_jpeg", "Muss .jpg oder .jpeg sein"},
    {"de", "os_blankscreen_err_too_large", "Die Bilddatei ist zu groß (maximal 5 MB)."},
    {"de", "os_blankscreen_image_load_failed", "Das Bild für den leeren Bildschirm konnte nicht geladen werden."},
    {"de", "os_blankscreen_more_connected_fmt", "+%1$D weitere verbunden"},
    {"de", "os_blankscreen_user_line_fmt", "%1$S  verbunden von: %2$S"},
    {"de", "os_launchprocess_title_fmt", "%1$S - %2$S-Kennwort erforderlich"},
    {"de", "os_launchwithpipe_elevate_cancelled", "Rechteerhöhung abgebrochen oder nicht unterstützt."},
    {"de", "os_launchwithpipe_elevate_not_admin", "Das Konto ist für die Rechteerhöhung nicht gültig."},
    {"de", "os_logdestsyslog_facilityparam", "Facility für das Protokollziel 'syslog', als Ganzzahl oder Name. Unterstützte Namen: user, daemon, auth, authpriv (falls verfügbar), security (falls verfügbar), local0..local7"},
    {"de", "os_websocket_connection_type", "Direkte WebSocket-Verbindung"},
    {"es", "os_blankscreen_err_cannot_load", "No se puede cargar el archivo — compruebe que sigue en la ubicación guardada."},
    {"es", "os_blankscreen_err_dimensions_too_large", "La imagen es demasiado grande (máximo 8192 x 8192 píxeles)."},
    {"es", "os_blankscreen_err_invalid_image", "Imagen no válida"},
    {"es", "os_blankscreen_err_not_jpeg", "Debe ser .jpg o .jpeg"},
    {"es", "os_blankscreen_err_too_large", "El archivo de imagen es demasiado grande (máximo 5 MB)."},
    {"es", "os_blankscreen_image_load_failed", "No se pudo cargar la imagen de pantalla en blanco."},
    {"es", "os_blankscreen_more_connected_fmt", "+%1$D más conectados"},
    {"es", "os_blankscreen_user_line_fmt", "%1$S  conectado desde: %2$S"},
    {"es", "os_launchprocess_title_fmt", "%1$S - se requiere la contraseña de %2$S"},
    {"es", "os_launchwithpipe_elevate_cancelled", "Elevación cancelada o no admitida."},
    {"es", "os_launchwithpipe_elevate_not_admin", "La cuenta no es válida para la elevación."},
    {"es", "os_logdestsyslog_facilityparam", "Facility que usa el destino de registro 'syslog', como entero o nombre. Nombres admitidos: user, daemon, auth, authpriv (si está disponible), security (si está disponible), local0..local7"},
    {"es", "os_websocket_connection_type", "WebSocket directo"},
    {"fr", "os_blankscreen_err_cannot_load", "Impossible de charger le fichier — vérifiez qu'il se trouve toujours à l'emplacement enregistré."},
    {"fr", "os_blankscreen_err_dimensions_too_large", "L'image est trop grande (8192 x 8192 pixels au maximum)."},
    {"fr", "os_blankscreen_err_invalid_image", "Image non valide"},
    {"fr", "os_blankscreen_err_not_jpeg", "Doit être au format .jpg ou .jpeg"},
    {"fr", "os_blankscreen_err_too_large", "Le fichier image est trop volumineux (5 Mo au maximum)."},
    {"fr", "os_blankscreen_image_load_failed", "Impossible de charger l'image de l'écran vide."},
    {"fr", "os_blankscreen_more_connected_fmt", "+%1$D autres connectés"},
    {"fr", "os_blankscreen_user_line_fmt", "%1$S  connecté depuis : %2$S"},
    {"fr", "os_launchprocess_title_fmt", "%1$S - mot de passe %2$S requis"},
    {"fr", "os_launchwithpipe_elevate_cancelled", "Élévation annulée ou non prise en charge."},
    {"fr", "os_launchwithpipe_elevate_not_admin", "Compte non valide pour l'élévation."},
    {"fr", "os_logdestsyslog_facilityparam", "Facility à utiliser pour la destination de journal 'syslog', sous forme d'entier ou de nom. Noms pris en charge : user, daemon, auth, authpriv (si disponible), security (si disponible), local0..local7"},
    {"fr", "os_websocket_connection_type", "WebSocket direct"},
    {"en", "os_blankscreen_err_cannot_load", "Can't load file — check it still exists at its saved location."},
    {"en", "os_blankscreen_err_dimensions_too_large", "Image is too large (maximum 8192 x 8192 pixels)."},
    {"en", "os_blankscreen_err_invalid_image", "Invalid image"},
    {"en", "os_blankscreen_err_not_jpeg", "Must be .jpg or .jpeg"},
    {"en", "os_blankscreen_err_too_large", "Image file is too large (maximum 5 MB)."},
    {"en", "os_blankscreen_image_load_failed", "The blank screen image could not be loaded."},
    {"en", "os_blankscreen_more_connected_fmt", "+%1$D more connected"},
    {"en", "os_blankscreen_user_line_fmt", "%1$S  connected from: %2$S"},
    {"en", "os_launchprocess_title_fmt", "%1$S - %2$S password required"},
    {"en", "os_launchwithpipe_elevate_cancelled", "Elevation cancelled or not supported."},
    {"en", "os_launchwithpipe_elevate_not_admin", "Account not valid for elevation."},
    {"en", "os_logdestsyslog_facilityparam", "Facility for the 'syslog' log destination to use, as an integer or name. Supported names: user, daemon, auth, authpriv (if available), security (if available), local0..local7"},
    {"en", "os_websocket_connection_type", "Direct WebSocket"},
    {"pt", "os_blankscreen_err_cannot_load", "Não é possível carregar o arquivo — verifique se ele ainda existe no local salvo."},
    {"pt", "os_blankscreen_err_dimensions_too_large", "A imagem é grande demais (máximo de 8192 x 8192 pixels)."},
    {"pt", "os_blankscreen_err_invalid_image", "Imagem inválida"},
    {"pt", "os_blankscreen_err_not_jpeg", "Deve ser .jpg ou .jpeg"},
    {"pt", "os_blankscreen_err_too_large", "O arquivo de imagem é grande demais (máximo de 5 MB)."},
    {"pt", "os_blankscreen_image_load_failed", "Não foi possível carregar a imagem da tela em branco."},
    {"pt", "os_blankscreen_more_connected_fmt", "+%1$D outros conectados"},
    {"pt", "os_blankscreen_user_line_fmt", "%1$S  conectado de: %2$S"},
    {"pt", "os_launchprocess_title_fmt", "%1$S - senha de %2$S necessária"},
    {"pt", "os_launchwithpipe_elevate_cancelled", "Elevação cancelada ou não suportada."},
    {"pt", "os_launchwithpipe_elevate_not_admin", "Conta não válida para elevação."},
    {"pt", "os_logdestsyslog_facilityparam", "Facility a ser usada pelo destino de registro 'syslog', como número inteiro ou nome. Nomes suportados: user, daemon, auth, authpriv (se disponível), security (se disponível), local0..local7"},
    {"pt", "os_websocket_connection_type", "WebSocket direto"},
};

// Packed at compile time; kRows is passed as a template argument, so pack sees the whole table as
// a constant expression.
constexpr auto kPacked = loc::pack<kRows>();
// constinit forces constant initialization, so the catalogue already exists before any dynamic
// initializer runs, including registerBeforeMain below and those in other files, with no
// dependence on static initialization order.
constinit loc::Catalogue catalogue(kPacked);
// Constructed from catalogue during this file's dynamic initialization, before main; nothing here
// refers to this object afterwards.
const loc::CatalogueUser registerBeforeMain(catalogue);

}  // namespace

// Works on the same catalogue object that registerBeforeMain was constructed from, so both refer
// to the one packed table.
void registerTranslations() { catalogue.use(); }

}  // namespace os
