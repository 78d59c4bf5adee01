/*
 * Checks the registered "sui_" text catalogue in four ways. It verifies that every listed key
 * exists in every language, that chosen German and English entries have the expected wording, that
 * the guest-disabled pattern places a name argument correctly in each language, and that
 * registering again changes nothing. Texts are fetched per locale and key prefix through
 * catalogueTexts, which returns a map from key to text.
 */
#include "sui/SuiCatalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loc/ArgList.h"
#include "loc/tests/CatalogueCheck.h"

namespace {

// Every key of the catalogue (179), in registration order.
const std::vector<std::string> kKeys = {
    "sui_connections_adminuser_connected", "sui_connections_adminuser_disconnected",
    "sui_connections_guestuser_connected", "sui_connections_guestuser_disconnected",
    "sui_connections_inputonlyuser_connected", "sui_connections_inputonlyuser_disconnected",
    "sui_connections_numbergtzero", "sui_connections_numbernone", "sui_connections_standarduser_connected",
    "sui_connections_standarduser_disconnected", "sui_connections_systemuser_connected",
    "sui_connections_systemuser_disconnected", "sui_connections_viewonlyuser_connected",
    "sui_connections_viewonlyuser_disconnected", "sui_connectionstab_address", "sui_connectionstab_addresscolumn",
    "sui_connectionstab_disconnect", "sui_connectionstab_no_users", "sui_connectionstab_perms",
    "sui_connectionstab_permscolumn", "sui_connectionstab_title", "sui_connectionstab_user",
    "sui_connectionstab_usercolumn", "sui_diagnosticstab_langframe", "sui_diagnosticstab_save",
    "sui_diagnosticstab_save_filedesc", "sui_diagnosticstab_saved_file", "sui_diagnosticstab_title",
    "sui_infocenterdialog_title", "sui_mac_serverui_cannot_show_settings", "sui_optblanktest_done_html_fmt",
    "sui_optblanktest_enable", "sui_optblanktest_intro", "sui_optblanktest_prep", "sui_optblanktest_run",
    "sui_optblanktest_running", "sui_optblanktest_skip", "sui_optblanktest_title", "sui_optdlg_allow_connections",
    "sui_optdlg_connections", "sui_optdlg_filter_computers", "sui_optdlg_filter_users", "sui_optdlg_logging",
    "sui_optdlg_optimization", "sui_optdlg_permissions", "sui_optdlg_privacy", "sui_optdlg_protect_computer",
    "sui_optdlg_protect_connected", "sui_optdlg_security", "sui_optdlg_title", "sui_optdlg_troubleshooting",
    "sui_optfiltcom_accept_text", "sui_optfiltcom_action", "sui_optfiltcom_add", "sui_optfiltcom_add_tip",
    "sui_optfiltcom_address_subnet", "sui_optfiltcom_allip4_text", "sui_optfiltcom_allip6_text",
    "sui_optfiltcom_default_text", "sui_optfiltcom_edit", "sui_optfiltcom_edit_tip",
    "sui_optfiltcom_editdialog_action", "sui_optfiltcom_editdialog_action_accept",
    "sui_optfiltcom_editdialog_action_query", "sui_optfiltcom_editdialog_action_reject",
    "sui_optfiltcom_editdialog_address", "sui_optfiltcom_editdialog_address_default",
    "sui_optfiltcom_editdialog_address_tip", "sui_optfiltcom_editdialog_invalid_address",
    "sui_optfiltcom_editdialog_notes", "sui_optfiltcom_editdialog_title_add", "sui_optfiltcom_editdialog_title_edit",
    "sui_optfiltcom_entrydown_tip", "sui_optfiltcom_entryup_tip", "sui_optfiltcom_help", "sui_optfiltcom_query_text",
    "sui_optfiltcom_reject_text", "sui_optfiltcom_remove", "sui_optfiltcom_remove_tip",
    "sui_optfiltcom_validate_reject_all", "sui_optfiltusers_disableatlock", "sui_optfiltusers_disableatlock_tip",
    "sui_optfiltusers_queryconnect", "sui_optfiltusers_queryconnect_tip", "sui_optfiltusers_queryconnect_virtual",
    "sui_optfiltusers_queryloggedon", "sui_optfiltusers_queryloggedon_tip", "sui_optoptim_disableeffects",
    "sui_optoptim_disableeffects_tip", "sui_optoptim_screencapture_desktopdup", "sui_optoptim_screencapture_fmt",
    "sui_optoptim_screencapture_mirror", "sui_optoptim_screencapture_tip", "sui_optperm_admin", "sui_optperm_allow",
    "sui_optperm_allow_tip", "sui_optperm_authinfo", "sui_optperm_authinfo_custom", "sui_optperm_authinfo_none",
    "sui_optperm_blank", "sui_optperm_change_auth", "sui_optperm_custom", "sui_optperm_custom_help",
    "sui_optperm_deny", "sui_optperm_deny_tip", "sui_optperm_global", "sui_optperm_global_help", "sui_optperm_guest",
    "sui_optperm_guest_disabled", "sui_optperm_noaccess", "sui_optperm_normal", "sui_optperm_permissions",
    "sui_optperm_view", "sui_optprotcom_disconnectaction", "sui_optprotcom_disconnectaction_lock",
    "sui_optprotcom_disconnectaction_logoff", "sui_optprotcom_disconnectaction_nothing",
    "sui_optprotcom_disconnectaction_screensaver", "sui_optprotcom_disconnectaction_tip",
    "sui_optprotcom_disconnectidleusers", "sui_optprotcom_disconnectidleusers_tip", "sui_optprotcom_notifyconnect",
    "sui_optprotcom_notifyconnect_tip", "sui_optprotcom_removewallpaper", "sui_optprotcom_removewallpaper_tip",
    "sui_optprotconn_blankscreen", "sui_optprotconn_blankscreen_tip", "sui_optprotconn_blankscreendetails",
    "sui_optprotconn_blankscreendetails_tip", "sui_optprotconn_blankscreenimagepath",
    "sui_optprotconn_blankscreenimagepath_err", "sui_optprotconn_blankscreenimagepath_tip",
    "sui_optprotconn_customblankscreen", "sui_optprotconn_customblankscreen_tip",
    "sui_optprotconn_disablelocalinputs", "sui_optprotconn_disablelocalinputs_tip", "sui_optsec_authentication",
    "sui_optsec_authentication_tip", "sui_optsec_encryption", "sui_optsec_encryption_tip",
    "sui_optsec_learn_more_html_fmt", "sui_optsec_noauth_warning", "sui_optsec_users_and_perms_html_fmt",
    "sui_serverui_mi_about", "sui_serverui_mi_help", "sui_serverui_mi_infocenter", "sui_serverui_mi_open",
    "sui_serverui_mi_options", "sui_serverui_mi_quit", "sui_serverui_stop_server_confirm",
    "sui_statusdialog_alert_tooltip", "sui_statusdialog_auth", "sui_statusdialog_catchphrase",
    "sui_statusdialog_change_auth", "sui_statusdialog_change_pwd", "sui_statusdialog_cloud_benefits_marked_up",
    "sui_statusdialog_conn_html_fmt", "sui_statusdialog_conn_sign_in_html_fmt",
    "sui_statusdialog_connections_tooltip", "sui_statusdialog_connectivity", "sui_statusdialog_id_check",
    "sui_statusdialog_id_desc", "sui_statusdialog_menu_tooltip", "sui_statusdialog_mi_hide",
    "sui_statusdialog_noconnectivity", "sui_statusdialog_otherways", "sui_statusdialog_security",
    "sui_statusdialog_signature", "sui_statusdialog_title", "sui_statustab_check_update",
    "sui_statustab_error_code_fmt", "sui_statustab_n_of_n_fmt", "sui_statustab_no_issues", "sui_statustab_online",
    "sui_statustab_resolve", "sui_statustab_there_are_issues", "sui_statustab_title",
    "sui_unix_serverui_cannot_configure_service", "sui_win_serverui_cannot_configure_service",
};

TEST(SuiCatalogue, HoldsEveryKeyInEveryLanguage) {
  // The full key list goes in together with locale and key pairs, and checkCatalogueTable decides
  // how those pairs are used. A key added to or removed from the catalogue needs the same change
  // in kKeys, which lists every key in registration order.
  loc::testing::checkCatalogueTable("sui_", kKeys, {
      {"fr", "sui_optdlg_title"},
      {"fr", "sui_optfiltcom_action"},
      {"fr", "sui_serverui_mi_options"},
      {"de", "sui_statustab_online"},
      {"de", "sui_statustab_title"},
      {"pt", "sui_statustab_title"},
  });
}

TEST(SuiCatalogue, LevelNamesInGerman) {
  // operator[] on the returned map yields an empty text for a key the language lacks, so a missing
  // German entry shows up as a mismatch against the expected wording rather than as an exception.
  std::map<std::string, std::string> de = loc::testing::catalogueTexts("de", "sui_optperm_");
  EXPECT_EQ(de["sui_optperm_view"], "Lesezugriff-Berechtigungen");
  EXPECT_EQ(de["sui_optperm_normal"], "Normale Berechtigungen");
  EXPECT_EQ(de["sui_optperm_admin"], "Administratorberechtigungen");
  EXPECT_EQ(de["sui_optperm_custom"], "Benutzerdefinierte Berechtigungen");
  EXPECT_EQ(de["sui_optperm_noaccess"], "Kein Zugriff");
}

TEST(SuiCatalogue, GuestRowTakesTheGuestName) {
  const struct {
    const char* locale;
    const char* expected;
  } cases[] = {
      {"de", "Gast \u2013 deaktiviert"}, {"es", "Gast - deshabilitado"}, {"fr", "Gast - d\u00e9sactiv\u00e9"},
      {"en", "Gast - disabled"},         {"pt", "Gast - desabilitado"},
  };
  for (const auto& c : cases) {
    // The prefix narrows the fetch to the guest keys; the map is indexed at once and its text
    // copied before the temporary goes away.
    std::string text = loc::testing::catalogueTexts(c.locale, "sui_optperm_guest_")["sui_optperm_guest_disabled"];
    // The locale is streamed into the failure message because all five cases run inside one test
    // and would otherwise be indistinguishable.
    EXPECT_STREQ(loc::formatArgs(text.c_str(), loc::ArgList("Gast")).c_str(), c.expected) << c.locale;
  }
}

TEST(SuiCatalogue, EditorTextsInEnglish) {
  // The English texts are compared verbatim, so any change of wording or punctuation in the
  // catalogue, down to the full stops of the help text, fails here.
  std::map<std::string, std::string> en = loc::testing::catalogueTexts("en", "sui_optperm_");
  EXPECT_EQ(en["sui_optperm_permissions"], "Permissions");
  EXPECT_EQ(en["sui_optperm_allow"], "Allow");
  EXPECT_EQ(en["sui_optperm_deny"], "Deny");
  EXPECT_EQ(en["sui_optperm_custom_help"],
            "Allow can be overridden, for example by individual members of a group. Deny cannot be overridden.");
}

TEST(SuiCatalogue, RegistersOnlyOnce) {
  // All German sui texts are captured before two further registrations; equal maps afterwards show
  // that repeated registration leaves every existing text exactly as it was.
  std::map<std::string, std::string> before = loc::testing::catalogueTexts("de", "sui_");
  sui::registerTranslations();
  sui::registerTranslations();
  EXPECT_EQ(loc::testing::catalogueTexts("de", "sui_"), before);
}

}  // namespace
