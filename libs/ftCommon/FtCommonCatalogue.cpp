/*
 * Holds the German, Spanish, French, English and Portuguese texts of the file transfer module:
 * audit lines for created, deleted, renamed, uploaded and downloaded items, the two file sharing
 * parameter descriptions and the permission description. Arguments are written by position, as in
 * %1$S and %2$S, so a translation can place them in any order; %2$D stands where a count of files
 * goes. kRows is packed at compile time into one catalogue. A static CatalogueUser registers it
 * before main, and registerTranslations registers it again on demand. Keys are sorted by byte
 * value, so "ftCommon_..." comes before "ft_permission_desc" because 'C' sorts before '_'.
 */
#include "ftCommon/FtCommonCatalogue.h"

#include "loc/Catalogue.h"

namespace ftCommon {

namespace {

// Keys sorted within each locale; locales in registration order.
constexpr loc::CatalogueRow kRows[] = {
    {"de", "ftCommon_audit_created_dir", "%1$S hat den Ordner %2$S erstellt"},
    {"de", "ftCommon_audit_deleted_path", "%1$S hat %2$S gelöscht"},
    {"de", "ftCommon_audit_downloaded_files", "%1$S hat %2$D Dateien heruntergeladen"},
    {"de", "ftCommon_audit_downloaded_files_cancelled", "%1$S hat das Herunterladen von %2$D Dateien abgebrochen"},
    {"de", "ftCommon_audit_downloaded_files_failed", "%1$S konnte %2$D Dateien nicht herunterladen"},
    {"de", "ftCommon_audit_renamed_path", "%1$S hat %2$S in %3$S umbenannt"},
    {"de", "ftCommon_audit_uploaded_files", "%1$S hat %2$D Dateien hochgeladen"},
    {"de", "ftCommon_audit_uploaded_files_cancelled", "%1$S hat das Hochladen von %2$D Dateien abgebrochen"},
    {"de", "ftCommon_audit_uploaded_files_failed", "%1$S konnte %2$D Dateien nicht hochladen"},
    {"de", "ftCommon_client_param_sharefiles", "Dateiübertragung zwischen diesem Computer und dem Server erlauben."},
    {"de", "ftCommon_param_sharefiles", "Verbundenen Benutzern die Dateiübertragung mit diesem Computer erlauben."},
    {"de", "ft_permission_desc", "Dateien in beide Richtungen übertragen"},
    {"es", "ftCommon_audit_created_dir", "%1$S ha creado la carpeta %2$S"},
    {"es", "ftCommon_audit_deleted_path", "%1$S ha eliminado %2$S"},
    {"es", "ftCommon_audit_downloaded_files", "%1$S ha descargado %2$D archivos"},
    {"es", "ftCommon_audit_downloaded_files_cancelled", "%1$S ha cancelado la descarga de %2$D archivos"},
    {"es", "ftCommon_audit_downloaded_files_failed", "%1$S no ha podido descargar %2$D archivos"},
    {"es", "ftCommon_audit_renamed_path", "%1$S ha cambiado el nombre de %2$S a %3$S"},
    {"es", "ftCommon_audit_uploaded_files", "%1$S ha cargado %2$D archivos"},
    {"es", "ftCommon_audit_uploaded_files_cancelled", "%1$S ha cancelado la carga de %2$D archivos"},
    {"es", "ftCommon_audit_uploaded_files_failed", "%1$S no ha podido cargar %2$D archivos"},
    {"es", "ftCommon_client_param_sharefiles",
     "Permitir la transferencia de archivos entre este equipo y el servidor."},
    {"es", "ftCommon_param_sharefiles",
     "Permitir que los usuarios conectados transfieran archivos desde y hacia este equipo."},
    {"es", "ft_permission_desc", "Transferir archivos en cualquier dirección"},
    {"fr", "ftCommon_audit_created_dir", "%1$S a créé le dossier %2$S"},
    {"fr", "ftCommon_audit_deleted_path", "%1$S a supprimé %2$S"},
    {"fr", "ftCommon_audit_downloaded_files", "%1$S a téléchargé %2$D fichiers"},
    {"fr", "ftCommon_audit_downloaded_files_cancelled", "%1$S a annulé le téléchargement de %2$D fichiers"},
    {"fr", "ftCommon_audit_downloaded_files_failed", "%1$S n'a pas pu télécharger %2$D fichiers"},
    {"fr", "ftCommon_audit_renamed_path", "%1$S a renommé %2$S en %3$S"},
    {"fr", "ftCommon_audit_uploaded_files", "%1$S a envoyé %2$D fichiers"},
    {"fr", "ftCommon_audit_uploaded_files_cancelled", "%1$S a annulé l'envoi de %2$D fichiers"},
    {"fr", "ftCommon_audit_uploaded_files_failed", "%1$S n'a pas pu envoyer %2$D fichiers"},
    {"fr", "ftCommon_client_param_sharefiles",
     "Autoriser le transfert de fichiers entre cet ordinateur et le serveur."},
    {"fr", "ftCommon_param_sharefiles",
     "Permettre aux utilisateurs connectés de transférer des fichiers depuis et vers cet ordinateur."},
    {"fr", "ft_permission_desc", "Transférer des fichiers dans les deux sens"},
    {"en", "ftCommon_audit_created_dir", "%1$S created the folder %2$S"},
    {"en", "ftCommon_audit_deleted_path", "%1$S deleted %2$S"},
    {"en", "ftCommon_audit_downloaded_files", "%1$S downloaded %2$D files"},
    {"en", "ftCommon_audit_downloaded_files_cancelled", "%1$S cancelled a download of %2$D files"},
    {"en", "ftCommon_audit_downloaded_files_failed", "%1$S failed to download %2$D files"},
    {"en", "ftCommon_audit_renamed_path", "%1$S renamed %2$S to %3$S"},
    {"en", "ftCommon_audit_uploaded_files", "%1$S uploaded %2$D files"},
    {"en", "ftCommon_audit_uploaded_files_cancelled", "%1$S cancelled an upload of %2$D files"},
    {"en", "ftCommon_audit_uploaded_files_failed", "%1$S failed to upload %2$D files"},
    {"en", "ftCommon_client_param_sharefiles", "Allow files to be transferred between this computer and the server."},
    {"en", "ftCommon_param_sharefiles", "Allow connected users to transfer files to and from this computer."},
    {"en", "ft_permission_desc", "Transfer files in either direction"},
    {"pt", "ftCommon_audit_created_dir", "%1$S criou a pasta %2$S"},
    {"pt", "ftCommon_audit_deleted_path", "%1$S excluiu %2$S"},
    {"pt", "ftCommon_audit_downloaded_files", "%1$S baixou %2$D arquivos"},
    {"pt", "ftCommon_audit_downloaded_files_cancelled", "%1$S cancelou o download de %2$D arquivos"},
    {"pt", "ftCommon_audit_downloaded_files_failed", "%1$S não conseguiu baixar %2$D arquivos"},
    {"pt", "ftCommon_audit_renamed_path", "%1$S renomeou %2$S para %3$S"},
    {"pt", "ftCommon_audit_uploaded_files", "%1$S enviou %2$D arquivos"},
    {"pt", "ftCommon_audit_uploaded_files_cancelled", "%1$S cancelou o envio de %2$D arquivos"},
    {"pt", "ftCommon_audit_uploaded_files_failed", "%1$S não conseguiu enviar %2$D arquivos"},
    {"pt", "ftCommon_client_param_sharefiles",
     "Permitir a transferência de arquivos entre este computador e o servidor."},
    {"pt", "ftCommon_param_sharefiles",
     "Permitir que os usuários conectados transfiram arquivos de e para este computador."},
    {"pt", "ft_permission_desc", "Transferir arquivos em qualquer direção"},
};

// kRows is passed as a template argument, so packing happens during constant evaluation and
// kPacked is a compile-time constant.
constexpr auto kPacked = loc::pack<kRows>();
// constinit makes the catalogue fully initialised before any dynamic initialiser runs, so
// registerBeforeMain here, or code in another unit that runs before main, can never see it half
// built.
constinit loc::Catalogue catalogue(kPacked);
// Its constructor runs during this unit's dynamic initialisation, before main, and hands the
// catalogue over for use.
const loc::CatalogueUser registerBeforeMain(catalogue);

}  // namespace

// Calls use() on the same constinit object as registerBeforeMain, so callers can register the
// texts explicitly at any time, including before this unit's own static initialisers have run.
void registerTranslations() { catalogue.use(); }

}  // namespace ftCommon
