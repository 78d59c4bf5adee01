/*
 * Tests the screenrecorder catalogue through the loc test helpers. It compares the 71-key table
 * under the "screenrecorder_" prefix with kKeys, checks the permission description in each of five
 * locales, and checks that two more calls to registerTranslations leave the German texts as they
 * were.
 */
#include "screenrecorder/ScreenrecorderCatalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loc/tests/CatalogueCheck.h"

namespace {

// Every key of the catalogue (71), in registration order.
const std::vector<std::string> kKeys = {
    "screenrecorder_cmodule_disk_full", "screenrecorder_cmodule_disk_has_gone",
    "screenrecorder_cmodule_disk_near_full", "screenrecorder_cmodule_disk_unavailable",
    "screenrecorder_cmodule_err_fmt", "screenrecorder_cmodule_fatal_error", "screenrecorder_cmodule_msgbox_title",
    "screenrecorder_cmodule_no_permission", "screenrecorder_cmodule_permission_revoked",
    "screenrecorder_cmodule_ti_disabled", "screenrecorder_cmodule_ti_disk_full",
    "screenrecorder_cmodule_ti_recording", "screenrecorder_cmodule_ti_server_permission",
    "screenrecorder_cmodule_ti_start", "screenrecorder_cmodule_ti_stop",
    "screenrecorder_coptions_allow_dir_override", "screenrecorder_coptions_choose_folder",
    "screenrecorder_coptions_choose_folder_button", "screenrecorder_coptions_file_tag",
    "screenrecorder_coptions_folder_bad", "screenrecorder_coptions_new_file_on_size_increase",
    "screenrecorder_coptions_record_all_sessions", "screenrecorder_coptions_reset_folder_button",
    "screenrecorder_coptions_server_name", "screenrecorder_coptions_show_folder_button",
    "screenrecorder_coptions_title", "screenrecorder_coptions_toggle_recording", "screenrecorder_f8menu",
    "screenrecorder_notify_always", "screenrecorder_notify_always_param", "screenrecorder_notify_duration_param",
    "screenrecorder_notify_started", "screenrecorder_notify_stopped", "screenrecorder_od_notify_always",
    "screenrecorder_od_notify_started", "screenrecorder_od_notify_stopped", "screenrecorder_param_codec",
    "screenrecorder_param_deadline", "screenrecorder_param_default_directory", "screenrecorder_param_dir_override",
    "screenrecorder_param_enable", "screenrecorder_param_encode_speed", "screenrecorder_param_encoder_frame_rate",
    "screenrecorder_param_encoding_frame_rate", "screenrecorder_param_image_align", "screenrecorder_param_kfi",
    "screenrecorder_param_lossless", "screenrecorder_param_new_file_on_size_increase",
    "screenrecorder_param_quality", "screenrecorder_param_record_all_sessions", "screenrecorder_param_scaled_width",
    "screenrecorder_param_server_query", "screenrecorder_param_target_bitrate",
    "screenrecorder_param_toggle_recording", "screenrecorder_permission_desc", "screenrecorder_query_allow",
    "screenrecorder_query_deny", "screenrecorder_query_failed", "screenrecorder_query_header",
    "screenrecorder_query_od_html", "screenrecorder_query_timeout_fmt", "screenrecorder_query_title_fmt",
    "screenrecorder_query_user_html_fmt", "screenrecorder_querying", "screenrecorder_remote_stop",
    "screenrecorder_select_folder_browse_button", "screenrecorder_select_folder_default_button",
    "screenrecorder_select_folder_default_invalid", "screenrecorder_select_folder_info",
    "screenrecorder_select_folder_select", "screenrecorder_select_folder_title",
};

TEST(ScreenrecorderCatalogue, HoldsEveryKeyInEveryLanguage) {
  // The prefix selects the keys to compare with kKeys, which lists them in registration order; the
  // empty braces pass an empty third argument.
  loc::testing::checkCatalogueTable("screenrecorder_", kKeys, {});
}

TEST(ScreenrecorderCatalogue, DescribesThePermissionLetter) {
  // Each pair is a locale code and the exact text expected for screenrecorder_permission_desc in
  // that locale, in the locale order of the catalogue rows.
  const std::pair<const char*, const char*> expected[] = {
      {"de", "Sitzung aufzeichnen"},
      {"es", "Grabar la sesión"},
      {"fr", "Enregistrer la session"},
      {"en", "Record the session"},
      {"pt", "Gravar a sessão"},
  };
  // catalogueTexts is passed the full key as its second argument and returns a std::map, so
  // indexing yields an empty text when the key is missing and the comparison fails instead of
  // throwing; streaming the locale names the failing case.
  for (const auto& [locale, text] : expected)
    EXPECT_EQ(loc::testing::catalogueTexts(locale, "screenrecorder_permission_desc")["screenrecorder_permission_desc"], text) << locale;
}

TEST(ScreenrecorderCatalogue, RegistersOnlyOnce) {
  // Snapshot of the German texts under the prefix, taken before the explicit calls below for
  // comparison afterwards.
  std::map<std::string, std::string> before = loc::testing::catalogueTexts("de", "screenrecorder_");
  screenrecorder::registerTranslations();
  // The second call checks that registering an already registered catalogue is harmless too;
  // equality means no German text was added, removed or changed.
  screenrecorder::registerTranslations();
  EXPECT_EQ(loc::testing::catalogueTexts("de", "screenrecorder_"), before);
}

}  // namespace
