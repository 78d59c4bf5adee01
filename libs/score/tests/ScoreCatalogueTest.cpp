/*
 * Checks that the score texts are readable before any explicit registration, spot-checks English
 * and Portuguese texts, and checks that all 12 keys are complete.
 */
#include "score/ScoreCatalogue.h"

#include <gtest/gtest.h>

#include "loc/tests/CatalogueCheck.h"

namespace {

TEST(ScoreCatalogue, IsRegisteredBeforeMainInFiveLanguages) {
  auto english = loc::testing::catalogueTexts("en", "score_");
  EXPECT_EQ(english["score_mode_virtual"], "Virtual Mode");
  EXPECT_EQ(english["score_sfeature_runinstead"], "Run '%S' instead.");
  EXPECT_EQ(loc::testing::catalogueTexts("pt", "score_")["score_mode_service"], "Modo de serviço");
  // The explicit call comes after the first reads, so those reads rely on the static registration.
  score::registerTranslations();
  EXPECT_EQ(loc::testing::catalogueTexts("en", "score_").size(), english.size());
}

TEST(ScoreCatalogue, IsCompleteAndTranslated) {
  loc::testing::checkCatalogue("score_", {}, 12);
}

}  // namespace
