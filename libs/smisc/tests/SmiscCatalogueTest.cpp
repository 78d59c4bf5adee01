/*
 * Checks the "smisc_" translation catalogue through the loc test helpers: every key in every
 * language, a few exact translations, and idempotent registration. kKeys drives the completeness
 * check. The other tests fetch texts per locale and key prefix with catalogueTexts and compare
 * them word for word. The server-owner test also runs a text through loc::formatArgs, to show that
 * each locale's placeholder takes the account name. The last test calls
 * smisc::registerTranslations twice and expects the German texts to stay exactly as they were.
 */
#include "smisc/SmiscCatalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loc/ArgList.h"
#include "loc/tests/CatalogueCheck.h"

namespace {

// Every key of the catalogue (188), in registration order.
const std::vector<std::string> kKeys = {
    "smisc_addclient_usage_connect", "smisc_addclient_usage_iconnect", "smisc_addclientdialog_client",
    "smisc_addclientdialog_connect", "smisc_addclientdialog_param_disablemenu", "smisc_addclientdialog_title",
    "smisc_allow_dynamic_resolution_param", "smisc_bindtoaddress_param_iplistenaddresses",
    "smisc_capturebroken_desc_tx", "smisc_capturebroken_desc_win", "smisc_capturebroken_sol_tx",
    "smisc_capturebroken_sol_win", "smisc_capturebroken_title", "smisc_cmdlineconfigfile_usage",
    "smisc_conntransferout_failed", "smisc_conntransferout_timeout", "smisc_corestatus_connnotify_timmeout",
    "smisc_corestatus_connnotifyalways", "smisc_corestatus_connnotifystyle", "smisc_corestatus_disable_close",
    "smisc_corestatus_disable_options", "smisc_corestatus_disable_trayicon", "smisc_corestatus_quitonclose",
    "smisc_cta_allow_through_firewall", "smisc_cta_clear_event_logs", "smisc_cta_go_to_settings",
    "smisc_cta_open_security_settings", "smisc_ctrlcomms_disconnect_usage", "smisc_ctrlcomms_getconfig_usage",
    "smisc_ctrlcomms_getconnections_usage", "smisc_ctrlcomms_setconfig_usage", "smisc_ctrlcomms_showstatus_usage",
    "smisc_ctrlcomms_stop_usage", "smisc_ctrlcomms_stop_usage_winextra", "smisc_desc_enableaudio",
    "smisc_firewall_event_blocked_desc", "smisc_firewall_event_blocked_sol", "smisc_firewall_event_blocked_title",
    "smisc_geometry_usage", "smisc_instancecontrol_existing_found", "smisc_instancecontrol_usage",
    "smisc_iplisten_event_ip_addr_desc", "smisc_iplisten_event_ip_addr_sol", "smisc_iplisten_event_ip_addr_title",
    "smisc_iplisten_event_ip_parse_err_desc", "smisc_iplisten_event_ip_parse_err_sol",
    "smisc_iplisten_event_ip_parse_err_title", "smisc_iplisten_event_rfb_err_desc",
    "smisc_iplisten_event_rfb_err_inuse_desc", "smisc_iplisten_event_rfb_err_inuse_sol",
    "smisc_iplisten_event_rfb_err_inuse_title", "smisc_iplisten_event_rfb_err_sol",
    "smisc_iplisten_event_rfb_err_title", "smisc_iplisten_param_acceptrfb", "smisc_iplisten_param_localhostonly",
    "smisc_iplisten_param_protocols", "smisc_iplisten_param_rfbport", "smisc_mirrordriver_event_disabled_desc",
    "smisc_mirrordriver_event_disabled_sol", "smisc_mirrordriver_event_disabled_title",
    "smisc_mirrordriver_event_exception_desc", "smisc_mirrordriver_event_exception_sol",
    "smisc_mirrordriver_event_exception_title", "smisc_mirrordriver_event_reboot_desc",
    "smisc_mirrordriver_event_reboot_sol", "smisc_mirrordriver_event_reboot_title",
    "smisc_mirrordriver_event_session_desc", "smisc_mirrordriver_event_session_sol",
    "smisc_mirrordriver_event_session_title", "smisc_mirrordriver_event_unavailable_desc",
    "smisc_mirrordriver_event_unavailable_sol", "smisc_mirrordriver_event_unavailable_title",
    "smisc_needs_admin_after_runas", "smisc_noconsole_usage", "smisc_permissionscontrol_param_permissions",
    "smisc_permissionssystemauth_add_btn", "smisc_permissionssystemauth_add_btn_tip",
    "smisc_permissionssystemauth_dialog_name", "smisc_permissionssystemauth_dialog_title",
    "smisc_permissionssystemauth_dialog_type", "smisc_permissionssystemauth_dialog_type_group",
    "smisc_permissionssystemauth_dialog_type_user", "smisc_permissionssystemauth_remove_btn",
    "smisc_permissionssystemauth_remove_btn_tip", "smisc_permswylauth_add_btn", "smisc_permswylauth_add_btn_tip",
    "smisc_permswylauth_help_user", "smisc_permswylauth_invalid_nousers", "smisc_permswylauth_password_btn",
    "smisc_permswylauth_password_btn_tip", "smisc_permswylauth_password_removal", "smisc_permswylauth_remove_btn",
    "smisc_permswylauth_remove_btn_tip", "smisc_permswylauth_user_admin", "smisc_permswylauth_user_standard",
    "smisc_permswylauth_user_viewonly", "smisc_powersettings_on_battery_event_desc",
    "smisc_powersettings_on_battery_event_sol", "smisc_powersettings_on_battery_event_title",
    "smisc_powersettings_param_powerwarn", "smisc_powersettings_sleep_event_desc",
    "smisc_powersettings_sleep_event_sol", "smisc_powersettings_sleep_event_title",
    "smisc_privacymode_screenblanker_permission_desc", "smisc_queryconnect_action_accept",
    "smisc_queryconnect_action_reject", "smisc_queryconnect_action_viewonly", "smisc_queryconnect_already",
    "smisc_queryconnect_consequence", "smisc_queryconnect_failed", "smisc_queryconnect_header",
    "smisc_queryconnect_param_disableatlock", "smisc_queryconnect_param_message",
    "smisc_queryconnect_param_queryconnect", "smisc_queryconnect_param_queryifloggedon",
    "smisc_queryconnect_param_queryofferviewonly", "smisc_queryconnect_param_timeout",
    "smisc_queryconnect_param_timeoutrights", "smisc_queryconnect_prompt_admin_marked_up",
    "smisc_queryconnect_prompt_anon_marked_up", "smisc_queryconnect_prompt_guest_marked_up",
    "smisc_queryconnect_prompt_inputonly_marked_up", "smisc_queryconnect_prompt_name_marked_up_fmt",
    "smisc_queryconnect_prompt_viewonly_marked_up", "smisc_queryconnect_text_accepted",
    "smisc_queryconnect_text_rejected", "smisc_queryconnect_title", "smisc_rootsecurity_param_rootsecurity",
    "smisc_rsakey_event_no_signature_desc", "smisc_rsakey_event_no_signature_sol",
    "smisc_rsakey_event_no_signature_title", "smisc_rsakey_generating", "smisc_rsakeyfile_param_privatekeyfile",
    "smisc_rsakeygenerate_usage", "smisc_securitysystemauth_event_log_desc",
    "smisc_securitysystemauth_event_log_sol_full", "smisc_securitysystemauth_event_log_sol_unconnectable",
    "smisc_securitysystemauth_event_log_title", "smisc_securitywylauth_event_no_password_desc",
    "smisc_securitywylauth_event_no_password_sol", "smisc_securitywylauth_event_no_password_title",
    "smisc_serverapp_logged_out", "smisc_serverapp_param_stopusermodeonswitchout",
    "smisc_serverapp_param_systemsleepbehavior", "smisc_serverapp_system_suspended", "smisc_serverapp_user_switch",
    "smisc_service_desc", "smisc_service_not_automatic", "smisc_service_not_directly",
    "smisc_service_param_autologonoverride", "smisc_service_usage_start", "smisc_service_usage_status",
    "smisc_service_usage_unregister", "smisc_showstatus_usage", "smisc_smoduleguestlogin_param_enablemenu",
    "smisc_suimoduleaddclient_mi_connect", "smisc_suimoduledisconnectclient_mi_disconnect",
    "smisc_suimoduledisconnectclient_param_disconnectaction_mac",
    "smisc_suimoduledisconnectclient_param_disconnectaction_win", "smisc_suimoduleguestlogin_mi_guest",
    "smisc_suimodulesecuritywylauth_optsec_html_fmt", "smisc_suimodulesystemauth_canon_dname",
    "smisc_suimodulesystemauth_desktop_owner", "smisc_suimodulesystemauth_interactive",
    "smisc_suimodulesystemauth_optsec", "smisc_suimodulesystemauth_server_owner",
    "smisc_suimodulesystemauth_unknown_group", "smisc_suimodulesystemauth_unknown_user",
    "smisc_systemnotifier_event_desc", "smisc_systemnotifier_event_sol", "smisc_systemnotifier_event_title",
    "smisc_uiiplisten_enable_one", "smisc_uiiplisten_enable_two", "smisc_uiiplisten_port",
    "smisc_uiiplisten_port_tip", "smisc_upv_event_no_auth_desc", "smisc_upv_event_no_auth_sol",
    "smisc_upv_event_no_auth_title", "smisc_wylauthuserdlg_confirm_password", "smisc_wylauthuserdlg_enter_password",
    "smisc_wylauthuserdlg_info_notmatch", "smisc_wylauthuserdlg_info_password",
    "smisc_wylauthuserdlg_info_too_short", "smisc_wylauthuserdlg_legacy_chk", "smisc_wylauthuserdlg_legacy_toolong",
    "smisc_wylauthuserdlg_title_add", "smisc_wylauthuserdlg_title_edit", "smisc_wylauthuserdlg_user",
};

// Completeness is judged against kKeys as a whole, so a key added to the catalogue but not to the
// list, or dropped from it, makes this test fail until both agree.
TEST(SmiscCatalogue, HoldsEveryKeyInEveryLanguage) {
  // The third argument singles out locale and key pairs from the check. One of them is the German
  // name caption, which the dialog test shows reads "Name:" just as in English. The others are all
  // German except the canonical-name text, which is listed for de, es, fr and pt. A new pair
  // belongs here only when a translation is meant to be treated the same way.
  loc::testing::checkCatalogueTable("smisc_", kKeys, {
      {"de", "smisc_permissionssystemauth_dialog_name"},
      {"de", "smisc_permswylauth_user_admin"},
      {"de", "smisc_suimodulesystemauth_canon_dname"},
      {"es", "smisc_suimodulesystemauth_canon_dname"},
      {"fr", "smisc_suimodulesystemauth_canon_dname"},
      {"pt", "smisc_suimodulesystemauth_canon_dname"},
      {"de", "smisc_uiiplisten_port"},
  });
}

// Compares whole strings, so any change to the wording, the '&' mnemonic marker or the " ..."
// suffix on the button breaks this test.
TEST(SmiscCatalogue, SystemAddDialogTitledInGerman) {
  // The result is a std::map, so looking up a key that is missing inserts an empty string. A
  // missing text therefore shows up as a failed comparison, not a crash.
  std::map<std::string, std::string> de = loc::testing::catalogueTexts("de", "smisc_permissionssystemauth_");
  EXPECT_EQ(de["smisc_permissionssystemauth_dialog_title"], "Benutzer oder Gruppe hinzuf\u00fcgen");
  EXPECT_EQ(de["smisc_permissionssystemauth_add_btn"], "&Hinzuf\u00fcgen ...");
}

// Runs one catalogue text through argument formatting in each locale, English included. This shows
// that every translation keeps its placeholder and puts the substituted name in square brackets at
// the end.
TEST(SmiscCatalogue, ServerOwnerRowTakesTheAccountName) {
  // Each case pairs a locale code with the finished text expected once "root" is filled in.
  const struct {
    const char* locale;
    const char* expected;
  } cases[] = {
      {"de", "Tandoro Server-Besitzer [root]"},
      {"es", "Propietario de Tandoro Server [root]"},
      {"fr", "Propri\u00e9taire Tandoro Server [root]"},
      {"en", "Tandoro Server owner [root]"},
      {"pt", "Propriet\u00e1rio do Tandoro Server [root]"},
  };
  // Each iteration fetches a fresh map for its own locale, so one locale's missing key cannot hide
  // behind another's.
  for (const auto& c : cases) {
    // The map returned by catalogueTexts is a temporary. operator[] copies the text out before the
    // temporary is destroyed at the end of the statement.
    std::string text =
        loc::testing::catalogueTexts(c.locale, "smisc_suimodulesystemauth_")["smisc_suimodulesystemauth_server_owner"];
    // loc::formatArgs fills the placeholder with "root". For "de" the expected text is "Tandoro
    // Server-Besitzer [root]". Streaming the locale names the failing language in the message. The
    // c_str() pointers refer to temporaries that live until the end of the full expression, which
    // is long enough for EXPECT_STREQ.
    EXPECT_STREQ(loc::formatArgs(text.c_str(), loc::ArgList("root")).c_str(), c.expected) << c.locale;
  }
}

// French puts a space before the colon. The expected literals hold an ordinary ASCII space, so a
// no-break or narrow no-break space in the catalogue would fail this equality even though it looks
// the same.
TEST(SmiscCatalogue, FrenchColonsFollowAnOrdinarySpace) {
  // The prefix is narrowed to the dialog captions; only the type and name captions are read here.
  std::map<std::string, std::string> fr = loc::testing::catalogueTexts("fr", "smisc_permissionssystemauth_dialog_");
  EXPECT_EQ(fr["smisc_permissionssystemauth_dialog_type"], "Type :");
  EXPECT_EQ(fr["smisc_permissionssystemauth_dialog_name"], "Nom :");
}

// Snapshots every German "smisc_" text first, then registers twice more. A second registration
// must neither replace texts nor disturb the map.
TEST(SmiscCatalogue, RegistersOnlyOnce) {
  std::map<std::string, std::string> before = loc::testing::catalogueTexts("de", "smisc_");
  // Both calls come after the catalogue is already filled, as the snapshot above shows.
  smisc::registerTranslations();
  smisc::registerTranslations();
  // std::map equality compares size and every key/value pair. Any added, lost or changed German
  // text fails this check.
  EXPECT_EQ(loc::testing::catalogueTexts("de", "smisc_"), before);
}

}  // namespace
